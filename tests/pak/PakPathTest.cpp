/*
 * Pins the spelling rules that bring differently written paths to one archive key, and the change
 * to forward slashes for paths on disk.
 */
#include "pak/PakPath.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace zintra {
namespace {

TEST(PakPath, NormalizesToArchiveKeys) {
    struct Case {
        const char* path;
        const char* key;
    };
    // Each .. removes the folder before it: images\junk\..\..\big.png loses junk, then images.
    // With no folder left to remove, a leading .. stays in the key.
    const Case cases[] = {
        {"images/Big.png", "IMAGES\\BIG.PNG"},
        {"Images\\\\sub//x.Png", "IMAGES\\SUB\\X.PNG"},
        {"images/junk/../big.png", "IMAGES\\BIG.PNG"},
        {"images\\junk\\..\\..\\big.png", "BIG.PNG"},
        {"./images/./big.png", "IMAGES\\BIG.PNG"},
        {"../big.png", "..\\BIG.PNG"},
        {"fonts/", "FONTS\\"},
        {"caf\xe9.txt", "CAF\xe9.TXT"}, // only a-z change case
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NormalizePakPath(c.path), c.key) << c.path;
    }
}

TEST(PakPath, AbsolutePathInsideWorkingFolderBecomesRelative) {
    TempFolder folder;
    std::string cwd = folder.Path().string();
    // These two hold only while the temporary folder is the process's working folder, whose whole
    // prefix is then cut off.
    EXPECT_EQ(NormalizePakPath(cwd + "/images/big.png"), "IMAGES\\BIG.PNG");
    EXPECT_EQ(NormalizePakPath(cwd + "//images\\big.png"), "IMAGES\\BIG.PNG");
    // A folder whose name only begins like the working folder is elsewhere.
    EXPECT_EQ(NormalizePakPath(cwd + "x/big.png").front(), '\\');
    EXPECT_EQ(NormalizePakPath("/elsewhere/big.png"), "\\ELSEWHERE\\BIG.PNG");
}

TEST(PakPath, DiskPathUsesSlashes) {
    EXPECT_EQ(DiskPath("a\\b/c\\d.txt"), "a/b/c/d.txt");
}

} // namespace
} // namespace zintra
