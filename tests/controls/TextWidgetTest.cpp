/*
 * Checks how text is measured, placed and drawn by labels, by labels computed from an expression,
 * by counters that run towards a target number, and by text images with an optional nine-piece
 * frame. The tests compare layout results with the draws that the fake fonts and a draw log
 * record, so each expected position can be worked out from the character size. CounterTest and
 * TextImageTest extend the same fixture with a shared target number and with the frame's pieces.
 */
#include "support/ControlTestSupport.h"

#include "controls/ExpressionTextWidget.h"
#include "controls/NumericalTextWidget.h"
#include "controls/TextImage.h"
#include "controls/TextLabel.h"
#include "expr/PropertyReference.h"
#include "gfx/Graphics.h"

namespace zintra::test {
namespace {

// The fonts share one draw log, and PaintAlone empties it before painting, so Drawn() afterwards
// holds the draws of that single paint. The blits and fills go to a local log that is thrown away.
class TextWidgetTest : public ControlFixture {
protected:
    TextWidgetTest() : font(fonts.Add("label")) {}
    const std::vector<FakeFont::Drawn>& Drawn() { return *fonts.drawn; }
    void PaintAlone(Widget& widget) {
        fonts.drawn->clear();
        DrawLog target;
        Graphics g(&target);
        widget.Paint(g);
    }

    // Refers to an entry of the base fixture's font collection, which is built before this member
    // and outlives it.
    FakeFont& font;
};

// The font: 10 per character, ascent 8, one line 12 high.
TEST_F(TextWidgetTest, LabelPositionIsTheAnchorOfTheBlock) {
    struct Case {
        int horizontal;
        int vertical;
        int drawX;
        int drawY;
    };
    // The text is 50 by 12. Centring moves it left by 25 and up by 6, and drawY adds the ascent:
    // -6 + 8 = 2. Bottom alignment gives -12 + 8 = -4. The label's own position, 200 and 100, does
    // not appear because drawing is relative to the widget.
    const Case cases[] = {{-1, -1, 0, 8}, {0, 0, -25, 2}, {1, 1, -50, -4}, {1, -1, -50, 8}};
    for (const Case& c : cases) {
        TextLabel label("abcde", 200, 100, "label", 0, c.horizontal, c.horizontal, c.vertical);
        EXPECT_EQ(label.TextWidth(), 50);
        EXPECT_EQ(label.TextHeight(), 12);
        EXPECT_EQ(label.DrawX(), c.drawX) << c.horizontal << "," << c.vertical;
        EXPECT_EQ(label.DrawY(), c.drawY) << c.horizontal << "," << c.vertical;
        PaintAlone(label);
        ASSERT_EQ(Drawn().size(), 1u);
        EXPECT_EQ(Drawn()[0].x, c.drawX) << "the block starts at the anchor";
        EXPECT_EQ(Drawn()[0].y, c.drawY) << "first baseline";
    }
}

TEST_F(TextWidgetTest, LabelAlignsLinesInsideTheBlock) {
    struct Case {
        int justification;
        float firstX;
        float secondX;
    };
    // "aa" is 20 wide, "bbbb" 40: the block is 40 wide.
    for (Case c : {Case{-1, 0, 0}, Case{0, 10, 0}, Case{1, 20, 0}}) {
        // At 70 wide on one line, "aa bbbb" does not fit in 50 and breaks at the space.
        // Justification then moves only the shorter line: the 20 pixels left over in the block are
        // split in half for 0 and put in front for 1.
        TextLabel label("aa bbbb", 0, 0, "label", 50, c.justification, -1, -1);
        EXPECT_EQ(label.TextWidth(), 40);
        EXPECT_EQ(label.TextHeight(), 24);
        PaintAlone(label);
        ASSERT_EQ(Drawn().size(), 2u);
        EXPECT_EQ(Drawn()[0].text, "aa");
        EXPECT_EQ(Drawn()[0].x, c.firstX) << c.justification;
        EXPECT_EQ(Drawn()[1].x, c.secondX) << c.justification;
        // The second baseline is one line height below the first: 8 + 12.
        EXPECT_EQ(Drawn()[1].y, 20);
    }
}

TEST_F(TextWidgetTest, LabelRelaysOutOnChanges) {
    // Added but not used at first, so the last step can switch from a missing font back to a known
    // one.
    fonts.Add("wide");
    TextLabel label("ab", 0, 0, "label", 0, -1, 1, 1);
    label.SetText("abcd");
    // Right-aligned, the four characters end at the origin, so the draw position has to follow the
    // new width.
    EXPECT_EQ(label.DrawX(), -40);
    label.SetFont("unknown");
    EXPECT_EQ(label.GetFont(), nullptr);
    EXPECT_EQ(label.TextWidth(), 0);
    PaintAlone(label);
    EXPECT_TRUE(Drawn().empty()) << "no font, nothing drawn";
    label.SetFont("wide");
    // The text outlives the spell without a font: "abcd" is measured again as soon as a font is
    // found.
    EXPECT_EQ(label.TextWidth(), 40);
}

TEST_F(TextWidgetTest, LabelHitsOnlyItsBlock) {
    TextLabel label("abcde", 0, 0, "label", 0, -1, 0, -1);
    struct Case {
        float x;
        float y;
        bool hit;
    };
    // The block spans -25 up to but not including 25, and 0 up to but not including 12, so the
    // left and top edges hit while the right and bottom edges miss.
    for (Case c : {Case{-25, 0, true}, Case{24, 11, true}, Case{25, 5, false}, Case{-26, 5, false},
                   Case{0, 12, false}, Case{0, -1, false}}) {
        EXPECT_EQ(label.HitsPoint(c.x, c.y), c.hit) << c.x << "," << c.y;
    }
}

TEST_F(TextWidgetTest, LabelDrawsInTheWidgetColour) {
    TextLabel label("a", 0, 0, "label", 0, -1, -1, -1);
    label.SetProperty("opacity", 0.5f);
    label.SetProperty("green", 0.0f);
    PaintAlone(label);
    ASSERT_EQ(Drawn().size(), 1u);
    // Opacity scales the colour channels as well as alpha: full red at 0.5 is 127.5, hence the
    // tolerance of 1 for rounding.
    EXPECT_NEAR(Drawn()[0].color.red, 128, 1);
    EXPECT_EQ(Drawn()[0].color.green, 0);
    EXPECT_NEAR(Drawn()[0].color.alpha, 128, 1);
    // Red 4.0 at opacity 0.5 comes to 2.0, twice full brightness, and two draws are expected for
    // it.
    label.SetProperty("red", 4.0f);
    PaintAlone(label);
    EXPECT_EQ(Drawn().size(), 2u) << "brighter than white: additive passes";
}

TEST_F(TextWidgetTest, ExpressionLabelFollowsItsVariables) {
    VariableMap variables{{"score", Value::Int(3)}};
    auto* label = new ExpressionTextWidget(scriptHost, "score * 2", "label", variables, 0, 0, 0, -1, 1, -1);
    root->AttachChild(label);
    // The expression is already evaluated before the first tick.
    EXPECT_EQ(label->Text(), "6");
    variables["score"] = Value::Int(100);
    Ticks(1);
    EXPECT_EQ(label->Text(), "6") << "a private copy of the variables";
    // Variables() gives access to the label's own map, so this change reaches the expression while
    // the one above did not.
    label->Variables()["score"] = Value::Int(50);
    Ticks(1);
    EXPECT_EQ(label->Text(), "100") << "the first frame after the change";
    // "100" is 30 wide and right-aligned, so the layout has followed the longer text too.
    EXPECT_EQ(label->DrawX(), -30);
}

class CounterTest : public TextWidgetTest {
protected:
    NumericalTextWidget* AddCounter(int step, int delay, const std::string& format = "%d") {
        // The counter reads the fixture's target through this reference, so a test changes the
        // goal just by assigning to it, and several counters can chase the same number.
        auto* counter = new NumericalTextWidget(environment, 0, 0, PropertyReference::ForInt(&target), 1,
                                                "label", format, step, delay);
        // Sound 1 marks a step up and sound 2 a step down, which lets CountSounds tell the
        // directions apart.
        counter->SetSounds(1, 2);
        root->AttachChild(counter);
        return counter;
    }
    int CountSounds(int id) {
        return static_cast<int>(std::count(environment.sounds.begin(), environment.sounds.end(), id));
    }

    int target = 0;
};

TEST_F(CounterTest, StepGrowsTenfoldWhileFarAway) {
    NumericalTextWidget* counter = AddCounter(1, 0);
    EXPECT_EQ(counter->Height(), 12);
    target = 250;
    std::vector<int> moves;
    int previous = counter->DisplayedValue();
    // The cap on moves ends the loop if the counter ever stops short of the target.
    while (counter->DisplayedValue() != target && moves.size() < 500) {
        Ticks(1);
        moves.push_back(counter->DisplayedValue() - previous);
        previous = counter->DisplayedValue();
    }
    // From 250 the distance reaches 100 after 15 moves, which still earns a step of ten. The 16th
    // leaves 90, covered in single steps: 16 * 10 + 90 = 250, in 106 moves and as many sounds.
    std::vector<int> expected(16, 10); // until the distance is below 100
    expected.insert(expected.end(), 90, 1);
    EXPECT_EQ(moves, expected);
    EXPECT_EQ(CountSounds(1), 106);
    EXPECT_EQ(counter->Text(), "250");
    environment.sounds.clear();
    Ticks(20);
    EXPECT_TRUE(environment.sounds.empty()) << "an unchanged target is silent";
    EXPECT_FALSE(counter->IsCounting());
    target = 247;
    // Three of the five ticks are needed. The spare two show that the counter stops at its target.
    Ticks(5);
    EXPECT_EQ(CountSounds(2), 3);
    EXPECT_EQ(counter->DisplayedValue(), 247);
}

TEST_F(CounterTest, DelayAndJumps) {
    NumericalTextWidget* slow = AddCounter(2, 3);
    // A step of 0 means going straight to the target, without counting or sound.
    NumericalTextWidget* jumping = AddCounter(0, 0);
    target = 9;
    Ticks(2);
    EXPECT_EQ(slow->DisplayedValue(), 0);
    EXPECT_EQ(jumping->DisplayedValue(), 9);
    Ticks(1);
    EXPECT_EQ(slow->DisplayedValue(), 2);
    // With a delay of 3 the slow counter moves on every third tick, so after 12 ticks it has made
    // four moves of 2.
    Ticks(9);
    EXPECT_EQ(slow->DisplayedValue(), 8);
    Ticks(3);
    // Only 1 is left at 8, so the fifth move is shortened from 2 to 1.
    EXPECT_EQ(slow->DisplayedValue(), 9) << "the last step does not pass the target";
    EXPECT_EQ(CountSounds(1), 5) << "the jump plays nothing";
}

TEST_F(CounterTest, FormatsOnlyWithOneIntConversion) {
    target = 42;
    struct Case {
        const char* format;
        const char* text;
    };
    // A format is used only if it takes exactly one int; otherwise the plain number is shown. In
    // printf terms "%s" and "%n" expect pointers, while "%d%d" and "%*d" expect a second int, so
    // none of them fits the single value. "%%" takes no argument and is accepted.
    for (Case c : {Case{"%05d", "00042"}, Case{"%d%%", "42%"}, Case{"x%+d", "x+42"}, Case{"%s", "42"},
                   Case{"%d%d", "42"}, Case{"%n", "42"}, Case{"%*d", "42"}, Case{"plain", "42"}}) {
        NumericalTextWidget counter(environment, 0, 0, PropertyReference::ForInt(&target), 1, "label",
                                    c.format, 1, 0);
        // The text is right without a tick: a new counter starts at its target's current value
        // instead of running up from 0.
        EXPECT_EQ(counter.Text(), c.text) << c.format;
    }
}

TEST_F(CounterTest, DrawsFromItsOriginWithTheJustification) {
    target = 123;
    NumericalTextWidget* counter = AddCounter(1, 0);
    PaintAlone(*counter);
    ASSERT_EQ(Drawn().size(), 1u);
    EXPECT_EQ(Drawn()[0].x, -30) << "right-justified: ends at the origin";
    EXPECT_EQ(Drawn()[0].y, 8);
}

class TextImageTest : public TextWidgetTest {
protected:
    // Named "box_lt" ... "box_rb": left pieces 6 wide, right 7, top row 5 high, bottom row 3.
    TextImageFrame Box() {
        const int widths[3] = {6, 1, 7};
        const int heights[3] = {5, 1, 3};
        const char columns[] = "lcr";
        const char rows[] = "tcb";
        for (int column = 0; column < 3; ++column) {
            for (int row = 0; row < 3; ++row) {
                std::string name = std::string("box_") + columns[column] + rows[row];
                images[name] = MakeImage(name, widths[column], heights[row]);
            }
        }
        // The lookup answers null for a name that is not in the map.
        return FindTextImageFrame("box", [this](const std::string& name) -> Image* {
            auto found = images.find(name);
            return found != images.end() ? found->second.get() : nullptr;
        });
    }
    std::map<std::string, std::unique_ptr<ImageSurface>> images;
};

TEST_F(TextImageTest, WithoutFrameTheTextStartsAtThePosition) {
    TextImageRequest request;
    request.text = "abcdefghij";
    request.x = 300;
    request.y = 200;
    TextImageLayout layout = LayoutTextImage(request, &font, TextImageFrame());
    // 100 of text plus 8 on each side. The height is 12 plus 4 above and below.
    EXPECT_EQ(layout.imageWidth, 116);
    EXPECT_EQ(layout.imageHeight, 20);
    EXPECT_EQ(layout.x0, 300);
    EXPECT_EQ(layout.y0, 196) << "4 above y";
    fonts.drawn->clear();
    DrawLog target;
    Graphics g(&target);
    DrawTextImage(g, request, layout, &font, TextImageFrame());
    ASSERT_EQ(Drawn().size(), 1u);
    EXPECT_EQ(Drawn()[0].x, 8);
    EXPECT_EQ(Drawn()[0].y, 12) << "top 4, baseline one ascent lower";

    struct Case {
        int align;
        int valign;
        int x0;
        int y0;
    };
    // Centring moves the image by half its size, 300 - 58 and 196 - 10; the far alignment moves it
    // by all of it, 300 - 116 and 196 - 20.
    for (Case c : {Case{0, 0, 242, 186}, Case{1, 1, 184, 176}}) {
        request.align = c.align;
        request.valign = c.valign;
        layout = LayoutTextImage(request, &font, TextImageFrame());
        EXPECT_EQ(layout.x0, c.x0) << c.align;
        EXPECT_EQ(layout.y0, c.y0) << c.valign;
    }
}

TEST_F(TextImageTest, SizesWithoutText) {
    TextImageRequest request;
    TextImageLayout layout = LayoutTextImage(request, &font, TextImageFrame());
    // With neither text nor a size the image falls back to 64 by 64.
    EXPECT_EQ(layout.imageWidth, 64);
    EXPECT_EQ(layout.imageHeight, 64);
    request.hasWidth = true;
    request.width = 90;
    request.height = 30;
    layout = LayoutTextImage(request, &font, Box());
    // The given width is taken as it is, while the height grows by the frame's rows: 30 + 5 + 3.
    EXPECT_EQ(layout.imageWidth, 90);
    EXPECT_EQ(layout.imageHeight, 38) << "with the top and bottom rows of the frame";
}

TEST_F(TextImageTest, FrameFollowsTheGivenHeightAndIsCutByTheImage) {
    TextImageRequest request;
    request.text = "abc";
    request.textbox = "box";
    request.height = 50;
    request.paddingBottom = 2;
    request.textDy = 1;
    TextImageFrame frame = Box();
    TextImageLayout layout = LayoutTextImage(request, &font, frame);
    EXPECT_EQ(layout.imageWidth, 43) << "30 of text and the side pieces";
    EXPECT_EQ(layout.imageHeight, 22) << "12 of text, padding 2 and the rows of 5 and 3";
    // The frame keeps the requested 50 although the image is only 22 high, so its lower part lies
    // outside the image.
    EXPECT_EQ(layout.frameHeight, 50);
    fonts.drawn->clear();
    DrawLog target;
    Graphics g(&target);
    DrawTextImage(g, request, layout, &font, frame);
    std::map<std::string, FRect> placed;
    for (const DrawLog::Blit& blit : target.blits) {
        // Keyed by piece name, so the checks below do not depend on the order in which the pieces
        // are drawn.
        placed[blit.image] = blit.dest;
    }
    EXPECT_EQ(placed["box_lt"], (FRect{0, 0, 6, 5}));
    // The middle row takes what the other two leave: 50 - 5 - 3 = 42. The centre column is as wide
    // as the text, which puts the right column at 6 + 30 = 36.
    EXPECT_EQ(placed["box_lc"], (FRect{0, 5, 6, 42}));
    EXPECT_EQ(placed["box_lb"], (FRect{0, 47, 6, 3}));
    EXPECT_EQ(placed["box_ct"], (FRect{6, 0, 30, 5}));
    EXPECT_EQ(placed["box_cc"], (FRect{6, 5, 30, 42}));
    EXPECT_EQ(placed["box_cb"], (FRect{6, 47, 30, 3}));
    EXPECT_EQ(placed["box_rt"], (FRect{36, 0, 7, 5}));
    EXPECT_EQ(placed["box_rb"], (FRect{36, 47, 7, 3}));
    ASSERT_EQ(Drawn().size(), 1u);
    EXPECT_EQ(Drawn()[0].x, 6);
    // Top row 5, ascent 8 and text offset 1.
    EXPECT_EQ(Drawn()[0].y, 14) << "below the top row, moved by the text offset";
}

TEST_F(TextImageTest, CentredBoxShrinksToOneLineOfText) {
    TextImageRequest request;
    request.text = "ab";
    request.textbox = "box";
    request.forceWidth = true;
    request.width = 100;
    request.align = 0;
    TextImageFrame frame = Box();
    TextImageLayout layout = LayoutTextImage(request, &font, frame);
    // The forced width counts the inside only, and the side pieces come on top: 100 + 6 + 7.
    EXPECT_EQ(layout.imageWidth, 113);
    DrawLog target;
    Graphics g(&target);
    // Cleared between layout and drawing: the image stays 113 wide, while the box is drawn only as
    // wide as its text needs.
    request.forceWidth = false;
    DrawTextImage(g, request, layout, &font, frame);
    std::map<std::string, FRect> placed;
    for (const DrawLog::Blit& blit : target.blits) {
        placed[blit.image] = blit.dest;
    }
    // The box is 20 + 13 wide, centred in the 113 wide image: its left edge at 56 - 16.
    EXPECT_EQ(placed["box_lt"].x, 40);
    EXPECT_EQ(placed["box_ct"], (FRect{46, 0, 20, 5}));
    EXPECT_EQ(placed["box_rt"].x, 66);
}

TEST_F(TextImageTest, NoImageNoWidget) {
    TextImageRequest request;
    request.text = "abc";
    // A factory that returns null and an empty factory both have to end in a null result.
    EXPECT_EQ(RenderTextImage(request, &font, TextImageFrame(), [](int, int) { return nullptr; }), nullptr);
    EXPECT_EQ(RenderTextImage(request, &font, TextImageFrame(), nullptr), nullptr);
    // Any margin added to this width goes beyond the int range, and so does subtracting it from
    // this x, as right alignment would.
    request.width = 2147483647;
    request.forceWidth = true;
    request.align = 1;
    request.x = -2147483647;
    bool asked = false;
    auto make = [&](int, int) {
        asked = true;
        return std::unique_ptr<ImageSurface>();
    };
    EXPECT_EQ(RenderTextImage(request, &font, TextImageFrame(), make), nullptr);
    // The size has to be rejected before the factory runs. The null result alone would not prove
    // that, because this factory returns null as well.
    EXPECT_FALSE(asked) << "too large an image is not even asked for";
}

} // namespace
} // namespace zintra::test
