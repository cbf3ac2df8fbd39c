#pragma once

#include "MaskMaker.h"
#include "Palette.h"
#include "Picture.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace puzzlegen {

struct PuzzleSource {
    std::string key;     // localization key of the name
    std::string picture; // file name under pictures/, without ".txt"
    std::string title;   // English name
    std::string info;    // English info text
};

struct SetSource {
    std::string key;
    std::string title;
    std::map<std::string, std::string> fields; // "at", "unlock", "music", "background", "wing", "separate"
    std::vector<PuzzleSource> puzzles;
};

// The set list: content/puzzles/sets.txt. Lines, with "|" between fields:
//   mode story | mode bonus
//   set KEY | Title | name=value ...      (at=LONGITUDE,LATITUDE unlock=N music=a,b background=X)
//   puzzle KEY | PICTURE | Title | Info text
struct SetList {
    std::vector<SetSource> modes[2];
};
std::optional<SetList> ParseSetList(const std::string& text, std::string& error);

// Map position of a longitude and latitude (degrees, east and north positive) on the 1024 x 768
// world map: equirectangular, longitude -180..180 across the width, latitude 80 N..60 S down
// the height.
struct MapPoint {
    int x = 0, y = 0;
};
MapPoint ProjectToMap(double longitude, double latitude);

struct GeneratedPuzzle {
    const PuzzleSource* source = nullptr;
    Picture picture;
    MaskChoice choice;
};

struct GeneratedSet {
    const SetSource* source = nullptr;
    std::vector<GeneratedPuzzle> puzzles;
};

// Everything the game's tables are written from.
struct Catalogue {
    SetList sets;
    Palette palette;
    std::vector<GeneratedSet> modes[2];
};

// Reads palette, set list and every picture under `contentDir`/puzzles and chooses the masks.
// Fills `problems` with one line per refused or unreadable puzzle; the result is still returned
// so all problems show at once.
std::optional<Catalogue> BuildCatalogue(const std::string& contentDir, std::vector<std::string>& problems);

// The XML tables, exactly as the game reads them.
std::string PuzzleTableXml(const Catalogue& catalogue);
std::string SetTableXml(const Catalogue& catalogue);
// The names and info texts as a localization body (without the root element).
std::string LocalizationEntries(const Catalogue& catalogue);
// `base` with the entries put before its last closing tag; a whole file of its own when empty.
std::string MergeLocalization(const std::string& base, const std::string& entries);
// The constants the catalogue decides: "shades" of the palette, and "sets_before_extra_puzzles",
// the story sets to complete before the first bonus set opens (that set's "unlock").
std::string CatalogueConstantsXml(const Catalogue& catalogue);

// Writes the tables into OUT/properties (puzzles_glimmora7.xml, sets7.xml, localization.xml with
// the texts merged into `localizationBase`, catalogue_constants.xml) and OUT/images/ArtTiles.png.
bool WriteCatalogueFiles(const Catalogue& catalogue, const std::string& out,
                         const std::string& localizationBase);

// The "ArtTiles" image: one 32 x 32 cell per palette colour, 8 cells a row.
constexpr int kArtTileCell = 32;
constexpr int kArtTileColumns = 8;
RgbaImage ArtTilesImage(const Palette& palette);
// A sheet for a person to look at: each puzzle's picture beside its solution.
RgbaImage ContactSheet(const GeneratedSet& set, const Palette& palette);

// Two letters per tile, "00" outside the picture.
std::string ArtCodeText(int code);

} // namespace puzzlegen
