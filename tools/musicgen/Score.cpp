/*
 * Parses a text score into tracks of timed notes. Parser::Run hands each line's words to Line,
 * which picks the command; "define" and "play" both pass their note words through Notes and
 * NoteWord into a Phrase, so the two share one syntax. Tempo has to come before the tracks, meter
 * before phrases and tracks, and a phrase before its use. The first failure stores a message and
 * stops the reading, and the caller gets that message with a line number in place of a score.
 */
#include "Score.h"

#include "Notation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace musicgen {

namespace {

// Channels count from 0 here, so this is the one General MIDI reserves for percussion, usually
// called channel 10.
constexpr int kDrumChannel = 9;
// The velocity of a phrase's note that is left to the track playing the phrase.
constexpr int kTrackVelocity = 0;
// 2000 quarter notes: over 16 minutes at 120, far beyond any tune of the game.
constexpr int kLongestPiece = 2000 * kTicksPerQuarter;

bool ParseInt(const std::string& text, int& out) {
    // Nine characters, sign included, always fit an int, so the cast below loses nothing.
    if (text.empty() || text.size() > 9) {
        return false;
    }
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    out = static_cast<int>(value);
    // Text left over after the number makes the result false, though out has been written by then.
    // Callers must look at the result before using out.
    return end == text.c_str() + text.size();
}

// "4" a quarter, "8." a dotted eighth, "4t" a quarter triplet, "1" a whole note.
int DurationTicks(const std::string& text) {
    std::string digits = text;
    double factor = 1.0;
    if (!digits.empty() && digits.back() == '.') {
        factor = 1.5;
        digits.pop_back();
    } else if (!digits.empty() && digits.back() == 't') {
        factor = 2.0 / 3.0;
        digits.pop_back();
    }
    int division = 0;
    if (!ParseInt(digits, division)) {
        return -1;
    }
    // Only these divisions are accepted, which also keeps 0 out of the division below.
    switch (division) {
        case 1:
        case 2:
        case 4:
        case 8:
        case 16:
        case 32:
            // "8." gives 4 / 8 * 1.5 = 0.75 of a quarter and "4t" gives 4 / 4 * 2/3, two thirds of
            // a quarter, rounded to whole ticks.
            return static_cast<int>(std::lround(kTicksPerQuarter * 4.0 / division * factor));
        default:
            return -1;
    }
}

// A phrase: notes relative to its start, and how long it lasts.
struct Phrase {
    std::vector<Note> notes;
    int length = 0;
};

// Serves for one Run: it keeps a reference to the text, which must outlive it, and Run moves the
// result out at the end.
class Parser {
public:
    explicit Parser(const std::string& text) : text_(text) {}

    // The checks that need the whole score, at least one track and notes in each, wait until the
    // last line has been read.
    ScoreParse Run() {
        bool read = notation::ReadLines(text_, [this](int number, const std::vector<std::string>& words) {
            lineNumber_ = number;
            return Line(words);
        });
        if (!read) {
            return Failed();
        }
        if (result_.score.tracks.empty()) {
            error_ = "the score has no track";
            return Failed();
        }
        for (const Track& track : result_.score.tracks) {
            if (track.notes.empty()) {
                // Reading has left lineNumber_ at the last line, so it is set back to the line
                // that declared the empty track.
                lineNumber_ = trackLines_[track.name];
                error_ = "track \"" + track.name + "\" has no notes";
                return Failed();
            }
        }
        return std::move(result_);
    }

private:
    // Builds a fresh result, so tracks read before the error never reach the caller.
    ScoreParse Failed() {
        ScoreParse failed;
        failed.error = "line " + std::to_string(lineNumber_) + ": " + error_;
        return failed;
    }

    // Always returns false, so a caller can store the message and stop in one return statement.
    bool Fail(const std::string& message) {
        error_ = message;
        return false;
    }

    bool Line(const std::vector<std::string>& words) {
        // Relies on the line having at least one word.
        const std::string& command = words[0];
        Score& score = result_.score;
        if (command == "title") {
            std::string title;
            for (size_t i = 1; i < words.size(); ++i) {
                title += (i > 1 ? " " : "") + words[i];
            }
            score.title = title;
            return true;
        }
        if (command == "tempo") {
            char* end = nullptr;
            double tempo = words.size() == 2 ? std::strtod(words[1].c_str(), &end) : 0;
            // The range is written as a negated test so that NaN, which fails every comparison, is
            // refused too. The end pointer catches text after the number, as in "120x".
            if (words.size() != 2 || end != words[1].c_str() + words[1].size() ||
                !(tempo >= 20 && tempo <= 300)) {
                return Fail("\"tempo\" takes quarter notes per minute, from 20 to 300");
            }
            if (!result_.score.tracks.empty()) {
                return Fail("\"tempo\" comes before the first track");
            }
            score.tempo = tempo;
            return true;
        }
        if (command == "meter") {
            int beats = 0;
            int unit = 0;
            size_t slash = words.size() == 2 ? words[1].find('/') : std::string::npos;
            if (slash == std::string::npos || !ParseInt(words[1].substr(0, slash), beats) ||
                !ParseInt(words[1].substr(slash + 1), unit) || beats < 1 || beats > 16 ||
                (unit != 2 && unit != 4 && unit != 8)) {
                return Fail("\"meter\" takes BEATS/UNIT, such as 3/4 or 6/8");
            }
            // Bar lines are checked while notes are read. A later change of meter would leave the
            // earlier ones checked against a different bar length.
            if (!result_.score.tracks.empty() || !phrases_.empty()) {
                return Fail("\"meter\" comes before the first phrase and track");
            }
            score.beatsPerBar = beats;
            score.beatUnit = unit;
            return true;
        }
        if (command == "loop") {
            if (words.size() != 2 || (words[1] != "on" && words[1] != "off")) {
                return Fail("\"loop\" is \"on\" or \"off\"");
            }
            score.loop = words[1] == "on";
            return true;
        }
        if (command == "define") {
            if (words.size() < 2 || words[1].empty()) {
                return Fail("\"define\" needs a phrase name");
            }
            // Lines of one phrase may follow each other: a second "define" of the name continues it.
            // Its notes take the velocity of the track that plays them, unless the line sets one.
            Phrase& phrase = phrases_[words[1]];
            // This is a local variable, so a "v" word holds to the end of its define line. On a
            // play line the same word changes trackVelocity_ and holds for the track's later play
            // lines as well.
            int velocity = kTrackVelocity;
            return Notes(words, 2, phrase, velocity);
        }
        if (command == "track") {
            return TrackLine(words);
        }
        if (command == "play") {
            if (score.tracks.empty()) {
                return Fail("\"play\" before any track");
            }
            Track& track = score.tracks.back();
            // The track's notes and length are moved into a Phrase so that Notes can append to
            // them, with new notes starting where the track ended. After a failure they are not
            // moved back, which does not matter because the whole score is then dropped.
            Phrase phrase;
            phrase.notes = std::move(track.notes);
            phrase.length = track.length;
            if (!Notes(words, 1, phrase, trackVelocity_)) {
                return false;
            }
            track.length = phrase.length;
            track.notes = std::move(phrase.notes);
            if (track.length > kLongestPiece) {
                return Fail("track \"" + track.name + "\" is longer than a piece may be");
            }
            return true;
        }
        return Fail("unknown command \"" + command + "\"");
    }

    bool TrackLine(const std::vector<std::string>& words) {
        if (words.size() < 2) {
            return Fail("\"track\" needs a name");
        }
        Score& score = result_.score;
        for (const Track& other : score.tracks) {
            if (other.name == words[1]) {
                return Fail("track \"" + words[1] + "\" is defined twice");
            }
        }
        Track track;
        track.name = words[1];
        // -1 means that no channel has been chosen yet; the code after the settings loop picks
        // one.
        track.channel = -1;
        // Reset here so that a velocity set in the previous track does not carry over into this
        // one.
        trackVelocity_ = 90;
        bool drums = false;
        for (size_t i = 2; i < words.size(); ++i) {
            if (words[i] == "drums") {
                drums = true;
                continue;
            }
            size_t equals = words[i].find('=');
            // Without an equals sign the whole word becomes the key and the value stays empty,
            // which the number checks below refuse.
            std::string key = words[i].substr(0, equals);
            std::string value = equals == std::string::npos ? "" : words[i].substr(equals + 1);
            int number = 0;
            if (key == "gate") {
                char* end = nullptr;
                track.gate = std::strtod(value.c_str(), &end);
                // 0 is refused because notes would have no length; 1 lets them sound in full. NaN
                // fails the negated test.
                if (value.empty() || end != value.c_str() + value.size() ||
                    !(track.gate > 0 && track.gate <= 1)) {
                    return Fail("\"gate\" must be above 0 and at most 1");
                }
                continue;
            }
            struct Field {
                const char* key;
                int Track::*member;
                int low;
                int high;
            };
            // The number settings differ only in name, target and range, so a new one needs a row
            // here and a member in Track. Velocity is handled apart because it belongs to the
            // parser, not to Track.
            static const Field kFields[] = {
                {"program", &Track::program, 0, 127}, {"volume", &Track::volume, 0, 127},
                {"pan", &Track::pan, 0, 127},         {"reverb", &Track::reverb, 0, 127},
                {"chorus", &Track::chorus, 0, 127},   {"channel", &Track::channel, 0, 15}};
            bool known = false;
            for (const Field& field : kFields) {
                if (key == field.key) {
                    known = true;
                    if (!ParseInt(value, number) || number < field.low || number > field.high) {
                        return Fail("\"" + key + "\" must be a whole number from " +
                                    std::to_string(field.low) + " to " + std::to_string(field.high));
                    }
                    track.*field.member = number;
                }
            }
            if (key == "velocity") {
                known = true;
                if (!ParseInt(value, number) || number < 1 || number > 127) {
                    return Fail("\"velocity\" must be a whole number from 1 to 127");
                }
                trackVelocity_ = number;
            }
            if (!known) {
                return Fail("unknown track setting \"" + words[i] + "\"");
            }
        }
        // "drums" wins over a channel setting on the same line, wherever it stands.
        if (drums) {
            track.channel = kDrumChannel;
        } else if (track.channel < 0) {
            // The next free melodic channel.
            for (int channel = 0; channel < 16 && track.channel < 0; ++channel) {
                // The drum channel counts as taken from the start. With tracks on 0 and 1 the next
                // one gets 2, and a track after channel 8 gets 10.
                bool used = channel == kDrumChannel;
                for (const Track& other : score.tracks) {
                    used = used || other.channel == channel;
                }
                if (!used) {
                    track.channel = channel;
                }
            }
            if (track.channel < 0) {
                return Fail("no free channel for track \"" + track.name + "\"");
            }
        }
        for (const Track& other : score.tracks) {
            // Program and volume apply to a whole channel, so two melodic tracks on one would
            // disturb each other. Several drum tracks may share theirs.
            if (other.channel == track.channel && track.channel != kDrumChannel) {
                return Fail("tracks \"" + other.name + "\" and \"" + track.name + "\" share channel " +
                            std::to_string(track.channel));
            }
        }
        // Remembered for the check in Run, which may report the track long after this line has
        // been read.
        trackLines_[track.name] = lineNumber_;
        score.tracks.push_back(track);
        // Define and play lines share this duration. A new track starts again from a quarter,
        // while a define line carries on with whatever length was used last.
        duration_ = kTicksPerQuarter;
        return true;
    }

    // Appends the note words from index `first` to the phrase. The last duration carries over.
    bool Notes(const std::vector<std::string>& words, size_t first, Phrase& phrase, int& velocity) {
        for (size_t i = first; i < words.size(); ++i) {
            if (!NoteWord(words[i], phrase, velocity)) {
                return false;
            }
        }
        return true;
    }

    bool NoteWord(const std::string& word, Phrase& phrase, int& velocity) {
        if (word == "|") {
            // A bar line: the notes so far must fill whole bars.
            if (phrase.length % result_.score.BarTicks() != 0) {
                return Fail("bar line after " + std::to_string(phrase.length) + " ticks, not on a bar (" +
                            std::to_string(result_.score.BarTicks()) + " ticks a bar)");
            }
            return true;
        }
        // A digit has to follow the "v"; other words starting with that letter are read as notes.
        if (word[0] == 'v' && word.size() > 1 && std::isdigit(static_cast<unsigned char>(word[1]))) {
            int value = 0;
            if (!ParseInt(word.substr(1), value) || value < 1 || value > 127) {
                return Fail("velocity \"" + word + "\" must be v1 to v127");
            }
            velocity = value;
            return true;
        }
        if (word[0] == '$') {
            return PhraseWord(word, phrase, velocity);
        }
        std::string pitches = word;
        if (size_t colon = word.find(':'); colon != std::string::npos) {
            pitches = word.substr(0, colon);
            duration_ = DurationTicks(word.substr(colon + 1));
            if (duration_ <= 0) {
                duration_ = kTicksPerQuarter;
                return Fail("\"" + word.substr(colon + 1) +
                            "\" is not a length (1, 2, 4, 8, 16, 32, dotted or t)");
            }
        }
        // "r" is a rest: it adds no note and still moves the time on below.
        if (pitches != "r") {
            std::istringstream chord(pitches);
            std::string pitch;
            int count = 0;
            // Notes of a chord start together and the time moves on once: "kick+hat:8" puts both
            // at the same tick and then advances by an eighth.
            while (std::getline(chord, pitch, '+')) {
                int key = KeyNumber(pitch);
                if (key < 0) {
                    return Fail("\"" + pitch + "\" is not a note");
                }
                phrase.notes.push_back(Note{phrase.length, duration_, key, velocity});
                ++count;
            }
            // Reached when nothing stands before the colon, as in ":4".
            if (count == 0) {
                return Fail("\"" + word + "\" has no note");
            }
        }
        phrase.length += duration_;
        return true;
    }

    // $NAME, $NAME^N (moved N semitones), $NAME*K (K times), or both: $NAME^-2*4.
    bool PhraseWord(const std::string& word, Phrase& phrase, int velocity) {
        std::string name = word.substr(1);
        int times = 1;
        int shift = 0;
        // The repeat count is cut off before the shift, so it has to come last. "$NAME^-2*4" gives
        // times 4, then shift -2, and leaves NAME to look up. "$NAME*4^-2" fails because "4^-2" is
        // not a number.
        if (size_t star = name.find('*'); star != std::string::npos) {
            if (!ParseInt(name.substr(star + 1), times) || times < 1 || times > 64) {
                return Fail("\"" + word + "\": repeat count must be 1 to 64");
            }
            name.erase(star);
        }
        if (size_t caret = name.find('^'); caret != std::string::npos) {
            if (!ParseInt(name.substr(caret + 1), shift) || shift < -48 || shift > 48) {
                return Fail("\"" + word + "\": shift must be -48 to 48 semitones");
            }
            name.erase(caret);
        }
        auto it = phrases_.find(name);
        if (it == phrases_.end()) {
            return Fail("no phrase named \"" + name + "\"");
        }
        // A phrase can refer only to phrases already defined, and to itself only while a define
        // line continues it, which is refused here. Appending to the notes being read would
        // otherwise feed on itself.
        if (&it->second == &phrase) {
            return Fail("phrase \"" + name + "\" uses itself");
        }
        // The notes are copied at the moment of use, so lines that continue the source phrase
        // later do not change what was placed here.
        const Phrase source = it->second;
        for (int repeat = 0; repeat < times; ++repeat) {
            for (Note note : source.notes) {
                note.start += phrase.length;
                note.key += shift;
                // Inside a define line the velocity passed in may itself be kTrackVelocity. The
                // mark then survives the nesting and is replaced when a track plays the phrase.
                if (note.velocity == kTrackVelocity) {
                    note.velocity = velocity;
                }
                if (note.key < 0 || note.key > 127) {
                    return Fail("\"" + word + "\" moves a note out of the MIDI range");
                }
                phrase.notes.push_back(note);
            }
            phrase.length += source.length;
            // Tested after every repeat, because phrases built from repeated phrases grow by up to
            // 64 times per level and could otherwise exhaust memory or overflow the length.
            if (phrase.length > kLongestPiece) {
                return Fail("\"" + word + "\" makes the phrase longer than a piece may be");
            }
        }
        return true;
    }

    // A reference, not a copy; ParseScore's argument outlives the parser.
    const std::string& text_;
    ScoreParse result_;
    std::map<std::string, Phrase> phrases_;
    std::map<std::string, int> trackLines_;
    std::string error_;
    int lineNumber_ = 0;
    // Length in ticks of a note word that has no colon.
    int duration_ = kTicksPerQuarter;
    int trackVelocity_ = 90;
};

} // namespace

int Score::Length() const {
    int longest = 0;
    for (const Track& track : tracks) {
        longest = std::max(longest, track.length);
    }
    const int bar = BarTicks();
    // Rounds up to whole bars so that a loop comes round on a bar line. With bars of 1920 ticks, a
    // longest track of 2000 gives (2000 + 1919) / 1920 = 2 bars, or 3840 ticks; without notes the
    // length is 0.
    return (longest + bar - 1) / bar * bar;
}

// Drum names are tried first and work on any track, not just a drum track. Text that is neither a
// drum nor a note within 0 to 127 gives -1.
int KeyNumber(const std::string& text) {
    static const std::map<std::string, int> kDrums = {
        {"kick", 36},  {"rim", 37},    {"snare", 38},     {"clap", 39},    {"hat", 42},
        {"pedal", 44}, {"ohat", 46},   {"lowtom", 45},    {"midtom", 47},  {"hitom", 50},
        {"crash", 49}, {"ride", 51},   {"tamb", 54},      {"cowbell", 56}, {"bongo", 60},
        {"conga", 63}, {"shaker", 70}, {"woodblock", 76}, {"triangle", 81}};
    if (auto it = kDrums.find(text); it != kDrums.end()) {
        return it->second;
    }
    std::optional<int> key = notation::NoteKey(text);
    // The value is read only after the test that there is one, so text that is not a note also
    // ends in -1.
    return key && *key >= 0 && *key <= 127 ? *key : -1;
}

ScoreParse ParseScore(const std::string& text) {
    // Each call gets its own Parser, so no phrase, velocity or duration passes from one score to
    // the next.
    return Parser(text).Run();
}

} // namespace musicgen
