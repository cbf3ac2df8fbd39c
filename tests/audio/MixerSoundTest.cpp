/*
 * Checks the mixer's output sample by sample: a test loads a WAV from memory, takes an instance
 * from the manager, sets volume, pan or pitch, plays it and then renders an exact number of
 * frames. No device is involved, so sound advances just when a test calls Render, and the results
 * repeat. Later tests cover the limited channels, the sample slots and what remains valid after a
 * release. In Play, the first argument asks for a loop and the second for the channel to be
 * released at the end.
 */
#include "AudioFixtures.h"

#include "audio/Mixer.h"
#include "audio/MixerSoundManager.h"
#include "audio/SoundInstance.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zintra;
using audiotest::MemoryFiles;
using audiotest::Ramp;
using audiotest::Wav16;

namespace {

// A manager on a mixer that nobody plays: tests pull the output themselves.
struct MixerRig {
    // The manager is declared last, so it is destroyed while the mixer it points to still exists.
    Mixer mixer;
    MemoryFiles files;
    std::unique_ptr<MixerSoundManager> manager;

    MixerRig() { manager = std::make_unique<MixerSoundManager>(&mixer, files.Opener(), ""); }

    // The file is stored with ".wav" but requested without it, which leaves the manager to add the
    // extension. The returned id is the slot.
    int Load(const std::string& name, std::vector<uint8_t> wav) {
        files.Add(name + ".wav", std::move(wav));
        return manager->LoadSoundByName(name);
    }
    // Left and right alternate, so frame i is at 2 * i and 2 * i + 1.
    std::vector<int16_t> Render(int frames) {
        std::vector<int16_t> out(2 * static_cast<size_t>(frames));
        mixer.Render(out.data(), frames);
        return out;
    }
};

// Rounds to the nearest integer as the mixer must; truncating here would put exact comparisons off
// by one.
int16_t Scaled(int16_t sample, float gain) {
    return static_cast<int16_t>(std::lrint(sample * gain));
}

} // namespace

TEST(MixerVolume, AttenuationCurve) {
    struct Case {
        double volume;
        // In hundredths of a decibel, from 0 down to -10000, which counts as silence. Volumes
        // above 1 are held at 0, so nothing is amplified.
        int attenuation;
    } cases[] = {{1.0, 0}, {0.5, -605}, {0.04, -10000}, {0.0, -10000}, {2.0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(VolumeToAttenuation(c.volume), c.attenuation) << c.volume;
    }
    EXPECT_EQ(AttenuationToGain(-10000), 0.0f);
    // -2000 is -20 dB, a tenth of the amplitude. The floor above is exactly 0, not the 0.00001
    // that the same formula would give for -100 dB.
    EXPECT_FLOAT_EQ(AttenuationToGain(-2000), 0.1f);
}

TEST(MixerSound, VolumeCurveIsSampleExact) {
    const std::vector<int16_t> samples = Ramp(64);
    for (double volume : {1.0, 0.5, 0.04, 0.0}) {
        // Each volume gets its own rig, so that no earlier sound is left in the mix.
        MixerRig rig;
        const int id = rig.Load("beep", Wav16(1, 44100, samples));
        SoundInstance* instance = rig.manager->GetSoundInstance(id);
        ASSERT_NE(instance, nullptr);
        instance->SetVolume(volume);
        ASSERT_TRUE(instance->Play(false, true));
        const std::vector<int16_t> out = rig.Render(64);
        const float gain = AttenuationToGain(VolumeToAttenuation(volume));
        for (int i = 0; i < 64; ++i) {
            ASSERT_EQ(out[2 * i], Scaled(samples[i], gain)) << "volume " << volume << " frame " << i;
            ASSERT_EQ(out[2 * i + 1], Scaled(samples[i], gain)) << "volume " << volume << " frame " << i;
        }
        if (volume <= 0.04) {
            EXPECT_EQ(gain, 0.0f);
        }
    }
}

TEST(MixerSound, MasterAndBaseVolumesMultiply) {
    const std::vector<int16_t> samples = Ramp(16);
    MixerRig rig;
    const int id = rig.Load("beep", Wav16(1, 44100, samples));
    rig.manager->SetBaseVolume(id, 0.5);
    SoundInstance* instance = rig.manager->GetSoundInstance(id);
    instance->Play(false, true);
    rig.manager->SetMasterVolume(0.5); // applies to the playing instance at once
    const std::vector<int16_t> out = rig.Render(16);
    // The volumes are multiplied first, 0.5 * 0.5 = 0.25, and the curve is applied once to the
    // product.
    const float gain = AttenuationToGain(VolumeToAttenuation(0.25));
    for (int i = 0; i < 16; ++i) {
        ASSERT_EQ(out[2 * i], Scaled(samples[i], gain));
    }
}

TEST(MixerSound, PanFullySilencesTheOtherSide) {
    const std::vector<int16_t> samples = Ramp(32);
    struct Case {
        int pan;
        int basePan;
        bool leftSounds;
        bool rightSounds;
    } cases[] = {
        {-10000, 0, true, false}, {10000, 0, false, true}, {-6000, -6000, true, false}, {0, 0, true, true}};
    for (const Case& c : cases) {
        MixerRig rig;
        const int id = rig.Load("beep", Wav16(1, 44100, samples));
        rig.manager->SetBasePan(id, c.basePan);
        SoundInstance* instance = rig.manager->GetSoundInstance(id);
        instance->SetPan(c.pan);
        instance->Play(false, true);
        const std::vector<int16_t> out = rig.Render(32);
        for (int i = 0; i < 32; ++i) {
            ASSERT_EQ(out[2 * i], c.leftSounds ? samples[i] : 0) << c.pan << " frame " << i;
            ASSERT_EQ(out[2 * i + 1], c.rightSounds ? samples[i] : 0) << c.pan << " frame " << i;
        }
    }
}

TEST(MixerSound, HalfPanAttenuatesTheOtherSideOnly) {
    const std::vector<int16_t> samples = Ramp(8);
    MixerRig rig;
    const int id = rig.Load("beep", Wav16(1, 44100, samples));
    SoundInstance* instance = rig.manager->GetSoundInstance(id);
    instance->SetPan(600); // 6 dB off the left
    instance->Play(false, true);
    const std::vector<int16_t> out = rig.Render(8);
    for (int i = 0; i < 8; ++i) {
        // 600 hundredths are 6 dB, a gain of about 0.5, taken off the left when panning right.
        ASSERT_EQ(out[2 * i], Scaled(samples[i], AttenuationToGain(-600)));
        ASSERT_EQ(out[2 * i + 1], samples[i]);
    }
}

TEST(MixerSound, TwelveSemitonesUpHalvesTheLength) {
    const std::vector<int16_t> samples = Ramp(100);
    MixerRig rig;
    const int id = rig.Load("beep", Wav16(1, 44100, samples));
    SoundInstance* instance = rig.manager->GetSoundInstance(id);
    instance->AdjustPitch(12.0);
    instance->Play(false, true);
    const std::vector<int16_t> out = rig.Render(60);
    // An octave up doubles the step through the sample: output frame i reads sample 2 * i, and 100
    // samples last 50 frames.
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(out[2 * i], samples[2 * i]) << i;
    }
    for (int i = 50; i < 60; ++i) {
        ASSERT_EQ(out[2 * i], 0) << i;
    }
    EXPECT_FALSE(instance->IsPlaying());
}

TEST(MixerSound, HalfRateSampleInterpolatesBetweenFrames) {
    MixerRig rig;
    const int id = rig.Load("low", Wav16(1, 22050, {0, 1000, 2000, -2000}));
    SoundInstance* instance = rig.manager->GetSoundInstance(id);
    instance->Play(false, true);
    const std::vector<int16_t> out = rig.Render(10);
    // At half the output rate the position moves by 0.5 a frame, so each second value is a
    // midpoint: 0 and 1000 give 500, 2000 and -2000 give 0. Frame 7 is past the last sample with
    // no neighbour to blend with, so -2000 is held once more before silence.
    const int16_t expected[] = {0, 500, 1000, 1500, 2000, 0, -2000, -2000, 0, 0};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(out[2 * i], expected[i]) << i;
    }
}

TEST(MixerSound, PitchIsClampedToTheOutputRange) {
    const std::vector<int16_t> samples = Ramp(4000);
    MixerRig rig;
    const int id = rig.Load("beep", Wav16(1, 44100, samples));
    SoundInstance* instance = rig.manager->GetSoundInstance(id);
    instance->AdjustPitch(100.0); // far above 100000 Hz: plays at 100000 Hz
    instance->Play(false, true);
    // After 1763 frames the position is about 3997.7, just short of the end. Unclamped, 100
    // semitones would be a factor of over 300 and end the sound within 14 frames.
    rig.Render(1763); // 4000 frames at 100000 / 44100 per output frame last 1764 frames
    EXPECT_TRUE(instance->IsPlaying());
    rig.Render(2);
    EXPECT_FALSE(instance->IsPlaying());
}

TEST(MixerSound, LoopWrapsAndKeepsPlaying) {
    const std::vector<int16_t> samples = Ramp(10);
    MixerRig rig;
    const int id = rig.Load("loop", Wav16(1, 44100, samples));
    SoundInstance* instance = rig.manager->GetSoundInstance(id);
    // Without auto-release the instance stays ours, so it may still be stopped and queried
    // afterwards.
    instance->Play(true, false);
    const std::vector<int16_t> out = rig.Render(35);
    for (int i = 0; i < 35; ++i) {
        // 35 frames pass the end of the 10 samples three times, with no gap or repeated frame at
        // the seam.
        ASSERT_EQ(out[2 * i], samples[i % 10]) << i;
    }
    EXPECT_TRUE(instance->IsPlaying());
    instance->Stop();
    EXPECT_FALSE(instance->IsPlaying());
    EXPECT_EQ(rig.Render(4), std::vector<int16_t>(8, 0));
}

TEST(MixerSound, StereoAndEightBitSamples) {
    MixerRig rig;
    audiotest::WavBuilder eightBit;
    eightBit.Fmt(2, 44100, 8).Chunk("data", {128, 129, 0, 255});
    const int id = rig.Load("eight", eightBit.Bytes());
    SoundInstance* instance = rig.manager->GetSoundInstance(id);
    ASSERT_NE(instance, nullptr);
    instance->Play(false, true);
    const std::vector<int16_t> out = rig.Render(2);
    // Eight-bit samples are unsigned with silence at 128, so each becomes (value - 128) * 256: 129
    // gives 256, 0 gives -32768 and 255 gives 32512.
    EXPECT_EQ(out, (std::vector<int16_t>{0, 256, -32768, 32512}));
}

TEST(MixerSound, SumsClampInsteadOfWrapping) {
    MixerRig rig;
    const int id = rig.Load("loud", Wav16(1, 44100, {30000, -30000}));
    for (int i = 0; i < 2; ++i) {
        rig.manager->GetSoundInstance(id)->Play(false, true);
    }
    // Two copies add up to 60000, which is held at 32767; wrapped to 16 bits it would turn into a
    // negative value.
    EXPECT_EQ(rig.Render(2), (std::vector<int16_t>{32767, 32767, -32768, -32768}));
}

TEST(MixerSound, ThirtyThirdSoundGetsNoChannelUntilOneIsReleased) {
    MixerRig rig;
    const int id = rig.Load("loop", Wav16(1, 44100, Ramp(10)));
    const int shortId = rig.Load("short", Wav16(1, 44100, Ramp(4)));
    std::vector<SoundInstance*> loops;
    // 31 loops and one short sound fill the 32 channels.
    for (int i = 0; i < 31; ++i) {
        SoundInstance* instance = rig.manager->GetSoundInstance(id);
        ASSERT_NE(instance, nullptr) << i;
        instance->Play(true, false);
        loops.push_back(instance);
    }
    SoundInstance* oneShot = rig.manager->GetSoundInstance(shortId);
    ASSERT_NE(oneShot, nullptr);
    oneShot->Play(false, true);
    EXPECT_EQ(rig.manager->GetSoundInstance(id), nullptr);

    // The finished one-shot frees its channel at once, before any sweep.
    rig.Render(8);
    EXPECT_NE(rig.manager->GetSoundInstance(id), nullptr);
    // The instance fetched just before holds the freed channel although it was not played, so the
    // mixer is full again.
    EXPECT_EQ(rig.manager->GetSoundInstance(id), nullptr);

    // Stopping leaves a loop in its channel; releasing frees it.
    loops[0]->Stop();
    EXPECT_EQ(rig.manager->GetSoundInstance(id), nullptr);
    loops[1]->Release();
    EXPECT_NE(rig.manager->GetSoundInstance(id), nullptr);
}

TEST(MixerSound, StopAllKeepsAutoReleaseAndReleasedChannelsAreReused) {
    MixerRig rig;
    const int id = rig.Load("loop", Wav16(1, 44100, Ramp(10)));
    SoundInstance* oneShot = rig.manager->GetSoundInstance(id);
    oneShot->Play(true, true);
    SoundInstance* kept = rig.manager->GetSoundInstance(id);
    kept->Play(true, false);
    // Both instances of this sound are playing, and the one made first is found.
    EXPECT_EQ(rig.manager->FindPlayingInstance(id), oneShot);
    rig.manager->StopAllSounds();
    EXPECT_EQ(rig.manager->FindPlayingInstance(id), nullptr);
    // Stopping ends an auto-release instance for good, even a looping one, while the other keeps
    // its channel for its owner to play again. The released object can still be queried here.
    EXPECT_TRUE(oneShot->IsReleased());
    EXPECT_FALSE(kept->IsReleased());
    EXPECT_EQ(rig.Render(3), std::vector<int16_t>(6, 0));
}

TEST(MixerSound, BadIdsPlayNothing) {
    MixerRig rig;
    // Slots run from 0 to 1023: -1, 1024 and 5000 lie outside, and 7 is valid but empty.
    for (int id : {-1, 1024, 5000, 7}) {
        EXPECT_EQ(rig.manager->GetSoundInstance(id), nullptr) << id;
    }
    EXPECT_FALSE(rig.manager->SetBaseVolume(1024, 0.5));
    EXPECT_FALSE(rig.manager->SetBasePan(-1, 5));
}

TEST(MixerSound, ReleasingASlotKeepsPlayingInstancesSafe) {
    const std::vector<int16_t> samples = Ramp(20);
    MixerRig rig;
    const int id = rig.Load("beep", Wav16(1, 44100, samples));
    SoundInstance* instance = rig.manager->GetSoundInstance(id);
    instance->Play(false, true);
    rig.manager->ReleaseAllSounds();
    EXPECT_EQ(rig.manager->LoadedSoundCount(), 0);
    const std::vector<int16_t> out = rig.Render(20);
    // The last frame still plays after its slot was emptied, so an instance keeps its sample data
    // alive by itself. A new instance can't be had from the empty slot.
    EXPECT_EQ(out[2 * 19], samples[19]);
    EXPECT_EQ(rig.manager->GetSoundInstance(id), nullptr);
}

TEST(MixerSound, LoadByNameReusesTheSlotAndFillsFromTheTop) {
    MixerRig rig;
    const int first = rig.Load("a", Wav16(1, 44100, Ramp(4)));
    // Loading by name takes free slots from 1023 downwards, while FirstFreeIndex searches from 0
    // upwards, which keeps named sounds clear of ids that callers choose themselves.
    EXPECT_EQ(first, 1023);
    EXPECT_EQ(rig.Load("b", Wav16(1, 44100, Ramp(4))), 1022);
    EXPECT_EQ(rig.manager->LoadSoundByName("a"), 1023);
    EXPECT_EQ(rig.manager->LoadSoundByName("A"), -1); // names compare exactly; no such file
    EXPECT_EQ(rig.manager->FirstFreeIndex(), 0);
    EXPECT_EQ(rig.manager->LoadedSoundCount(), 2);
}

TEST(MixerSound, SystemVolumeScalesTheOutput) {
    MixerRig rig;
    const int id = rig.Load("beep", Wav16(1, 44100, {20000}));
    rig.manager->SetSystemVolume(0.5);
    // Stored as a 16-bit step: 0.5 * 65535 = 32767.5 is cut to 32767, so slightly less than 0.5
    // comes back, and the output is scaled by that value.
    EXPECT_DOUBLE_EQ(rig.manager->GetSystemVolume(), 32767 / 65535.0);
    rig.manager->GetSoundInstance(id)->Play(false, true);
    EXPECT_EQ(rig.Render(1)[0],
              static_cast<int16_t>(std::lrint(20000.0f * static_cast<float>(32767 / 65535.0))));
}

TEST(MixerSound, WithoutOutputEverythingIsSilent) {
    MemoryFiles files;
    MixerSoundManager manager(nullptr, files.Opener(), "");
    EXPECT_FALSE(manager.Initialized());
    // With no mixer a load reports success without looking for the file and fills no slot, so a
    // game without sound sees no errors.
    EXPECT_TRUE(manager.LoadSound(5, "missing"));
    EXPECT_EQ(manager.LoadedSoundCount(), 0);
    SoundInstance* instance = manager.GetSoundInstance(5);
    // Callers still get an instance rather than null; its Play returns false and gives it back at
    // once.
    ASSERT_NE(instance, nullptr);
    EXPECT_FALSE(instance->Play(false, true));
    EXPECT_FALSE(instance->IsPlaying());
    EXPECT_TRUE(instance->IsReleased()); // its channel comes back
}
