/*
 * Holds the draw calls of a frame and compares them with the frame before to find the rectangles
 * that must be drawn again. After Begin, AddDraw and AddClear keep each visible call and cut it
 * into hashed pieces with pixel bounds: one per triangle, line strip or clear. End looks for the
 * pieces that only one of the two frames has, merges their bounds into a few rectangles and keeps
 * the new pieces for the next comparison. Abandon drops that history instead. The held calls stay
 * until the next Begin.
 */
#include "gfx/FrameRecorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zintra {

namespace {

// Rectangles closer than this are drawn as one: a pass costs more than the few pixels between them.
constexpr int kMergeGap = 8;

// Folds words into one value in which their order counts. Pieces are compared by this value alone,
// so anything that can change a piece's pixels has to be added, or the change goes unnoticed.
class Hasher {
public:
    void Add(uint64_t word) {
        h_ = (h_ ^ word) * 0x9E3779B97F4A7C15ull;
        h_ ^= h_ >> 32;
    }
    void Add(const void* pointer) { Add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer))); }
    void AddFloat(float value) {
        uint32_t bits = 0;
        // Takes the exact bits, so 0.0 and -0.0 count as different; that costs at most a needless
        // redraw.
        std::memcpy(&bits, &value, sizeof bits);
        Add(bits);
    }
    void AddVertex(const Vertex& v) {
        static_assert(sizeof(Vertex) == 32, "a vertex hashes as four words");
        uint64_t words[4];
        std::memcpy(words, &v, sizeof words);
        for (uint64_t word : words) {
            Add(word);
        }
    }
    uint64_t Value() const { return h_; }

private:
    uint64_t h_ = 0xCBF29CE484222325ull;
};

} // namespace

IRect IntersectRects(const IRect& a, const IRect& b) {
    int left = std::max(a.x, b.x);
    int top = std::max(a.y, b.y);
    int right = std::min(a.x + a.width, b.x + b.width);
    int bottom = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that merely touch share no pixel and give an empty result.
    if (right <= left || bottom <= top) {
        return {};
    }
    return {left, top, right - left, bottom - top};
}

namespace {

IRect Union(const IRect& a, const IRect& b) {
    // An empty rectangle is left out, as its position would otherwise stretch the result, for
    // example to the origin.
    if (a.IsEmpty()) {
        return b;
    }
    if (b.IsEmpty()) {
        return a;
    }
    int left = std::min(a.x, b.x);
    int top = std::min(a.y, b.y);
    int right = std::max(a.x + a.width, b.x + b.width);
    int bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

bool Near(const IRect& a, const IRect& b, int gap) {
    // The comparison is strict: with a gap of 8, columns 0 to 9 are near a rectangle starting at x
    // = 17 but not one starting at 18.
    return a.x < b.x + b.width + gap && b.x < a.x + a.width + gap && a.y < b.y + b.height + gap &&
           b.y < a.y + a.height + gap;
}

long long Area(const IRect& r) {
    return static_cast<long long>(r.width) * r.height;
}

// Merges every pair of near rectangles until none is left.
void MergeNear(std::vector<IRect>& rects) {
    bool merged = true;
    while (merged) {
        // A merged rectangle is larger and may now be near one that was passed before, so the
        // search starts again from the front after each merge.
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i) {
            for (size_t j = i + 1; j < rects.size(); ++j) {
                if (Near(rects[i], rects[j], kMergeGap)) {
                    rects[i] = Union(rects[i], rects[j]);
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
        }
    }
}

} // namespace

// Adds the rectangles one at a time and keeps the list within the limit as it grows; a limit of 0
// counts as 1. With limit 2 and 10 x 10 squares at x = 0, 30 and 100 in one row, joining the first
// two adds 200 pixels and the other pairs 600 and 900, so the first two are joined.
std::vector<IRect> MergeDamage(std::vector<IRect> rects, size_t limit) {
    std::vector<IRect> out;
    for (const IRect& r : rects) {
        if (r.IsEmpty()) {
            continue;
        }
        out.push_back(r);
        MergeNear(out);
        while (out.size() > std::max<size_t>(limit, 1)) {
            // The pair whose union adds the least area goes together.
            size_t bestI = 0;
            size_t bestJ = 1;
            // The value -1 means no pair was measured yet. Real growth is never negative, because
            // MergeNear has left no overlapping rectangles.
            long long bestGrowth = -1;
            for (size_t i = 0; i < out.size(); ++i) {
                for (size_t j = i + 1; j < out.size(); ++j) {
                    long long growth = Area(Union(out[i], out[j])) - Area(out[i]) - Area(out[j]);
                    if (bestGrowth < 0 || growth < bestGrowth) {
                        bestGrowth = growth;
                        bestI = i;
                        bestJ = j;
                    }
                }
            }
            out[bestI] = Union(out[bestI], out[bestJ]);
            out.erase(out.begin() + static_cast<std::ptrdiff_t>(bestJ));
            MergeNear(out);
        }
    }
    return out;
}

void FrameRecorder::Begin(int width, int height) {
    // Pieces of a target of another size can't be compared with the new ones, so End will then
    // report the whole target.
    if (width != width_ || height != height_) {
        historyValid_ = false;
    }
    width_ = width;
    height_ = height;
    calls_.clear();
    pieces_.clear();
    recording_ = true;
}

// Gives the pixel rectangle that surely covers the corners once drawn. Where the projection can't
// be trusted to give finite bounds, it falls back to the whole target, because bounds that are too
// large cost time while bounds that are too small leave old pixels behind.
IRect FrameRecorder::TriangleBounds(const DrawState& state, const Vertex* const corners[], int count) const {
    // The device's projection looks at the plane z = 0 from 2 * width in front of it; (x, y) on that
    // plane is the pixel itself.
    const float eye = 2.0f * static_cast<float>(width_);
    float minX = 0;
    float minY = 0;
    float maxX = 0;
    float maxY = 0;
    for (int i = 0; i < count; ++i) {
        float x = corners[i]->x;
        float y = corners[i]->y;
        float z = corners[i]->z;
        if (state.hasTransform) {
            // The corner is a row vector multiplied from the left, so row 3 of the matrix holds
            // the translation.
            const auto& m = state.transform.m;
            float tx = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
            float ty = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
            float tz = x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2];
            float tw = x * m[0][3] + y * m[1][3] + z * m[2][3] + m[3][3];
            // Written as a negated comparison so that NaN also ends up here.
            if (!(tw > 1e-6f)) {
                return WholeTarget();
            }
            x = tx / tw;
            y = ty / tw;
            z = tz / tw;
        }
        if (z != 0) {
            float depth = z + eye;
            if (!(depth > 1.0f)) {
                return WholeTarget(); // at or behind the eye: cut by the near plane
            }
            // Depth pulls a point towards the centre of the target: at width 800 the eye distance
            // is 1600, and a point with x = 0 and z = 1600 lands at 1600 * 400 / 3200 = 200,
            // halfway to 400.
            x = (eye * x + z * static_cast<float>(width_) / 2) / depth;
            y = (eye * y + z * static_cast<float>(height_) / 2) / depth;
        }
        if (!std::isfinite(x) || !std::isfinite(y)) {
            return WholeTarget();
        }
        if (i == 0) {
            minX = maxX = x;
            minY = maxY = y;
        } else {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    // A pixel or two of margin for rounding and line width; far-off values are cut to the target first.
    const float limit = 4.0f * static_cast<float>(std::max(width_, height_)) + 16.0f;
    // Converting a float outside the range of int is undefined, so huge values are cut first. The
    // limit lies well outside the target, so the cut doesn't change the visible part.
    auto clamp = [limit](float v) { return std::clamp(v, -limit, limit); };
    int left = static_cast<int>(std::floor(clamp(minX))) - 2;
    int top = static_cast<int>(std::floor(clamp(minY))) - 2;
    int right = static_cast<int>(std::ceil(clamp(maxX))) + 2;
    int bottom = static_cast<int>(std::ceil(clamp(maxY))) + 2;
    return IntersectRects({left, top, right - left, bottom - top}, WholeTarget());
}

void FrameRecorder::AddDraw(const DrawState& state, ImageSurface* image, uint64_t imageStamp,
                            ImageSurface* second, uint64_t secondStamp, const std::optional<IRect>& scissor,
                            Primitive primitive, std::span<const Vertex> vertices,
                            std::span<const uint32_t> indices, bool exact) {
    // Collects what all pieces of the call have in common; each piece then adds its own vertices
    // to a copy.
    Hasher call;
    call.Add(static_cast<uint64_t>(state.mode));
    call.Add(static_cast<uint64_t>(state.stencilTest));
    call.Add(static_cast<uint64_t>(state.cull) << 1 | static_cast<uint64_t>(state.wrap));
    call.Add(state.shader);
    call.Add(static_cast<uint64_t>(state.hasTransform));
    if (state.hasTransform) {
        for (const auto& row : state.transform.m) {
            for (float value : row) {
                call.AddFloat(value);
            }
        }
    }
    call.Add(image);
    // The pointer stays the same when an image is redrawn, so the stamp has to make the
    // difference.
    call.Add(imageStamp);
    call.Add(second);
    call.Add(secondStamp);
    call.Add(static_cast<uint64_t>(scissor.has_value()));
    if (scissor) {
        // Going through uint32_t first keeps a negative x or y from spreading sign bits over the
        // other half of the word.
        call.Add(static_cast<uint64_t>(static_cast<uint32_t>(scissor->x)) << 32 |
                 static_cast<uint32_t>(scissor->y));
        call.Add(static_cast<uint64_t>(static_cast<uint32_t>(scissor->width)) << 32 |
                 static_cast<uint32_t>(scissor->height));
    }
    call.Add(static_cast<uint64_t>(primitive));
    call.Add(static_cast<uint64_t>(exact));

    const IRect area = scissor ? IntersectRects(*scissor, WholeTarget()) : WholeTarget();
    IRect bounds;
    // The hasher is passed by value, so every piece starts from the common part and its hash
    // doesn't depend on the pieces before it.
    auto addPiece = [&](Hasher hasher, const Vertex* const corners[], int count) {
        for (int i = 0; i < count; ++i) {
            hasher.AddVertex(*corners[i]);
        }
        IRect piece = IntersectRects(TriangleBounds(state, corners, count), area);
        // A piece that reaches no pixel changes none.
        if (!piece.IsEmpty()) {
            pieces_.push_back({hasher.Value(), piece});
            bounds = Union(bounds, piece);
        }
    };
    if (primitive == Primitive::Triangles) {
        // Leftover vertices or indices that don't fill a triangle are dropped: 7 count as 6.
        size_t count = indices.empty() ? vertices.size() / 3 * 3 : indices.size() / 3 * 3;
        for (size_t t = 0; t < count; t += 3) {
            const Vertex* corners[3];
            for (size_t k = 0; k < 3; ++k) {
                size_t index = indices.empty() ? t + k : indices[t + k];
                if (index >= vertices.size()) {
                    return; // the device refuses such a draw too
                }
                corners[k] = &vertices[index];
            }
            addPiece(call, corners, 3);
        }
    } else {
        // A strip is a single piece, so moving one of its points damages the bounds of the whole
        // strip.
        std::vector<const Vertex*> corners;
        corners.reserve(vertices.size());
        for (const Vertex& v : vertices) {
            corners.push_back(&v);
        }
        addPiece(call, corners.data(), static_cast<int>(corners.size()));
    }
    // No piece reaches a pixel inside the scissor, so the call isn't held at all.
    if (bounds.IsEmpty()) {
        return;
    }
    Call& held = calls_.emplace_back();
    held.state = state;
    held.image = image;
    held.second = second;
    held.scissor = scissor;
    held.primitive = primitive;
    held.exact = exact;
    // The spans belong to the caller, so their contents are copied for use after this call.
    held.vertices.assign(vertices.begin(), vertices.end());
    held.indices.assign(indices.begin(), indices.end());
    held.bounds = bounds;
}

void FrameRecorder::AddClear(const IRect& rect, uint32_t argb) {
    // The cut rectangle is what gets hashed, so clears that differ only outside the target count
    // as equal.
    IRect bounds = IntersectRects(rect, WholeTarget());
    if (bounds.IsEmpty()) {
        return;
    }
    Hasher hasher;
    hasher.Add(0xC1EA2ull);
    hasher.Add(argb);
    hasher.Add(static_cast<uint64_t>(static_cast<uint32_t>(bounds.x)) << 32 |
               static_cast<uint32_t>(bounds.y));
    hasher.Add(static_cast<uint64_t>(static_cast<uint32_t>(bounds.width)) << 32 |
               static_cast<uint32_t>(bounds.height));
    pieces_.push_back({hasher.Value(), bounds});
    Call& held = calls_.emplace_back();
    held.clear = true;
    held.argb = argb;
    held.bounds = bounds;
}

// Tells whether a held call draws from the image, as its first or second one.
bool FrameRecorder::Reads(const ImageSurface* image) const {
    return std::any_of(calls_.begin(), calls_.end(),
                       [image](const Call& c) { return c.image == image || c.second == image; });
}

// Finds the fewest pieces to remove from the last frame and add to this one, keeping the order,
// since overlapping pieces look different when drawn in another order. The indices refer to
// lastPieces_ and pieces_ and come out from back to front. False means more than kMaxEdits
// changes, with nothing added to the lists. For A B C against A X C each list gets index 1.
bool FrameRecorder::UnsharedPieces(std::vector<size_t>& oldOnes, std::vector<size_t>& newOnes) const {
    const std::vector<Piece>& a = lastPieces_;
    const std::vector<Piece>& b = pieces_;
    size_t start = 0;
    // Equal pieces at the front and back are cut off first, so the search covers just the stretch
    // that changed.
    while (start < a.size() && start < b.size() && a[start].hash == b[start].hash) {
        ++start;
    }
    size_t endA = a.size();
    size_t endB = b.size();
    while (endA > start && endB > start && a[endA - 1].hash == b[endB - 1].hash) {
        --endA;
        --endB;
    }
    const int n = static_cast<int>(endA - start);
    const int m = static_cast<int>(endB - start);
    auto same = [&](int x, int y) { return a[start + x].hash == b[start + y].hash; };
    // Myers' greedy search for the shortest edit script; v[k] is the furthest x on diagonal k = x - y.
    const int limit = std::min(n + m, kMaxEdits);
    // Moves diagonal k to a valid array position. The spare slot at each end lets the outermost
    // diagonals look at a neighbour: limit 3 gives offset 4 and nine entries.
    const int offset = limit + 1;
    std::vector<int> v(static_cast<size_t>(2 * offset + 1), 0);
    std::vector<std::vector<int>> trace;
    int found = -1;
    for (int d = 0; d <= limit && found < 0; ++d) {
        // The diagonals -d..d as they were before step d, for walking back.
        trace.emplace_back(v.begin() + (offset - d), v.begin() + (offset + d + 1));
        // After d edits only diagonals with the parity of d can be reached, hence the step of 2.
        for (int k = -d; k <= d; k += 2) {
            // Coming from k + 1 keeps x and takes a new piece; coming from k - 1 moves x on and
            // drops an old one. The neighbour that got further wins.
            int x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1])) ? v[offset + k + 1]
                                                                                   : v[offset + k - 1] + 1;
            int y = x - k;
            while (x < n && y < m && same(x, y)) {
                ++x;
                ++y;
            }
            v[offset + k] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
    }
    if (found < 0) {
        return false;
    }
    int x = n;
    int y = m;
    // Walks back from the end, one edit per step. The runs of equal pieces in between need no
    // handling, since the position jumps to where the step before ended.
    for (int d = found; d > 0; --d) {
        const std::vector<int>& before = trace[static_cast<size_t>(d)];
        auto at = [&](int k) { return before[static_cast<size_t>(k + d)]; };
        int k = x - y;
        // Must make the same choice as the forward search, or the walk would leave the path that
        // was found.
        bool inserted = k == -d || (k != d && at(k - 1) < at(k + 1));
        int previousK = inserted ? k + 1 : k - 1;
        int previousX = at(previousK);
        int previousY = previousX - previousK;
        if (inserted) {
            newOnes.push_back(start + static_cast<size_t>(previousY));
        } else {
            oldOnes.push_back(start + static_cast<size_t>(previousX));
        }
        x = previousX;
        y = previousY;
    }
    return true;
}

std::vector<IRect> FrameRecorder::End() {
    recording_ = false;
    std::vector<IRect> damage;
    std::vector<size_t> oldOnes;
    std::vector<size_t> newOnes;
    // Without a comparable last frame, or with too many differences, everything is drawn again.
    if (!historyValid_ || !UnsharedPieces(oldOnes, newOnes)) {
        damage.push_back(WholeTarget());
    } else {
        std::vector<IRect> rects;
        rects.reserve(oldOnes.size() + newOnes.size());
        for (size_t i : oldOnes) {
            // Both bounds are needed: when something moves, the old place must be uncovered and
            // the new one drawn. Two equal frames leave the list empty.
            rects.push_back(lastPieces_[i].bounds);
        }
        for (size_t i : newOnes) {
            rects.push_back(pieces_[i].bounds);
        }
        damage = MergeDamage(std::move(rects), kMaxDamageRects);
    }
    // This frame becomes the history for the next; pieces_ receives the older list, which is then
    // cleared.
    lastPieces_.swap(pieces_);
    pieces_.clear();
    historyValid_ = true;
    return damage;
}

// Ends the frame without keeping it for comparison, so the next End reports the whole target as
// well.
std::vector<IRect> FrameRecorder::Abandon() {
    recording_ = false;
    pieces_.clear();
    lastPieces_.clear();
    historyValid_ = false;
    return {WholeTarget()};
}

} // namespace zintra
