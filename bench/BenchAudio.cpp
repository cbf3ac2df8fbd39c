// The mixer's cost per second of audio: 32 looping voices with pitch and two Ogg music streams.
#include "audio/AudioStream.h"
#include "audio/Mixer.h"
#include "audio/MixerSoundManager.h"
#include "audio/SoundInstance.h"
#include "audio/StreamTrackInterface.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Measures mixing without an audio device by calling Mixer::Render straight into a buffer. The
// sound effect is noise wrapped as a WAV file in memory by Wav16, while the music is read from the
// source tree that SourceDir finds through __FILE__. One opener serves both the sound manager and
// the track interface, which feed the same mixer. Voices and streams are started before timing and
// loop, so the timed part is rendering alone.
std::string SourceDir() {
    std::string file = __FILE__;
    return file.substr(0, file.rfind('/')) + "/..";
}

std::vector<uint8_t> Wav16(int channels, int rate, const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    auto u16 = [&out](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto u32 = [&u16](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    auto tag = [&out](const char* t) { out.insert(out.end(), t, t + 4); };
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    tag("RIFF");
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
    // data header make 36. For 22050 mono samples dataSize is 44100 and this field 44136.
    u32(36 + dataSize);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(static_cast<uint32_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * 2));
    u16(static_cast<uint32_t>(channels * 2));
    u16(16);
    tag("data");
    u32(dataSize);
    for (int16_t s : samples) {
        u16(static_cast<uint16_t>(s));
    }
    return out;
}

// Renders one second of audio per iteration, in the output's 1024-frame blocks.
void BM_MixVoicesAndMusic(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    const int streams = static_cast<int>(state.range(1));
    std::vector<int16_t> noise(22050);
    uint32_t seed = 1;
    for (int16_t& s : noise) {
        seed = seed * 1664525u + 1013904223u;
        // The shift leaves 14 bits, so samples run from 0 to 16383 and fit int16_t without
        // wrapping.
        s = static_cast<int16_t>(seed >> 18);
    }
    const std::vector<uint8_t> effect = Wav16(1, 22050, noise);
    const std::string musicPath = SourceDir() + "/tests/audio/music.ogg";
    // The lambda captures effect by reference, so the vector has to outlive each use of the
    // opener.
    zintra::AudioFileOpener opener = [&](const std::string& path) -> std::unique_ptr<zintra::AudioStream> {
        if (path == "effect.wav") {
            return std::make_unique<zintra::MemoryAudioStream>(effect);
        }
        return zintra::OpenAudioFile(path);
    };

    zintra::Mixer mixer;
    zintra::MixerSoundManager sounds(&mixer, opener, "");
    zintra::StreamTrackInterface tracks(&mixer, opener);
    const int id = sounds.LoadSoundByName("effect");
    for (int i = 0; i < voices; ++i) {
        zintra::SoundInstance* instance = sounds.GetSoundInstance(id);
        instance->AdjustPitch(i % 13 - 6);
        instance->SetVolume(0.5);
        // With 32 voices the pan runs from -8000 to 7500, and the pitch above cycles through -6 to
        // 6.
        instance->SetPan(i * 500 - 8000);
        instance->Play(true, false);
    }
    tracks.SetContextVolume("music", 1.0);
    for (int i = 0; i < streams; ++i) {
        if (!tracks.Load(i, musicPath, "music")) {
            state.SkipWithError("music.ogg not found");
            return;
        }
        tracks.Play(i, 0, true);
    }
    std::vector<int16_t> out(2 * zintra::Mixer::kBlockFrames);
    // Rounds up so that at least a full second is rendered: a rate of 44100 would give 45123 /
    // 1024 = 44 blocks, where plain division gives 43.
    const int blocks = (zintra::Mixer::kRate + zintra::Mixer::kBlockFrames - 1) / zintra::Mixer::kBlockFrames;
    for (auto _ : state) {
        for (int b = 0; b < blocks; ++b) {
            mixer.Render(out.data(), zintra::Mixer::kBlockFrames);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel("per second of audio");
}

} // namespace

// The arguments are voices, then streams; the second and third rows measure each kind on its own.
BENCHMARK(BM_MixVoicesAndMusic)->Args({32, 2})->Args({32, 0})->Args({0, 2})->Unit(benchmark::kMillisecond);
