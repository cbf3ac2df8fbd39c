#pragma once

#include "game/rules/GridText.h"
#include "game/rules/PuzzleRef.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zintra {
class Image;
}

namespace glimmora {

// One puzzle of the catalogue.
struct PuzzleEntry {
    std::string name; // localization key of the display name
    int32_t difficulty = 0;
    int32_t steps = 0;
    bool tested = false; // also set in memory once the puzzle is completed
    SolutionGrid solution;
    ArtGrid art;

    // The grid is square and W is its column count, for both directions.
    int Size() const { return static_cast<int>(solution.size()); }
};

// One set of the catalogue: its look, map place, unlock threshold and music.
struct SetEntry {
    std::string name; // key of the display name, of the info texts and of the play-screen script
    std::string wing;
    std::string background; // when empty the set's name names the background image
    bool separate = false;
    int32_t x = 0; // map position; x = y = 0 means none is given
    int32_t y = 0;
    int32_t unlock = 0;            // bonus sets: completed story sets needed
    std::vector<int32_t> musicIds; // -1 for a track the asset manager does not know
    std::vector<std::string> musicNames;
};

// The rules and layout that depend on the grid size.
struct GridSizeEntry {
    int32_t offsetX = 0;    // pixels left of the tile area for the row clues
    int32_t offsetY = 0;    // pixels above the tile area for the column clues
    int32_t hints = 0;      // correctly revealed tiles that fill one hint bulb
    int32_t hintReward = 0; // tiles one used hint reveals
    int32_t mistakes = 0;   // mistakes that lose the puzzle

    bool operator==(const GridSizeEntry&) const = default;
};

// The picture palette: the "ArtTiles" image (owned by the asset registry) and the shade count.
struct PicturePalette {
    const zintra::Image* artTiles = nullptr;
    int shades = 1;
};

// The cell of "ArtTiles" that picture code `code` draws, or -1 for a tile without picture.
int ArtCell(int code, int shades);
// The grey (0-255) that tints that cell: the darker the higher the shade level.
int ArtGrey(int code, int shades);

// The game's read-only content description: puzzles and sets per game key and mode, grid-size
// rules and the puzzle info texts. Filled at start-up by the table readers (PuzzleStats, SetStats,
// GameStats, MyLocalization), then read by every screen. Queries do not check indices: callers
// keep them inside the counts.
class Catalogue {
public:
    using PuzzleModes = std::array<std::vector<std::vector<PuzzleEntry>>, kModeCount>;
    using SetModes = std::array<std::vector<SetEntry>, kModeCount>;

    // Replaces a game key's puzzles (or sets) with two empty modes and returns them for filling.
    PuzzleModes& ResetPuzzles(const std::string& gameKey);
    SetModes& ResetSets(const std::string& gameKey);
    // A game key's puzzles or sets for filling, created empty when missing.
    PuzzleModes& MutablePuzzles(const std::string& gameKey) { return puzzles_[gameKey]; }
    SetModes& MutableSets(const std::string& gameKey) { return sets_[gameKey]; }

    PuzzleEntry& Puzzle(const std::string& gameKey, int mode, int set, int index);
    PuzzleEntry& Puzzle(const PuzzleRef& ref) { return Puzzle(ref.gameKey, ref.mode, ref.set, ref.puzzle); }
    int PuzzleSetCount(const std::string& gameKey, int mode) const;
    int PuzzleCount(const std::string& gameKey, int mode, int set) const;

    const SetEntry& Set(const std::string& gameKey, int mode, int index) const;
    int SetCount(const std::string& gameKey, int mode) const;

    // A size that game.xml does not define yields (and adds) an entry of zeros.
    const GridSizeEntry& GridRules(int size);
    void SetGridRules(int size, const GridSizeEntry& entry) { gridRules_[size] = entry; }
    const std::map<int, GridSizeEntry>& AllGridRules() const { return gridRules_; }

    // The info text of puzzle `index` of the set named `setName`; "" beyond the set's texts.
    const std::string& PuzzleInfo(const std::string& setName, int index) const;
    // Makes sure the set has a list of info texts and returns it.
    std::vector<std::string>& PuzzleInfoTexts(const std::string& setName);

    const PicturePalette& Palette() const { return palette_; }
    void SetPalette(const PicturePalette& palette) { palette_ = palette; }

    const std::map<std::string, PuzzleModes>& AllPuzzles() const { return puzzles_; }
    const std::map<std::string, SetModes>& AllSets() const { return sets_; }

private:
    std::map<std::string, PuzzleModes> puzzles_;
    std::map<std::string, SetModes> sets_;
    std::map<int, GridSizeEntry> gridRules_;
    std::map<std::string, std::vector<std::string>> puzzleInfo_;
    PicturePalette palette_;
};

} // namespace glimmora
