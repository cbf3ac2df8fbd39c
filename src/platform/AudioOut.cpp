#include "platform/AudioOut.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <utility>

namespace zintra {

AudioOut::~AudioOut() {
    Close();
}

bool AudioOut::Open(int rate, Source source) {
    Close();
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "No audio output: %s\n", SDL_GetError());
            return false;
        }
        ownsSubsystem_ = true;
    }
    // The dummy driver accepts a device that plays nothing and pulls at its own pace; it is
    // treated as no device, so sounds report finished instead of playing unheard.
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver != nullptr && std::strcmp(driver, "dummy") == 0) {
        Close();
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024; // about 23 ms per block
    wanted.callback = [](void* self, Uint8* stream, int bytes) { Callback(self, stream, bytes); };
    wanted.userdata = this;
    source_ = std::move(source);
    SDL_AudioSpec obtained{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
        std::fprintf(stderr, "No audio output: %s\n", SDL_GetError());
        Close();
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioOut::Close() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_); // waits for a running callback to return
        device_ = 0;
    }
    source_ = nullptr;
    if (ownsSubsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsSubsystem_ = false;
    }
}

void AudioOut::Callback(void* self, uint8_t* stream, int bytes) {
    auto* out = static_cast<AudioOut*>(self);
    out->source_(reinterpret_cast<int16_t*>(stream), bytes / 4);
}

} // namespace zintra
