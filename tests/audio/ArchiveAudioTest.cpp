/*
 * Writes a small archive, mounts it and loads sounds and tracks from inside it through
 * OpenAudioFile, the same opener that reads plain files. The archive has to be mounted before the
 * managers look for anything. It also covers names that differ in case or slash from the stored
 * entry, the cache of decoded sounds, and names that are in no archive.
 */
#include "AudioFixtures.h"

#include "audio/AudioStream.h"
#include "audio/Mixer.h"
#include "audio/MixerSoundManager.h"
#include "audio/SampleData.h"
#include "audio/StreamTrackInterface.h"
#include "pak/PakInterface.h"
#include "pak/PakWriter.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace zintra;

namespace {

std::string AsString(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

// Sounds and tracks are read through the archive layer, so they may lie in a mounted archive.
TEST(ArchiveAudio, SoundsAndTracksLoadFromAMountedArchive) {
    // The folder is emptied first so that a cached file from an earlier run can't satisfy the
    // check below.
    const std::string folder = std::string(GLIMMORA_BINARY_DIR) + "/audio_archive/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    PakWriter writer;
    writer.AddFile("sounds\\click.wav", 0, AsString(audiotest::Wav16(1, 44100, {1, 2, 3})));
    writer.AddFile("sounds\\tone.ogg", 0, AsString(audiotest::ReadFixture("tone.ogg")));
    writer.AddFile("music\\theme.ogg", 0, AsString(audiotest::ReadFixture("tone.ogg")));
    ASSERT_TRUE(writer.Write(folder + "test.pak"));

    PakInterface pak;
    ASSERT_TRUE(pak.MountArchive(folder + "test.pak"));
    Mixer mixer;
    MixerSoundManager sounds(&mixer, OpenAudioFile, folder + "appdata");
    EXPECT_GE(sounds.LoadSoundByName("sounds\\click"), 0);
    const int tone = sounds.LoadSoundByName("SOUNDS/tone");
    ASSERT_GE(tone, 0);
    EXPECT_EQ(sounds.SlotSample(tone)->Frames(), 4410u);
    // The Ogg sound is decoded once and kept on disk as a WAV, under the name as it was requested,
    // with its upper case and forward slash.
    EXPECT_TRUE(std::filesystem::exists(folder + "appdata/cached/SOUNDS/tone.wav"));
    EXPECT_EQ(sounds.LoadSoundByName("sounds\\missing"), -1);

    StreamTrackInterface tracks(&mixer, OpenAudioFile);
    EXPECT_TRUE(tracks.Load(1, "music\\theme.ogg", "music"));
    EXPECT_FALSE(tracks.Load(2, "music\\missing.ogg", "music"));
}
