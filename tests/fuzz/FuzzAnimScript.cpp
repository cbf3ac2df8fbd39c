// Scripts of any shape run for a few ticks never crash and never hang the frame: the input's
// bytes build three definitions from the interpreter's commands (with nesting), one of them is
// played in a widget tree, and the tree is updated and clicked.
#include "controls/ControlCommands.h"
#include "data/TableExpressionHost.h"
#include "script/AnimationDefinition.h"
#include "script/AnimationEnvironment.h"
#include "script/AnimationWidget.h"
#include "widgets/HeadlessWidgetHost.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class QuietEnvironment : public zintra::AnimationEnvironment {
public:
    const zintra::CommandTable& Commands() const override { return zintra::StandardCommandTable(); }
    using AnimationEnvironment::AnimationEnvironment;
    void Print(const std::string&) override {}
};

const char* const kNames[] = {
    "wait-for", "persist", "stop",      "play",      "spawn", "overlay", "call",   "load-after", "play-in",
    "define",   "assign",  "undefine",  "unassign",  "if",    "unless",  "loop",   "for",        "break",
    "continue", "signal",  "define-in", "assign-in", "do",    "print",   "mystery"};
const char* const kAttributes[] = {"time", "click",  "event",   "id",        "cond", "animation", "count",
                                   "name", "from",   "to",      "inc",       "step", "value",     "message",
                                   "stop", "remove", "clicked", "timed_out", "x",    "parent"};
const char* const kTexts[] = {"0",         "1",        "2",    "-1",    "a",        "b",          "c",
                              "self",      "k",        "i",    "i+1",   "n < 3",    "animations", "objects",
                              "animation", "mouse_up", "true", "false", "complete", "object"};
// Definitions name only later ones, so no script starts itself: within one run the step budget
// bounds the work, and the number of animations stays bounded over the few ticks.
const char* const kDefinitions[] = {"d0", "d1", "d2", "none"};

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    uint8_t Next() { return at < size ? data[at++] : 0; }
};

void Build(Reader& in, std::vector<zintra::AnimationCommand>& list, int depth, int definition) {
    while (in.More() && list.size() < 24) {
        uint8_t op = in.Next();
        if (op == 0xFF) {
            return; // close the block
        }
        zintra::AnimationCommand& command = list.emplace_back();
        command.name = kNames[op % (sizeof kNames / sizeof *kNames)];
        int attributes = in.Next() % 4;
        for (int i = 0; i < attributes; ++i) {
            const char* attribute = kAttributes[in.Next() % (sizeof kAttributes / sizeof *kAttributes)];
            uint8_t text = in.Next();
            command.attributes[attribute] =
                text >= 0xF0 ? kDefinitions[std::min(3, definition + 1 + text % 3)] : kTexts[text % 20];
        }
        uint8_t flags = in.Next();
        if (flags & 1) {
            command.ifCondition = kTexts[(flags >> 1) % 20];
        }
        if ((flags & 0x40) && depth < 6) {
            Build(in, command.children, depth + 1, definition);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zintra::AnimationTable table;
    Reader in{data, size};
    for (int definition = 0; definition < 3; ++definition) {
        Build(in, table.Redefine(kDefinitions[definition])->commands, 0, definition);
    }
    zintra::TableExpressionHost host;
    QuietEnvironment environment(host, table);
    environment.SetStepBudget(32);
    zintra::HeadlessWidgetHost widgetHost;
    {
        zintra::WidgetManager manager(widgetHost);
        manager.SetArea({0, 0, 800, 600}, {0, 0, 800, 600});
        auto* main = new zintra::AnimationWidget(environment, "d0", 0, 0, false);
        manager.AttachChild(main);
        for (int tick = 0; tick < 8; ++tick) {
            manager.TickFrame();
            manager.TickFractionFrame(1.0f);
            if (tick % 4 == 1) {
                manager.ButtonPressed(1, 10, 10);
                manager.ButtonReleased(1, 10, 10);
            }
            widgetHost.ProcessPendingDeletes();
        }
        // Removals in the middle of everything.
        while (!manager.Children().empty()) {
            manager.DetachChild(manager.Children().front());
            widgetHost.ProcessPendingDeletes();
        }
    }
    widgetHost.ProcessPendingDeletes();
    return 0;
}
