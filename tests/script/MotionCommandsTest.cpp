/*
 * Runs small animation scripts and checks what their motion commands leave on a widget, such as
 * position, shear, frames, masks and blend mode. Plain numeric results are a table of cases, run
 * by one parameterized test on the animation itself. Commands that depend on a size or an image
 * use a second fixture, which gives the script a box of known size. In both, the commands at the
 * start of a script take effect before the first tick, so a test may read the object at once and
 * then step time with Ticks. Positive y points down, so upward motion has falling values.
 */
#include "support/AnimationTestSupport.h"

#include "gfx/ImageSurface.h"

#include <cmath>

namespace zintra::test {
namespace {

// The raw float of a property of the widget.
float Read(DynamicWidget& widget, const char* name) {
    int bits = 0;
    float* value = widget.FindFloat(name, bits);
    // NAN fails every EXPECT_NEAR, so a property the widget does not have shows up as a failed
    // case instead of passing as 0.
    return value ? *value : NAN;
}

// Each case: the script "main" acting on itself, the ticks to run, then the expected values.
struct MotionCase {
    const char* label;
    const char* script;
    // May be 0, which checks the state left by the commands that run at the start, before time
    // moves.
    int ticks;
    // Properties not listed here are not checked, so a case must name each one that has to stay
    // put, as the arc cases do with x and y at 0.
    std::vector<std::pair<const char*, float>> expected;
};

class MotionScript : public ScriptFixture, public ::testing::WithParamInterface<MotionCase> {};

TEST_P(MotionScript, MovesTheObject) {
    const MotionCase& c = GetParam();
    Define(std::string("<animation name=\"main\">") + c.script + "</animation>");
    AnimationWidget* animation = Start("main");
    Ticks(c.ticks);
    for (const auto& [property, value] : c.expected) {
        EXPECT_NEAR(Read(*animation, property), value, 1e-3f) << c.label << ": " << property;
    }
}

// For a tween, timer adds ticks already spent: end 100, time 10 and timer 5 give (5 + 1) / 10 *
// 100 = 60 after one tick. The in_quad curve squares the fraction, so half way is 0.25 * 100 = 25.
// A value list shorter than the property list repeats its last entry, and an unknown property
// still uses up its value. Angle 90 points up, so 10 ticks at amplitude 3 end at y -30. Zigzag
// peaks after a quarter period, 2 ticks at rate 8, so one tick gives half of amplitude 4.
const MotionCase kMotionCases[] = {
    {"one value sets every property",
     R"(<set id="self" property="x,y" value="10"/>)",
     0,
     {{"x", 10}, {"y", 10}}},
    {"values pair with properties",
     R"(<set id="self" property="x, y, opacity" value="3,4"/>)",
     0,
     {{"x", 3}, {"y", 4}, {"opacity", 4}}},
    {"offsets add",
     R"(<set id="self" property="x,y" value="1,2"/><set id="self" property="x,y" offset="5"/>)",
     0,
     {{"x", 6}, {"y", 7}}},
    {"empty value list writes 0", R"(<set id="self" property="opacity" value=""/>)", 0, {{"opacity", 0}}},
    {"unknown names are skipped", R"(<set id="self" property="nothing,x" value="1,2"/>)", 0, {{"x", 2}}},
    {"tween over no time waits one tick",
     R"(<change id="self" property="x" offset="100" time="0"/>)",
     1,
     {{"x", 100}}},
    {"tween over no time has not moved yet",
     R"(<change id="self" property="x" offset="100" time="0"/>)",
     0,
     {{"x", 0}}},
    {"one offset tweens both",
     R"(<change id="self" property="x,y" offset="5" time="10"/>)",
     10,
     {{"x", 5}, {"y", 5}}},
    {"start then end, halfway",
     R"(<change id="self" property="x" start="20" end="40" time="10"/>)",
     5,
     {{"x", 30}}},
    {"default time is 50 ticks", R"(<change id="self" property="x" end="50"/>)", 25, {{"x", 25}}},
    {"timer starts part way",
     R"(<change id="self" property="x" end="100" time="10" timer="5"/>)",
     1,
     {{"x", 60}}},
    {"curve attribute",
     R"(<change id="self" property="x" end="100" time="10" curve="in_quad"/>)",
     5,
     {{"x", 25}}},
    {"curve parameters come from the command",
     R"(<define c="in_quad"/><change id="self" property="x" end="100" time="10" curve="c"/>)",
     5,
     {{"x", 25}}},
    {"a named controller replaces the old one",
     R"(<propel id="self" property="x" velocity="1" controller="p"/>
        <propel id="self" property="x" velocity="3" controller="p"/>)",
     10,
     {{"x", 30}}},
    {"unnamed controllers run side by side",
     R"(<propel id="self" property="x" velocity="1"/><propel id="self" property="x" velocity="3"/>)",
     10,
     {{"x", 40}}},
    {"stop-controller ends it",
     R"(<propel id="self" property="x" velocity="2" controller="p"/><wait-for time="5"/>
        <stop-controller id="self" controller="p"/>)",
     10,
     {{"x", 10}}},
    {"propel by angle and amplitude",
     R"(<propel id="self" property="x,y" angle="90" amplitude="3"/>)",
     10,
     {{"x", 0}, {"y", -30}}},
    {"propel to a terminal with snap",
     R"(<propel id="self" property="x" velocity="5" end="12" snap="true"/>)",
     10,
     {{"x", 12}}},
    {"bind repeats the last formula",
     R"(<define k="7"/><bind id="self" property="x,y" value="k*2"/>)",
     1,
     {{"x", 14}, {"y", 14}}},
    {"oscillate from the top",
     R"(<oscillate id="self" property="y" amplitude="10" start="top"/>)",
     0,
     {{"y", 10}}},
    {"oscillate from the bottom",
     R"(<oscillate id="self" property="y" amplitude="10" start="bottom"/>)",
     0,
     {{"y", -10}}},
    {"timer wins over start",
     R"(<oscillate id="self" property="y" amplitude="10" start="top" timer="0.5"/>)",
     0,
     {{"y", 0}}},
    {"default period is 200 ticks: half",
     R"(<oscillate id="self" property="y" amplitude="10" start="top"/>)",
     100,
     {{"y", -10}}},
    {"default period is 200 ticks: whole",
     R"(<oscillate id="self" property="y" amplitude="10" start="top"/>)",
     200,
     {{"y", 10}}},
    {"zigzag wave",
     R"(<oscillate id="self" property="x" amplitude="4" curve="zigzag" rate="8"/>)",
     1,
     {{"x", 2}}},
    {"expression wave",
     R"(<define k="3"/><oscillate id="self" property="x" amplitude="2" curve="k"/>)",
     0,
     {{"x", 6}}},
    {"set keeps the oscillation on top",
     R"(<oscillate id="self" property="y" amplitude="10" start="top"/><set id="self" property="y" value="50"/>)",
     0,
     {{"y", 60}}},
    {"stop-oscillation takes the offset away",
     R"(<oscillate id="self" property="y" amplitude="10" start="top" oscillation="o"/>
        <stop-oscillation id="self" oscillation="o"/>)",
     0,
     {{"y", 0}}},
    {"stop-oscillations without undo keeps the value",
     R"(<oscillate id="self" property="y" amplitude="10" start="top"/><stop-oscillations id="self" undo="false"/>)",
     5,
     {{"y", 10}}},
    {"a named oscillation replaces the old one and its offset",
     R"(<oscillate id="self" property="y" amplitude="10" start="top" oscillation="o"/>
        <oscillate id="self" property="y" amplitude="3" start="top" oscillation="o"/>)",
     0,
     {{"y", 3}}},
    {"oscillate by angle",
     R"(<oscillate id="self" property="x,y" angle="90" amplitude="4" start="top"/>)",
     0,
     {{"x", 0}, {"y", -4}}},
    {"a named clamp replaces the old one",
     R"(<clamp id="self" property="x" max="5" clamp="c"/><clamp id="self" property="x" max="50" clamp="c"/>
        <set id="self" property="x" value="80"/>)",
     0,
     {{"x", 50}}},
    {"clamp holds a write inside",
     R"(<clamp id="self" property="x,y" max="50"/><set id="self" property="x,y" value="80,-80"/>)",
     0,
     {{"x", 50}, {"y", -80}}},
    {"clamp min alone",
     R"(<clamp id="self" property="x" min="5"/><set id="self" property="x" value="-80"/>)",
     0,
     {{"x", 5}}},
    {"stop-clamp brings the raw value back",
     R"(<clamp id="self" property="x" max="50" clamp="c"/><set id="self" property="x" value="80"/>
        <stop-clamp id="self" clamp="c"/>)",
     0,
     {{"x", 80}}},
    {"stop-clamps without undo keeps the clamped value",
     R"(<clamp id="self" property="x" max="50"/><set id="self" property="x" value="80"/>
        <stop-clamps id="self" undo="false"/>)",
     0,
     {{"x", 50}}},
    {"a tween under a clamp stops at the bound",
     R"(<clamp id="self" property="x" max="50"/><change id="self" property="x" end="100" time="10"/>)",
     10,
     {{"x", 50}}},
    {"circle a quarter turn",
     R"(<set id="self" property="x" value="100"/><circle id="self" x="0" y="0" angle="90" time="10"/>)",
     10,
     {{"x", 0}, {"y", -100}}},
    {"shear at the minimum speed", R"(<shear id="self" x="1"/>)", 10, {{"shear_x", 0.1f}, {"shear_y", 0}}},
    {"shear at once with speed 0",
     R"(<shear id="self" x="0.5" y="0.25" speed="0"/>)",
     1,
     {{"shear_x", 0.5f}, {"shear_y", 0.25f}}},
    {"arc with min_dy 0 does nothing",
     R"(<arc id="self" dx="100" max_dy="-20" time="10"/>)",
     10,
     {{"x", 0}, {"y", 0}}},
    {"arc without time does nothing", R"(<arc id="self" dx="100" min_dy="-20"/>)", 10, {{"x", 0}, {"y", 0}}},
    {"arc lands on the target",
     R"(<arc id="self" dx="100" dy="30" min_dy="-20" time="20"/>)",
     20,
     {{"x", 100}, {"y", 30}}},
    {"no object, no motion",
     R"(<set id="nobody" property="x" value="5"/><set property="x" value="5"/>)",
     0,
     {{"x", 0}}},
};

INSTANTIATE_TEST_SUITE_P(Commands, MotionScript, ::testing::ValuesIn(kMotionCases));

class Motion : public ScriptFixture {
protected:
    // Runs main with a 40 x 20 object "box" (image of 4 cells) at (100, 200).
    DynamicWidget* RunWithBox(const std::string& script) {
        // A second call within a test defines main again and makes a new box; a pointer from
        // before still refers to the earlier box, so the tests assign box anew.
        Define("<animation name=\"main\">" + script + "</animation>");
        auto* animation = new AnimationWidget(environment, "main", 0, 0, false);
        auto* box = new DynamicWidget(100, 200, &image, 1.0f);
        // The box has to be known by name before the animation joins root, because the scripts use
        // it from their first command and the tests read the result without a tick.
        animation->AttachAsObject("box", box);
        root->AttachChild(animation);
        return box;
    }

    class CellImage : public ImageSurface {
    public:
        CellImage() {
            std::vector<uint32_t> pixels(160 * 20, 0xff808080u);
            SetPixels(false, pixels.data(), 160, 20);
            // 160 pixels split into 4 columns and 1 row make cells of 40 x 20, which is the size
            // the box takes from the image.
            SetCellGrid(4, 1);
        }
    } image;
};

TEST_F(Motion, AlignMovesXAndYByTheSize) {
    // Alignment shifts by the box's own size: right takes off the whole width, 100 - 40 = 60, and
    // bottom the whole height, 100 - 20 = 80.
    DynamicWidget* box = RunWithBox(R"(<set id="box" property="x,y" value="100" align="right,bottom"/>)");
    EXPECT_EQ(box->X(), 60);
    EXPECT_EQ(box->Y(), 80);
    // Listing y first shows that each alignment follows its property and not its place: y loses
    // half the height, 100 - 10 = 90, and x half the width, 100 - 20 = 80. The tween then starts
    // from 80 with offset 0, and its own centring takes off another 20.
    box = RunWithBox(R"(<set id="box" property="y,x" value="100" align="center,center"/>
                        <change id="box" property="x" offset="0" align="center" time="1"/>)");
    Ticks(1);
    EXPECT_EQ(box->X(), 60) << "the tween target is centred as well";
    EXPECT_EQ(box->Y(), 90);
}

TEST_F(Motion, ArcHopsOverTheHigherEnd) {
    // Start and target are both at y 200. With equal heights the start is first raised to 199, and
    // the apex is measured from that smaller y: 199 - 50 = 149.
    DynamicWidget* box = RunWithBox(R"(<arc id="box" x="300" y="200" min_dy="-50" max_dy="10" time="40"/>)");
    EXPECT_EQ(box->Y(), 199) << "the same height is moved up by one first";
    float top = box->Y();
    float previousX = box->X();
    // One tick at a time, so that the highest point is caught on the way; the 40 ticks are the
    // whole arc, and the last one has to land on the target.
    for (int i = 0; i < 40; ++i) {
        Ticks(1);
        top = std::min(top, box->Y());
        EXPECT_GE(box->X(), previousX) << "x moves straight on";
        previousX = box->X();
    }
    // The apex can fall between two ticks, hence the tolerance of a whole pixel.
    EXPECT_NEAR(top, 149.0f, 1.0f) << "apex: the lower end less 50";
    EXPECT_FLOAT_EQ(box->X(), 300);
    EXPECT_FLOAT_EQ(box->Y(), 200);
    EXPECT_FALSE(box->IsChanging());
}

TEST_F(Motion, ShearOffsetsComeFromTheAlignment) {
    DynamicWidget* box = RunWithBox(R"(<shear id="box" align="right" valign="top" speed="0"/>
                                       <shear id="box" x_offset="10" y_offset="4" speed="0" controller="o"/>)");
    Ticks(1);
    // The 20 and 10 taken off are half the box's width and height, so the given offsets 10 and 4
    // become -10 and -6.
    EXPECT_EQ(Read(*box, "shear_x_offset"), 10 - 20);
    EXPECT_EQ(Read(*box, "shear_y_offset"), 4 - 10);
}

TEST_F(Motion, ControllersMakeTheObjectChangingAndWaitsFollowThem) {
    RunWithBox(
        R"(<change id="box" property="x" offset="10" time="5"/><wait-for id="box"/><print message="box.x"/>
                  <propel id="box" property="x" velocity="1" controller="p"/><wait-for id="box"/><print message="free"/>)");
    // The tween fills ticks 1 to 5 and the waiting script goes on at tick 6, when x is 100 + 10.
    // The second wait ends in that same tick, since a propeller with no end would otherwise hold
    // the script forever.
    Ticks(6);
    EXPECT_EQ(Printed(), (Lines{"6:110", "6:free"})) << "a propeller without terminal does not block";
}

TEST_F(Motion, CycleRunsTheCellsOfTheImage) {
    DynamicWidget* box = RunWithBox(R"(<cycle id="box" rate="1" frame="1"/>)");
    EXPECT_EQ(box->Frame(), 1);
    EXPECT_EQ(box->ImageTrack().max, 3) << "max -1 is the last cell";
    std::vector<int> frames;
    for (int i = 0; i < 5; ++i) {
        Ticks(1);
        frames.push_back(box->Frame());
    }
    // Starting at cell 1 with one cell per tick, the last cell, 3, is followed by cell 0.
    EXPECT_EQ(frames, (std::vector<int>{2, 3, 0, 1, 2}));

    box = RunWithBox(R"(<cycle id="box" rate="2" dir="back" min="1" max="2" sequence="3,1"/>)");
    EXPECT_EQ(box->ImageTrack().direction, FrameDirection::Back);
    EXPECT_EQ(box->ImageTrack().min, 1);
    EXPECT_EQ(box->ImageTrack().max, 2);
    EXPECT_EQ(box->ImageTrack().sequence, (std::vector<int>{3, 1}));
}

TEST_F(Motion, FramesAndCrossfades) {
    DynamicWidget* box =
        RunWithBox(R"(<set-frame id="box" frame="2"/><fade-to-frame id="box" frame="3" time="10"/>)");
    EXPECT_EQ(box->Frame(), 3);
    EXPECT_EQ(box->CrossfadeSource(), 2);
    Ticks(5);
    // The weight runs down to 0 over the 10 ticks of the fade, so it is 0.5 after 5 of them.
    EXPECT_NEAR(box->CrossfadeWeight(), 0.5f, 1e-4f);
    Ticks(5);
    EXPECT_EQ(box->CrossfadeWeight(), 0.0f);
}

TEST_F(Motion, MaskImageFramesAndRectangle) {
    DynamicWidget* box =
        RunWithBox(R"(<set-mask id="box" image="box.image"/><cycle-mask id="box" rate="1" cycles="1"/>)");
    // box.image is an expression that yields the box's own picture, so the pointers match, and its
    // four cells give the mask track a last index of 3.
    EXPECT_EQ(box->MaskImage(), &image);
    EXPECT_EQ(box->MaskTrack().max, 3);
    Ticks(1);
    EXPECT_EQ(box->MaskFrame(), 1);
    // Taking the mask image away leaves the mask's frame number as it was.
    box = RunWithBox(
        R"(<set-mask id="box" image="box.image"/><set-mask-frame id="box" frame="2"/><set-mask id="box"/>)");
    EXPECT_EQ(box->MaskFrame(), 2);
    EXPECT_EQ(box->MaskImage(), nullptr) << "no image attribute: no mask";
}

TEST_F(Motion, BlendWords) {
    const std::pair<const char*, int> cases[] = {
        {"additive", 1},    {"multiply", 2}, {"overlay", 3}, {"softlight", 4},
        {"subtractive", 5}, {"none", 10},    {"screen", 0},  {"", 0}};
    for (const auto& [word, mode] : cases) {
        // Additive is set first so that a word that stands for 0, such as screen, has to bring the
        // box back from 1. Without it, a command that ignored such words would pass too.
        DynamicWidget* box = RunWithBox(R"(<blend id="box" mode="additive"/><blend id="box" mode=")" +
                                        std::string(word) + R"("/>)");
        EXPECT_EQ(box->DrawMode(), mode) << word;
    }
}

TEST_F(Motion, TransformSettings) {
    DynamicWidget* box = RunWithBox(R"(<rotation-axis id="box" x="3" z="4"/><set-center id="box" x="0" z="2"/>
                                       <flip id="box"/><flip id="box" dir="vertical"/><flip id="box" dir="vertical"/>)");
    // The axis is scaled to length 1: (3, 0, 4) has length 5, which gives 0.6, 0 and 0.8. The y
    // left out counts as 0.
    EXPECT_FLOAT_EQ(box->RotationAxis()[0], 0.6f);
    EXPECT_FLOAT_EQ(box->RotationAxis()[1], 0.0f);
    EXPECT_FLOAT_EQ(box->RotationAxis()[2], 0.8f);
    EXPECT_FLOAT_EQ(box->PivotOffset()[0], 20.0f) << "half the width less x";
    EXPECT_FLOAT_EQ(box->PivotOffset()[1], 0.0f) << "kept";
    EXPECT_FLOAT_EQ(box->PivotOffset()[2], -2.0f);
    // A flip without dir is horizontal; the two vertical ones cancel out.
    EXPECT_EQ(box->FlipX(), -1);
    EXPECT_EQ(box->FlipY(), 1) << "each flip toggles";
}

TEST_F(Motion, RecursionAndFlash) {
    DynamicWidget* box = RunWithBox(R"(<recursive id="box" transform="true" color="postrender" clipping="1"/>
                                       <recursive id="box" transform="false"/><flash id="box" interval="3" cycles="2"/>)");
    EXPECT_FALSE(box->TransformRecursion());
    EXPECT_TRUE(box->ClippingRecursion()) << "absent attributes keep their setting";
    EXPECT_EQ(box->GetColorRecursion(), DynamicWidget::ColorRecursion::PostRender);
    EXPECT_TRUE(box->Flash().IsRunning());
    EXPECT_FALSE(box->IsVisible()) << "the counter starts at -20: hidden first";
    EXPECT_TRUE(box->IsChanging());
    box = RunWithBox(R"(<recursive id="box" color="inherit"/>)");
    EXPECT_EQ(box->GetColorRecursion(), DynamicWidget::ColorRecursion::Inherit);
}

TEST_F(Motion, HostileNumbersNeitherCrashNorHang) {
    // There is nothing to compare: the test passes when every script gets through its start and
    // three ticks. The values aim at conversions and loops: numbers beyond int or float range such
    // as 1e39, zero and negative times, rates near zero, lower bounds above upper ones, and frame
    // indices outside the four cells.
    const char* scripts[] = {
        R"(<arc id="box" y="1e30" min_dy="-2147483647" max_dy="2147483647" time="2147483647"/>)",
        R"(<arc id="box" dy="-1e38" min_dy="5" max_dy="-5" time="1"/>)",
        R"(<arc id="box" dy="10" min_dy="-1" max_dy="-1000" time="3"/>)",
        R"(<change id="box" property="x,y,opacity" end="1e39,-1e39" time="-5" timer="1e30"/>)",
        R"(<propel id="box" property="x" velocity="1e38" end="-1e38" curve_speed="-1" snap="1"/>)",
        R"(<oscillate id="box" property="x" amplitude="1e38" rate="0" timer="-1e30" curve="noise"/>)",
        R"(<oscillate id="box" property="x" amplitude="1" rate="1e-30" start="random"/>)",
        R"(<cycle id="box" rate="1e-30" min="-7" max="99" sequence="1e20,-1e20,9" dir="random"/>)",
        R"(<cycle-mask id="box" rate="1" max="-100" min="50"/><set-mask-frame id="box" frame="-3"/>)",
        R"(<set-frame id="box" frame="2147483647"/><fade-to-frame id="box" frame="-9" time="0"/>)",
        R"(<shear id="box" x="1e38" y="-1e38" speed="1e38" accel="-1" decay="1e10"/>)",
        R"(<circle id="box" x="2147483647" y="-2147483647" angle="1e38" time="-1"/>)",
        R"(<flash id="box" interval="2147483647" cycles="-1" timer_init="-2147483647"/>)",
        R"(<rotation-axis id="box"/><tesselate id="box" rows="2147483647" cols="-5"/><set-center id="box" x="1e38"/>)",
        R"(<clamp id="box" property="x" min="10" max="-10"/><bind id="box" property="x" value=""/>)",
    };
    for (const char* script : scripts) {
        RunWithBox(script);
        Ticks(3);
    }
}

} // namespace
} // namespace zintra::test
