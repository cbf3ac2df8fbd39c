#pragma once

#include <string>
#include <vector>

namespace soundgen {

constexpr int kSampleRate = 44100;

enum class Wave { Sine, Square, Saw, Triangle, Noise };
enum class Sweep { Exponential, Linear };
enum class FilterKind { None, LowPass, HighPass, BandPass };

// One oscillator with its envelope, pitch sweep and filter, placed in time within the sound.
// Times are seconds, frequencies hertz, pitch depths semitones.
struct Voice {
    Wave wave = Wave::Sine;
    double at = 0;
    // Negative: lasts until the end of the sound.
    double length = -1;
    double frequency = 440;
    // Negative: no sweep (ends at the start frequency).
    double frequencyTo = -1;
    Sweep sweep = Sweep::Exponential;
    double gain = 1;
    double attack = 0.002;
    // Time for the level to fall from 1 to the sustain level (exponential; 0: no decay).
    double decay = 0;
    double sustain = 1;
    double release = 0.01;
    FilterKind filter = FilterKind::None;
    double cutoff = 1000;
    double cutoffTo = -1;
    double resonance = 0.707;
    double vibratoRate = 0;
    double vibratoDepth = 0;
    // Frequency modulation: a sine modulator at frequency x ratio; index is its depth in radians,
    // scaled by the envelope so that bright attacks mellow as they fade.
    double fmRatio = 0;
    double fmIndex = 0;
    // Pulse width of the square wave (0..1).
    double width = 0.5;
    unsigned seed = 1;
};

struct Echo {
    double delay = 0;
    double feedback = 0;
    double mix = 0;
};

// One named sound effect: the voices summed, the echo applied, then scaled so its loudest sample
// reaches peak.
struct SoundRecipe {
    std::string name;
    double length = 0;
    double peak = 0.8;
    std::vector<Voice> voices;
    Echo echo;
    int line = 0;
};

struct RecipeParse {
    std::vector<SoundRecipe> sounds;
    // Empty on success; otherwise "line N: what is wrong".
    std::string error;
};

// Reads the recipe language (see content/README.md). Stops at the first error.
RecipeParse ParseRecipes(const std::string& text);

// The frequency of a note name such as "A4" (440 Hz), "C#5" or "Bb3"; negative when not a note.
double NoteFrequency(const std::string& note);

} // namespace soundgen
