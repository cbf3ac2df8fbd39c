#pragma once

#include <cstdint>
#include <functional>

namespace zintra {

// The one audio output device: stereo 16-bit, whose callback pulls blocks from a source (the
// mixer) on the audio thread. When no device can be opened (none on the machine, or the dummy
// driver) Open fails and the game runs silent: the application then gives the sound manager and
// the music interface no mixer. What the source reads must outlive the output.
class AudioOut {
public:
    AudioOut() = default;
    ~AudioOut();
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    // Fills `frames` stereo frames (interleaved left, right) on the audio thread.
    using Source = std::function<void(int16_t* samples, int frames)>;

    // Opens the default device at `rate` frames a second and starts pulling from `source`; false
    // when there is none.
    bool Open(int rate, Source source);
    // Stops the callback; after it returns the source is no longer called.
    void Close();
    bool IsOpen() const { return device_ != 0; }

private:
    static void Callback(void* self, uint8_t* stream, int bytes);

    Source source_;
    uint32_t device_ = 0;
    bool ownsSubsystem_ = false;
};

} // namespace zintra
