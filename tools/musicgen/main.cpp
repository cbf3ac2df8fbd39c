// musicgen: turns the game's text scores into MIDI files for rendering, and the rendered sound
// into a seamless loop.
#include "LoopFold.h"
#include "MidiWriter.h"
#include "Score.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The raw render carries no rate of its own, so fold relies on this one to turn seconds into
// frames. The usage text spells out 44100 as well, so the two must change together.
constexpr int kSampleRate = 44100;
// Seconds rendered past the loop point, enough for the longest reverb and release to fade.
constexpr double kTailSeconds = 4;
constexpr double kPeak = 0.89;

void PrintUsage() {
    std::fprintf(stderr,
                 "usage: musicgen midi SCORE.txt OUT.mid\n"
                 "         writes the score as a Standard MIDI file, with %g s to spare after its end\n"
                 "       musicgen fold SCORE.txt IN.raw OUT.raw\n"
                 "         cuts a render (16-bit little-endian stereo at 44100 Hz) to the piece:\n"
                 "         a looped piece to its exact length with the overhang folded onto its start\n"
                 "       musicgen info SCORE.txt\n"
                 "         prints the length in seconds, the tracks and the note count\n",
                 kTailSeconds);
}

// False means the file could not be opened. An empty file counts as read and gives an empty
// string. Binary mode keeps the bytes as they are, which the raw sound needs.
bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

bool WriteFile(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

} // namespace

// Exit codes: 0 for success, 1 for a file or score error, 2 for wrong usage. The score is read and
// parsed before the command is looked at, so a bad score is reported even when the command is
// unknown.
int main(int argc, char** argv) {
    if (argc < 3) {
        PrintUsage();
        return 2;
    }
    const std::string command = argv[1];
    const std::string scorePath = argv[2];
    std::string text;
    if (!ReadFile(scorePath, text)) {
        std::fprintf(stderr, "%s: cannot read the file\n", scorePath.c_str());
        return 1;
    }
    musicgen::ScoreParse parsed = musicgen::ParseScore(text);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", scorePath.c_str(), parsed.error.c_str());
        return 1;
    }
    const musicgen::Score& score = parsed.score;
    // Length() is in whole bars, so the loop point falls on a bar line. Eight bars of 4/4 at tempo
    // 120 are 15360 ticks, which makes 16 s.
    const double seconds = score.Seconds(score.Length());

    if (command == "info" && argc == 3) {
        size_t notes = 0;
        for (const musicgen::Track& track : score.tracks) {
            notes += track.notes.size();
        }
        std::printf("%s: %.2f s, %zu tracks, %zu notes, %s\n", score.title.c_str(), seconds,
                    score.tracks.size(), notes, score.loop ? "looped" : "played once");
        return 0;
    }
    if (command == "midi" && argc == 4) {
        // The tail is a fixed time, so its tick count grows with the tempo: 4 s at tempo 120 is 8
        // quarter notes, or 3840 ticks.
        const int tail =
            static_cast<int>(std::lround(kTailSeconds * score.tempo / 60.0 * musicgen::kTicksPerQuarter));
        std::vector<uint8_t> bytes = musicgen::MidiBytes(score, tail);
        if (!WriteFile(argv[3], bytes.data(), bytes.size())) {
            std::fprintf(stderr, "%s: cannot write the file\n", argv[3]);
            return 1;
        }
        return 0;
    }
    if (command == "fold" && argc == 5) {
        std::string raw;
        if (!ReadFile(argv[3], raw)) {
            std::fprintf(stderr, "%s: cannot read the file\n", argv[3]);
            return 1;
        }
        // Two bytes make one sample; an odd last byte is dropped by the division.
        std::vector<int16_t> stereo(raw.size() / 2);
        for (size_t i = 0; i < stereo.size(); ++i) {
            // Going through uint8_t stops a negative char from spreading its sign into the high
            // byte. The bytes FE FF become 0xFFFE, which is -2.
            stereo[i] = static_cast<int16_t>(static_cast<uint8_t>(raw[2 * i]) |
                                             (static_cast<uint8_t>(raw[2 * i + 1]) << 8));
        }
        // A frame is one left and one right sample, so 16 s gives 705600 frames, while the vector
        // holds two entries for each frame.
        const size_t loopFrames = static_cast<size_t>(std::llround(seconds * kSampleRate));
        std::vector<int16_t> folded = musicgen::FoldLoop(stereo, score.loop, loopFrames, kPeak);
        std::vector<uint8_t> bytes(folded.size() * 2);
        for (size_t i = 0; i < folded.size(); ++i) {
            bytes[2 * i] = static_cast<uint8_t>(folded[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<uint8_t>((static_cast<uint16_t>(folded[i]) >> 8) & 0xFF);
        }
        if (!WriteFile(argv[4], bytes.data(), bytes.size())) {
            std::fprintf(stderr, "%s: cannot write the file\n", argv[4]);
            return 1;
        }
        return 0;
    }
    // Reached when the command is unknown or has the wrong number of arguments.
    PrintUsage();
    return 2;
}
