#pragma once

#include "game/rules/Catalogue.h"
#include "game/rules/TableAttributes.h"

#include <functional>
#include <string>

namespace glimmora {

// The rules by which the four catalogue tables fill the Catalogue, item by item. The XML table
// classes (PuzzleStats, SetStats, GameStats, MyLocalization) hand them their start tags and texts.

// "puzzles_glimmora7.xml": games, modes, sets and puzzles; the "grid" element's text is the
// solution, any other text inside a puzzle is its picture.
class PuzzleTableReader {
public:
    explicit PuzzleTableReader(Catalogue& catalogue) : catalogue_(catalogue) {}
    void OnStartTag(const std::string& name, const TableAttributes& attrs);
    void OnText(const std::string& text);

private:
    PuzzleEntry* CurrentPuzzle();

    Catalogue& catalogue_;
    std::string gameKey_;
    bool haveGame_ = false;
    int mode_ = -1;
    int set_ = -1;
    int puzzle_ = -1;
    std::string element_;
};

// "sets7.xml": per game and mode the sets with their look, map place, unlock and music.
class SetTableReader {
public:
    explicit SetTableReader(Catalogue& catalogue) : catalogue_(catalogue) {}
    void OnStartTag(const std::string& name, const TableAttributes& attrs);

private:
    Catalogue& catalogue_;
    std::string gameKey_;
    bool haveGame_ = false;
    int mode_ = -1;
    int set_ = -1;
};

// "game.xml": one "grid" element per grid size; a later one for the same size wins.
void ReadGridRule(Catalogue& catalogue, const std::string& name, const TableAttributes& attrs);

// The puzzle info texts inside "localization.xml": "set" elements name the set and the text of
// each "puzzle" element is that set's next info text. Both return false for what the ordinary
// text table handles.
class PuzzleInfoReader {
public:
    // `convert` is the text table's own text processing (entities and line breaks).
    PuzzleInfoReader(Catalogue& catalogue, std::function<std::string(const std::string&)> convert)
        : catalogue_(catalogue), convert_(std::move(convert)) {}
    bool OnStartTag(const std::string& name, const TableAttributes& attrs);
    bool OnText(const std::string& text);

private:
    Catalogue& catalogue_;
    std::function<std::string(const std::string&)> convert_;
    std::string setName_;
    std::string element_;
};

} // namespace glimmora
