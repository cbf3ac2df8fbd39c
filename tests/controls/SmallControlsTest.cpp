/*
 * Checks a checkbox and a slider by sending pointer events through the manager and comparing what
 * their listeners, the sound and cursor logs and a draw log recorded. The fixture makes images
 * whose sizes determine the widgets' sizes, attaches the widgets to the root and remembers them,
 * so that they can be removed before the listeners and images go. Slider expectations follow from
 * a 20 wide thumb on a 100 wide track.
 */
#include "support/ControlTestSupport.h"

#include "controls/Checkbox.h"
#include "controls/Slider.h"
#include "gfx/Graphics.h"
#include "widgets/CheckboxListener.h"
#include "widgets/SliderListener.h"
#include "widgets/WidgetFlags.h"

namespace zintra::test {
namespace {

class CheckLog : public CheckboxListener {
public:
    void CheckboxChanged(int id, bool checked) override { events.push_back(checked); }
    std::vector<bool> events;
};

class SliderLog : public SliderListener {
public:
    void SliderValueChanged(Slider* slider, double value) override {
        // Adding 0.5 before the cast rounds to the nearest percent, so 69.9999 is logged as 70
        // instead of 69.
        events.push_back("changed " + std::to_string(static_cast<int>(value * 100 + 0.5)));
    }
    void SliderValueCommitted(Slider* slider, double value) override {
        events.push_back("committed " + std::to_string(static_cast<int>(value * 100 + 0.5)));
    }
    std::vector<std::string> events;
};

class SmallControlsTest : public ControlFixture {
protected:
    SmallControlsTest() {
        for (const char* name : {"off", "off_hover", "on", "on_hover", "off_disabled", "on_disabled"}) {
            images[name] = MakeImage(name, 20, 20);
        }
        // The thumb is taller than the track, so the slider takes its width of 100 from the track
        // and its height of 30 from the thumb.
        images["track"] = MakeImage("track", 100, 10);
        images["thumb"] = MakeImage("thumb", 20, 30);
    }
    // The widgets go while their listeners still exist.
    ~SmallControlsTest() override {
        // Listeners and images are members here and are destroyed before the base fixture, so the
        // widgets have to be gone by the end of this body.
        for (Widget* widget : added) {
            widget->RemoveFromParent();
        }
        host.ProcessPendingDeletes();
    }
    // Returns the concrete type, so callers can go on using Checkbox or Slider methods, and
    // records the widget for the destructor.
    template <typename W> W* Add(W* widget, float x, float y) {
        widget->Move(x, y);
        root->AttachChild(widget);
        added.push_back(widget);
        return widget;
    }
    Checkbox* AddCheckbox() {
        return Add(new Checkbox(environment, images["off"].get(), images["off_hover"].get(),
                                images["on"].get(), images["on_hover"].get(), checks),
                   100, 100);
    }
    // A slider at (0, 0): 100 wide, the thumb 20 wide, so it travels 80.
    Slider* AddSlider() {
        return Add(new Slider(environment, images["track"].get(), images["thumb"].get(), slides), 0, 0);
    }
    // An empty string stands for no image, which keeps a missing image a failed comparison rather
    // than a null access.
    std::string Shown(Checkbox* box) { return box->ShownImage() ? box->ShownImage()->Name() : ""; }

    std::map<std::string, std::unique_ptr<ImageSurface>> images;
    std::vector<Widget*> added;
    CheckLog checks;
    SliderLog slides;
};

TEST_F(SmallControlsTest, CheckboxTogglesOnAnyButton) {
    Checkbox* box = AddCheckbox();
    EXPECT_EQ(box->Width(), 20);
    manager.PointerMoved(105, 105);
    // Sound 7 comes from the pointer entering, sound 8 from each click.
    EXPECT_EQ(environment.sounds, std::vector<int>{7});
    Click(kMouseLeft, 105, 105);
    Click(kMouseRight, 105, 105);
    Click(kMouseMiddle, 105, 105);
    EXPECT_EQ(checks.events, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(environment.sounds, (std::vector<int>{7, 8, 8, 8}));
    EXPECT_TRUE(box->IsChecked());
    box->SetPlaySounds(false);
    Click(kMouseLeft, 105, 105);
    EXPECT_EQ(environment.sounds.size(), 4u);
    // The second argument decides whether the listener hears of it. This call adds no event, and
    // the next adds false, so the list ends in two falses: one from the click, one from the last
    // call.
    box->SetChecked(true, false);
    box->SetChecked(false, true);
    EXPECT_EQ(checks.events, (std::vector<bool>{true, false, true, false, false}));
}

TEST_F(SmallControlsTest, CheckboxShowsTheImageOfItsState) {
    Checkbox* box = AddCheckbox();
    EXPECT_EQ(Shown(box), "off");
    manager.PointerMoved(105, 105);
    EXPECT_EQ(Shown(box), "off_hover");
    box->SetChecked(true, false);
    EXPECT_EQ(Shown(box), "on_hover");
    box->SetDisabled(true);
    // The pointer is still over the box, yet a disabled box falls back to the plain image, not the
    // hover one.
    EXPECT_EQ(Shown(box), "on") << "no disabled image yet";
    box->SetDisabledImages(images["off_disabled"].get(), images["on_disabled"].get());
    EXPECT_EQ(Shown(box), "on_disabled");
    DrawLog target;
    Graphics g(&target);
    box->Paint(g);
    ASSERT_EQ(target.blits.size(), 1u);
    EXPECT_EQ(target.blits[0].image, "on_disabled");
    // Painting uses the widget's own coordinates, so the box at (100, 100) draws at (0, 0).
    EXPECT_EQ(target.blits[0].dest, (FRect{0, 0, 20, 20}));
}

TEST_F(SmallControlsTest, SliderDragsTheThumb) {
    Slider* slider = AddSlider();
    EXPECT_EQ(slider->Width(), 100);
    EXPECT_EQ(slider->Height(), 30);
    slider->SetValue(0.5);
    // The thumb covers 40..59; grabbed at 45, it keeps that offset.
    manager.ButtonPressed(kMouseLeft, 45, 15);
    EXPECT_TRUE(slider->IsDragging());
    // Grabbed 5 pixels into the thumb, a pointer at 65 puts its left edge at 60, and 60 / 80 is
    // 0.75.
    manager.PointerMoved(65, 15);
    manager.PointerMoved(65, 200);
    // Far past the right end the value stops at 1, although (500 - 5) / 80 is above 6.
    manager.PointerMoved(500, 15);
    manager.ButtonReleased(kMouseLeft, 500, 15);
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_EQ(slides.events,
              (std::vector<std::string>{"changed 75", "changed 100", "changed 100", "committed 100"}));
    EXPECT_EQ(environment.cursors.front(), 2);
    EXPECT_EQ(environment.cursors.back(), 0);
}

TEST_F(SmallControlsTest, SliderReleaseWithoutChangeDoesNotCommit) {
    Slider* slider = AddSlider();
    manager.ButtonPressed(kMouseLeft, 5, 15);
    manager.PointerMoved(5, 20);
    manager.ButtonReleased(kMouseLeft, 5, 20);
    // The value is still 0 on release, so the listener hears a change but no commit.
    EXPECT_EQ(slides.events, std::vector<std::string>{"changed 0"});
    EXPECT_EQ(slider->GetValue(), 0.0);
}

TEST_F(SmallControlsTest, SliderClickOffTheThumbJumps) {
    Slider* slider = AddSlider();
    Click(kMouseLeft, 70, 15);
    // A jump takes x over the full width, 70 / 100. Centring the thumb on the pointer would give
    // (70 - 10) / 80 = 0.75 instead.
    EXPECT_DOUBLE_EQ(slider->GetValue(), 0.7);
    EXPECT_EQ(slides.events, (std::vector<std::string>{"changed 70", "committed 70"}));
    slider->SetJumpOnClick(false);
    // At 0.7 the thumb covers 56 to 75, so x 10 is off it, and with jumping turned off the click
    // does nothing.
    Click(kMouseLeft, 10, 15);
    EXPECT_DOUBLE_EQ(slider->GetValue(), 0.7);
    EXPECT_EQ(slides.events.size(), 2u);
}

TEST_F(SmallControlsTest, SliderDrawsTheThumbAtItsValue) {
    Slider* slider = AddSlider();
    slider->SetValue(0.25);
    DrawLog target;
    Graphics g(&target);
    slider->Paint(g);
    ASSERT_EQ(target.blits.size(), 2u);
    EXPECT_EQ(target.blits[0].dest, (FRect{0, 10, 100, 10})) << "the track centred";
    // A quarter of the travel of 80 is 20.
    EXPECT_EQ(target.blits[1].dest, (FRect{20, 0, 20, 30}));
    slider->SetHorizontal(false);
    // Across the slider the thumb is centred: (100 - 20) / 2.
    EXPECT_EQ(slider->ThumbX(), 40);
    EXPECT_EQ(slider->ThumbY(), 0) << "a vertical slider of the thumb's height has no travel";
}

TEST_F(SmallControlsTest, SliderCursorFollowsTheThumb) {
    AddSlider();
    manager.PointerMoved(50, 15);
    manager.PointerMoved(5, 15);
    manager.PointerMoved(10, 15);
    // One entry per move, even when the cursor stays the same: x 50 is off the thumb, which covers
    // 0 to 19, while 5 and 10 are on it.
    EXPECT_EQ(environment.cursors, (std::vector<int>{0, 2, 2}));
}

} // namespace
} // namespace zintra::test
