/*
 * Writes byte strings to files and checks the characters, line numbers and errors that
 * EncodingParser makes of them. The mark at the start of a file selects UTF-8 or UTF-16 in either
 * byte order, and without one the bytes are read as Latin-1. ReadChar delivers one character at a
 * time and returns false both at the end and on an illegal sequence, so Failed has to be asked
 * afterwards. The last tests send the same content through the XML reader on top, from plain files
 * and from an archive.
 */
#include "data/EncodingParser.h"
#include "support/TempFolder.h"
#include "XmlTestSupport.h"
#include "pak/PakInterface.h"
#include "pak/PakWriter.h"

#include <gtest/gtest.h>

namespace zintra {
namespace {

class EncodingParserTest : public ::testing::Test {
protected:
    // Every character of `bytes`, then "!" when reading stopped on an illegal sequence.
    std::u16string Decode(const std::string& bytes) {
        TempFolder::Write("t.txt", bytes);
        EncodingParser source;
        // EXPECT and not ASSERT, because ASSERT can be used only in functions that return void.
        EXPECT_TRUE(source.OpenSource("t.txt"));
        std::u16string out;
        char16_t c;
        while (source.ReadChar(c)) {
            out += c;
        }
        if (source.Failed()) {
            EXPECT_EQ(source.ErrorText(), "Illegal Character");
            out += u'!';
        }
        return out;
    }

    static std::string Utf16(const std::u16string& text, bool bigEndian) {
        std::string out;
        for (char16_t c : text) {
            char low = static_cast<char>(c & 0xFF);
            char high = static_cast<char>(c >> 8);
            // U+20AC has high byte 20 and low byte AC, so it is written as 20 AC in big-endian
            // order and AC 20 in little-endian order.
            out += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        return out;
    }

    TempFolder folder_;
};

TEST_F(EncodingParserTest, ByteOrderMarkChoosesTheDecoder) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string chars;
    };
    // A second mark is ordinary text, U+FEFF. A lone last byte in UTF-16 is dropped without an
    // error. U+010D has the low byte 0D, the value of a carriage return: code that filtered
    // carriage returns as bytes would break this character and shift those after it.
    const Case cases[] = {
        {"no mark: Latin-1", "a\xe9\xff", u"a\u00e9\u00ff"},
        {"no mark keeps UTF-8 bytes", "\xc3\xa9", u"\u00c3\u00a9"},
        {"UTF-8",
         "\xef\xbb\xbf"
         "a\xc3\xa9\xe2\x82\xac",
         u"a\u00e9\u20ac"},
        {"UTF-8 drops only the first mark", "\xef\xbb\xbfx\xef\xbb\xbf", u"x\ufeff"},
        {"UTF-16 little-endian", Utf16(u"\ufeffa\u00e9\u20ac", false), u"a\u00e9\u20ac"},
        {"UTF-16 big-endian", Utf16(u"\ufeffa\u00e9\u20ac", true), u"a\u00e9\u20ac"},
        {"UTF-16 odd byte at the end", Utf16(u"\ufeffab", false) + "c", u"ab"},
        {"UTF-16 keeps carriage-return bytes", Utf16(u"\ufeff\u010d\r", false), u"\u010d\r"},
        {"single byte", "x", u"x"},
        {"empty", "", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(c.bytes), c.chars) << c.name;
    }
}

TEST_F(EncodingParserTest, IllegalUtf8Sequences) {
    // Without the mark these bytes would be read as Latin-1, where none of them is a UTF-8 error.
    const std::string bom = "\xef\xbb\xbf";
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string chars;
    };
    // An overlong sequence encodes a value that a shorter one could hold: C1 BF gives 7F, which
    // fits one byte, and E0 9F BF gives 7FF, which fits two. C2 80 gives 80, the first value that
    // needs two. Characters before the error are still delivered, hence "a!". The four-byte
    // sequence is U+1F600; cut to 16 bits it is F600.
    const Case cases[] = {
        {"lone continuation byte", "a\x80", u"a!"},
        {"FE", "\xfe", u"!"},
        {"FF", "\xff", u"!"},
        {"overlong two bytes", "\xc1\xbf", u"!"},
        {"overlong three bytes", "\xe0\x9f\xbf", u"!"},
        {"overlong four bytes", "\xf0\x8f\xbf\xbf", u"!"},
        {"overlong five bytes", "\xf8\x87\xbf\xbf\xbf", u"!"},
        {"overlong six bytes", "\xfc\x83\xbf\xbf\xbf\xbf", u"!"},
        {"surrogate", "\xed\xa0\x80", u"!"},
        {"FFFE", "\xef\xbf\xbe", u"!"},
        {"FFFF", "\xef\xbf\xbf", u"!"},
        {"cut at the end", "a\xc3", u"a!"},
        {"missing continuation", "\xc3(", u"!"},
        {"smallest two bytes", "\xc2\x80", u"\u0080"},
        {"four bytes keep the low 16 bits", "\xf0\x9f\x98\x80", u"\uf600"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(bom + c.bytes), c.chars) << c.name;
    }
}

TEST_F(EncodingParserTest, CountsLinesAndPushesBack) {
    TempFolder::Write("t.txt", "a\nb\r\nc");
    EncodingParser source;
    ASSERT_TRUE(source.OpenSource("t.txt"));
    EXPECT_EQ(source.LineNumber(), 1);
    EXPECT_EQ(source.SourceName(), "t.txt");
    char16_t c;
    ASSERT_TRUE(source.ReadChar(c));
    ASSERT_TRUE(source.ReadChar(c));
    EXPECT_EQ(source.LineNumber(), 2);
    // Pushed-back characters come out last in, first out, so the newline is read before y.
    source.PushBack(u'y');
    source.PushBack(u'\n'); // pushed-back characters never count lines
    ASSERT_TRUE(source.ReadChar(c));
    EXPECT_EQ(c, u'\n');
    ASSERT_TRUE(source.ReadChar(c));
    EXPECT_EQ(c, u'y');
    while (source.ReadChar(c)) {
    }
    EXPECT_EQ(source.LineNumber(), 3);
    EXPECT_FALSE(source.Failed());

    EncodingParser missing;
    EXPECT_FALSE(missing.OpenSource("nope.txt"));
    EXPECT_EQ(missing.LineNumber(), 0);
    EXPECT_EQ(missing.ErrorText(), "Unable to open file nope.txt");
    EXPECT_EQ(ComposeSourceError(missing.ErrorText(), missing), "Unable to open file nope.txt");
}

TEST_F(EncodingParserTest, EveryEncodingGivesTheSameItems) {
    const std::u16string xml = u"<t name=\"caf\u00e9\">\n  x\u00e9 </t>";
    // The line break and blanks around the text are gone in the expected item, and the accented
    // letter is the single byte E9 whatever the encoding was.
    const std::vector<std::string> expected = {"StartTag||t||name=caf\xe9", "Text|t|x\xe9||", "EndTag|t|t||"};
    std::string latin1;
    for (char16_t c : xml) {
        // Every character in xml is below 100 hex, so the cast to one byte loses nothing.
        latin1 += static_cast<char>(c);
    }
    std::string utf8 = "\xef\xbb\xbf";
    for (char16_t c : xml) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            // Two bytes are enough for this text: E9 >> 6 is 3, giving C3, and E9 & 3F is 29 hex,
            // giving A9.
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    for (const std::string& bytes :
         {latin1, utf8, Utf16(u"\ufeff" + xml, false), Utf16(u"\ufeff" + xml, true)}) {
        TempFolder::Write("t.xml", bytes);
        EXPECT_EQ(ReadAllItems("t.xml"), expected);
    }
    // Attribute text above FF cannot become 8-bit and is emptied; tag text keeps the low byte.
    TempFolder::Write("wide.xml", Utf16(u"\ufeff<a b=\"\u20ac1\">\u0141</a>", false));
    // U+0141 has the low byte 41, which is the letter A.
    EXPECT_EQ(ReadAllItems("wide.xml"),
              (std::vector<std::string>{"StartTag||a||b=", "Text|a|A||", "EndTag|a|a||"}));
}

TEST_F(EncodingParserTest, ReadsArchivedFiles) {
    PakWriter writer;
    // Stored with a backslash and a small x, then requested with a slash and a capital X: archive
    // lookup has to ignore both differences.
    writer.AddFile("properties\\x.xml", 0, "\xef\xbb\xbf<a>\r\n\xc3\xa9</a>");
    ASSERT_TRUE(writer.Write("main.pak"));
    PakInterface pak;
    ASSERT_TRUE(pak.MountArchive("main.pak"));
    EXPECT_EQ(ReadAllItems("properties/X.xml"),
              (std::vector<std::string>{"StartTag||a||", "Text|a|\xe9||", "EndTag|a|a||"}));
}

} // namespace
} // namespace zintra
