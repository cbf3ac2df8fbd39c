/*
 * Checks the objects that move a widget's floats over time: tweens, binders, propellers, circlers,
 * shearers, oscillations and clamps. Each holds pointers to the floats it drives and is handed to
 * a MotionRegistry under a name; Update then advances the registered controllers by a number of
 * ticks. A finished controller leaves the registry, so the tests watch the controller count along
 * with the values, and the blocking count has to return to 0. Oscillations and clamps lie over a
 * raw value that keeps moving beneath them, and their tests follow that raw value through adding,
 * stopping and undoing.
 */
#include "data/TableExpressionHost.h"
#include "motion/Binder.h"
#include "motion/Circler.h"
#include "motion/ControlledWidget.h"
#include "motion/MotionRegistry.h"
#include "motion/Propeller.h"
#include "motion/Shearer.h"
#include "motion/Tweener.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace zintra;

// A widget reduced to the floats the controllers drive, counting what they report.
class FakeWidget : public ControlledWidget {
public:
    // The bits are collected and not cleared, so `changes` shows every kind of change reported
    // since the widget was made.
    void ApplyPropertyChange(int changeBits) override { changes |= changeBits; }
    // Takes a signed step, so the sum is the number of blocking controllers still at work, and a
    // release that is missing or doubled shows up as a value other than 0.
    void AddBlockingController(int delta) override { blocking += delta; }

    float x = 0.0f;
    float y = 0.0f;
    float shearX = 0.0f;
    float shearY = 0.0f;
    float shearXOffset = 0.0f;
    float shearYOffset = 0.0f;
    int blocking = 0;
    int changes = 0;
    // Declared last so that it is destroyed first: its controllers point at the floats above and
    // may still report to the counters while they go.
    MotionRegistry motion;
};

// Builds a tween for one property without a curve, which makes it linear. The property must
// outlive the tween, since only its address is passed.
std::unique_ptr<Tweener> Tween(FakeWidget& w, const std::string& name, float* property, float end,
                               float duration, float elapsed = 0.0f) {
    return std::make_unique<Tweener>(&w, name, nullptr, kChangePosition,
                                     std::vector<Tweener::Target>{{property, end}}, duration, elapsed);
}

TEST(Controllers, TweenMovesLinearlyAndFinishesOnItsLastTick) {
    FakeWidget w;
    w.motion.AddController(Tween(w, "move", &w.x, 100.0f, 50.0f));
    EXPECT_EQ(w.blocking, 1);
    for (int tick = 1; tick <= 50; ++tick) {
        ASSERT_EQ(w.motion.ControllerCount(), 1u) << tick;
        w.motion.Update(1.0f);
        // 100 over 50 ticks is 2 a tick, so tick 7 stands at 14.
        EXPECT_NEAR(w.x, 2.0f * tick, 1e-4f) << tick;
    }
    // Exact, unlike the checks in the loop: the last tick has to land on the end value itself and
    // not on a rounded neighbour.
    EXPECT_EQ(w.x, 100.0f);
    EXPECT_EQ(w.motion.ControllerCount(), 0u);
    EXPECT_EQ(w.blocking, 0);
    EXPECT_EQ(w.changes, kChangePosition);
}

TEST(Controllers, TweenDurationsAndElapsedTime) {
    struct Row {
        float duration;
        float elapsed;
        float dt;
        int updatesToFinish;
        float firstValue;
    };
    // Duration 0 acts like one tick: a step of 0.5 reaches half of 10, which is 5, and the second
    // step finishes. With 5 of 10 ticks already elapsed the first update stands at tick 6 and
    // shows 6/10 of the way, and five updates finish it.
    const Row rows[] = {
        {0.0f, 0.0f, 1.0f, 1, 10.0f},   // no jump at creation: completes after one tick
        {0.0f, 0.0f, 0.5f, 2, 5.0f},    // a tick of accumulated time
        {-3.0f, 0.0f, 1.0f, 1, 10.0f},  // negative durations behave as 0
        {10.0f, 5.0f, 1.0f, 5, 6.0f},   // half already elapsed
        {10.0f, 20.0f, 1.0f, 1, 10.0f}, // more than all elapsed
        {3.0f, 0.0f, 1.0f, 3, 10.0f / 3.0f},
    };
    for (const Row& row : rows) {
        FakeWidget w;
        w.motion.AddController(Tween(w, "t", &w.x, 10.0f, row.duration, row.elapsed));
        EXPECT_EQ(w.x, 0.0f) << "creation does not move";
        int updates = 0;
        // The limit of 100 turns a tween that does not end into a failed check instead of a
        // hanging test.
        while (w.motion.ControllerCount() > 0 && updates < 100) {
            w.motion.Update(row.dt);
            if (++updates == 1) {
                EXPECT_NEAR(w.x, row.firstValue, 1e-5f) << row.duration << " " << row.elapsed;
            }
        }
        EXPECT_EQ(updates, row.updatesToFinish) << row.duration << " " << row.elapsed << " " << row.dt;
        EXPECT_EQ(w.x, 10.0f);
    }
}

TEST(Controllers, SameNameReplacesAndReleasesBlocking) {
    FakeWidget w;
    w.motion.AddController(Tween(w, "slide", &w.x, 100.0f, 100.0f));
    w.motion.AddController(Tween(w, "slide", &w.y, 10.0f, 2.0f));
    EXPECT_EQ(w.motion.ControllerCount(), 1u);
    // Still 1 and not 2: the replaced tween gives back its block as the new one takes its own.
    EXPECT_EQ(w.blocking, 1);
    w.motion.Update(1.0f);
    w.motion.Update(1.0f);
    EXPECT_EQ(w.blocking, 0) << "the widget stops changing as soon as the second finishes";
    // The first tween was dropped before any update, so it did not move x at all.
    EXPECT_EQ(w.x, 0.0f);
    EXPECT_EQ(w.y, 10.0f);
}

TEST(Controllers, UnnamedOnesGetNumberedNames) {
    FakeWidget w;
    auto first = Tween(w, "", &w.x, 1.0f, 1.0f);
    auto second = Tween(w, "", &w.x, 1.0f, 1.0f);
    ASSERT_EQ(first->Name().rfind("controller", 0), 0u);
    // The prefix has 10 letters, so the number starts at index 10. It is compared only with its
    // successor, because unnamed controllers made earlier in the same process may have advanced
    // the counter.
    int a = std::stoi(first->Name().substr(10));
    EXPECT_EQ(second->Name(), "controller" + std::to_string(a + 1));
    Oscillation oscillation(&w, "", nullptr, 0, {}, 10.0f, 0.0);
    EXPECT_EQ(oscillation.Name().rfind("oscillation", 0), 0u);
    Clamp clamp(&w, "", 0, {});
    EXPECT_EQ(clamp.Name().rfind("clamp", 0), 0u);
}

TEST(Controllers, UpdateInByteWiseNameOrder) {
    FakeWidget w;
    TableExpressionHost host;
    VariableMap variables;
    // Both write x; the one whose name sorts last wins. "Z" sorts before "a" byte-wise.
    w.motion.AddController(
        std::make_unique<Binder>(&w, "a", 1, std::vector<Binder::Target>{{&w.x, "1"}}, variables, host));
    w.motion.AddController(
        std::make_unique<Binder>(&w, "Z", 1, std::vector<Binder::Target>{{&w.x, "2"}}, variables, host));
    // "a" was added first, so running in order of insertion would leave 2. Z is byte 90 and a is
    // byte 97, so Z writes 2 first and a then writes 1.
    w.motion.Update(1.0f);
    EXPECT_EQ(w.x, 1.0f);
}

TEST(Controllers, BinderSeesItsOwnTime) {
    FakeWidget w;
    TableExpressionHost host;
    VariableMap variables;
    variables["k"] = Value::Int(3);
    w.motion.AddController(std::make_unique<Binder>(
        &w, "bind", 1, std::vector<Binder::Target>{{&w.x, "realptr(time_ptr) * k"}, {&w.y, "k + 1"}},
        variables, host));
    variables["k"] = Value::Int(100); // the binder copied the map when it was made
    // The binder's clock lives in its own copy of the variables and must not leak into the
    // caller's map.
    EXPECT_EQ(variables.count("time_ptr"), 0u);
    for (int i = 0; i < 4; ++i) {
        w.motion.Update(0.5f);
    }
    // Four updates of 0.5 make a time of 2, times the copied k of 3 gives 6; with the later k of
    // 100 it would be 200.
    EXPECT_FLOAT_EQ(w.x, 6.0f);
    EXPECT_FLOAT_EQ(w.y, 4.0f);
    EXPECT_EQ(w.blocking, 0);
    // A binder has no end, so it stays registered, and therefore it must not count as blocking.
    EXPECT_EQ(w.motion.ControllerCount(), 1u);
}

TEST(Controllers, PropellerVelocityIsTheAmountPerTick) {
    // The rate sets how fast the progress runs and not how far the value moves: at each of these
    // rates, 10 ticks at 3 a tick give 30. The tolerance is for the rounding in the summed
    // progress.
    for (float rate : {0.01f, 0.5f, 1.0f}) {
        FakeWidget w;
        w.motion.AddController(std::make_unique<Propeller>(
            &w, "p", nullptr, 1, std::vector<Propeller::Target>{{&w.x, 3.0f}}, rate));
        for (int i = 0; i < 10; ++i) {
            w.motion.Update(1.0f);
        }
        EXPECT_NEAR(w.x, 30.0f, 1e-3f) << rate;
        EXPECT_EQ(w.blocking, 0);
    }
    // A curve accelerates; an initial progress starts part way along it without a jump.
    FakeWidget w;
    w.motion.AddController(std::make_unique<Propeller>(
        &w, "p", std::make_unique<InQuad>(), 1, std::vector<Propeller::Target>{{&w.x, 1.0f}}, 1.0f, 1.0f));
    EXPECT_EQ(w.x, 0.0f);
    w.motion.Update(1.0f); // curve goes 1 -> 4
    // Progress goes from 1 to 2 and its square from 1 to 4. Only the difference of 3 is added,
    // which is also why starting at 1 caused no jump.
    EXPECT_FLOAT_EQ(w.x, 3.0f);
    // A rate of 0 stands still rather than dividing by zero.
    FakeWidget still;
    still.motion.AddController(std::make_unique<Propeller>(
        &still, "p", nullptr, 1, std::vector<Propeller::Target>{{&still.x, 3.0f}}, 0.0f, 0.5f));
    still.motion.Update(1.0f);
    EXPECT_EQ(still.x, 0.0f);
}

TEST(Controllers, TerminalPropellerSnapsEveryEntry) {
    FakeWidget w;
    w.y = 50.0f;
    // Each entry is a property, its velocity per tick and the value at which it stops; the sign of
    // the velocity tells from which side that value is reached.
    std::vector<TerminalPropeller::Target> targets = {{&w.x, 4.0f, 10.0f}, {&w.y, -1.0f, 40.0f}};
    w.motion.AddController(
        std::make_unique<TerminalPropeller>(&w, "tp", nullptr, 1, targets, 0.01f, 0.0f, true));
    EXPECT_EQ(w.blocking, 1);
    w.motion.Update(1.0f); // x 4, y 49
    w.motion.Update(1.0f); // x 8, y 48
    EXPECT_EQ(w.motion.ControllerCount(), 1u);
    w.motion.Update(1.0f); // x passes 10 first
    EXPECT_EQ(w.motion.ControllerCount(), 0u);
    // The third step would give x 12 and y 47. Passing one terminal ends the whole controller, and
    // with snap y goes to 40 as well although it had not got there.
    EXPECT_EQ(w.x, 10.0f);
    EXPECT_EQ(w.y, 40.0f);
    EXPECT_EQ(w.blocking, 0);

    // Without snap the values stay where the last step put them; falling terminals work too.
    FakeWidget v;
    v.x = 10.0f;
    v.motion.AddController(std::make_unique<TerminalPropeller>(
        &v, "tp", nullptr, 1, std::vector<TerminalPropeller::Target>{{&v.x, -4.0f, 0.0f}}, 0.01f, 0.0f,
        false));
    v.motion.Update(1.0f);
    v.motion.Update(1.0f);
    EXPECT_EQ(v.motion.ControllerCount(), 1u);
    v.motion.Update(1.0f);
    EXPECT_EQ(v.motion.ControllerCount(), 0u);
    // From 10 the steps are 6, 2 and -2. The terminal 0 is passed on the third, and without snap
    // the overshoot stays.
    EXPECT_NEAR(v.x, -2.0f, 1e-4f);
}

TEST(Controllers, CirclerTurnsCounterClockwiseOnScreen) {
    FakeWidget w;
    w.x = 110.0f;
    w.y = 100.0f;
    // The start lies 10 to the right of the centre 100, 100, and the controller turns through 90
    // degrees in 10 ticks.
    w.motion.AddController(
        std::make_unique<Circler>(&w, "c", nullptr, 1, &w.x, &w.y, 100, 100, 90.0f, 10.0f));
    for (int i = 0; i < 5; ++i) {
        w.motion.Update(1.0f);
    }
    // After half the ticks the angle is 45 degrees, or a quarter of pi, which puts the point near
    // 107.07, 92.93. The sine is subtracted because y grows downwards on the screen.
    EXPECT_NEAR(w.x, 100.0f + 10.0f * std::cos(0.25f * 3.1415927f), 1e-3f);
    EXPECT_NEAR(w.y, 100.0f - 10.0f * std::sin(0.25f * 3.1415927f), 1e-3f);
    for (int i = 0; i < 5; ++i) {
        w.motion.Update(1.0f);
    }
    EXPECT_EQ(w.motion.ControllerCount(), 0u);
    EXPECT_NEAR(w.x, 100.0f, 1e-3f);
    EXPECT_NEAR(w.y, 90.0f, 1e-3f); // up the screen
}

Shearer::Properties ShearOf(FakeWidget& w) {
    // The order of the four pointers matters: both shears first, then both offsets, each with x
    // before y.
    return {&w.shearX, &w.shearY, &w.shearXOffset, &w.shearYOffset};
}

TEST(Controllers, ShearerTargets) {
    {
        // Speed 0 sets the shear at once; the sentinel keeps an axis; offsets are stored at once.
        FakeWidget w;
        w.shearY = 0.3f;
        w.motion.AddController(std::make_unique<Shearer>(&w, "s", 2, ShearOf(w), 0.5f, Shearer::kKeepCurrent,
                                                         7.0f, 8.0f, 0.0f, 0.0f, 1.0f));
        // Checked before any update, so these values were set when the shearer was added. The
        // update below only lets it finish and release its block.
        EXPECT_EQ(w.shearX, 0.5f);
        EXPECT_EQ(w.shearY, 0.3f);
        EXPECT_EQ(w.shearXOffset, 7.0f);
        EXPECT_EQ(w.shearYOffset, 8.0f);
        w.motion.Update(1.0f);
        EXPECT_EQ(w.motion.ControllerCount(), 0u);
        EXPECT_EQ(w.blocking, 0);
    }
    {
        // Constant speed (no acceleration, decay 1) reaches the target and stops on it.
        FakeWidget w;
        w.motion.AddController(
            std::make_unique<Shearer>(&w, "s", 2, ShearOf(w), 1.0f, 0.0f, 0.0f, 0.0f, 0.25f, 0.0f, 1.0f));
        int updates = 0;
        while (w.motion.ControllerCount() > 0 && updates < 100) {
            w.motion.Update(1.0f);
            ++updates;
        }
        // Four steps of 0.25 make exactly 1, a value floats hold without rounding, so neither a
        // fifth step nor an overshoot can creep in.
        EXPECT_EQ(updates, 4);
        EXPECT_EQ(w.shearX, 1.0f);
    }
    {
        // With acceleration the shear starts slowly and still lands exactly on the target.
        FakeWidget w;
        // The speed grows by 0.1 a tick up to the limit of 0.5, in the direction of the negative
        // target: steps of 0.1 and 0.2 give -0.1 and -0.3. The steps after that could overshoot,
        // so the last one has to be cut to end on -1.
        w.motion.AddController(
            std::make_unique<Shearer>(&w, "s", 2, ShearOf(w), -1.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.1f, 1.0f));
        w.motion.Update(1.0f);
        EXPECT_NEAR(w.shearX, -0.1f, 1e-6f);
        w.motion.Update(1.0f);
        EXPECT_NEAR(w.shearX, -0.3f, 1e-6f);
        for (int i = 0; i < 100 && w.motion.ControllerCount() > 0; ++i) {
            w.motion.Update(1.0f);
        }
        EXPECT_EQ(w.motion.ControllerCount(), 0u);
        EXPECT_EQ(w.shearX, -1.0f);
    }
    {
        // A decaying shear may stop short of its target.
        FakeWidget w;
        w.motion.AddController(
            std::make_unique<Shearer>(&w, "s", 2, ShearOf(w), 10.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f));
        for (int i = 0; i < 100 && w.motion.ControllerCount() > 0; ++i) {
            w.motion.Update(1.0f);
        }
        // The target of 10 is out of reach, as the steps halve and add up to no more than 1. The
        // shearer must notice that its speed has died away and finish, or it would block the
        // widget for good.
        EXPECT_EQ(w.motion.ControllerCount(), 0u);
        EXPECT_NEAR(w.shearX, 1.0f, 1e-3f); // 0.5 + 0.25 + ...
    }
}

TEST(Oscillations, StartPhaseShowsAtOnce) {
    struct Row {
        const char* wave;
        double phase;
        float expected;
    };
    // With an amplitude of 10, a quarter of a sine period is its peak and three quarters its
    // lowest point, while the zigzag has climbed halfway after an eighth and shows 5.
    const Row rows[] = {
        {"sine", 0.25, 10.0f}, {"sine", 0.0, 0.0f}, {"sine", 0.75, -10.0f}, {"zigzag", 0.125, 5.0f}};
    TableExpressionHost host;
    VariableMap variables;
    for (const Row& row : rows) {
        FakeWidget w;
        w.y = 100.0f;
        w.motion.AddOscillation(std::make_unique<Oscillation>(
            &w, "wobble", WaveByName(row.wave, variables, host), 1,
            std::vector<Oscillation::Target>{{&w.y, 10.0f}}, 200.0f, row.phase));
        // No update has run: adding the oscillation already lays the offset of its start phase on
        // the value.
        EXPECT_NEAR(w.y, 100.0f + row.expected, 1e-4f) << row.wave << " " << row.phase;
    }
}

TEST(Oscillations, OffsetRidesOnTheRawValue) {
    TableExpressionHost host;
    VariableMap variables;
    FakeWidget w;
    w.motion.AddOscillation(std::make_unique<Oscillation>(&w, "o", WaveByName("sine", variables, host), 1,
                                                          std::vector<Oscillation::Target>{{&w.x, 10.0f}},
                                                          4.0f, 0.0));
    w.motion.AddController(std::make_unique<Propeller>(&w, "p", nullptr, 1,
                                                       std::vector<Propeller::Target>{{&w.x, 1.0f}}, 0.01f));
    w.motion.Update(1.0f); // raw 1, phase 0.25
    // The period is 4 ticks, so the phase moves on by 0.25 each time and the offsets are 10, 0 and
    // -10. On raw values of 1, 2 and 3 that shows 11, 2 and -7.
    EXPECT_NEAR(w.x, 11.0f, 1e-4f);
    w.motion.Update(1.0f); // raw 2, phase 0.5
    EXPECT_NEAR(w.x, 2.0f, 1e-4f);
    w.motion.Update(1.0f); // raw 3, phase 0.75
    EXPECT_NEAR(w.x, -7.0f, 1e-4f);

    // A script write goes through the bracket.
    w.motion.RemoveOffsets();
    // The offset of -10 is off, which leaves the raw 3. The write of 50 has to happen in this
    // state, so that it sets the raw value; restoring the offset then shows 50 - 10 = 40.
    EXPECT_NEAR(w.x, 3.0f, 1e-4f);
    w.x = 50.0f;
    w.motion.RestoreOffsets();
    EXPECT_NEAR(w.x, 40.0f, 1e-4f);

    // Stopping with undo takes the offset away; without, the property keeps its value.
    EXPECT_TRUE(w.motion.StopOscillation("o", true));
    EXPECT_NEAR(w.x, 50.0f, 1e-4f);
    w.motion.AddOscillation(std::make_unique<Oscillation>(&w, "o", WaveByName("sine", variables, host), 1,
                                                          std::vector<Oscillation::Target>{{&w.x, 10.0f}},
                                                          4.0f, 0.25));
    EXPECT_NEAR(w.x, 60.0f, 1e-4f);
    EXPECT_TRUE(w.motion.StopOscillation("o", false));
    // The offset of 10 has become part of the plain value, and with the name gone from the
    // registry a second stop returns false.
    EXPECT_NEAR(w.x, 60.0f, 1e-4f);
    EXPECT_FALSE(w.motion.StopOscillation("o", true));
}

TEST(Clamps, ClampHoldsAndUndoRestoresTheRawValue) {
    FakeWidget w;
    w.motion.AddController(std::make_unique<Propeller>(&w, "push", nullptr, 1,
                                                       std::vector<Propeller::Target>{{&w.x, 50.0f}}, 0.01f));
    w.motion.AddClamp(
        std::make_unique<Clamp>(&w, "box", 1, std::vector<Clamp::Target>{{&w.x, 0.0f, 100.0f}}));
    for (int i = 0; i < 3; ++i) {
        w.motion.Update(1.0f);
        // The raw value goes 50, 100, 150 while the clamp shows 50, 100, 100. The propeller keeps
        // adding to the raw value and not to the clamped one.
        EXPECT_EQ(w.x, std::min(50.0f * (i + 1), 100.0f));
    }
    EXPECT_TRUE(w.motion.StopClamp("box", true));
    // Undo brings back where the raw value has got to by now, and not the value from when the
    // clamp was added.
    EXPECT_EQ(w.x, 150.0f);

    // Without undo the clamped value stays.
    w.motion.AddClamp(
        std::make_unique<Clamp>(&w, "box", 1, std::vector<Clamp::Target>{{&w.x, 0.0f, 100.0f}}));
    // A new clamp acts as soon as it is added, without waiting for an update.
    EXPECT_EQ(w.x, 100.0f);
    w.motion.StopClamp("box", false);
    EXPECT_EQ(w.x, 100.0f);

    // Max wins when the bounds cross.
    FakeWidget v;
    v.x = 5.0f;
    v.motion.AddClamp(std::make_unique<Clamp>(&v, "c", 1, std::vector<Clamp::Target>{{&v.x, 10.0f, 0.0f}}));
    // The lower bound of 10 lifts 5 to 10 and the upper bound of 0 is applied after it, giving 0.
    EXPECT_EQ(v.x, 0.0f);
}

TEST(Clamps, TwoClampsOnOnePropertyUndoToTheRawValue) {
    FakeWidget w;
    w.x = 150.0f;
    w.motion.AddClamp(std::make_unique<Clamp>(&w, "a", 1, std::vector<Clamp::Target>{{&w.x, 0.0f, 100.0f}}));
    w.motion.AddClamp(std::make_unique<Clamp>(&w, "b", 1, std::vector<Clamp::Target>{{&w.x, 0.0f, 50.0f}}));
    EXPECT_EQ(w.x, 50.0f);
    w.motion.StopClamp("b", true);
    // Taking off the second clamp goes back to the raw 150 and applies the remaining one, which
    // gives 100. Neither clamp may take the other's result for the raw value, or the last undo
    // would not reach 150.
    EXPECT_EQ(w.x, 100.0f);
    w.motion.StopAllClamps(true);
    EXPECT_EQ(w.x, 150.0f);
}

} // namespace

namespace {

// Every ordered comparison with NaN is false, so a plain test for having reached the end would not
// come true. Both controllers must still finish within two updates and release their blocks, or
// the widget would count as moving for ever.
TEST(Controllers, BrokenNumbersStillFinish) {
    FakeWidget w;
    w.motion.AddController(Tween(w, "nan", &w.x, 10.0f, NAN, NAN));
    w.motion.AddController(
        std::make_unique<zintra::Shearer>(&w, "s", 2, ShearOf(w), 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, NAN));
    w.motion.Update(1.0f);
    w.motion.Update(1.0f);
    EXPECT_EQ(w.motion.ControllerCount(), 0u);
    EXPECT_EQ(w.blocking, 0);
}

} // namespace
