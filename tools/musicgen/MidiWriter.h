#pragma once

#include "Score.h"

#include <cstdint>
#include <vector>

namespace musicgen {

// A Standard MIDI file (format 1, kTicksPerQuarter ticks a quarter): a conductor track with the
// title, tempo and meter, then one track per instrument with its program, volume, pan, reverb and
// chorus and its notes. Every track ends `tailTicks` after the piece's length, so that a renderer
// keeps sounding the notes that ring past the loop point.
std::vector<uint8_t> MidiBytes(const Score& score, int tailTicks);

} // namespace musicgen
