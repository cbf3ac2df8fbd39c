/*
 * Turns recipe text into SoundRecipe values, or into one error message that carries a line number.
 * ParseRecipes makes a Parser for a single run; notation::ReadLines hands it the words of a line
 * at a time, and Line picks the handler by the first word. A "sound" line appends an entry, the
 * lines after it fill that last entry in place, and "end" checks that it is complete. A failed
 * check stores its message through Fail and returns false, and the false passes up through the
 * callers until Run builds the result from it.
 */
#include "Recipe.h"

#include "Notation.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace soundgen {

namespace {

// Seconds. The message for "length" spells out 20, so the two have to change together.
constexpr double kLongestSound = 20;

// Accepts text only if strtod consumes the whole of it, so "12" and "1e3" pass while "12x" fails;
// "inf" and "nan" are refused as not finite. After a failure out may hold a partial value, such as
// 12 for "12x".
bool ParseNumber(const std::string& text, double& out) {
    // With empty text end would equal the start, and the test below would pass with 0.
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(out);
}

// FNV-1a, so that seeds do not depend on the standard library's hash.
unsigned NameHash(const std::string& name) {
    unsigned hash = 2166136261u;
    for (unsigned char c : name) {
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

bool ParseWave(const std::string& text, Wave& out) {
    static const std::map<std::string, Wave> kWaves = {{"sine", Wave::Sine},
                                                       {"square", Wave::Square},
                                                       {"saw", Wave::Saw},
                                                       {"triangle", Wave::Triangle},
                                                       {"noise", Wave::Noise}};
    auto it = kWaves.find(text);
    if (it == kWaves.end()) {
        return false;
    }
    out = it->second;
    return true;
}

// A frequency is hertz or a note name.
bool ParseFrequency(const std::string& text, double& out) {
    // A number is settled here, so "0" and "-5" fail without being tried as notes. Other text goes
    // to NoteFrequency, whose negative result for an unknown name fails the same test.
    if (ParseNumber(text, out)) {
        return out > 0;
    }
    out = NoteFrequency(text);
    return out > 0;
}

// Holds the state of one parse and is good for one Run, which moves the result out. While open_ is
// true result_.sounds is not empty, so back() is the sound being filled.
class Parser {
public:
    explicit Parser(const std::string& text) : text_(text) {}

    RecipeParse Run() {
        bool read = notation::ReadLines(text_, [this](int number, const std::vector<std::string>& words) {
            lineNumber_ = number;
            return Line(words);
        });
        if (!read) {
            return Failed();
        }
        // The text ended inside a sound. The message points at the line that opened it, not at the
        // last line read.
        if (open_) {
            lineNumber_ = result_.sounds.back().line;
            error_ = "sound \"" + result_.sounds.back().name + "\" has no \"end\"";
            return Failed();
        }
        return std::move(result_);
    }

private:
    // Builds a fresh result, so the sounds read before the error are dropped and a caller never
    // gets both sounds and an error.
    RecipeParse Failed() {
        RecipeParse failed;
        failed.error = "line " + std::to_string(lineNumber_) + ": " + error_;
        return failed;
    }

    bool Fail(const std::string& message) {
        error_ = message;
        return false;
    }

    // Needs at least one word. "sound" is the only command allowed outside a sound, so it is
    // tested before open_; the code after that check relies on back() existing.
    bool Line(const std::vector<std::string>& words) {
        const std::string& command = words[0];
        if (command == "sound") {
            if (open_) {
                return Fail("\"sound\" before the \"end\" of \"" + result_.sounds.back().name + "\"");
            }
            if (words.size() != 2) {
                return Fail("\"sound\" takes one name");
            }
            if (!names_.insert(words[1]).second) {
                return Fail("sound \"" + words[1] + "\" is defined twice");
            }
            SoundRecipe sound;
            sound.name = words[1];
            sound.line = lineNumber_;
            result_.sounds.push_back(sound);
            open_ = true;
            return true;
        }
        if (!open_) {
            return Fail("\"" + command + "\" outside a sound");
        }
        SoundRecipe& sound = result_.sounds.back();
        if (command == "end") {
            return words.size() == 1 ? Close(sound) : Fail("\"end\" takes nothing");
        }
        if (command == "length" || command == "peak") {
            double value = 0;
            if (words.size() != 2 || !ParseNumber(words[1], value)) {
                return Fail("\"" + command + "\" takes one number");
            }
            if (command == "length") {
                if (value <= 0 || value > kLongestSound) {
                    return Fail("length must be above 0 and at most 20 seconds");
                }
                sound.length = value;
            } else {
                if (value <= 0 || value > 1) {
                    return Fail("peak must be above 0 and at most 1");
                }
                sound.peak = value;
            }
            return true;
        }
        if (command == "voice") {
            return VoiceLine(sound, words);
        }
        if (command == "seq") {
            return SeqLine(sound, words);
        }
        if (command == "echo") {
            return EchoLine(sound, words);
        }
        return Fail("unknown command \"" + command + "\"");
    }

    // Runs at "end" and not earlier, so that "length" may come before or after the voices. A
    // length of 0 means the line is absent, because Line refuses 0 and below.
    bool Close(SoundRecipe& sound) {
        if (sound.length <= 0) {
            return Fail("sound \"" + sound.name + "\" has no length");
        }
        if (sound.voices.empty()) {
            return Fail("sound \"" + sound.name + "\" has no voice");
        }
        for (const Voice& voice : sound.voices) {
            // A start exactly at the end is refused as well, so AddVoice has some time left to
            // fill. In a sound of length 1, at=0.9 passes and at=1 fails.
            if (voice.at >= sound.length) {
                return Fail("a voice of \"" + sound.name + "\" starts after the sound ends");
            }
        }
        open_ = false;
        return true;
    }

    // Splits "key=value" words into a map; every word after the first `skip` must be one.
    bool KeyValues(const std::vector<std::string>& words, size_t skip,
                   std::map<std::string, std::string>& out) {
        // The first "=" splits the word: "a=b=c" gives the key a and the value "b=c". An empty
        // value gets through here.
        for (size_t i = skip; i < words.size(); ++i) {
            size_t equals = words[i].find('=');
            if (equals == std::string::npos || equals == 0) {
                return Fail("expected name=value, found \"" + words[i] + "\"");
            }
            std::string key = words[i].substr(0, equals);
            if (!out.emplace(key, words[i].substr(equals + 1)).second) {
                return Fail("\"" + key + "\" given twice");
            }
        }
        return true;
    }

    // Both limits are allowed values. out is written before the range test, so a refused value can
    // already sit in the voice or echo; the parse ends there and its sounds are discarded.
    bool Number(const std::string& key, const std::string& text, double low, double high, double& out) {
        if (!ParseNumber(text, out) || out < low || out > high) {
            std::ostringstream message;
            message << "\"" << key << "\" must be a number from " << low << " to " << high << ", found \""
                    << text << "\"";
            return Fail(message.str());
        }
        return true;
    }

    bool ApplyVoiceKey(Voice& voice, const std::string& key, const std::string& value) {
        if (key == "freq" || key == "to") {
            double hertz = 0;
            if (!ParseFrequency(value, hertz) || hertz > 20000) {
                return Fail("\"" + key + "\" must be hertz or a note name, found \"" + value + "\"");
            }
            (key == "freq" ? voice.frequency : voice.frequencyTo) = hertz;
            return true;
        }
        if (key == "sweep") {
            if (value != "exp" && value != "lin") {
                return Fail("\"sweep\" is \"exp\" or \"lin\"");
            }
            voice.sweep = value == "exp" ? Sweep::Exponential : Sweep::Linear;
            return true;
        }
        if (key == "filter") {
            static const std::map<std::string, FilterKind> kKinds = {{"none", FilterKind::None},
                                                                     {"lowpass", FilterKind::LowPass},
                                                                     {"highpass", FilterKind::HighPass},
                                                                     {"bandpass", FilterKind::BandPass}};
            auto it = kKinds.find(value);
            if (it == kKinds.end()) {
                return Fail("\"filter\" is none, lowpass, highpass or bandpass");
            }
            voice.filter = it->second;
            return true;
        }
        if (key == "seed") {
            double seed = 0;
            // The limit is the largest 32-bit value, which a double holds exactly, so the cast
            // below cannot overflow. For a value out of range this message replaces the one from
            // Number.
            if (!Number(key, value, 0, 4294967295.0, seed) || seed != std::floor(seed)) {
                return Fail("\"seed\" must be a whole number");
            }
            voice.seed = static_cast<unsigned>(seed);
            return true;
        }
        // The pointer to member lets one loop check and store settings that differ only in name
        // and range.
        struct Field {
            const char* key;
            double Voice::*member;
            double low;
            double high;
        };
        static const Field kFields[] = {
            {"at", &Voice::at, 0, kLongestSound},
            {"len", &Voice::length, 0.001, kLongestSound},
            {"gain", &Voice::gain, 0, 10},
            {"attack", &Voice::attack, 0, kLongestSound},
            {"decay", &Voice::decay, 0, kLongestSound},
            {"sustain", &Voice::sustain, 0, 1},
            {"release", &Voice::release, 0, kLongestSound},
            {"cutoff", &Voice::cutoff, 20, 20000},
            {"cutoffto", &Voice::cutoffTo, 20, 20000},
            {"q", &Voice::resonance, 0.1, 20},
            {"vibrato", &Voice::vibratoRate, 0, 100},
            {"depth", &Voice::vibratoDepth, 0, 24},
            {"fm", &Voice::fmRatio, 0, 32},
            {"index", &Voice::fmIndex, 0, 50},
            {"width", &Voice::width, 0.01, 0.99},
        };
        for (const Field& field : kFields) {
            if (key == field.key) {
                return Number(key, value, field.low, field.high, voice.*field.member);
            }
        }
        return Fail("unknown voice setting \"" + key + "\"");
    }

    // Sets the wave, then a default seed, then the given settings, so that "seed" can replace the
    // default. The map yields keys in alphabetical order, so of two bad settings the first by name
    // is reported.
    bool BuildVoice(SoundRecipe& sound, const std::string& waveName,
                    const std::map<std::string, std::string>& keys, Voice& voice) {
        if (!ParseWave(waveName, voice.wave)) {
            return Fail("unknown wave \"" + waveName + "\" (sine, square, saw, triangle, noise)");
        }
        // Every noise voice gets its own fixed seed unless it names one.
        voice.seed = (static_cast<unsigned>(sound.voices.size()) + 1) * 2654435761u ^ NameHash(sound.name);
        for (const auto& [key, value] : keys) {
            if (!ApplyVoiceKey(voice, key, value)) {
                return false;
            }
        }
        return true;
    }

    bool VoiceLine(SoundRecipe& sound, const std::vector<std::string>& words) {
        if (words.size() < 2) {
            return Fail("\"voice\" needs a wave");
        }
        std::map<std::string, std::string> keys;
        if (!KeyValues(words, 2, keys)) {
            return false;
        }
        // Built aside and appended only once every setting has passed. BuildVoice counts the
        // voices already present to pick the seed, so the append comes after it.
        Voice voice;
        if (!BuildVoice(sound, words[1], keys, voice)) {
            return false;
        }
        sound.voices.push_back(voice);
        return true;
    }

    // seq WAVE notes=A,B,C step=SECONDS ...: one voice per note, each "step" after the previous,
    // sharing every other setting; "-" in the list is a rest.
    bool SeqLine(SoundRecipe& sound, const std::vector<std::string>& words) {
        if (words.size() < 2) {
            return Fail("\"seq\" needs a wave");
        }
        std::map<std::string, std::string> keys;
        if (!KeyValues(words, 2, keys)) {
            return false;
        }
        auto notes = keys.find("notes");
        auto step = keys.find("step");
        if (notes == keys.end() || step == keys.end()) {
            return Fail("\"seq\" needs notes= and step=");
        }
        double stepSeconds = 0;
        if (!Number("step", step->second, 0.001, kLongestSound, stepSeconds)) {
            return false;
        }
        std::vector<std::string> noteList;
        std::string item;
        std::istringstream list(notes->second);
        // A trailing comma adds no item, while each "-" keeps its place in noteList and so takes
        // up a step.
        while (std::getline(list, item, ',')) {
            noteList.push_back(item);
        }
        // BuildVoice would refuse these two as unknown settings.
        keys.erase(notes->first);
        keys.erase("step");
        if (keys.count("freq") || keys.count("to")) {
            return Fail("\"seq\" takes its pitches from notes=");
        }
        Voice first;
        if (!BuildVoice(sound, words[1], keys, first)) {
            return false;
        }
        for (size_t i = 0; i < noteList.size(); ++i) {
            if (noteList[i] == "-") {
                continue;
            }
            Voice voice = first;
            if (!ParseFrequency(noteList[i], voice.frequency)) {
                return Fail("\"" + noteList[i] + "\" is not a note or a frequency");
            }
            // i counts rests too: notes=C4,-,E4 with at=0.1 and step=0.2 gives voices at 0.1 and
            // 0.5 seconds. The seed moves with i, so noise differs from note to note.
            voice.at = first.at + stepSeconds * static_cast<double>(i);
            voice.seed = first.seed + static_cast<unsigned>(i);
            sound.voices.push_back(voice);
        }
        return true;
    }

    // The settings go straight into the sound, so a second "echo" line changes only what it names.
    // Without mix= the value stays 0 and ApplyEcho adds nothing.
    bool EchoLine(SoundRecipe& sound, const std::vector<std::string>& words) {
        std::map<std::string, std::string> keys;
        if (!KeyValues(words, 1, keys)) {
            return false;
        }
        for (const auto& [key, value] : keys) {
            // Feedback stops at 0.95 so that each repeat is weaker than the one before.
            bool ok = key == "delay"      ? Number(key, value, 0.001, 2, sound.echo.delay)
                      : key == "feedback" ? Number(key, value, 0, 0.95, sound.echo.feedback)
                      : key == "mix"      ? Number(key, value, 0, 1, sound.echo.mix)
                                          : Fail("unknown echo setting \"" + key + "\"");
            if (!ok) {
                return false;
            }
        }
        // 0 is the untouched default; Number refuses anything under 0.001.
        if (sound.echo.delay <= 0) {
            return Fail("\"echo\" needs delay=");
        }
        return true;
    }

    // A reference, so the text has to outlive the Parser; in ParseRecipes it does.
    const std::string& text_;
    RecipeParse result_;
    std::set<std::string> names_;
    std::string error_;
    int lineNumber_ = 0;
    bool open_ = false;
};

} // namespace

// Equal temperament around key 69, which is 440 Hz: 12 keys double the frequency, so key 81 gives
// 880 and key 60 about 261.6.
double NoteFrequency(const std::string& note) {
    std::optional<int> key = notation::NoteKey(note);
    if (!key) {
        return -1;
    }
    return 440.0 * std::pow(2.0, (*key - 69) / 12.0);
}

RecipeParse ParseRecipes(const std::string& text) {
    return Parser(text).Run();
}

} // namespace soundgen
