/*
 * Breaks notation text into numbered lines of words and turns note names into MIDI keys. ReadLines
 * drives the work: it cuts the comment, splits what is left and hands over the words, counting
 * blank lines too so that the numbers match the text. NoteKey stands apart and works on a single
 * word.
 */
#include "Notation.h"

#include <cctype>
#include <sstream>

namespace notation {

void StripComment(std::string& line) {
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
            line.erase(i);
            return;
        }
    }
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream stream(line);
    std::string word;
    while (stream >> word) {
        words.push_back(word);
    }
    return words;
}

bool ReadLines(const std::string& text,
               const std::function<bool(int number, const std::vector<std::string>& words)>& line) {
    std::istringstream stream(text);
    std::string content;
    for (int number = 1; std::getline(stream, content); ++number) {
        StripComment(content);
        std::vector<std::string> words = Words(content);
        if (!words.empty() && !line(number, words)) {
            return false;
        }
    }
    return true;
}

std::optional<int> NoteKey(const std::string& text) {
    // An octave starts at C, so A and B sit at its top with 9 and 11.
    static const int kSemitones[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    if (text.size() < 2 || text[0] < 'A' || text[0] > 'G') {
        return std::nullopt;
    }
    int semitone = kSemitones[text[0] - 'A'];
    size_t pos = 1;
    if (text[pos] == '#') {
        ++semitone;
        ++pos;
    } else if (text[pos] == 'b') {
        --semitone;
        ++pos;
    }
    bool negative = pos < text.size() && text[pos] == '-';
    if (negative) {
        ++pos;
    }
    // Exactly one digit must remain. For "C#" the length test fails first, so text[pos] is not
    // looked at.
    if (pos + 1 != text.size() || !std::isdigit(static_cast<unsigned char>(text[pos]))) {
        return std::nullopt;
    }
    int octave = (text[pos] - '0') * (negative ? -1 : 1);
    // "Bb3" gives 11 - 1 = 10, then (3 + 1) * 12 + 10 = 58. Low octaves go below zero: "C-2" is
    // -12.
    return (octave + 1) * 12 + semitone;
}

} // namespace notation
