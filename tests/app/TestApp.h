#pragma once

#include "app/ScreenSaverFilter.h"
#include "app/ZintraAppBase.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// An application with a virtual clock and no window: the frame loop, the message queue and the
// dialog registry run as in the game, and drawing is simulated.
class TestApp : public zintra::ZintraAppBase {
public:
    TestApp() {
        auto clock = std::make_unique<zintra::VirtualClock>(1000);
        clock_ = clock.get();
        SetClock(std::move(clock));
        startLoaderOnRun_ = false;
    }

    zintra::VirtualClock& Time() { return *clock_; }

    // Runs loop steps until the virtual clock has moved by `ms`. A step that neither sleeps nor
    // draws still costs a little time: a quarter of a millisecond here.
    void RunFor(long long ms) {
        long long end = clock_->NowMs() + ms;
        running_ = true;
        int stepsWithoutTime = 0;
        while (clock_->NowMs() < end && !IsShuttingDown()) {
            long long before = clock_->NowMs();
            bool updated = false;
            LoopStep(updated);
            if (clock_->NowMs() == before && ++stepsWithoutTime == 4) {
                clock_->Advance(1);
                stepsWithoutTime = 0;
            }
        }
    }

    void SetLoaderState(bool started, bool finished, bool handled) {
        loaderStarted_ = started;
        loaderFinished_ = finished;
        loaderFinishHandled_ = handled;
    }
    void SetMinimized(bool minimized) { minimized_ = minimized; }
    void SetActive(bool active) { active_ = active; }
    int Phase() const { return loopPhase_; }
    int Depth() const { return nestingDepth_; }
    void EnterNesting() { nestingDepth_ += 1; }
    void LeaveNesting() { nestingDepth_ -= 1; }
    void SetScreenSaverIdleSeconds(int seconds) { screenSaverIdleSeconds_ = seconds; }
    void SetRunning(bool running) { running_ = running; }

    // Settings and the command line.
    void SetApplicationDataFolder(const std::string& folder) { appDataFolder_ = folder; }
    void StartSettings() { ReadSettingsAtStart(); }
    void SetScreenSaver(bool on) { isScreenSaver_ = on; }
    void SetRegistryName(const std::string& name) { registryName_ = name; }
    void SetWindowed(bool windowed) { windowed_ = windowed; }
    void SetForceFullscreen(bool on) { forceFullscreen_ = on; }
    void SetFullscreenUnavailable(bool on) { fullscreenUnavailable_ = on; }
    using ZintraAppBase::HandleDeviceStartResult;
    void SetPreferredPosition(int x, int y) {
        preferredX_ = x;
        preferredY_ = y;
    }
    int PreferredX() const { return preferredX_; }
    int PreferredY() const { return preferredY_; }
    bool WaitForVsync() const { return waitForVsync_; }
    bool StretchMode() const { return stretchMode_; }
    int DataVersion() const { return dataVersion_; }
    void SetDataVersion(int version) { dataVersion_ = version; }
    void SetStoredMouseSpeed(int speed) { mouseSpeed_ = speed; }
    void SetStretch(bool on) { stretchMode_ = on; }
    void SetVsync(bool on) { waitForVsync_ = on; }
    void SetScreenSaverFilter(bool preview) {
        screenSaverFilter_ = std::make_unique<zintra::ScreenSaverFilter>(preview);
    }

    // What would have ended the process, been reported, or captured the mouse.
    std::vector<std::string> reports;
    std::vector<bool> captures;
    bool pointerInWindow = true;
    void FatalError(const std::string& text) override { reports.push_back(text); }

    // Simulated drawing: whether the tree has something to draw, and what a draw costs.
    bool alwaysDirty = true;
    int drawCostMs = 0;
    int presentCostMs = 0;
    std::function<void()> onUpdate;
    int mutedChanges = 0;
    int pictureReleases = 0;

protected:
    bool DrawWidgets() override {
        bool drawn = ZintraAppBase::DrawWidgets() || alwaysDirty;
        clock_->Advance(drawCostMs);
        return drawn;
    }
    bool PresentToDevice() override {
        clock_->Advance(presentCostMs);
        return true;
    }
    void UpdateTick() override {
        ZintraAppBase::UpdateTick();
        if (onUpdate) {
            onUpdate();
        }
    }
    void ApplyMute(bool muted) override { mutedChanges += 1; }
    void ReleaseDecodablePictures() override { pictureReleases += 1; }
    void CaptureMouse(bool on) override { captures.push_back(on); }
    bool IsPointerInWindow() const override { return pointerInWindow; }

private:
    zintra::VirtualClock* clock_;
};
