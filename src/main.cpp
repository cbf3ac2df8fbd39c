// Glimmora 7: the program entry.
#include "game/screens/MyGameApp.h"

#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    auto app = std::make_unique<glimmora::MyGameApp>();
    app->ReadCommandLine(arguments);
    app->Initialize();
    app->Run();
    int exitCode = app->ExitCode();
    app.reset();
    return exitCode;
}
