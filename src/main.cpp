// Glimmora 7: the program entry.
#include "game/screens/MyGameApp.h"

#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    auto app = std::make_unique<glimmora::MyGameApp>();
    // An installed copy keeps its data apart from the program (bin/ and share/glimmora7/); a build
    // tree has main.pak beside the program.
    app->AddDataFolder(GLIMMORA_DATA_FROM_PROGRAM);
    app->SetDesktopIdentity(GLIMMORA_DESKTOP_ID, "icons/GameIcon.png");
    app->ReadCommandLine(arguments);
    app->Initialize();
    app->Run();
    int exitCode = app->ExitCode();
    app.reset();
    return exitCode;
}
