#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/DeviceTexture.h"
#include "core/DrawState.h"
#include "core/Rect.h"
#include "core/Vertex.h"

namespace zintra {

class ImageSurface;

// The draws of one frame into the draw buffer, held back until the frame is complete, and the
// parts of the picture that differ from the last frame's.
//
// Every draw is cut into primitives (a triangle, a line strip, a cleared rectangle), each with a
// hash of everything that decides its pixels (vertices, draw state, source images and their
// content stamps, scissor) and the target rectangle it can touch. A pixel outside every primitive
// that the two frames do not share sees the same operations in the same order in both, so it
// keeps its value: only the rectangles of the unshared primitives need drawing again. The frames
// are compared as sequences (an edit script), so that one draw more or less does not shift all
// the draws after it.
//
// Owned by the render device, which records into it and replays the calls; pure bookkeeping, no
// device calls.
class FrameRecorder {
public:
    // One held-back device call: a draw, or a clear of `bounds` to `argb` when `clear` is set.
    struct Call {
        bool clear = false;
        uint32_t argb = 0;
        DrawState state;
        // Borrowed; they outlive the frame (the device flushes the recording before either goes).
        ImageSurface* image = nullptr;
        ImageSurface* second = nullptr;
        std::optional<IRect> scissor;
        Primitive primitive = Primitive::Triangles;
        bool exact = false;
        std::vector<Vertex> vertices;
        std::vector<uint32_t> indices;
        // Where the call can touch the target; empty when nowhere.
        IRect bounds;
    };

    // More rectangles than this are merged: each costs a pass over the calls that reach it.
    static constexpr size_t kMaxDamageRects = 8;
    // Frames further apart than this many edits are simply drawn whole.
    static constexpr int kMaxEdits = 1500;

    // Starts a frame on a target of the given size.
    void Begin(int width, int height);
    bool IsRecording() const { return recording_; }
    // Image stamps say which content a source had when the call was recorded (ImageSurface::Stamp).
    void AddDraw(const DrawState& state, ImageSurface* image, uint64_t imageStamp, ImageSurface* second,
                 uint64_t secondStamp, const std::optional<IRect>& scissor, Primitive primitive,
                 std::span<const Vertex> vertices, std::span<const uint32_t> indices, bool exact);
    void AddClear(const IRect& rect, uint32_t argb);
    // Whether a held-back call reads the image.
    bool Reads(const ImageSurface* image) const;
    const std::vector<Call>& Calls() const { return calls_; }
    // After replaying: the calls and the images they borrow are let go.
    void DropCalls() { calls_.clear(); }

    // Ends the frame: the disjoint rectangles to draw again, none when the picture is unchanged and
    // the whole target when there is no earlier frame to compare with. The calls stay until the next
    // Begin, for replaying.
    std::vector<IRect> End();
    // Ends the frame with the whole target to draw (the calls could not be held back to the end),
    // and forgets it as a frame to compare with.
    std::vector<IRect> Abandon();
    // The target's pixels no longer follow the recorded frames (drawn into outside a frame, made
    // again): the next frame is drawn whole.
    void Forget() { historyValid_ = false; }

private:
    struct Piece {
        uint64_t hash;
        IRect bounds;
    };

    IRect WholeTarget() const { return {0, 0, width_, height_}; }
    IRect TriangleBounds(const DrawState& state, const Vertex* const corners[], int count) const;
    // The indices of the last frame's and this frame's pieces that the two do not share; false when
    // they differ in more than kMaxEdits.
    bool UnsharedPieces(std::vector<size_t>& oldOnes, std::vector<size_t>& newOnes) const;

    bool recording_ = false;
    bool historyValid_ = false;
    int width_ = 0;
    int height_ = 0;
    std::vector<Call> calls_;
    std::vector<Piece> pieces_;
    std::vector<Piece> lastPieces_;
};

// The common part of two rectangles; empty (all zero) when they do not meet.
IRect IntersectRects(const IRect& a, const IRect& b);

// Merges rectangles into at most `limit` disjoint ones that cover them all.
std::vector<IRect> MergeDamage(std::vector<IRect> rects, size_t limit);

} // namespace zintra
