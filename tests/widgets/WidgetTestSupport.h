/*
 * Gives the widget tests a shared setting: a manager on a headless host, and widgets that write
 * what happens to them into one log. A test adds widgets through the fixture, drives the manager
 * or the widgets, and takes the log to compare it with the expected text. Because all widgets
 * share the log, it shows the order of events across widgets and not just within one. The
 * callbacks on LogWidget let a test act in the middle of a tick, a paint or an attachment.
 */
#pragma once

#include "gfx/Graphics.h"
#include "widgets/HeadlessWidgetHost.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zintra::test {

// Stands in for the application: a headless host that also records cursor requests and can
// report a hidden cursor or a screen-saver pause.
class FakeHost : public HeadlessWidgetHost {
public:
    void RequestCursor(CursorRequest cursor) override { cursors.push_back(cursor); }
    bool IsCursorHidden() const override { return cursorHidden; }
    int ScreenSaverPauseCount() const override { return pauseCount; }

    // Grows with each request until a test clears it.
    std::vector<CursorRequest> cursors;
    bool cursorHidden = false;
    int pauseCount = 0;
};

// A widget that writes every event it receives to a shared log as "NAME event ...".
class LogWidget : public Widget {
public:
    // The log is not owned and must outlive the widget. It may be null, in which case nothing is
    // recorded.
    LogWidget(std::string name, std::vector<std::string>* log) : log_(log) {
        SetName(std::move(name));
        // A widget must opt in to the mouse, so without this the test widgets would not be hit.
        SetMouseVisible(true);
    }

    const char* ClassName() const override { return "LogWidget"; }

    void Tick() override {
        Log("tick");
        if (onTick) {
            onTick();
        }
    }
    void TickFraction(float amount) override { Log("fraction"); }
    void Paint(Graphics& g) override {
        Log("paint " + Point(g.TranslateX(), g.TranslateY()));
        // A copy, since the context is only passed by reference for the duration of the call. It
        // is empty until the first paint and later holds the most recent one.
        lastGraphics = g;
        if (onPaint) {
            onPaint(g);
        }
    }
    void PaintOverlay(Graphics& g) override { Log("overlay " + Point(g.TranslateX(), g.TranslateY())); }
    void DrawOverlay(Graphics& g, int priority) override {
        Log("overlay-priority " + std::to_string(priority));
        // The base version leads on to PaintOverlay, so each overlay logs its priority first and
        // then its position.
        Widget::DrawOverlay(g, priority);
    }
    void OnFocusGained() override { Log("focus+"); }
    void OnFocusLost() override { Log("focus-"); }
    void OnCharTyped(unsigned char character) override { Log("char " + std::to_string(character)); }
    void OnKeyPressed(int key) override {
        Log("key " + std::to_string(key));
        // The base handler still runs, so logging a key does not take away what Widget does with
        // it.
        Widget::OnKeyPressed(key);
    }
    void OnKeyReleased(int key) override { Log("keyup " + std::to_string(key)); }
    void OnPointerEntered() override { Log("entered"); }
    void OnPointerLeft() override { Log("left"); }
    void OnPointerMoved(int x, int y) override { Log("moved " + Point(x, y)); }
    void OnButtonPressed(int x, int y, int button, int clicks) override {
        Log("pressed " + Point(x, y) + " b" + std::to_string(button) + " c" + std::to_string(clicks));
    }
    void OnButtonReleased(int x, int y, int button, int clicks) override {
        Log("released " + Point(x, y) + " b" + std::to_string(button) + " c" + std::to_string(clicks));
    }
    void ReleaseNotice(int x, int y) override { Log("notice " + Point(x, y)); }
    void OnPointerDragged(int x, int y) override { Log("dragged " + Point(x, y)); }
    void OnWheel(int delta) override { Log("wheel " + std::to_string(delta)); }
    bool TakesFocusOnPress() const override { return takesFocusOnPress; }
    // Logs nothing, so that adding widgets does not fill the log with attachment entries.
    void AttachedToParent(WidgetContainer* parent) override {
        if (onAttachedToParent) {
            onAttachedToParent();
        }
    }

    std::function<void()> onTick;
    std::function<void(Graphics&)> onPaint;
    std::function<void()> onAttachedToParent;
    bool takesFocusOnPress = false;
    std::optional<Graphics> lastGraphics;

private:
    // The casts cut off the fraction, so a coordinate of 10.9 is logged as 10.
    static std::string Point(float x, float y) {
        return std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y));
    }
    void Log(const std::string& event) {
        if (log_) {
            log_->push_back(Name() + " " + event);
        }
    }

    std::vector<std::string>* log_;
};

// A manager over an 800 x 600 game area, the fake host and the event log. The log is declared
// first and the host before the manager, so the widgets the manager leaves behind are deleted
// while the log still exists.
class WidgetFixture : public ::testing::Test {
protected:
    // Window and game area are the same, so positions need no conversion in tests that keep this
    // setting.
    WidgetFixture() { manager.SetArea({0, 0, 800, 600}, {0, 0, 800, 600}); }

    // Place and depth are set before attaching, so the widget enters the tree where it belongs and
    // a hover refresh caused by the attachment already sees its final rectangle.
    LogWidget* Add(WidgetContainer& parent, const std::string& name, float x, float y, int width, int height,
                   int depth = 0) {
        auto* widget = new LogWidget(name, &log);
        widget->SetRect(x, y, width, height);
        widget->SetDepth(depth);
        parent.AttachChild(widget);
        return widget;
    }
    LogWidget* Add(const std::string& name, float x, float y, int width, int height, int depth = 0) {
        return Add(manager, name, x, y, width, height, depth);
    }
    // Returns the entries and leaves the log empty in one step, so the next call yields only newer
    // events.
    std::vector<std::string> TakeLog() { return std::exchange(log, {}); }
    static std::vector<std::string> Names(const WidgetContainer& container) {
        std::vector<std::string> names;
        for (const Widget* child : container.Children()) {
            names.push_back(child->Name());
        }
        return names;
    }
    // An empty string means that no widget is hit at this point.
    std::string HitName(int x, int y) {
        Widget* hit = manager.WidgetAt(x, y).widget;
        return hit ? hit->Name() : "";
    }
    void DrawFrame() {
        // PaintScreen draws nothing when the manager is not dirty, so the whole area is
        // invalidated first.
        manager.InvalidateAll();
        manager.PaintScreen();
    }

    std::vector<std::string> log;
    FakeHost host;
    WidgetManager manager{host};
};

using Log = std::vector<std::string>;

} // namespace zintra::test
