/*
 * Plays streamed tracks through a real Mixer and compares the rendered samples or the reported
 * state with values worked out by hand. A track is loaded under a number and a context, and its
 * gain is level times context volume times the fixed stream share. Render moves the play position
 * and Tick moves the fades, so a test decides when either advances. Load has to succeed before
 * Play has a track to start. A small module and an MP3 are built in memory as decoder input.
 */
#include "AudioFixtures.h"

#include "audio/ApplicationAudio.h"
#include "audio/Mixer.h"
#include "audio/StreamTrackInterface.h"
#include "audio/TrackDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace zintra;
using audiotest::MemoryFiles;
using audiotest::Ramp;
using audiotest::Wav16;

namespace {

constexpr float kStreamShare = 0.4f; // every track plays at 40 % of full scale

// The mixer and the files are declared before tracks because tracks is built from them; members
// are destroyed in reverse order, so tracks goes before both. The constructor gives music a
// volume, without which its tracks would render as zeros.
struct TrackRig {
    Mixer mixer;
    MemoryFiles files;
    StreamTrackInterface tracks{&mixer, files.Opener()};
    std::vector<int16_t> samples = Ramp(1000);

    TrackRig() {
        files.Add("music/a.wav", Wav16(1, 44100, samples));
        tracks.SetContextVolume("music", 1.0);
    }
    // Output is interleaved stereo, so frame i has its left value at 2 * i and its right one at 2
    // * i + 1.
    std::vector<int16_t> Render(int frames) {
        std::vector<int16_t> out(2 * static_cast<size_t>(frames));
        mixer.Render(out.data(), frames);
        return out;
    }
    // Gives the expected output for one sample, scaled in float and rounded to the nearest integer
    // rather than truncated, because the tests compare exactly.
    static int16_t At(int16_t sample, float gain) { return static_cast<int16_t>(std::lrint(sample * gain)); }
};

// A four-channel ProTracker module: one pattern that plays one note of a short square wave.
std::vector<uint8_t> TinyModule() {
    // A 20-byte title comes first, then 31 sample headers of 30 bytes. Numbers are big-endian, so
    // bytes 23 and 29 are the low halves of 16-bit fields.
    std::vector<uint8_t> mod(20, 0);
    for (int i = 0; i < 31; ++i) {
        std::vector<uint8_t> header(30, 0);
        if (i == 0) {
            header[23] = 32; // length in words
            header[25] = 64; // volume
        }
        header[29] = 1; // loop length of one word: no loop
        mod.insert(mod.end(), header.begin(), header.end());
    }
    mod.push_back(1);   // song length
    mod.push_back(127); // restart
    // The order table has 128 entries, here all pattern 0. It puts the M.K. tag at byte 1080: 950
    // for title and headers, then 2 and 128.
    mod.resize(mod.size() + 128, 0);
    mod.insert(mod.end(), {'M', '.', 'K', '.'});
    std::vector<uint8_t> pattern(1024, 0);
    // A note cell packs both numbers: the period is 0x1AC = 428, and the sample number is split
    // over the high halves of bytes 0 and 2.
    pattern[0] = 0x01; // sample 1, period 428
    pattern[1] = 0xAC;
    pattern[2] = 0x10;
    mod.insert(mod.end(), pattern.begin(), pattern.end());
    // These 64 signed bytes match the 32 words in the header: eight at +96 and eight at -96, four
    // times over.
    for (int i = 0; i < 64; ++i) {
        mod.push_back(i % 16 < 8 ? 0x60 : 0xA0);
    }
    return mod;
}

// MPEG-1 layer III frames at 128 kbit/s, 44100 Hz, mono, whose side information is all zero:
// each decodes to 1152 frames of silence.
std::vector<uint8_t> SilentMp3(int frameCount) {
    std::vector<uint8_t> mp3;
    for (int i = 0; i < frameCount; ++i) {
        // 144 * 128000 / 44100 is 417.96, cut to 417 for a frame without a padding byte. The next
        // header is expected at that distance, so the size must agree with the header bytes.
        std::vector<uint8_t> frame(417, 0);
        frame[0] = 0xFF;
        frame[1] = 0xFB;
        frame[2] = 0x90;
        frame[3] = 0xC4;
        mp3.insert(mp3.end(), frame.begin(), frame.end());
    }
    return mp3;
}

} // namespace

TEST(StreamTrack, Mp3TrackDecodesAndSeeks) {
    std::unique_ptr<TrackDecoder> decoder = OpenMp3Track(SilentMp3(20));
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->Rate(), 44100);
    EXPECT_EQ(decoder->Channels(), 1);
    std::vector<int16_t> block(4096);
    int total = 0;
    for (int got; (got = decoder->Read(block.data(), 4096)) > 0;) {
        total += got;
    }
    // The bounds leave room for a decoder that drops a few MP3 frames; the check after the seek is
    // relative to this total.
    EXPECT_GT(total, 15 * 1152);
    EXPECT_LE(total, 20 * 1152);
    // Positions are bytes of decoded 16-bit audio, not of the MP3: 11520 mono frames * 2 bytes =
    // 23040.
    ASSERT_TRUE(decoder->SeekPosition(2 * 1152 * 10)); // byte offset of frame 11520
    int rest = 0;
    for (int got; (got = decoder->Read(block.data(), 4096)) > 0;) {
        rest += got;
    }
    EXPECT_EQ(rest, total - 11520);
    ASSERT_TRUE(decoder->Rewind());
    EXPECT_EQ(decoder->Read(block.data(), 100), 100);
}

TEST(StreamTrack, PlaysAtContextLevelAndStreamShare) {
    TrackRig rig;
    ASSERT_TRUE(rig.tracks.Load(1, "music/a.wav", "music"));
    rig.tracks.SetContextVolume("music", 0.5);
    rig.tracks.Play(1, 0, false);
    EXPECT_TRUE(rig.tracks.IsPlaying(1));
    const std::vector<int16_t> out = rig.Render(1000);
    const float gain = static_cast<float>(0.5 * kStreamShare);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(out[2 * i], TrackRig::At(rig.samples[i], gain)) << i;
        ASSERT_EQ(out[2 * i + 1], TrackRig::At(rig.samples[i], gain)) << i;
    }
    // The 1000 frames above used up the sound, so this render runs past its end.
    rig.Render(1);
    EXPECT_FALSE(rig.tracks.IsPlaying(1));
}

TEST(StreamTrack, ContextWithoutVolumeIsSilent) {
    TrackRig rig;
    ASSERT_TRUE(rig.tracks.Load(1, "music/a.wav", "ambience"));
    rig.tracks.Play(1, 0, true);
    EXPECT_TRUE(rig.tracks.IsPlaying(1));
    EXPECT_EQ(rig.Render(64), std::vector<int16_t>(128, 0));
    EXPECT_DOUBLE_EQ(rig.tracks.ContextVolume("ambience"), 0.0);
}

TEST(StreamTrack, StartsAtABytePositionOrGoesOn) {
    TrackRig rig;
    ASSERT_TRUE(rig.tracks.Load(1, "music/a.wav", "music"));
    rig.tracks.Play(1, 200, false); // 16-bit mono: byte 200 is frame 100
    EXPECT_EQ(rig.Render(1)[0], TrackRig::At(rig.samples[100], kStreamShare));
    // Frame 100 was rendered above and 101 to 109 here, so going on means frame 110 next.
    rig.Render(9);
    // Position -1 goes on where it was; a playing track's level only fades up.
    rig.tracks.FadeIn(1, -1, 0.1, true);
    EXPECT_DOUBLE_EQ(rig.tracks.Level(1), 1.0);
    EXPECT_EQ(rig.Render(1)[0], TrackRig::At(rig.samples[110], kStreamShare));
    rig.tracks.Play(1, 0, false);
    EXPECT_EQ(rig.Render(1)[0], TrackRig::At(rig.samples[0], kStreamShare));
}

// The 23 frames cross the end of the 5-frame sound four times, and the first sample must follow
// the last with no gap inside one render.
TEST(StreamTrack, LoopingTrackWrapsSeamlessly) {
    TrackRig rig;
    const std::vector<int16_t> shortLoop = Ramp(5);
    rig.files.Add("music/loop.wav", Wav16(1, 44100, shortLoop));
    ASSERT_TRUE(rig.tracks.Load(2, "music/loop.wav", "music"));
    rig.tracks.Play(2, 0, true);
    const std::vector<int16_t> out = rig.Render(23);
    for (int i = 0; i < 23; ++i) {
        ASSERT_EQ(out[2 * i], TrackRig::At(shortLoop[i % 5], kStreamShare)) << i;
    }
    EXPECT_TRUE(rig.tracks.IsPlaying(2));
}

TEST(StreamTrack, ResamplesToTheOutputRate) {
    TrackRig rig;
    rig.files.Add("music/low.wav", Wav16(2, 22050, {0, 1000, 1000, 0, 2000, -2000}));
    ASSERT_TRUE(rig.tracks.Load(3, "music/low.wav", "music"));
    rig.tracks.SetLevel(3, 1.0 / kStreamShare); // full scale, for whole-number results
    rig.tracks.Play(3, 0, false);
    // The maximum is raised first so that the level 2.5 fits under it; 2.5 * 0.4 gives a gain of
    // 1.
    rig.tracks.SetMaximumLevel(3, 2.5);
    rig.tracks.SetLevel(3, 2.5);
    const std::vector<int16_t> out = rig.Render(6);
    // One source frame becomes two output frames, the second halfway to the next, so the left side
    // goes 0, 500, 1000, 1500, 2000. The last source frame has nothing to blend with and is held.
    const std::vector<int16_t> expected = {0, 1000, 500, 500, 1000, 0, 1500, -1000, 2000, -2000, 2000, -2000};
    EXPECT_EQ(out, expected);
}

// Two ticks take the level from 1 to 0.5 to 0, but the track still counts as playing there,
// silently, until the third.
TEST(StreamTrack, FadeOutLandingOnZeroStopsOnTheNextTick) {
    TrackRig rig;
    ASSERT_TRUE(rig.tracks.Load(1, "music/a.wav", "music"));
    rig.tracks.Play(1, 0, true);
    rig.tracks.FadeOut(1, true, 0.5);
    rig.tracks.Tick();
    EXPECT_DOUBLE_EQ(rig.tracks.Level(1), 0.5);
    rig.tracks.Tick();
    EXPECT_DOUBLE_EQ(rig.tracks.Level(1), 0.0);
    EXPECT_TRUE(rig.tracks.IsPlaying(1));
    EXPECT_EQ(rig.Render(4), std::vector<int16_t>(8, 0));
    rig.tracks.Tick();
    EXPECT_FALSE(rig.tracks.IsPlaying(1));
}

TEST(StreamTrack, FadeInRisesToTheMaximum) {
    TrackRig rig;
    ASSERT_TRUE(rig.tracks.Load(1, "music/a.wav", "music"));
    rig.tracks.SetMaximumLevel(1, 0.9);
    rig.tracks.FadeIn(1, 0, 0.4, true);
    EXPECT_DOUBLE_EQ(rig.tracks.Level(1), 0.0);
    // The third step would reach 1.2 and is held at the maximum of 0.9.
    const double expected[] = {0.4, 0.8, 0.9, 0.9};
    for (double level : expected) {
        rig.tracks.Tick();
        EXPECT_DOUBLE_EQ(rig.tracks.Level(1), level);
    }
    EXPECT_EQ(rig.Render(1)[0], TrackRig::At(rig.samples[0], static_cast<float>(0.9 * kStreamShare)));
}

TEST(StreamTrack, FadeOutOfASilentTrackOnlySetsTheFlag) {
    TrackRig rig;
    ASSERT_TRUE(rig.tracks.Load(1, "music/a.wav", "music"));
    ASSERT_TRUE(rig.tracks.Load(2, "music/a.wav", "music"));
    for (int id : {1, 2}) {
        rig.tracks.Play(id, 0, true);
        rig.tracks.SetLevel(id, 0.0);
    }
    // The level is already 0, so this call starts no fade. The context call does start one on both
    // tracks, and the repeat after it does not cancel that.
    rig.tracks.FadeOut(1, true, 0.5);
    rig.tracks.FadeOutContext("music", true, 0.5); // every track of the context, whatever its level
    rig.tracks.FadeOut(1, true, 0.5);
    rig.tracks.Tick();
    EXPECT_FALSE(rig.tracks.IsPlaying(1));
    EXPECT_FALSE(rig.tracks.IsPlaying(2));

    // The same silent track without the context call: no fade is running, so the tick stops
    // nothing.
    rig.tracks.Play(1, 0, true);
    rig.tracks.SetLevel(1, 0.0);
    rig.tracks.FadeOut(1, true, 0.5);
    rig.tracks.Tick();
    EXPECT_TRUE(rig.tracks.IsPlaying(1));
}

TEST(StreamTrack, PauseAndResumeByContext) {
    TrackRig rig;
    ASSERT_TRUE(rig.tracks.Load(1, "music/a.wav", "music"));
    ASSERT_TRUE(rig.tracks.Load(2, "music/a.wav", "voice"));
    rig.tracks.Play(1, 0, true);
    rig.tracks.Play(2, 0, true);
    rig.tracks.PauseContext("voice");
    EXPECT_TRUE(rig.tracks.IsPlaying(1));
    EXPECT_TRUE(rig.tracks.IsPaused(2));
    EXPECT_EQ(rig.tracks.ContextOf(2), "voice");
    EXPECT_EQ(rig.tracks.ContextOf(9), "");
    rig.tracks.ResumeContext("music");
    EXPECT_TRUE(rig.tracks.IsPaused(2));
    rig.tracks.ResumeContext("voice");
    EXPECT_TRUE(rig.tracks.IsPlaying(2));
}

// Mute pauses the tracks that are playing, and the last Unmute resumes whatever is paused, so
// track 2 plays afterwards although it was paused before the mute. Track 3 was never started and
// stays stopped.
TEST(StreamTrack, MuteResumesEveryPausedTrackButOnlyPausesPlayingOnes) {
    TrackRig rig;
    for (int id : {1, 2, 3}) {
        ASSERT_TRUE(rig.tracks.Load(id, "music/a.wav", "music"));
    }
    ApplicationAudio app;
    app.SetTrackInterface(&rig.tracks);
    app.SetContextVolume("music", 1.0);
    rig.tracks.Play(1, 0, true);
    rig.tracks.Play(2, 0, true);
    rig.tracks.Pause(2); // paused by a script
    app.Mute();
    app.Mute();
    EXPECT_TRUE(rig.tracks.IsPaused(1));
    EXPECT_TRUE(rig.tracks.IsPaused(2));
    EXPECT_FALSE(rig.tracks.IsPlaying(3));
    EXPECT_FALSE(rig.tracks.IsPaused(3));
    EXPECT_EQ(rig.Render(4), std::vector<int16_t>(8, 0));

    // A volume set while muted is stored, and the interface hears it only after unmuting.
    app.SetContextVolume("music", 0.5);
    EXPECT_DOUBLE_EQ(rig.tracks.ContextVolume("music"), 0.0);
    EXPECT_DOUBLE_EQ(app.GetContextVolume("music"), 0.5);
    app.Unmute();
    EXPECT_TRUE(rig.tracks.IsPaused(1)); // mutes count
    app.Unmute();
    EXPECT_TRUE(rig.tracks.IsPlaying(1));
    EXPECT_TRUE(rig.tracks.IsPlaying(2));
    EXPECT_FALSE(rig.tracks.IsPlaying(3));
    EXPECT_DOUBLE_EQ(rig.tracks.ContextVolume("music"), 0.5);
    EXPECT_NE(rig.Render(4), std::vector<int16_t>(8, 0));
}

TEST(StreamTrack, LoadPicksTheDecoderByExtension) {
    TrackRig rig;
    const std::vector<uint8_t> ogg = audiotest::ReadFixture("tone.ogg");
    rig.files.Add("music/TONE.OGG", ogg);
    rig.files.Add("music/tone.xm", ogg); // not a module
    rig.files.Add("music/junk.ogg", {1, 2, 3});
    rig.files.Add("music/junk.mp3", std::vector<uint8_t>(600, 0x41));
    rig.files.Add("music/song.mod", TinyModule());
    EXPECT_TRUE(rig.tracks.Load(1, "music/TONE.OGG", "music"));
    EXPECT_FALSE(rig.tracks.Load(2, "music/tone.xm", "music"));
    EXPECT_FALSE(rig.tracks.Load(3, "music/junk.ogg", "music"));
    EXPECT_FALSE(rig.tracks.Load(4, "music/junk.mp3", "music"));
    EXPECT_FALSE(rig.tracks.Load(5, "music/missing.ogg", "music"));
    EXPECT_TRUE(rig.tracks.Load(6, "music/song.mod", "music"));

    rig.tracks.Play(1, 0, false);
    rig.tracks.Play(6, 0, false);
    rig.tracks.SetAmplification(6, 100.0);
    const std::vector<int16_t> out = rig.Render(2048);
    EXPECT_NE(out, std::vector<int16_t>(out.size(), 0));
    EXPECT_TRUE(rig.tracks.IsPlaying(1));
    EXPECT_TRUE(rig.tracks.IsPlaying(6));
    // 4410 frames at 22050 Hz take 8820 output frames, and this render alone is that long.
    rig.Render(44100 * 2 / 10); // the 0.2 s tone ends
    EXPECT_FALSE(rig.tracks.IsPlaying(1));
    rig.tracks.Unload(6);
    EXPECT_FALSE(rig.tracks.IsPlaying(6));
    // Track 6 was unloaded while playing; rendering again checks that the mixer runs on without
    // it.
    rig.Render(16);
}

TEST(StreamTrack, OggTrackStartsAtABytePosition) {
    TrackRig rig;
    rig.files.Add("music/tone.ogg", audiotest::ReadFixture("tone.ogg"));
    ASSERT_TRUE(rig.tracks.Load(1, "music/tone.ogg", "music"));
    // 4410 stereo frames at 22050 Hz; from byte 4 * 4000 only 410 frames (820 output frames) are left.
    rig.tracks.Play(1, 4 * 4000, false);
    // 815 of the 820 output frames leave the track playing; ten more run past the end.
    rig.Render(815);
    EXPECT_TRUE(rig.tracks.IsPlaying(1));
    rig.Render(10);
    EXPECT_FALSE(rig.tracks.IsPlaying(1));
}

// With a null mixer Load returns false, and the calls after it have no track to act on.
TEST(StreamTrack, WithoutMixerNothingLoads) {
    MemoryFiles files;
    files.Add("a.wav", Wav16(1, 44100, {1}));
    StreamTrackInterface tracks(nullptr, files.Opener());
    EXPECT_FALSE(tracks.Load(1, "a.wav", "music"));
    tracks.Play(1, 0, true);
    tracks.PauseAll();
    tracks.Tick();
    EXPECT_FALSE(tracks.IsPlaying(1));
}
