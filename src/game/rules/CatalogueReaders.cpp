/*
 * Fills the catalogue from table files as their tags and texts arrive in document order. The
 * puzzle and set readers keep their place as indices, where -1 means that no such element is open,
 * and each outer tag resets the inner ones. Modes are known only by their order within a game, so
 * a "mode" tag must come before its sets. Grid rules need no such place and are stored from a
 * single tag, while info texts are filed under the latest set name.
 */
#include "game/rules/CatalogueReaders.h"

#include <cstdio>

namespace glimmora {

void PuzzleTableReader::OnStartTag(const std::string& name, const TableAttributes& attrs) {
    element_ = name;
    if (name == "game") {
        gameKey_ = attrs.Attr("name");
        haveGame_ = true;
        catalogue_.ResetPuzzles(gameKey_);
        // The first "mode" tag raises this to 0, the story mode.
        mode_ = -1;
        set_ = -1;
        puzzle_ = -1;
    } else if (name == "mode") {
        ++mode_; // the first is the story, the second the bonus mode
        set_ = -1;
        puzzle_ = -1;
    } else if (name == "set") {
        puzzle_ = -1;
        if (!haveGame_ || mode_ < 0 || mode_ >= kModeCount) {
            set_ = -1;
            return; // outside a game's two modes there is nowhere to put it
        }
        auto& sets = catalogue_.MutablePuzzles(gameKey_)[mode_];
        sets.emplace_back();
        set_ = static_cast<int>(sets.size()) - 1;
    } else if (name == "puzzle") {
        // The puzzles of a set that was turned away are dropped too, instead of landing in the
        // previous set.
        if (set_ < 0) {
            puzzle_ = -1;
            return;
        }
        auto& puzzles = catalogue_.MutablePuzzles(gameKey_)[mode_][set_];
        PuzzleEntry& entry = puzzles.emplace_back();
        entry.name = attrs.Attr("name");
        entry.tested = attrs.AttrBool("tested");
        entry.steps = attrs.AttrInt("steps");
        entry.difficulty = attrs.AttrInt("difficulty");
        puzzle_ = static_cast<int>(puzzles.size()) - 1;
    }
}

// Looks the entry up by index each time, since a pointer kept across tags could dangle when a
// vector grows.
PuzzleEntry* PuzzleTableReader::CurrentPuzzle() {
    if (puzzle_ < 0) {
        return nullptr;
    }
    return &catalogue_.Puzzle(gameKey_, mode_, set_, puzzle_);
}

// Appends to the current puzzle, so a grid may arrive in several pieces. Text under any element
// other than "grid" is taken as picture data.
void PuzzleTableReader::OnText(const std::string& text) {
    PuzzleEntry* puzzle = CurrentPuzzle();
    if (puzzle == nullptr) {
        std::printf("TextBlock cannot resume, mPuzzle == NULL \n Text: %s", text.c_str());
        return;
    }
    if (element_ == "grid") {
        AppendSolutionText(text, puzzle->solution);
    } else {
        AppendArtText(text, puzzle->art);
    }
}

void SetTableReader::OnStartTag(const std::string& name, const TableAttributes& attrs) {
    if (name == "game") {
        gameKey_ = attrs.Attr("name");
        haveGame_ = true;
        catalogue_.ResetSets(gameKey_);
        mode_ = -1;
        set_ = -1;
    } else if (name == "mode") {
        ++mode_;
        set_ = -1;
    } else if (name == "set") {
        if (!haveGame_ || mode_ < 0 || mode_ >= kModeCount) {
            set_ = -1;
            return;
        }
        std::vector<SetEntry>& sets = catalogue_.MutableSets(gameKey_)[mode_];
        SetEntry& entry = sets.emplace_back();
        entry.name = attrs.Attr("name");
        entry.wing = attrs.Attr("wing");
        entry.unlock = attrs.AttrInt("unlock");
        entry.background = attrs.Attr("background");
        // An absent attribute leaves the entry's default, so a set without "x" and "y" keeps 0, 0.
        if (attrs.HasAttr("x")) {
            entry.x = attrs.AttrInt("x");
        }
        if (attrs.HasAttr("y")) {
            entry.y = attrs.AttrInt("y");
        }
        if (attrs.HasAttr("separate")) {
            entry.separate = attrs.AttrBool("separate");
        }
        set_ = static_cast<int>(sets.size()) - 1;
    } else if (name == "music") {
        if (set_ < 0) {
            return;
        }
        SetEntry& entry = catalogue_.MutableSets(gameKey_)[mode_][set_];
        // Ids and names are added in pairs, so the same index in both lists means the same track.
        entry.musicIds.push_back(attrs.AttrTrackId("name"));
        entry.musicNames.push_back(attrs.Attr("name"));
    }
}

void ReadGridRule(Catalogue& catalogue, const std::string& name, const TableAttributes& attrs) {
    if (name != "grid") {
        return;
    }
    // The braces fill GridSizeEntry by position, so this order must follow the order of its
    // fields. A size given twice keeps the later rules.
    catalogue.SetGridRules(attrs.AttrInt("size"),
                           {attrs.AttrInt("offset-x"), attrs.AttrInt("offset-y"), attrs.AttrInt("hints"),
                            attrs.AttrInt("hint-reward"), attrs.AttrInt("mistakes")});
}

// Returns true for the two elements it knows, "set" and "puzzle".
bool PuzzleInfoReader::OnStartTag(const std::string& name, const TableAttributes& attrs) {
    element_ = name;
    if (name == "set") {
        setName_ = attrs.Attr("name");
        // Creates the list at once, so a set without texts still has an empty one.
        catalogue_.PuzzleInfoTexts(setName_);
        return true;
    }
    return name == "puzzle";
}

bool PuzzleInfoReader::OnText(const std::string& text) {
    if (element_ != "puzzle") {
        return false;
    }
    // A puzzle text before any set is kept under the empty set name, like the set it would have had.
    catalogue_.PuzzleInfoTexts(setName_).push_back(convert_ ? convert_(text) : text);
    return true;
}

} // namespace glimmora
