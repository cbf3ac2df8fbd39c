/*
 * Turns the parser's start-tag and text callbacks into plain public containers that a test
 * inspects once the parse is over. Nothing here reacts to end tags: a nested element is filed
 * under the parent opened most recently, which is remembered as an index, a name or a pointer, so
 * results depend on document order. These positions carry over if one object parses twice, so each
 * document needs a fresh reader.
 */
#pragma once

// Reads the generated tables back with the game's XML reader, following the rules the game's
// catalogue readers use, so the tests see exactly what the game will see.
#include "data/Parser.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

struct ReadPuzzle {
    std::string name;
    int difficulty = 0;
    int steps = 0;
    std::vector<std::vector<int>> solution; // columns
    std::vector<std::vector<int>> art;      // columns
};

// "puzzles_glimmora7.xml": game -> modes -> sets -> puzzles; "grid" text is the solution, any
// other element's text the art.
class PuzzleTableReader : public zintra::Parser {
public:
    // Keyed by game name, then indexed by mode, set and puzzle in document order.
    std::map<std::string, std::vector<std::vector<std::vector<ReadPuzzle>>>> games;
    int orphanTexts = 0;

protected:
    void OnStartTag(const std::string& name) override {
        element_ = name;
        if (name == "game") {
            // A map never moves its values, so this pointer stays valid while later games are
            // added.
            modes_ = &games[Attr("name")];
            // Both modes exist from the start, even if the document leaves one out. A repeated
            // game name discards what was read before, which is why puzzle_ has to be cleared as
            // well.
            modes_->assign(2, {});
            mode_ = -1;
            puzzle_ = nullptr;
        } else if (name == "mode" && modes_ && mode_ < 1) {
            ++mode_;
        } else if (name == "set" && modes_ && mode_ >= 0) {
            (*modes_)[mode_].emplace_back();
        } else if (name == "puzzle" && modes_ && mode_ >= 0 && !(*modes_)[mode_].empty()) {
            (*modes_)[mode_].back().emplace_back();
            // Taken again after each append, because growing the vector may move the puzzles.
            puzzle_ = &(*modes_)[mode_].back().back();
            puzzle_->name = Attr("name");
            puzzle_->difficulty = AttrInt("difficulty");
            puzzle_->steps = AttrInt("steps");
        }
    }
    void OnText(const std::string& text) override {
        if (!puzzle_) {
            ++orphanTexts;
            return;
        }
        const bool art = element_ != "grid";
        std::vector<std::vector<int>>& columns = art ? puzzle_->art : puzzle_->solution;
        std::string row;
        // The added space flushes the last row. Only the space character separates rows.
        for (char c : text + " ") {
            if (c != ' ') {
                row += c;
                continue;
            }
            // A solution cell takes one character and an art cell two. Repeated spaces leave an
            // empty row, which is skipped.
            for (size_t k = 0; !row.empty() && k * (art ? 2 : 1) < row.size(); ++k) {
                // Rows are turned into columns: "12 34" becomes {1,3} and {2,4}.
                if (columns.size() <= k) {
                    columns.resize(k + 1);
                }
                int value = 0;
                if (!art) {
                    value = row[k] - '0';
                } else if (row[2 * k] == '0') {
                    value = -1;
                } else if (2 * k + 1 < row.size()) {
                    // Two letters form a base-26 number, and a leading '0' marks an empty cell as
                    // -1: "AB00BA" gives 1, -1, 26.
                    value = (row[2 * k] - 'A') * 26 + (row[2 * k + 1] - 'A');
                }
                columns[k].push_back(value);
            }
            row.clear();
        }
    }

private:
    std::string element_;
    std::vector<std::vector<std::vector<ReadPuzzle>>>* modes_ = nullptr;
    int mode_ = -1;
    ReadPuzzle* puzzle_ = nullptr;
};

struct ReadSet {
    std::string name;
    int x = 0, y = 0, unlock = 0;
    std::vector<std::string> music;
};

// "sets7.xml".
class SetTableReader : public zintra::Parser {
public:
    std::vector<ReadSet> modes[2];

protected:
    void OnStartTag(const std::string& name) override {
        if (name == "mode") {
            // Counts on without a limit; the range checks below drop sets and music of a third or
            // later mode.
            ++mode_;
        } else if (name == "set" && mode_ >= 0 && mode_ < 2) {
            ReadSet set;
            set.name = Attr("name");
            set.unlock = AttrInt("unlock");
            set.x = HasAttr("x") ? AttrInt("x") : 0;
            set.y = HasAttr("y") ? AttrInt("y") : 0;
            modes[mode_].push_back(set);
        } else if (name == "music" && mode_ >= 0 && mode_ < 2 && !modes[mode_].empty()) {
            modes[mode_].back().music.push_back(Attr("name"));
        }
    }

private:
    int mode_ = -1;
};

struct ReadRule {
    int offsetX = 0, offsetY = 0, hints = 0, hintReward = 0, mistakes = 0;
};

// "game.xml".
class RuleTableReader : public zintra::Parser {
public:
    std::map<int, ReadRule> rules;

protected:
    void OnStartTag(const std::string& name) override {
        if (name == "grid") {
            // The values follow the member order of ReadRule. A repeated size replaces the earlier
            // rule.
            rules[AttrInt("size")] = {AttrInt("offset-x"), AttrInt("offset-y"), AttrInt("hints"),
                                      AttrInt("hint-reward"), AttrInt("mistakes")};
        }
    }
};

// "localization.xml": "id" elements define texts, "set" elements collect their "puzzle" texts,
// an element with text content defines its own name, "[br]" becomes a line feed.
class TextTableReader : public zintra::Parser {
public:
    std::map<std::string, std::string> texts;
    std::map<std::string, std::vector<std::string>> infos;
    std::map<std::string, std::string> constants; // "define" attributes, for the constants file

protected:
    void OnStartTag(const std::string& name) override {
        element_ = name;
        if (name == "id") {
            texts[Attr("tag")] = Convert(Attr("value"));
        } else if (name == "set") {
            set_ = Attr("name");
            // The bare lookup creates the entry, so a set without puzzle texts still shows up with
            // an empty list.
            infos[set_];
        } else if (name == "define") {
            for (const auto& [key, value] : current.attributes) {
                constants[key] = value;
            }
        }
        pending_ = name;
    }
    void OnText(const std::string& text) override {
        if (element_ == "puzzle") {
            infos[set_].push_back(Convert(text));
        } else {
            texts[pending_] = Convert(text);
            // Clearing the name keeps text that follows before the next start tag from overwriting
            // this entry.
            pending_.clear();
        }
    }

private:
    static std::string Convert(std::string text) {
        // Each replacement is one character long, so searching from at + 1 still finds an adjacent
        // marker: "a[br][br]b" becomes two line feeds.
        for (size_t at = text.find("[br]"); at != std::string::npos; at = text.find("[br]", at + 1)) {
            text.replace(at, 4, "\n");
        }
        return text;
    }
    std::string element_, set_, pending_;
};
