/*
 * Turns the text of a driver script into checked events in tick order and hands them out as the
 * run advances. Load reads the file and passes it to Parse, which gives up at the first bad line,
 * so a script with an error yields no events at all. Each line is checked against the command
 * table for its argument count and only then by CheckArguments, which indexes the arguments and
 * relies on that count. TakeDue moves a cursor through the sorted list.
 */
#include "app/DriverScript.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zintra {

namespace {

struct CommandShape {
    const char* name;
    int minArgs;
    int maxArgs;
};

// Argument counts; -1 as maximum means "the rest of the line".
constexpr CommandShape kCommands[] = {
    {"move", 2, 2},    {"press", 3, 3},       {"release", 3, 3}, {"dblclick", 3, 3}, {"wheel", 1, 1},
    {"keydown", 1, 1}, {"keyup", 1, 1},       {"key", 1, 1},     {"char", 1, 1},     {"type", 1, -1},
    {"tree", 1, -1},   {"screenshot", 1, -1}, {"click", 1, -1},   {"quit", 0, 0},
};

// The whole word must be used up by the conversion: "-5" and "+5" pass, "5x" and "1.5" do not.
bool IsInteger(const std::string& word) {
    if (word.empty()) {
        return false;
    }
    char* end = nullptr;
    std::strtol(word.c_str(), &end, 10);
    return *end == '\0';
}

bool IsButtonName(const std::string& word, bool allowMiddle) {
    return word == "left" || word == "right" || (allowMiddle && word == "middle");
}

// Returns the end of an error message, or an empty string when the arguments fit. A middle button
// is accepted for press and release but not for dblclick.
std::string CheckArguments(const DriverEvent& event) {
    const std::string& c = event.command;
    const auto& a = event.args;
    if (c == "move" && !(IsInteger(a[0]) && IsInteger(a[1]))) {
        return "expects X Y";
    }
    if ((c == "press" || c == "release" || c == "dblclick") &&
        !(IsButtonName(a[0], c != "dblclick") && IsInteger(a[1]) && IsInteger(a[2]))) {
        return c == "dblclick" ? "expects left|right X Y" : "expects left|right|middle X Y";
    }
    if ((c == "wheel" || c == "keydown" || c == "keyup" || c == "key" || c == "char") && !IsInteger(a[0])) {
        return "expects a number";
    }
    return "";
}

} // namespace

std::unique_ptr<DriverScript> DriverScript::Load(const std::string& path, std::string& error) {
    if (path.empty()) {
        return std::make_unique<DriverScript>();
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open script '" + path + "'";
        return nullptr;
    }
    std::stringstream text;
    text << file.rdbuf();
    return Parse(text.str(), error);
}

std::unique_ptr<DriverScript> DriverScript::Parse(const std::string& text, std::string& error) {
    auto script = std::make_unique<DriverScript>();
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        // The file is read in binary, so Windows line ends keep their carriage return. Left in
        // place it would end up in event.rest and become part of a typed text or file name.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::istringstream words(line);
        std::string tickWord;
        // Blank lines and # comments are skipped after the line was counted, so the numbers in
        // messages match the file.
        if (!(words >> tickWord) || tickWord[0] == '#') {
            continue;
        }
        DriverEvent event;
        event.line = lineNumber;
        if (!IsInteger(tickWord) || std::atoi(tickWord.c_str()) < 0) {
            error = "line " + std::to_string(lineNumber) + ": the tick must be a number of 0 or more";
            return nullptr;
        }
        event.tick = std::atoi(tickWord.c_str());
        if (!(words >> event.command)) {
            error = "line " + std::to_string(lineNumber) + ": a command must follow the tick";
            return nullptr;
        }
        // Keeps the text after the command with its inner spaces: "screenshot my shot.png" gives
        // the rest "my shot.png" and two arguments. For a command without arguments it stays
        // empty.
        std::getline(words >> std::ws, event.rest);
        std::istringstream argWords(event.rest);
        for (std::string word; argWords >> word;) {
            event.args.push_back(word);
        }
        const CommandShape* shape = nullptr;
        for (const CommandShape& candidate : kCommands) {
            if (event.command == candidate.name) {
                shape = &candidate;
            }
        }
        if (shape == nullptr) {
            error = "line " + std::to_string(lineNumber) + ": unknown command '" + event.command + "'";
            return nullptr;
        }
        int count = static_cast<int>(event.args.size());
        // A negative maximum switches the upper limit off.
        if (count < shape->minArgs || (shape->maxArgs >= 0 && count > shape->maxArgs)) {
            error = "line " + std::to_string(lineNumber) + ": wrong number of arguments for '" +
                    event.command + "'";
            return nullptr;
        }
        std::string problem = CheckArguments(event);
        if (!problem.empty()) {
            error = "line " + std::to_string(lineNumber) + ": '" + event.command + "' " + problem;
            return nullptr;
        }
        script->events_.push_back(std::move(event));
    }
    // The lines of a script may stand in any order. Stable sorting keeps equal ticks in file
    // order: ticks 5, 0, 5 become 0, then the first 5, then the second.
    std::stable_sort(script->events_.begin(), script->events_.end(),
                     [](const DriverEvent& a, const DriverEvent& b) { return a.tick < b.tick; });
    return script;
}

// Relies on the sorted order to stop at the first later event. With ticks 0, 0, 3, a call for 0
// returns two events, one for 2 returns none and one for 3 returns the last. Comparing with <=
// also delivers events whose tick was skipped.
std::vector<DriverEvent> DriverScript::TakeDue(int tick) {
    std::vector<DriverEvent> due;
    while (next_ < events_.size() && events_[next_].tick <= tick) {
        due.push_back(events_[next_++]);
    }
    return due;
}

} // namespace zintra
