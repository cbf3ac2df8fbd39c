#pragma once

#include "BoardGeometry.h"
#include "Canvas.h"

namespace artgen {

// The art the play widgets' scripts show over and beside the board: mistake overlays, the trails
// that fly to the meters, sparkles, the glow of a lit hint bulb and the burst of a lost puzzle.
// Glows are straight-alpha colour falling off smoothly from the centre; everything is drawn in the
// normal way, since adding light to the warm paper only bleaches it.

// A tile-sized coral cross and frame laid over a filled tile the player marked as empty.
Canvas DrawTileMiss(const BoardGeometry& board);

// The token of a trail: a bright core in a soft halo.
enum class TrailKind { Reveal, Mistake };
inline constexpr int kTrailSize = 36;
Canvas DrawTrailOrb(TrailKind kind);

// A four-pointed twinkle with a small halo, for trails, lit bulbs and new puzzles.
inline constexpr int kSparkleSize = 32;
Canvas DrawSparkle();

// The halo behind a lit hint bulb.
inline constexpr int kBulbGlowSize = 96;
Canvas DrawBulbGlow();

// The burst over the mistake meter when the last chance is gone: a flash inside a jagged ring.
inline constexpr int kBurstSize = 160;
Canvas DrawBurst();

} // namespace artgen
