/*
 * Runs the sound-decode command of the built datatool program through a shell and reads the WAV it
 * writes back with ReadWavSound. The sources are first laid out on disk, one as a loose file and
 * one inside a pak, so name lookup, decoding, writing and exit codes are tested together.
 */
#include "AudioFixtures.h"
#include "support/ToolRun.h"

#include "audio/AudioStream.h"
#include "audio/SoundReaders.h"
#include "pak/PakWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace zintra;

namespace {

// Returns the exit code alone; error output is discarded, since failing runs are part of the test.
int RunTool(const std::string& arguments) {
    return RunShell(BuiltProgram("datatool") + " " + arguments + " 2>/dev/null").exitCode;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::optional<SampleData> ReadBack(const std::string& path) {
    auto stream = OpenAudioFile(path);
    return stream == nullptr ? std::nullopt : ReadWavSound(*stream);
}

} // namespace

TEST(SoundDecodeTool, DecodesLooseAndArchivedSoundsToWav) {
    const std::string folder = std::string(GLIMMORA_BINARY_DIR) + "/audio_tool/";
    std::filesystem::remove_all(folder);
    WriteBytes(folder + "data/sounds/tone.ogg", audiotest::ReadFixture("tone.ogg"));
    std::vector<uint8_t> au = {'.', 's', 'n', 'd'};
    for (uint32_t v : {24u, 2u, 1u, 8000u, 1u}) {
        audiotest::PutBigU32(au, v);
    }
    au.insert(au.end(), {0, 128});
    PakWriter writer;
    // The string is built from a range because the header contains zero bytes, which would end a C
    // string early.
    writer.AddFile("sounds\\beep.au", 0, std::string(au.begin(), au.end()));
    ASSERT_TRUE(writer.Write(folder + "sounds.pak"));

    EXPECT_EQ(RunTool("sound-decode sounds/tone " + folder + "tone.wav --data " + folder + "data"), 0);
    std::optional<SampleData> tone = ReadBack(folder + "tone.wav");
    ASSERT_TRUE(tone);
    EXPECT_EQ(tone->format.channels, 2);
    EXPECT_EQ(tone->Frames(), 4410u);

    // The shell receives two backslashes and reduces them to one, which gives the name stored in
    // the pak.
    EXPECT_EQ(RunTool("sound-decode sounds\\\\beep " + folder + "beep.wav --pak " + folder + "sounds.pak"),
              0);
    std::optional<SampleData> beep = ReadBack(folder + "beep.wav");
    ASSERT_TRUE(beep);
    EXPECT_EQ(beep->bytes, (std::vector<uint8_t>{0x04, 0xFC, 0xFC, 0x03}));

    EXPECT_EQ(RunTool("sound-decode sounds/missing " + folder + "missing.wav --data " + folder + "data"), 1);
    EXPECT_FALSE(std::filesystem::exists(folder + "missing.wav"));
    // A missing argument gives exit code 2, distinct from the 1 for a sound that is not found.
    EXPECT_EQ(RunTool("sound-decode onlyone"), 2);
}
