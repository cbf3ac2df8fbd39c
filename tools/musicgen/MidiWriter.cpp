/*
 * Builds the MIDI file in memory: a header, a conductor track, then one track per score track.
 * MidiBytes collects each track as events at absolute ticks, in whatever order is handy, and Chunk
 * sorts them, turns the ticks into distances and puts the length in front.
 */
#include "MidiWriter.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

namespace musicgen {

namespace {

// Writes the lowest `bytes` bytes, the most significant first: 500000 in three bytes is 07 A1 20.
void PutBig(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// Splits the value into groups of seven bits, collected lowest first and written highest first,
// with the top bit set on all but the last. 200 becomes 81 48, and 0 still gives one byte. Five
// groups hold 35 bits, enough for any 32-bit value.
void PutVariable(std::vector<uint8_t>& out, uint32_t value) {
    uint8_t bytes[5];
    int count = 0;
    do {
        bytes[count++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 0) {
        --count;
        out.push_back(static_cast<uint8_t>(bytes[count] | (count > 0 ? 0x80 : 0)));
    }
}

struct Event {
    int tick;
    // Note-offs sort before note-ons at the same tick, so a repeated key is released before it
    // sounds again; set-up events come first of all.
    int order;
    std::vector<uint8_t> bytes;
};

void PutMeta(std::vector<uint8_t>& body, uint8_t type, const std::string& text) {
    body.push_back(0xFF);
    body.push_back(type);
    PutVariable(body, static_cast<uint32_t>(text.size()));
    body.insert(body.end(), text.begin(), text.end());
}

std::vector<uint8_t> Chunk(std::vector<Event> events, int endTick) {
    // The sort is stable, so set-up events sharing tick 0 and order 0 keep the order in which they
    // were added.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return std::tie(a.tick, a.order) < std::tie(b.tick, b.order);
    });
    std::vector<uint8_t> body;
    int now = 0;
    for (const Event& event : events) {
        PutVariable(body, static_cast<uint32_t>(event.tick - now));
        now = event.tick;
        body.insert(body.end(), event.bytes.begin(), event.bytes.end());
    }
    // An event past endTick would make the difference negative, and the cast would turn that into
    // a huge distance.
    PutVariable(body, static_cast<uint32_t>(std::max(0, endTick - now)));
    body.insert(body.end(), {0xFF, 0x2F, 0x00});
    std::vector<uint8_t> chunk = {'M', 'T', 'r', 'k'};
    // The length counts the body alone, without the tag and length field, so the body has to be
    // complete first.
    PutBig(chunk, static_cast<uint32_t>(body.size()), 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

Event Meta(uint8_t type, const std::string& text) {
    Event event{0, 0, {}};
    PutMeta(event.bytes, type, text);
    return event;
}

} // namespace

std::vector<uint8_t> MidiBytes(const Score& score, int tailTicks) {
    const int endTick = score.Length() + std::max(0, tailTicks);
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
    PutBig(out, 6, 4);
    PutBig(out, 1, 2); // format 1: tracks play together
    // The added one is the conductor track.
    PutBig(out, static_cast<uint32_t>(score.tracks.size() + 1), 2);
    PutBig(out, kTicksPerQuarter, 2);

    std::vector<Event> conductor;
    if (!score.title.empty()) {
        conductor.push_back(Meta(0x03, score.title));
    }
    // A tempo of 120 gives 500000 microseconds. The parser's lowest tempo, 20, gives 3000000,
    // which still fits the three bytes written below.
    const uint32_t microsPerQuarter = static_cast<uint32_t>(std::lround(60000000.0 / score.tempo));
    Event tempo{0, 0, {0xFF, 0x51, 0x03}};
    PutBig(tempo.bytes, microsPerQuarter, 3);
    conductor.push_back(tempo);
    // The format stores the beat unit as a power of two: 2 is stored as 1, 4 as 2 and 8 as 3.
    const uint8_t unitPower = static_cast<uint8_t>(score.beatUnit == 2 ? 1 : score.beatUnit == 4 ? 2 : 3);
    conductor.push_back(
        Event{0, 0, {0xFF, 0x58, 0x04, static_cast<uint8_t>(score.beatsPerBar), unitPower, 24, 8}});
    std::vector<uint8_t> chunk = Chunk(conductor, endTick);
    out.insert(out.end(), chunk.begin(), chunk.end());

    for (const Track& track : score.tracks) {
        const uint8_t channel = static_cast<uint8_t>(track.channel);
        std::vector<Event> events;
        events.push_back(Meta(0x03, track.name));
        auto control = [&](uint8_t number, int value) {
            events.push_back(
                Event{0, 0, {static_cast<uint8_t>(0xB0 | channel), number, static_cast<uint8_t>(value)}});
        };
        events.push_back(
            Event{0, 0, {static_cast<uint8_t>(0xC0 | channel), static_cast<uint8_t>(track.program)}});
        control(7, track.volume);
        control(10, track.pan);
        control(91, track.reverb);
        control(93, track.chorus);
        for (const Note& note : track.notes) {
            // The gate shortens what is heard, not the distance to the next note: 480 ticks at
            // gate 0.9 sound for 432. At least one tick keeps the note-off after its note-on.
            const int sounding = std::max(1, static_cast<int>(std::lround(note.length * track.gate)));
            const uint8_t key = static_cast<uint8_t>(note.key);
            events.push_back(
                Event{note.start,
                      2,
                      {static_cast<uint8_t>(0x90 | channel), key, static_cast<uint8_t>(note.velocity)}});
            events.push_back(Event{note.start + sounding, 1, {static_cast<uint8_t>(0x80 | channel), key, 0}});
        }
        chunk = Chunk(events, endTick);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

} // namespace musicgen
