/*
 * Drives a button with simulated pointer input and checks what comes out: lines printed by its
 * event scripts, sound numbers, listener events, visual state and drawn text. The usual path is
 * AddButton, pointer calls on manager, Ticks to let queued scripts run, then a comparison with
 * what the fixture recorded. Listener events and sounds pile up in root and environment during a
 * test, so cases clear them before the step they measure. Later cases cover construction size,
 * label drawing, a hyperlink and the game's button factories.
 */
#include "support/ControlTestSupport.h"

#include "controls/ButtonWidget.h"
#include "controls/HyperlinkWidget.h"
#include "game/screens/MyGameApp.h"
#include "gfx/Graphics.h"
#include "widgets/WidgetFlags.h"

namespace zintra::test {
namespace {

// A button from AddButton covers x 10 to 110 and y 10 to 50, so the cases use (20, 20) as a point
// on it and (300, 300) as a point off it.
class ButtonTest : public ControlFixture {
protected:
    // A 100 x 40 button at (10, 10) under the listening root.
    ButtonWidget* AddButton(const std::string& templateName, const std::string& label = "") {
        auto* button = new ButtonWidget(environment, 10, 10, templateName, label, false);
        // The constructor sizes a button from its image or label. With neither it would be 0 x 0
        // and the pointer could not hit it, so the size is set by hand.
        button->Resize(100, 40);
        root->AttachChild(button);
        return button;
    }
    Value Variable(ButtonWidget* button, const std::string& name) { return button->Variables()[name]; }
};

// Each case: which event definitions exist and what hovering prints.
struct EventCase {
    const char* label;
    const char* definitions;
    const char* templateName;
    // Each entry is "tick:text", so "0:own" means that own was printed at tick 0. An empty list
    // means that no script printed.
    Lines printed;
};

class ButtonEvents : public ButtonTest, public ::testing::WithParamInterface<EventCase> {};

// The script name tried first is the template name plus "_hover", then the shared "button_hover".
TEST_P(ButtonEvents, HoverRunsTheTemplateEventOrTheCommonOne) {
    const EventCase& c = GetParam();
    Define(c.definitions);
    AddButton(c.templateName);
    manager.PointerMoved(20, 20);
    Ticks(1);
    EXPECT_EQ(Printed(), c.printed) << c.label;
    // The listener hears the hover once whether or not a script was found.
    EXPECT_EQ(root->events, std::vector<std::string>{"entered"}) << c.label;
}

// The last row defines "_hover", the name that plain joining would give for an empty template.
// Neither it nor the common event may run there.
const EventCase kEventCases[] = {
    {"the template's own event wins",
     R"(<animation name="menubutton_hover"><print message="own"/></animation>
        <animation name="button_hover"><print message="common"/></animation>)",
     "menubutton",
     {"0:own"}},
    {"the common event stands in",
     R"(<animation name="button_hover"><print message="common"/></animation>)",
     "menubutton",
     {"0:common"}},
    {"neither: only the state and the listener",
     R"(<animation name="other_hover"><print message="other"/></animation>)",
     "menubutton",
     {}},
    {"an empty template runs nothing",
     R"(<animation name="button_hover"><print message="common"/></animation>
        <animation name="_hover"><print message="bare"/></animation>)",
     "",
     {}},
};

INSTANTIATE_TEST_SUITE_P(Table, ButtonEvents, ::testing::ValuesIn(kEventCases));

TEST_F(ButtonTest, EventsRunInOrderAfterWhatIsRunning) {
    // The init event comes from creating the button, so the definitions must be in place before
    // AddButton.
    Define(R"(<animation name="button_init"><print message="init"/><wait-for time="5"/></animation>
              <animation name="button_hover"><print message="hover"/><print message="mouse_over"/></animation>
              <animation name="button_down"><print message="down"/><print message="mouse_down"/></animation>
              <animation name="button_up"><print message="up"/><print message="mouse_down"/></animation>
              <animation name="button_leave"><print message="leave"/><print message="mouse_over"/></animation>)");
    // No definition starts with "any_", so the five common events stand in.
    AddButton("any");
    manager.PointerMoved(20, 20);
    Ticks(2);
    // Init printed at tick 0 and then waits 5 ticks, so after 2 ticks the hover is still queued.
    // Printed also empties the log, which is why the next check lists only newer lines.
    EXPECT_EQ(Printed(), (Lines{"0:init"})) << "the hover waits behind the running init script";
    Ticks(5);
    EXPECT_EQ(Printed(), (Lines{"5:hover", "5:1"}));
    // Press, release and leave all happen at tick 7 before another tick runs. Even so, the down
    // script prints 1 and the up script 0: each sees the variable as it stood at its own event,
    // not its final value.
    Click(kMouseLeft, 20, 20);
    manager.PointerMoved(300, 300);
    Ticks(1);
    EXPECT_EQ(Printed(), (Lines{"7:down", "7:1", "7:up", "7:0", "7:leave", "7:0"}));
}

TEST_F(ButtonTest, SoundsFollowPlaySoundsAndDisabled) {
    ButtonWidget* button = AddButton("b");
    manager.PointerMoved(20, 20);
    Click(kMouseLeft, 20, 20);
    // The release adds no sound of its own, so one hover and one click give two entries.
    EXPECT_EQ(environment.sounds, (std::vector<int>{7, 8})) << "hover, then press";
    environment.sounds.clear();
    manager.PointerMoved(300, 300);
    // Sounds are switched off while the pointer is away, so the next move is a fresh hover that
    // would otherwise play 7.
    button->SetPlaySounds(false);
    manager.PointerMoved(20, 20);
    Click(kMouseLeft, 20, 20);
    EXPECT_TRUE(environment.sounds.empty());
}

// An environment that only hears the script sound operation.
class ScriptSoundEnvironment : public RecordingEnvironment {
public:
    using RecordingEnvironment::RecordingEnvironment;
    void PlaySound(int soundId, double volume, int delay) override {
        // std::to_string writes a double with six decimals, hence "1.000000" in the expected text.
        played.push_back(std::to_string(soundId) + " " + std::to_string(volume) + " " +
                         std::to_string(delay));
    }
    std::vector<std::string> played;
};

TEST_F(ButtonTest, SoundsGoThroughTheSoundPlayerByDefault) {
    ScriptSoundEnvironment scriptSounds(scriptHost, table);
    auto* button = new ButtonWidget(scriptSounds, 10, 10, "b", "", false);
    button->Resize(100, 40);
    root->AttachChild(button);
    manager.PointerMoved(20, 20);
    EXPECT_EQ(scriptSounds.played, std::vector<std::string>{"7 1.000000 0"}) << "once, full volume";
    // The button was built on an environment local to this test, so it is detached and the pending
    // deletes are run while that environment still exists.
    button->RemoveFromParent();
    host.ProcessPendingDeletes();
}

TEST_F(ButtonTest, RightAndMiddleClicksDoNothing) {
    Define(R"(<animation name="button_down"><print message="'down'"/></animation>
              <animation name="button_up"><print message="'up'"/></animation>)");
    ButtonWidget* button = AddButton("b");
    manager.PointerMoved(20, 20);
    // The hover itself was reported and heard, so both logs are emptied to leave only what the
    // ignored clicks might add.
    root->events.clear();
    environment.sounds.clear();
    for (int code : {kMouseRight, kMouseRightDouble, kMouseMiddle}) {
        manager.ButtonPressed(code, 20, 20);
        // The pointer is over the button, but no fonts were set here, and kNormal is expected.
        // With a hovered font, as in VisualStateFollowsHoverPressAndDisabled, the same hover gives
        // kHovered.
        EXPECT_EQ(button->CurrentVisualState(), ButtonWidget::kNormal);
        Ticks(1);
        manager.ButtonReleased(code, 20, 20);
        Ticks(1);
    }
    EXPECT_TRUE(Printed().empty());
    EXPECT_TRUE(environment.sounds.empty());
    EXPECT_TRUE(root->events.empty());
    EXPECT_EQ(root->held, 0) << "an ignored press is not held";
    EXPECT_EQ(Variable(button, "mouse_down").ToInt(), 0);
}

TEST_F(ButtonTest, DoubleClickActsTwiceOnlyWhenAccepted) {
    for (bool accept : {false, true}) {
        ButtonWidget* button = AddButton("b");
        button->SetAcceptDoubleClicks(accept);
        manager.PointerMoved(20, 20);
        // Drops the "entered" from the move above, so that the expected list holds presses and
        // releases only.
        root->events.clear();
        Click(kMouseLeft, 20, 20);
        Click(kMouseLeftDouble, 20, 20);
        // The number is 1 for a single press and 2 for a double one. When double clicks are
        // refused, the release after the double press is not reported either.
        std::vector<std::string> expected = {"pressed 1", "released"};
        if (accept) {
            expected.insert(expected.end(), {"pressed 2", "released"});
        }
        EXPECT_EQ(root->events, expected) << "accept " << accept;
        button->RemoveFromParent();
        host.ProcessPendingDeletes();
    }
}

TEST_F(ButtonTest, VisualStateFollowsHoverPressAndDisabled) {
    FakeFont normal, over, down, off;
    ButtonWidget* button = AddButton("b");
    button->SetFont(&normal, ButtonWidget::kNormal);
    button->SetFont(&over, ButtonWidget::kHovered);
    button->SetFont(&down, ButtonWidget::kPressed);
    EXPECT_EQ(button->CurrentVisualState(), ButtonWidget::kNormal);
    manager.PointerMoved(20, 20);
    EXPECT_EQ(button->CurrentVisualState(), ButtonWidget::kHovered);
    manager.ButtonPressed(kMouseLeft, 20, 20);
    EXPECT_EQ(button->CurrentVisualState(), ButtonWidget::kPressed);
    // The button stays held while the pointer is away: coming back without a new press shows
    // kPressed again.
    manager.PointerMoved(300, 300);
    EXPECT_EQ(button->CurrentVisualState(), ButtonWidget::kNormal) << "pressed but dragged off";
    manager.PointerMoved(20, 20);
    EXPECT_EQ(button->CurrentVisualState(), ButtonWidget::kPressed);
    manager.ButtonReleased(kMouseLeft, 20, 20);
    EXPECT_EQ(button->CurrentVisualState(), ButtonWidget::kHovered);

    button->SetDisabled(true);
    EXPECT_EQ(button->CurrentVisualState(), ButtonWidget::kHovered) << "no disabled font: the state stays";
    button->SetDisabled(false);
    // The same call that left the state at kHovered now gives kDisabled, because the disabled look
    // has a font to use.
    button->SetFont(&off, ButtonWidget::kDisabled);
    button->SetDisabled(true);
    EXPECT_EQ(button->CurrentVisualState(), ButtonWidget::kDisabled);
    EXPECT_EQ(Variable(button, "disabled").ToInt(), 1);
}

TEST_F(ButtonTest, DisablingRunsItsEvents) {
    Define(R"(<animation name="b_disabled"><print message="off"/><print message="disabled"/></animation>
              <animation name="b_enabled"><print message="on"/><print message="disabled"/></animation>)");
    ButtonWidget* button = AddButton("b");
    button->SetDisabled(true);
    // Repeating the current setting must not run the event again: the expected output has a single
    // "off" pair.
    button->SetDisabled(true);
    button->SetDisabled(false);
    Ticks(1);
    EXPECT_EQ(Printed(), (Lines{"0:off", "0:1", "0:on", "0:0"}));
}

TEST_F(ButtonTest, ConstructionSizesFromImageOrLabel) {
    scriptHost.images["plate"] = MakeImage("plate", 120, 50);
    fonts.Add("button");
    scriptHost.texts["KEY"] = "Play";
    struct Case {
        const char* templateName;
        const char* label;
        bool translate;
        int width;
        int height;
        const char* text;
    };
    // The test font gives 10 per character and 12 per line, so "Go" is 20 x 12. An image takes
    // precedence over the label, and an empty label without an image gives 0 x 0, not one empty
    // line. With translation on, the width comes from "Play" (40), not from "KEY".
    const Case cases[] = {
        {"plate", "Go", false, 120, 50, "Go"},
        {"nothing", "Go", false, 20, 12, "Go"},
        {"nothing", "KEY", true, 40, 12, "Play"},
        {"nothing", "", false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        ButtonWidget button(environment, 0, 0, c.templateName, c.label, c.translate);
        EXPECT_EQ(button.Width(), c.width) << c.templateName << " " << c.label;
        EXPECT_EQ(button.Height(), c.height) << c.templateName << " " << c.label;
        EXPECT_EQ(button.Label(), c.text);
        EXPECT_EQ(button.GetProperty("type").ToString(), c.templateName);
        EXPECT_NE(button.StateFont(ButtonWidget::kNormal), nullptr) << "a copy of the \"button\" font";
    }
}

TEST_F(ButtonTest, LabelIsCentredAndShiftsWhilePressed) {
    FakeFont font;
    ButtonWidget* button = AddButton("b", "AB");
    // The pointer rests on the button while it is painted, so the hovered and pressed states need
    // the logging font as well as the normal one.
    button->SetFont(&font, ButtonWidget::kNormal);
    button->SetFont(&font, ButtonWidget::kHovered);
    button->SetFont(&font, ButtonWidget::kPressed);
    DrawLog target;
    // Baseline: trunc((8 + 40 - 8/6 - 1) * 0.5 - (12 - (12 - 4)) * 0.5) = 20; "AB" is 20 wide.
    struct Case {
        int alignment;
        bool pressed;
        float x;
        float y;
    };
    // In a width of 100 the 20-wide label leaves 80 spare: alignment 0 takes half (40), 1 takes it
    // all (80) and -1 none. Pressing adds 1 to both coordinates. For y, the 8/6 is a real
    // division: 45.67 * 0.5 - 2 = 20.83, cut to 20.
    const Case cases[] = {{0, false, 40, 20}, {1, false, 80, 20}, {-1, false, 0, 20}, {0, true, 41, 21}};
    for (const Case& c : cases) {
        button->SetLabelAlignment(c.alignment);
        manager.PointerMoved(20, 20);
        if (c.pressed) {
            manager.ButtonPressed(kMouseLeft, 20, 20);
        }
        font.drawn->clear();
        // A fresh Graphics carries no offset, so the recorded positions are relative to the button
        // and not to its place at (10, 10).
        Graphics g(&target);
        button->Paint(g);
        ASSERT_EQ(font.drawn->size(), 1u);
        EXPECT_EQ(font.drawn->at(0).text, "AB");
        EXPECT_EQ(font.drawn->at(0).x, c.x) << c.alignment << " " << c.pressed;
        EXPECT_EQ(font.drawn->at(0).y, c.y) << c.alignment << " " << c.pressed;
        if (c.pressed) {
            manager.ButtonReleased(kMouseLeft, 20, 20);
        }
    }
    button->SetProperty("opacity", 0.5f);
    font.drawn->clear();
    Graphics g(&target);
    button->Paint(g);
    ASSERT_EQ(font.drawn->size(), 1u);
    EXPECT_NEAR(font.drawn->at(0).color.alpha, 128, 1) << "the label fades with the button";
    // Red equal to alpha means white only because the colour is premultiplied: at half opacity
    // both are near 128.
    EXPECT_EQ(font.drawn->at(0).color.red, font.drawn->at(0).color.alpha) << "still white";
}

TEST_F(ButtonTest, HyperlinkFitsItsTextAndDrawsWithTheJustification) {
    scriptHost.constants["justification"] = 0;
    fonts.Add("button");
    ButtonLog other;
    auto* link = new HyperlinkWidget(environment, &other);
    link->SetLabel("Read more");
    root->AttachChild(link);
    EXPECT_EQ(link->GetButtonListener(), &other) << "the given listener, not the parent";
    // The arguments are the centre x, the top y and the greatest width. Nine characters make 90,
    // so x is 400 - 45 = 355.
    link->FitToText(400, 100, 1000);
    EXPECT_EQ(link->X(), 355);
    EXPECT_EQ(link->Y(), 100);
    EXPECT_EQ(link->Width(), 90);
    EXPECT_EQ(link->Height(), 12);
    // "Read more" needs 90 and only 50 is allowed, so it breaks into two lines of 12, and the
    // width shrinks to the longest line, 40.
    link->FitToText(400, 100, 50);
    EXPECT_EQ(link->Width(), 40) << "wrapped: \"Read\" and \"more\"";
    EXPECT_EQ(link->Height(), 24);
    manager.PointerMoved(390, 110);
    Click(kMouseLeft, 390, 110);
    EXPECT_EQ(other.events, (std::vector<std::string>{"entered", "pressed 1", "released"}));
    link->RemoveFromParent(); // before its listener goes
}

TEST_F(ButtonTest, GameButtonFactories) {
    // The odd sizes show the rounding: 121 / 2 is 60 and 51 / 2 is 25, which puts the button at
    // 300 - 60 = 240 and 200 - 25 = 175.
    scriptHost.images["menubutton"] = MakeImage("menubutton", 121, 51);
    scriptHost.texts["PLAY"] = "Play";
    scriptHost.constants["button-text-offset"] = 3;
    for (const char* name : {"button", "button_over", "button_down"}) {
        fonts.Add(name);
    }
    glimmora::MyGameApp app;

    // The factories return a button that has no parent, so the test owns it and must delete it.
    std::unique_ptr<ButtonWidget> menu(app.MakeMenuButton(environment, 300, 200, "PLAY"));
    EXPECT_EQ(menu->Label(), "Play");
    EXPECT_EQ(menu->X(), 240) << "centred on the position, integer halves";
    EXPECT_EQ(menu->Y(), 175);
    EXPECT_EQ(menu->PressedShiftX(), 0);
    EXPECT_EQ(menu->PressedShiftY(), 1);
    EXPECT_EQ(menu->LabelOffsetY(), 3);
    for (int state : {ButtonWidget::kNormal, ButtonWidget::kHovered, ButtonWidget::kPressed}) {
        EXPECT_NE(menu->StateFont(state), nullptr) << state;
    }
    EXPECT_EQ(menu->StateFont(ButtonWidget::kDisabled), nullptr);

    std::unique_ptr<ButtonWidget> text(app.MakeTextButton(environment, 300, 200, "PLAY", false));
    EXPECT_EQ(text->Label(), "Play") << "the game always translates";
    // The text is 40 wide, so x is 300 - 20 = 280. Unlike the menu button, y is not centred, and
    // the text offset constant is not applied.
    EXPECT_EQ(text->X(), 280) << "the middle of the top edge at the position";
    EXPECT_EQ(text->Y(), 200);
    EXPECT_EQ(text->Width(), 40);
    EXPECT_EQ(text->Height(), 12);
    EXPECT_EQ(text->WrapWidth(), -1);
    EXPECT_EQ(text->LabelOffsetY(), 0);
}

} // namespace
} // namespace zintra::test
