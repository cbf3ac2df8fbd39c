// Mounts arbitrary bytes as an archive and reads every file it serves: no read may leave the
// mapping, whatever the catalogue claims.
#include "pak/PakInterface.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string TempPath() {
    return "/tmp/fuzz_pak_mount_" + std::to_string(::getpid()) + ".pak";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = TempPath();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    zintra::PakInterface pak;
    pak.MountArchive(path);
    for (const auto& [key, record] : pak.Catalogue()) {
        if (record.start == 0) {
            continue; // the archive file itself
        }
        // The missing folder keeps the path away from real files on disk; the ".." removes it
        // again for the archive lookup.
        zintra::PakFile* file = pak.OpenStream("fuzz_no_such_folder/../" + record.storedName, "rb");
        if (file == nullptr) {
            continue;
        }
        char buffer[64];
        while (pak.ReadStream(buffer, 3, sizeof(buffer) / 3, file) > 0) {
        }
        pak.SeekStream(file, -7, SEEK_END);
        while (pak.GetStreamLine(buffer, sizeof(buffer), file) != nullptr) {
        }
        pak.SeekStream(file, 1, SEEK_SET);
        pak.UngetStreamChar(0, file);
        pak.UngetStreamChar(0, file);
        while (pak.GetStreamChar(file) >= 0) {
        }
        pak.CloseStream(file);
    }
    zintra::PakFindData found;
    if (zintra::PakFindHandle* search = pak.FindFirstMatch("fuzz_no_such_folder/../*", &found)) {
        while (pak.FindNextMatch(search, &found)) {
        }
        pak.EndFind(search);
    }
    std::remove(path.c_str());
    return 0;
}
