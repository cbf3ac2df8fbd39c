#pragma once

#include <array>

namespace zintra::platform {

// The cursor shapes the window layer can show. Hand and Dragging are the game's own 32 x 32
// hands; the rest are the desktop's.
enum class CursorShape {
    Arrow,
    Hand,
    Dragging,
    IBeam,
    NotAllowed,
    Move,
    SizeNeSw,
    SizeNs,
    SizeNwSe,
    SizeWe,
    Hidden,
};

// The mouse cursors of the main window, made once at start-up and freed with the set. Owned by the
// application; used on the main thread only.
class CursorSet {
public:
    CursorSet() = default;
    ~CursorSet();
    CursorSet(const CursorSet&) = delete;
    CursorSet& operator=(const CursorSet&) = delete;

    void Show(CursorShape shape);
    // Shows or hides the pointer without changing its shape (a colour cursor set elsewhere stays).
    void ShowPointer(bool visible);

    // The masks of the two made hands: rows of 32 pixels, bit 31 the leftmost; a pixel is drawn
    // where `mask` has it, black where `ink` has it too and white otherwise.
    struct Bitmap {
        std::array<unsigned, 32> ink{};
        std::array<unsigned, 32> mask{};
        int hotX = 0;
        int hotY = 0;
    };
    static Bitmap HandBitmap();
    static Bitmap DraggingBitmap();

private:
    static constexpr int kShapeCount = static_cast<int>(CursorShape::Hidden);
    std::array<void*, kShapeCount> cursors_{};
};

} // namespace zintra::platform
