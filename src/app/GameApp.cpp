/*
 * Builds the services a game runs on, leads the player through splash screens to the title, and
 * takes everything down again in dependency order. Initialize loads the start-up assets, counts
 * the remaining work for the progress total and puts up the first screen; RunLoaderTasks later
 * does that counted work against the same registries. The splash flow and the loader finish in
 * either order, so loaderDone_ links them: whichever comes second tells the title that loading is
 * complete. Much of the rest depends on menus_ and assets_, which stay null until Initialize has
 * made them.
 */
#include "app/GameApp.h"

#include "app/SplashScreen.h"
#include "audio/MixerSoundManager.h"
#include "audio/StreamTrackInterface.h"
#include "controls/ButtonWidget.h"
#include "data/Constants.h"
#include "data/XmlText.h"
#include "expr/GradientNoise.h"
#include "gfx/ImageCodecs.h"
#include "gfx/ImageSurface.h"
#include "menus/TitleScreen.h"
#include "script/AnimationStats.h"

#include "text/FontRegistry.h"
#include "text/Fonts.h"
#include <filesystem>

namespace zintra {

namespace {

// Splash screens show for this long unless a click or key ends them sooner.
constexpr int kSplashTicks = 150;

// The splash steps before the title: the studio's logo on paper, then two cards over the title's
// backdrop.
struct SplashLook {
    const char* name;
    const char* picture;
    const char* backdrop;
};
constexpr SplashLook kSplashLooks[] = {
    {"logo", "SplashStudio", ""},
    {"splash", "SplashPuzzle", "TitleBackground"},
    {"splash2", "SplashLibraries", "TitleBackground"},
};

} // namespace

GameApp::GameApp(const std::string& productName, const std::string& version, int width, int height) {
    companyName_ = "Quivon";
    productName_ = productName;
    windowTitle_ = productName;
    version_ = version;
    width_ = width;
    height_ = height;
    windowed_ = false; // a game takes the whole screen until the player asks for a window
    customCursors_ = true;
    showLogos_ = !isScreenSaver_;
}

void GameApp::OnFocusGained() {
    ApplyMouseSpeed(false);
}

void GameApp::OnFocusLost() {
    // The desktop's pointer comes back as it was while another program has the focus.
    ApplyMouseSpeed(true);
}

// The order of the steps below matters. The menu environment was built on the expression host and
// handed the sound player, so it goes before both; the expression host has no reset here and is
// destroyed with the members, after this body. If the loader never started, the wait is skipped.
GameApp::~GameApp() {
    Shutdown();
    // The loader fills this class's registries: it must be done before they go.
    while (loaderStarted_ && !loaderFinished_) {
        GetClock().SleepMs(20);
    }
    DestroyWidgets(); // scripts and menus hold the menu environment, which goes with this class
    menus_.reset();
    FontRegistry::Global().Clear(); // fonts draw with images of the asset registry
    assets_.reset();
    soundPlayer_.reset(); // it plays on the sound manager, which the base deletes later
    Log("Stopped Game");
    Log("");
    if (logFile_ != nullptr) {
        std::fclose(logFile_);
    }
}

void GameApp::Initialize() {
    ZintraAppBase::Initialize();
    // The base class can end the run during its own start-up. Returning here leaves assets_,
    // menus_ and soundPlayer_ null, and the destructor copes with that because resetting an empty
    // pointer does nothing.
    if (shutdown_) {
        return;
    }
    if (isScreenSaver_) {
        showLogos_ = false; // "-screensaver" is only known once the command line is read
    }
    AddDefaultImageFolder();
    soundPlayer_ = std::make_unique<SoundPlayer>(*soundManager_);
    AssetServices services;
    services.resourceFolders = imageFolders_;
    services.loadImage = AssetRegistry::FileLoader(imageFolders_);
    services.sounds = soundManager_.get();
    services.music = music_.get();
    services.audio = &audio_;
    services.reporter = this;
    assets_ = std::make_unique<AssetRegistry>(services);
    // The context is a member because the loader's font pass uses the same one again. It takes a
    // pointer to the asset registry, so the registry has to exist first.
    fontContext_.reporter = this;
    fontContext_.images = assets_.get();
    fontContext_.device = device_.get();
    fontContext_.resourceFolders = {"fonts/", ""};
    // First passes: the start-up assets load now; the rest is counted for the loader's progress.
    AssetManager startupAssets(true, *assets_, imageFolders_, this);
    Fonts countedFonts(true, FontRegistry::Global(), fontContext_);
    AnimationStats countedAnimations(AnimationTable::Process(), true, this);
    countedAnimations.LoadAll();
    GradientNoise::Shared(); // the noise tables, made before any script can ask for noise
    expressionHost_ = std::make_unique<AppExpressionHost>(*this, static_cast<std::uint32_t>(Random()()));
    expressionHost_->SetAssets(assets_.get());
    menus_ = std::make_unique<AppMenuEnvironment>(*this, *expressionHost_, AnimationTable::Process());
    menus_->SetAudio(soundPlayer_.get(), soundManager_.get(), music_.get());
    // The last 1 stands for reading the constants, which RunLoaderTasks reports as a single step.
    // With 2 product steps, 40 assets, 5 fonts and 60 animations the total is 108. A task added to
    // the loader needs its steps added here too, or the progress no longer matches the total.
    loaderStepsTotal_ = ProductLoaderSteps() + startupAssets.AssetCount() + countedFonts.Count() +
                        countedAnimations.AnimationCount() + 1;
    loaderDone_ = false;
    if (showLogos_) {
        const SplashLook& look = kSplashLooks[0];
        AddDialog(new SplashScreen(*this, look.name, look.picture, look.backdrop, kSplashTicks));
    } else {
        // Any value of 2 or more makes the next SplashStep go past both cards: 100 becomes 101,
        // which is at least 3, so the title comes at once.
        splashCounter_ = 100;
        SplashStep();
    }
}

// The logo is put up by Initialize without touching the counter, so the first call makes it 1 and
// shows "splash", the second makes it 2 and shows "splash2", and the third reaches 3 and goes to
// the title.
void GameApp::SplashStep() {
    splashCounter_ += 1;
    if (splashCounter_ >= 3) {
        if (!SkipToTitle()) {
            Widget* title = CreateTitleScreen();
            if (title != nullptr) {
                AddDialog(title);
                auto* screen = dynamic_cast<TitleScreen*>(title);
                // When the loader finished while a splash screen was still up, OnLoaderFinished
                // had no title to tell, so the news is passed on here. A title that is not a
                // TitleScreen is added but not told.
                if (screen && loaderDone_) {
                    screen->LoadingComplete();
                }
            }
        }
        return;
    }
    const SplashLook& look = kSplashLooks[splashCounter_ == 1 ? 1 : 2];
    AddDialog(new SplashScreen(*this, look.name, look.picture, look.backdrop, kSplashTicks));
}

Widget* GameApp::CreateTitleScreen() {
    return nullptr;
}

// The second pass of the managers that Initialize ran with true. The inner braces destroy each
// manager before the next task begins.
void GameApp::RunLoaderTasks() {
    auto step = [this] { LoaderProgressStep(); };
    { AssetManager gameAssets(false, *assets_, imageFolders_, this, step); }
    audio_.SetSoundVolume(audio_.GetSoundVolume());
    { Fonts fonts(false, FontRegistry::Global(), fontContext_, step); }
    Constants::Load(*expressionHost_, this);
    LoaderProgressStep();
    {
        AnimationStats animations(AnimationTable::Process(), false, this);
        animations.SetProgressStep(step);
        animations.LoadAll();
    }
    // The switch is itself a constant, so it can only be read after Constants::Load. Lines logged
    // before the file is open are dropped.
    if (Constants::Lookup("logging").ToInt() >= 1) {
        OpenLog();
    }
}

// Every loaded image as "N.png" with an index page naming them (developer key Shift+F11).
void GameApp::DumpImages(const std::string& folder) {
    if (assets_ == nullptr) {
        return;
    }
    std::filesystem::create_directories(folder);
    std::FILE* index = std::fopen((folder + "/imagelist.html").c_str(), "w");
    if (index == nullptr) {
        return;
    }
    std::fprintf(index, "<html><body><h1>%s images</h1><table>\n", productName_.c_str());
    int number = 0;
    for (const std::string& name : assets_->LoadedImageNames()) {
        ImageSurface* image = assets_->GetImage(name);
        const uint32_t* pixels = image != nullptr ? image->GetPixels() : nullptr;
        if (pixels == nullptr) {
            continue;
        }
        // The number is used up even when writing fails, so a failed 3.png leaves a gap in the
        // index between 2.png and 4.png instead of a broken row.
        const std::string file = std::to_string(number++) + ".png";
        if (WritePng(folder + "/" + file, pixels, image->ImageWidth(), image->ImageHeight())) {
            std::fprintf(index, "<tr><td>%s</td><td>%d x %d</td><td><img src=\"%s\"></td></tr>\n",
                         EscapeXml(name).c_str(), image->ImageWidth(), image->ImageHeight(), file.c_str());
        }
    }
    std::fprintf(index, "</table></body></html>\n");
    std::fclose(index);
}

void GameApp::UpdateTick() {
    if (soundPlayer_ != nullptr) {
        soundPlayer_->Tick(); // the sound player runs before the widget tree
    }
    // The base call also counts the update. LoopStep compares that count to learn whether an
    // update ran, and the driver's tick limit reads it, so an override must not leave the call
    // out.
    ZintraAppBase::UpdateTick();
}

void GameApp::ReleaseDecodablePictures() {
    if (assets_) {
        assets_->ReleaseDecodablePixels();
    }
}

void GameApp::OnLoaderFinished() {
    ZintraAppBase::OnLoaderFinished();
    if (shutdownRequestedByOtherThread_) {
        return;
    }
    // Set on the frame loop's first update after the loader ended, and before the title is told,
    // so that LoaderDone() already answers true inside LoadingComplete.
    loaderDone_ = true;
    if (TitleScreen* title = menus_ ? menus_->GetTitleScreen() : nullptr) {
        title->LoadingComplete();
    }
}

bool GameApp::CheckDeveloperCode(const std::string& code) {
    // A constant that is not defined matches nothing, whatever was typed.
    auto matches = [&](const char* name) {
        return Constants::IsDefined(name) && code == Constants::Lookup(name).ToString();
    };
    if (code.empty()) {
        return false;
    }
    if (matches("developer_code_quit")) {
        // Set before Shutdown so that whatever runs during the shutdown can already see it.
        quitByDeveloperCode_ = true;
        Shutdown();
        return true;
    }
    if (matches("developer_code_constants")) {
        // Later codes are compared with the values just read. The logging switch is not looked at
        // again here.
        Constants::Load(*expressionHost_, this);
        return true;
    }
    return false;
}

void GameApp::OpenLog() {
    if (logFile_ != nullptr || appDataFolder_.empty()) {
        return;
    }
    // Mode "w" empties the log of the previous run. The name is appended directly, so
    // appDataFolder_ has to end with a separator.
    logFile_ = std::fopen((appDataFolder_ + "log.txt").c_str(), "w");
    if (logFile_ != nullptr) {
        // Must come before the first Log call, which would otherwise drop its line.
        loggingOn_ = true;
        Log("Started " + productName_ + ", version " + version_);
    }
}

void GameApp::Log(const std::string& text) {
    if (loggingOn_ && logFile_ != nullptr) {
        std::fprintf(logFile_, "%s\n", text.c_str());
        // Flushed after each line so that the log is complete up to the last line if the program
        // crashes.
        std::fflush(logFile_);
    }
}

Widget* GameApp::CreateButton(float x, float y, const std::string& templateName, const std::string& label,
                              bool translate) {
    return new ButtonWidget(*menus_, x, y, templateName, label, translate);
}

Widget* GameApp::CreateMenuButton(float x, float y, const std::string& label) {
    // Goes through the virtual factory, so a game that overrides MakeMenuButton changes these
    // buttons as well. Callers get null before Initialize.
    return menus_ ? MakeMenuButton(*menus_, x, y, label) : nullptr;
}

Widget* GameApp::CreateTextButton(float x, float y, const std::string& label, bool translate) {
    return menus_ ? MakeTextButton(*menus_, x, y, label, translate) : nullptr;
}

ButtonWidget* GameApp::MakeMenuButton(AnimationEnvironment& environment, float x, float y,
                                      const std::string& label) {
    return new ButtonWidget(environment, x, y, "menubutton", label, true);
}

ButtonWidget* GameApp::MakeTextButton(AnimationEnvironment& environment, float x, float y,
                                      const std::string& label, bool translate) {
    return new ButtonWidget(environment, x, y, "text", label, translate);
}

} // namespace zintra
