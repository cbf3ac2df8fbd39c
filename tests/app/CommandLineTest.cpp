/*
 * Checks how a command line is cut into options and what the application does with them. SplitApp
 * replaces HandleOption, so the splitter's names and values are recorded and none takes effect.
 * The later tests use a plain TestApp and ReadCommandLine, where options do act, and look at the
 * reports, the shutdown state and the screen saver's parent window. Whether the application is a
 * screen saver changes both the splitting of /p and the treatment of unknown options.
 */
#include "TestApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

namespace {

using Options = std::vector<std::pair<std::string, std::string>>;

// Records the options the splitter finds instead of acting on them.
class SplitApp : public TestApp {
public:
    void HandleOption(const std::string& name, const std::string& value) override {
        options.emplace_back(name, value);
    }
    Options options;
};

TEST(CommandLine, SplitsIntoNamesAndValues) {
    struct Case {
        // The case's label, shown when it fails.
        const char* name;
        bool screenSaver;
        const char* text;
        Options options;
    };
    const Case cases[] = {
        {"a drive letter loses its colon",
         false,
         "-changedir=C:\\Games\\Glimmora",
         {{"-changedir", "C\\Games\\Glimmora"}}},
        {"a folder without a colon arrives unchanged",
         false,
         "-changedir=/opt/glimmora",
         {{"-changedir", "/opt/glimmora"}}},
        {"quoted blanks are kept, quotes are not",
         false,
         "\"-changedir=/my games/g7\" -x",
         {{"-changedir", "/my games/g7"}, {"-x", ""}}},
        {"a quoted value after the separator",
         false,
         "-changedir:\"/my games\"",
         {{"-changedir", "/my games"}}},
        {"a doubled blank makes no empty option", false, "-a  -b", {{"-a", ""}, {"-b", ""}}},
        {"leading and trailing blanks", false, "  -a ", {{"-a", ""}}},
        {"every separator starts the value and none is kept", false, "-x=a=b:c", {{"-x", "abc"}}},
        {"a separator inside quotes is not kept either", false, "\"-x=c:d\"", {{"-x", "cd"}}},
        {"/p with a blank in a screen saver", true, "/p 1234", {{"/p", "1234"}}},
        {"/p with a colon in a screen saver", true, "/p:1234", {{"/p", "1234"}}},
        {"/P in capitals", true, "/P 99", {{"/P", "99"}}},
        {"outside a screen saver the blank ends /p", false, "/p 1234", {{"/p", ""}, {"1234", ""}}},
        {"/c alone", true, "/c", {{"/c", ""}}},
    };
    for (const Case& c : cases) {
        SplitApp app;
        // Must come before the split: only a screen saver takes the blank after /p as the start of
        // its value. Otherwise "/p 1234" becomes two options.
        app.SetScreenSaver(c.screenSaver);
        app.SplitCommandLine(c.text);
        EXPECT_EQ(app.options, c.options) << c.name;
    }
}

TEST(CommandLine, FindsTheArgumentsAfterTheProgramName) {
    EXPECT_EQ(zintra::ArgumentsOfCommandLine("\"/usr/games/my game\" -a b"), "-a b");
    EXPECT_EQ(zintra::ArgumentsOfCommandLine("glimmora7 -a"), "-a");
    EXPECT_EQ(zintra::ArgumentsOfCommandLine("glimmora7"), "");
    EXPECT_EQ(zintra::ArgumentsOfCommandLine("\"glimmora7\""), "");
    // An unclosed quote gives no value at all, unlike the empty text of a line that has no
    // arguments.
    EXPECT_EQ(zintra::ArgumentsOfCommandLine("\"never closed -a"), std::nullopt);
    // The program's path is quoted even without a blank. Of the arguments, the one with a blank
    // and the empty one get quotes, so that neither is split or lost.
    EXPECT_EQ(zintra::JoinCommandLine("/g/glimmora7", {"-a", "two words", ""}),
              "\"/g/glimmora7\" -a \"two words\" \"\"");
}

TEST(CommandLine, AnUnknownOptionIsFatal) {
    TestApp app;
    app.ReadCommandLine({"-changedir=/opt/g7", "-bogus", "-other"});
    ASSERT_EQ(app.reports.size(), 1u) << "the first unknown option ends the run";
    EXPECT_EQ(app.reports[0], "Invalid command line parameter: -bogus");
    EXPECT_TRUE(app.IsShuttingDown());
    EXPECT_EQ(app.ExitCode(), 0);
    // The option before the unknown one has taken effect, and the folder has gained a closing
    // slash.
    EXPECT_EQ(app.ProgramFolder(), "/opt/g7/");
    EXPECT_TRUE(app.CommandLineRead());
}

TEST(CommandLine, DriverAndKnownOptionsAreAccepted) {
    TestApp app;
    app.ReadCommandLine({"-ticks=5", "-seed=3", "-window", "-crash"});
    EXPECT_TRUE(app.reports.empty());
    EXPECT_FALSE(app.IsShuttingDown());
}

TEST(CommandLine, ScreenSaverOptions) {
    {
        TestApp app;
        // The parent's number arrives as an argument of its own, and must still end up as the
        // value of /p.
        app.ReadCommandLine({"-screensaver", "/p", "1234"});
        EXPECT_TRUE(app.IsScreenSaver());
        EXPECT_EQ(app.ScreenSaverParent(), 1234u);
    }
    {
        TestApp app;
        // The same kind of option that ends a normal run is passed over here without a report.
        app.ReadCommandLine({"-screensaver", "-unknown-is-ignored", "/p:77"});
        EXPECT_EQ(app.ScreenSaverParent(), 77u);
        EXPECT_TRUE(app.reports.empty());
    }
    {
        // Hexadecimal text: 0x2a is 2 * 16 + 10 = 42.
        setenv("XSCREENSAVER_WINDOW", "0x2a", 1);
        TestApp app;
        app.ReadCommandLine({"-screensaver"});
        // Cleared at once, so that later tests in this process don't inherit a parent window.
        unsetenv("XSCREENSAVER_WINDOW");
        EXPECT_EQ(app.ScreenSaverParent(), 42u) << "the daemon's window draws the preview";
    }
    {
        TestApp app;
        app.ReadCommandLine({"-screensaver", "/C"});
        EXPECT_TRUE(app.IsShuttingDown()) << "the no-options box ends the run";
    }
}

} // namespace
