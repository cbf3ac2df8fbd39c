// The sounds and music the build ships (build/data), found through the game's own asset catalogue
// and decoded with the game's own readers.
#include "assets/AssetManager.h"
#include "audio/AudioStream.h"
#include "audio/SoundManager.h"
#include "audio/SoundReaders.h"
#include "audio/TrackDecoder.h"
#include "audio/TrackInterface.h"
#include "data/ErrorReporter.h"
#include "game/rules/Catalogue.h"
#include "game/rules/CatalogueTables.h"
#include "game/rules/GameKey.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace {

// Reads in binary mode so that no byte is translated. A path that cannot be opened gives an empty
// vector instead of an error, so a lost file shows only in what the reader makes of no bytes.
std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Decodes every sound the catalogue loads and keeps its format and length.
class DecodingSounds : public zintra::SoundManager {
public:
    bool Initialized() const override { return true; }
    int LoadSoundByName(const std::string&) override { return -1; }
    // The sound name arrives without an extension and ".wav" is added only for reading. The key in
    // decoded stays bare, which is why the sound test looks up path/name, while the track test
    // adds ".ogg" to its key.
    bool LoadSound(int index, const std::string& fileName) override {
        std::vector<uint8_t> bytes = FileBytes(fileName + ".wav");
        zintra::MemoryAudioStream stream(std::move(bytes));
        std::optional<zintra::SampleData> sample = zintra::ReadWavSound(stream);
        // A sound that does not decode leaves no entry, so the test's lookup by name fails for
        // exactly that sound.
        if (!sample) {
            return false;
        }
        decoded[fileName] = std::move(*sample);
        return true;
    }
    void ReleaseSound(int) override {}
    void SetMasterVolume(double) override {}
    bool SetBaseVolume(int, double) override { return true; }
    bool SetBasePan(int, int) override { return true; }
    zintra::SoundInstance* GetSoundInstance(int) override { return nullptr; }
    zintra::SoundInstance* FindPlayingInstance(int) override { return nullptr; }
    void ReleaseAllSounds() override {}
    void ReleaseAllChannels() override {}
    double GetSystemVolume() const override { return 1; }
    void SetSystemVolume(double) override {}
    void StopAllSounds() override {}
    void StopSound(int) override {}
    int FirstFreeIndex() const override { return 0; }
    int LoadedSoundCount() const override { return 0; }

    // Keyed by the file name as the asset manager passes it, folder included. A name loaded twice
    // keeps the later samples.
    std::map<std::string, zintra::SampleData> decoded;
};

// What is left of a track once its samples are dropped: the context it was loaded with, its format
// and its length in frames.
struct DecodedTrack {
    std::string context;
    int channels = 0;
    int rate = 0;
    int64_t frames = 0;
};

// Decodes every track the catalogue loads to its end.
class DecodingMusic : public zintra::TrackInterface {
public:
    // Only the format and the frame count are kept, since the samples of all the music together
    // would take a lot of memory for nothing the tests read.
    bool Load(int trackId, const std::string& fileName, const std::string& context) override {
        std::unique_ptr<zintra::TrackDecoder> decoder = zintra::OpenVorbisTrack(FileBytes(fileName));
        if (!decoder) {
            return false;
        }
        DecodedTrack track{context, decoder->Channels(), decoder->Rate(), 0};
        // Room for 4096 frames of two interleaved 16-bit channels. Each read overwrites the last
        // one.
        std::vector<int16_t> block(4096 * 2);
        // Read gives the number of frames decoded and 0 at the end. A track of 10000 frames read
        // in full blocks adds 4096, 4096 and 1808 before the loop stops.
        while (int frames = decoder->Read(block.data(), 4096)) {
            track.frames += frames;
        }
        decoded[fileName] = track;
        return true;
    }
    std::map<std::string, DecodedTrack> decoded;
};

// Reads the catalogue's sound and track names straight from the file, so that a name the asset
// manager skips is still checked.
std::vector<std::pair<std::string, std::string>> CatalogueEntries(const std::string& element) {
    // The path is relative, so this must run while the working folder is the staged data. Without
    // the file the text is empty and so is the result, which the tests reject before they loop.
    std::ifstream in("properties/assets.xml");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::pair<std::string, std::string>> entries;
    // The space after the element name keeps a longer tag apart: "<sound " does not match
    // "<sounds>".
    const std::string open = "<" + element + " ";
    for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        auto attribute = [&](const std::string& name) {
            // The value starts after the attribute's name, the equals sign and the quote, so for
            // "path" that is 4 + 2 = 6 characters past the match. The search starts at the
            // element's opening and relies on both attributes being present in it.
            size_t start = text.find(name + "=\"", at) + name.size() + 2;
            return text.substr(start, text.find('"', start) - start);
        };
        entries.emplace_back(attribute("path"), attribute("name"));
    }
    return entries;
}

// Decoding all the music takes seconds, so the catalogue is loaded once for every test.
class ShippedAudio : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::filesystem::path previous = std::filesystem::current_path();
        // The catalogue and the files it names are opened by relative path, so the folder changes
        // before the asset managers and CatalogueEntries run and is restored after them.
        std::filesystem::current_path(GLIMMORA_BINARY_DIR "/data");
        errors_ = new zintra::ErrorList;
        sounds_ = new DecodingSounds;
        music_ = new DecodingMusic;
        // The services hold plain pointers, so the objects made here must outlive the registry.
        zintra::AssetServices services;
        services.sounds = sounds_;
        services.music = music_;
        services.reporter = errors_;
        registry_ = new zintra::AssetRegistry(services);
        { zintra::AssetManager startup(true, *registry_, {""}, errors_); }
        { zintra::AssetManager game(false, *registry_, {""}, errors_); }
        sounds = CatalogueEntries("sound");
        tracks = CatalogueEntries("track");
        std::filesystem::current_path(previous);
    }
    static void TearDownTestSuite() {
        // The registry goes first because it was built on the pointers deleted after it.
        delete registry_;
        delete music_;
        delete sounds_;
        delete errors_;
    }

    // Static because one load serves the whole suite. The tests only query these, so their order
    // does not matter.
    static inline zintra::ErrorList* errors_ = nullptr;
    static inline DecodingSounds* sounds_ = nullptr;
    static inline DecodingMusic* music_ = nullptr;
    static inline zintra::AssetRegistry* registry_ = nullptr;
    // Pairs of path and name in file order, matching the bindings in the test loops.
    static inline std::vector<std::pair<std::string, std::string>> sounds;
    static inline std::vector<std::pair<std::string, std::string>> tracks;
};

TEST_F(ShippedAudio, EveryCataloguedSoundLoadsAsShortCleanMono) {
    ASSERT_TRUE(errors_->messages.empty()) << errors_->messages.front();
    // Without this an unreadable catalogue would pass, since the loop would have nothing to check.
    ASSERT_FALSE(sounds.empty());
    for (const auto& [path, name] : sounds) {
        SCOPED_TRACE(name);
        EXPECT_GE(registry_->GetSoundId(name), 0);
        auto sample = sounds_->decoded.find(path + "/" + name);
        ASSERT_NE(sample, sounds_->decoded.end());
        const zintra::SampleData& data = sample->second;
        EXPECT_EQ(data.format.rate, 44100);
        EXPECT_EQ(data.format.channels, 1);
        EXPECT_EQ(data.format.bits, 16);
        const size_t frames = data.Frames();
        // 44100 / 50 is 882 frames, or 20 ms, and the upper bound is 220500 frames, or 5 seconds.
        // Both ends are excluded.
        EXPECT_GT(frames, 44100u / 50) << "at least 20 ms";
        EXPECT_LT(frames, 44100u * 5) << "effects stay short";
        // Joins two bytes, low byte first, into a signed sample: 0x34 0x12 gives 0x1234 and 0xFF
        // 0xFF gives -1. The index 2 * i holds only for the 16-bit mono format expected above.
        auto sampleAt = [&](size_t i) {
            return static_cast<int16_t>(data.bytes[2 * i] | (data.bytes[2 * i + 1] << 8));
        };
        EXPECT_EQ(sampleAt(0), 0) << "starts on silence";
        EXPECT_EQ(sampleAt(frames - 1), 0) << "ends on silence";
    }
}

TEST_F(ShippedAudio, EveryCataloguedTrackDecodesAsStereoInTheMusicContext) {
    ASSERT_FALSE(tracks.empty());
    for (const auto& [path, name] : tracks) {
        SCOPED_TRACE(name);
        EXPECT_GE(registry_->GetTrackId(name), 0);
        auto track = music_->decoded.find(path + "/" + name + ".ogg");
        ASSERT_NE(track, music_->decoded.end());
        EXPECT_EQ(track->second.context, "music") << "the options screen's music slider sets this context";
        EXPECT_EQ(track->second.channels, 2);
        EXPECT_EQ(track->second.rate, 44100);
        // Dividing by the expected rate gives true seconds only if the rate check above holds. For
        // example, 5292000 frames are 120 seconds, just inside the limit.
        const double seconds = static_cast<double>(track->second.frames) / 44100;
        EXPECT_GT(seconds, 3.0);
        EXPECT_LE(seconds, 121.0);
    }
}

TEST_F(ShippedAudio, EverySetHasTwoKnownTunes) {
    const std::filesystem::path previous = std::filesystem::current_path();
    // The suite's setup has already restored the old folder, so the set data needs the switch
    // again.
    std::filesystem::current_path(GLIMMORA_BINARY_DIR "/data");
    zintra::ErrorList errors;
    glimmora::Catalogue catalogue;
    {
        // The callback turns tune names into ids through the suite's registry, so the ids checked
        // below are those of the tracks loaded there.
        glimmora::SetStats sets(catalogue, &errors,
                                [](const std::string& name) { return registry_->GetTrackId(name); });
    }
    // Restored before the first assertion, because a failed ASSERT returns at once and would leave
    // later tests in the data folder.
    std::filesystem::current_path(previous);
    ASSERT_TRUE(errors.messages.empty()) << errors.messages.front();
    for (int mode = 0; mode < 2; ++mode) {
        for (int index = 0; index < catalogue.SetCount(glimmora::kGameKey, mode); ++index) {
            const glimmora::SetEntry& set = catalogue.Set(glimmora::kGameKey, mode, index);
            SCOPED_TRACE(set.name);
            // Fatal, since the lines below index both entries.
            ASSERT_EQ(set.musicIds.size(), 2u) << "two puzzles in a row alternate between two tunes";
            EXPECT_GE(set.musicIds[0], 0);
            EXPECT_GE(set.musicIds[1], 0);
            EXPECT_NE(set.musicNames[0], set.musicNames[1]);
        }
    }
}

} // namespace
