// The puzzlegen program as the build runs it: exit codes, messages and the files it writes.
#include "support/ToolRun.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// The two tests use separate folders below this one, good and bad, so neither removes the other's
// files.
const std::filesystem::path kRoot = std::filesystem::path(GLIMMORA_BINARY_DIR) / "puzzlegen_tool_test";

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // Binary mode writes the line ends as given. The temporary stream closes at the end of the
    // statement, so the file is complete before the program runs.
    std::ofstream(path, std::ios::binary) << text;
}

// Standard output and error together.
ToolRun Puzzlegen(const std::string& arguments) {
    return RunShell(BuiltProgram("puzzlegen") + " " + arguments + " 2>&1");
}

// Starts from an empty folder so that files of an earlier run cannot help a test pass. The extra
// text lands behind p_plus and before the bonus mode, so it joins the set s_one; unless empty, it
// must end with a line break.
void MakeContent(const std::filesystem::path& content, const std::string& extraPuzzle) {
    std::filesystem::remove_all(content);
    WriteFile(content / "puzzles/palette.txt", "shades 2\nred d82828\nwhite f0f0f0\n");
    WriteFile(content / "puzzles/sets.txt", "mode story\nset s_one | One | at=10,20\n"
                                            "puzzle p_plus | plus | Plus | A plus sign.\n" +
                                                extraPuzzle + "mode bonus\nset b_one | Bonus | unlock=3\n");
    WriteFile(content / "puzzles/pictures/plus.txt", "legend\nr red 0\nw white 1\npicture\n.r.\nrwr\n.r.\n");
    // The diagonal mask has a twin with the same clues, so this picture cannot become a puzzle. It
    // is written for both tests but matters only when a set lists it: the good build passes with
    // the file present.
    WriteFile(content / "puzzles/pictures/cross.txt", "legend\nr red 0\npicture\nrr\nrr\nmask\n10\n01\n");
}

} // namespace

TEST(PuzzlegenTool, BuildWritesEveryTableAndTheSheets) {
    const std::filesystem::path content = kRoot / "good/content", out = kRoot / "good/data";
    MakeContent(content, "");
    WriteFile(kRoot / "good/base.xml",
              "<localization>\n  <id tag=\"quit\" value=\"Quit\" />\n</localization>\n");
    ToolRun run = Puzzlegen("build --content " + content.string() + " --out " + out.string() + " --sheets " +
                            (kRoot / "good/sheets").string() + " --localization-base " +
                            (kRoot / "good/base.xml").string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("p_plus"), std::string::npos) << "one summary line per puzzle";
    for (const char* file :
         {"properties/puzzles_glimmora7.xml", "properties/sets7.xml", "properties/localization.xml",
          "properties/catalogue_constants.xml", "images/ArtTiles.png"}) {
        EXPECT_TRUE(std::filesystem::exists(out / file)) << file;
    }
    EXPECT_TRUE(std::filesystem::exists(kRoot / "good/sheets/s_one.png"));
    std::ifstream texts(out / "properties/localization.xml");
    std::string text((std::istreambuf_iterator<char>(texts)), std::istreambuf_iterator<char>());
    // The base file's entries must come first and unchanged, with the generated texts after them.
    EXPECT_EQ(text.rfind("<localization>\n  <id tag=\"quit\" value=\"Quit\" />\n", 0), 0u) << text;
    EXPECT_NE(text.find("<puzzle>A plus sign.</puzzle>"), std::string::npos) << text;
}

TEST(PuzzlegenTool, RefusedPuzzlesFailTheBuildByName) {
    const std::filesystem::path content = kRoot / "bad/content";
    MakeContent(content, "puzzle p_cross | cross | Cross | Two ways to read it.\n");
    ToolRun run =
        Puzzlegen("build --content " + content.string() + " --out " + (kRoot / "bad/data").string());
    EXPECT_EQ(run.exitCode, 1);
    // The message names the set and the puzzle, so the author can find the refused one.
    EXPECT_NE(run.output.find("puzzlegen: s_one/p_cross: refused: not unique"), std::string::npos)
        << run.output;

    // Without a content folder the build must fail with the name of a file it needs, not end
    // quietly.
    run = Puzzlegen("build --content " + (kRoot / "nowhere").string() + " --out " +
                    (kRoot / "bad/data").string());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("palette.txt"), std::string::npos) << run.output;

    run = Puzzlegen("build --content " + content.string() + " --localization-base " +
                    (kRoot / "missing.xml").string());
    EXPECT_EQ(run.exitCode, 1);

    // Wrong usage, with no command or an unknown one, ends with 2, which keeps it apart from the 1
    // of a failed build.
    EXPECT_EQ(Puzzlegen("").exitCode, 2);
    EXPECT_EQ(Puzzlegen("paint").exitCode, 2);
}
