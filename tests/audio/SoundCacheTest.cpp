/*
 * Checks how MixerSoundManager turns a bare sound name into a loaded slot, and when it keeps a
 * decoded copy under the cached folder of the data path. Sound sources come from memory through an
 * opener, while the cache is real files on disk, so tests that look at the disk clear their own
 * folder first. A .wav wins over an .ogg of the same name and is not cached; a decoded .ogg or .au
 * is stored as a .wav that a later manager can load without the source.
 */
#include "AudioFixtures.h"

#include "audio/Mixer.h"
#include "audio/MixerSoundManager.h"
#include "audio/SampleData.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace zintra;
using audiotest::MemoryFiles;

namespace {

// Deletes what an earlier run left but does not create the folder, so a file found there later was
// written during the test. Callers append names directly to the trailing slash.
std::string FreshFolder(const std::string& name) {
    const std::string folder = std::string(GLIMMORA_BINARY_DIR) + "/audio_" + name + "/";
    std::filesystem::remove_all(folder);
    return folder;
}

} // namespace

// A name gets a path only if it stays inside the cache folder: absolute names, drive letters and a
// .. component give an empty one. Whole components are compared, so sounds/..x passes while
// sounds/.. does not.
TEST(SoundCache, CachePathRules) {
    Mixer mixer;
    MixerSoundManager manager(&mixer, MemoryFiles().Opener(), "/data/app");
    struct Case {
        const char* name;
        const char* path;
    } cases[] = {
        {"sounds\\click", "/data/app/cached/sounds/click.wav"},
        {"sounds/click", "/data/app/cached/sounds/click.wav"},
        {"ab", ""},
        {"/abs/click", ""},
        {"\\abs\\click", ""},
        {"c:\\click", ""},
        {"sounds\\..\\..\\escape", ""},
        {"../escape", ""},
        {"sounds/..", ""},
        {"sounds/..x", "/data/app/cached/sounds/..x.wav"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manager.CachePath(c.name), c.path) << c.name;
    }
    MixerSoundManager noCache(&mixer, MemoryFiles().Opener(), "");
    EXPECT_EQ(noCache.CachePath("sounds\\click"), "");
}

TEST(SoundCache, DecodedOggIsCachedAndReadBackWithoutTheOgg) {
    const std::string appData = FreshFolder("cache");
    Mixer mixer;
    MemoryFiles files;
    files.Add("sounds\\tone.ogg", audiotest::ReadFixture("tone.ogg"));
    {
        MixerSoundManager manager(&mixer, files.Opener(), appData);
        EXPECT_EQ(manager.LoadSoundByName("sounds\\tone"), 1023);
        ASSERT_NE(manager.SlotSample(1023), nullptr);
    }
    const std::string cached = appData + "cached/sounds/tone.wav";
    ASSERT_TRUE(std::filesystem::exists(cached));
    // A 44-byte header, then 4410 frames of two 16-bit channels at 4 bytes a frame: 17684 bytes.
    EXPECT_EQ(std::filesystem::file_size(cached), 44u + 4410u * 4u);

    // This manager's opener has no files, so slot 3 can only be filled from the cached copy.
    MixerSoundManager later(&mixer, MemoryFiles().Opener(), appData);
    ASSERT_TRUE(later.LoadSound(3, "sounds\\tone"));
    const SampleData* sample = later.SlotSample(3);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->format.channels, 2);
    EXPECT_EQ(sample->format.rate, 22050);
    EXPECT_EQ(sample->Frames(), 4410u);
}

TEST(SoundCache, WavIsPreferredAndNeverCached) {
    const std::string appData = FreshFolder("wavfirst");
    Mixer mixer;
    MemoryFiles files;
    files.Add("click.wav", audiotest::Wav16(1, 44100, {1, 2, 3}));
    files.Add("click.ogg", audiotest::ReadFixture("tone.ogg"));
    MixerSoundManager manager(&mixer, files.Opener(), appData);
    ASSERT_TRUE(manager.LoadSound(0, "click"));
    EXPECT_EQ(manager.SlotSample(0)->Frames(), 3u);
    EXPECT_FALSE(std::filesystem::exists(appData + "cached/click.wav"));
}

TEST(SoundCache, AuIsTheLastResortAndFailuresFreeTheName) {
    const std::string appData = FreshFolder("au");
    Mixer mixer;
    MemoryFiles files;
    std::vector<uint8_t> au = {'.', 's', 'n', 'd'};
    // Big-endian fields after the magic: data offset 24, data size 2, encoding 1 (mu-law), rate
    // 8000, one channel. The two data bytes expand to two 16-bit samples, hence the 4 bytes
    // expected below.
    for (uint32_t v : {24u, 2u, 1u, 8000u, 1u}) {
        audiotest::PutBigU32(au, v);
    }
    au.push_back(0);
    au.push_back(128);
    files.Add("beep.au", au);
    files.Add("broken.wav", {'R', 'I', 'F', 'F'});
    MixerSoundManager manager(&mixer, files.Opener(), appData);
    ASSERT_TRUE(manager.LoadSound(1, "beep"));
    EXPECT_EQ(manager.SlotSample(1)->bytes.size(), 4u);
    EXPECT_TRUE(std::filesystem::exists(appData + "cached/beep.wav"));

    EXPECT_EQ(manager.LoadSoundByName("broken"), -1);
    EXPECT_EQ(manager.LoadSoundByName("missing"), -1);
    EXPECT_EQ(manager.LoadedSoundCount(), 1);
    // Nothing claims the failed names: a file that appears later is loaded.
    files.Add("missing.wav", audiotest::Wav16(1, 44100, {9}));
    // A by-name load in a fresh manager also gets 1023, so the two failures used up no slot.
    EXPECT_EQ(manager.LoadSoundByName("missing"), 1023);
}

TEST(SoundCache, UnwritableCacheStillLoads) {
    const std::string appData = FreshFolder("blocked");
    std::filesystem::create_directories(appData);
    // A plain file where the cache folder should be.
    std::FILE* file = std::fopen((appData + "cached").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    Mixer mixer;
    MemoryFiles files;
    files.Add("sfx/tone.ogg", audiotest::ReadFixture("tone.ogg"));
    MixerSoundManager manager(&mixer, files.Opener(), appData);
    // The result depends on decoding; a copy that cannot be stored does not fail the load.
    EXPECT_TRUE(manager.LoadSound(2, "sfx/tone"));
    EXPECT_NE(manager.SlotSample(2), nullptr);
}
