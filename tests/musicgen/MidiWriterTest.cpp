/*
 * Turns score text into MIDI bytes, then decodes them with a small strict reader and checks the
 * events. The reader sums delta times into absolute ticks and keeps end-of-track apart from the
 * other events. A format fault it recognises is returned as text in the result, so each test
 * checks that the error is empty before it looks at tracks. Track 0 holds the tempo and meter, and
 * the instruments follow in score order.
 */
#include "MidiWriter.h"
#include "Score.h"

#include <gtest/gtest.h>

#include <map>

namespace musicgen {
namespace {

struct MidiEvent {
    int tick;
    std::vector<uint8_t> bytes;
};

struct MidiTrack {
    std::vector<MidiEvent> events;
    // Stays -1 until an end-of-track event is met, which lets the reader tell a missing end from
    // one at tick 0.
    int endTick = -1;
};

struct MidiFile {
    int format = -1;
    int division = 0;
    std::vector<MidiTrack> tracks;
    std::string error;
};

// Reads a big-endian number of up to four bytes; 09 27 C0 gives 600000. Reading past the buffer
// throws from at() instead of returning garbage.
uint32_t Big(const std::vector<uint8_t>& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        value = value << 8 | bytes.at(at + i);
    }
    return value;
}

// Reads back what the writer makes: chunks, delta times, running-status-free channel events and
// meta events; every chunk must end exactly at its end-of-track event.
MidiFile ReadMidi(const std::vector<uint8_t>& bytes) {
    MidiFile file;
    if (bytes.size() < 14 || Big(bytes, 0, 4) != 0x4D546864 || Big(bytes, 4, 4) != 6) {
        file.error = "no MThd header";
        return file;
    }
    file.format = static_cast<int>(Big(bytes, 8, 2));
    const int count = static_cast<int>(Big(bytes, 10, 2));
    file.division = static_cast<int>(Big(bytes, 12, 2));
    size_t at = 14;
    for (int t = 0; t < count; ++t) {
        if (Big(bytes, at, 4) != 0x4D54726B) {
            file.error = "no MTrk";
            return file;
        }
        const size_t end = at + 8 + Big(bytes, at + 4, 4);
        at += 8;
        MidiTrack track;
        int tick = 0;
        while (at < end) {
            uint32_t delta = 0;
            uint8_t byte = 0;
            // Delta times carry seven bits per byte, high part first, and a set top bit means that
            // another byte follows. For example 83 60 is 3 * 128 + 96 = 480 ticks.
            do {
                byte = bytes.at(at++);
                delta = delta << 7 | (byte & 0x7F);
            } while (byte & 0x80);
            tick += static_cast<int>(delta);
            const uint8_t status = bytes.at(at);
            size_t size = 0;
            if (status == 0xFF) {
                // A meta event is FF, a type, a length and that many data bytes, so a tempo event
                // takes 3 + 3 = 6. The length is read as one byte, which suffices for data of up
                // to 127 bytes.
                size = 3 + bytes.at(at + 2);
            } else if ((status & 0xF0) == 0xC0) {
                size = 2;
            } else if (status & 0x80) {
                size = 3;
            } else {
                file.error = "running status";
                return file;
            }
            MidiEvent event{tick, std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + size)};
            at += size;
            if (status == 0xFF && event.bytes[1] == 0x2F) {
                track.endTick = tick;
                if (at != end) {
                    file.error = "bytes after the end of track";
                    return file;
                }
            } else {
                track.events.push_back(event);
            }
        }
        // An event that crosses the chunk's declared length leaves the position beyond the end,
        // which ends the loop but must not pass as a whole track.
        if (at != end || track.endTick < 0) {
            file.error = "a track overruns its length or lacks its end";
            return file;
        }
        file.tracks.push_back(track);
    }
    if (at != bytes.size()) {
        file.error = "bytes after the last track";
    }
    return file;
}

Score Parse(const std::string& text) {
    ScoreParse parsed = ParseScore(text);
    // A fatal assertion cannot be used in a function that returns a value, so a parse failure is
    // recorded here and the test goes on.
    EXPECT_EQ(parsed.error, "");
    return parsed.score;
}

TEST(MidiWriter, WritesAFormatOneFileWithATrackPerInstrument) {
    Score score = Parse("title Tune\ntempo 100\nmeter 3/4\n"
                        "track lead program=73 volume=90 pan=30 reverb=10\nplay C5:4 D5 E5 |\n"
                        "track beat drums\nplay kick:2.\n");
    MidiFile file = ReadMidi(MidiBytes(score, 240));
    ASSERT_EQ(file.error, "");
    EXPECT_EQ(file.format, 1);
    EXPECT_EQ(file.division, kTicksPerQuarter);
    ASSERT_EQ(file.tracks.size(), 3u) << "the conductor and two instruments";

    bool tempoFound = false;
    for (const MidiEvent& event : file.tracks[0].events) {
        if (event.bytes[0] == 0xFF && event.bytes[1] == 0x51) {
            tempoFound = true;
            // The data starts at index 3, after status, type and length: 60,000,000 / 100 =
            // 600000.
            EXPECT_EQ(Big(event.bytes, 3, 3), 600000u) << "microseconds a quarter at 100";
        }
        if (event.bytes[0] == 0xFF && event.bytes[1] == 0x58) {
            EXPECT_EQ(event.bytes[3], 3);
            EXPECT_EQ(event.bytes[4], 2) << "quarter notes: 2 to the power 2";
        }
    }
    EXPECT_TRUE(tempoFound);

    const std::vector<MidiEvent>& lead = file.tracks[1].events;
    auto has = [&](std::vector<uint8_t> bytes) {
        for (const MidiEvent& event : lead) {
            if (event.tick == 0 && event.bytes == bytes) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(has({0xC0, 73}));
    EXPECT_TRUE(has({0xB0, 7, 90}));
    EXPECT_TRUE(has({0xB0, 10, 30}));
    EXPECT_TRUE(has({0xB0, 91, 10}));
    EXPECT_EQ(file.tracks[2].events.back().bytes[0] & 0x0F, 9) << "drums on channel 10";

    for (const MidiTrack& track : file.tracks) {
        // One 3/4 bar is 1440 ticks, so all three tracks end at 1680. Tracks of unequal length
        // would disagree about where the piece ends.
        EXPECT_EQ(track.endTick, score.Length() + 240) << "every track runs to the loop point plus the tail";
    }
}

TEST(MidiWriter, EveryNoteOnHasItsNoteOffBeforeTheKeySoundsAgain) {
    // Gate 1 makes each note end exactly where the next one of the same key starts.
    Score score =
        Parse("track a gate=1\nplay C4:8 C4 C4+E4:4 C4:2 |\ntrack b gate=0.5\nplay G3:2 G3:4. G3:8\n");
    MidiFile file = ReadMidi(MidiBytes(score, 0));
    ASSERT_EQ(file.error, "");
    for (size_t t = 1; t < file.tracks.size(); ++t) {
        SCOPED_TRACE(t);
        std::map<int, int> sounding; // key -> tick of its note-on
        int pairs = 0;
        for (const MidiEvent& event : file.tracks[t].events) {
            const int kind = event.bytes[0] & 0xF0;
            // MIDI also allows a note-on with velocity 0 to end a note. Such an event matches
            // neither branch here, so the key would be reported as left hanging.
            if (kind == 0x90 && event.bytes[2] > 0) {
                EXPECT_EQ(sounding.count(event.bytes[1]), 0u)
                    << "key " << int(event.bytes[1]) << " is already on";
                sounding[event.bytes[1]] = event.tick;
            } else if (kind == 0x80) {
                auto on = sounding.find(event.bytes[1]);
                ASSERT_NE(on, sounding.end()) << "a note-off without a note-on";
                EXPECT_GT(event.tick, on->second);
                sounding.erase(on);
                ++pairs;
            }
        }
        EXPECT_TRUE(sounding.empty()) << "a note left hanging";
        // File track t belongs to score track t - 1, because the conductor comes first.
        EXPECT_EQ(pairs, static_cast<int>(score.tracks[t - 1].notes.size()));
    }
    // Gate 0.5: a half note sounds for a quarter.
    const MidiTrack& b = file.tracks[2];
    ASSERT_GE(b.events.size(), 2u);
    // Three notes make the last six events on and off pairs, so size - 6 is the first note-on. Its
    // half note lasts 960 ticks and the gate cuts it to 480.
    EXPECT_EQ(b.events[b.events.size() - 6].tick, 0);
    EXPECT_EQ(b.events[b.events.size() - 5].tick, kTicksPerQuarter);
}

} // namespace
} // namespace musicgen
