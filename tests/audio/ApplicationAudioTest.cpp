/*
 * Checks how ApplicationAudio turns the application's volume, mute and sample calls into settings
 * on a real sound manager and track interface. Both share one mixer that no device plays, so a
 * test reads the applied volumes from the managers or renders the output itself. The volume the
 * application stores and the one applied to the sounds can differ, and several tests compare the
 * two.
 */
#include "AudioFixtures.h"

#include "audio/ApplicationAudio.h"
#include "audio/Mixer.h"
#include "audio/MixerSoundManager.h"
#include "audio/StreamTrackInterface.h"

#include <gtest/gtest.h>

using namespace zintra;

namespace {

// The mixer and the files come first because the two managers are built from them; the destructors
// then run in the opposite order.
struct AppRig {
    Mixer mixer;
    audiotest::MemoryFiles files;
    MixerSoundManager sounds{&mixer, files.Opener(), ""};
    StreamTrackInterface tracks{&mixer, files.Opener()};
    ApplicationAudio app;

    AppRig() {
        app.SetSoundManager(&sounds);
        app.SetTrackInterface(&tracks);
    }
};

} // namespace

TEST(ApplicationAudio, MutedSoundVolumeIsStoredButNotApplied) {
    AppRig rig;
    rig.app.SetSoundVolume(0.7);
    EXPECT_DOUBLE_EQ(rig.sounds.MasterVolume(), 0.7);
    // Mutes are counted: two calls need two Unmute calls before the stored 0.3 is applied.
    rig.app.Mute();
    rig.app.Mute();
    EXPECT_TRUE(rig.app.IsMuted());
    EXPECT_DOUBLE_EQ(rig.sounds.MasterVolume(), 0.0);
    rig.app.SetSoundVolume(0.3);
    EXPECT_DOUBLE_EQ(rig.app.GetSoundVolume(), 0.3);
    EXPECT_DOUBLE_EQ(rig.sounds.MasterVolume(), 0.0);
    rig.app.Unmute();
    EXPECT_DOUBLE_EQ(rig.sounds.MasterVolume(), 0.0);
    rig.app.Unmute();
    rig.app.Unmute(); // one too many changes nothing
    EXPECT_FALSE(rig.app.IsMuted());
    EXPECT_DOUBLE_EQ(rig.sounds.MasterVolume(), 0.3);
}

TEST(ApplicationAudio, ContextsRegisterAtTheDefaultVolume) {
    AppRig rig;
    EXPECT_DOUBLE_EQ(rig.app.GetContextVolume("music"), 0.0);
    EXPECT_DOUBLE_EQ(rig.app.RegisterContext("music"), 0.85);
    EXPECT_DOUBLE_EQ(rig.tracks.ContextVolume("music"), 0.85);
    rig.app.SetContextVolume("music", 0.2);
    // Registering again returns the volume already set, 0.2, and does not go back to the default.
    EXPECT_DOUBLE_EQ(rig.app.RegisterContext("music"), 0.2);
    EXPECT_EQ(rig.app.ContextVolumes().size(), 1u);
}

TEST(ApplicationAudio, MasterVolumeSetsOutputAndEveryContext) {
    AppRig rig;
    rig.app.SetSoundVolume(0.9);
    rig.app.RegisterContext("music");
    rig.app.RegisterContext("voice");
    rig.app.SetMasterVolume(0.5);
    EXPECT_DOUBLE_EQ(rig.app.GetSoundVolume(), 0.5);
    EXPECT_DOUBLE_EQ(rig.sounds.MasterVolume(), 0.9); // stored, not applied
    // System volume is kept in steps of 1/65535, so 0.5 comes back slightly off.
    EXPECT_NEAR(rig.app.GetSystemVolume(), 0.5, 1.0 / 65535);
    EXPECT_DOUBLE_EQ(rig.tracks.ContextVolume("music"), 0.5);
    EXPECT_DOUBLE_EQ(rig.tracks.ContextVolume("voice"), 0.5);
}

TEST(ApplicationAudio, PlaySampleUsesAFreshInstance) {
    AppRig rig;
    rig.files.Add("click.wav", audiotest::Wav16(1, 44100, {1000, 1000}));
    const int id = rig.sounds.LoadSoundByName("click");
    rig.app.PlaySample(id, -10000);
    rig.app.PlaySample(-1);
    std::vector<int16_t> out(4);
    rig.mixer.Render(out.data(), 2);
    // A pan of -10000 leaves the right side silent, and the bad id -1 adds nothing to the mix.
    EXPECT_EQ(out, (std::vector<int16_t>{1000, 0, 1000, 0}));
    EXPECT_EQ(rig.sounds.FindPlayingInstance(id), nullptr);
}
