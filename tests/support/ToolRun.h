#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

// How a program run from a test ended and what it wrote to standard output.
struct ToolRun {
    int exitCode = -1; // -1 when it did not end by itself
    std::string output;
};

// The path of a program the build made (datatool, puzzlegen, glimmora7).
inline std::string BuiltProgram(const std::string& name) {
    return std::string(GLIMMORA_BINARY_DIR "/") + name;
}

// Runs a shell command line from the working folder. Standard error goes where the command line
// sends it ("2>&1" adds it to the output).
inline ToolRun RunShell(const std::string& commandLine) {
    ToolRun run;
    FILE* pipe = popen(commandLine.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.output.append(buffer, n);
    }
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// True when the leak check of a sanitized build broke down by itself as the program exited: it
// stops the process and scans its memory from a helper thread, and that helper now and then
// crashes, which says nothing about the program.
inline bool LeakCheckBrokeDown(const ToolRun& run) {
    return run.output.find("LeakSanitizer has encountered a fatal error") != std::string::npos;
}

// Runs a command line that starts the game with its application data in `home` (standard error
// must go to the output). A run whose leak check broke down is made again, up to twice, from the
// files `home` held before it.
inline ToolRun RunGameShell(const std::string& commandLine, const std::filesystem::path& home) {
    namespace fs = std::filesystem;
    const fs::path before = home.string() + ".before";
    const bool hadHome = fs::exists(home);
    fs::remove_all(before);
    if (hadHome) {
        fs::copy(home, before, fs::copy_options::recursive);
    }
    ToolRun run;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) {
            fs::remove_all(home);
            if (hadHome) {
                fs::copy(before, home, fs::copy_options::recursive);
            }
        }
        run = RunShell(commandLine);
        if (!LeakCheckBrokeDown(run)) {
            break;
        }
    }
    fs::remove_all(before);
    return run;
}
