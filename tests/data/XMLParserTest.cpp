/*
 * Feeds short XML snippets through XMLParser and compares the items it yields, flattened to
 * strings, with expected lists. Most tests go through the fixture's Read, which stores the snippet
 * in t.xml and reads it back with ReadAllItems, so a parse error shows up as a final "error: ..."
 * entry after the items read before it. Expected strings hold kind, path, value, body and
 * attributes divided by bars, so an empty path appears as two bars in a row. Tables of ItemCase
 * vary one rule at a time, and the last test drives the reader by hand to see its state after a
 * failure.
 */
#include "support/TempFolder.h"
#include "XmlTestSupport.h"

#include <gtest/gtest.h>

namespace zintra {
namespace {

using Items = std::vector<std::string>;

// The name is only shown when a comparison fails. The items are the full expected list, except in
// the self-closing test, where they are the part inside a wrapping r element.
struct ItemCase {
    const char* name;
    std::string xml;
    Items items;
};

class XMLParserTest : public ::testing::Test {
protected:
    // Each call replaces t.xml, so the rows of a table do not see one another's input.
    Items Read(const std::string& xml) {
        TempFolder::Write("t.xml", xml);
        return ReadAllItems("t.xml");
    }
    // Held for the whole test, since Read writes and opens its file by a bare relative name.
    TempFolder folder_;
};

TEST_F(XMLParserTest, SelfClosingFormsYieldStartAndEndTags) {
    const Items withB = {"StartTag|r|a||b=1", "EndTag|r/a|a||"};
    const Items plain = {"StartTag|r|a||", "EndTag|r/a|a||"};
    // A slash right before the closing '>' ends the element even when it belongs to the value,
    // quoted or not: in the last two rows b is "fonts" without its slash, and an EndTag follows.
    const ItemCase cases[] = {
        {"unquoted", "<a b=1/>", withB},
        {"space before slash", "<a b=1 />", withB},
        {"quoted", "<a b=\"1\"/>", withB},
        {"quoted, space", "<a b=\"1\" />", withB},
        {"no attributes, space", "<a />", plain},
        {"no attributes", "<a/>", plain},
        {"value ending in slash", "<a b=fonts/>", {"StartTag|r|a||b=fonts", "EndTag|r/a|a||"}},
        {"quoted value ending in slash", "<a b=\"fonts/\">", {"StartTag|r|a||b=fonts", "EndTag|r/a|a||"}},
    };
    // The r wrapper shows that the element was really closed: the last EndTag has the path "r",
    // and would have "r/a" if a were still open.
    for (const ItemCase& c : cases) {
        Items expected = {"StartTag||r||"};
        expected.insert(expected.end(), c.items.begin(), c.items.end());
        expected.push_back("EndTag|r|r||");
        EXPECT_EQ(Read("<r>" + c.xml + "</r>"), expected) << c.name;
    }
}

TEST_F(XMLParserTest, AttributesAreForgiving) {
    // The rows leave their elements open on purpose, which is no error at the end of a file.
    // Attributes come out sorted by name, so z, m, a is listed as a, m, z, and an attribute
    // without a value is kept with an empty one.
    const ItemCase cases[] = {
        {"unquoted values", "<a b=1 c=2>", {"StartTag||a||b=1,c=2"}},
        {"attribute without value", "<a b c=1>", {"StartTag||a||b=,c=1"}},
        {"spaces around equals", "<a b = 1>", {"StartTag||a||b=1"}},
        {"repeated attribute keeps the last", "<a b=1 b=2>", {"StartTag||a||b=2"}},
        {"quoted markup and spaces", "<a b=\"x > y = <z>\">", {"StartTag||a||b=x > y = <z>"}},
        {"empty quoted value", "<a b=\"\" c=1>", {"StartTag||a||b=,c=1"}},
        {"line breaks between attributes", "<a\n b=1\r\n\tc=2\n>", {"StartTag||a||b=1,c=2"}},
        {"entities in values", "<a b=\"&lt;x&gt; &amp;amp;\">", {"StartTag||a||b=<x> &amp;"}},
        {"ordered by name", "<a z=1 m=2 a=3>", {"StartTag||a||a=3,m=2,z=1"}},
        {"latin-1 value", "<a b=caf\xe9>", {"StartTag||a||b=caf\xe9"}},
    };
    for (const ItemCase& c : cases) {
        EXPECT_EQ(Read(c.xml), c.items) << c.name;
    }
}

TEST_F(XMLParserTest, TextCollapsesWhiteSpaceOutsideQuotes) {
    // Outside quotes a run of white space becomes one space and is dropped at either end of the
    // text. Between double quotes the spaces stay, and markup there is plain text and opens no
    // element.
    EXPECT_EQ(Read("<a>  two   \n words  </a>"),
              (Items{"StartTag||a||", "Text|a|two words||", "EndTag|a|a||"}));
    EXPECT_EQ(Read("<a> say \"  x   y \"  now </a>"),
              (Items{"StartTag||a||", "Text|a|say \"  x   y \" now||", "EndTag|a|a||"}));
    EXPECT_EQ(Read("<a>\"<b>\"</a>"), (Items{"StartTag||a||", "Text|a|\"<b>\"||", "EndTag|a|a||"}));
}

TEST_F(XMLParserTest, EntitiesDecodeInOnePass) {
    // Item 0 is the start tag, so the text is item 1. Numeric, unknown and wrongly cased
    // references all shrink to a bare '&', while "&amp;lt;" becomes "&lt;" and is not decoded
    // again.
    EXPECT_EQ(Read("<a>&lt;&amp;&gt;&quot;&apos;|&nbsp;|&cr;|&#65;|&foo;|&Lt;|&amp;lt;|a & b</a>")[1],
              "Text|a|<&>\"'| |\n|&|&|&|&lt;|a & b||");
    // Without the closing semicolon the reference stays as written.
    EXPECT_EQ(DecodeXmlEntities("x &amp"), "x &amp");
    // The UTF-16 overload has to keep characters that do not fit in one byte.
    EXPECT_EQ(DecodeXmlEntities(std::u16string(u"&quot;\u0100")), std::u16string(u"\"\u0100"));
}

TEST_F(XMLParserTest, PathsFollowOpenElements) {
    // A start tag's path names its parents only, while an end tag's path includes the element
    // itself. The text after f has the path "assets/files", so f has been popped by then.
    EXPECT_EQ(Read("<assets><files><f n=1/>x</files></assets>"),
              (Items{"StartTag||assets||", "StartTag|assets|files||", "StartTag|assets/files|f||n=1",
                     "EndTag|assets/files/f|f||", "Text|assets/files|x||", "EndTag|assets/files|files||",
                     "EndTag|assets|assets||"}));
    // A file may end while elements are still open.
    EXPECT_EQ(Read("<a><b></b>"), (Items{"StartTag||a||", "StartTag|a|b||", "EndTag|a/b|b||"}));
}

TEST_F(XMLParserTest, CommentsAndInstructions) {
    // The first word of an instruction is its value and the rest, with its leading space, its
    // body. Comments and the line breaks between top-level items yield nothing.
    EXPECT_EQ(Read("<?xml version=\"1.0\" ?>\n<!-- a <note> -->\n<a/>"),
              (Items{"Instruction||xml| version=\"1.0\" |", "StartTag||a||", "EndTag|a|a||"}));
    EXPECT_EQ(Read("<?go?>")[0], "Instruction||go||");
    // Without white space after "<!--" it is a start tag.
    EXPECT_EQ(Read("<!--note-->")[0], "StartTag||!--note--||");
}

TEST_F(XMLParserTest, ErrorsStopReading) {
    // Items before the fault stay in the list. The end of the file is an error only inside a tag,
    // comment or instruction, or after unfinished text.
    const ItemCase cases[] = {
        {"text at the end", "<a>text", {"StartTag||a||", "error: Unexpected End of File"}},
        {"end inside a tag", "<a b=1", {"error: Unexpected End of File"}},
        {"end inside a comment", "<!-- x ", {"error: Unexpected End of File"}},
        {"end inside an instruction", "<?x ", {"error: Unexpected End of File"}},
        {"less-than in a tag", "<a <b>", {"error: Unexpected '<'"}},
        {"greater-than in text", "<a>x > y</a>", {"StartTag||a||", "error: Unexpected '>'"}},
        {"greater-than between items", ">", {"error: Unexpected '>'"}},
        {"end with nothing open", "</a>", {"error: Unexpected End"}},
        {"mismatched end",
         "<a><b></a>",
         {"StartTag||a||", "StartTag|a|b||", "error: End 'a' Doesn't Match Start 'b'"}},
        {"control character", "<a>x\x01</a>", {"StartTag||a||", "error: Illegal Character"}},
        {"control character in a tag", "<a\x02>", {"error: Illegal Character"}},
        {"missing file", "", {}},
    };
    for (const ItemCase& c : cases) {
        EXPECT_EQ(Read(c.xml), c.items) << c.name;
    }
    // Opening fails before anything is read, so the error is the only entry.
    EXPECT_EQ(ReadAllItems("missing.xml"), (Items{"error: Unable to open file missing.xml"}));
}

TEST_F(XMLParserTest, FailedReaderStaysFailed) {
    // The b element after the stray end tag would be readable by itself. The second ReadItem must
    // still fail, and the first error text must remain.
    TempFolder::Write("t.xml", "</a><b/>");
    XMLParser reader;
    ASSERT_TRUE(reader.OpenSource("t.xml"));
    XmlItem item;
    EXPECT_FALSE(reader.ReadItem(item));
    EXPECT_FALSE(reader.ReadItem(item));
    EXPECT_EQ(reader.ErrorText(), "Unexpected End");
}

} // namespace
} // namespace zintra
