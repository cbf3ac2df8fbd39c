#include "app/ZintraAppBase.h"

#include "app/DriverScript.h"
#include "app/ScreenSaverFilter.h"
#include "audio/AudioStream.h"
#include "audio/Mixer.h"
#include "audio/MixerSoundManager.h"
#include "audio/StreamTrackInterface.h"
#include "data/ConfigStats.h"
#include "gfx/DeviceInfo.h"
#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "gfx/RenderDevice.h"
#include "gfx/ShaderProgram.h"
#include "menus/Menu.h"
#include "pak/PakInterface.h"
#include "platform/AudioOut.h"
#include "platform/Cursors.h"
#include "platform/SingleInstance.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "text/SysFont.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <thread>
#include <utility>

namespace zintra {

namespace {

// The one application object; the window layer, the widget tree and the game reach it here.
ZintraAppBase* theApp = nullptr;

// Textures no frame has drawn from for this many frames (a few seconds of animation) are dropped
// when a screen goes; a screen on its way in has drawn what it shows by then.
constexpr long long kIdleTextureFrames = 120;

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size()) {
        return false;
    }
    for (size_t i = 0; i < suffix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[text.size() - suffix.size() + i])) !=
            std::tolower(static_cast<unsigned char>(suffix[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace

ZintraAppBase::ZintraAppBase() : Parser(this), clock_(std::make_unique<SteadyClock>()) {
    theApp = this;
    constructionMs_ = clock_->NowMs();
    std::string executable = platform::ExecutablePath();
    programFolder_ = platform::ExecutableFolder();
    isScreenSaver_ = EndsWithNoCase(executable, ".scr");
    widgetManager_ = std::make_unique<WidgetManager>(*this);
}

ZintraAppBase::~ZintraAppBase() {
    Shutdown();
    // The cursor thread reads the device: it ends (it sees the shutdown) before the device goes.
    if (cursorThread_.joinable()) {
        cursorThread_.join();
    }
    DestroyWidgets();
    for (auto& shader : blendShaders_) {
        shader.reset();
    }
    device_.reset();
    audio_.SetTrackInterface(nullptr);
    audio_.SetSoundManager(nullptr);
    music_.reset();
    soundManager_.reset();
    if (audioOut_ != nullptr) {
        audioOut_->Close();
    }
    audioOut_.reset();
    mixer_.reset();
    pak_.reset();
    singleInstance_.reset();
    window_.reset();
    cursors_.reset();
    platform::Window::StopVideo();
    while (loaderStarted_ && !loaderFinished_) {
        clock_->SleepMs(20);
    }
    if (loaderThread_.joinable()) {
        loaderThread_.join();
    }
    theApp = nullptr;
}

ZintraAppBase* ZintraAppBase::Instance() {
    return theApp;
}

void ZintraAppBase::Initialize() {
    mainThreadId_ = std::this_thread::get_id();
    hasMainThread_ = true;
    if (shutdown_) {
        return;
    }
    platform::InstallTerminationHandlers();
    platform::ShareOneHeapBetweenThreads();
    appDataFolder_ = platform::ApplicationDataFolder(companyName_, productName_);
    ReadSettingsAtStart();
    if (isScreenSaver_) {
        if (shutdown_) {
            return;
        }
        if (screenSaverParent_ != 0) {
            windowed_ = true; // a preview draws into the settings' own small window
            SetCustomCursors(false);
        } else {
            forceFullscreen_ = true;
        }
        screenSaverFilter_ = std::make_unique<ScreenSaverFilter>(screenSaverParent_ != 0);
    }
    if (!LocateData()) {
        Shutdown();
        return;
    }
    pak_ = std::make_unique<PakInterface>();
    pak_->MountArchive("main.pak");
    ReadConfig();
    // One copy at a time; driver runs are independent of each other and of a playing copy.
    if (!isScreenSaver_ && !driverMode_ && singleInstanceOn_) {
        singleInstance_ = std::make_unique<platform::SingleInstance>();
        if (!singleInstance_->Acquire(appDataFolder_)) {
            std::fprintf(stderr, "%s is already running\n", productName_.c_str());
            Shutdown();
            return;
        }
    }
    unsigned seed = driverMode_ ? driverSeed_ : static_cast<unsigned>(clock_->NowMs());
    random_.seed(seed);
    std::srand(seed);
    BeforeWindow();
    platform::Window::SetIdentity(productName_, desktopId_);
    widgetManager_->SetArea({0, 0, width_, height_}, {0, 0, width_, height_});
    if (!driverMode_ && !CheckDesktopSize()) {
        return;
    }
    cursors_ = std::make_unique<platform::CursorSet>();
    if (!MakeWindow()) {
        Shutdown();
        return;
    }
    CreateAudio();
    if (isScreenSaver_ && screenSaverParent_ == 0) {
        SetCursorKind(kCursorNone);
    }
    AfterInitialize();
    initialized_ = true;
}

bool ZintraAppBase::LocateData() {
    static const char kArchive[] = "main.pak";
    std::vector<std::string> folders{programFolder_};
    if (!programFolderGiven_) {
        for (const std::string& folder : dataFolders_) {
            folders.push_back(programFolder_ + folder);
        }
    }
    std::string tried;
    for (const std::string& folder : folders) {
        std::error_code error;
        // Still in the launch folder: a relative -changedir counts from there.
        std::filesystem::path path =
            std::filesystem::absolute(std::filesystem::path(folder) / kArchive, error);
        path = path.lexically_normal();
        // Loose files beside the archive are read from there too.
        std::string parent = path.has_parent_path() ? path.parent_path().string() : ".";
        if (std::filesystem::is_regular_file(path, error) && platform::ChangeWorkingFolder(parent)) {
            return true;
        }
        tried += "\n" + path.string();
    }
    FatalError(std::string("The game's data file ") + kArchive + " was not found. Looked for:" + tried);
    exitCode_ = 1;
    return false;
}

void ZintraAppBase::ReadConfig() {
    ConfigTarget target;
    target.dataVersion = dataVersion_;
    target.applicationDataFolder = appDataFolder_;
    ConfigStats::Load(target, this);
    dataVersion_ = target.dataVersion;
    if (!target.windowTitle.empty()) {
        windowTitle_ = target.windowTitle;
    }
}

void ZintraAppBase::BringToFront() {
    if (window_ != nullptr) {
        window_->Show();
    }
}

void ZintraAppBase::Run() {
    if (!hasMainThread_) {
        mainThreadId_ = std::this_thread::get_id();
        hasMainThread_ = true;
    }
    if (shutdown_) {
        return;
    }
    StartCursorThread();
    if (startLoaderOnRun_) {
        StartLoaderThread();
        if (driverMode_) {
            WaitForLoader();
        }
    }
    if (window_ != nullptr && (!driverMode_ || driverWindow_)) {
        window_->Show();
    }
    runStartMs_ = clock_->NowMs();
    lastInputMs_ = runStartMs_;
    running_ = true;
    MainLoop();
    FinishRun();
}

void ZintraAppBase::WaitForLoader() {
    // The loader takes the device lock to upload; the main thread lets go of the context first.
    if (device_ != nullptr) {
        device_->ReleaseContext();
    }
    // Real time, not the clock: in driver mode the clock is virtual and does not wait.
    while (loaderStarted_ && !loaderFinished_ && !shutdown_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void ZintraAppBase::StartLoaderThread() {
    if (loaderStarted_) {
        return;
    }
    loaderStepsDone_ = 0;
    throttleWhileLoading_ = !driverMode_;
    loaderStarted_ = true;
    loaderThread_ = std::thread([this] {
        RunLoaderTasks();
        SteadyClock clock;
        std::fprintf(stderr, "Resource Loading Time: %d\r\n",
                     static_cast<int>(clock.NowMs() - constructionMs_));
        loaderFinished_ = true;
    });
    if (driverMode_) {
        // A deterministic run must not depend on how fast the loader is. The loader may need the
        // device, so the main thread gives the context back while it waits.
        if (device_ != nullptr) {
            device_->ReleaseContext();
        }
        loaderThread_.join();
    }
}

void ZintraAppBase::LoaderProgressStep() {
    loaderStepsDone_ += 1;
}

double ZintraAppBase::LoadingProgress() const {
    if (loaderFinishHandled_) {
        return 1.0;
    }
    if (!loaderStarted_ || loaderStepsTotal_ == 0) {
        return 0.0;
    }
    double progress = static_cast<double>(loaderStepsDone_) / loaderStepsTotal_;
    return progress < 1.0 ? progress : 1.0;
}

void ZintraAppBase::FinishRun() {
    ProcessPendingDeletes();
    running_ = false;
    if (device_ != nullptr) {
        device_->ReleaseContext();
    }
    while (loaderStarted_ && !loaderFinished_) {
        clock_->SleepMs(20);
    }
    double seconds = static_cast<double>(clock_->NowMs() - runStartMs_) / 1000.0;
    std::fprintf(stderr, "Seconds       = %g\r\n", seconds);
    std::fprintf(stderr, "Sleep Count   = %d\r\n", counters_.sleeps);
    std::fprintf(stderr, "Update Count  = %d\r\n", counters_.updates);
    std::fprintf(stderr, "Draw Count    = %d\r\n", counters_.draws);
    if (device_ != nullptr) {
        std::fprintf(stderr, "Draw Calls    = %d\r\n", device_->DrawCalls());
        std::fprintf(stderr, "Redrawn Pixels = %lld\r\n", device_->RedrawnPixels());
    }
    std::fprintf(stderr, "Draw Time     = %d\r\n", static_cast<int>(counters_.drawTimeMs));
    std::fprintf(stderr, "Screen Blt    = %d\r\n", static_cast<int>(counters_.lastPresentMs));
    long long drawAndPresent = counters_.drawTimeMs + counters_.lastPresentMs;
    if (drawAndPresent > 0) {
        std::fprintf(stderr, "Avg FPS       = %d\r\n",
                     static_cast<int>(counters_.draws * 1000 / drawAndPresent));
    }
    AfterRun();
    WriteSettings();
    if (driverMode_) {
        std::printf("driver: ticks=%d draws=%d exit=%d\n", counters_.updates, counters_.draws, exitCode_);
        std::fflush(stdout);
    }
}

void ZintraAppBase::Shutdown() {
    if (hasMainThread_ && std::this_thread::get_id() != mainThreadId_) {
        shutdownRequestedByOtherThread_ = true;
        return;
    }
    if (shutdown_) {
        return;
    }
    shutdown_ = true;
    leaveNestedLoop_ = true;
    BeforeShutdown();
    if (device_ != nullptr) {
        device_->ReleaseContext(); // the cursor thread may be waiting for the device
    }
    while (cursorThreadRunning_) {
        clock_->SleepMs(10);
    }
    if (music_ != nullptr) {
        music_->StopAll();
    }
    if (window_ != nullptr) {
        window_->Hide();
    }
    ApplyMouseSpeed(true);
    runInProgress_ = false;
    if (settingsRead_) {
        WriteSettings();
    }
}

void ZintraAppBase::DestroyWidgets() {
    // Through the registry, one at a time: closing one dialog may close others with it.
    while (!dialogMap_.empty()) {
        RemoveDialog(dialogMap_.begin()->first);
    }
    dialogList_.clear();
    widgetManager_.reset();
    ProcessPendingDeletes();
}

void ZintraAppBase::QueuePendingDelete(Widget* widget, int nestingDepth) {
    pendingDeletes_.push_back({nestingDepth, widget});
}

void ZintraAppBase::ProcessPendingDeletes() {
    bool screenGone = false;
    // Deleting may detach and queue more widgets; those are appended and seen by this walk.
    for (auto it = pendingDeletes_.begin(); it != pendingDeletes_.end();) {
        if (it->depth >= nestingDepth_) {
            Widget* widget = it->widget;
            it = pendingDeletes_.erase(it);
            screenGone = screenGone || dynamic_cast<Menu*>(widget) != nullptr;
            delete widget;
        } else {
            ++it;
        }
    }
    // A screen takes its widgets with it, and the pictures only it drew need no textures beside
    // their system copies any more; the space goes back to the system, or the game would keep
    // every screen's share for good.
    if (screenGone) {
        if (device_ != nullptr) {
            device_->LayerPool().ReleaseUnused();
            device_->DropIdleTextures(kIdleTextureFrames);
        }
        ReturnIdleMemory();
        // The next screen's arrival leaves garbage of its own; the loop trims again once it is quiet.
        trimWhenQuiet_ = true;
    }
}

void ZintraAppBase::ReturnIdleMemory() {
    // The startup loader may be reading pictures on its thread.
    if (!loaderStarted_ || loaderFinished_) {
        ReleaseDecodablePictures();
    }
    platform::ReturnFreeMemory();
}

void ZintraAppBase::LogScreenSaverReport(const std::string& text) {
    // A screen saver must not stop for a box nobody may see: its reports go to a file in the
    // working folder, started anew by the first report of a run.
    std::FILE* file = std::fopen("ScrError.txt", screenSaverLogStarted_ ? "a" : "w");
    screenSaverLogStarted_ = true;
    std::fprintf(stderr, "%s\n", text.c_str());
    if (file == nullptr) {
        return;
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char clock[16];
    std::strftime(clock, sizeof(clock), "%H:%M:%S", &local);
    std::fprintf(file, "%s %s %u\n", text.c_str(), clock, static_cast<unsigned>(clock_->NowMs()));
    std::fclose(file);
}

int ZintraAppBase::MessageBox(const std::string& caption, const std::string& text) {
    if (isScreenSaver_) {
        LogScreenSaverReport(text);
        return 1;
    }
    if (window_ != nullptr && !windowedNow_) {
        window_->Minimize();
    }
    int result = platform::ShowMessageBox(caption, text, false);
    ResetTimeBacklog();
    CaptureMouse(false);
    return result;
}

void ZintraAppBase::FatalError(const std::string& text) {
    if (isScreenSaver_) {
        LogScreenSaverReport(text);
    } else {
        if (window_ != nullptr && !windowedNow_) {
            window_->Minimize();
        }
        if (!shutdown_) {
            platform::ShowMessageBox("FATAL ERROR", text, true);
        }
    }
    ResetTimeBacklog();
    CaptureMouse(false);
}

void ZintraAppBase::AddDefaultImageFolder() {
    imageFolders_.push_back("");
}

void ZintraAppBase::WidgetKeyDown(int key) {
    widgetManager_->KeyPressed(key);
}

void ZintraAppBase::OnLoaderFinished() {
    UpdateScreenSaverPermission();
    // Loading leaves every picture decoded and its garbage behind: once the screen is quiet, what
    // it does not draw goes back.
    trimWhenQuiet_ = true;
}

} // namespace zintra
