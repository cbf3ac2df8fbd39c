/*
 * Drives Parser through two small subclasses and checks what reaches their handlers, what a load
 * returns and which message it reports. LoadXml reads items one by one and passes start tags, end
 * tags and texts to OnStartTag, OnEndTag and OnText; LoadPropertyXml does the same for a file
 * under properties/. Handlers answer through two members, stopRequested and failMessage, and not
 * by a return value. Attribute readers refer to the tag being handled, so their checks run from
 * inside OnStartTag.
 */
#include "data/Parser.h"
#include "data/ErrorReporter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>

namespace zintra {
namespace {

// A table that records what its handlers saw.
class RecordingTable : public Parser {
public:
    using Parser::Parser;
    std::vector<std::string> seen;
    // Left empty, stopAt and failAt match no tag, so the table merely records.
    std::string stopAt;
    std::string failAt;

protected:
    // The tag is recorded before the flags are set, so the one that stops or fails the load still
    // shows up in seen.
    void OnStartTag(const std::string& name) override {
        seen.push_back("<" + name);
        if (name == stopAt) {
            stopRequested = true;
        }
        if (name == failAt) {
            failMessage = "Bad Tag " + name;
        }
    }
    void OnEndTag(const std::string& name) override { seen.push_back(">" + name); }
    void OnText(const std::string& text) override { seen.push_back("'" + text); }
};

// A table that exposes the attribute readers on its first start tag.
class AttrTable : public Parser {
public:
    // Receives the table itself. The using declarations below make the typed readers callable from
    // a test's lambda.
    std::function<void(AttrTable&)> check;
    using Parser::AttrBool;
    using Parser::AttrFloat;
    using Parser::AttrInt;

protected:
    void OnStartTag(const std::string&) override { check(*this); }
};

class ParserTest : public ::testing::Test {
protected:
    TempFolder folder_;
    ErrorList reporter_;
};

TEST_F(ParserTest, DispatchesItemsToHandlers) {
    // The XML declaration and the comment reach no handler, and <b/> produces both a start and an
    // end.
    TempFolder::Write("properties/t.xml", "<?xml version=\"1.0\"?><a><!-- c --><b/>hi</a>");
    RecordingTable table(&reporter_);
    EXPECT_TRUE(table.LoadPropertyXml("t.xml"));
    EXPECT_EQ(table.seen, (std::vector<std::string>{"<a", "<b", ">b", "'hi", ">a"}));
    EXPECT_TRUE(reporter_.messages.empty());
}

TEST_F(ParserTest, StopRequestEndsTheLoadAfterTheItem) {
    TempFolder::Write("t.xml", "<a><b/><c/></a>");
    RecordingTable table(&reporter_);
    // The load ends right after the start of b: not even the end tag of <b/> is delivered. A
    // requested stop counts as success, unlike a failure.
    table.stopAt = "b";
    EXPECT_TRUE(table.LoadXml("t.xml"));
    EXPECT_EQ(table.seen, (std::vector<std::string>{"<a", "<b"}));
}

TEST_F(ParserTest, FailuresReportOneComposedMessage) {
    struct Case {
        const char* xml;
        const char* failAt;
        const char* message;
    };
    // In the last two rows the XML is wrong as well, with an end tag that does not match. The
    // handler's message wins over the reader's, but the line is the one where the reader gave up:
    // 3 and 4, not the 2 on which b stands.
    const Case cases[] = {
        {"<a>\n\n</b>", "", "End 'b' Doesn't Match Start 'a' on Line 3 in File 'properties/x.xml'"},
        {"<a>\ntext", "", "Unexpected End of File on Line 2 in File 'properties/x.xml'"},
        // A handler's failure does not stop reading: the line is where reading ended.
        {"<a>\n<b>\n</a>", "b", "Bad Tag b on Line 3 in File 'properties/x.xml'"},
        {"<a>\n<b x=1>\n</b>\n</c>", "b", "Bad Tag b on Line 4 in File 'properties/x.xml'"},
    };
    for (const Case& c : cases) {
        TempFolder::Write("properties/x.xml", c.xml);
        // A new reporter per case, so comparing the whole list proves that exactly one message was
        // sent.
        ErrorList reporter;
        RecordingTable table(&reporter);
        table.failAt = c.failAt;
        EXPECT_FALSE(table.LoadPropertyXml("x.xml")) << c.xml;
        EXPECT_EQ(reporter.messages, std::vector<std::string>{c.message}) << c.xml;
        EXPECT_EQ(table.LastError(), c.message);
    }
}

TEST_F(ParserTest, EveryReaderErrorNamesItsLineAndFile) {
    struct Case {
        std::string bytes;
        const char* message;
    };
    // Lines count up to the offending character. C0 80 is an overlong form and illegal in the
    // UTF-8 row. The last row is big-endian UTF-16 with zero bytes in it, so its length is given:
    // 2 for the mark plus 8 characters of 2 bytes makes 18.
    const Case cases[] = {
        {"<a>\n\x01</a>", "Illegal Character on Line 2 in File 't.xml'"},
        {"\xef\xbb\xbf<a>\n\n\xc0\x80</a>", "Illegal Character on Line 3 in File 't.xml'"},
        {"<a\n<b>", "Unexpected '<' on Line 2 in File 't.xml'"},
        {"<a>\n\nx > y</a>", "Unexpected '>' on Line 3 in File 't.xml'"},
        {"<a/>\n</a>", "Unexpected End on Line 2 in File 't.xml'"},
        {"<a>\n<!-- open", "Unexpected End of File on Line 2 in File 't.xml'"},
        {std::string("\xfe\xff\0<\0a\0>\0\n\0<\0/\0b\0>", 18),
         "End 'b' Doesn't Match Start 'a' on Line 2 in File 't.xml'"},
    };
    for (const Case& c : cases) {
        TempFolder::Write("t.xml", c.bytes);
        ErrorList reporter;
        RecordingTable table(&reporter);
        EXPECT_FALSE(table.LoadXml("t.xml"));
        EXPECT_EQ(reporter.messages, std::vector<std::string>{c.message});
    }
}

TEST_F(ParserTest, MissingFileFailsSilently) {
    RecordingTable table(&reporter_);
    // A missing file gives false and no message, so the return value is the sole sign of it.
    EXPECT_FALSE(table.LoadXml("missing.xml"));
    EXPECT_TRUE(reporter_.messages.empty());
}

TEST_F(ParserTest, FailMessageStaysForLaterLoads) {
    TempFolder::Write("bad.xml", "<a/>");
    TempFolder::Write("good.xml", "<b/>");
    RecordingTable table(&reporter_);
    table.failAt = "a";
    EXPECT_FALSE(table.LoadXml("bad.xml"));
    // good.xml is read to its end without a fault, yet the load fails: failMessage is not cleared
    // between loads. The old text is reported again with the new file's name and line, so a table
    // that has failed once keeps failing.
    EXPECT_FALSE(table.LoadXml("good.xml"));
    EXPECT_EQ(reporter_.messages.back(), "Bad Tag a on Line 1 in File 'good.xml'");
    EXPECT_EQ(table.seen, (std::vector<std::string>{"<a", ">a", "<b", ">b"})); // what was read stays
}

TEST_F(ParserTest, TypedAttributeReaders) {
    TempFolder::Write("t.xml", "<a i=12 n=-3 r=2.9 nr=-2.9 t=true f=false s=abc lead=7abc e=\"\" big=1e20 "
                               "one=1 yes=yes up=TRUE x=1.5e1 />");
    AttrTable table;
    table.SetEvaluator(std::make_unique<PlainNumberEvaluator>()); // the conversions, apart from expressions
    // The checks sit in a callback; without this flag the test would pass if no start tag ever
    // arrived.
    bool checked = false;
    table.check = [&checked](AttrTable& t) {
        checked = true;
        struct IntCase {
            const char* name;
            int value;
        };
        // Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. Leading digits count,
        // so 7abc gives 7, and text without any gives 0. The word true is 1, 1.5e1 is 15, and 1e20
        // is limited to INT_MAX, as a direct cast of such a value would be undefined.
        const IntCase ints[] = {{"i", 12}, {"n", -3},  {"r", 2},        {"nr", -2}, {"t", 1},
                                {"f", 0},  {"s", 0},   {"lead", 7},     {"e", 0},   {"missing", 0},
                                {"x", 15}, {"one", 1}, {"big", INT_MAX}};
        for (const IntCase& c : ints) {
            EXPECT_EQ(t.AttrInt(c.name), c.value) << c.name;
        }
        struct FloatCase {
            const char* name;
            float value;
        };
        const FloatCase floats[] = {{"i", 12}, {"r", 2.9f}, {"t", 1}, {"f", 0},
                                    {"s", 0},  {"lead", 7}, {"e", 0}, {"x", 15}};
        for (const FloatCase& c : floats) {
            EXPECT_FLOAT_EQ(t.AttrFloat(c.name), c.value) << c.name;
        }
        for (const char* name : {"t", "one"}) {
            EXPECT_TRUE(t.AttrBool(name)) << name;
        }
        // The word must be true in small letters; yes and TRUE are read as false.
        for (const char* name : {"f", "yes", "up", "e", "missing"}) {
            EXPECT_FALSE(t.AttrBool(name)) << name;
        }
        EXPECT_TRUE(t.HasAttr("e"));
        EXPECT_FALSE(t.HasAttr("missing"));
        EXPECT_FALSE(t.HasAttr("I"));
        EXPECT_EQ(t.Attr("s"), "abc");
        EXPECT_EQ(t.Attr("missing"), "");
        EXPECT_EQ(t.AttrTrackId("s"), -1); // no track registry yet
    };
    EXPECT_TRUE(table.LoadXml("t.xml"));
    EXPECT_TRUE(checked);
}

TEST_F(ParserTest, EvaluatorAndTrackLookupAreReplaceable) {
    // Answers with a real number for one text, which shows that AttrInt and AttrFloat both go
    // through the evaluator that was set: -7.75 stays as it is for the float and is cut to -7 for
    // the int.
    class Fixed : public AttrEvaluator {
    public:
        AttrValue Evaluate(const std::string& text) override {
            AttrValue value;
            value.kind = AttrValue::Kind::Real;
            value.real = text == "@width" ? -7.75 : 0;
            return value;
        }
    };
    TempFolder::Write("t.xml", "<a w=@width music=title />");
    AttrTable table;
    table.SetEvaluator(std::make_unique<Fixed>());
    // The lookup is given the attribute's value, title, and not its name, music. A result of -1
    // stands for an unknown track.
    table.SetTrackIdLookup([](const std::string& name) { return name == "title" ? 4 : -1; });
    table.check = [](AttrTable& t) {
        EXPECT_EQ(t.AttrInt("w"), -7);
        EXPECT_FLOAT_EQ(t.AttrFloat("w"), -7.75f);
        EXPECT_EQ(t.AttrTrackId("music"), 4);
        EXPECT_EQ(t.AttrTrackId("w"), -1);
    };
    EXPECT_TRUE(table.LoadXml("t.xml"));
}

} // namespace
} // namespace zintra
