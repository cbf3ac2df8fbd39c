/*
 * Provides what script tests share: a table loaded from inline XML, hosts and listeners that
 * record instead of act, and a widget tree whose clock moves only when a test calls Ticks. A test
 * normally calls Define, then Start, then Ticks, and compares Printed() with the expected lines.
 * Printed text carries the tick it appeared on, so one comparison checks both message and timing.
 */
#pragma once

#include "controls/ControlCommands.h"
#include "data/TableExpressionHost.h"
#include "script/AnimationEnvironment.h"
#include "script/AnimationStats.h"
#include "script/AnimationWidget.h"
#include "support/TempFolder.h"
#include "widgets/WidgetTestSupport.h"

#include <map>
#include <string>
#include <vector>

namespace zintra::test {

// An expression host with a player's global variables and the table's definitions.
class ScriptHost : public TableExpressionHost {
public:
    // Keeps a reference, so the table must outlive the host.
    explicit ScriptHost(AnimationTable& table) : table_(table) {}
    // Clearing hasPlayer gives a test a host without global variables.
    VariableMap* GlobalVariables() override { return hasPlayer ? &globals : nullptr; }
    bool AnimationExists(const std::string& name) override { return table_.Exists(name); }
    ExtendedPropertyInterface* FindImage(const std::string& name) override {
        auto found = images.find(name);
        return found == images.end() ? nullptr : found->second;
    }

    bool hasPlayer = true;
    VariableMap globals;
    // Images by name, borrowed.
    std::map<std::string, ExtendedPropertyInterface*> images;

private:
    AnimationTable& table_;
};

// Records every "print" as "TICK:MESSAGE".
class RecordingEnvironment : public AnimationEnvironment {
public:
    const CommandTable& Commands() const override { return StandardCommandTable(); }
    RecordingEnvironment(ExpressionHost& host, AnimationTable& table) : AnimationEnvironment(host, table) {}
    void Print(const std::string& message) override {
        // For example "3:closed" was printed during the third tick, or after it and before the
        // fourth.
        printed.push_back(std::to_string(tick) + ":" + message);
    }
    void ShowMessage(const std::string& title, const std::string& text) override {
        // Title and text are joined by a bar and carry no tick.
        messages.push_back(title + "|" + text);
    }
    // Raised by the fixture before each update. What a script prints while being attached, before
    // the first tick, carries 0.
    int tick = 0;
    std::vector<std::string> printed;
    std::vector<std::string> messages;
};

// Collects what the animations it created report.
class ListenerWidget : public Widget, public AnimationListener {
public:
    void AnimationDone(int id) override { events.push_back("done " + std::to_string(id)); }
    void AnimationPersisting(int id) override { events.push_back("persisting " + std::to_string(id)); }
    void AnimationSignal(int id, const std::string& message) override {
        events.push_back("signal " + std::to_string(id) + " " + message);
    }
    std::vector<std::string> events;
};

// A widget tree under a manager, a table loaded from inline XML and a clock of whole ticks.
class ScriptFixture : public ::testing::Test {
protected:
    ScriptFixture() {
        manager.SetArea({0, 0, 800, 600}, {0, 0, 800, 600});
        manager.AttachChild(root);
    }
    ~ScriptFixture() override {
        // Takes the tree down in the destructor body, while the manager, the host and the
        // environment of this fixture still exist, as members are destroyed only afterwards.
        manager.DetachChild(root);
        host.ProcessPendingDeletes();
    }

    // Loads "<animations>" + definitions + "</animations>" as animations.xml.
    void Define(const std::string& definitions) {
        TempFolder::Write("properties/animations.xml", "<animations>" + definitions + "</animations>");
        AnimationStats stats(table, false);
        // A failed ASSERT leaves only this function; the calling test carries on.
        ASSERT_TRUE(stats.LoadAll());
    }
    // A remove-when-done animation playing name, added under the listener root.
    AnimationWidget* Start(const std::string& name, bool removeWhenDone = false) {
        auto* animation = new AnimationWidget(environment, name, 0, 0, removeWhenDone);
        root->AttachChild(animation);
        return animation;
    }
    void Ticks(int count) {
        for (int i = 0; i < count; ++i) {
            // The number goes up first, so that prints made during the update carry the new tick.
            // Pending deletes run after every tick, not once at the end.
            ++environment.tick;
            manager.TickFractionFrame(1.0f);
            host.ProcessPendingDeletes();
        }
    }
    // Hands over the lines and empties the record, so each check sees only what is new.
    std::vector<std::string> Printed() { return std::exchange(environment.printed, {}); }

    TempFolder folder;
    // The order of these members matters: the script host needs the table, the environment needs
    // both, and the manager needs its host.
    AnimationTable table;
    ScriptHost scriptHost{table};
    RecordingEnvironment environment{scriptHost, table};
    FakeHost host;
    WidgetManager manager{host};
    ListenerWidget* root = new ListenerWidget;
};

using Lines = std::vector<std::string>;

} // namespace zintra::test
