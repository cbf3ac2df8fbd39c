/*
 * Runs small XML animation scripts and compares what they print, and on which tick, with the
 * expected lines. Define stores the definitions, Start attaches a widget and runs its script at
 * once, and Ticks moves time on. The table cases need no more than that; the single tests also
 * press buttons, remove widgets or install command hooks between ticks. Printed hands over the
 * lines gathered since its last call, so each check sees only what happened after the one before.
 */
#include "support/AnimationTestSupport.h"

#include "script/OverlayAnimation.h"

namespace zintra::test {
namespace {

// Each case: the definitions, the ticks to run after "main" starts, and the printed lines as
// "TICK:MESSAGE" (tick 0 is the start).
struct FlowCase {
    const char* label;
    // A message is an expression: a defined variable prints its value, while an undefined name
    // prints as its own text. That is why message="c" can give "c" in one case and "false" in
    // another.
    const char* definitions;
    // With 0 the whole expected output must come from the start itself, before any update.
    int ticks;
    // The complete output, so an extra line fails the case just as a missing one does. An empty
    // list means that the script must stay silent.
    Lines printed;
};

class ScriptFlow : public ScriptFixture, public ::testing::WithParamInterface<FlowCase> {};

// The label is added to the failure message because the generated test names carry only an index.
TEST_P(ScriptFlow, PrintsInOrder) {
    const FlowCase& c = GetParam();
    Define(c.definitions);
    Start("main");
    Ticks(c.ticks);
    EXPECT_EQ(Printed(), c.printed) << c.label;
}

// A for loop leaves out its end value: 0 to 7 by 3 gives 0, 3, 6, and 3 to 0 counts down to 1.
// With step="i*2" the value doubles from 1 while it is below 20, giving 1, 2, 4, 8, 16. Waits that
// check a condition or a finished child go on one tick after the cause: a kid waiting 3 ticks
// releases its parent at tick 4. Removal of the awaited child acts in the same tick, so a 2-tick
// kid gives "2:gone". Returning from a call costs no tick either.
const FlowCase kFlowCases[] = {
    {"if and unless on one command",
     R"s(<animation name="main"><print message="a" if="0" unless="1"/><print message="b" if="0"/>
        <print message="c" unless="1"/><print message="d" if="1" unless="0"/></animation>)s",
     0,
     {"0:d"}},
    {"timed wait sets timed_out",
     R"s(<animation name="main"><wait-for time="50" timed_out="t" clicked="c"/><print message="t"/>
        <print message="c"/></animation>)s",
     60,
     {"50:true", "50:false"}},
    {"time 0 does not wait",
     R"s(<animation name="main"><wait-for time="0" click="true"/><print message="go"/></animation>)s",
     0,
     {"0:go"}},
    {"condition wait ends when a spawned child defines the variable",
     R"s(<animation name="main"><define me="self"/><spawn animation="kid"/>
        <wait-for cond="defined(ready)"/><print message="ready"/></animation>
        <animation name="kid"><wait-for time="3"/><define-in id="me" ready="1"/></animation>)s",
     6,
     {"4:1"}},
    {"for up and down, exclusive ends",
     R"s(<animation name="main"><for name="i" from="0" to="3"><print message="i"/></for>
        <for name="j" from="3" to="0"><print message="j"/></for><for name="k" from="2" to="2"><print message="k"/></for>
        <for name="m" from="0" to="7" inc="3"><print message="m"/></for></animation>)s",
     0,
     {"0:0", "0:1", "0:2", "0:3", "0:2", "0:1", "0:0", "0:3", "0:6"}},
    {"for with step and cond",
     R"s(<animation name="main"><for name="i" from="1" step="i*2" cond="i &lt; 20"><print message="i"/></for></animation>)s",
     0,
     {"0:1", "0:2", "0:4", "0:8", "0:16"}},
    {"break and continue inside nested ifs",
     R"s(<animation name="main"><for name="i" from="0" to="10">
          <if cond="i/2*2 != i"><unless cond="0"><continue/></unless></if>
          <if cond="i == 6"><if cond="1"><break/></if></if><print message="i"/></for>
        <print message="end"/><break/><continue/><print message="after"/></animation>)s",
     0,
     {"0:0", "0:2", "0:4", "0:end", "0:after"}},
    {"loop with count and a timed body",
     R"s(<animation name="main"><loop count="3"><print message="x"/><wait-for time="2"/></loop>
        <print message="y"/></animation>)s",
     10,
     {"0:x", "2:x", "4:x", "6:y"}},
    {"empty loop and for do nothing",
     R"s(<animation name="main"><loop/><for name="i" from="0" to="5"/><print message="i"/></animation>)s",
     0,
     {"0:0"}},
    {"nested calls return in order and load-after runs after them",
     R"s(<animation name="main"><print message="m1"/><call animation="c1" v="5"/><print message="m2"/></animation>
        <animation name="c1"><load-after animation="later"/><call animation="c2"/><print message="v"/></animation>
        <animation name="c2"><print message="c2"/><call animation="c3"/><print message="c2b"/></animation>
        <animation name="c3"><wait-for time="1"/><print message="c3"/></animation>
        <animation name="later"><print message="later"/></animation>)s",
     3,
     {"0:m1", "0:c2", "1:c3", "1:c2b", "1:5", "1:m2", "1:later"}},
    {"undefined play and call do nothing",
     R"s(<animation name="main"><play animation="nothing"/><call animation="nothing"/><print message="ok"/></animation>)s",
     0,
     {"0:ok"}},
    {"define, assign and their removals",
     R"s(<animation name="main"><define a="1+1" b="x" v="b"/><assign name="c+a" value="a*10"/>
        <print message="c2"/><undefine name="v"/><print message="defined(v)"/><print message="defined(b)"/>
        <define v="literal(b)"/><unassign name="v"/><print message="defined(b)"/><print message="defined(v)"/>
        <unassign name="c+a"/><print message="defined(c2)"/></animation>)s",
     0,
     {"0:20", "0:false", "0:true", "0:false", "0:true", "0:false"}},
    {"a definition started inside a run ends that run",
     R"s(<animation name="main"><print message="a"/><play-in id="self" animation="other" v="3"/>
        <print message="never"/></animation><animation name="other"><print message="v"/></animation>)s",
     1,
     {"0:a", "0:3"}},
    {"objects wait with nothing moving does not block",
     R"s(<animation name="main"><wait-for event="objects"/><print message="free"/></animation>)s",
     0,
     {"0:free"}},
    {"animations wait ends when the children are done",
     R"s(<animation name="main"><play animation="kid" id="k"/><play animation="kid" t="4"/>
        <wait-for event="animations"/><print message="all"/></animation>
        <animation name="kid"><wait-for time="t"/></animation>)s",
     6,
     {"5:all"}},
    {"waiting for a child animation",
     R"s(<animation name="main"><play animation="kid" id="k" remove="false"/><wait-for id="k" event="animation"/>
        <print message="kid_done"/><print message="defined(k)"/></animation>
        <animation name="kid"><wait-for time="3"/></animation>)s",
     5,
     {"4:kid_done", "4:true"}},
    {"a child removed while awaited ends the wait",
     R"s(<animation name="main"><play animation="kid" id="k"/><wait-for id="k" event="mouse_up"/>
        <print message="gone"/><print message="defined(k)"/></animation>
        <animation name="kid"><wait-for time="2"/></animation>)s",
     5,
     {"2:gone", "2:false"}},
    {"signal with stop ends the run",
     R"s(<animation name="main"><signal message="hi" stop="true"/><print message="no"/></animation>)s",
     2,
     {}},
    {"unknown commands do nothing",
     R"s(<animation name="main"><frobnicate x="1"><print message="inner"/></frobnicate><print message="z"/></animation>)s",
     0,
     {"0:inner", "0:z"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScriptFlow, ::testing::ValuesIn(kFlowCases));

using Script = ScriptFixture;

TEST_F(Script, GlobalsGoToThePlayersVariablesWhenThereIsOne) {
    // Both g and x are created and removed again, so h, assigned while g still existed, must be
    // the only global left.
    Define(R"s(<animation name="main"><define-global g="7"/><assign-global name="h" value="g"/>
        <undefine-global name="g"/><assign-global name="x" value="1"/><unassign-global name="x"/></animation>)s");
    Start("main");
    EXPECT_EQ(scriptHost.globals.count("g"), 0u);
    EXPECT_EQ(scriptHost.globals.count("x"), 0u);
    EXPECT_EQ(scriptHost.globals.count("h"), 1u);
    // Emptied so that anything found after the second run can only come from that run.
    scriptHost.globals.clear();
    scriptHost.hasPlayer = false;
    // Without a player the global commands must leave the host's variables alone, yet the script
    // still has to reach its end.
    AnimationWidget* without = Start("main");
    EXPECT_TRUE(scriptHost.globals.empty());
    EXPECT_TRUE(without->IsFinished());
}

TEST_F(Script, ClickWaitsAreArmedThroughThePressObservers) {
    // The first wait has no time and can end only by a click. The second can end either way, and
    // the two result variables tell which way it was.
    Define(R"s(<animation name="main"><wait-for click="true" clicked="c" timed_out="t"/><print message="c"/>
        <print message="t"/><wait-for click="true" time="5" clicked="c" timed_out="t"/><print message="c"/>
        <print message="t"/></animation>)s");
    AnimationWidget* main = Start("main");
    // Long enough to show that a wait without a time does not run out.
    Ticks(20);
    EXPECT_EQ(main->WaitState(), kWaitCondition);
    EXPECT_TRUE(main->IsClickArmed());
    manager.ButtonPressed(1, 10, 10);
    EXPECT_EQ(Printed(), (Lines{"20:true", "20:false"}));
    // The press ended the first wait and the script ran straight into the second. The same press
    // must not end that one too, so it is armed and still waiting.
    EXPECT_TRUE(main->IsClickArmed());
    Ticks(5);
    // The second wait began at tick 20 and lasts 5 ticks. Both variables are written again, so the
    // earlier clicked value does not linger.
    EXPECT_EQ(Printed(), (Lines{"25:false", "25:true"}));
    EXPECT_FALSE(main->IsClickArmed());
    manager.ButtonPressed(1, 10, 10); // nothing waits any more
    EXPECT_TRUE(Printed().empty());
}

TEST_F(Script, ButtonNotificationsEndWaitsForTheirId) {
    Define(R"s(<animation name="main"><play animation="kid" id="k"/><wait-for id="k" event="mouse_down"/>
        <print message="down"/><wait-for id="k" event="mouse_hover"/><print message="hover"/></animation>
        <animation name="kid"><persist/></animation>)s");
    AnimationWidget* main = Start("main");
    // The kid is the only watched object, so the first key is its id.
    int kid = main->Objects().begin()->first;
    // The right id with the wrong event, then the right event with the wrong id: neither may end
    // the wait.
    main->ButtonReleased(kid);
    main->ButtonPressed(kid + 1000);
    EXPECT_TRUE(Printed().empty());
    main->ButtonPressed(kid);
    main->ButtonEntered(kid);
    // The script goes on inside the notification call. Both lines therefore carry tick 0, and the
    // hover wait is already in place when the second call arrives.
    EXPECT_EQ(Printed(), (Lines{"0:down", "0:hover"}));
}

TEST_F(Script, PersistKeepsARemoveWhenDoneAnimationAndTellsTheCreator) {
    Define(
        R"s(<animation name="keep"><persist/></animation><animation name="end"><print message="x"/></animation>)s");
    // The second argument asks for removal when the script is done. Persisting does not count as
    // done, so only the other animation goes away.
    AnimationWidget* kept = Start("keep", true);
    AnimationWidget* ended = Start("end", true);
    // Each widget reports once to its creator, and the kept one reports persisting instead of
    // done.
    EXPECT_EQ(root->events,
              (Lines{"persisting " + std::to_string(kept->Id()), "done " + std::to_string(ended->Id())}));
    Ticks(3);
    EXPECT_TRUE(root->HasChild(kept));
    EXPECT_EQ(kept->WaitState(), kWaitPersisting);
    EXPECT_FALSE(kept->IsFinished());
    // Playing after a persisting script resets it first.
    Define(R"s(<animation name="next"><print message="next"/></animation>)s");
    kept->PlayAfter("next");
    // The first line is still the one from "end". The second shows that PlayAfter runs the new
    // script at once, without waiting for a tick.
    EXPECT_EQ(Printed(), (Lines{"0:x", "3:next"}));
}

TEST_F(Script, SignalsReachTheCreatorAndPassUpToTheParent) {
    // The kid runs inside main's play command, so both of its signals arrive before main reaches
    // persist. The expected event order below rests on this.
    Define(R"s(<animation name="main"><play animation="kid" id="k" remove="false"/><persist/></animation>
        <animation name="kid"><signal message="ping"/><signal message="complete"/></animation>)s");
    AnimationWidget* main = Start("main");
    // With remove="false" the finished kid stays in Objects, so its id can still be read here.
    ASSERT_EQ(main->Objects().size(), 1u);
    int kid = main->Objects().begin()->first;
    // The kid's signals go to main, which passes them on to its parent; "complete" also ends it.
    EXPECT_EQ(root->events,
              (Lines{"signal " + std::to_string(kid) + " ping", "signal " + std::to_string(kid) + " complete",
                     "persisting " + std::to_string(main->Id())}));
    EXPECT_TRUE(main->ChildAnimations().empty());
}

TEST_F(Script, KeepingRemovalKeepsTheScriptAndOrdinaryRemovalResetsIt) {
    Define(R"s(<animation name="main"><wait-for time="3"/><print message="resumed"/></animation>)s");
    AnimationWidget* moved = Start("main");
    // A keeping removal takes the widget out of the tree with its wait intact. The flag stays set
    // until the widget is attached again.
    moved->RemoveFromParentKeeping();
    EXPECT_TRUE(moved->KeepFlag());
    EXPECT_EQ(moved->WaitState(), kWaitCondition);
    root->AttachChild(moved);
    EXPECT_FALSE(moved->KeepFlag());
    Ticks(3);
    // No tick passed while the widget was detached, so the 3-tick wait ends at tick 3 as if
    // nothing had happened.
    EXPECT_EQ(Printed(), (Lines{"3:resumed"}));

    AnimationWidget* reset = Start("main");
    // An ordinary removal would otherwise delete the widget, which the test goes on using.
    // Deletion is switched on again once the tree holds it.
    reset->SetDeleteWhenRemoved(false);
    reset->RemoveFromParent();
    EXPECT_TRUE(reset->IsFinished());
    root->AttachChild(reset);
    reset->SetDeleteWhenRemoved(true);
    // Longer than the 3-tick wait, so a script that had survived the removal would have printed by
    // now.
    Ticks(5);
    EXPECT_TRUE(Printed().empty());
}

TEST_F(Script, EmptyAndQueuedDefinitions) {
    Define(R"s(<animation name="a"><print message="a"/><wait-for time="2"/></animation>
        <animation name="b"><print message="b"/></animation>)s");
    // Starting an unknown name creates an empty definition under it, which then counts as existing
    // for the table and for the host.
    AnimationWidget* anim = Start("never-defined");
    EXPECT_TRUE(table.Exists("never-defined"));
    EXPECT_TRUE(scriptHost.AnimationExists("never-defined"));
    anim->Play("a");
    anim->Queue("b");
    anim->Queue("b");
    Ticks(2);
    // Queued definitions run one after the other once "a" has finished its 2-tick wait. Queuing
    // the same name twice runs it twice, both times in tick 2.
    EXPECT_EQ(Printed(), (Lines{"0:a", "2:b", "2:b"}));
    EXPECT_TRUE(anim->IsFinished());
    // The current definition is the one given to Play. Queued ones do not replace it, although "b"
    // ran last.
    EXPECT_TRUE(anim->RestartIfCurrent("a"));
    EXPECT_FALSE(anim->RestartIfCurrent("b"));
    EXPECT_EQ(Printed(), (Lines{"2:a"}));
}

TEST_F(Script, EndlessLoopsGiveTheFrameBack) {
    // The name attribute is evaluated too, so a plain n would assign to a variable called "0".
    // literal(n) yields the name itself.
    Define(
        R"s(<animation name="main"><define n="0"/><loop><assign name="literal(n)" value="n+1"/></loop></animation>)s");
    AnimationWidget* main = Start("main");
    // Reaching this line at all shows that the endless loop gave way. The counter records how far
    // it came.
    int first = main->Variables()["n"].ToInt();
    EXPECT_GT(first, 0);
    Ticks(2);
    // The loop must go on from where it stopped; starting afresh would set n back to 0.
    EXPECT_GT(main->Variables()["n"].ToInt(), first);
    EXPECT_FALSE(main->IsFinished());
}

// Each run prints one "x" and then spawns the next run inside itself, so the number of lines
// equals the nesting depth reached. Without a limit the first Start would never return.
TEST_F(Script, AScriptThatStartsItselfNestsOnlySoDeepPerUpdate) {
    Define(R"s(<animation name="a"><print message="x"/><spawn animation="a" remove="false"/></animation>)s");
    Start("a");
    // Read once and kept, because Printed empties the list.
    size_t first = Printed().size();
    EXPECT_EQ(first, static_cast<size_t>(AnimationEnvironment::kMaxRunDepth));
    // The run that gave way goes on in the next update but one (not in the update it was made
    // in), and nests as deep again; from then on the chain grows by one nesting per update.
    Ticks(1);
    EXPECT_EQ(Printed().size(), 0u);
    Ticks(1);
    EXPECT_EQ(Printed().size(), first);
    Ticks(2);
    EXPECT_EQ(Printed().size(), 2 * first);
}

TEST_F(Script, OverlayCoversTheScreenAndPrintsBreakpoints) {
    Define(R"s(<animation name="main"><overlay animation="over" id="o" v="2"/><breakpoint message="hi"/>
        <breakpoint/></animation><animation name="over"><print message="v"/><wait-for time="1"/></animation>)s");
    // Placed away from the origin and without a size, so that the overlay's width cannot have come
    // from its creator.
    auto* main = new AnimationWidget(environment, "main", 30, 40, false);
    root->AttachChild(main);
    EXPECT_EQ(Printed(), (Lines{"0:2"}));
    // The breakpoint without a message adds no entry.
    EXPECT_EQ(environment.messages, (Lines{"Message|hi"}));
    AnimationWidget* overlay = AsAnimationWidget(main->Variables()["o"]);
    ASSERT_NE(overlay, nullptr);
    // The overlay hangs on the manager, not on main, although main holds the variable and counts
    // it among its child animations.
    EXPECT_EQ(overlay->Parent(), &manager);
    EXPECT_EQ(overlay->Width(), 1024);
    EXPECT_EQ(overlay->Depth(), OverlayAnimation::kOverlayDepth);
    Ticks(2);
    // Once the overlay's script has ended, its creator must forget it in both places, even though
    // it was never the parent.
    EXPECT_EQ(main->Variables().count("o"), 0u);
    EXPECT_TRUE(main->ChildAnimations().empty());
}

TEST_F(Script, RemovedWatchedObjectsLeaveTheRegistryAndTheirVariable) {
    Define(R"s(<animation name="main"><play animation="kid" id="k"/><persist/></animation>
        <animation name="kid"><persist/></animation>)s");
    AnimationWidget* main = Start("main");
    ASSERT_EQ(main->Objects().size(), 1u);
    // Removed from outside, without any script command, so main can learn of it only by watching
    // the object.
    main->Objects().begin()->second->RemoveFromParent();
    EXPECT_TRUE(main->Objects().empty());
    EXPECT_EQ(main->Variables().count("k"), 0u);
}

TEST_F(Script, AWatcherDestroyedFirstLeavesNoListenerBehind) {
    // The first wait on w times out and the second watches the same widget again, so listening is
    // started, ended and started once more.
    Define(
        R"s(<animation name="main"><wait-for id="w" event="mouse_up" time="2" timed_out="t"/><print message="t"/>
        <wait-for id="w" event="mouse_up"/></animation>)s");
    auto* watched = new DynamicWidget(0, 0, nullptr, 1);
    root->AttachChild(watched);
    auto* main = new AnimationWidget(environment, "main", 0, 0, false);
    // Must be set before attaching, because attaching runs the script and the first command
    // already looks up w.
    main->Variables()["w"] = Value::Widget(watched);
    root->AttachChild(main);
    Ticks(2);
    EXPECT_EQ(Printed(), (Lines{"2:true"}));
    EXPECT_EQ(main->WaitState(), kWaitMouseUp);
    // The watcher is destroyed first, while its second wait is still open. Removing the watched
    // widget afterwards would call into deleted memory if a listener were left on it. No
    // expectation follows, since getting through these steps is the test.
    main->RemoveFromParent();
    host.ProcessPendingDeletes();
    watched->RemoveFromParent();
    host.ProcessPendingDeletes();
}

} // namespace
} // namespace zintra::test

namespace zintra::test {
namespace {

// A screen-like animation: its own commands through the hook, and the actions that reach it.
class HookedAnimation : public AnimationWidget {
public:
    using AnimationWidget::AnimationWidget;
    // The result steers the script: 0 passes the command on to the environment's hook, 1 means
    // handled and halts the run, 2 means handled and goes on with the next command.
    int CommandHook(const AnimationCommand& command) override {
        if (command.name == "hold") {
            // Nothing in this test ends state 16 by itself, so the script stays here until Run is
            // called by hand.
            SetWaitState(16);
            return 1;
        }
        if (command.name == "note") {
            Environment().Print("note " + command.Attr("text"));
            return 2;
        }
        return 0;
    }
    void DoAction(const std::string& action, const std::string& parameter, int object) override {
        actions.push_back(action + "|" + parameter + "|" + std::to_string(object));
    }
    Lines actions;
};

// The application's hook sees what the widget's own hook left.
class HookEnvironment : public RecordingEnvironment {
public:
    using RecordingEnvironment::RecordingEnvironment;
    // It accepts "note" as well, so that an "app note" line would appear if this hook were asked
    // before the widget's own.
    int CommandHook(AnimationWidget& animation, const AnimationCommand& command) override {
        if (command.name == "note" || command.name == "app") {
            Print("app " + command.name);
            return 2;
        }
        return 0;
    }
};

using ScriptHooks = ScriptFixture;

TEST_F(ScriptHooks, WidgetHookFirstThenTheApplicationsAndBlockingHooksResumeByHand) {
    Define(R"s(<animation name="main"><note text="a"/><app/><hold/><print message="resumed"/>
        <play animation="kid"/></animation><animation name="kid"><do action="go" parameter="p" object="1+2"/>
        </animation>)s");
    // A separate environment with its own list of lines, so the checks below read hooks.printed
    // and not Printed.
    HookEnvironment hooks(scriptHost, table);
    auto* main = new HookedAnimation(hooks, "main", 0, 0, false);
    root->AttachChild(main);
    EXPECT_EQ(hooks.printed, (Lines{"0:note a", "0:app app"}));
    Ticks(3);
    EXPECT_EQ(main->WaitState(), 16);
    main->Run(true);
    // The new line still carries tick 0 because Ticks does not advance the count of this separate
    // environment.
    EXPECT_EQ(hooks.printed, (Lines{"0:note a", "0:app app", "0:resumed"}));
    // The kid's action goes up the tree to the nearest animation that acts on it.
    EXPECT_EQ(main->actions, (Lines{"go|p|3"}));
}

TEST_F(ScriptHooks, StopEndsTheScriptAndCallsTheFinishedHook) {
    // A stop whose id names nothing leaves the script running, so "b" is still printed. The stop
    // without an id ends it before "c".
    Define(R"s(<animation name="main"><print message="a"/><stop id="nobody"/><print message="b"/><stop/>
        <print message="c"/></animation>)s");
    // Started with removal when done, so leaving root shows that a stopped script also counts as
    // finished.
    AnimationWidget* main = Start("main", true);
    EXPECT_EQ(Printed(), (Lines{"0:a", "0:b"}));
    EXPECT_FALSE(root->HasChild(main));
}

} // namespace
} // namespace zintra::test
