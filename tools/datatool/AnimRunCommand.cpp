/*
 * Plays one animation without a display and prints what it does, tick by tick. RunAnimRun sorts
 * the words into a name, assignments and a tick count, loads constants and definitions, then hangs
 * an AnimationWidget under a TopListener in a headless widget manager. The loop advances the
 * environment's tick, which both the print output and the listener's signal lines read. The
 * finishing tick is noted during the loop and printed after the tree is taken down.
 */
#include "AnimCommands.h"
#include "DataOptions.h"
#include "controls/ControlCommands.h"

#include "data/Constants.h"
#include "data/ErrorReporter.h"
#include "data/TableExpressionHost.h"
#include "pak/PakInterface.h"
#include "script/AnimationEnvironment.h"
#include "script/AnimationStats.h"
#include "script/AnimationWidget.h"
#include "widgets/HeadlessWidgetHost.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace datatool {

namespace {

// An 800 x 600 screen whose animation test reads the loaded table.
class ToolHost : public zintra::TableExpressionHost {
public:
    explicit ToolHost(zintra::AnimationTable& table) : table_(table) {}
    int ScreenWidth() const override { return 800; }
    int ScreenHeight() const override { return 600; }
    bool AnimationExists(const std::string& name) override { return table_.Exists(name); }

private:
    zintra::AnimationTable& table_;
};

class PrintingEnvironment : public zintra::AnimationEnvironment {
public:
    // Scripts look their commands up in the standard table here, while anim-check tests names
    // against GameCommandTable.
    const zintra::CommandTable& Commands() const override { return zintra::StandardCommandTable(); }
    using AnimationEnvironment::AnimationEnvironment;
    void Print(const std::string& message) override { std::printf("%d\t%s\n", tick, message.c_str()); }
    // Set by the loop before each frame, so messages printed during that frame carry its number.
    int tick = 0;
};

// The top of the tree: the script's creator, and where its signals end up.
class TopListener : public zintra::Widget, public zintra::AnimationListener {
public:
    explicit TopListener(const int& tick) : tick_(tick) {}
    void AnimationSignal(int id, const std::string& message) override {
        std::printf("signal\t%d\t%s\n", tick_, message.c_str());
    }

private:
    // A reference to the environment's counter, not a copy, so signals show the current tick; the
    // environment must outlive this widget.
    const int& tick_;
};

} // namespace

int RunAnimRun(const CommandArgs& args) {
    // The option parser knows no valued "--ticks" or "--var": their values arrive as words.
    std::string name;
    std::vector<std::string> assignments;
    std::vector<std::string> others;
    for (const std::string& word : args.words) {
        // The first word is taken as the name whatever it holds, so NAME has to precede the option
        // values. "Intro --ticks 50 --var x=3" arrives as Intro, 50 and x=3.
        if (name.empty()) {
            name = word;
        } else if (word.find('=') != std::string::npos) {
            assignments.push_back(word);
        } else {
            others.push_back(word);
        }
    }
    long ticks = 1000;
    if (args.Has("ticks") && others.size() == 1) {
        char* end = nullptr;
        ticks = std::strtol(others[0].c_str(), &end, 10);
        if (*end != '\0' || ticks < 0) {
            // The extra empty entry brings the count to two, which sends a malformed or negative
            // number to the usage message below.
            others.push_back("");
        }
    }
    if (name.empty() || others.size() > (args.Has("ticks") ? 1u : 0u)) {
        std::fprintf(
            stderr,
            "usage: datatool anim-run NAME [--ticks N] [--var NAME=VALUE ...] [--data DIR] [--pak PAK]\n");
        return 2;
    }
    zintra::PakInterface pak;
    if (!ApplyDataOptions(args, pak)) {
        return 1;
    }
    StderrReporter reporter;
    // This is the process-wide table, and the constants are static too, so both are cleared before
    // loading.
    zintra::AnimationTable& table = zintra::AnimationTable::Process();
    table.Clear();
    ToolHost host(table);
    zintra::Constants::Clear();
    zintra::Constants::Load(host, &reporter); // scripts read constants when there are any
    zintra::AnimationStats stats(table, false, &reporter);
    if (!stats.LoadAll()) {
        std::fprintf(stderr, "datatool: the animation definitions could not be read\n");
        return 1;
    }

    if (!table.Exists(name)) {
        std::fprintf(stderr, "datatool: no animation named '%s'\n", name.c_str());
    }
    PrintingEnvironment environment(host, table);
    zintra::HeadlessWidgetHost widgetHost;
    // Stays -1 until the script ends, because 0 is a valid finishing tick.
    int finishedAt = -1;
    {
        // The inner block ends the manager's life before the final status line, so output from the
        // teardown comes ahead of it.
        zintra::WidgetManager manager(widgetHost);
        manager.SetArea({0, 0, 800, 600}, {0, 0, 800, 600});
        auto* top = new TopListener(environment.tick);
        manager.AttachChild(top);
        auto* animation = new zintra::AnimationWidget(environment, name, 0, 0, false);
        for (const std::string& assignment : assignments) {
            // Splits at the first equals sign, so "x=a==b" sets x to the value of "a==b". This
            // happens before the widget is attached, so the script starts with its variables in
            // place.
            size_t equals = assignment.find('=');
            animation->Variables()[assignment.substr(0, equals)] =
                animation->Evaluate(std::string_view(assignment).substr(equals + 1));
        }
        top->AttachChild(animation);
        for (long tick = 0;; ++tick) {
            environment.tick = static_cast<int>(tick);
            // Tick 0 advances no frame and only reports the state after attaching. With --ticks 2
            // the body runs three times but ticks two frames.
            if (tick > 0) {
                manager.TickFrame();
                manager.TickFractionFrame(1.0f);
            }
            widgetHost.ProcessPendingDeletes();
            if (finishedAt < 0 && animation->IsFinished()) {
                finishedAt = static_cast<int>(tick);
            }
            // The run goes on to the requested tick even after the animation has finished, so
            // later prints and signals still appear.
            if (tick >= ticks) {
                break;
            }
        }
        manager.DetachChild(top);
        widgetHost.ProcessPendingDeletes();
    }
    if (finishedAt >= 0) {
        std::printf("finished\t%d\n", finishedAt);
    } else {
        std::printf("running\n");
    }
    return 0;
}

} // namespace datatool
