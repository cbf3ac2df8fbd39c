/*
 * Runs descriptor text through DescParser and checks how it is cut into commands and nested lists,
 * how definitions are stored and looked up, and how the typed getters convert them. LoadDescriptor
 * reads a file and passes each finished command to HandleCommand, which RecordingParser overrides;
 * ExecuteCommandText feeds one command without a file. Definitions made by earlier commands are
 * kept in the parser and are what ExpandList and the getters resolve names against, so the order
 * of commands matters.
 */
#include "data/DescParser.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <strings.h>

namespace zintra {
namespace {

// Records every command as text and keeps definitions; "Fail" makes the handler fail.
class RecordingParser : public DescParser {
public:
    std::vector<std::string> commands;

protected:
    // The command is recorded before it is judged, so a command that fails still appears in the
    // list. Returning false stops the file.
    bool HandleCommand(const ListDataElement& command) override {
        std::string line;
        for (size_t i = 0; i < command.Size(); ++i) {
            line += (i > 0 ? " " : "") + ToText(command[i]);
        }
        commands.push_back(line);
        std::string word = ToText(command[0]);
        // Define matches in any letter case, which later tests rely on by writing "define"; Fail
        // below matches exactly.
        if (strcasecmp(word.c_str(), "Define") == 0) {
            return HandleDefine(command);
        }
        if (word == "Fail") {
            SetError("Unknown Command");
            return false;
        }
        return true;
    }
};

struct LoadCase {
    const char* name;
    const char* file;
    // The commands handed over up to the end or the failure, the failing one included. It is empty
    // when the text breaks before a command is complete.
    std::vector<std::string> commands;
    const char* error; // "" when the file loads
    int line;
};

TEST(DescParser, SplitsCommandsAndReportsErrors) {
    const LoadCase cases[] = {
        {"multi-line command", "Cmd a\n  b\n\tc;\nNext;", {"Cmd a b c", "Next"}, "", 0},
        {"comment lines, also inside a command",
         "# heading; not a command\nCmd a\n   # skipped; too\n b # kept;\n",
         {"Cmd a b # kept"},
         "",
         0},
        {"nested lists", "Cmd (a, b, (c, d));", {"Cmd (a, b, (c, d))"}, "", 0},
        {"list right after a word", "Cmd (a(b));", {}, "Unexpected List Start", 1},
        {"closing too many", "Cmd a);", {}, "Unexpected List End", 1},
        {"open list at the end", "Cmd (a, b", {}, "Unterminated List", 1},
        {"open single quote", "Cmd 'abc", {}, "Unterminated Single Quotes", 1},
        {"open double quote", "Cmd \"abc", {}, "Unterminated Double Quotes", 1},
        {"semicolon inside quotes", "Cmd 'a;b' \"c;d\";", {"Cmd 'a;b' \"c;d\""}, "", 0},
        {"doubled apostrophe", "Cmd 'it''s';", {"Cmd 'it''s'"}, "", 0},
        {"escaped quote inside quotes", "Cmd 'a\\'b;c';", {"Cmd 'a'b;c'"}, "", 0},
        {"backslash outside quotes makes a separator literal", "Cmd a\\ b\\,c;", {"Cmd a b,c"}, "", 0},
        {"list as command", "(a) b;", {}, "Missing Command", 1},
        {"handler failure stops the file", "A;\n\nFail x;\nB;", {"A", "Fail x"}, "Unknown Command", 3},
        {"undefined name", "Define X (1, Foo);", {"Define X (1, Foo)"}, "Unable to Dereference \"Foo\"", 1},
        {"define needs a name", "Define 5 1;", {"Define 5 1"}, "Invalid Parameter Type", 1},
        {"define needs two parameters", "Define X;", {"Define X"}, "Invalid Number of Parameters", 1},
        {"last command without semicolon", "A 1;\r\nB 2", {"A 1", "B 2"}, "", 0},
        {"empty commands", ";;  ;\n", {}, "", 0},
    };
    for (const LoadCase& c : cases) {
        // A new folder and parser per case, so no definition, error or line number carries over to
        // the next one.
        TempFolder folder;
        TempFolder::Write("d.txt", c.file);
        RecordingParser parser;
        bool ok = parser.LoadDescriptor("d.txt");
        EXPECT_EQ(parser.commands, c.commands) << c.name;
        EXPECT_EQ(ok, std::string(c.error).empty()) << c.name;
        if (!ok) {
            EXPECT_EQ(parser.ErrorText(), c.error) << c.name;
            EXPECT_EQ(parser.FailedLine(), c.line) << c.name;
        }
        // Holds after failures too: a half-read command must not remain in the buffer.
        EXPECT_TRUE(parser.CommandText().empty()) << c.name;
    }
}

TEST(DescParser, MissingFileFailsInEveryFolder) {
    TempFolder folder;
    TempFolder::Write("second/d.txt", "A;");
    RecordingParser parser;
    // The folders are tried in order and put in front of the name, hence their closing slashes.
    // first/ does not exist, so the search has to go on to second/.
    parser.SetResourceFolders({"first/", "second/"});
    EXPECT_TRUE(parser.LoadDescriptor("d.txt"));
    EXPECT_EQ(parser.commands, std::vector<std::string>{"A"});
    EXPECT_FALSE(parser.LoadDescriptor("missing.txt"));
}

TEST(DescParser, ReadsUtf8AndUtf16Files) {
    TempFolder folder;
    // The literal is split after the mark because a hex escape takes in all the hex digits that
    // follow; "\xBFA" would be read as one oversized character.
    TempFolder::Write("u8.txt", "\xEF\xBB\xBF"
                                "A '\xC3\xA9';");
    // The text contains zero bytes, so its length is given: 2 for the mark plus 6 characters of 2
    // bytes makes 14.
    TempFolder::Write("u16.txt", std::string("\xFF\xFE"
                                             "A\0 \0'\0\xE9\0'\0;\0",
                                             14));
    for (const char* file : {"u8.txt", "u16.txt"}) {
        RecordingParser parser;
        EXPECT_TRUE(parser.LoadDescriptor(file)) << file;
        // Both encodings come down to the same single byte, E9, in the command text.
        EXPECT_EQ(parser.commands, std::vector<std::string>{"A '\xE9'"}) << file;
    }
}

// A parser fed through ExecuteCommandText, for the helpers.
class DescHelpers : public ::testing::Test {
protected:
    RecordingParser parser;

    // ASSERT_TRUE leaves just this function on failure; the calling test goes on, with the failure
    // recorded and the parser's error text shown.
    void Run(const std::string& text) { ASSERT_TRUE(parser.ExecuteCommandText(text)) << parser.ErrorText(); }
};

TEST_F(DescHelpers, DefinesAreUpperCasedAndCopied) {
    // A name used as a value is resolved when the define runs, and its value is copied. MARGIN2 is
    // thus 4, and Y keeps (1, 2) even after X is redefined as (3). Q keeps its quotes, since
    // unquoting is left to those who read it.
    Run("Define MARGIN 4");
    Run("define margin2 margin");
    Run("Define X (1, 2)");
    Run("Define Y X");
    Run("Define X (3)");
    Run("Define Q 'it''s'");
    ASSERT_NE(parser.FindDefine("margin"), nullptr);
    EXPECT_EQ(DescParser::ToText(*parser.FindDefine("MARGIN2")), "4");
    EXPECT_EQ(DescParser::ToText(*parser.FindDefine("y")), "(1, 2)");
    EXPECT_EQ(DescParser::ToText(*parser.FindDefine("x")), "(3)");
    EXPECT_EQ(DescParser::ToText(*parser.FindDefine("Q")), "'it''s'");

    // Expansion goes element by element: Margin becomes 4, the quoted text loses its quotes and
    // one apostrophe, -7 is a literal and stays, and the nested list (y) becomes a list holding
    // Y's list, ((1, 2)).
    ListDataElement list;
    list.Add(std::make_unique<SingleDataElement>("Margin"));
    list.Add(std::make_unique<SingleDataElement>("'a''b'"));
    list.Add(std::make_unique<SingleDataElement>("-7"));
    auto nested = std::make_unique<ListDataElement>();
    nested->Add(std::make_unique<SingleDataElement>("y"));
    list.Add(std::move(nested));
    ListDataElement out;
    ASSERT_TRUE(parser.ExpandList(list, out));
    EXPECT_EQ(DescParser::ToText(out), "(4, a'b, -7, ((1, 2)))");

    // One name that cannot be resolved fails the whole expansion, and the error names it.
    list.Add(std::make_unique<SingleDataElement>("Foo"));
    EXPECT_FALSE(parser.ExpandList(list, out));
    EXPECT_EQ(parser.ErrorText(), "Unable to Dereference \"Foo\"");
}

TEST_F(DescHelpers, TypedGetters) {
    Run("Define S 'hello'");
    Run("Define L (1, 2.5, -3)");
    Run("Define N ('a', ('b'))");
    SingleDataElement s("s");
    SingleDataElement l("L");
    SingleDataElement n("N");
    SingleDataElement undefined("Nope");
    SingleDataElement quoted("\"x\"\"y\"");
    std::string text;
    EXPECT_TRUE(parser.GetString(s, text));
    EXPECT_EQ(text, "hello");
    EXPECT_TRUE(parser.GetString(quoted, text));
    EXPECT_EQ(text, "x\"y");
    // GetString accepts an undefined word as its own text, whereas GetList below refuses it. A
    // list, whether defined or passed directly, is no string.
    EXPECT_TRUE(parser.GetString(undefined, text));
    EXPECT_EQ(text, "Nope");
    EXPECT_FALSE(parser.GetString(l, text));
    EXPECT_FALSE(parser.GetString(ListDataElement(), text));

    ListDataElement list;
    EXPECT_TRUE(parser.GetList(l, list));
    EXPECT_EQ(DescParser::ToText(list), "(1, 2.5, -3)");
    EXPECT_FALSE(parser.GetList(s, list));
    EXPECT_FALSE(parser.GetList(undefined, list));

    std::vector<double> numbers;
    EXPECT_TRUE(parser.GetNumberList(l, numbers));
    EXPECT_EQ(numbers, (std::vector<double>{1, 2.5, -3}));
    std::vector<std::string> strings;
    EXPECT_FALSE(parser.GetStringList(n, strings)); // nested list
    EXPECT_FALSE(parser.GetStringList(s, strings)); // defined as a single element
    // The refusals so far, including GetList on an undefined name, returned false without
    // recording an error. GetStringList on an undefined name is the case here that does record
    // one, so callers cannot rely on ErrorText after every false.
    EXPECT_FALSE(parser.Failed());
    EXPECT_FALSE(parser.GetStringList(undefined, strings));
    EXPECT_EQ(parser.ErrorText(), "Unable to Dereference \"Nope\"");
}

TEST(DescParserStatic, ParseNumberUnquoteAndLiterals) {
    struct NumberCase {
        const char* text;
        bool ok;
        double value;
    };
    // Accepted are an optional minus, digits and at most one point, which may come last as in
    // "3.". That is stricter than strtod, which would take a plus sign, an exponent, hex digits or
    // a leading blank.
    const NumberCase numbers[] = {{"-12.5", true, -12.5}, {"0", true, 0},   {"3.", true, 3},
                                  {"007", true, 7},       {"+3", false, 0}, {"1e3", false, 0},
                                  {"", false, 0},         {"-", false, 0},  {"1.2.3", false, 0},
                                  {"0x10", false, 0},     {" 1", false, 0}, {"0.25", true, 0.25}};
    for (const NumberCase& c : numbers) {
        // Starts at 99 so the value check proves that a failed parse writes 0 and does not leave
        // the old number.
        double value = 99;
        EXPECT_EQ(DescParser::ParseNumber(c.text, value), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
    // The outer quotes go, and a doubled quote of the same kind becomes one; the other kind inside
    // stays as it is. A text that does not begin with a quote is returned whole.
    EXPECT_EQ(DescParser::Unquote("'it''s'"), "it's");
    EXPECT_EQ(DescParser::Unquote("\"say \"\"hi\"\"\""), "say \"hi\"");
    EXPECT_EQ(DescParser::Unquote("'a\"b'"), "a\"b");
    EXPECT_EQ(DescParser::Unquote("plain'"), "plain'");
    // Being a literal does not mean being a valid number: "-x" and "+" pass here, while ".5" does
    // not.
    for (const char* literal : {"1", "-x", "+", "'a'", "\"b\""}) {
        EXPECT_TRUE(DescParser::IsLiteral(literal)) << literal;
    }
    for (const char* word : {"", "a1", ".5", "_x"}) {
        EXPECT_FALSE(DescParser::IsLiteral(word)) << word;
    }
}

} // namespace
} // namespace zintra
