// The main window on a real X server without a window manager (Xvfb): the case where a desktop
// refuses full screen without a word, and where the window's identity can be read back.
#include "platform/GlDevice.h"
#include "platform/Window.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using zintra::platform::MessageKind;
using zintra::platform::Window;
using zintra::platform::WindowMessage;
using zintra::platform::WindowOptions;

// An X server of 1280 x 800 for one test, and the SDL video driver pointed at it.
class XServer : public ::testing::Test {
protected:
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        server_ = fork();
        ASSERT_GE(server_, 0);
        if (server_ == 0) {
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes its display number once it accepts clients.
        pollfd ready{fds[0], POLLIN, 0};
        std::string number;
        char c = 0;
        while (poll(&ready, 1, 20000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start (package xvfb)";
        display_ = ":" + number;
        setenv("DISPLAY", display_.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }

    void TearDown() override {
        window_.reset();
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
    }

    // A 1024 x 768 window, shown, as the game makes it.
    void MakeWindow() {
        WindowOptions options;
        options.title = "Glimmora window test";
        std::string error;
        window_ = Window::Create(options, error);
        ASSERT_NE(window_, nullptr) << error;
        window_->Show();
        Pump(200);
    }

    // Collects the window's messages for a while (the X server answers in its own time).
    std::vector<WindowMessage> Pump(int ms) {
        std::vector<WindowMessage> messages;
        auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(ms)) {
            window_->PumpEvents(messages, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return messages;
    }

    // What a command of the X tools prints about the display.
    std::string Output(const std::string& command) {
        return RunShell("DISPLAY=" + display_ + " " + command + " 2>&1").output;
    }

    std::string WindowIdOf(const std::string& title) {
        std::string ids = Output("xdotool search --name '" + title + "'");
        return ids.substr(0, ids.find('\n'));
    }

    pid_t server_ = -1;
    std::string display_;
    std::unique_ptr<Window> window_;
};

TEST_F(XServer, ARefusedFullScreenKeepsDrawingAndPointingInTheRealWindow) {
    MakeWindow();
    ASSERT_NE(window_, nullptr);
    window_->SetFullscreen(true);
    Pump(300);
    // No window manager takes the request: the window stays as it was, whatever SDL counts.
    int width = 0;
    int height = 0;
    window_->DrawableSize(width, height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    window_->ClientSize(width, height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    zintra::GlDevice gl;
    std::string error;
    ASSERT_TRUE(gl.Init(window_->SdlWindow(), window_->GlContext(), &error)) << error;
    gl.GetDrawableSize(&width, &height);
    EXPECT_EQ(width, 1024) << "the device presents into the drawable the window really has";
    EXPECT_EQ(height, 768);
    gl.Shutdown();

    // A pointer at a window pixel arrives at that pixel.
    std::string id = WindowIdOf("Glimmora window test");
    ASSERT_FALSE(id.empty());
    Output("xdotool mousemove --window " + id + " 700 500");
    bool moved = false;
    for (const WindowMessage& message : Pump(300)) {
        if (message.kind == MessageKind::MouseMove) {
            moved = true;
            EXPECT_EQ(message.x, 700);
            EXPECT_EQ(message.y, 500);
        }
    }
    EXPECT_TRUE(moved);
    int x = 0;
    int y = 0;
    window_->PointerPosition(x, y);
    EXPECT_EQ(x, 700);
    EXPECT_EQ(y, 500);
}

TEST_F(XServer, TheWindowCarriesTheDesktopEntrysClassAndTheIcon) {
    Window::SetIdentity("Glimmora Test", "com.quivon.GlimmoraTest");
    MakeWindow();
    ASSERT_NE(window_, nullptr);
    const std::vector<uint32_t> icon = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x00000000};
    window_->SetIcon(icon.data(), 2, 2);
    Pump(100);
    std::string id = WindowIdOf("Glimmora window test");
    ASSERT_FALSE(id.empty());
    // The icon as plain numbers rather than xprop's picture of it.
    std::string properties =
        Output("xprop -id " + id + " -f _NET_WM_ICON 32c ' = $0+' WM_CLASS _NET_WM_ICON");
    EXPECT_NE(properties.find("WM_CLASS(STRING) = \"com.quivon.GlimmoraTest\", \"com.quivon.GlimmoraTest\""),
              std::string::npos)
        << properties;
    // Width, height, then the ARGB pixels row by row.
    EXPECT_NE(properties.find("_NET_WM_ICON(CARDINAL) = 2, 2, 4294901760, 4278255360, 4278190335, 0"),
              std::string::npos)
        << properties;
}

} // namespace
