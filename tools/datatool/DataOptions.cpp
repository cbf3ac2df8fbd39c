/*
 * Sets up the archive and working folder that the data commands run in, and turns loading failures
 * into messages on standard error.
 */
#include "DataOptions.h"

#include "pak/PakInterface.h"

#include <cstdio>
#include <unistd.h>

namespace datatool {

bool MountOrComplain(zintra::PakInterface& pak, const std::string& path) {
    if (pak.MountArchive(path)) {
        return true;
    }
    std::fprintf(stderr, "datatool: cannot mount archive %s\n", path.c_str());
    return false;
}

bool ApplyDataOptions(const CommandArgs& args, zintra::PakInterface& pak) {
    // The mount must come before the chdir: with "--pak a.pak --data d", a.pak is looked up beside
    // the caller, not as d/a.pak.
    if (args.Has("pak") && !MountOrComplain(pak, args.Option("pak"))) {
        return false;
    }
    if (args.Has("data")) {
        std::string folder = args.Option("data");
        if (::chdir(folder.c_str()) != 0) {
            std::fprintf(stderr, "datatool: cannot use data folder %s\n", folder.c_str());
            return false;
        }
    }
    return true;
}

void StderrReporter::FatalError(const std::string& text) {
    std::fprintf(stderr, "datatool: %s\n", text.c_str());
    // Nothing here clears the flag, so one failure marks the whole run.
    failed = true;
}

} // namespace datatool
