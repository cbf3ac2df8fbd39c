// The frame loop of the application: fixed 10 ms updates, paced and dirty-only drawing.
#include "app/ZintraAppBase.h"

#include "app/DriverScript.h"
#include "gfx/ImageSurface.h"
#include "gfx/RenderDevice.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cmath>

namespace zintra {

namespace {

// The time backlog never holds more than this, so a stall is dropped, not caught up.
constexpr double kMaxTimeBacklogMs = 200.0;
// The whole tree is painted again at least this often, so that a widget that changed without
// invalidating still shows; the device finds what really changed, so this costs a walk of the tree
// and no drawing when nothing did.
constexpr long long kFullRedrawIntervalMs = 1000;
// A screen that has shown nothing new and had no input for this long is quiet: its updates run in
// bursts of five each kQuietWakeMs, so the loop wakes a fifth as often (input ends the wait at
// once where the window can wait for it). Game time is kept by the backlog as in any catch-up.
constexpr long long kQuietAfterMs = 250;
constexpr int kQuietWakeMs = 50;

} // namespace

void ZintraAppBase::MainLoop() {
    while (!shutdown_) {
        leaveNestedLoop_ = false;
        RunUntilUpdate();
    }
}

bool ZintraAppBase::RunUntilUpdate() {
    bool updated = false;
    while (LoopStep(updated)) {
        if (updated) {
            return true;
        }
    }
    return false;
}

bool ZintraAppBase::LoopStep(bool& updated) {
    updated = false;
    if (leaveNestedLoop_) {
        return false;
    }
    if (loopPhase_ == 3) {
        loopPhase_ = 0;
    }
    nestingDepth_ += 1;
    if (loopPhase_ == 0) {
        if (window_ != nullptr) {
            std::vector<platform::WindowMessage> messages;
            window_->PumpEvents(messages, clock_->NowMs());
            for (const platform::WindowMessage& message : messages) {
                if (shutdown_) {
                    break;
                }
                QueueMessage(message);
            }
        }
        if (!HandleQueuedMessage()) {
            loopPhase_ = 1;
        }
    } else if (singleStepMode_ == 2) {
        clock_->SleepMs(updateIntervalMs_);
        loopPhase_ = 3;
    } else if (singleStepMode_ == 1) {
        singleStepMode_ = 2;
        DoUpdate();
        UpdateFraction(1.0);
        DrawIfNeeded();
    } else {
        int updatesBefore = counters_.updates;
        TimedStep(true);
        updated = counters_.updates != updatesBefore;
    }
    nestingDepth_ -= 1;
    return true;
}

bool ZintraAppBase::TimedStep(bool maySleep) {
    if (platform::TerminationRequested()) {
        shutdownRequestedByOtherThread_ = true;
    }
    if (shutdownRequestedByOtherThread_ && !shutdown_) {
        Shutdown();
    }
    if (driverMode_) {
        DriverStep();
        return true;
    }
    if (speedFactor_ <= 0) {
        ProcessPendingDeletes();
        return true;
    }
    const double drawPeriod = 1000.0 / (refreshRate_ * speedFactor_);
    const double updatesPerDraw = 1000.0 / (updateIntervalMs_ * refreshRate_);
    const bool smooth =
        !lastDrawEmpty_ && !vsyncBroken_ && !(windowedNow_ && !waitForVsync_) && speedFactor_ == 1.0;

    const long long now = clock_->NowMs();
    long long slept = 0;
    if (!smooth) {
        RefreshTimeBacklog();
    }

    bool updateNow = false;
    if (loopPhase_ == 1) {
        burstCount_ += 1;
        bool burstSpent = burstCount_ >= std::ceil(speedFactor_ * 10) && loaderFinishHandled_;
        if (!burstSpent) {
            if (smooth && !pendingDraw_) {
                updateNow = true;
            } else if (smooth) {
                updateNow = timeBacklog_ >= std::trunc(0.75 * drawPeriod);
            } else {
                updateNow = timeBacklog_ >= drawPeriod;
            }
        }
    }

    if (updateNow) {
        if (speedFactor_ == 1.0) {
            // Presents that wait for the display pace the updates only when the display really waits:
            // a hundred updates in 800 ms or less, three seconds running, means it does not.
            updatesSinceCheck_ += 1;
            if (updatesSinceCheck_ == (updateIntervalMs_ + 999) / updateIntervalMs_) {
                if (now - lastVsyncCheckMs_ > 800) {
                    fastSecondCount_ = 0;
                } else if (++fastSecondCount_ >= 3) {
                    vsyncBroken_ = true;
                }
                lastVsyncCheckMs_ = now;
                updatesSinceCheck_ = 0;
            }
        }
        pendingDraw_ = true;
        // A paused tree takes no update: the step goes on as one without, so that the pause is
        // checked while drawing and the input that ends it gets handled.
        updateNow = DoUpdate();
        if (updateNow) {
            loopPhase_ = 2;
        }
    }
    if (updateNow) {
        // This step's update has run; the catch-up follows in the next step.
    } else if (loopPhase_ == 2) {
        loopPhase_ = 3;
        fractionalUpdates_ += updatesPerDraw - 1;
        ProcessPendingDeletes();
        while (fractionalUpdates_ >= 1) {
            burstCount_ += 1;
            if (!DoUpdate()) {
                break;
            }
            ProcessPendingDeletes();
            fractionalUpdates_ -= 1;
        }
        UpdateFraction(static_cast<float>(updatesPerDraw));
        ProcessPendingDeletes();
        timeBacklog_ -= drawPeriod;
        if (smooth) {
            timeBacklog_ = std::max(0.0, timeBacklog_ - 0.2);
        }
    } else {
        loopPhase_ = 3;
        burstCount_ = 0;
        if (pendingDraw_) {
            DrawIfNeeded();
        } else {
            if (!maySleep) {
                return false;
            }
            const bool quiet =
                lastChangeMs_ > 0 && now - std::max(lastChangeMs_, lastInputMs_) >= kQuietAfterMs;
            if (quiet && trimWhenQuiet_) {
                trimWhenQuiet_ = false;
                ReturnIdleMemory();
            }
            // Rounded up: the time overslept stays in the backlog, where rounding down would spin
            // the loop through the last part of a millisecond before every update.
            int sleepMs = static_cast<int>(std::ceil((quiet ? kQuietWakeMs : drawPeriod) - timeBacklog_));
            if (sleepMs > 0) {
                if (quiet && window_ != nullptr) {
                    window_->WaitForInput(sleepMs);
                } else {
                    clock_->SleepMs(sleepMs);
                }
                slept = sleepMs;
                counters_.sleeps += 1;
            }
        }
    }

    if (throttleWhileLoading_) {
        // Leave the loader most of the processor: sleep about twice this step's own work.
        if (!maySleep) {
            return false;
        }
        long long work = clock_->NowMs() - slept - now;
        long long extra = 2 * work - slept;
        if (extra > 250) {
            clock_->SleepMs(250);
        } else if (extra >= 0) {
            clock_->SleepMs(static_cast<int>(extra));
        }
    }
    ProcessPendingDeletes();
    return true;
}

void ZintraAppBase::RefreshTimeBacklog() {
    long long now = clock_->NowMs();
    if (backlogTimestampMs_ != 0) {
        timeBacklog_ =
            std::min(timeBacklog_ + static_cast<double>(now - backlogTimestampMs_), kMaxTimeBacklogMs);
    }
    backlogTimestampMs_ = now;
}

void ZintraAppBase::ResetTimeBacklog() {
    timeBacklog_ = 0;
    backlogTimestampMs_ = clock_->NowMs();
}

bool ZintraAppBase::DoUpdate() {
    if (screenSaverPaused_) {
        return false;
    }
    if (loaderFinished_ && !loaderFinishHandled_) {
        loaderFinishHandled_ = true;
        throttleWhileLoading_ = false;
        // The loader's pictures come faster from heap pages already in use; from here on large
        // blocks get pages of their own, so that a long run does not fragment the heap with them.
        platform::KeepLargeBlocksOutOfTheHeap();
        OnLoaderFinished();
    }
    UpdateTick();
    return true;
}

void ZintraAppBase::UpdateTick() {
    counters_.updates += 1;
    if (!minimized_ && widgetManager_->TickFrame()) {
        counters_.effectiveUpdates += 1;
    }
    TickAudio();
}

void ZintraAppBase::UpdateFraction(double amount) {
    if (!minimized_) {
        widgetManager_->TickFractionFrame(static_cast<float>(amount));
    }
}

bool ZintraAppBase::DrawWidgets() {
    return widgetManager_->PaintScreen();
}

bool ZintraAppBase::PresentToDevice() {
    if (device_ != nullptr) {
        device_->Present();
    }
    return true;
}

bool ZintraAppBase::DrawIfNeeded() {
    if (deviceLost_) {
        PresentFrame();
        lastDrawEmpty_ = true;
        pendingDraw_ = false;
        return false;
    }
    const long long now = clock_->NowMs();
    if (overlayOn_) {
        RefreshOverlay(now);
    }
    if (now - lastScreenSaverCheckMs_ > 1000) {
        lastScreenSaverCheckMs_ = now;
        CheckScreenSaver(now);
    }
    if (screenSaverPaused_) {
        lastDrawEmpty_ = true;
        pendingDraw_ = false;
        return false;
    }
    if (now - lastDrawMs_ >= kFullRedrawIntervalMs) {
        widgetManager_->InvalidateAll();
    }
    drawingNow_ = true;
    // The device holds the tree's draws back and draws only where the picture changed; a frame
    // that changed nothing is not presented.
    const bool recorded = device_ != nullptr && widgetManager_->IsDirty();
    if (recorded) {
        device_->BeginFrame();
    }
    bool drawn = DrawWidgets();
    if (drawn) {
        lastDrawMs_ = now;
    }
    if (recorded && !device_->EndFrame()) {
        drawn = false;
    }
    drawn = drawn || forceDraw_;
    if (!overlayOn_ && RemoveDeveloperOverlay()) {
        drawn = true;
    }
    drawingNow_ = false;
    if (!drawn || now < nextDrawAllowedMs_) {
        lastDrawEmpty_ = true;
        pendingDraw_ = false;
        return false;
    }
    counters_.draws += 1;
    lastChangeMs_ = now;
    lastDrawEmpty_ = false;
    counters_.drawTimeMs += clock_->NowMs() - now;
    if (overlayOn_) {
        DrawDeveloperOverlay();
    }

    long long presentStart = clock_->NowMs();
    PresentFrame();
    RefreshTimeBacklog();
    counters_.lastPresentMs = clock_->NowMs() - presentStart;

    if (loaderStarted_ && !loaderFinished_) {
        long long drawCost = std::max<long long>(clock_->NowMs() - now, 15);
        nextDrawAllowedMs_ = std::max(clock_->NowMs(), nextDrawAllowedMs_ + drawCost + 35);
    } else {
        nextDrawAllowedMs_ = clock_->NowMs();
    }
    pendingDraw_ = false;
    forceDraw_ = false;
    return true;
}

void ZintraAppBase::RepaintWindow() {
    widgetManager_->InvalidateAll();
    forceDraw_ = true;
    if (device_ != nullptr) {
        device_->PresentWholeFrameNext();
    }
}

void ZintraAppBase::PresentFrame() {
    if (drawingNow_ || shutdown_ || screenSaverPaused_) {
        return;
    }
    if (PresentToDevice()) {
        if (deviceLost_) {
            deviceLost_ = false;
            lastDeviceRetryMs_ = 0;
        }
    } else {
        deviceLost_ = true;
        long long now = clock_->NowMs();
        bool mayRetry = active_ || (windowedNow_ && now - lastDeviceRetryMs_ >= 1000);
        if (mayRetry && !minimized_) {
            lastDeviceRetryMs_ = now;
            if (RestartDevice()) {
                RepaintWindow();
            }
        }
    }
    counters_.presents += 1;
}

void ZintraAppBase::CheckScreenSaver(long long now) {
    // Linux has no desktop-wide idle time to ask for: the game's own last input stands in for it.
    if (screenSaverIdleSeconds_ <= 0 || windowedNow_ == false || isScreenSaver_) {
        if (screenSaverPaused_) {
            screenSaverPaused_ = false;
            screenSaverPauseCount_ = 0;
            RepaintWindow();
        }
        return;
    }
    long long thresholdMs = screenSaverIdleSeconds_ <= 2 ? 1000 : (screenSaverIdleSeconds_ - 2) * 1000LL;
    long long idleMs = now - std::min(lastInputMs_, now);
    if (screenSaverPaused_) {
        if (idleMs < thresholdMs) {
            screenSaverPaused_ = false;
            screenSaverPauseCount_ = 0;
            RepaintWindow();
        }
    } else if (idleMs > thresholdMs) {
        screenSaverPaused_ = true;
        screenSaverPauseCount_ = 1;
    }
}

void ZintraAppBase::DriverStep() {
    // Deterministic: every step runs the script's events of this tick, one update and a draw when
    // something changed.
    RunDriverEvents();
    if (!shutdown_) {
        DoUpdate();
        UpdateFraction(1.0);
        DrawIfNeeded();
    }
    loopPhase_ = 3;
    static_cast<VirtualClock&>(*clock_).Advance(updateIntervalMs_);
    if (driverTickLimit_ >= 0 && counters_.updates >= driverTickLimit_) {
        Shutdown();
    }
    ProcessPendingDeletes();
}

} // namespace zintra
