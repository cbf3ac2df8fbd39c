/*
 * Tests the script commands that create, place, stack, alter and remove objects, and that measure
 * text. The tests run a short script as main, look up the created widgets through the script
 * variables named by their ids, and check the widgets directly. Results can be read right after
 * the start, except where an object has to finish moving. Images come from a host map that the
 * fixture fills; tests with text put a font of fixed width into the global registry and clear it
 * at the end, so sizes can be worked out by hand.
 */
#include "support/AnimationTestSupport.h"

#include "animation/RectWidget.h"
#include "controls/DragWidget.h"
#include "gfx/Font.h"
#include "gfx/ImageSurface.h"
#include "text/FontRegistry.h"
#include "widgets/WidgetFlags.h"

namespace zintra::test {
namespace {

// Every character 10 wide, lines 10 high.
class MonoFont : public Font {
public:
    MonoFont() {
        // Text measuring takes its line height and ascent from these fields, so two lines come to
        // 20 and the ascent reads as 8.
        ascent_ = 8;
        height_ = 10;
    }
    float StringWidth(std::string_view text) override { return 10.0f * static_cast<float>(text.size()); }
    std::unique_ptr<Font> Duplicate() const override { return std::make_unique<MonoFont>(*this); }
};

std::unique_ptr<ImageSurface> Picture(int width, int height, uint32_t argb) {
    auto picture = std::make_unique<ImageSurface>();
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, argb);
    picture->SetPixels(false, pixels.data(), width, height);
    return picture;
}

class ObjectCommands : public ScriptFixture {
protected:
    ObjectCommands() {
        // The pictures are already built here, since member initializers run before the
        // constructor body. The host gets bare pointers; the fixture stays the owner.
        scriptHost.images["tile40"] = tile.get();
        scriptHost.images["clear"] = clear.get();
    }
    // Runs the body as the script "main" and returns the animation.
    AnimationWidget* Run(const std::string& body) {
        Define("<animation name=\"main\">" + body + "</animation>");
        return Start("main");
    }
    DynamicWidget* Object(AnimationWidget* animation, const std::string& name) {
        return AsDynamicWidget(animation->Variables()[name]);
    }

    std::unique_ptr<ImageSurface> tile = Picture(40, 20, 0xff336699u);
    std::unique_ptr<ImageSurface> clear = Picture(30, 30, 0x00000000u);
};

TEST_F(ObjectCommands, AddPlacesImagesByTheirAlignment) {
    struct Case {
        const char* attributes;
        float x;
        float y;
    };
    // x and y name the point that the alignment refers to, the top left by default. On the 40 x 20
    // tile, right gives 100 - 40 = 60, center gives 100 - 20 = 80 and 50 - 10 = 40, and bottom
    // gives 50 - 20 = 30.
    const Case cases[] = {
        {R"(x="100" y="50")", 100.0f, 50.0f},
        {R"(x="100" y="50" align="right")", 60.0f, 50.0f},
        {R"(x="100" y="50" align="center" valign="center")", 80.0f, 40.0f},
        {R"(x="100" y="50" valign="bottom" align="left")", 100.0f, 30.0f},
    };
    for (const Case& c : cases) {
        AnimationWidget* animation =
            Run(std::string(R"(<add image="tile40" id="t" depth="3" z="2" )") + c.attributes + "/>");
        DynamicWidget* object = Object(animation, "t");
        ASSERT_NE(object, nullptr) << c.attributes;
        EXPECT_EQ(object->X(), c.x) << c.attributes;
        EXPECT_EQ(object->Y(), c.y) << c.attributes;
        EXPECT_EQ(object->Width(), 40);
        EXPECT_EQ(object->Depth(), 3);
        EXPECT_EQ(object->GetProperty("z").ToReal(), 2.0f);
        EXPECT_EQ(object->GetProperty("id").ToString(), "t");
        EXPECT_EQ(object->Parent(), animation);
    }
}

TEST_F(ObjectCommands, AddWithoutAKnownVariantDoesNothing) {
    // With no image or other source to build from, add creates no child, yet the script goes on
    // and prints at tick 0.
    AnimationWidget* animation = Run(R"(<add x="5" y="5" id="nothing"/><print message="after"/>)");
    EXPECT_EQ(animation->ChildCount(), 0);
    EXPECT_EQ(Printed(), (Lines{"0:after"}));
}

TEST_F(ObjectCommands, DraggableAndAnimatedObjects) {
    AnimationWidget* animation = Run(R"(<add draggable="true" image="tile40" boundary="outer" boundary_x="0"
        boundary_y="0" boundary_width="200" boundary_height="100" drag_through="true" id="d"/>
        <add image="tile40" animation="spin" opacity="0.5" id="a"/>)");
    // The attributes decide the class: draggable gives a DragWidget, animation gives an
    // AnimationWidget that also carries the image. The cast yields null if another kind was made.
    auto* drag = dynamic_cast<DragWidget*>(Object(animation, "d"));
    ASSERT_NE(drag, nullptr);
    EXPECT_TRUE(drag->IsDraggable());
    EXPECT_TRUE(drag->IsDragThrough());
    EXPECT_EQ(drag->BoundaryMode(), DragWidget::Boundary::Outer);
    auto* animated = dynamic_cast<AnimationWidget*>(Object(animation, "a"));
    ASSERT_NE(animated, nullptr);
    EXPECT_EQ(animated->GetImage(), tile.get());
    EXPECT_FLOAT_EQ(animated->Opacity(), 0.5f);
}

TEST_F(ObjectCommands, LayersDecideWhereObjectsGo) {
    // push-layer saves the current parent, set-layer makes box the new one, and pop-layer goes
    // back, so inner lands in box and b beside it.
    AnimationWidget* animation = Run(R"(<pop-layer/><add-rect width="10" height="10" id="a"/>
        <add-rect width="100" height="100" id="box"/><push-layer/><set-layer id="box"/>
        <add-rect width="5" height="5" id="inner"/><pop-layer/><add-rect width="5" height="5" id="b"/>)");
    EXPECT_EQ(Object(animation, "a")->Parent(), animation) << "popping an empty stack changes nothing";
    EXPECT_EQ(Object(animation, "inner")->Parent(), Object(animation, "box"));
    EXPECT_EQ(Object(animation, "b")->Parent(), animation);
}

TEST_F(ObjectCommands, StackingOrderCommands) {
    AnimationWidget* animation =
        Run(R"(<add-rect id="a" width="1" height="1"/><add-rect id="b" width="1" height="1"/>
        <add-rect id="c" width="1" height="1"/><put-behind id1="c" id2="a"/><print message="one"/>
        <bring-to-front id="a"/><print message="two"/><put-in-front id1="b" id2="a"/>)");
    // Children run from back to front. From a, b, c the first command gives c, a, b, the second c,
    // b, a, and the last puts b over a again: c, a, b.
    std::vector<Widget*> order(animation->Children().begin(), animation->Children().end());
    EXPECT_EQ(order,
              (std::vector<Widget*>{Object(animation, "c"), Object(animation, "a"), Object(animation, "b")}));
}

TEST_F(ObjectCommands, AttachKeepsTheObjectWhereItIsOnTheScreen) {
    AnimationWidget* animation = Run(R"(<add-rect id="box" x="100" y="40" width="50" height="50"/>
        <add-rect id="dot" x="120" y="70" width="2" height="2"/><attach id="dot" to="box"/>)");
    DynamicWidget* dot = Object(animation, "dot");
    EXPECT_EQ(dot->Parent(), Object(animation, "box"));
    // The position becomes relative to the new parent: 120 - 100 = 20 and 70 - 40 = 30.
    EXPECT_EQ(dot->X(), 20.0f);
    EXPECT_EQ(dot->Y(), 30.0f);
}

TEST_F(ObjectCommands, WhenDoneActsAtOnceOnAStillObjectAndLaterOnAMovingOne) {
    AnimationWidget* animation =
        Run(R"(<add-rect id="still" width="5" height="5"/><when-done id="still" hide="true"/>
        <add-rect id="moving" width="5" height="5"/><change id="moving" property="x" end="10" time="5"/>
        <when-done id="moving" hide="true"/>)");
    EXPECT_FALSE(Object(animation, "still")->IsVisible());
    DynamicWidget* moving = Object(animation, "moving");
    EXPECT_TRUE(moving->IsVisible());
    // Seven ticks outlast the five of the tween, with room for the hiding to follow.
    Ticks(7);
    EXPECT_FALSE(moving->IsVisible());
}

TEST_F(ObjectCommands, FlagCommandsEditTheObjectsMasks) {
    AnimationWidget* animation =
        Run(R"(<add-rect id="r" width="5" height="5"/><allow-mouse id="r" disable="true"/>
        <crossfade id="r" enable="true"/><update id="r" enable="false"/><mouse-visible id="r"/>
        <check-pixels id="r" enable="false"/><use-hand-cursor id="r" enable="true"/><disable id="r"/>)");
    DynamicWidget* rect = Object(animation, "r");
    // Both masks are compared as a whole, so a stray bit from one of the other commands, such as
    // update, would fail here too.
    EXPECT_EQ(rect->FlagsToRemove(), kWidgetFlagMouse);
    EXPECT_EQ(rect->FlagsToAdd(), kWidgetFlagLayered);
    EXPECT_TRUE(rect->IsMouseVisible());
    EXPECT_FALSE(rect->ChecksPixels());
    EXPECT_TRUE(rect->HasHandCursor());
    EXPECT_TRUE(rect->IsDisabled());
}

TEST_F(ObjectCommands, GetPointFindsOnlyWhatThePixelsAllow) {
    AnimationWidget* animation =
        Run(R"(<add image="clear" id="glass"/><get-point id="glass" x="gx" y="gy" found="f1"/>
        <add image="tile40" id="solid"/><get-point id="solid" x="sx" y="sy" found="f2"/>)");
    VariableMap& v = animation->Variables();
    EXPECT_FALSE(v["f1"].ToBool()) << "a clear picture has no point to give";
    // A failed search leaves the target variables unset, so a script has to look at found before
    // it uses them.
    EXPECT_FALSE(v.contains("gx"));
    EXPECT_TRUE(v["f2"].ToBool());
    EXPECT_GE(v["sx"].ToInt(), 0);
    EXPECT_LT(v["sx"].ToInt(), 40);
    EXPECT_LT(v["sy"].ToInt(), 20);
}

TEST_F(ObjectCommands, ReplaceResizeAndRemove) {
    AnimationWidget* animation =
        Run(R"(<add image="tile40" id="t"/><replace id="t" width="8" height="6" red="1"/>
        <add-rect id="r" width="5" height="5"/><resize id="r" width="7"/><add-rect id="gone" width="1" height="1"/>
        <remove id="gone"/>)");
    DynamicWidget* t = Object(animation, "t");
    // The new picture belongs to the object, unlike the tile, which the fixture owns. A red of 1
    // is full strength, 0xff, and the colours left out are 0.
    EXPECT_TRUE(t->OwnsImage());
    EXPECT_EQ(t->Width(), 8);
    EXPECT_EQ(t->GetImage()->GetPixel(1, 1, 0), 0xffff0000u);
    EXPECT_EQ(Object(animation, "r")->Width(), 7);
    EXPECT_EQ(Object(animation, "r")->Height(), 5);
    EXPECT_FALSE(animation->Variables().contains("gone")) << "a removed object leaves its variable";
}

TEST_F(ObjectCommands, TessellationAndTheMaskRectangleTurnOffAgain) {
    AnimationWidget* animation = Run(R"(<add image="tile40" id="t"/><tesselate id="t" cols="3"/>
        <mask-rect id="t" x="1" y="2" width="3" height="4"/><print message="t.id"/>
        <tesselate id="t" cols="1" rows="1"/><mask-rect id="t" enable="false"/>)");
    DynamicWidget* t = Object(animation, "t");
    EXPECT_FALSE(t->IsTesselated());
    EXPECT_FALSE(t->UsesMaskRect());
    // A grid of 1 by 1 is no tessellation; more than one part in a single direction is enough to
    // turn it on.
    t->SetTesselation(1, 2);
    EXPECT_TRUE(t->IsTesselated());
}

TEST_F(ObjectCommands, AnalyzeMeasuresWrappedText) {
    FontRegistry::Global().Set("mono", std::make_unique<MonoFont>());
    AnimationWidget* animation = Run(
        R"s(<analyze font="mono" text="literal(aaa bbb ccc)" lookup="false" maxWidth="75" width="w" height="h" ascent="a"/>)s");
    VariableMap& v = animation->Variables();
    // 'aaa bbb' is 7 characters, 70 wide, and fits in 75; the whole text would be 110, so ccc
    // wraps to a second line. The width reported is that of the longest line and not the limit.
    EXPECT_EQ(v["w"].ToInt(), 70);
    EXPECT_EQ(v["h"].ToInt(), 20) << "two lines of ten";
    EXPECT_FLOAT_EQ(v["a"].ToReal(), 8.0f);
    FontRegistry::Global().Set("mono", nullptr);
}

TEST_F(ObjectCommands, ATextBubbleWidensUntilItsTextFits) {
    FontRegistry::Global().Set("mono", std::make_unique<MonoFont>());
    std::unique_ptr<ImageSurface> left = Picture(6, 20, 0xffffffffu);
    std::unique_ptr<ImageSurface> centre = Picture(4, 20, 0xffffffffu);
    std::unique_ptr<ImageSurface> right = Picture(6, 20, 0xffffffffu);
    scriptHost.images["bubble_left"] = left.get();
    scriptHost.images["bubble_center"] = centre.get();
    scriptHost.images["bubble_right"] = right.get();
    // Room for two lines; at the starting width of 20 the words need six: 10 more at a time.
    AnimationWidget* animation = Run(
        R"s(<add textends="bubble" font="mono" text="literal(ab cd ef gh ij)" lookup="false" x="100" y="50" align="center" id="b"/>)s");
    DynamicWidget* bubble = Object(animation, "b");
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->Height(), 20);
    // At 70 the five words still take three lines: ab cd, ef gh, ij. At 80 they take two, ab cd ef
    // and gh ij, which fill the height of 20.
    EXPECT_EQ(bubble->Width(), 6 + 6 + 80) << "widened to 80, where 'ab cd ef' fits one line";
    // Centring uses the final width with both ends, 92, so the bubble starts at 54.
    EXPECT_EQ(bubble->X(), 100.0f - 92.0f / 2.0f);
    FontRegistry::Global().Set("mono", nullptr);
}

} // namespace
} // namespace zintra::test
