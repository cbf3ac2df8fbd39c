/*
 * Edits one line of text from keys, typed characters and the pointer, and draws it with its
 * selection or caret. Key and character events meet in ProcessKey, which changes text, caret and
 * anchor, applies the limits, scrolls, and then asks the listener whether the result may stay.
 * Pointer events set caret and anchor directly through CaretFromPoint. Pointer hits, scrolling and
 * painting all measure with ShownWidth, so they agree on where a character stands, masked or not.
 */
#include "controls/EditWidget.h"

#include "gfx/Graphics.h"
#include "script/AnimationEnvironment.h"
#include "text/SysFont.h"
#include "widgets/EditListener.h"
#include "widgets/WidgetFlags.h"
#include "widgets/WidgetManager.h"

#include <algorithm>

namespace zintra {

namespace {

// These codes are compared with the key argument of ProcessKey, the control codes below with its
// character argument.
constexpr int kKeyBackspace = 8;
constexpr int kKeyEnter = 13;
constexpr int kKeyCtrl = 17;
constexpr int kKeyEnd = 35;
constexpr int kKeyHome = 36;
constexpr int kKeyLeft = 37;
constexpr int kKeyRight = 39;
constexpr int kKeyDelete = 46;

// Ctrl with a letter types the letter's place in the alphabet (C is 3, V is 22), so these commands
// arrive through OnCharTyped rather than OnKeyPressed.
constexpr unsigned char kCopy = 3;
constexpr unsigned char kPaste = 22;
constexpr unsigned char kCut = 24;
constexpr unsigned char kUndo = 26;

constexpr int kCursorPointer = 0;
constexpr int kCursorText = 3;

// Only ASCII letters, digits, the underscore and the zero character count; other bytes, accented
// letters included, separate words.
bool IsWordCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == 0;
}

} // namespace

EditWidget::EditWidget(AnimationEnvironment& environment, EditListener& listener)
    : DynamicWidget(0, 0, nullptr, 1.0f), environment_(environment), listener_(listener) {
    SetMouseVisible(true);
}

EditWidget::~EditWidget() = default;

Value EditWidget::GetProperty(const std::string& name) {
    if (name == "text") {
        return Value::String(text_);
    }
    return DynamicWidget::GetProperty(name);
}

std::string EditWidget::ShownText() const {
    // The mask string has the length of the text, so caret, anchor and scroll positions index
    // either one.
    return mask_ != 0 ? std::string(text_.size(), mask_) : text_;
}

void EditWidget::SetText(const std::string& text, bool keepScroll) {
    text_ = text;
    // Caret at the end and anchor at 0 select the whole text; for an empty text both are 0, which
    // HasSelection treats as no selection. The limits are not applied here but in the next
    // ProcessKey.
    caret_ = static_cast<int>(text_.size());
    anchor_ = 0;
    if (keepScroll) {
        firstVisible_ = 0;
    } else {
        Scroll(kCoarseScroll);
    }
    Invalidate();
}

void EditWidget::SetFont(const Font* font, const Font* extraFont) {
    // A null font leaves font_ empty, and MeasureFont then makes the system font when it is next
    // needed. Earlier extra fonts are dropped in either case.
    font_ = font ? font->Duplicate() : nullptr;
    extraFonts_.clear();
    if (extraFont) {
        AddExtraFont(*extraFont, -1);
    }
    Invalidate();
}

void EditWidget::AddExtraFont(const Font& font, int widthLimit) {
    extraFonts_.emplace_back(font.Duplicate(), widthLimit);
}

void EditWidget::SetColor(int index, const Color& color) {
    if (index >= 0 && index < static_cast<int>(colors_.size())) {
        colors_[static_cast<size_t>(index)] = color;
        Invalidate();
    }
}

Font* EditWidget::MeasureFont() {
    if (!font_) {
        font_ = std::make_unique<SysFont>("Arial Unicode MS", 10);
    }
    return font_.get();
}

// Out-of-range positions are clamped, and an end before the start measures as 0. Paint relies on
// this for a caret or anchor scrolled off to the left.
int EditWidget::ShownWidth(int from, int to) {
    std::string shown = ShownText();
    int length = static_cast<int>(shown.size());
    from = std::clamp(from, 0, length);
    to = std::clamp(to, from, length);
    return static_cast<int>(MeasureFont()->StringWidth(
        std::string_view(shown).substr(static_cast<size_t>(from), static_cast<size_t>(to - from))));
}

bool EditWidget::IsKeyDown(int key) const {
    return Manager() && Manager()->IsKeyDown(key);
}

// Brings the caret into view, moving the first visible character by step positions at a time. The
// caret must not be negative: firstVisible_ stops at 0, so the first loop would not end.
void EditWidget::Scroll(int step) {
    while (caret_ < firstVisible_) {
        firstVisible_ = std::max(0, firstVisible_ - step);
        Invalidate();
    }
    int last = std::max(0, static_cast<int>(text_.size()) - 1);
    // The 8 pixels are the 4-pixel margins on both sides. Take width 108, thirty 10-pixel
    // characters and the caret at 30: from 0, a step of 1 stops at 21, where 90 pixels remain,
    // while a step of 10 passes 10 and 20 and is held at 29, the last character.
    while (Width() >= 9 && firstVisible_ < last &&
           ShownWidth(0, caret_) - ShownWidth(0, firstVisible_) >= Width() - 8) {
        firstVisible_ = std::min(last, firstVisible_ + step);
        Invalidate();
    }
}

// The last character whose middle lies left of x decides, the 5 covering the text's 4-pixel inset
// plus one. With 10-pixel characters and no scrolling the thresholds are 10, 20, 30, so x = 19
// gives 1 and x = 20 gives 2.
int EditWidget::CaretFromPoint(int x) {
    int length = static_cast<int>(text_.size());
    int result = 0;
    for (int i = firstVisible_; i < length; ++i) {
        int w1 = ShownWidth(firstVisible_, i);
        int w2 = ShownWidth(firstVisible_, i + 1);
        if (x >= (w1 + w2) / 2 + 5) {
            result = i + 1;
        }
    }
    return result;
}

// In "foo bar" with the caret at 1 the walks give 0 and 3, and the space makes the end 4. Between
// two separators neither walk moves, and just the following character is selected.
void EditWidget::SelectWord() {
    int length = static_cast<int>(text_.size());
    int start = std::clamp(caret_, 0, length);
    while (start > 0 && IsWordCharacter(text_[static_cast<size_t>(start - 1)])) {
        --start;
    }
    int end = std::clamp(caret_, 0, length);
    while (end < length && IsWordCharacter(text_[static_cast<size_t>(end)])) {
        ++end;
    }
    // The character after the word (its space) is taken along, as word selection does elsewhere.
    if (end < length) {
        ++end;
    }
    anchor_ = start;
    caret_ = end;
}

// Call this only when HasSelection() is true. With the anchor at -1 the range would be clamped to
// start at 0, and everything before the caret would be erased.
void EditWidget::DeleteSelection() {
    int from = std::min(anchor_, caret_);
    int to = std::max(anchor_, caret_);
    from = std::clamp(from, 0, static_cast<int>(text_.size()));
    to = std::clamp(to, from, static_cast<int>(text_.size()));
    text_.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
    caret_ = from;
    anchor_ = -1;
}

// The caret stays where it was; callers advance it by the inserted length.
void EditWidget::InsertAt(int position, const std::string& text) {
    position = std::clamp(position, 0, static_cast<int>(text_.size()));
    text_.insert(static_cast<size_t>(position), text);
}

// Cuts from the end of the text, wherever the caret is, first to the character count and then
// until it fits the pixel limit of each font. A negative limit means none. Caret and anchor may
// end up past the new end, so ProcessKey clamps them afterwards.
void EditWidget::LimitText() {
    if (maxCharacters_ >= 0 && static_cast<int>(text_.size()) > maxCharacters_) {
        text_.resize(static_cast<size_t>(maxCharacters_));
    }
    auto shorten = [this](Font& font, int limit) {
        if (limit < 0) {
            return;
        }
        while (!text_.empty() && font.StringWidth(ShownText()) > static_cast<float>(limit)) {
            text_.pop_back();
        }
    };
    shorten(*MeasureFont(), maxPixelWidth_);
    for (auto& [font, limit] : extraFonts_) {
        shorten(*font, limit == -1 ? maxPixelWidth_ : limit);
    }
}

void EditWidget::RestartBlink() {
    blinkCounter_ = 0;
    caretShown_ = true;
}

// Each branch below edits the state and sets two flags: clearAnchor drops the selection at the
// end, saveUndo stores the state from before the edit. The common tail then limits, clamps,
// scrolls and consults the listener.
void EditWidget::ProcessKey(int key, unsigned char character) {
    if (key == kKeyShift || key == kKeyCtrl) {
        return;
    }
    bool shift = IsKeyDown(kKeyShift);
    bool ctrl = IsKeyDown(kKeyCtrl);
    bool clearAnchor = !shift;
    bool saveUndo = false;
    // The first Shift movement fixes the selection's other end at the caret before it moves; later
    // ones keep that anchor and extend the selection.
    if (shift && anchor_ == -1) {
        anchor_ = caret_;
    }
    const std::string oldText = text_;
    const int oldCaret = caret_;
    const int oldAnchor = anchor_;
    const int length = static_cast<int>(text_.size());

    if (character == kCopy || character == kCut) {
        if (HasSelection()) {
            int from = std::clamp(std::min(anchor_, caret_), 0, length);
            int to = std::clamp(std::max(anchor_, caret_), from, length);
            // The shown text is copied, so a masked field puts mask characters on the clipboard
            // and not its content.
            environment_.SetClipboardText(
                ShownText().substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
            if (character == kCut) {
                DeleteSelection();
                saveUndo = true;
            }
        }
        // Copying leaves the selection standing.
        clearAnchor = character == kCut;
    } else if (character == kPaste) {
        std::string pasted = environment_.ClipboardText();
        // Only the first line is pasted, since the field holds one line. Characters without a
        // width in the font, or refused by the listener, are then dropped one by one.
        size_t lineEnd = pasted.find_first_of("\r\n");
        if (lineEnd != std::string::npos) {
            pasted.resize(lineEnd);
        }
        std::string kept;
        for (char c : pasted) {
            auto byte = static_cast<unsigned char>(c);
            if (MeasureFont()->CharWidth(c) > 0 && listener_.AllowCharacter(Id(), byte)) {
                kept += c;
            }
        }
        if (HasSelection()) {
            DeleteSelection();
        }
        InsertAt(caret_, kept);
        caret_ += static_cast<int>(kept.size());
        anchor_ = -1;
        saveUndo = true;
    } else if (character == kUndo) {
        // Swapping instead of copying makes a second undo bring back what the first one took away.
        // The anchor comes from the stored state, so it must not be cleared.
        std::swap(text_, undoText_);
        std::swap(caret_, undoCaret_);
        std::swap(anchor_, undoAnchor_);
        lastEditPosition_ = -1;
        clearAnchor = false;
    } else {
        switch (key) {
            case kKeyBackspace:
                if (!text_.empty()) {
                    if (HasSelection()) {
                        DeleteSelection();
                    } else if (caret_ > 0 && caret_ <= length) {
                        text_.erase(static_cast<size_t>(caret_ - 1), 1);
                        --caret_;
                    }
                    anchor_ = -1;
                    // A run of backspaces shares one undo state. At caret 5 this stores 3; the
                    // next backspace starts at 4, which is 3 + 1, so nothing new is saved and undo
                    // returns to the text before the run.
                    saveUndo = oldCaret != lastEditPosition_ + 1;
                    lastEditPosition_ = oldCaret - 2;
                }
                break;
            case kKeyEnter:
                listener_.EditTextEntered(Id(), text_);
                break;
            case kKeyEnd:
                caret_ = length;
                break;
            case kKeyHome:
                caret_ = 0;
                break;
            case kKeyLeft:
                if (ctrl) {
                    caret_ = std::clamp(caret_, 0, length);
                    // Separators are passed first, then the word, which ends at the start of the
                    // previous word: in "foo bar" position 4 goes to 3 and then to 0.
                    while (caret_ > 0 && !IsWordCharacter(text_[static_cast<size_t>(caret_ - 1)])) {
                        --caret_;
                    }
                    while (caret_ > 0 && IsWordCharacter(text_[static_cast<size_t>(caret_ - 1)])) {
                        --caret_;
                    }
                } else if (!shift && HasSelection()) {
                    caret_ = std::min(caret_, anchor_);
                } else {
                    // This may give -1 at the start of the text, and Right may pass the end; the
                    // clamp after the switch corrects both before Scroll runs.
                    --caret_;
                }
                break;
            case kKeyRight: {
                bool selected = HasSelection();
                if (ctrl) {
                    int c = std::clamp(caret_, 0, length);
                    while (c < length && IsWordCharacter(text_[static_cast<size_t>(c)])) {
                        ++c;
                    }
                    while (c < length && !IsWordCharacter(text_[static_cast<size_t>(c)])) {
                        ++c;
                    }
                    // The step below lands on the start of the next word.
                    caret_ = c - 1;
                }
                if (shift || !selected) {
                    ++caret_;
                } else {
                    caret_ = std::max(caret_, anchor_);
                }
                break;
            }
            case kKeyDelete:
                if (!text_.empty()) {
                    if (HasSelection()) {
                        DeleteSelection();
                    } else if (caret_ >= 0 && caret_ < length) {
                        text_.erase(static_cast<size_t>(caret_), 1);
                    }
                    // Delete leaves the caret in place, so repeated deletes at one position form a
                    // single undo step.
                    saveUndo = caret_ != lastEditPosition_;
                    lastEditPosition_ = caret_;
                }
                break;
            default:
                // Control characters stop here. Backspace and Enter typed as characters come with
                // key 0, miss their cases above and do nothing; unhandled keys come with character
                // 0 and leave the selection alone.
                if (character > 31 && MeasureFont()->CharWidth(static_cast<char>(character)) > 0 &&
                    listener_.AllowCharacter(Id(), character)) {
                    bool hadSelection = HasSelection();
                    if (hadSelection) {
                        DeleteSelection();
                    }
                    InsertAt(caret_, std::string(1, static_cast<char>(character)));
                    // Typing on from the last position continues the same undo step: a character
                    // at 5 stores 5, and the next one at 6 matches. Replacing a selection starts a
                    // new step, as the selected text would otherwise be lost to undo.
                    saveUndo = hadSelection || caret_ != lastEditPosition_ + 1;
                    lastEditPosition_ = caret_;
                    ++caret_;
                    anchor_ = -1;
                    // Scrolling by single characters here keeps the view steady while typing; the
                    // coarse call below then normally finds the caret in view already.
                    Scroll(kFineScroll);
                } else {
                    clearAnchor = false;
                }
                break;
        }
    }

    LimitText();
    const int newLength = static_cast<int>(text_.size());
    caret_ = std::clamp(caret_, 0, newLength);
    if (anchor_ > newLength) {
        anchor_ = newLength;
    }
    if (caret_ != oldCaret) {
        RestartBlink();
    }
    Scroll(kCoarseScroll);
    if (clearAnchor || anchor_ == caret_) {
        anchor_ = -1;
    }
    // The listener judges the finished text, after the limits. A refusal restores text, caret and
    // anchor, so even a mere caret movement is taken back. The undo state is replaced only once
    // the text is accepted.
    if (!listener_.AllowText(Id(), text_)) {
        text_ = oldText;
        caret_ = oldCaret;
        anchor_ = oldAnchor;
        Scroll(kCoarseScroll);
    } else if (saveUndo) {
        undoText_ = oldText;
        undoCaret_ = oldCaret;
        undoAnchor_ = oldAnchor;
    }
    Invalidate();
}

void EditWidget::OnKeyPressed(int key) {
    // Letters arrive as typed characters.
    if (key >= 65 && key <= 89) {
        return;
    }
    if (listener_.AllowKey(Id(), key)) {
        ProcessKey(key, 0);
    }
    DynamicWidget::OnKeyPressed(key);
}

void EditWidget::OnCharTyped(unsigned char character) {
    ProcessKey(0, character);
}

void EditWidget::OnButtonPressed(int x, int y, int button, int clicks) {
    anchor_ = -1;
    caret_ = CaretFromPoint(x);
    if (clicks > 1) {
        // Dragging before the release can move the caret and spoil the word selection, so the
        // release selects the word again at its own position.
        wordSelectPending_ = true;
        SelectWord();
    }
    Invalidate();
    Scroll(kFineScroll);
}

void EditWidget::OnPointerDragged(int x, int y) {
    // The first drag step turns the press position into the anchor; later steps move only the
    // caret.
    if (anchor_ == -1) {
        anchor_ = caret_;
    }
    caret_ = CaretFromPoint(x);
    Invalidate();
    Scroll(kFineScroll);
}

void EditWidget::OnButtonReleased(int x, int y, int button, int clicks) {
    // A drag that returned to its starting point selects nothing.
    if (anchor_ == caret_) {
        anchor_ = -1;
    }
    if (wordSelectPending_) {
        anchor_ = -1;
        caret_ = CaretFromPoint(x);
        SelectWord();
        wordSelectPending_ = false;
    }
    Invalidate();
}

void EditWidget::OnPointerEntered() {
    environment_.SetCursorKind(kCursorText);
    DynamicWidget::OnPointerEntered();
}

void EditWidget::OnPointerLeft() {
    environment_.SetCursorKind(kCursorPointer);
    DynamicWidget::OnPointerLeft();
}

void EditWidget::OnFocusGained() {
    // The caret appears at once instead of waiting for the blink period.
    RestartBlink();
    listener_.EditFocusGained(this);
    Invalidate();
}

void EditWidget::OnFocusLost() {
    listener_.EditFocusLost(this);
    caretShown_ = false;
    Invalidate();
}

void EditWidget::Tick() {
    DynamicWidget::Tick();
    if (!HasFocus()) {
        return;
    }
    // The comparison is strict, so with the default period of 40 the caret toggles on every 41st
    // tick.
    if (++blinkCounter_ > blinkPeriod_) {
        caretShown_ = !caretShown_;
        blinkCounter_ = 0;
        Invalidate();
    }
}

void EditWidget::Paint(Graphics& g) {
    Font* font = MeasureFont();
    const float width = static_cast<float>(Width());
    const float height = static_cast<float>(Height());
    Graphics out = g;
    out.SetFont(font);
    out.SetColor(colors_[kBackground]);
    out.FillRect(0, 0, width, height);

    std::string shown = ShownText();
    std::string visible = firstVisible_ < static_cast<int>(shown.size())
                              ? shown.substr(static_cast<size_t>(firstVisible_))
                              : std::string();
    const float lineTop = (height - font->LineSpacing()) * 0.5f;
    const float baseline = lineTop + font->Ascent();
    {
        Graphics text = out;
        text.ClipRect(0, 0, width, height);
        text.SetColor(colors_[kText]);
        text.DrawString(visible, 4, baseline);
    }
    if (HasFocus()) {
        // Positions outside the view are held at its edges: in a widget 100 wide the result lies
        // between 4 and 96.
        auto xOf = [&](int index) {
            return std::clamp(ShownWidth(firstVisible_, index), 0, std::max(0, Width() - 8)) + 4;
        };
        int caretX = xOf(caret_);
        int left = caretX;
        int right = caretX;
        if (HasSelection()) {
            int anchorX = xOf(anchor_);
            left = std::min(caretX, anchorX);
            right = std::max(caretX, anchorX);
        } else if (caretShown_) {
            right = caretX + 2;
        }
        // Selection and caret share this path, the caret being a band two pixels wide. The whole
        // visible string is drawn again, clipped to the band, so the recoloured glyphs lie exactly
        // over the first ones and one cut by the edge shows both colours.
        if (right > left) {
            Graphics marked = out;
            marked.ClipRect(static_cast<float>(left), lineTop, static_cast<float>(right - left),
                            font->LineSpacing());
            marked.SetColor(colors_[kSelection]);
            marked.FillRect(static_cast<float>(left), lineTop, static_cast<float>(right - left),
                            font->LineSpacing());
            marked.SetColor(colors_[kSelectedText]);
            marked.DrawString(visible, 4, baseline);
        }
    }
    out.SetColor(colors_[kFrame]);
    out.DrawRect(0, 0, width, height);
}

} // namespace zintra
