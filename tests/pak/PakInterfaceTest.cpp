/*
 * Builds small archives in a temporary folder, mounts them and checks what can be opened, read,
 * sought and searched through the layer. Mounting fills a catalogue keyed by upper-case path;
 * opening a file consults the disk as well, and a loose file wins over an archived one. The later
 * tests damage archives on purpose and exercise the free functions, which go through the
 * registered layer if there is one and to the C library otherwise.
 */
#include "pak/PakInterface.h"
#include "support/TempFolder.h"
#include "pak/PakFiles.h"
#include "pak/PakFormat.h"
#include "pak/PakWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zintra {
namespace {

constexpr uint64_t kTime = 133000000000000000ULL;

// Records are written in the order given, which matters where two names differ only in case. A
// failed assertion leaves only this helper, not the test that called it.
void WritePak(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files) {
    PakWriter writer;
    for (const auto& [name, bytes] : files) {
        writer.AddFile(name, kTime, bytes);
    }
    ASSERT_TRUE(writer.Write(path));
}

// Reads the rest of an open file through the layer.
std::string ReadRest(PakInterface& pak, PakFile* file) {
    std::string out;
    char buffer[7]; // small, so several reads are needed
    size_t got;
    // With an element size of 1 the return value is a byte count, so a short last read is not
    // lost: ten bytes arrive as 7, 3 and then 0.
    while ((got = pak.ReadStream(buffer, 1, sizeof(buffer), file)) > 0) {
        out.append(buffer, got);
    }
    return out;
}

std::string Contents(PakInterface& pak, const std::string& path) {
    PakFile* file = pak.OpenStream(path, "rb");
    if (file == nullptr) {
        // The marker keeps a file that cannot be opened apart from an empty one, which yields an
        // empty string.
        return "<none>";
    }
    std::string out = ReadRest(pak, file);
    pak.CloseStream(file);
    return out;
}

class PakInterfaceTest : public ::testing::Test {
protected:
    // As a fixture member the folder outlives the locals of the test body, so layers and open
    // files declared there are gone before it is destroyed.
    TempFolder folder_;
};

TEST_F(PakInterfaceTest, StoresEveryByteKeyed) {
    PakWriter writer;
    writer.AddFile("a.txt", kTime, "hello");
    std::string bytes = writer.Build();
    uint32_t magic = 0;
    for (int i = 0; i < 4; ++i) {
        // The cast to uint8_t discards the sign bits that a negative char would bring into the
        // XOR; without it they would spill into the higher bytes. The bytes are joined lowest
        // first.
        magic |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i] ^ kPakKey)) << (8 * i);
    }
    EXPECT_EQ(magic, kPakMagic);
    EXPECT_EQ(bytes.find("hello"), std::string::npos);
    EXPECT_EQ(bytes.find("a.txt"), std::string::npos);
}

TEST_F(PakInterfaceTest, OpensArchivedFilesByAnySpellingOfTheirPath) {
    WritePak("main.pak", {{"images\\Big.png", "BIGPNG"}, {"readme.txt", "hi"}});
    PakInterface pak;
    ASSERT_TRUE(pak.MountArchive("main.pak"));
    // These spellings differ in case, separator, doubled slashes, dot segments and an absolute
    // prefix, yet lead to one key. An absolute path outside the folder or a bare file name must
    // not match.
    for (const std::string& path : std::vector<std::string>{
             "images\\Big.png", "images/big.PNG", "IMAGES//BIG.png", "images/junk/../big.png",
             "./images\\big.png", folder_.Path().string() + "/images/big.png"}) {
        EXPECT_EQ(Contents(pak, path), "BIGPNG") << path;
    }
    EXPECT_EQ(Contents(pak, "/elsewhere/images/big.png"), "<none>");
    EXPECT_EQ(Contents(pak, "big.png"), "<none>");
    // Only read modes reach the catalogue.
    for (const char* mode : {"r", "rb", "RT", "Rb"}) {
        PakFile* file = pak.OpenStream("readme.txt", mode);
        EXPECT_NE(file, nullptr) << mode;
        pak.CloseStream(file);
    }
    // r+b permits writing, so the archive is passed over, and there is no loose copy to open
    // instead.
    EXPECT_EQ(pak.OpenStream("images/big.png", "r+b"), nullptr);
}

TEST_F(PakInterfaceTest, CatalogueKeysAreUpperCaseAndKeepStoredNames) {
    WritePak("main.pak", {{"Images\\Big.png", "1234"}, {"a.txt", ""}});
    PakInterface pak;
    ASSERT_TRUE(pak.MountArchive("main.pak"));
    const auto& catalogue = pak.Catalogue();
    ASSERT_EQ(catalogue.size(), 3u); // the two files and the archive itself
    EXPECT_EQ(catalogue.at("IMAGES\\BIG.PNG").storedName, "Images\\Big.png");
    EXPECT_EQ(catalogue.at("IMAGES\\BIG.PNG").size, 4u);
    EXPECT_EQ(catalogue.at("IMAGES\\BIG.PNG").fileTime, kTime);
    EXPECT_EQ(catalogue.at("A.TXT").size, 0u);
    EXPECT_EQ(catalogue.at("MAIN.PAK").start, 0u);
    EXPECT_EQ(Contents(pak, "a.txt"), "");
}

TEST_F(PakInterfaceTest, LaterMountWinsAndLooseFileWinsOverBoth) {
    WritePak("one.pak", {{"same.txt", "first"}, {"only1.txt", "1"}});
    WritePak("two.pak", {{"SAME.TXT", "second"}, {"only2.txt", "2"}});
    PakInterface pak;
    ASSERT_TRUE(pak.MountArchive("one.pak"));
    ASSERT_TRUE(pak.MountArchive("two.pak"));
    EXPECT_EQ(Contents(pak, "same.txt"), "second");
    EXPECT_EQ(Contents(pak, "only1.txt"), "1");
    EXPECT_EQ(Contents(pak, "only2.txt"), "2");
    // The loose file is created after both mounts and still wins, so the disk has to be consulted
    // when a file is opened, not when an archive is mounted.
    TempFolder::Write("same.txt", "loose");
    EXPECT_EQ(Contents(pak, "same.txt"), "loose");
}

TEST_F(PakInterfaceTest, LaterRecordOfOneArchiveWins) {
    // Both names become the key A.TXT, and the second record replaces the first.
    WritePak("main.pak", {{"a.txt", "old"}, {"A.txt", "new"}});
    PakInterface pak;
    ASSERT_TRUE(pak.MountArchive("main.pak"));
    EXPECT_EQ(Contents(pak, "a.txt"), "new");
}

TEST_F(PakInterfaceTest, SeekClampsToTheFile) {
    WritePak("main.pak", {{"ten.bin", "0123456789"}});
    PakInterface pak;
    ASSERT_TRUE(pak.MountArchive("main.pak"));
    PakFile* file = pak.OpenStream("ten.bin", "rb");
    ASSERT_NE(file, nullptr);
    struct Case {
        long start;
        long offset;
        int origin;
        long expected;
    };
    // Each row seeks to start, then applies the offset from the origin. Targets are clamped to 0
    // and 10: 5 past the end is 15, which becomes 10, and 3 - 9 = -6 becomes 0. The call returns 0
    // even when it clamps.
    const Case cases[] = {
        {3, 0, SEEK_END, 10},  {3, -4, SEEK_END, 6}, {3, 4, SEEK_SET, 4},   {3, 2, SEEK_CUR, 5},
        {3, -9, SEEK_CUR, 0},  {3, -1, SEEK_SET, 0}, {3, 25, SEEK_SET, 10}, {3, 5, SEEK_END, 10},
        {3, -20, SEEK_END, 0}, {9, 5, SEEK_CUR, 10},
    };
    for (const Case& c : cases) {
        pak.SeekStream(file, c.start, SEEK_SET);
        EXPECT_EQ(pak.SeekStream(file, c.offset, c.origin), 0);
        EXPECT_EQ(pak.TellStream(file), c.expected) << c.start << " " << c.offset << " " << c.origin;
    }
    pak.SeekStream(file, 0, SEEK_END);
    // Seeking to the end is enough to report it. The C library's feof differs, as it needs a read
    // that ran out first.
    EXPECT_TRUE(pak.StreamAtEnd(file));
    char byte;
    EXPECT_EQ(pak.ReadStream(&byte, 1, 1, file), 0u);
    pak.CloseStream(file);
}

TEST_F(PakInterfaceTest, ReadCountsWholeElementsButConsumesThePartialOne) {
    WritePak("main.pak", {{"ten.bin", "0123456789"}});
    PakInterface pak;
    ASSERT_TRUE(pak.MountArchive("main.pak"));
    PakFile* file = pak.OpenStream("ten.bin", "rb");
    char buffer[16] = {};
    // Ten bytes hold two whole elements of four, so 2 is returned, but the remaining two bytes are
    // also copied and the position moves to 10.
    EXPECT_EQ(pak.ReadStream(buffer, 4, 4, file), 2u);
    EXPECT_EQ(pak.TellStream(file), 10);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    pak.SeekStream(file, 8, SEEK_SET);
    // Position 8 plus SIZE_MAX would wrap to 7, so the request has to be limited to the two bytes
    // left.
    EXPECT_EQ(pak.ReadStream(buffer, 1, SIZE_MAX, file), 2u); // a huge request cannot overflow
    pak.CloseStream(file);
}

TEST_F(PakInterfaceTest, CharactersAndLinesDropCarriageReturns) {
    WritePak("main.pak", {{"text.txt", "a\r\nb"}, {"long.txt", "abcdef\nx"}});
    PakInterface pak;
    ASSERT_TRUE(pak.MountArchive("main.pak"));

    // Dropping carriage returns belongs to the character and line calls, not to the mode: the file
    // is opened with rt, and the bulk read at the end still returns them.
    PakFile* file = pak.OpenStream("text.txt", "rt");
    char line[16];
    ASSERT_NE(pak.GetStreamLine(line, sizeof(line), file), nullptr);
    EXPECT_STREQ(line, "a\n");
    ASSERT_NE(pak.GetStreamLine(line, sizeof(line), file), nullptr);
    EXPECT_STREQ(line, "b");
    EXPECT_EQ(pak.GetStreamLine(line, sizeof(line), file), nullptr);

    pak.SeekStream(file, 0, SEEK_SET);
    EXPECT_EQ(pak.GetStreamChar(file), 'a');
    EXPECT_EQ(pak.GetStreamChar(file), '\n'); // the carriage return is skipped
    pak.UngetStreamChar('x', file);           // steps back one byte, whatever the character
    EXPECT_EQ(pak.GetStreamChar(file), '\n');
    EXPECT_EQ(pak.GetStreamChar(file), 'b');
    EXPECT_EQ(pak.GetStreamChar(file), -1);
    pak.SeekStream(file, 0, SEEK_SET);
    // At the start there is no byte to step back over, so the position must stay at 0.
    pak.UngetStreamChar('x', file);
    EXPECT_EQ(pak.TellStream(file), 0);
    // Binary reads keep every byte.
    EXPECT_EQ(ReadRest(pak, file), "a\r\nb");
    pak.CloseStream(file);

    // A line longer than the buffer is split; the count includes the terminator.
    file = pak.OpenStream("long.txt", "rb");
    // Four chars hold three letters and the terminator, so abcdef is delivered as abc and def. The
    // newline then comes as a line of its own.
    char small[4];
    ASSERT_NE(pak.GetStreamLine(small, sizeof(small), file), nullptr);
    EXPECT_STREQ(small, "abc");
    ASSERT_NE(pak.GetStreamLine(small, sizeof(small), file), nullptr);
    EXPECT_STREQ(small, "def");
    ASSERT_NE(pak.GetStreamLine(small, sizeof(small), file), nullptr);
    EXPECT_STREQ(small, "\n");
    wchar_t wide[4] = {L'k', 0};
    EXPECT_EQ(pak.GetStreamWideLine(wide, 4, file), wide);
    EXPECT_EQ(wide[0], L'k'); // archived files have no wide lines
    pak.CloseStream(file);
}

TEST_F(PakInterfaceTest, MountFailuresLeaveOnlyTheArchiveEntry) {
    // Applies the archive's XOR so that the bytes below can be written as the reader will see them
    // after decoding.
    auto keyed = [](std::vector<uint8_t> bytes) {
        std::string out;
        for (uint8_t b : bytes) {
            out += static_cast<char>(b ^ kPakKey);
        }
        return out;
    };
    TempFolder::Write("badmagic.pak", keyed({0xC0, 0x4A, 0xC0, 0xBB, 0, 0, 0, 0, 0x80}));
    TempFolder::Write("badversion.pak", keyed({0xC0, 0x4A, 0xC0, 0xBA, 1, 0, 0, 0, 0x80}));
    TempFolder::Write("short.pak", keyed({0xC0, 0x4A}));
    TempFolder::Write("empty.pak", "");
    std::filesystem::create_directory("folder.pak");
    PakInterface pak;
    EXPECT_FALSE(pak.MountArchive("missing.pak"));
    EXPECT_FALSE(pak.MountArchive("empty.pak"));
    EXPECT_FALSE(pak.MountArchive("folder.pak"));
    // A path that is missing, empty or a folder leaves no trace. The three archives mounted next
    // fail too, but each keeps the entry for its own file, which makes the count 3.
    EXPECT_TRUE(pak.Catalogue().empty());
    for (const char* name : {"badmagic.pak", "badversion.pak", "short.pak"}) {
        EXPECT_FALSE(pak.MountArchive(name)) << name;
    }
    EXPECT_EQ(pak.Catalogue().size(), 3u);
    EXPECT_EQ(pak.Catalogue().count("BADMAGIC.PAK"), 1u);
}

TEST_F(PakInterfaceTest, DamagedArchivesServeOnlyWhatLiesInsideTheFile) {
    PakWriter writer;
    writer.AddFile("a.txt", kTime, "AAAA");
    writer.AddFile("b.txt", kTime, "BBBB");
    writer.AddFile("c.txt", kTime, "CCCC");
    std::string bytes = writer.Build();

    // Data cut short: the last file would reach past the end and is left out.
    TempFolder::Write("cut.pak", bytes.substr(0, bytes.size() - 2));
    // Catalogue cut inside the second record: the first record is kept.
    size_t firstRecordEnd = 8 + kPakRecordFixedBytes + 5;
    TempFolder::Write("catalogue.pak", bytes.substr(0, firstRecordEnd + 3));
    // A record claiming a huge size: it and every file after it lie past the end.
    std::string huge = bytes;
    // The size field follows the header, two bytes and the five-letter name, so it starts at
    // offset 15. Its four bytes are written to decode as FF, which claims nearly 4 GiB.
    size_t sizeAt = 8 + 2 + 5;
    for (int i = 0; i < 4; ++i) {
        huge[sizeAt + i] = static_cast<char>(0xFF ^ kPakKey);
    }
    TempFolder::Write("huge.pak", huge);

    // Mounting still succeeds for a damaged data area; the damage shows per file. Only two bytes
    // of c.txt remain, and it is refused outright, not served short.
    PakInterface cut;
    ASSERT_TRUE(cut.MountArchive("cut.pak"));
    EXPECT_EQ(Contents(cut, "b.txt"), "BBBB");
    EXPECT_EQ(Contents(cut, "c.txt"), "<none>");

    PakInterface catalogue;
    ASSERT_TRUE(catalogue.MountArchive("catalogue.pak"));
    EXPECT_EQ(catalogue.Catalogue().size(), 1u); // only the archive itself: a.txt's data is gone too

    PakInterface hostile;
    ASSERT_TRUE(hostile.MountArchive("huge.pak"));
    EXPECT_EQ(Contents(hostile, "a.txt"), "<none>");
    EXPECT_EQ(Contents(hostile, "b.txt"), "<none>");
}

TEST_F(PakInterfaceTest, SearchReportsArchiveMatchesThenDiskMatches) {
    WritePak("main.pak", {{"images\\a.png", "1"},
                          {"images\\deep\\b.PNG", "22"},
                          {"images\\c.jpg", "3"},
                          {"imagesx.png", "4"},
                          {"other\\d.png", "5"}});
    TempFolder::Write("images/disk.png", "disk");
    TempFolder::Write("images/a.png", "loose copy");
    PakInterface pak;
    ASSERT_TRUE(pak.MountArchive("main.pak"));

    // Collects matches as name:size, which tells the copies of a.png apart: the archived one has 1
    // byte and the loose one 10. A null handle means no match, so there is nothing to end; any
    // other handle must be closed after the last match.
    auto list = [&pak](const std::string& pattern) {
        std::vector<std::string> names;
        PakFindData data;
        PakFindHandle* search = pak.FindFirstMatch(pattern, &data);
        if (search == nullptr) {
            return names;
        }
        do {
            names.push_back(data.fileName + ":" + std::to_string(data.fileSize));
        } while (pak.FindNextMatch(search, &data));
        EXPECT_TRUE(pak.EndFind(search));
        return names;
    };
    // Archive keys only have to begin with the prefix, so deeper folders match too; a name
    // present in both places is reported twice.
    EXPECT_EQ(list("images/*.png"),
              (std::vector<std::string>{"a.png:1", "b.PNG:2", "a.png:10", "disk.png:4"}));
    // Archive matches come in key order, so C.JPG precedes DEEP\B.PNG although the reported names
    // drop the folder. The prefix includes the separator, which keeps imagesx.png out.
    EXPECT_EQ(list("Images\\*"),
              (std::vector<std::string>{"a.png:1", "c.jpg:1", "b.PNG:2", "a.png:10", "disk.png:4"}));
    EXPECT_EQ(list("images/*.*"), list("Images\\*"));
    EXPECT_EQ(list("images/a.png"), (std::vector<std::string>{"a.png:10"})); // no star: disk only
    EXPECT_EQ(list("other/*.png"), (std::vector<std::string>{"d.png:1"}));
    EXPECT_TRUE(list("nothing/*.png").empty());

    PakFindData data;
    // No other folder exists on disk, so this match can only come from the archive, and its
    // creation and write times both equal the record's single time.
    PakFindHandle* search = pak.FindFirstMatch("other/*", &data);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(data.attributes, kFindAttrNormal);
    EXPECT_EQ(data.lastWriteTime, kTime);
    EXPECT_EQ(data.creationTime, kTime);
    pak.EndFind(search);
}

TEST_F(PakInterfaceTest, HelpersUseTheRegisteredLayerOrTheCLibrary) {
    TempFolder::Write("loose.txt", "a\r\nb");
    WritePak("main.pak", {{"packed.txt", "packed"}});
    // The slot is global, so this also requires that layers from earlier tests have cleared it on
    // destruction.
    ASSERT_EQ(GetPakInterface(), nullptr);
    PakFile* file = FOpen("loose.txt", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(FGetC(file), 'a');
    EXPECT_EQ(FGetC(file), '\r'); // the C library keeps carriage returns
    EXPECT_EQ(FClose(file), 0);
    EXPECT_EQ(FOpen("packed.txt", "rb"), nullptr);
    EXPECT_EQ(FOpen(".", "rb"), nullptr); // folders are not files

    {
        // The inner scope sets the lifetime of the registration. Its locals go in reverse order,
        // so the packed handle is closed before the layer it was opened through, and the slot is
        // expected to be empty afterwards.
        PakInterface pak;
        EXPECT_EQ(GetPakInterface(), &pak);
        PakInterface second;
        EXPECT_EQ(GetPakInterface(), &pak); // the first layer keeps the slot
        ASSERT_TRUE(pak.MountArchive("main.pak"));
        EXPECT_EQ(ReadWholeFile("packed.txt"), "packed");
        EXPECT_EQ(ReadWholeFile("loose.txt"), "a\r\nb");
        PakFileHandle packed(FOpen("PACKED.TXT", "rb"));
        ASSERT_TRUE(packed);
        // Two bytes before the end of a six-byte file is position 4, leaving ed for the next read.
        EXPECT_EQ(FSeek(packed.get(), -2, SEEK_END), 0);
        EXPECT_EQ(FTell(packed.get()), 4);
        char line[8];
        EXPECT_STREQ(FGetS(line, sizeof(line), packed.get()), "ed");
        EXPECT_TRUE(FEof(packed.get()));
        PakFindData data;
        // The archived match is reported before the loose one, and main.pak itself does not fit
        // the pattern.
        PakFindHandle* search = FFindFirst("*.txt", &data);
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(data.fileName, "packed.txt");
        EXPECT_TRUE(FFindNext(search, &data));
        EXPECT_EQ(data.fileName, "loose.txt");
        EXPECT_FALSE(FFindNext(search, &data));
        EXPECT_TRUE(FFindClose(search));
    }
    EXPECT_EQ(GetPakInterface(), nullptr);
    EXPECT_EQ(ReadWholeFile("packed.txt"), std::nullopt);
    // A null file is accepted and behaves like one with nothing left to read.
    EXPECT_EQ(FRead(nullptr, 1, 1, nullptr), 0u);
    EXPECT_EQ(FGetC(nullptr), -1);
}

} // namespace
} // namespace zintra
