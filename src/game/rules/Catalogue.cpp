/*
 * Stores the puzzle and set tables by game key, mode and index, and turns picture codes into a
 * cell and a grey. Readers fill the tables through the Reset and Mutable methods; the count
 * methods answer 0 for an unknown game key, and callers need those counts before they index.
 */
#include "game/rules/Catalogue.h"

namespace glimmora {

namespace {

// Lives as long as the program, because PuzzleInfo returns a reference to it.
const std::string kEmpty;

} // namespace

int ArtCell(int code, int shades) {
    if (code < 0) {
        return -1;
    }
    return code / (shades > 0 ? shades : 1);
}

// A code holds cell * shades + level. With 3 shades, code 7 is cell 2, level 1, and its grey is (6
// - 1) * 255 / 6 = 212; level 0 gives 255.
int ArtGrey(int code, int shades) {
    if (shades <= 0) {
        shades = 1; // a missing "shades" constant must not divide by zero
    }
    if (code < 0) {
        return 0;
    }
    return (2 * shades - code % shades) * 255 / (2 * shades);
}

Catalogue::PuzzleModes& Catalogue::ResetPuzzles(const std::string& gameKey) {
    PuzzleModes& modes = puzzles_[gameKey];
    modes = PuzzleModes{};
    return modes;
}

Catalogue::SetModes& Catalogue::ResetSets(const std::string& gameKey) {
    SetModes& modes = sets_[gameKey];
    modes = SetModes{};
    return modes;
}

PuzzleEntry& Catalogue::Puzzle(const std::string& gameKey, int mode, int set, int index) {
    return puzzles_[gameKey][mode][set][index];
}

int Catalogue::PuzzleSetCount(const std::string& gameKey, int mode) const {
    auto it = puzzles_.find(gameKey);
    return it == puzzles_.end() ? 0 : static_cast<int>(it->second[mode].size());
}

int Catalogue::PuzzleCount(const std::string& gameKey, int mode, int set) const {
    auto it = puzzles_.find(gameKey);
    return it == puzzles_.end() ? 0 : static_cast<int>(it->second[mode][set].size());
}

// An unknown game key throws std::out_of_range here, whereas Puzzle adds an empty entry for it.
const SetEntry& Catalogue::Set(const std::string& gameKey, int mode, int index) const {
    return sets_.at(gameKey)[mode][index];
}

int Catalogue::SetCount(const std::string& gameKey, int mode) const {
    auto it = sets_.find(gameKey);
    return it == sets_.end() ? 0 : static_cast<int>(it->second[mode].size());
}

const GridSizeEntry& Catalogue::GridRules(int size) {
    return gridRules_[size];
}

const std::string& Catalogue::PuzzleInfo(const std::string& setName, int index) const {
    auto it = puzzleInfo_.find(setName);
    if (it == puzzleInfo_.end() || index < 0 || index >= static_cast<int>(it->second.size())) {
        return kEmpty;
    }
    return it->second[index];
}

std::vector<std::string>& Catalogue::PuzzleInfoTexts(const std::string& setName) {
    return puzzleInfo_[setName];
}

} // namespace glimmora
