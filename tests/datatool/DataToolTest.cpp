/*
 * Tests the archive and XML commands of the built datatool from the outside, on a small tree of
 * files that the fixture writes before each test. Most tests first pack that tree with pak-build
 * and then read the archive back, either with another command or, for the record details, with
 * PakInterface directly. Exit code 0 means success, 1 a failed operation and 2 wrong arguments.
 */
#include "pak/PakFormat.h"
#include "pak/PakInterface.h"
#include "support/TempFolder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Runs the built datatool in the working folder with `arguments` (shell words).
ToolRun RunTool(const std::string& arguments) {
    // Standard error is dropped, so the output compared is only what the command writes to
    // standard output.
    return RunShell(BuiltProgram("datatool") + " " + arguments + " 2>/dev/null");
}

// Binary mode keeps line endings and NUL bytes as they are. A file that cannot be opened gives an
// empty string, so check the exit code of the command that writes it first.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

// The file clock has its own epoch, so Unix seconds must go through from_sys before they can be
// set.
void SetTime(const std::string& path, int64_t seconds) {
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::from_sys(
                                               std::chrono::sys_seconds(std::chrono::seconds(seconds))));
}

class DataToolTest : public ::testing::Test {
protected:
    // The names mix upper and lower case, so that byte order and case-blind order differ. The
    // explicit length of 5 for c.bin is needed because its NUL byte would otherwise end the
    // string.
    void SetUp() override {
        TempFolder::Write("tree/a.txt", "alpha");
        TempFolder::Write("tree/B.txt", "bravo");
        TempFolder::Write("tree/Z", "");
        TempFolder::Write("tree/sub/deep/c.bin", std::string("c\r\n\0\xff", 5));
        TempFolder::Write("tree/properties/t.xml",
                          "<?xml version=\"1.0\"?>\n<t a=\"caf\xe9\" b=1>\n  x \"y\"\\ </t>\n");
        for (const char* path :
             {"tree/a.txt", "tree/B.txt", "tree/Z", "tree/sub/deep/c.bin", "tree/properties/t.xml"}) {
            // A fixed time lets the archive test compare the stored file time with an exact value.
            SetTime(path, 1700000000);
        }
    }
    TempFolder folder_;
};

TEST_F(DataToolTest, PakBuildWritesSortedDeterministicArchives) {
    ASSERT_EQ(RunTool("pak-build tree one.pak").exitCode, 0);
    ASSERT_EQ(RunTool("pak-build tree two.pak").exitCode, 0);
    std::string bytes = ReadFile("one.pak");
    EXPECT_EQ(bytes, ReadFile("two.pak"));

    // Records follow the byte-wise order of the names.
    std::string plain = bytes;
    // XOR with the same key undoes itself, so this copy shows the file names as plain text that
    // can be searched.
    for (char& c : plain) {
        c = static_cast<char>(c ^ zintra::kPakKey);
    }
    // Each name must lie behind the one before it. In byte order capitals precede small letters,
    // hence B.txt, Z, a.txt.
    size_t last = 0;
    for (const char* name : {"B.txt", "Z", "a.txt", "properties\\t.xml", "sub\\deep\\c.bin"}) {
        size_t at = plain.find(name);
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_GT(at, last) << name;
        last = at;
    }

    zintra::PakInterface pak;
    ASSERT_TRUE(pak.MountArchive("one.pak"));
    // Catalogue keys are in upper case with backslashes, however the file was named on disk. A
    // missing key makes at() throw and fails the test.
    const auto& record = pak.Catalogue().at("SUB\\DEEP\\C.BIN");
    EXPECT_EQ(record.fileTime, zintra::FileTimeFromUnix(1700000000, 0));
    EXPECT_EQ(record.size, 5u);

    // An archive written inside the tree it packs leaves itself out.
    ASSERT_EQ(RunTool("pak-build tree tree/self.pak").exitCode, 0);
    EXPECT_EQ(ReadFile("tree/self.pak"), bytes);

    // The first call has all its arguments but no source folder, the second lacks the archive
    // name.
    EXPECT_EQ(RunTool("pak-build missing out.pak").exitCode, 1);
    EXPECT_EQ(RunTool("pak-build tree").exitCode, 2);
}

TEST_F(DataToolTest, PakListPrintsTheCatalogueInKeyOrder) {
    ASSERT_EQ(RunTool("pak-build tree main.pak").exitCode, 0);
    ToolRun list = RunTool("pak-list main.pak");
    EXPECT_EQ(list.exitCode, 0);
    // Sorting by the upper-case key puts a.txt before B.txt, unlike the order inside the archive.
    // The mounted archive is listed too, with its own size on disk.
    EXPECT_EQ(list.output, "A.TXT\t5\ta.txt\n"
                           "B.TXT\t5\tB.txt\n"
                           "MAIN.PAK\t" +
                               std::to_string(ReadFile("main.pak").size()) +
                               "\tmain.pak\n"
                               "PROPERTIES\\T.XML\t" +
                               std::to_string(ReadFile("tree/properties/t.xml").size()) +
                               "\tproperties\\t.xml\n"
                               "SUB\\DEEP\\C.BIN\t5\tsub\\deep\\c.bin\n"
                               "Z\t0\tZ\n");
    EXPECT_EQ(RunTool("pak-list missing.pak").exitCode, 1);
}

TEST_F(DataToolTest, PakCatWritesTheServedBytes) {
    ASSERT_EQ(RunTool("pak-build tree main.pak").exitCode, 0);
    // Lookup ignores case and accepts forward slashes. The bytes must come out without any
    // line-end or NUL handling.
    ToolRun cat = RunTool("pak-cat main.pak sub/DEEP/c.bin");
    EXPECT_EQ(cat.exitCode, 0);
    EXPECT_EQ(cat.output, std::string("c\r\n\0\xff", 5));
    // A loose file in the data folder wins.
    TempFolder::Write("data/a.txt", "loose");
    EXPECT_EQ(RunTool("pak-cat main.pak a.txt --data data").output, "loose");
    ToolRun missing = RunTool("pak-cat main.pak nothing.txt");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.output, "");
}

TEST_F(DataToolTest, XmlItemsPrintsOneJsonObjectPerItem) {
    ASSERT_EQ(RunTool("pak-build tree main.pak").exitCode, 0);
    // The é byte 0xe9 is written as the escape u00e9, so bytes are taken as Latin-1. The text has
    // its outer white space removed, while its quotes and backslash are kept and escaped.
    const std::string expected =
        "{\"kind\":\"Instruction\",\"path\":\"\",\"value\":\"xml\",\"body\":\" "
        "version=\\\"1.0\\\"\",\"attrs\":{}}\n"
        "{\"kind\":\"StartTag\",\"path\":\"\",\"value\":\"t\",\"body\":\"\",\"attrs\":{\"a\":\"caf\\u00e9\","
        "\"b\":\"1\"}}\n"
        "{\"kind\":\"Text\",\"path\":\"t\",\"value\":\"x \\\"y\\\"\\\\\",\"body\":\"\",\"attrs\":{}}\n"
        "{\"kind\":\"EndTag\",\"path\":\"t\",\"value\":\"t\",\"body\":\"\",\"attrs\":{}}\n";
    ToolRun fromPak = RunTool("xml-items properties/T.XML --pak main.pak --data empty");
    EXPECT_EQ(fromPak.exitCode, 1); // the data folder does not exist
    // The folder has to exist but may be empty, in which case the file is served from the archive.
    std::filesystem::create_directory("empty");
    fromPak = RunTool("xml-items properties/T.XML --pak main.pak --data empty");
    EXPECT_EQ(fromPak.exitCode, 0);
    EXPECT_EQ(fromPak.output, expected);
    // The loose file has to give exactly the same items as the packed one.
    ToolRun loose = RunTool("xml-items properties/t.xml --data tree");
    EXPECT_EQ(loose.output, expected);

    TempFolder::Write("bad.xml", "<a>\n<b>\n</a>\n");
    ToolRun bad = RunTool("xml-items bad.xml");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.output,
              "{\"kind\":\"StartTag\",\"path\":\"\",\"value\":\"a\",\"body\":\"\",\"attrs\":{}}\n"
              "{\"kind\":\"StartTag\",\"path\":\"a\",\"value\":\"b\",\"body\":\"\",\"attrs\":{}}\n"
              "{\"error\":\"End 'a' Doesn't Match Start 'b' on Line 3 in File 'bad.xml'\"}\n");
    // Nothing was read, so this message carries no line number.
    ToolRun missing = RunTool("xml-items nope.xml");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.output, "{\"error\":\"Unable to open file nope.xml\"}\n");
}

TEST_F(DataToolTest, JsonEscapesControlAndHighBytes) {
    // The value decodes to newline, tab, 0x7f and 0x80. The first two get short escapes, 0x7f
    // passes unchanged and 0x80 becomes a u0080 escape. The element's text is a single backslash,
    // which is doubled.
    TempFolder::Write("t.xml", "<a v=\"&cr;\t\x7f\x80\">\x5c</a>");
    EXPECT_EQ(RunTool("xml-items t.xml").output,
              "{\"kind\":\"StartTag\",\"path\":\"\",\"value\":\"a\",\"body\":\"\",\"attrs\":{\"v\":"
              "\"\\n\\t\x7f\\u0080\"}}\n"
              "{\"kind\":\"Text\",\"path\":\"a\",\"value\":\"\\\\\",\"body\":\"\",\"attrs\":{}}\n"
              "{\"kind\":\"EndTag\",\"path\":\"a\",\"value\":\"a\",\"body\":\"\",\"attrs\":{}}\n");
}

} // namespace
