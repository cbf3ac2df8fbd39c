/*
 * Copies one file, opened through the archive layer, to standard output in blocks of up to 64 KB.
 */
#include "DataOptions.h"
#include "PakXmlCommands.h"

#include "pak/PakFiles.h"
#include "pak/PakInterface.h"

#include <cstdio>

namespace datatool {

int RunPakCat(const CommandArgs& args) {
    if (args.words.size() != 2) {
        std::fprintf(stderr, "usage: datatool pak-cat PAK PATH [--data DIR] [--pak PAK]\n");
        return 2;
    }
    zintra::PakInterface pak;
    // PAK is mounted before the shared options are applied, since --data would change the folder
    // its relative path starts from.
    if (!MountOrComplain(pak, args.words[0]) || !ApplyDataOptions(args, pak)) {
        return 1;
    }
    zintra::PakFileHandle file(pak.OpenStream(args.words[1], "rb"));
    if (!file) {
        std::fprintf(stderr, "datatool: cannot open %s\n", args.words[1].c_str());
        return 1;
    }
    char buffer[65536];
    size_t got;
    while ((got = pak.ReadStream(buffer, 1, sizeof(buffer), file.get())) > 0) {
        if (std::fwrite(buffer, 1, got, stdout) != got) {
            return 1;
        }
    }
    // Flushing here lets a late write error, such as a full disk, reach the exit code.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace datatool
