// Reads arbitrary bytes as "profiles.xml" against a small catalogue, then saves what was read.
#include "data/ErrorReporter.h"
#include "game/rules/Catalogue.h"
#include "game/rules/CatalogueTables.h"
#include "game/rules/ProfileManager.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Places the input as profiles.xml in a folder named after the process id, constructs a
// ProfileManager on that folder with errors swallowed, and saves.
class Ignore : public zintra::ErrorReporter {
public:
    void FatalError(const std::string&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The trailing slash matters, since the file name is appended directly.
    const std::string folder = "/tmp/fuzz_profiles_" + std::to_string(::getpid()) + "/";
    ::mkdir(folder.c_str(), 0700);
    // Opening for writing truncates, so a later input in the same process replaces the earlier
    // file.
    std::FILE* out = std::fopen((folder + "profiles.xml").c_str(), "wb");
    if (out == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    Ignore ignore;
    glimmora::Catalogue catalogue;
    glimmora::ProfileManager profiles(catalogue, folder, nullptr, &ignore);
    profiles.SaveProfiles();
    return 0;
}
