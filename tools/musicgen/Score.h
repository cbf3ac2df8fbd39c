#pragma once

#include <string>
#include <vector>

namespace musicgen {

// Ticks per quarter note in the scores and the MIDI files written from them.
constexpr int kTicksPerQuarter = 480;

struct Note {
    int start = 0; // ticks from the beginning of the piece
    int length = 0;
    int key = 60; // MIDI key: 60 is middle C (C4)
    int velocity = 90;
};

// One instrument's part: a General MIDI program on its own channel (channel 9 plays drums).
struct Track {
    std::string name;
    int program = 0;
    int channel = 0;
    int volume = 100;
    int pan = 64;
    int reverb = 40;
    int chorus = 0;
    // Share of each note's written length that sounds (below 1 leaves air between notes).
    double gate = 0.95;
    std::vector<Note> notes;
    int length = 0; // ticks written, rests included
};

struct Score {
    std::string title;
    double tempo = 120; // quarter notes per minute
    int beatsPerBar = 4;
    int beatUnit = 4;
    // A looped piece repeats from its start at `length`; the render folds what rings past that
    // point back onto the beginning.
    bool loop = true;
    std::vector<Track> tracks;

    int BarTicks() const { return beatsPerBar * kTicksPerQuarter * 4 / beatUnit; }
    // The longest track rounded up to a whole bar.
    int Length() const;
    double Seconds(int ticks) const { return ticks * 60.0 / (tempo * kTicksPerQuarter); }
};

struct ScoreParse {
    Score score;
    // Empty on success; otherwise "line N: what is wrong".
    std::string error;
};

// Reads the score language (see content/README.md). Stops at the first error.
ScoreParse ParseScore(const std::string& text);

// "C4" is 60, "A4" 69, "C#5" 73, "Bb3" 58; drum names ("kick", "snare", "hat"...) give their
// General MIDI percussion keys. -1 when the text names no key.
int KeyNumber(const std::string& text);

} // namespace musicgen
