/*
 * Runs the built datatool program through a shell and checks its image-decode command from
 * outside. A PNG written from four known pixels must come back with the same size and values, and
 * a file that is no image must give exit code 1 and one exact line of error text. Each test
 * creates its TempFolder before it touches relative paths such as data/images.
 */
#include "support/TempFolder.h"
#include "support/ToolRun.h"

#include "gfx/ImageCodecs.h"
#include "gfx/ImageData.h"

#include <gtest/gtest.h>

namespace {

// The exit code; errorText, when given, receives what the tool wrote to standard error.
int RunTool(const std::string& arguments, std::string* errorText = nullptr) {
    // Standard error is pointed at the captured output before standard output goes to /dev/null;
    // in the reverse order both would be discarded.
    ToolRun run = RunShell(BuiltProgram("datatool") + " " + arguments + " 2>&1 >/dev/null");
    if (errorText != nullptr) {
        *errorText = run.output;
    }
    return run.exitCode;
}

TEST(ImageDecodeCommand, WritesTheDecodedPixelsAsPng) {
    TempFolder folder;
    const uint32_t pixels[] = {0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0x00000000};
    std::filesystem::create_directories("data/images");
    ASSERT_TRUE(zintra::WritePng("data/images/pic.png", pixels, 2, 2));
    const std::string outPath = (folder.Path() / "out.png").string();
    ASSERT_EQ(RunTool("image-decode images/pic.png " + outPath + " --data data"), 0);
    std::unique_ptr<zintra::ImageData> out = zintra::ReadPng(outPath);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->width, 2);
    ASSERT_EQ(out->height, 2);
    EXPECT_EQ(out->pixels, std::vector<uint32_t>(pixels, pixels + 4));
}

TEST(ImageDecodeCommand, AFileThatIsNoImageFailsWithOneLine) {
    TempFolder folder;
    TempFolder::Write("data/bad.png", "not a picture");
    std::string errorText;
    EXPECT_EQ(RunTool("image-decode bad.png out.png --data data", &errorText), 1);
    EXPECT_EQ(errorText, "datatool: bad.png yields no image\n");
}

} // namespace
