#pragma once

#include "app/Clock.h"
#include "audio/ApplicationAudio.h"
#include "core/Rect.h"
#include "data/ErrorReporter.h"
#include "data/Parser.h"
#include "platform/WindowMessage.h"
#include "widgets/WidgetHost.h"

#include <array>
#include <atomic>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace zintra {

class SysFont;

class DriverScript;
struct DriverEvent;
class Mixer;
class MixerSoundManager;
class StreamTrackInterface;
class PakInterface;
class ImageSurface;
class RenderDevice;
class ShaderProgram;
struct DeviceConfig;
class Widget;
class WidgetManager;
class AudioOut;
namespace platform {
class CursorSet;
class SingleInstance;
class Window;
struct WindowOptions;
} // namespace platform
class ScreenSaverFilter;

// The command line as one text: the program name in quotes, then the arguments, each quoted when
// it holds a blank or is empty.
std::string JoinCommandLine(const std::string& program, const std::vector<std::string>& arguments);
// The arguments part of a command line: the text after the first blank that follows the program
// name (empty when there is none); nothing when a quoted program name is never closed.
std::optional<std::string> ArgumentsOfCommandLine(const std::string& commandLine);

// Counters of the frame loop, reported when a run ends.
struct LoopCounters {
    int updates = 0;
    int effectiveUpdates = 0; // updates after which the widget tree had something to draw
    int draws = 0;
    int presents = 0;
    int sleeps = 0;
    long long drawTimeMs = 0;
    long long lastPresentMs = 0;
};

// The application: the root of the running program. It owns the widget manager and the window,
// runs start-up, the frame loop (fixed 10 ms updates, paced and dirty-only drawing), the loader and
// cursor threads, and the orderly end of the run. One object exists per process; GameApp and the
// game's own class derive from it and fill the hooks. It reads its own settings.xml as a table.
class ZintraAppBase : public WidgetHost, public ErrorReporter, public Parser {
public:
    ZintraAppBase();
    ~ZintraAppBase() override;

    ZintraAppBase(const ZintraAppBase&) = delete;
    ZintraAppBase& operator=(const ZintraAppBase&) = delete;

    // The one application object, or nullptr outside its lifetime.
    static ZintraAppBase* Instance();

    // The command line: the program's arguments are joined into one text the way a shell would
    // quote them, split into options and handled one by one. An unknown option ends the program.
    virtual void ReadCommandLine(const std::vector<std::string>& arguments);
    virtual void SplitCommandLine(const std::string& text);
    virtual void HandleOption(const std::string& name, const std::string& value);
    bool CommandLineRead() const { return commandLineRead_; }
    // What --help prints: a usage line and the options, one per line.
    virtual std::string HelpText(const std::string& programName) const;
    // The options a game adds to the framework's, as --help lists them.
    struct OptionHelp {
        const char* option;
        const char* text; // lines split by '\n'
    };
    virtual std::vector<OptionHelp> GameOptionHelp() const { return {}; }

    // Where the data (main.pak) may lie besides the program's own folder, relative to that folder
    // ("../share/NAME/" for an installed copy); tried in the order added, after the program's
    // folder. -changedir names the one folder to use instead.
    void AddDataFolder(const std::string& relativeToProgram) { dataFolders_.push_back(relativeToProgram); }
    // The desktop entry's id that the window carries (WM_CLASS, app id), and the archive path of
    // the image the window shows as its icon.
    void SetDesktopIdentity(const std::string& desktopId, const std::string& iconPath) {
        desktopId_ = desktopId;
        windowIconPath_ = iconPath;
    }

    // settings.xml in the application-data folder.
    void ReadSettings();
    void WriteSettings();
    // The attributes of the settings element.
    virtual std::string SettingsText() const;
    // Writes a text into the application's key=value store; false when it has no registry name.
    bool WriteRegistryText(const std::string& valuePath, const std::string& text);

    // Volumes in 0..1: sound effects, and music by context name (kept by the audio state).
    double SoundVolume() const { return audio_.GetSoundVolume(); }
    void SetSoundVolume(double volume) { audio_.SetSoundVolume(volume); }
    double ContextVolume(const std::string& context) const { return audio_.GetContextVolume(context); }
    void SetContextVolume(const std::string& context, double volume) {
        audio_.SetContextVolume(context, volume);
    }
    virtual void Initialize();
    virtual void Run();
    // Safe from any thread: from another thread it only asks the loop to shut down.
    virtual void Shutdown();
    bool IsShuttingDown() const { return shutdown_; }
    bool IsRunning() const { return running_; }

    // The dialog registry: top-level screens by identifier, in the order they were added.
    void AddDialog(int id, Widget* widget);
    void AddDialog(Widget* widget);
    bool RemoveDialog(int id, bool removeWidget, bool deleteWidget);
    bool RemoveDialog(int id);
    bool RemoveDialog(Widget* widget);
    // Removes and deletes every dialog and the widget tree; safe to call more than once.
    void DestroyWidgets();
    Widget* GetDialog(int id) const;
    int DialogCount() const { return static_cast<int>(dialogMap_.size()); }

    virtual int MessageBox(const std::string& caption, const std::string& text);
    void FatalError(const std::string& text) override;

    // Loader progress in 0..1 for the loading screen.
    double LoadingProgress() const;
    // Runs from a driver script on a virtual clock: background work is waited for, so that runs
    // repeat exactly (the start-up loader before the first update).
    bool IsDriverMode() const { return driverMode_; }
    // Switches between a window and the desktop's full screen (Alt+Enter, the maximize button).
    virtual void SwitchScreenMode(bool windowed, bool force);
    void ReapplyScreenMode() { SwitchScreenMode(windowed_, true); }
    bool IsWindowed() const { return windowed_; }
    bool IsWindowedNow() const { return windowedNow_; }
    void SetStretchMode(bool stretch);
    bool StretchMode() const { return stretchMode_; }
    const std::string& Version() const { return version_; }
    // The window mode cannot be left for a window.
    bool ForcesFullScreen() const { return forceFullscreen_; }
    bool IsScreenSaver() const { return isScreenSaver_; }
    // The window a screen-saver preview draws into; 0 when the saver has the whole screen.
    unsigned long ScreenSaverParent() const { return screenSaverParent_; }

    // Cursor kinds 0..12; in a screen saver the pointer stays hidden.
    static constexpr int kCursorPointer = 0;
    static constexpr int kCursorHand = 1;
    static constexpr int kCursorDragging = 2;
    static constexpr int kCursorText = 3;
    static constexpr int kCursorArrow = 10;
    static constexpr int kCursorNone = 11;
    static constexpr int kCursorCustomOnly = 12;
    void SetCursorKind(int kind);
    int CursorKind() const { return cursorKind_; }
    void SetCustomCursors(bool on);
    // The image the device draws for a cursor kind (0..12) while custom cursors are on; null for
    // the system's cursor. The image belongs to the asset registry.
    void SetCustomCursorImage(int kind, ImageSurface* image);
    bool CustomCursors() const { return customCursors_; }

    // Mouse speed 1..20 (10 is the desktop's usual); 0 leaves the desktop's own. It applies in
    // full screen only, to the game's own pointer.
    int MouseSpeed() const { return mouseSpeed_; }
    void SetMouseSpeed(int speed);
    void ApplyMouseSpeed(bool restore);
    int Width() const { return width_; }
    int Height() const { return height_; }
    WidgetManager& Widgets() { return *widgetManager_; }
    std::mt19937& Random() { return random_; }
    const std::string& ApplicationDataFolder() const { return appDataFolder_; }
    const std::string& ProgramFolder() const { return programFolder_; }
    RenderDevice* Device() { return device_.get(); }
    // Sound volume, mute count, music contexts and one-shot effects.
    ApplicationAudio& Audio() { return audio_; }
    MixerSoundManager* Sounds() { return soundManager_.get(); }
    StreamTrackInterface* Music() { return music_.get(); }
    // The process exit code: 0, or 1 after a failure that ended the run (a device that cannot start).
    int ExitCode() const { return exitCode_; }
    void SetExitCode(int code) { exitCode_ = code; }

    // The frame loop.
    void MainLoop();
    bool RunUntilUpdate();
    virtual bool LoopStep(bool& updated);
    virtual bool TimedStep(bool maySleep);
    virtual bool DoUpdate();
    virtual void UpdateTick();
    virtual void UpdateFraction(double amount);
    virtual bool DrawIfNeeded();
    virtual void PresentFrame();
    // Paints the whole tree and presents it even when no pixel changed: the window itself needs
    // its picture again (shown, resized, uncovered, the drawn cursor moved).
    void RepaintWindow();
    void ResetTimeBacklog();
    void ProcessPendingDeletes();
    // Gives memory nothing on screen uses back to the system: pictures that can be decoded again
    // let go of their system copies, then the heap's free pages go.
    void ReturnIdleMemory();
    // Makes every modal wait return at once; MainLoop clears it each turn.
    void LeaveNestedLoop() { leaveNestedLoop_ = true; }

    // Window messages: queued by the window layer, handled one per loop step.
    void QueueMessage(const platform::WindowMessage& message);
    // Input the program sends itself (the autoplay's hand): queued like the window's messages but
    // never taken for the person's, so it does not end a screen saver.
    void QueueOwnMessage(const platform::WindowMessage& message);
    virtual bool HandleQueuedMessage();
    size_t QueuedMessageCount() const { return messageQueue_.size(); }

    // Loop timing settings.
    void SetClock(std::unique_ptr<Clock> clock) { clock_ = std::move(clock); }
    Clock& GetClock() { return *clock_; }
    void SetRefreshRate(int hz) { refreshRate_ = hz; }
    void SetSpeedFactor(double factor) { speedFactor_ = factor; }
    double SpeedFactor() const { return speedFactor_; }
    void SetWaitForVsync(bool on) { waitForVsync_ = on; }
    bool IsVsyncBroken() const { return vsyncBroken_; }
    void SetWindowedNow(bool windowed) { windowedNow_ = windowed; }
    const LoopCounters& Counters() const { return counters_; }
    double TimeBacklog() const { return timeBacklog_; }
    bool DeveloperMode() const { return developerMode_; }
    int SingleStepMode() const { return singleStepMode_; }

    // Mutes count: nested mutes undo in pairs.
    void Mute();
    void Unmute();
    int MuteCount() const { return muteCount_; }

    // WidgetHost
    void QueuePendingDelete(Widget* widget, int nestingDepth) override;
    int NestingDepth() const override { return nestingDepth_; }
    void RequestCursor(CursorRequest cursor) override;
    bool IsCursorHidden() const override { return cursorKind_ == kCursorNone; }
    int ScreenSaverPauseCount() const override { return screenSaverPauseCount_; }

protected:
    // Hooks and overridable steps; the base versions do what every application needs.
    virtual void AddDefaultImageFolder();
    virtual void WidgetKeyDown(int key);
    virtual void ApplyCursor();
    virtual void OnLoaderFinished();
    virtual void AfterInitialize() {}
    virtual void BeforeShutdown() {}
    virtual void AfterRun() {}
    virtual void RunLoaderTasks() {}
    // Lets go of the system copies of loaded pictures that can be decoded again from their files.
    virtual void ReleaseDecodablePictures() {}
    virtual void BeforeWindow() {}
    // Makes the main window and starts drawing into it; false when that failed (reported).
    virtual bool MakeWindow();
    // Draws the dirty widget tree; true when something was drawn.
    virtual bool DrawWidgets();
    // Presents the drawn frame; false when the device is lost.
    virtual bool PresentToDevice();
    virtual void OnModalOpened(Widget* widget) {}
    virtual void OnModalClosed(Widget* widget) {}
    virtual void OnFocusGained() {}
    virtual void OnFocusLost() {}
    // Developer keys; true when the key was consumed.
    virtual bool DeveloperKey(int key);
    void RefreshOverlay(long long now);
    void DrawDeveloperOverlay();
    // Puts back what the overlay covered; true when there was something to put back.
    bool RemoveDeveloperOverlay();
    // F8: counts of images and sounds and the device memory they take, in a message box.
    void ReportRenderMemory();
    // settings.xml: the one element "settings".
    void OnStartTag(const std::string& name) override;
    // Initialize's settings step: reads the file and marks the run as in progress at once.
    void ReadSettingsAtStart();
    // Mouse capture keeps button releases coming while the pointer is outside the window.
    virtual void CaptureMouse(bool on);
    // Whether the pointer is over the main window's client area (the timer's mouse tracking).
    virtual bool IsPointerInWindow() const;
    // The render device shows the kind's custom image as the cursor: true when it does.
    bool ShowCustomCursor(int kind);
    // Answers the render device's start result: true for kResultOk. A window on a desktop of the
    // wrong colour depth tries full screen, a refused full screen falls back to a window (both
    // done here, false returned); anything else is reported and ends the process with code 1.
    bool HandleDeviceStartResult(int result, const std::string& errorText);
    // Fits the game into the window: the mouse area follows the device's presentation rectangle.
    void UpdatePresentationArea();
    // How the render device is started for the current window and mode.
    DeviceConfig DeviceConfigForWindow() const;
    // The desktop's screen saver may start over a window once loading is done, never over the
    // full screen (the game's own pause stands in there).
    void UpdateScreenSaverPermission();
    // Start-up check that the desktop can show the game; false (after the report) when not.
    bool CheckDesktopSize();
    // Where a window of the game's size goes on the desktop.
    void PlaceWindow(platform::WindowOptions& options) const;
    // Finds the folder that holds main.pak and makes it the working folder; false (after a report
    // that names every path tried, and exit code 1) when there is none.
    bool LocateData();
    // The window's icon from the data, when the application names one.
    void ApplyWindowIcon();
    // Sound and music follow the mute count through these.
    virtual void ApplyMute(bool muted);
    // Polled by the cursor thread (every 10 ms while a cursor the device draws moves) to move it.
    virtual void UpdateDeviceCursor();
    // Writes what is on screen as a PNG file; false when it cannot.
    virtual bool SaveScreenshot(const std::string& path);
    // Saves a screenshot as the next free "N.png" in the folder (developer key F11).
    void SaveNextScreenshot(const std::string& folder);
    // Writes every registered image into the folder with an index page (developer key Shift+F11).
    virtual void DumpImages(const std::string& folder) {}
    // Something the program's tick drives besides the widget tree (music).
    virtual void TickAudio();
    // Opens the audio device and makes the sound manager and the music interface; silent without a device.
    void CreateAudio();
    // One step of the loader's progress; the loading screen refreshes.
    virtual void LoaderProgressStep();

    void StartLoaderThread();
    // Blocks until the loader thread has finished (driver mode).
    void WaitForLoader();
    void StartCursorThread();
    void FinishRun();
    void UpdateFocus();
    // Restores the window when minimized and raises it (another copy of the game was started).
    void BringToFront();
    void ReadConfig();
    void HandleMouseMessage(const platform::WindowMessage& message);
    void HandleKeyDown(const platform::WindowMessage& message);
    void HandleTimerMessage();
    void LogScreenSaverReport(const std::string& text);
    void RefreshTimeBacklog();
    void DriverStep();
    void RunDriverEvents();
    void ClickWidget(const DriverEvent& event);
    std::string LaunchPath(const std::string& path) const;
    void CheckScreenSaver(long long now);
    // Releases and starts the render device again after it was lost; true when it runs again.
    virtual bool RestartDevice();
    // Each time the device has started: the blend programs of the modes Multiply, Overlay and Softlight
    // are deleted and loaded again ("multiply", "overlay", "softlight").
    void PrepareBlendShaders();

    // Identity and folders.
    std::string companyName_;
    std::string productName_ = "Product";
    std::string windowTitle_ = "ZintraApp";
    std::string version_;
    std::string programFolder_;
    std::string appDataFolder_;
    std::vector<std::string> imageFolders_;
    std::vector<std::string> commandLine_;
    std::string registryName_;        // empty: nothing is written to the key=value store
    std::string launchFolder_;        // the working folder the program was started in
    bool programFolderGiven_ = false; // by -changedir
    std::vector<std::string> dataFolders_;
    std::string desktopId_;
    std::string windowIconPath_;

    // Screen.
    int width_ = 640;
    int height_ = 480;
    bool windowed_ = true;
    bool windowedNow_ = true;
    bool forceFullscreen_ = false;
    bool fullscreenUnavailable_ = false;
    int preferredX_ = -1;
    int preferredY_ = -1;
    bool stretchMode_ = false;
    bool isScreenSaver_ = false;
    unsigned long screenSaverParent_ = 0;
    bool screenSaverLogStarted_ = false;
    std::unique_ptr<ScreenSaverFilter> screenSaverFilter_;

    // Settings (settings.xml).
    int dataVersion_ = 0;
    int mouseSpeed_ = 0;
    int systemMouseSpeed_ = 10; // Linux desktops have no speed to ask for: the usual middle value
    bool runInProgress_ = false;
    bool customCursors_ = false;
    bool settingsRead_ = false;
    bool commandLineRead_ = false;

    // Focus.
    bool active_ = true;
    bool minimized_ = false;
    bool hasFocus_ = true;
    bool muteOnFocusLoss_ = true;
    int muteCount_ = 0;
    bool mouseInWindow_ = false;
    int cursorKind_ = kCursorPointer;
    std::unique_ptr<platform::CursorSet> cursors_;
    std::array<ImageSurface*, 13> customCursorImages_{};
    bool deviceDrawsCursor_ = false; // the device draws the pointer, so the game may move it itself
    int heldButtons_ = 0;            // bits: 1 left, 2 right, 4 middle

    // Loader.
    bool startLoaderOnRun_ = true;
    bool loaderStarted_ = false;
    std::atomic<bool> loaderFinished_{false};
    bool loaderFinishHandled_ = false;
    bool throttleWhileLoading_ = false;
    long long constructionMs_ = 0;
    int loaderStepsTotal_ = 0;
    std::atomic<int> loaderStepsDone_{0};
    std::thread loaderThread_;
    std::thread cursorThread_;
    std::atomic<bool> cursorThreadRunning_{false};
    int cursorThreadX_ = -1; // where the cursor thread last put the device's cursor
    int cursorThreadY_ = -1;

    // End of run.
    std::atomic<bool> shutdown_{false};
    bool leaveNestedLoop_ = false;
    std::atomic<bool> shutdownRequestedByOtherThread_{false};
    std::thread::id mainThreadId_;
    bool hasMainThread_ = false;
    bool running_ = false;
    bool initialized_ = false;
    int exitCode_ = 0;

    // Owned objects.
    std::unique_ptr<WidgetManager> widgetManager_;
    std::unique_ptr<platform::Window> window_;
    std::unique_ptr<PakInterface> pak_;
    std::unique_ptr<platform::SingleInstance> singleInstance_;
    bool singleInstanceOn_ = true;
    std::unique_ptr<RenderDevice> device_;
    // Multiply, Overlay, Softlight; null where the device runs no shaders or the data has none.
    std::unique_ptr<ShaderProgram> blendShaders_[3];
    // Audio: the mixer outlives the sound manager and the music that play on it.
    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<AudioOut> audioOut_;
    std::unique_ptr<MixerSoundManager> soundManager_;
    std::unique_ptr<StreamTrackInterface> music_;
    ApplicationAudio audio_;
    std::unique_ptr<Clock> clock_;
    std::mt19937 random_;

    // Dialogs: identifier -> widget, and the widgets in the order they were added.
    std::map<int, Widget*> dialogMap_;
    std::list<Widget*> dialogList_;

    struct PendingDelete {
        int depth;
        Widget* widget;
    };
    std::list<PendingDelete> pendingDeletes_;
    std::deque<platform::WindowMessage> messageQueue_;

    // Frame loop state.
    int updateIntervalMs_ = 10;
    int refreshRate_ = 100;
    double speedFactor_ = 1.0;
    bool waitForVsync_ = false;
    bool vsyncBroken_ = false;
    int fastSecondCount_ = 0;
    long long lastVsyncCheckMs_ = 0;
    int updatesSinceCheck_ = 0;
    int loopPhase_ = 0;
    int burstCount_ = 0;
    int nestingDepth_ = 0;
    double fractionalUpdates_ = 0;
    double timeBacklog_ = 0;
    long long backlogTimestampMs_ = 0;
    bool pendingDraw_ = false;
    bool lastDrawEmpty_ = false;
    bool drawingNow_ = false;
    bool forceDraw_ = false;
    long long lastDrawMs_ = 0;
    // When a frame last showed something new (or was presented because it had to be).
    long long lastChangeMs_ = 0;
    // A screen went, or the loader finished: idle memory is returned again once the screen has
    // gone quiet.
    bool trimWhenQuiet_ = false;
    long long nextDrawAllowedMs_ = 0;
    int singleStepMode_ = 0;
    long long runStartMs_ = 0;
    bool deviceLost_ = false;
    long long lastDeviceRetryMs_ = 0;
    LoopCounters counters_;

    // Screen-saver pause: the game's own idle time, since Linux has no system-wide idle query.
    int screenSaverPauseCount_ = 0;
    bool screenSaverPaused_ = false;
    int screenSaverIdleSeconds_ = 0; // 0: the pause is off
    long long lastScreenSaverCheckMs_ = 0;
    long long lastInputMs_ = 0;
    long long lastTimerMessageMs_ = -1000000;
    long long timerRunStartMs_ = 0;

    // Developer mode.
    bool developerMode_ = false;
    bool perfTiming_ = false;
    // Developer overlay (F3): frames per second (kind 0) or the mouse position (kind 1), drawn in
    // the screen's bottom-right corner.
    bool overlayOn_ = false;
    int overlayKind_ = 0;
    int overlayFrames_ = 0;
    long long overlayStartMs_ = -1; // -1: count from the next refresh
    std::string overlayText_;
    std::unique_ptr<SysFont> overlayFont_;
    // What the screen showed under the overlay's box, put back when the overlay goes.
    std::unique_ptr<ImageSurface> overlayBackup_;
    FRect overlayBox_;
    long long perfStartMs_ = 0;
    LoopCounters perfStartCounters_;

    // Driver mode: deterministic runs from an input script.
    std::unique_ptr<DriverScript> driver_;
    bool driverMode_ = false;
    bool driverWindow_ = false;
    int driverTickLimit_ = -1;
    unsigned driverSeed_ = 1;
};

} // namespace zintra
