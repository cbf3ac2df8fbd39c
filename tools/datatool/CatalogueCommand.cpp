/*
 * Loads the game's tables into one Catalogue and prints it as text: a line per set in every mode,
 * then a line per grid-size rule. The table readers are temporaries that are dropped as soon as
 * they are constructed, leaving their results in the catalogue. They share one reporter, and
 * nothing is listed if it has recorded a failure.
 */
#include "CatalogueCommand.h"

#include "DataOptions.h"

#include "data/Constants.h"
#include "data/ErrorReporter.h"
#include "data/TableExpressionHost.h"
#include "game/rules/Catalogue.h"
#include "game/rules/CatalogueTables.h"
#include "game/rules/GameKey.h"
#include "game/rules/MyLocalization.h"
#include "pak/PakInterface.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace datatool {

namespace {

// Table errors go to standard error and fail the command.
} // namespace

int CatalogueCommand(const CommandArgs& args) {
    if (!args.words.empty()) {
        std::fprintf(stderr, "usage: datatool catalogue [--data DIR] [--pak PAK]\n");
        return 2;
    }
    zintra::PakInterface pak;
    if (!ApplyDataOptions(args, pak)) {
        return 1;
    }
    StderrReporter reporter;
    glimmora::Catalogue catalogue;
    // The game's order: the constants with the loader's first passes, then puzzles, rules, sets,
    // the texts and the palette. Without an asset registry music names give no track ids.
    zintra::TableExpressionHost host;
    zintra::Constants::Load(host, &reporter);
    { glimmora::PuzzleStats puzzles(catalogue, &reporter); }
    { glimmora::GameStats rules(catalogue, &reporter); }
    { glimmora::SetStats sets(catalogue, &reporter); }
    { glimmora::MyLocalization texts(catalogue, &reporter); }
    glimmora::ReadPicturePalette(catalogue, nullptr);
    // Tested once after all the tables, so a single run can show errors from several of them.
    if (reporter.failed) {
        return 1;
    }

    const std::string key = glimmora::kGameKey;
    for (int mode = 0; mode < glimmora::kModeCount; ++mode) {
        // Names and puzzles are counted separately and may differ. With 3 named sets and 5 puzzle
        // sets, five lines are printed and the last two have an empty name.
        int sets = std::max(catalogue.SetCount(key, mode), catalogue.PuzzleSetCount(key, mode));
        for (int set = 0; set < sets; ++set) {
            std::string name = set < catalogue.SetCount(key, mode) ? catalogue.Set(key, mode, set).name : "";
            // The same guard the other way round: a named set without puzzles prints 0 and no
            // sizes.
            int puzzles =
                set < catalogue.PuzzleSetCount(key, mode) ? catalogue.PuzzleCount(key, mode, set) : 0;
            std::string sizes;
            for (int p = 0; p < puzzles; ++p) {
                // The comma goes before each size but the first, giving for example "5,5,10".
                sizes += (p == 0 ? "" : ",") + std::to_string(catalogue.Puzzle(key, mode, set, p).Size());
            }
            std::printf("%d\t%d\t%s\t%d\t%s\n", mode, set, name.c_str(), puzzles, sizes.c_str());
        }
    }
    for (const auto& [size, rule] : catalogue.AllGridRules()) {
        std::printf("size=%d hints=%d reward=%d mistakes=%d offset=%d,%d\n", size, rule.hints,
                    rule.hintReward, rule.mistakes, rule.offsetX, rule.offsetY);
    }
    return 0;
}

} // namespace datatool
