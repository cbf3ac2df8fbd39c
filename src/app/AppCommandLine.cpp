// The command line: one text split into options, each handled as it is found.
#include "app/DriverScript.h"
#include "app/ZintraAppBase.h"

#include "platform/System.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zintra {

namespace {

// The options --help lists, in its order: the driver's first, then the game's own (OptionHelp of
// the game's app), then these; the screen saver's own /p and /c are left out, as the desktop's
// saver settings pass them.
using OptionHelp = ZintraAppBase::OptionHelp;

constexpr OptionHelp kDriverOptionHelp[] = {
    {"-driver=SCRIPT", "driver mode: a deterministic run on a virtual clock with the input events\n"
                       "of SCRIPT (one 'TICK COMMAND ARGS' a line; empty: no input), headless"},
    {"-ticks=N", "driver mode: end after N updates"},
    {"-seed=N", "driver mode: the random seed (1 when not given)"},
    {"-window", "driver mode: show the window instead of running headless"},
};
constexpr OptionHelp kStartOptionHelp[] = {
    {"-changedir=FOLDER", "read the game's data (main.pak) from FOLDER"},
    {"-screensaver", "run as a screen saver"},
    {"-crash", "accepted for old launchers and ignored"},
    {"-h, --help", "show this help and exit"},
    {"--version", "show the version and exit"},
};

bool EqualsNoCase(const std::string& text, const char* other) {
    size_t i = 0;
    for (; i < text.size() && other[i] != 0; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(other[i]))) {
            return false;
        }
    }
    return i == text.size() && other[i] == 0;
}

// "v1.0" as "1.0".
std::string VersionNumber(const std::string& version) {
    return !version.empty() && (version[0] == 'v' || version[0] == 'V') ? version.substr(1) : version;
}

// An argument as the command line shows it: quoted when it holds a blank or is empty.
std::string Quoted(const std::string& argument) {
    if (!argument.empty() && argument.find(' ') == std::string::npos) {
        return argument;
    }
    return "\"" + argument + "\"";
}

// One option's lines: the option, then its text in a column, one line of text a line.
std::string HelpLines(const OptionHelp& help) {
    constexpr size_t kColumn = 22;
    std::string lines;
    std::string line = std::string("  ") + help.option;
    for (const char* start = help.text; *start != 0;) {
        const char* end = std::strchr(start, '\n');
        size_t length = end != nullptr ? static_cast<size_t>(end - start) : std::strlen(start);
        line.resize(std::max(line.size() + 1, kColumn), ' ');
        lines += line + std::string(start, length) + "\n";
        line.clear();
        start += length + (end != nullptr ? 1 : 0);
    }
    return lines;
}

} // namespace

std::string JoinCommandLine(const std::string& program, const std::vector<std::string>& arguments) {
    std::string text = "\"" + program + "\"";
    for (const std::string& argument : arguments) {
        text += " " + Quoted(argument);
    }
    return text;
}

std::optional<std::string> ArgumentsOfCommandLine(const std::string& commandLine) {
    size_t nameEnd = 0;
    if (!commandLine.empty() && commandLine[0] == '"') {
        nameEnd = commandLine.find('"', 1);
        if (nameEnd == std::string::npos) {
            return std::nullopt; // an unclosed program name: nothing can be read
        }
    }
    size_t blank = commandLine.find(' ', nameEnd);
    if (blank == std::string::npos) {
        return std::string();
    }
    return commandLine.substr(blank + 1);
}

void ZintraAppBase::ReadCommandLine(const std::vector<std::string>& arguments) {
    commandLine_ = arguments;
    launchFolder_ = platform::WorkingFolder();
    std::optional<std::string> text =
        ArgumentsOfCommandLine(JoinCommandLine(platform::ExecutablePath(), arguments));
    if (text.has_value() && !text->empty()) {
        SplitCommandLine(*text);
    }
    commandLineRead_ = true;
    if (isScreenSaver_ && screenSaverParent_ == 0) {
        // Screen-saver daemons name the window a saver is to draw into here.
        if (const char* window = std::getenv("XSCREENSAVER_WINDOW"); window != nullptr && *window != 0) {
            screenSaverParent_ = std::strtoul(window, nullptr, 0);
        }
    }
    if (driverMode_) {
        // Deterministic runs: no real time, no real devices unless a window is asked for.
        clock_ = std::make_unique<VirtualClock>();
        if (!driverWindow_) {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        }
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
}

void ZintraAppBase::SplitCommandLine(const std::string& text) {
    std::string name;
    std::string value;
    bool inQuotes = false;
    bool inValue = false;
    for (size_t i = 0; i < text.size() && !shutdown_; ++i) {
        const char c = text[i];
        bool argumentEnds = false;
        if (c == ' ') {
            if (isScreenSaver_ && EqualsNoCase(name, "/p")) {
                inValue = true; // "/p 1234": the window number follows a blank
            } else if (!inQuotes) {
                argumentEnds = true;
            } else {
                (inValue ? value : name) += c;
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
            argumentEnds = !inQuotes;
        } else if (c == ':' || c == '=') {
            inValue = true; // the separator itself is never kept, not even inside quotes
        } else {
            (inValue ? value : name) += c;
        }
        if ((argumentEnds || i + 1 == text.size()) && !name.empty()) {
            HandleOption(name, value);
            name.clear();
            value.clear();
            inValue = false;
        }
    }
}

std::string ZintraAppBase::HelpText(const std::string& programName) const {
    std::string text = "Usage: " + programName + " [OPTION]...\n" + productName_ + " " +
                       VersionNumber(version_) + "\n\nOptions (a value follows '=' or ':'):\n";
    std::vector<OptionHelp> options(std::begin(kDriverOptionHelp), std::end(kDriverOptionHelp));
    std::vector<OptionHelp> gameOptions = GameOptionHelp();
    options.insert(options.end(), gameOptions.begin(), gameOptions.end());
    options.insert(options.end(), std::begin(kStartOptionHelp), std::end(kStartOptionHelp));
    for (const OptionHelp& help : options) {
        text += HelpLines(help);
    }
    return text;
}

void ZintraAppBase::HandleOption(const std::string& name, const std::string& value) {
    if (name == "-crash") {
        return; // crash reports are the system's core dumps here
    }
    // Both end the run before it starts, with exit code 0.
    if (name == "--help" || name == "-h") {
        std::string program = platform::ExecutablePath();
        program = program.substr(program.rfind('/') + 1);
        std::fputs(HelpText(program.empty() ? productName_ : program).c_str(), stdout);
        Shutdown();
        return;
    }
    if (name == "--version") {
        std::printf("%s %s\n", productName_.c_str(), VersionNumber(version_).c_str());
        Shutdown();
        return;
    }
    if (name == "-screensaver") {
        isScreenSaver_ = true;
        return;
    }
    // The driver mode's options: deterministic runs for tests, demos and bug reports.
    if (name == "-driver") {
        driverMode_ = true;
        std::string error;
        driver_ = DriverScript::Load(value.empty() || value[0] == '/' ? value : launchFolder_ + value, error);
        if (driver_ == nullptr) {
            std::fprintf(stderr, "driver: %s\n", error.c_str());
            exitCode_ = 2;
            Shutdown();
        }
        return;
    }
    if (name == "-seed") {
        driverSeed_ = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
        return;
    }
    if (name == "-ticks") {
        driverTickLimit_ = std::atoi(value.c_str());
        return;
    }
    if (name == "-window") {
        driverWindow_ = true;
        return;
    }
    if (!isScreenSaver_) {
        if (name == "-changedir") {
            programFolderGiven_ = true;
            programFolder_ = value;
            if (!programFolder_.empty() && programFolder_.back() != '/') {
                programFolder_ += '/';
            }
            return;
        }
        // The run ends before it starts: Initialize and Run return at once.
        FatalError("Invalid command line parameter: " + name);
        Shutdown();
        return;
    }
    if (EqualsNoCase(name, "/p")) {
        screenSaverParent_ = std::strtoul(value.c_str(), nullptr, 10);
    } else if (EqualsNoCase(name, "/c")) {
        platform::ShowMessageBox("No Options", "This screen saver has no options that you can set.", false);
        Shutdown();
    }
}

} // namespace zintra
