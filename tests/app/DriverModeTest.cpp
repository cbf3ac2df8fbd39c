// The game's driver mode, run as a separate process the way tests and bug reports use it.
#include "gfx/ImageCodecs.h"
#include "gfx/ImageData.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The macro must expand to a string literal, because it is joined with the file name at compile
// time.
const std::string kGame = GLIMMORA_BINARY_DIR "/glimmora7";

std::string TempPath(const std::string& name) {
    // The process id keeps test processes that run side by side out of each other's files. Within
    // one process the same name gives the same path, so a later use overwrites the earlier file.
    return ::testing::TempDir() + "glimmora_driver_" + std::to_string(getpid()) + "_" + name;
}

// Each run has an application-data folder of its own holding one player, so the title's play
// button leads straight to the main menu and no run sees what another saved.
ToolRun RunGame(const std::string& arguments) {
    std::filesystem::path home = TempPath("home");
    // Wiped before every run, so two runs in one test start from the same state.
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    // The stream is a temporary that closes at the end of this statement, so the profile is
    // completely written before the game starts.
    std::ofstream(home / "profiles.xml") << "<profiles selected=\"0\"><profile name=\"Tester\"><state>"
                                            "<game name=\"glimmora7\"></game></state></profile></profiles>";
    // No display or sound device is needed with these two drivers. Standard error is dropped, so
    // the output holds only what the game prints to standard output. The arguments go to the shell
    // unquoted, so a script path must not contain blanks.
    return RunShell("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy GLIMMORA_DATA_HOME='" + home.string() +
                    "' " + kGame + " " + arguments + " 2>/dev/null");
}

std::string WriteScript(const std::string& name, const std::string& text) {
    std::string path = TempPath(name);
    // Closed, and so flushed, at the end of the statement, before the caller starts the game.
    std::ofstream(path) << text;
    return path;
}

std::string ReadFile(const std::string& path) {
    // A file that can't be opened gives an empty string, not an error. A test that looks for the
    // absence of some text therefore also needs a check for text that must be there.
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(DriverMode, RunsTheGivenTicksAndReports) {
    ToolRun run = RunGame("-driver= -ticks=250");
    EXPECT_EQ(run.exitCode, 0);
    // Searching backwards from position 0 can only match at the start, so this tests a prefix. The
    // number of draws is left open.
    EXPECT_EQ(run.output.rfind("driver: ticks=250 draws=", 0), 0u) << run.output;
    EXPECT_NE(run.output.find(" exit=0\n"), std::string::npos) << run.output;
}

TEST(DriverMode, IsDeterministic) {
    std::string script = WriteScript("same.txt", "40 press left 5 5\n41 release left 5 5\n");
    ToolRun first = RunGame("-driver=" + script + " -ticks=400 -seed=7");
    // The same script, ticks and seed, from a freshly written home folder. Only the printed output
    // is compared, not the pictures.
    ToolRun second = RunGame("-driver=" + script + " -ticks=400 -seed=7");
    EXPECT_EQ(first.output, second.output);
}

TEST(DriverMode, ClicksEndTheSplashScreensAndTheTreeShowsThem) {
    std::string before = TempPath("before.jsonl");
    std::string after = TempPath("after.jsonl");
    std::string script = WriteScript("splash.txt", "5 tree " + before +
                                                       "\n"
                                                       "10 press left 512 384\n"
                                                       "11 release left 512 384\n"
                                                       "12 tree " +
                                                       after + "\n");
    ToolRun run = RunGame("-driver=" + script + " -ticks=20");
    ASSERT_EQ(run.exitCode, 0);
    // The whole file is compared, so at tick 5 the tree must consist of this single widget. The
    // click at ticks 10 and 11 then has to bring up the next screen by tick 12.
    EXPECT_EQ(ReadFile(before), "{\"level\":0,\"class\":\"SplashScreen\",\"name\":\"logo\",\"x\":0,\"y\":0,"
                                "\"w\":1024,\"h\":768,\"visible\":true,\"disabled\":false,\"text\":\"\"}\n");
    EXPECT_NE(ReadFile(after).find("\"name\":\"splash\""), std::string::npos) << ReadFile(after);
}

TEST(DriverMode, TheTitleLeadsToTheMainMenuWhereTheQuitCodeEndsTheRun) {
    std::string tree = TempPath("menu.jsonl");
    // The loader runs in real time beside the virtual clock: a slow machine gets later clicks.
    // The play button sits at three quarters of the screen's height.
    std::string script = WriteScript("menu.txt", "700 move 512 576\n"
                                                 "700 press left 512 576\n"
                                                 "701 release left 512 576\n"
                                                 "1300 press left 512 576\n"
                                                 "1301 release left 512 576\n"
                                                 "1400 tree " +
                                                     tree +
                                                     "\n"
                                                     "1410 type quitquit\n");
    // The limit lies far beyond the quit code typed at tick 1410, so a report that names 3000
    // ticks means the code was not noticed. The click point is the middle of a 1024 by 768 screen
    // across, and 768 * 3 / 4 = 576 down. If the click at 700 already opened the menu, the one at
    // 1300 lands on the menu and must leave it open.
    ToolRun run = RunGame("-driver=" + script + " -ticks=3000");
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output.find("ticks=3000"), std::string::npos)
        << "the quit code typed on the menu ends the run";
    std::string lines = ReadFile(tree);
    // The title must be gone; the two checks after it prove that the tree was really written.
    EXPECT_EQ(lines.find("MyTitleScreen"), std::string::npos) << lines;
    EXPECT_NE(lines.find("\"class\":\"MyBoard\""), std::string::npos) << lines;
    EXPECT_NE(lines.find("\"class\":\"MainMenu\""), std::string::npos) << lines;
}

TEST(DriverMode, TheOptionsDialogOpensFromTheMainMenuAndClosesWithOk) {
    std::string open = TempPath("options_open.jsonl");
    std::string closed = TempPath("options_closed.jsonl");
    // Play on the title (twice, for slow loaders), Options in the menu's column, then OK.
    std::string script =
        WriteScript("options.txt", "700 move 512 576\n700 press left 512 576\n701 release left 512 576\n"
                                   "1300 press left 512 576\n1301 release left 512 576\n"
                                   "1400 move 768 482\n1401 press left 768 482\n"
                                   "1402 release left 768 482\n"
                                   "1500 tree " +
                                       open +
                                       "\n"
                                       "1500 move 512 542\n1501 press left 512 542\n"
                                       "1502 release left 512 542\n"
                                       "1600 tree " +
                                       closed + "\n");
    // Ends shortly after the last command at tick 1600, which must still run. About a hundred
    // ticks lie between each click and the tree that shows its result, so the dialog has time to
    // open or close.
    ToolRun run = RunGame("-driver=" + script + " -ticks=1620");
    ASSERT_EQ(run.exitCode, 0);
    std::string before = ReadFile(open);
    EXPECT_NE(before.find("\"class\":\"OptionsMenu\""), std::string::npos) << before;
    EXPECT_NE(before.find("\"class\":\"Slider\""), std::string::npos) << before;
    EXPECT_NE(before.find("\"class\":\"Checkbox\""), std::string::npos) << before;
    std::string after = ReadFile(closed);
    // The dialog must have left the tree, not just be hidden, since the tree lists a visible flag
    // for its widgets.
    EXPECT_EQ(after.find("OptionsMenu"), std::string::npos) << after;
    EXPECT_NE(after.find("\"class\":\"MainMenu\""), std::string::npos) << after;
}

TEST(DriverMode, CreditsAndTipsLeadBackToTheMainMenu) {
    std::string credits = TempPath("credits.jsonl");
    std::string tips = TempPath("tips.jsonl");
    std::string back = TempPath("back.jsonl");
    // Credits and Tips sit in the menu's column; each screen's Main Menu button at the bottom.
    std::string script =
        WriteScript("info.txt", "700 move 512 576\n700 press left 512 576\n701 release left 512 576\n"
                                "1300 press left 512 576\n1301 release left 512 576\n"
                                "1400 move 768 557\n1401 press left 768 557\n1402 release left 768 557\n"
                                "1500 tree " +
                                    credits +
                                    "\n1500 move 512 612\n1501 press left 512 612\n"
                                    "1502 release left 512 612\n"
                                    "1600 move 768 407\n1601 press left 768 407\n"
                                    "1602 release left 768 407\n1700 tree " +
                                    tips +
                                    "\n1700 move 512 612\n1701 press left 512 612\n"
                                    "1702 release left 512 612\n1800 tree " +
                                    back + "\n");
    // The menu's buttons share the column at x 768 and stand 75 pixels apart: Tips at 407, Options
    // at 482, Credits at 557. Tips can only be reached if the credits screen's button has led back
    // to the menu first, so the tips tree checks that step too.
    ToolRun run = RunGame("-driver=" + script + " -ticks=1820");
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_NE(ReadFile(credits).find("\"class\":\"CreditsMenu\""), std::string::npos) << ReadFile(credits);
    EXPECT_NE(ReadFile(tips).find("\"class\":\"TipsMenu\""), std::string::npos) << ReadFile(tips);
    std::string last = ReadFile(back);
    EXPECT_NE(last.find("\"class\":\"MainMenu\""), std::string::npos) << last;
    EXPECT_EQ(last.find("TipsMenu"), std::string::npos) << last;
}

TEST(DriverMode, TheDeveloperOverlayShowsInTheBottomRightCorner) {
    struct Case {
        const char* keys; // after developer mode is on
        bool shown;
    };
    // One press of the key shows the overlay and a second hides it again. The first case proves
    // that developer mode alone does not show it.
    const Case cases[] = {{"", false}, {"11 key 114\n", true}, {"11 key 114\n12 key 114\n", false}};
    for (const Case& c : cases) {
        std::string shot = TempPath("overlay.png");
        std::string script =
            WriteScript("overlay.txt", std::string("10 keydown 17\n10 keydown 18\n10 key 68\n"
                                                   "10 keyup 18\n10 keyup 17\n") +
                                           c.keys + "20 screenshot " + shot + "\n");
        ToolRun run = RunGame("-driver=" + script + " -ticks=25");
        ASSERT_EQ(run.exitCode, 0);
        std::unique_ptr<zintra::ImageData> picture = zintra::ReadPng(shot);
        // The picture is read through this pointer below, so a missing or unreadable screenshot
        // has to end the test here.
        ASSERT_TRUE(picture);
        // The box is 50 wide and ends 10 pixels from the right and bottom edges.
        uint32_t corner =
            picture
                ->pixels[static_cast<size_t>(picture->height - 12) * picture->width + (picture->width - 58)];
        // On a 1024 by 768 picture the pixel is column 966, row 756. The box starts at column 1024
        // - 10 - 50 = 964 and ends at row 758, so the pixel lies just inside its lower left
        // corner. The mask drops the top byte, leaving the colour, which is black when the box is
        // there.
        EXPECT_EQ((corner & 0xffffff) == 0, c.shown) << c.keys << std::hex << corner;
    }
}

TEST(DriverMode, ScreenshotWritesTheDrawBufferAsPng) {
    std::string shot = TempPath("shot.png");
    std::string script = WriteScript("shot.txt", "20 screenshot " + shot + "\n");
    ToolRun run = RunGame("-driver=" + script + " -ticks=25");
    ASSERT_EQ(run.exitCode, 0);
    std::string png = ReadFile(shot);
    // The width and height end at byte 24 of a PNG, so a shorter file must not be read further.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // PNG stores its numbers with the highest byte first. The casts stop bytes above 127 from
    // turning negative. A width of 1024 is stored as 0, 0, 4, 0, which gives 4 << 8.
    auto bigEndian = [&](size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    // The signature takes 8 bytes, and the length and type of the header chunk 8 more, so the
    // width starts at 16 and the height at 20.
    EXPECT_EQ(bigEndian(16), 1024u);
    EXPECT_EQ(bigEndian(20), 768u);
}

TEST(DriverMode, QuitEndsTheRunEarly) {
    std::string script = WriteScript("quit.txt", "30 quit\n");
    ToolRun run = RunGame("-driver=" + script + " -ticks=1000");
    EXPECT_EQ(run.exitCode, 0);
    // The blank after 30 matters: without it a run of 300 ticks would match too.
    EXPECT_EQ(run.output.rfind("driver: ticks=30 ", 0), 0u) << run.output;
}

TEST(DriverMode, ABadScriptIsRefusedWithItsLine) {
    std::string script = WriteScript("bad.txt", "1 move 1 2\n2 fly away\n");
    // Started without RunGame, which throws away standard error; here it is joined to the output
    // so that the message is found on either stream. The first script line is valid, so the
    // message shows that lines count from one.
    ToolRun run = RunShell("SDL_VIDEODRIVER=offscreen " + kGame + " -driver=" + script + " 2>&1");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("line 2: unknown command 'fly'"), std::string::npos) << run.output;
}

// Runs the game with its own application-data folder; standard error is returned with the output.
ToolRun RunWithDataHome(const std::string& dataHome, const std::string& arguments) {
    // Neither empties the folder nor writes a player into it, so the caller decides what the game
    // finds there and can read what it left.
    return RunShell("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy GLIMMORA_DATA_HOME='" + dataHome + "' " +
                    kGame + " " + arguments + " 2>&1");
}

TEST(CommandLine, AnUnknownOptionEndsTheGameAfterTheReport) {
    std::string dataHome = TempPath("unknown_home");
    ToolRun run = RunWithDataHome(dataHome, "-ticks=5 -frobnicate");
    // The run counts as a normal end, so only the message and the absence of the driver's report
    // tell it from a successful one.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("Invalid command line parameter: -frobnicate"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("driver: ticks="), std::string::npos) << "the game never ran";
}

TEST(Settings, ARunLeavesItsSettingsMarkedAsFinished) {
    std::string dataHome = TempPath("settings_home");
    ToolRun run = RunWithDataHome(dataHome, "-driver= -ticks=3");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The test never creates this folder, so the game has to make it before it can save.
    std::string settings = ReadFile(dataHome + "/settings.xml");
    EXPECT_EQ(settings.rfind("<settings version=\"0\" sfx=\"85\" ", 0), 0u) << settings;
    // The blanks on both sides make sure that a whole attribute is matched, not the tail of a
    // longer name.
    EXPECT_NE(settings.find(" in-progress=\"0\" "), std::string::npos) << settings;
}

TEST(Termination, SigtermEndsARealTimeRunCleanly) {
    // The game is started directly instead of through a shell, so the process id belongs to the
    // game itself and the signal reaches it.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        freopen("/dev/null", "w", stderr);
        // The argument list has to end with a null of pointer type, because a variadic call does
        // not convert it.
        execl(kGame.c_str(), kGame.c_str(), static_cast<char*>(nullptr));
        // Reached only if the game could not be started. It leaves without running the test
        // program's exit handlers in the copied process, and 127 then fails the check for 0 below.
        _exit(127);
    }
    // Whether the signal comes early or late in the start-up, the run must end with 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    // A process that the signal killed has no exit status, so this must hold before the status is
    // read.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
