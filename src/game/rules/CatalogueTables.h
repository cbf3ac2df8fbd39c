#pragma once

#include "data/Parser.h"
#include "game/rules/CatalogueReaders.h"

#include <string>

namespace zintra {
class ErrorReporter;
class Image;
} // namespace zintra

namespace glimmora {

// The start-up readers of the catalogue's tables in the data's "properties" folder. Each one
// loads its file in its constructor into the Catalogue and is dropped afterwards; a missing file
// leaves its table empty, a malformed one goes to the error reporter.

// "puzzles_glimmora7.xml": the puzzles, their solutions and pictures.
class PuzzleStats : public zintra::Parser {
public:
    PuzzleStats(Catalogue& catalogue, zintra::ErrorReporter* reporter);

protected:
    void OnStartTag(const std::string& name) override;
    void OnText(const std::string& text) override;

private:
    PuzzleTableReader reader_;
};

// "sets7.xml": the sets; music names become track ids through `trackIds` (-1 without it).
class SetStats : public zintra::Parser {
public:
    SetStats(Catalogue& catalogue, zintra::ErrorReporter* reporter, TrackIdLookup trackIds = nullptr);

protected:
    void OnStartTag(const std::string& name) override;

private:
    SetTableReader reader_;
};

// "game.xml": the rules per grid size.
class GameStats : public zintra::Parser {
public:
    GameStats(Catalogue& catalogue, zintra::ErrorReporter* reporter);

protected:
    void OnStartTag(const std::string& name) override;

private:
    Catalogue& catalogue_;
};

// The picture palette, read after the tables: the "ArtTiles" image (from the asset registry; may
// be null) and the constant "shades".
void ReadPicturePalette(Catalogue& catalogue, const zintra::Image* artTiles);

// The puzzle table's file name for a game key.
std::string PuzzleTableName(const std::string& gameKey);

} // namespace glimmora
