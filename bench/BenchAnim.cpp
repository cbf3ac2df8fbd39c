// One update tick of 500 scripted animations, each looping over a few define, if and wait
// commands: the interpreter's per-frame cost on a busy screen.
#include "data/TableExpressionHost.h"
#include "script/AnimationDefinition.h"
#include "script/AnimationEnvironment.h"
#include "script/AnimationWidget.h"
#include "widgets/HeadlessWidgetHost.h"
#include "widgets/WidgetManager.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times scripted animations in their steady state. Command builds a nested command tree by value,
// the table keeps it as the script "worker", and 500 widgets run that one script through a shared
// environment. Each widget has its own variables and differs only in the value a starts from. All
// set-up comes before the timed loop, which calls TickFrame and then TickFractionFrame. The table,
// hosts and environment are declared before the manager and so are destroyed after it.
zintra::AnimationCommand Command(const char* name, std::map<std::string, std::string, std::less<>> attributes,
                                 std::vector<zintra::AnimationCommand> children = {}) {
    zintra::AnimationCommand command;
    command.name = name;
    command.attributes = std::move(attributes);
    command.children = std::move(children);
    return command;
}

void TickBusyScripts(benchmark::State& state) {
    zintra::AnimationTable table;
    auto worker = table.Redefine("worker");
    worker->commands.push_back(
        Command("loop", {},
                {Command("define", {{"a", "a+1"}, {"x", "a*2.5 - 10"}}),
                 Command("if", {{"cond", "a/2*2 == a"}}, {Command("define", {{"b", "b+a"}})}),
                 Command("wait-for", {{"time", "1 + a/2*2 - a + 1"}}),
                 Command("assign", {{"name", "c"}, {"value", "x"}})}));
    // Command has no parameter for ifCondition, so it is set afterwards on the stored tree:
    // commands[0] is the loop and children[0] its first define.
    worker->commands[0].children[0].ifCondition = "a < 1000000";
    zintra::TableExpressionHost host;
    zintra::AnimationEnvironment environment(host, table);
    zintra::HeadlessWidgetHost widgetHost;
    zintra::WidgetManager manager(widgetHost);
    for (int i = 0; i < 500; ++i) {
        auto* animation = new zintra::AnimationWidget(environment, "worker", 0, 0, false);
        animation->Variables()["a"] = zintra::Value::Int(i);
        animation->Variables()["b"] = zintra::Value::Int(0);
        manager.AttachChild(animation);
    }
    for (auto _ : state) {
        manager.TickFrame();
        manager.TickFractionFrame(1.0f);
    }
    state.SetLabel("one tick of 500 animations");
}
// Script variables carry on from tick to tick, so a fixed count makes each run cover the same
// stretch of the scripts.
BENCHMARK(TickBusyScripts)->Iterations(1000)->Unit(benchmark::kMicrosecond);

} // namespace
