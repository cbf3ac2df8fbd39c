#include "AudioFixtures.h"

#include "audio/Mixer.h"
#include "audio/MixerSoundManager.h"
#include "audio/SoundInstance.h"
#include "audio/StreamTrackInterface.h"
#include "platform/AudioOut.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

using namespace zintra;

// The audio thread mixes while the main thread makes, plays, releases and unloads; nothing it
// reads may be freed under it (the sanitized build checks).
TEST(AudioThread, MainThreadChangesWhileTheMixerRenders) {
    Mixer mixer;
    audiotest::MemoryFiles files;
    files.Add("a.wav", audiotest::Wav16(1, 44100, audiotest::Ramp(300)));
    files.Add("music.ogg", audiotest::ReadFixture("tone.ogg"));
    MixerSoundManager sounds(&mixer, files.Opener(), "");
    StreamTrackInterface tracks(&mixer, files.Opener());
    tracks.SetContextVolume("music", 1.0);
    const int id = sounds.LoadSoundByName("a");

    std::atomic<bool> done{false};
    std::thread audio([&] {
        // Output is stereo, so 256 frames need 512 samples.
        std::vector<int16_t> out(2 * 256);
        while (!done) {
            mixer.Render(out.data(), 256);
        }
    });
    // The periods differ on purpose: pitch runs from -12 to 11, every third sound loops, every
    // seventh round frees all channels and reloads the slot in use, and the track loaded at round
    // 0 is unloaded at round 25, halfway to the next load.
    for (int round = 0; round < 300; ++round) {
        if (SoundInstance* instance = sounds.GetSoundInstance(id)) {
            instance->AdjustPitch(round % 24 - 12);
            instance->Play(round % 3 == 0, true);
        }
        if (round % 7 == 0) {
            sounds.ReleaseAllChannels();
            sounds.LoadSound(id, "a");
        }
        if (round % 50 == 0) {
            ASSERT_TRUE(tracks.Load(1, "music.ogg", "music"));
            tracks.Play(1, round * 4, true);
        }
        tracks.Tick();
        if (round % 50 == 25) {
            tracks.Unload(1);
        }
        std::this_thread::yield();
    }
    // The flag must be set before the join, or the render loop would not end.
    done = true;
    audio.join();
}

// Loading threads load and unload tracks and sounds while the main thread plays, ticks and pauses.
TEST(AudioThread, LoadsOnAnotherThreadWhileTheMainThreadPlays) {
    Mixer mixer;
    audiotest::MemoryFiles files;
    files.Add("a.wav", audiotest::Wav16(1, 44100, audiotest::Ramp(300)));
    files.Add("music.wav", audiotest::Wav16(2, 22050, audiotest::Ramp(2000)));
    MixerSoundManager sounds(&mixer, files.Opener(), "");
    StreamTrackInterface tracks(&mixer, files.Opener());
    tracks.SetContextVolume("music", 1.0);

    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<int16_t> out(2 * 128);
        while (!done) {
            mixer.Render(out.data(), 128);
        }
    });
    std::thread loader([&] {
        for (int round = 0; round < 200; ++round) {
            tracks.Load(10 + round % 3, "music.wav", "music");
            sounds.LoadSound(round % 3, "a");
            if (round % 4 == 0) {
                // Picks the id that the next round loads again, so tracks 10 to 12 and slots 0 to
                // 2 keep coming and going under the main thread.
                tracks.Unload(10 + (round + 1) % 3);
                sounds.ReleaseSound((round + 1) % 3);
            }
        }
    });
    for (int round = 0; round < 400; ++round) {
        // The id may be unloaded at this moment, so the call has to cope with a track that isn't
        // there.
        tracks.FadeIn(10 + round % 3, 0, 0.1, true);
        tracks.Tick();
        if (round % 5 == 0) {
            tracks.PauseAll();
            tracks.ResumeAll();
        }
        if (SoundInstance* instance = sounds.GetSoundInstance(round % 3)) {
            instance->Play(false, true);
        }
        std::this_thread::yield();
    }
    // The loader is joined while the audio thread still renders, so that mixing overlaps the whole
    // of the loading.
    loader.join();
    done = true;
    audio.join();
}

TEST(AudioOut, DummyDriverMeansNoDevice) {
    // SDL reads the variable when audio is opened, so it has to be set first. Its dummy driver
    // plays nothing, and Open reports that as failure.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Mixer mixer;
    AudioOut out;
    EXPECT_FALSE(
        out.Open(Mixer::kRate, [&mixer](int16_t* samples, int frames) { mixer.Render(samples, frames); }));
    EXPECT_FALSE(out.IsOpen());
}
