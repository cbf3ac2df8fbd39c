/*
 * Plays keys, characters and mouse events into one edit widget through the manager and compares
 * its text, caret, selection, scrolling and painting with fixed values. EditTest builds the
 * focused widget with a fake font and a recording listener, and Type turns a short key notation
 * into event sequences. Editing rules are rows of kKeyCases, run one by one through EditKeys;
 * mouse, blinking and drawing have tests of their own. The pixel numbers rest on characters 10
 * wide and on text that starts 4 pixels inside the widget.
 */
#include "support/ControlTestSupport.h"

#include "controls/EditWidget.h"
#include "gfx/Graphics.h"
#include "widgets/EditListener.h"
#include "widgets/WidgetFlags.h"

namespace zintra::test {
namespace {

// Refuses any text holding '!' and records what it hears.
class EditLog : public EditListener {
public:
    void EditTextEntered(int id, const std::string& text) override { events.push_back("entered " + text); }
    // A refusal is not logged, so the event lists hold only focus changes and entered texts. The
    // two "refused" rows of kKeyCases depend on this answer: "ab" must come through the key or the
    // paste unchanged.
    bool AllowText(int id, const std::string& newText) override {
        return newText.find('!') == std::string::npos;
    }
    void EditFocusGained(EditWidget* edit) override { events.push_back("focus+"); }
    void EditFocusLost(EditWidget* edit) override { events.push_back("focus-"); }
    std::vector<std::string> events;
};

class EditTest : public ControlFixture {
protected:
    EditTest() {
        edit = new EditWidget(environment, listener);
        edit->SetFont(&font);
        edit->SetRect(0, 0, 200, 20);
        root->AttachChild(edit);
        // Taking the focus logs "focus+", which is why the expected event lists below begin with
        // it.
        manager.SetKeyboardFocus(edit);
    }
    // The widget goes while its listener still exists.
    ~EditTest() override {
        // Members of this class are destroyed before the base fixture, so leaving the removal to
        // the base would let the widget outlive its font and listener. The body of this destructor
        // still runs with both alive.
        edit->RemoveFromParent();
        host.ProcessPendingDeletes();
    }

    // Plays keys as the window layer delivers them: "<S-Left>" is Shift+Left, "<C-Right>" Ctrl+Right,
    // "^V" the control character of Ctrl+V, anything else a typed character.
    void Type(const std::string& keys) {
        // An unknown name makes at() throw further down, so a misspelt key fails the test instead
        // of pressing nothing.
        static const std::map<std::string, int> kKeys = {
            {"Left", 37}, {"Right", 39}, {"Home", 36}, {"End", 35}, {"Back", 8}, {"Del", 46}, {"Enter", 13}};
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == '^') {
                Press(17);
                // The letter minus '@' gives the ASCII control character: 'V' is 86, less 64 is
                // 22. The increment also consumes the letter, so it is not typed again on the next
                // pass.
                manager.CharTyped(keys[++i] - '@');
                manager.KeyReleased(17);
            } else if (keys[i] == '<') {
                size_t end = keys.find('>', i);
                std::string name = keys.substr(i + 1, end - i - 1);
                // Leaves i on the closing '>', and the loop's own increment then steps past it.
                i = end;
                std::vector<int> modifiers;
                // Takes off one modifier per pass: "S-C-Right" yields 16, then 17, and leaves
                // "Right" for the lookup.
                while (name.size() > 2 && name[1] == '-') {
                    modifiers.push_back(name[0] == 'S' ? 16 : 17);
                    name = name.substr(2);
                }
                // Modifiers go down before the key and come up after it, so the widget sees them
                // held during the key press.
                for (int modifier : modifiers) {
                    Press(modifier);
                }
                int key = kKeys.at(name);
                Press(key);
                if (key == 8 || key == 13) {
                    manager.CharTyped(key); // these type a control character as well
                }
                manager.KeyReleased(key);
                for (int modifier : modifiers) {
                    manager.KeyReleased(modifier);
                }
            } else {
                // The cast keeps bytes above 127 from arriving as negative numbers where char is
                // signed.
                manager.CharTyped(static_cast<unsigned char>(keys[i]));
            }
        }
    }
    void Press(int key) { manager.KeyPressed(key); }

    FakeFont font;
    EditLog listener;
    EditWidget* edit;
};

// One row of the table. The mask and the limits stand after both clipboard strings, so a row that
// sets them has to spell out "" for the clipboard first.
struct KeyCase {
    const char* label;
    const char* initial; // set with SetText first when not null
    const char* keys;
    const char* text;
    int caret;
    // The fixed end of the selection, or -1 when nothing is selected. After "abc<S-Left><S-Left>"
    // the caret has moved to 1 and the anchor stays at 3.
    int anchor;
    const char* clipboardBefore = "";
    // Empty means the clipboard must still hold clipboardBefore, so paste rows need not repeat
    // their input.
    const char* clipboardAfter = "";
    char mask = 0;
    int maxCharacters = -1;
    int maxWidth = -1;
};

// Every row gets a newly built fixture, so no text, undo state or clipboard carries over from the
// row before.
class EditKeys : public EditTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EditKeys, Edit) {
    const KeyCase& c = GetParam();
    // Mask and limits are set before any text arrives, so they already apply to the keys played
    // below. Rows that leave them out pass the defaults 0 and -1.
    edit->SetMaskCharacter(c.mask);
    edit->SetMaxCharacters(c.maxCharacters);
    edit->SetMaxPixelWidth(c.maxWidth);
    environment.clipboard = c.clipboardBefore;
    if (c.initial) {
        edit->SetText(c.initial);
    }
    Type(c.keys);
    EXPECT_EQ(edit->Text(), c.text) << c.label;
    EXPECT_EQ(edit->Caret(), c.caret) << c.label;
    EXPECT_EQ(edit->Anchor(), c.anchor) << c.label;
    EXPECT_EQ(environment.clipboard, *c.clipboardAfter ? c.clipboardAfter : c.clipboardBefore) << c.label;
}

// Selections, undo steps and limits can be traced by hand. In "abc<S-Left><S-Left>x" the selection
// 1 to 3 covers "bc", so x gives "ax" with the caret at 2. Pasting "on\rtwo" at position 1 of "ab"
// stops at the line break and gives "aonb", caret 3. A limit of 45 pixels admits four characters
// (40) and refuses the fifth (50).
const KeyCase kKeyCases[] = {
    {"typing", nullptr, "abc", "abc", 3, -1},
    {"shift+left twice selects the last two", nullptr, "abc<S-Left><S-Left>", "abc", 1, 3},
    {"left without shift goes to the selection's start", nullptr, "abc<S-Left><S-Left><Left>", "abc", 1, -1},
    {"right without shift goes to the selection's end", nullptr, "abc<S-Left><S-Left><Right>", "abc", 3, -1},
    {"typing replaces the selection", nullptr, "abc<S-Left><S-Left>x", "ax", 2, -1},
    {"home and end", nullptr, "abc<Home>x<End>y", "xabcy", 5, -1},
    {"ctrl+left skips a word", nullptr, "hello world<C-Left>", "hello world", 6, -1},
    {"ctrl+left twice", nullptr, "hello, world<C-Left><C-Left>", "hello, world", 0, -1},
    {"ctrl+right lands on the next word", nullptr, "hello, world<Home><C-Right>", "hello, world", 7, -1},
    {"ctrl+right at the last word goes to the end", nullptr, "ab cd<Home><C-Right><C-Right>", "ab cd", 5, -1},
    {"shift+ctrl+right selects a word", nullptr, "ab cd<Home><S-C-Right>", "ab cd", 3, 0},
    {"backspace", nullptr, "abcd<Left><Left><Back>", "acd", 1, -1},
    {"backspace at the start", nullptr, "ab<Home><Back>", "ab", 0, -1},
    {"backspace deletes a selection", nullptr, "abcd<S-Left><S-Left><Back>", "ab", 2, -1},
    {"delete", nullptr, "abcd<Home><Del><Del>", "cd", 0, -1},
    {"delete at the end", nullptr, "ab<Del>", "ab", 2, -1},
    {"undo restores the text before typing at a new place", nullptr, "abc<Home>x^Z", "abc", 0, -1},
    {"consecutive typing is one undo step", nullptr, "abc^Z", "", 0, -1},
    {"undo twice redoes", nullptr, "abc<Home>x^Z^Z", "xabc", 1, -1},
    {"consecutive backspaces are one undo step", nullptr, "abcd<Left>Z<Back><Back><Back>^Z", "abcd", 3, -1},
    {"paste inserts the first line only", nullptr, "ab<Left>^V", "aonb", 3, -1, "on\rtwo"},
    {"paste skips what the font cannot draw", nullptr, "^V", "ab", 2, -1, "a~b\nc"},
    {"paste replaces the selection", nullptr, "abc<S-Left><S-Left>^V", "axy", 3, -1, "xy"},
    {"copy keeps the selection", nullptr, "hello<S-Home>^C", "hello", 0, 5, "", "hello"},
    {"cut", nullptr, "hello<S-Left><S-Left>^X", "hel", 3, -1, "", "lo"},
    {"copy without a selection does nothing", nullptr, "hello^C", "hello", 5, -1, "old", "old"},
    {"a masked text copies the mask", nullptr, "hey<S-Left><S-Left>^C", "hey", 1, 3, "", "**", '*'},
    {"characters the font cannot draw are not typed", nullptr, "a~b", "ab", 2, -1},
    {"set text selects all, so typing replaces it", "name", "x", "x", 1, -1},
    {"set text then shift+left", "name", "<S-Left>", "name", 3, 0},
    {"maximum characters", nullptr, "abcdef", "abc", 3, -1, "", "", 0, 3},
    {"maximum width in pixels", nullptr, "abcdef", "abcd", 4, -1, "", "", 0, -1, 45},
    {"a refused text undoes the key", nullptr, "ab<Left>!", "ab", 1, -1},
    {"a refused paste undoes it", nullptr, "ab^V", "ab", 2, -1, "x!"},
};

// The generated test names carry only a row index, which is why the checks print the label.
INSTANTIATE_TEST_SUITE_P(Table, EditKeys, ::testing::ValuesIn(kKeyCases));

TEST_F(EditTest, EnterReportsTheText) {
    Type("me<Enter>");
    EXPECT_EQ(edit->Text(), "me") << "the control character of Enter inserts nothing";
    EXPECT_EQ(listener.events, (std::vector<std::string>{"focus+", "entered me"}));
}

TEST_F(EditTest, LettersArriveOnlyAsCharacters) {
    // A key press without a following CharTyped must insert nothing; otherwise each typed letter
    // would appear twice.
    Press('A');
    Press('Z');
    EXPECT_EQ(edit->Text(), "");
}

TEST_F(EditTest, ScrollsToKeepTheCaretInView) {
    edit->Resize(50, 20);
    Type("abcdefghij");
    EXPECT_GT(edit->FirstVisible(), 0);
    // The caret stands at the end of the text, so its distance from the first visible character is
    // the width of everything from there on. The bound of 42 leaves room for four characters.
    int caretX =
        static_cast<int>(font.StringWidth(edit->Text().substr(static_cast<size_t>(edit->FirstVisible()))));
    EXPECT_LT(caretX, 50 - 8);
    Type("<Home>");
    EXPECT_EQ(edit->FirstVisible(), 0);
}

TEST_F(EditTest, ClickPlacesTheCaretFromTheFirstVisibleCharacter) {
    edit->Resize(50, 20);
    Type("abcdefghij");
    int first = edit->FirstVisible();
    ASSERT_GT(first, 0);
    // A character's middle plus 5: 10 for the first visible one, 20 for the next. The last click
    // scrolls back to the start.
    struct Case {
        int x;
        int caret;
    };
    // The first visible character covers 4 to 13 with its middle at 9, so x 10 falls behind it and
    // x 19, the middle of the next one, still does. The click at 9 has to come last because it
    // changes the scroll position the other expectations are based on.
    for (Case c : {Case{20, first + 2}, Case{10, first + 1}, Case{19, first + 1}, Case{9, 0}}) {
        ASSERT_EQ(edit->FirstVisible(), first);
        Click(kMouseLeft, c.x, 5);
        EXPECT_EQ(edit->Caret(), c.caret) << "x " << c.x;
        EXPECT_EQ(edit->Anchor(), -1);
    }
    EXPECT_EQ(edit->FirstVisible(), 0);
}

TEST_F(EditTest, DragSelectsAndDoubleClickSelectsAWord) {
    Type("hello world");
    // x 5 lies before the first character's middle, giving 0; x 35 is 31 pixels into the text,
    // nearest to the boundary after three characters.
    manager.ButtonPressed(kMouseLeft, 5, 5);
    manager.PointerMoved(35, 5);
    manager.ButtonReleased(kMouseLeft, 35, 5);
    EXPECT_EQ(edit->Anchor(), 0);
    EXPECT_EQ(edit->Caret(), 3);
    Click(kMouseLeft, 70, 5);
    // x 70 is inside the "w", which covers 64 to 73, so the word from 6 to 11 is selected although
    // the point is past that letter's middle.
    Click(kMouseLeftDouble, 70, 5);
    EXPECT_EQ(edit->Anchor(), 6);
    EXPECT_EQ(edit->Caret(), 11);
    Click(kMouseLeft, 20, 5);
    Click(kMouseLeftDouble, 20, 5);
    EXPECT_EQ(edit->Anchor(), 0);
    EXPECT_EQ(edit->Caret(), 6) << "the word and the space after it";
}

TEST_F(EditTest, CursorFollowsThePointer) {
    manager.PointerMoved(10, 5);
    manager.PointerMoved(300, 300);
    EXPECT_EQ(environment.cursors, (std::vector<int>{3, 0}));
}

TEST_F(EditTest, CaretBlinksWhileFocused) {
    EXPECT_TRUE(edit->CaretShown());
    // The caret survives exactly one full period and disappears on the tick after it.
    Ticks(EditWidget::kDefaultBlinkPeriod);
    EXPECT_TRUE(edit->CaretShown());
    Ticks(1);
    EXPECT_FALSE(edit->CaretShown());
    Type("a");
    EXPECT_TRUE(edit->CaretShown()) << "a moved caret shows at once";
    manager.SetKeyboardFocus(nullptr);
    EXPECT_FALSE(edit->CaretShown());
    // Without the focus the blink must not bring the caret back, however many ticks pass.
    Ticks(100);
    EXPECT_FALSE(edit->CaretShown());
    EXPECT_EQ(listener.events, (std::vector<std::string>{"focus+", "focus-"}));
}

TEST_F(EditTest, DrawsTheSelectionInItsColours) {
    edit->SetColor(EditWidget::kSelection, Color(0, 0, 255, 255));
    edit->SetColor(EditWidget::kSelectedText, Color(255, 255, 0, 255));
    Type("abcd<S-Left><S-Left>");
    DrawLog target;
    Graphics g(&target);
    edit->Paint(g);
    // Background and selection are the only fills: no caret is painted while text is selected.
    ASSERT_EQ(target.fills.size(), 2u);
    EXPECT_EQ(target.fills[0].rect, (FRect{0, 0, 200, 20}));
    EXPECT_EQ(target.fills[0].color, Color(255, 255, 255, 255));
    // Between the caret (after "ab") and the anchor (after "abcd"), one line centred in the widget.
    EXPECT_EQ(target.fills[1].rect, (FRect{24, 4, 20, 12}));
    EXPECT_EQ(target.fills[1].color, Color(0, 0, 255, 255));
    ASSERT_EQ(font.drawn->size(), 2u);
    EXPECT_EQ(font.drawn->at(0).color, Color(0, 0, 0, 255));
    EXPECT_EQ(font.drawn->at(1).color, Color(255, 255, 0, 255));
    // The selected text is drawn from the start of the line, not from the selection's left edge at
    // 24.
    EXPECT_EQ(font.drawn->at(1).x, 4);
    EXPECT_EQ(font.drawn->at(1).y, 12) << "(20 - 12) / 2 + ascent";
}

TEST_F(EditTest, DrawsACaretOnlyWhileShown) {
    Type("ab");
    DrawLog target;
    {
        Graphics g(&target);
        edit->Paint(g);
    }
    ASSERT_EQ(target.fills.size(), 2u);
    // Two characters of 10 after the inset of 4 put the caret at 24.
    EXPECT_EQ(target.fills[1].rect, (FRect{24, 4, 2, 12}));
    Ticks(EditWidget::kDefaultBlinkPeriod + 1);
    target.fills.clear();
    {
        Graphics g(&target);
        edit->Paint(g);
    }
    EXPECT_EQ(target.fills.size(), 1u) << "hidden by the blink";
}

} // namespace
} // namespace zintra::test
