#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the text languages of the sound and music generators share: comments, words and note names.
namespace notation {

// Cuts the line at a "#" that starts a word, so that sharps ("C#5") stay notes.
void StripComment(std::string& line);

// The line split at white space.
std::vector<std::string> Words(const std::string& line);

// Passes each line of `text` that holds words after its comment is cut to `line`, with the line's
// number from 1; stops at the first line `line` refuses. False when one was refused.
bool ReadLines(const std::string& text,
               const std::function<bool(int number, const std::vector<std::string>& words)>& line);

// The MIDI key of a note name: a letter A to G, an optional "#" or "b", and an octave from -9 to 9
// ("C4" is 60, "A4" 69, "C#5" 73, "Bb3" 58). No value when the text is not a note name.
std::optional<int> NoteKey(const std::string& text);

} // namespace notation
