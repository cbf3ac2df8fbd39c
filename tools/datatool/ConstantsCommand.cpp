/*
 * Loads the constants table and prints each entry as its name, type and value, separated by tabs.
 */
#include "ConstantsCommand.h"

#include "DataOptions.h"

#include "data/Constants.h"
#include "data/ErrorReporter.h"
#include "data/TableExpressionHost.h"
#include "pak/PakInterface.h"

#include <cstdio>

namespace datatool {

namespace {} // namespace

int RunConstants(const CommandArgs& args) {
    if (!args.words.empty()) {
        std::fprintf(stderr, "usage: datatool constants [--data DIR] [--pak PAK]\n");
        return 2;
    }
    zintra::PakInterface pak;
    if (!ApplyDataOptions(args, pak)) {
        return 1;
    }
    StderrReporter reporter;
    zintra::TableExpressionHost host;
    // The table is shared by the whole process, so it is emptied first and the listing holds only
    // what this load adds.
    zintra::Constants::Clear();
    bool loaded = zintra::Constants::Load(host, &reporter);
    for (const auto& [name, value] : zintra::Constants::Table()) {
        std::printf("%s\t%s\t%s\n", name.c_str(), zintra::ValueTypeName(value.Type()),
                    value.ToString().c_str());
    }
    // Checked after the listing, so constants read before a failure are still printed.
    if (!loaded) {
        std::fprintf(stderr, "datatool: constants.xml could not be read\n");
        return 1;
    }
    return 0;
}

} // namespace datatool
