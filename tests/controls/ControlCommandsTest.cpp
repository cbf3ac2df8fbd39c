/*
 * Checks the buttons that a screen's script creates with add-button, and what a click on them
 * does. Open defines the scripts and attaches a Screen running "main"; the test then fetches a
 * button through the screen variable named by its id and clicks it. The result arrives either as a
 * DoAction call, which Screen records, or as a change in the running script, seen through Printed.
 * The last case puts the screen on a drag widget, where a press may turn out to be a drag.
 */
#include "support/AnimationTestSupport.h"

#include "controls/ButtonWidget.h"
#include "controls/DragButton.h"
#include "controls/DragWidget.h"
#include "gfx/ImageSurface.h"

namespace zintra::test {
namespace {

// A screen that records the actions its buttons send up.
class Screen : public AnimationWidget {
public:
    using AnimationWidget::AnimationWidget;
    void DoAction(const std::string& action, const std::string& parameter, int object) override {
        // An empty parameter leaves two spaces in a row, and a missing object counts as 0, hence
        // "now  0".
        actions.push_back(action + " " + parameter + " " + std::to_string(object));
    }
    std::vector<std::string> actions;
};

class ControlCommands : public ScriptFixture {
protected:
    ControlCommands() {
        std::vector<uint32_t> pixels(160 * 20, 0xff808080u);
        face.SetPixels(false, pixels.data(), 160, 20);
        face.SetCellGrid(4, 1); // four looks of 40 x 20
        // The host is given the address of the surface, so it is a fixture member and not a local
        // of the constructor.
        scriptHost.images["knob"] = &face;
    }
    Screen* Open(const std::string& definitions) {
        // Must come before the screen is made: "main" has already run up to its first wait when
        // Open returns, and the tests read its variables and output without a tick.
        Define(definitions);
        auto* screen = new Screen(environment, "main", 0.0f, 0.0f, false);
        screen->Resize(800, 600);
        root->AttachChild(screen);
        return screen;
    }
    void Click(int x, int y) {
        manager.PointerMoved(x, y);
        manager.ButtonPressed(kMouseLeft, x, y);
        manager.ButtonReleased(kMouseLeft, x, y);
    }

    ImageSurface face;
};

TEST_F(ControlCommands, ButtonsSendTheirActionOnReleaseOrOnPress) {
    Screen* screen = Open(R"s(<animation name="main">
        <add-button type="knob" x="100" y="100" align="center" action="go" parameter="p" object="7" id="b1"/>
        <add-button type="knob" x="100" y="200" action="now" depress="false" id="b2"/></animation>)s");
    ButtonWidget* first = dynamic_cast<ButtonWidget*>(AsDynamicWidget(screen->Variables()["b1"]));
    ASSERT_NE(first, nullptr);
    // The image has four cells of 40, so the button is 40 wide and x is 100 - 20 = 80.
    EXPECT_EQ(first->X(), 80.0f) << "centred on x";
    EXPECT_EQ(first->GetButtonListener(), screen);
    manager.PointerMoved(90, 110);
    manager.ButtonPressed(kMouseLeft, 90, 110);
    EXPECT_TRUE(screen->actions.empty()) << "a depress button acts on release";
    manager.ButtonReleased(kMouseLeft, 90, 110);
    EXPECT_EQ(screen->actions, (Lines{"go p 7"}));
    manager.PointerMoved(110, 210);
    manager.ButtonPressed(kMouseLeft, 110, 210);
    EXPECT_EQ(screen->actions.back(), "now  0") << "depress false acts on press";
    manager.ButtonReleased(kMouseLeft, 110, 210);
    // The release after an action on press must not send a second one.
    EXPECT_EQ(screen->actions.size(), 2u);
}

TEST_F(ControlCommands, LaunchReplacesTheScriptAndCallReturnsToIt) {
    Screen* screen = Open(R"s(<animation name="main">
        <add-button type="knob" x="0" y="0" call="sub" id="c"/>
        <add-button type="knob" x="0" y="100" launch="other" parameter="x" object="3" id="l"/>
        <print message="waiting"/><wait-for time="1000"/><print message="never"/></animation>
        <animation name="sub"><print message="button_id"/></animation>
        <animation name="other"><print message="parameter"/><print message="object"/></animation>)s");
    EXPECT_EQ(Printed(), (Lines{"0:waiting"}));
    Click(10, 10);
    // The called script runs within the click, without a tick, and sees the id of the button that
    // started it.
    EXPECT_EQ(Printed(), (Lines{
                             "0:c",
                         }));
    Ticks(2);
    EXPECT_TRUE(Printed().empty()) << "back in the wait it was in";
    Click(10, 110);
    // The launched script receives the button's parameter and object as variables. It takes the
    // place of "main", so "never" is not reached.
    EXPECT_EQ(Printed(), (Lines{"2:x", "2:3"}));
    EXPECT_EQ(screen->CurrentDefinition()->name, "other");
}

TEST_F(ControlCommands, AButtonOnADragWidgetWithholdsItsClickAfterADrag) {
    Define(
        R"s(<animation name="main"><add-button type="knob" x="10" y="10" action="tap" drag_through="true" id="b"/>
        </animation>)s");
    auto* drag =
        new DragWidget(environment, 0.0f, 0.0f, nullptr, 1.0f, DragWidget::Boundary::None, -1, -1, -1, -1);
    drag->Resize(300, 300);
    root->AttachChild(drag);
    auto* screen = new Screen(environment, "main", 0.0f, 0.0f, false);
    screen->Resize(300, 300);
    drag->AttachChild(screen);
    // The cast gives null for any other type, so this also checks that drag_through makes the
    // command build a DragButton.
    auto* button = dynamic_cast<DragButton*>(AsDynamicWidget(screen->Variables()["b"]));
    ASSERT_NE(button, nullptr);
    Click(20, 20);
    EXPECT_EQ(screen->actions, (Lines{"tap  0"})) << "a click";
    manager.PointerMoved(20, 20);
    manager.ButtonPressed(kMouseLeft, 20, 20);
    manager.PointerMoved(60, 20);
    manager.ButtonReleased(kMouseLeft, 60, 20);
    // The count stays at the one action from the plain click before.
    EXPECT_EQ(screen->actions.size(), 1u) << "a drag of 40 pixels is not a click";
}

} // namespace
} // namespace zintra::test
