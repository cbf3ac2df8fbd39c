/*
 * Draws the effect pictures shown over and beside the board, each on a fresh canvas handed back to
 * the caller. Two helpers blend pixel by pixel: Glow lays down a round falloff and Rays a star of
 * tapering spikes. The drawing functions stack these with circles and lines from back to front, so
 * reordering the calls changes what stays visible.
 */
#include "PlayArt.h"

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {

const Rgba kCoral = Hex(0xD9483B);
const Rgba kGold = Hex(0xF6C445);

constexpr float kPi = 3.14159265f;

// A soft disc: full colour at the centre falling to nothing at the radius.
void Glow(Canvas& canvas, float cx, float cy, float radius, Rgba colour, float power) {
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
            // Past the rim 1 - d turns negative, and pow of a negative base with a fractional
            // power is not a number. Inside, a power of 2 leaves a quarter of the strength halfway
            // out.
            if (d < 1) {
                canvas.Blend(x, y, colour, std::pow(1 - d, power));
            }
        }
    }
}

// Rays from the centre that taper to points: `count` of them, the first pointing up.
void Rays(Canvas& canvas, float cx, float cy, int count, float length, float width, Rgba colour,
          float turn = 0) {
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            float dx = x + 0.5f - cx;
            float dy = y + 0.5f - cy;
            // Only the strongest ray counts for a pixel, so rays that overlap near the centre are
            // blended once instead of building up.
            float best = 0;
            for (int k = 0; k < count; ++k) {
                float angle = turn + 2 * kPi * static_cast<float>(k) / static_cast<float>(count);
                // Along and across the ray.
                float along = dx * std::sin(angle) - dy * std::cos(angle);
                float across = std::fabs(dx * std::cos(angle) + dy * std::sin(angle));
                if (along < 0 || along > length) {
                    continue;
                }
                float half = width * 0.5f * (1 - along / length);
                // The half pixel makes a one-pixel soft edge: a pixel centre exactly on the ray's
                // side gets 0.5, and one half a pixel further in gets 1.
                best = std::max(best, std::clamp(half - across + 0.5f, 0.0f, 1.0f));
            }
            canvas.Blend(x, y, colour, best);
        }
    }
}

} // namespace

Canvas DrawTileMiss(const BoardGeometry& board) {
    int t = board.tile;
    Canvas canvas(t, t);
    // The lower limits keep small tiles legible: the inset stops shrinking below 36 pixels, the
    // ring below 28 and the pen below 22.
    float inset = std::max(1.5f, t / 24.0f);
    float s = t - 2 * inset;
    float ring = std::max(2.0f, t / 14.0f);
    canvas.RoundRect(inset, inset, s, s, t / 8.0f, kCoral, ring);
    // A cross with a pale edge so it reads on the dark dug tile.
    float a = s * 0.26f;
    float c = t * 0.5f;
    float pen = std::max(2.0f, t / 11.0f);
    // Both strokes of the wide pale pass come before the coral ones; otherwise the second pale
    // stroke would cut across the coral where they cross.
    for (const auto& [width, colour] : {std::pair{pen + 2.5f, Hex(0xFFF6E6, 0.9f)}, std::pair{pen, kCoral}}) {
        canvas.Line(c - a, c - a, c + a, c + a, width, colour);
        canvas.Line(c - a, c + a, c + a, c - a, width, colour);
    }
    return canvas;
}

Canvas DrawTrailOrb(TrailKind kind) {
    Canvas canvas(kTrailSize, kTrailSize);
    float c = kTrailSize * 0.5f;
    bool reveal = kind == TrailKind::Reveal;
    Glow(canvas, c, c, c, reveal ? Hex(0xF6C445, 0.8f) : Hex(0xE5654B, 0.8f), 2.2f);
    canvas.Circle(c, c, kTrailSize * 0.2f, reveal ? Hex(0xFFE45C) : Hex(0xF29E4C));
    canvas.Circle(c, c, kTrailSize * 0.12f, Hex(0xFFFBF2));
    return canvas;
}

Canvas DrawSparkle() {
    Canvas canvas(kSparkleSize, kSparkleSize);
    float c = kSparkleSize * 0.5f;
    float width = kSparkleSize * 0.22f;
    Glow(canvas, c, c, c * 0.75f, Hex(0xF6C445, 0.45f), 2.0f);
    // Gold points with a warm edge, so they show on the paper as well as on the dark tiles.
    Rays(canvas, c, c, 4, c - 0.5f, width + 2.4f, Hex(0xB8762A, 0.9f));
    // Narrower and 1.5 pixels shorter than the rays beneath, so their darker gold remains as a
    // rim.
    Rays(canvas, c, c, 4, c - 2.0f, width, Hex(0xFFE45C));
    Rays(canvas, c, c, 4, c * 0.45f, kSparkleSize * 0.12f, Hex(0xFFF6E6), kPi / 4);
    canvas.Circle(c, c, 2.6f, Hex(0xFFFFFF));
    return canvas;
}

Canvas DrawBulbGlow() {
    Canvas canvas(kBulbGlowSize, kBulbGlowSize);
    float c = kBulbGlowSize * 0.5f;
    Glow(canvas, c, c, c, Hex(0xFFE08A, 0.75f), 1.6f);
    Rays(canvas, c, c, 12, c * 0.95f, 7, Hex(0xFFF1B8, 0.35f));
    return canvas;
}

Canvas DrawBurst() {
    Canvas canvas(kBurstSize, kBurstSize);
    float c = kBurstSize * 0.5f;
    Glow(canvas, c, c, c, Hex(0xF29E4C, 0.7f), 1.4f);
    Rays(canvas, c, c, 10, c * 0.98f, 22, Hex(0xE5654B, 0.85f));
    // The turn of pi / 10 is half the spacing of ten rays, which puts these in the gaps between
    // the coral ones.
    Rays(canvas, c, c, 10, c * 0.7f, 14, kGold, kPi / 10);
    Glow(canvas, c, c, c * 0.45f, Hex(0xFFF6E6), 1.2f);
    return canvas;
}

} // namespace artgen
