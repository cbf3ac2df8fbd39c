/*
 * Mounts one archive and prints its catalogue in the order the container yields it; --data and
 * --pak are not applied, so PAK is resolved from the starting folder.
 */
#include "DataOptions.h"
#include "PakXmlCommands.h"

#include "pak/PakInterface.h"

#include <cstdio>

namespace datatool {

int RunPakList(const CommandArgs& args) {
    if (args.words.size() != 1) {
        std::fprintf(stderr, "usage: datatool pak-list PAK\n");
        return 2;
    }
    zintra::PakInterface pak;
    if (!MountOrComplain(pak, args.words[0])) {
        return 1;
    }
    for (const auto& [key, record] : pak.Catalogue()) {
        std::printf("%s\t%u\t%s\n", key.c_str(), record.size, record.storedName.c_str());
    }
    return 0;
}

} // namespace datatool
