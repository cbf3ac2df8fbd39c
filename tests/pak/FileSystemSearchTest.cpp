/*
 * Checks wildcard matching on plain strings, then searches and resolves paths in a temporary
 * folder whose names are spelled in mixed case. A search handle yields one match at a time into
 * the caller's data record.
 */
#include "pak/FileSystemSearch.h"
#include "support/TempFolder.h"
#include "pak/PakFiles.h"

#include <gtest/gtest.h>

namespace zintra {
namespace {

TEST(FileSystemSearch, WildcardsMatchWithoutCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // A final ".*" also accepts a name without a dot, as with LOGO.* and logo. The *X row makes
    // the star give characters back until the last x is left for the X.
    const Case cases[] = {
        {"*.PNG", "logo.png", true},      {"*.png", "logo.jpg", false}, {"L?GO.*", "logo.png", true},
        {"LOGO.*", "logo", true},         {"*.*", "README", true},      {"*", "", true},
        {"A*B*C", "axxbyyc", true},       {"A*B*C", "axxbyy", false},   {"?", "ab", false},
        {"*X", "xxxxxxxxxxxxxxxx", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileSystemSearch::WildcardMatch(c.pattern, c.name), c.matches)
            << c.pattern << " " << c.name;
    }
}

TEST(FileSystemSearch, FindsFilesAndFoldersInAnyCaseSpelling) {
    TempFolder folder;
    TempFolder::Write("Images/Logo.png", "12345");
    TempFolder::Write("Images/b.PNG", "1");
    TempFolder::Write("Images/notes.txt", "1");
    std::filesystem::create_directory("Images/sub.png");

    PakFindData data;
    std::unique_ptr<FileSystemSearch> search = FileSystemSearch::Start("IMAGES\\*.PNG", &data);
    ASSERT_TRUE(search);
    std::vector<std::string> names;
    // Start has already filled the record with the first match, so it is used before Next is
    // called. Start returns null both for a missing folder and for a pattern without matches.
    do {
        names.push_back(data.fileName +
                        (data.attributes == kFindAttrDirectory ? "/" : ":" + std::to_string(data.fileSize)));
    } while (search->Next(&data));
    EXPECT_EQ(names, (std::vector<std::string>{"Logo.png:5", "b.PNG:1", "sub.png/"}));
    EXPECT_FALSE(FileSystemSearch::Start("missing\\*.png", &data));
    EXPECT_FALSE(FileSystemSearch::Start("images\\*.gif", &data));
    EXPECT_EQ(FileSystemSearch::ResolveOnDisk("IMAGES/LOGO.PNG"), "Images/Logo.png");
    EXPECT_EQ(FileSystemSearch::ResolveOnDisk(folder.Path().string() + "/images"),
              folder.Path().string() + "/Images");

    // Loose files open with either separator.
    PakFileHandle file(FOpen("Images\\Logo.png", "rb"));
    EXPECT_TRUE(file);
}

} // namespace
} // namespace zintra
