#pragma once

#include <cstdio>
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
