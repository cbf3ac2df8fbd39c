#include "GridSim.h"

#include "game/rules/TileRules.h"

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace datatool {

namespace {

using glimmora::TilePos;

// Collects what the rules start so that the simulation can land it at once.
class LandingView : public glimmora::TileRulesView {
public:
    // Only the id is kept, here and in the other Start methods, because finishing an animation
    // needs nothing else.
    void StartTileAnimation(int id, TilePos, const std::string&, int) override { started.push_back(id); }
    void StartRevealTrail(int id, TilePos, int, bool) override { started.push_back(id); }
    void StartMistakeTrail(int id, TilePos, const std::string&, int, int) override { started.push_back(id); }
    void StartHintTrail(int id, float, float, TilePos, int, bool) override { started.push_back(id); }
    void StartClueIntro(int id, int, int, int) override { started.push_back(id); }
    void OnGridEnded() override { ended = true; }
    void RequestNextTool() override { nextToolRequests++; }

    // Ids started but not yet reported as finished; Land empties it.
    std::vector<int> started;
    bool ended = false;
    // A running total that is never reset; the press command compares it before and after.
    int nextToolRequests = 0;
};

// Gives the rules somewhere to send hint fill; the total is kept but not printed.
class CountingHintMeter : public glimmora::HintFillTarget {
public:
    void AddFill(int n) override { fill += n; }
    int fill = 0;
};

// Shows one mark per mistake, its capacity the mistake limit, like the play screen's meter.
class CountingMistakeMeter : public glimmora::MistakeMarkTarget {
public:
    void AddMark() override { ++shown; }
    int ShownMarks() const override { return shown; }
    int Capacity() const override { return capacity; }
    int shown = 0;
    // Has to follow the rules' mistake limit, so the mistakes command sets both.
    int capacity = 0;
};

// Finishes all outstanding animations, including those that finishing another one starts.
void Land(glimmora::TileRules& rules, LandingView& view) {
    // Landing a hint trail starts a tile animation, so land until nothing new starts.
    while (!view.started.empty()) {
        std::vector<int> batch;
        // The ids are swapped out first because OnAnimationFinished can call back into the view
        // and push to the vector being walked. If landing trail 7 starts animation 8, then 8 waits
        // for the next pass.
        batch.swap(view.started);
        for (int id : batch) {
            rules.OnAnimationFinished(id);
        }
    }
}

// Prints the grid row by row, a status line, then the clues of all columns followed by those of
// all rows.
void Show(glimmora::TileRules& rules, const LandingView& view, std::ostream& out) {
    int size = rules.Size();
    for (int y = 0; y < size; ++y) {
        std::string line;
        for (int x = 0; x < size; ++x) {
            if (rules.StateAt(x, y) == glimmora::TileState::Untouched) {
                line += '.';
            } else {
                // A touched tile is drawn from the solution, not from how it was touched: '#'
                // where the solution is filled, 'x' where it is empty.
                line += rules.SolutionAt(x, y) != 0 ? '#' : 'x';
            }
        }
        out << line << '\n';
    }
    out << "remaining=" << rules.Remaining() << " mistakes=" << rules.Mistakes()
        << " failed=" << (rules.IsFailed() ? 1 : 0) << " ended=" << (view.ended ? 1 : 0) << '\n';
    auto printClues = [&out](char kind, int index, const std::vector<glimmora::ClueEntry>& clues) {
        out << kind << index << ": ";
        for (size_t k = 0; k < clues.size(); ++k) {
            // A star marks a clue that is done: column 0 with a finished 2 and an open 1 prints
            // "c0: 2* 1".
            out << (k == 0 ? "" : " ") << clues[k].length << (clues[k].done ? "*" : "");
        }
        out << '\n';
    };
    for (int x = 0; x < size; ++x) {
        printClues('c', x, rules.ColumnClues(x));
    }
    for (int y = 0; y < size; ++y) {
        printClues('r', y, rules.RowClues(y));
    }
}

// Leaves value unchanged when the next word is missing or is neither "on" nor "off".
bool ReadOnOff(std::istringstream& words, bool& value) {
    std::string word;
    words >> word;
    if (word == "on" || word == "off") {
        value = word == "on";
        return true;
    }
    return false;
}

} // namespace

int RunGridSim(std::istream& in, std::ostream& out, std::ostream& err) {
    std::string line;
    int lineNumber = 0;
    // Captures by reference, so the message names the line number current at the time of the call.
    auto fail = [&](const std::string& why) {
        err << "grid-sim: line " << lineNumber << ": " << why << '\n';
        return 1;
    };

    int size = 0;
    {
        ++lineNumber;
        std::string word;
        // The conditions run in order, so size is looked at only after a line was read and a
        // number parsed.
        if (!std::getline(in, line) || !(std::istringstream(line) >> word >> size) || word != "size" ||
            size <= 0 || size > 1000) {
            return fail("expected 'size W' with 1 <= W <= 1000");
        }
    }
    glimmora::SolutionGrid solution(size, std::vector<int32_t>(size, 0));
    for (int y = 0; y < size; ++y) {
        ++lineNumber;
        if (!std::getline(in, line)) {
            return fail("missing grid row");
        }
        // Rows are checked for exact length, so a carriage return from a CRLF script must go.
        // Command lines need no such step, since word extraction treats it as white space.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (static_cast<int>(line.size()) != size || line.find_first_not_of("01") != std::string::npos) {
            return fail("a grid row needs " + std::to_string(size) + " characters 0 or 1");
        }
        for (int x = 0; x < size; ++x) {
            // The solution is indexed column first, while the script gives rows; swapping the
            // indices would transpose the puzzle.
            solution[x][y] = line[x] - '0';
        }
    }

    constexpr int kDefaultMistakes = 3;
    constexpr int kMaxTrails = 8;
    glimmora::TileRules rules(std::move(solution), kDefaultMistakes, kMaxTrails);
    LandingView view;
    CountingHintMeter hintMeter;
    CountingMistakeMeter mistakeMeter;
    mistakeMeter.capacity = kDefaultMistakes;
    bool toggleMode = false;
    bool madeMistake = false;
    // The rules are given addresses of these locals, so the locals must stay in place while the
    // rules are in use.
    rules.SetView(&view);
    rules.SetHintMeter(&hintMeter);
    rules.SetMistakeMeter(&mistakeMeter);
    rules.SetToggleModeOption(&toggleMode);
    rules.SetMadeMistakeFlag(&madeMistake);
    // A fixed seed keeps the random choices the same from run to run, so a script's output can be
    // compared.
    rules.SeedRandom(1);
    rules.SetEnabled(true); // as if the clue intros had ended

    while (std::getline(in, line)) {
        ++lineNumber;
        std::istringstream words(line);
        std::string command;
        if (!(words >> command)) {
            continue; // blank line
        }
        int x = 0;
        int y = 0;
        int n = 0;
        if (command == "mistakes") {
            if (!(words >> n) || n < 0) {
                return fail("mistakes needs a count");
            }
            rules.SetMaxMistakes(n);
            mistakeMeter.capacity = n;
        } else if (command == "tool") {
            std::string tool;
            words >> tool;
            if (tool != "reveal" && tool != "mark") {
                return fail("tool needs reveal or mark");
            }
            rules.SetToolIsMark(tool == "mark");
        } else if (command == "toggle") {
            // Writes straight into the variable whose address the rules were given, so no setter
            // call follows.
            if (!ReadOnOff(words, toggleMode)) {
                return fail("toggle needs on or off");
            }
        } else if (command == "rightdisabled") {
            bool disabled = false;
            if (!ReadOnOff(words, disabled)) {
                return fail("rightdisabled needs on or off");
            }
            rules.SetRightButtonDisabled(disabled);
        } else if (command == "holes") {
            rules.InitHoles();
        } else if (command == "press") {
            if (!(words >> x >> y >> n)) {
                return fail("press needs X Y CODE");
            }
            // Comparing totals shows whether this very press asked for the other tool; the tool
            // flips once, however many requests came.
            int requests = view.nextToolRequests;
            rules.OnPress(x, y, n);
            // The play screen answers a toggle-mode right press by switching to the other tool.
            if (view.nextToolRequests != requests) {
                rules.SetToolIsMark(!rules.ToolIsMark());
            }
        } else if (command == "drag") {
            if (!(words >> x >> y)) {
                return fail("drag needs X Y");
            }
            rules.OnPointerDragged(x, y);
        } else if (command == "release") {
            if (!(words >> x >> y)) {
                return fail("release needs X Y");
            }
            rules.OnRelease(x, y);
        } else if (command == "hint") {
            if (!(words >> n)) {
                return fail("hint needs a count");
            }
            rules.RevealHint(0, 0, n);
        } else if (command == "show") {
            // Earlier commands have landed their own animations already, so this matters only for
            // what the setup started before the first command.
            Land(rules, view);
            Show(rules, view, out);
        } else {
            return fail("unknown command '" + command + "'");
        }
        Land(rules, view);
    }
    return 0;
}

int GridSimCommand(const CommandArgs& args) {
    return RunGridSim(std::cin, std::cout, std::cerr);
}

} // namespace datatool
