// datatool: the content authors' window onto the game's data subsystems.
#include "Command.h"

#include <cstdio>
#include <cstring>

namespace {

// Options that take a value; every other "--name" is a switch with an empty value.
bool TakesValue(const char* name) {
    // An option missing from this list becomes a switch, and the argument after it is then taken
    // as a plain word.
    return std::strcmp(name, "data") == 0 || std::strcmp(name, "pak") == 0 || std::strcmp(name, "out") == 0 ||
           std::strcmp(name, "size") == 0 || std::strcmp(name, "tags") == 0 || std::strcmp(name, "png") == 0;
}

void PrintUsage() {
    std::fprintf(stderr, "usage: datatool COMMAND ...\n");
    for (const datatool::Command& command : datatool::AllCommands()) {
        std::fprintf(stderr, "  datatool %s %s\n", command.name, command.usage);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage();
        return 2;
    }
    datatool::CommandArgs args;
    // Starts at 2 because argv[1] is the command name. Options and words may be mixed: "font f.txt
    // --size 12 Hi" gives the words f.txt and Hi, and size = 12.
    for (int i = 2; i < argc; ++i) {
        // A bare "--" and anything with a single dash count as words.
        if (std::strncmp(argv[i], "--", 2) == 0 && argv[i][2] != '\0') {
            const char* name = argv[i] + 2;
            if (TakesValue(name)) {
                if (i + 1 >= argc) {
                    std::fprintf(stderr, "datatool: --%s needs a value\n", name);
                    return 2;
                }
                // The next argument is taken whatever it looks like, and a repeated option keeps
                // its last value.
                args.options[name] = argv[++i];
            } else {
                args.options[name] = "";
            }
        } else {
            args.words.push_back(argv[i]);
        }
    }
    for (const datatool::Command& command : datatool::AllCommands()) {
        if (std::strcmp(command.name, argv[1]) == 0) {
            return command.run(args);
        }
    }
    std::fprintf(stderr, "datatool: unknown command '%s'\n", argv[1]);
    PrintUsage();
    return 2;
}
