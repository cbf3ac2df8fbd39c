/*
 * Feeds the constants, text and configuration readers by direct StartElement and ElementText
 * calls, with no XML file involved, and checks what they leave behind through static lookups.
 * Because those results live in shared static tables, the tests clear them around each use. The
 * configuration tests also run the data version check and DeleteFolderTree on real folders below a
 * scratch directory, where both what disappears and what survives is asserted.
 */
#include "data/ConfigStats.h"
#include "data/Constants.h"
#include "data/Localization.h"
#include "data/TableExpressionHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdlib.h>

namespace {

using namespace zintra;
namespace fs = std::filesystem;

using Attributes = std::map<std::string, std::string>;

class ConstantsTable : public ::testing::Test {
protected:
    void SetUp() override { Constants::Clear(); }
    void TearDown() override { Constants::Clear(); }
    TableExpressionHost host;
};

// Attributes is a std::map, so the values are evaluated in key order, whatever order the braces
// list them in. Here a becomes 4 first and b is then 4*2 = 8.
TEST_F(ConstantsTable, DefinesInAttributeOrder) {
    Constants reader(host);
    reader.StartElement("define", Attributes{{"a", "4"}, {"b", "a*2"}});
    EXPECT_EQ(Constants::Lookup("a").ToInt(), 4);
    EXPECT_EQ(Constants::Lookup("b").ToInt(), 8);

    // "a" sorts first, so it is evaluated while "b" is still undefined and reads as its name:
    // the string b times 2 is int 0.
    Constants::Clear();
    reader.StartElement("define", Attributes{{"b", "4"}, {"a", "b*2"}});
    EXPECT_EQ(Constants::Lookup("a").Type(), ValueType::Int);
    EXPECT_EQ(Constants::Lookup("a").ToInt(), 0);
    // Names from earlier elements stay visible: c = 4+1 = 5, then d = 5+4 = 9.
    reader.StartElement("define", Attributes{{"c", "b+1"}, {"d", "c+b"}});
    EXPECT_EQ(Constants::Lookup("d").ToInt(), 9); // c = 5 from the b defined before
    EXPECT_EQ(Constants::Lookup("b").ToInt(), 4);
}

TEST_F(ConstantsTable, LookupsAndRedefinition) {
    Constants reader(host);
    reader.StartElement("define",
                        Attributes{{"speed", "1.5"}, {"title", "Glimmora"}, {"tint", "color(1,2,3)"}});
    // The right-hand side is evaluated against the old value before the entry is replaced: 1.5*2 =
    // 3.0. These values are exact in binary, so the plain equality checks on floats below hold.
    reader.StartElement("define", Attributes{{"speed", "speed*2"}, {"empty", ""}});
    EXPECT_EQ(Constants::Lookup("speed").ToReal(), 3.0f);
    EXPECT_EQ(Constants::LookupReal("speed"), 3.0f);
    EXPECT_EQ(Constants::Lookup("title").ToString(), "Glimmora");
    EXPECT_EQ(Constants::Lookup("tint").Type(), ValueType::Color);
    EXPECT_EQ(Constants::Lookup("empty").ToString(), "");
    // An unknown name reads as int 0 and not as an error, so IsDefined is what tells it from a
    // constant whose value is 0.
    EXPECT_EQ(Constants::Lookup("missing").Type(), ValueType::Int);
    EXPECT_EQ(Constants::Lookup("missing").ToInt(), 0);
    EXPECT_FALSE(Constants::IsDefined("missing"));
    // An element with another name defines nothing, even though its attributes look like
    // definitions.
    reader.StartElement("other", Attributes{{"x", "1"}});
    EXPECT_FALSE(Constants::IsDefined("x"));
}

TEST_F(ConstantsTable, IncludesAreListedOnceInOrder) {
    Constants reader(host);
    // Marking the main file as read keeps a later include of it off the list, which is what breaks
    // an include cycle.
    reader.MarkRead("constants.xml");
    // Key order again decides: a (sizes.xml) is listed before b (colors.xml). In the next element
    // Colors.XML counts as the same file as colors.xml, so the comparison ignores case, and
    // constants.xml is dropped because it is marked.
    reader.StartElement("include", Attributes{{"b", "colors.xml"}, {"a", "sizes.xml"}});
    reader.StartElement("include", Attributes{{"file", "Colors.XML"}, {"again", "constants.xml"}});
    reader.StartElement("include", Attributes{{"file", "more/timing.xml"}});
    EXPECT_EQ(reader.Includes(), (std::vector<std::string>{"sizes.xml", "colors.xml", "more/timing.xml"}));
}

class TextTable : public ::testing::Test {
protected:
    void SetUp() override { Localization::ClearTexts(); }
    void TearDown() override { Localization::ClearTexts(); }
};

TEST_F(TextTable, IdsPairsAndElementTexts) {
    Localization reader;
    reader.StartElement("localization", {});
    reader.StartElement("id", Attributes{{"tag", "ok"}, {"value", "OK"}});
    reader.StartElement("pair", Attributes{{"tag", "quit"}, {"title", "Quit?"}, {"text", "Really[br]quit?"}});
    // StartElement remembers the element name and the next ElementText stores its text under it.
    // That makes the call order matter.
    reader.StartElement("paused", {});
    reader.ElementText("Game Paused");
    // The next element starts before any text arrives, so lonely gets no entry; the same happens
    // to the outer localization element.
    reader.StartElement("lonely", {});
    reader.StartElement("hint", {});
    reader.ElementText("Use a [br][br]bulb");
    EXPECT_EQ(Localization::Text("ok"), "OK");
    EXPECT_EQ(Localization::Text("quit_title"), "Quit?");
    EXPECT_EQ(Localization::Text("quit_text"), "Really\nquit?");
    EXPECT_EQ(Localization::Text("paused"), "Game Paused");
    EXPECT_EQ(Localization::Text("hint"), "Use a \n\nbulb");
    EXPECT_EQ(Localization::Texts().count("lonely"), 0u);
    EXPECT_EQ(Localization::Texts().count("localization"), 0u);
    EXPECT_EQ(Localization::Text("missing"), "");
}

TEST(ConvertText, ReplacesBreaksWithoutOverlap) {
    EXPECT_EQ(Localization::ConvertText("a[br]b"), "a\nb");
    // The first "[br" is followed by "[" and is no match; the tag found starts at index 3. The
    // newline that replaces it leaves "[br", newline, "]", which is not searched again as a tag.
    EXPECT_EQ(Localization::ConvertText("[br[br]]"), "[br\n]");
    EXPECT_EQ(Localization::ConvertText("[br]"), "\n");
    // Shorter than the tag itself, so the text must come back unchanged without a read past its
    // end.
    EXPECT_EQ(Localization::ConvertText("[b"), "[b");
    EXPECT_EQ(Localization::ConvertText(""), "");
}

// A scratch folder for one test, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        // mkdtemp overwrites the six X characters in place, so it needs this writable string and
        // not a literal.
        std::string pattern = (fs::temp_directory_path() / "glimmora-config-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~ScratchFolder() {
        // With an error_code, remove_all reports file system errors without throwing, which
        // matters in a destructor. It removes symbolic links themselves and leaves their targets
        // alone.
        std::error_code error;
        fs::remove_all(path_, error);
    }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

void Touch(const fs::path& file) {
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete when Touch returns.
    std::ofstream(file) << "x";
}

// Plays the evaluator that the reader asks for numbers. A missing attribute gives 0, so a config
// element without a version reads as version 0.
int ReadInt(const Attributes& attributes, const std::string& name) {
    auto found = attributes.find(name);
    return found == attributes.end() ? 0 : std::atoi(found->second.c_str());
}

TEST(ConfigStats, NewDataVersionWipesTheApplicationDataFolder) {
    ScratchFolder scratch;
    fs::path appData = scratch / "appdata";
    fs::create_directories(appData / "cached" / "deep");
    Touch(appData / "settings.xml");
    Touch(appData / "cached" / "deep" / "sound.raw");

    struct Row {
        Attributes attributes;
        int storedVersion;
        int expectedVersion;
        bool wiped;
    };
    // The folder is built once, before the loop, so the row that wipes it has to stay last. Equal
    // versions and a missing version (read as 0) change nothing; 3 against the stored 2 deletes
    // the folder and stores 3.
    const Row rows[] = {
        {Attributes{{"version", "2"}}, 2, 2, false},
        {Attributes{}, 2, 2, false},
        {Attributes{{"version", "3"}}, 2, 3, true},
    };
    for (const Row& row : rows) {
        ConfigTarget target;
        target.dataVersion = row.storedVersion;
        target.applicationDataFolder = appData.string() + "/";
        ConfigStats config(target);
        Attributes attributes = row.attributes;
        config.StartElement("config", attributes,
                            [&](const std::string& name) { return ReadInt(attributes, name); });
        EXPECT_EQ(target.dataVersion, row.expectedVersion);
        EXPECT_EQ(fs::exists(appData), !row.wiped);
    }
}

TEST(ConfigStats, WipeNeverFollowsLinksOutOfTheFolder) {
    ScratchFolder scratch;
    fs::path outside = scratch / "outside";
    fs::create_directories(outside / "keep");
    Touch(outside / "precious.txt");
    Touch(outside / "keep" / "also.txt");
    fs::path appData = scratch / "appdata";
    fs::create_directories(appData / "sub");
    // Three kinds of link lead outside: a folder link at the top, one a level deeper and a link to
    // a file. Removing the links is expected; descending through them would delete the files in
    // outside.
    fs::create_directory_symlink(outside, appData / "linked-folder");
    fs::create_directory_symlink(outside, appData / "sub" / "nested-link");
    fs::create_symlink(outside / "precious.txt", appData / "linked-file");
    Touch(appData / "sub" / "mine.txt");

    EXPECT_GT(DeleteFolderTree(appData.string()), 0);
    // symlink_status looks at the entry itself, so a leftover link under this name would also be
    // noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(appData)));
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
    EXPECT_TRUE(fs::exists(outside / "keep" / "also.txt"));

    // A root that is itself a link is not followed.
    fs::path linkRoot = scratch / "link-root";
    fs::create_directory_symlink(outside, linkRoot);
    // On POSIX a trailing slash makes even a lookup that does not follow links resolve the link,
    // so this form needs the slash taken into account before the link test. A result of 0 means
    // nothing was deleted.
    EXPECT_EQ(DeleteFolderTree(linkRoot.string() + "/"), 0);
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
    // This call really passes the root of the machine running the tests. The refusal must come
    // before any deletion, so keep that check first when changing DeleteFolderTree.
    EXPECT_EQ(DeleteFolderTree("/"), 0);
    EXPECT_EQ(DeleteFolderTree((scratch / "missing").string()), 0);
}

TEST(ConfigStats, TitleAndCursorHotSpots) {
    // This test has no fixture, so it clears the shared hot spots itself, here and at the end.
    ConfigStats::ClearHotSpots();
    ConfigTarget target;
    ConfigStats config(target);
    Attributes title{{"name", "Glimmora 7"}};
    config.StartElement("title", title, [&](const std::string& name) { return ReadInt(title, name); });
    // A hot spot given as 0, 0 must be kept as a real entry and not be taken for "none given",
    // which would yield the center.
    Attributes cursor{{"name", "IMAGE_CURSOR_HAND"}, {"x", "0"}, {"y", "0"}};
    config.StartElement("cursor", cursor, [&](const std::string& name) { return ReadInt(cursor, name); });
    EXPECT_EQ(target.windowTitle, "Glimmora 7");
    CursorHotSpot named = ConfigStats::HotSpotOrCenter("IMAGE_CURSOR_HAND", 32, 31);
    EXPECT_EQ(named.x, 0);
    EXPECT_EQ(named.y, 0);
    CursorHotSpot unnamed = ConfigStats::HotSpotOrCenter("IMAGE_CURSOR_ARROW", 32, 31);
    // Without an entry the center is used, by integer division: 32/2 = 16 and 31/2 = 15.
    EXPECT_EQ(unnamed.x, 16);
    EXPECT_EQ(unnamed.y, 15);
    ConfigStats::ClearHotSpots();
}

} // namespace
