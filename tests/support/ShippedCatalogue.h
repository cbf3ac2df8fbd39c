#pragma once

#include "data/ErrorReporter.h"
#include "game/rules/Catalogue.h"
#include "game/rules/CatalogueTables.h"

// Reads the shipped catalogue tables (the puzzles, the grid rules and the sets) with the game's
// own readers, from the current folder, which must be a staged data folder (build/data).
inline void ReadShippedCatalogue(glimmora::Catalogue& catalogue, zintra::ErrorReporter* errors) {
    { glimmora::PuzzleStats puzzles(catalogue, errors); }
    { glimmora::GameStats rules(catalogue, errors); }
    { glimmora::SetStats sets(catalogue, errors); }
}
