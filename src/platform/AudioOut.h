#pragma once

#include <cstdint>

namespace zintra {

class Mixer;

// The one audio output device: 44100 Hz stereo 16-bit, whose callback pulls blocks from the
// mixer on the audio thread. When no device can be opened (none on the machine, or the dummy
// driver) Open fails and the game runs silent: the application then gives the sound manager and
// the music interface no mixer. The mixer must outlive the output.
class AudioOut {
public:
    AudioOut() = default;
    ~AudioOut();
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    // Opens the default device and starts pulling from `mixer`; false when there is none.
    bool Open(Mixer& mixer);
    // Stops the callback; after it returns the mixer is no longer read.
    void Close();
    bool IsOpen() const { return device_ != 0; }

private:
    static void Callback(void* self, uint8_t* stream, int bytes);

    Mixer* mixer_ = nullptr;
    uint32_t device_ = 0;
    bool ownsSubsystem_ = false;
};

} // namespace zintra
