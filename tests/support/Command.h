#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>

// A finished shell command: its exit code (-1 when it did not exit normally) and what it printed on
// standard output.
struct CommandResult {
    int exitCode = -1;
    std::string output;
};

// Runs a command through the shell and waits for it; for tests that run the game, its tools and
// the system's tools as processes of their own.
inline CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe) != nullptr) {
        result.output += buffer;
    }
    int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
