/*
 * Checks how the asset catalogue in properties/assets.xml is turned into loaded images, sounds and
 * tracks. Most tests write a catalogue to disk, run an AssetManager pass over it and then ask the
 * AssetRegistry what it holds. Fakes stand in for the sound, music and image loaders and log their
 * requests, so a test can check what was loaded, in which order and what was released. Images and
 * sounds under a dynamic folder are only registered by a pass; LoadGroup brings them in later, and
 * a second group on the same slot replaces the first. The last test swaps the image fake for the
 * real file loader and decodes PNG files.
 */
#include "assets/AssetManager.h"
#include "audio/SoundManager.h"
#include "audio/TrackInterface.h"
#include "gfx/ImageCodecs.h"
#include "gfx/ImageSurface.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

namespace zintra {
namespace {

// Loads every sound except those whose file name contains "broken".
class FakeSounds : public SoundManager {
public:
    bool Initialized() const override { return true; }
    int LoadSoundByName(const std::string&) override { return -1; }
    // The request is logged before the outcome is decided, so failed attempts appear in loads too.
    // The entry joins file and id, as in "first/sounds/jingle#1".
    bool LoadSound(int index, const std::string& fileName) override {
        loads.push_back(fileName + "#" + std::to_string(index));
        return fileName.find("broken") == std::string::npos;
    }
    // Ids are kept in release order, which lets a test check that exactly the expected sounds were
    // given back.
    void ReleaseSound(int index) override { released.push_back(index); }
    void SetMasterVolume(double) override {}
    bool SetBaseVolume(int, double) override { return true; }
    bool SetBasePan(int, int) override { return true; }
    SoundInstance* GetSoundInstance(int) override { return nullptr; }
    SoundInstance* FindPlayingInstance(int) override { return nullptr; }
    void ReleaseAllSounds() override {}
    void ReleaseAllChannels() override {}
    double GetSystemVolume() const override { return 1; }
    void SetSystemVolume(double) override {}
    void StopAllSounds() override {}
    void StopSound(int) override {}
    int FirstFreeIndex() const override { return 0; }
    int LoadedSoundCount() const override { return 0; }

    std::vector<std::string> loads;
    std::vector<int> released;
};

// Accepts only .mp3 names, so the .ogg attempt that comes first fails and the fallback becomes
// visible in loads.
class FakeMusic : public TrackInterface {
public:
    bool Load(int trackId, const std::string& fileName, const std::string& context) override {
        loads.push_back(fileName + "@" + context);
        // The length check comes first because size() - 4 would wrap around on a shorter name and
        // substr would throw.
        return fileName.size() > 4 && fileName.substr(fileName.size() - 4) == ".mp3";
    }
    void Unload(int trackId) override { unloaded.push_back(trackId); }
    std::vector<std::string> loads;
    std::vector<int> unloaded;
};

class AssetManagerTest : public ::testing::Test {
protected:
    TempFolder folder;
    FakeSounds sounds;
    FakeMusic music;
    std::vector<ImageRecord> imageLoads;
    // Declared after sounds and music so that it is destroyed before them: the services it is
    // built from carry raw pointers to both.
    std::unique_ptr<AssetRegistry> registry;
    // Counts calls of the progress callback. It is not reset between passes, so a test that runs
    // two passes sees their sum.
    int steps = 0;

    void SetUp() override {
        AssetServices services;
        services.sounds = &sounds;
        services.music = &music;
        services.resourceFolders = {"first/", "second/"};
        // Each request is recorded, including those that then fail. A path containing "missing"
        // gives null; any other gives a 2 by 2 white image without touching the disk.
        services.loadImage = [this](const ImageRecord& record) -> std::unique_ptr<ImageSurface> {
            imageLoads.push_back(record);
            if (record.path.find("missing") != std::string::npos) {
                return nullptr;
            }
            auto image = std::make_unique<ImageSurface>();
            uint32_t pixels[4] = {0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff};
            image->SetPixels(true, pixels, 2, 2);
            return image;
        };
        registry = std::make_unique<AssetRegistry>(services);
    }
    // The whole pass happens in the AssetManager constructor. The manager is gone when this
    // returns, while what it loaded stays in the registry for the test to query.
    int Pass(bool startup) {
        AssetManager manager(startup, *registry, {"first/", "second/"}, nullptr, [this] { ++steps; });
        return manager.AssetCount();
    }
    // Names in the order of the requests, with failed loads included.
    std::vector<std::string> LoadedNames() {
        std::vector<std::string> names;
        for (const ImageRecord& record : imageLoads) {
            names.push_back(record.name);
        }
        return names;
    }
};

// One catalogue for several tests. Everything under "sets" is dynamic, and france and shared, or
// spain and shared, are collected together to form a group. "gone" and "broken" are the entries
// whose loads fail, and "oops" is an alias to one of them.
const char* kCatalogue = R"(<assets>
  <intro>
    <image path="images/intro" name="logo" cols="2" rows="3" singleframe="palette"/>
    <sound path="sounds" name="jingle"/>
  </intro>
  <persistent>
    <image path="images" name="cursor" premultiply="false" format="A4R4G4B4" minsubdivide="true"/>
    <track path="music/menu" name="theme"/>
  </persistent>
  <game>
    <dynamic path="sets"/>
    <image path="images" name="board"/>
    <image path="images/missing" name="gone"/>
    <image path="sets/france" name="france_art"/>
    <image path="sets/france" name="atlas">
      <tpframe name="hero-f3" width="10" height="12" dest-offset-x="1" dest-offset-y="2" source-x="3" source-y="4" source-width="5" source-height="6"/>
      <tpframe name="atlas" width="8" height="8"/>
      <piece name="tree" cols="2" rows="1"><frame width="4" height="4"/><frame width="5" height="5"/></piece>
    </image>
    <image path="sets/spain" name="spain_art"/>
    <image path="sets/shared" name="common"/>
    <sound path="sounds" name="click"/>
    <sound path="sounds" name="broken"/>
    <sound path="sets/france" name="accordion"/>
    <track path="sets/france/song" name="chanson"/>
    <alias name="button" image="board"/>
    <alias name="tap" sound="click"/>
    <alias name="oops" sound="broken"/>
  </game>
</assets>)";

// The catalogue exists only in the second folder here, so the lookup has to move on from "first/".
TEST_F(AssetManagerTest, StartupPassLoadsIntroAndPersistentAndCountsTheGame) {
    TempFolder::Write("second/properties/assets.xml", kCatalogue);
    EXPECT_EQ(Pass(true), 4); // board, gone, click and broken; the dynamic folder's are not counted
    ASSERT_EQ(imageLoads.size(), 2u);
    EXPECT_EQ(imageLoads[0].path, "images/intro/logo");
    EXPECT_EQ(imageLoads[0].cols, 2);
    EXPECT_EQ(imageLoads[0].rows, 3);
    // The two images have 0x1 and 0x40 in common; logo carries 0x8 and 0x10 as well, giving 0x59
    // against 0x41 for cursor.
    EXPECT_EQ(imageLoads[0].flags, 0x1 | 0x8 | 0x10 | 0x40);
    EXPECT_FALSE(imageLoads[1].premultiply);
    EXPECT_EQ(imageLoads[1].flags, 0x1 | 0x40);
    EXPECT_NE(registry->GetImage("logo"), nullptr);
    EXPECT_EQ(registry->GetSoundId("jingle"), 1);
    // One entry means that the first folder was accepted and "second/" was not tried.
    EXPECT_EQ(sounds.loads, std::vector<std::string>{"first/sounds/jingle#1"});
    // Tracks try .ogg then .mp3 in each folder and register their context.
    EXPECT_EQ(music.loads, (std::vector<std::string>{"first/music/menu/theme.ogg@menu",
                                                     "first/music/menu/theme.mp3@menu"}));
    // The track still gets its id although its first candidate file was refused.
    EXPECT_EQ(registry->GetTrackId("theme"), 1);
    // The startup pass only counts the game's files; progress is reported by the game pass.
    EXPECT_EQ(steps, 0);

    // Only the intro section goes: cursor is persistent and stays, and the sound released is
    // jingle's id 1.
    registry->UnloadIntroAssets();
    EXPECT_EQ(registry->GetImage("logo"), nullptr);
    EXPECT_NE(registry->GetImage("cursor"), nullptr);
    EXPECT_EQ(registry->GetSoundId("jingle"), -1);
    EXPECT_EQ(sounds.released, std::vector<int>{1});
}

TEST_F(AssetManagerTest, FilesAttributeStopsTheStartupPass) {
    TempFolder::Write("first/properties/assets.xml",
                      "<assets><game files=\"120\"><image path=\"images\" name=\"a\"/></game></assets>");
    // The declared 120 replaces the count, which would be 1 for the single image. The game pass
    // ignores the attribute, returns 0 and reports one step for that image.
    EXPECT_EQ(Pass(true), 120);
    EXPECT_EQ(Pass(false), 0);
    EXPECT_EQ(steps, 1);
}

TEST_F(AssetManagerTest, GamePassLoadsRegistersAndResolvesAliases) {
    TempFolder::Write("first/properties/assets.xml", kCatalogue);
    Pass(false);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"board", "gone"}));
    // A failed load still counts as a step, so the steps reach the 4 that the startup pass
    // announces for this catalogue.
    EXPECT_EQ(steps, 4); // board, gone, click and broken
    EXPECT_NE(registry->GetImage("board"), nullptr);
    // An alias leads to the same surface; nothing is loaded a second time.
    EXPECT_EQ(registry->GetImage("button"), registry->GetImage("board"));
    EXPECT_EQ(registry->GetImage("gone"), nullptr);
    EXPECT_EQ(registry->GetImage("france_art"), nullptr);
    // Being registered and being loaded are separate states: GetImage gives null until a group
    // brings the image in.
    EXPECT_TRUE(registry->IsRegisteredImage("france_art"));
    EXPECT_GT(registry->GetSoundId("click"), 0);
    EXPECT_EQ(registry->GetSoundId("tap"), registry->GetSoundId("click"));
    EXPECT_EQ(registry->GetSoundId("broken"), -1);
    // An alias to a sound that failed to load gives -1, just as the sound itself does.
    EXPECT_EQ(registry->GetSoundId("oops"), -1);
    EXPECT_EQ(registry->GetSoundId("accordion"), -1);

    // The atlas: the page is renamed, hero has 4 frame slots with slot 3 filled, and the pieces point
    // at the page.
    EXPECT_TRUE(registry->IsRegisteredImage("atlas____ATLAS"));
    // The page's plain name is also the name of one of its pieces, so it is no longer registered
    // as an image of its own.
    EXPECT_FALSE(registry->IsRegisteredImage("atlas"));
    AssetSets sets;
    // A piece name collects the page that holds it, since the page is what has to be loaded.
    registry->CollectGroupAssets("hero", sets);
    EXPECT_EQ(sets.images, std::set<std::string>{"atlas____ATLAS"});
    ASSERT_TRUE(registry->LoadGroup("france", sets, nullptr, "set"));
    // Taken after LoadGroup because this refers into the imageLoads vector, and a further load
    // could move its elements.
    const ImageRecord& page = imageLoads.back();
    EXPECT_EQ(page.name, "atlas____ATLAS");
    ASSERT_EQ(page.pieces.size(), 3u);
    EXPECT_EQ(page.pieces[0].name, "hero");
    // The "-f3" suffix is a zero-based frame index, so slots 0 to 3 are needed even though only
    // one frame is given.
    EXPECT_EQ(page.pieces[0].cols, 4);
    ASSERT_EQ(page.pieces[0].frames.size(), 4u);
    EXPECT_FLOAT_EQ(page.pieces[0].frames[3].sourceHeight, 6);
    EXPECT_FLOAT_EQ(page.pieces[0].frames[3].destOffsetY, 2);
    EXPECT_EQ(page.pieces[1].name, "atlas");
    EXPECT_EQ(page.pieces[2].cols, 2);
    EXPECT_EQ(page.pieces[2].frames.size(), 2u);
    ImageSurface* atlas = registry->GetImage("atlas____ATLAS");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(registry->GetImage("hero"), atlas);
    EXPECT_EQ(registry->GetImage("tree"), atlas);
    EXPECT_EQ(registry->GetImage("atlas"), atlas);
}

TEST_F(AssetManagerTest, GroupsShareImagesAndUnloadWhatNobodyNeeds) {
    TempFolder::Write("first/properties/assets.xml", kCatalogue);
    Pass(false);
    // Drops the requests for board and gone, so the counts below cover group loads only.
    imageLoads.clear();
    AssetSets france;
    registry->CollectGroupAssets("sets/france", france);
    // Collecting adds to the set, so one AssetSets can gather several folders.
    registry->CollectGroupAssets("sets/shared", france);
    EXPECT_EQ(france.images, (std::set<std::string>{"atlas____ATLAS", "common", "france_art"}));
    EXPECT_EQ(france.sounds, std::set<std::string>{"accordion"});
    EXPECT_EQ(france.tracks, std::set<std::string>{"chanson"});
    AssetSets spain;
    registry->CollectGroupAssets("sets/spain", spain);
    registry->CollectGroupAssets("sets/shared", spain);

    EXPECT_TRUE(registry->LoadGroup("france", france, nullptr, "screen"));
    // "common" is in both groups but is already loaded, so the two groups make four requests, not
    // five.
    EXPECT_TRUE(registry->LoadGroup("spain", spain, nullptr, "other"));
    EXPECT_EQ(LoadedNames(),
              (std::vector<std::string>{"atlas____ATLAS", "common", "france_art", "spain_art"}));
    // Read while the sound is loaded, because the lookup gives -1 once it is released.
    int accordion = registry->GetSoundId("accordion");
    EXPECT_GT(accordion, 0);
    EXPECT_GT(registry->GetTrackId("chanson"), 0);

    // The same tag again does nothing; another set on the first group keeps "common" for the second.
    EXPECT_TRUE(registry->LoadGroup("france", france, nullptr, "screen"));
    EXPECT_EQ(imageLoads.size(), 4u);
    AssetSets none;
    // An empty set under a new tag is the way to clear a slot: what "screen" held is unloaded
    // unless another slot still uses it.
    EXPECT_TRUE(registry->LoadGroup("empty", none, nullptr, "screen"));
    EXPECT_EQ(registry->GetImage("france_art"), nullptr);
    EXPECT_EQ(registry->GetImage("hero"), nullptr);
    EXPECT_NE(registry->GetImage("common"), nullptr);
    EXPECT_NE(registry->GetImage("spain_art"), nullptr);
    EXPECT_EQ(registry->GetSoundId("accordion"), -1);
    EXPECT_EQ(sounds.released, std::vector<int>{accordion});
    EXPECT_EQ(music.unloaded.size(), 1u);

    // An abort stops the load and clears the tag, so that the same tag loads again.
    std::atomic<bool> abort{true};
    EXPECT_FALSE(registry->LoadGroup("france", france, &abort, "screen"));
    // If the tag were still "france", the next call would take the early return for a repeated tag
    // and load nothing.
    EXPECT_EQ(registry->GroupTag("screen"), "");
    abort = false;
    EXPECT_TRUE(registry->LoadGroup("france", france, &abort, "screen"));
    EXPECT_EQ(registry->GroupTag("screen"), "france");
    EXPECT_NE(registry->GetImage("france_art"), nullptr);

    // This also removes board and click, which came from the game pass and belong to no group.
    registry->UnloadAll();
    EXPECT_EQ(registry->LoadedImageCount(), 0u);
    EXPECT_EQ(registry->GetImage("board"), nullptr);
    EXPECT_EQ(registry->GetSoundId("click"), -1);
}

TEST_F(AssetManagerTest, GetOrLoadImageAndLookupsWhileAnotherThreadLoads) {
    ImageSurface* font = registry->GetOrLoadImage("fonts/a.png", "fonts/a.png");
    ASSERT_NE(font, nullptr);
    // The first argument is the key: a known key returns its image and the different path is
    // ignored.
    EXPECT_EQ(registry->GetOrLoadImage("fonts/a.png", "other.png"), font);
    EXPECT_EQ(imageLoads.size(), 1u);
    EXPECT_EQ(imageLoads[0].cols, 1);
    EXPECT_EQ(imageLoads[0].flags, 0);
    EXPECT_TRUE(imageLoads[0].premultiply);
    // A failed load leaves no entry behind, which the count at the end of the test relies on.
    EXPECT_EQ(registry->GetOrLoadImage("x", "missing.png"), nullptr);

    std::string catalogue = "<assets><game><dynamic path=\"d\"/>";
    for (int i = 0; i < 300; ++i) {
        catalogue += "<image path=\"d/p\" name=\"i" + std::to_string(i) + "\"/>";
    }
    TempFolder::Write("first/properties/assets.xml", catalogue + "</game></assets>");
    // All 300 images are dynamic, so this pass only registers them and the loading is left to the
    // thread.
    Pass(false);
    AssetSets all;
    registry->CollectGroupAssets("d/p", all);
    std::atomic<bool> done{false};
    // The thread uses locals by reference and fills imageLoads, so this thread leaves both alone
    // until the join. No ASSERT may stand in between: it would return early and destroy a thread
    // that is still joinable, which ends the program.
    std::thread loader([&] {
        registry->LoadGroup("all", all, nullptr, "g");
        done = true;
    });
    // Lookups on this thread while the loader fills the registry.
    int lookups = 0;
    // At least one lookup runs even if the loader finishes first. The result is ignored because
    // null and a loaded image are both valid answers at this point.
    do {
        registry->GetImage("i" + std::to_string(lookups % 300));
        ++lookups;
    } while (!done);
    loader.join();
    EXPECT_NE(registry->GetImage("i299"), nullptr);
    // The 300 group images and the font make 301; "x" failed and is not counted.
    EXPECT_EQ(registry->LoadedImageCount(), 302u - 1u);
}

} // namespace
} // namespace zintra

namespace zintra {
namespace {

TEST(AssetFileLoader, DecodesFromTheResourceFoldersWithCellsAndPieces) {
    TempFolder folder;
    std::filesystem::create_directories("data/images");
    uint32_t pixels[8 * 4];
    // The colour is fully opaque, so premultiplying by alpha leaves it unchanged and the exact
    // comparisons below hold.
    std::fill(std::begin(pixels), std::end(pixels), 0xff336699u);
    ASSERT_TRUE(WritePng("data/images/tiles.png", pixels, 8, 4));
    ASSERT_TRUE(WritePng("data/images/page.png", pixels, 8, 4));
    TempFolder::Write(
        "data/properties/assets.xml",
        "<assets><game><image path=\"images\" name=\"tiles\" cols=\"4\" rows=\"2\"/>"
        "<image path=\"images\" name=\"page\"><piece name=\"a\" cols=\"1\" rows=\"1\">"
        "<frame width=\"4\" height=\"4\" source-width=\"4\" source-height=\"4\"/></piece></image>"
        "<image path=\"images\" name=\"none\"/></game></assets>");
    AssetServices services;
    // The first folder does not exist, so each file must be found through the second.
    services.resourceFolders = {"missing/", "data/"};
    services.loadImage = AssetRegistry::FileLoader(services.resourceFolders);
    AssetRegistry registry(services);
    AssetManager pass(false, registry, services.resourceFolders);
    ImageSurface* tiles = registry.GetImage("tiles");
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(tiles->Cols(), 4);
    // The picture is 8 pixels wide and split into 4 columns, hence 2.
    EXPECT_EQ(tiles->CellWidth(), 2);
    EXPECT_EQ(tiles->GetPixels()[0], 0xff336699u);
    ImageSurface* page = registry.GetImage("page");
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsAtlasPage());
    EXPECT_EQ(registry.GetImage("a"), page);
    // An entry without a file gives null and does not stop the pass.
    EXPECT_EQ(registry.GetImage("none"), nullptr);

    // Both pictures can be decoded again from their files, so their system copies may go.
    EXPECT_EQ(registry.ReleaseDecodablePixels(), 2u * sizeof(pixels));
    // Each picture has 8 * 4 pixels of 4 bytes, so the two release 256 bytes together.
    EXPECT_FALSE(tiles->HasPixels());
    // Asking for the pixels decodes the file again, so it must still be on disk. Index 31 is the
    // last of the 32 pixels.
    EXPECT_EQ(tiles->GetPixels()[31], 0xff336699u);
}

} // namespace
} // namespace zintra
