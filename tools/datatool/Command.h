#pragma once

#include <map>
#include <string>
#include <vector>

namespace datatool {

// A command line split into positional words and "--name value" options.
struct CommandArgs {
    std::vector<std::string> words;              // after the command name
    std::map<std::string, std::string> options;  // "--data DIR" -> options["data"] = "DIR"

    bool Has(const std::string& name) const { return options.count(name) != 0; }
    std::string Option(const std::string& name, const std::string& fallback = "") const {
        auto it = options.find(name);
        return it == options.end() ? fallback : it->second;
    }
};

// Every command returns the process exit code: 0 success, 1 failure, 2 bad usage.
using CommandFunction = int (*)(const CommandArgs& args);

struct Command {
    const char* name;
    const char* usage;
    CommandFunction run;
};

// The table of commands, in the order the usage text lists them (Commands.cpp).
const std::vector<Command>& AllCommands();

} // namespace datatool
