/*
 * Supplies the mouse pointer shapes, two hands drawn in code and the rest from the system. Show
 * creates a cursor the first time its shape is wanted and keeps it in cursors_ until the
 * destructor frees it. A hand starts as a list of boxes, which DrawHand turns into two 32 x 32 bit
 * planes and MakeCursor repacks into the bytes SDL expects.
 */
#include "platform/Cursors.h"

#include <SDL.h>

namespace zintra::platform {

namespace {

// Both ends are included on each axis: {10, 4, 12, 17} covers 3 columns and 14 rows.
struct Box {
    int left;
    int top;
    int right; // inclusive
    int bottom;
};

// A hand drawn as white boxes (palm, fingers, thumb) with a black outline around their union.
CursorSet::Bitmap DrawHand(std::initializer_list<Box> boxes, int hotX, int hotY) {
    // The boxes are written without a bounds check, so their coordinates must stay within 0..31.
    bool fill[32][32] = {};
    for (const Box& box : boxes) {
        for (int y = box.top; y <= box.bottom; ++y) {
            for (int x = box.left; x <= box.right; ++x) {
                fill[y][x] = true;
            }
        }
    }
    // Counts pixels outside the grid as empty, so the neighbour tests below can run on the border
    // too.
    auto filled = [&](int x, int y) { return x >= 0 && x < 32 && y >= 0 && y < 32 && fill[y][x]; };
    CursorSet::Bitmap bitmap;
    bitmap.hotX = hotX;
    bitmap.hotY = hotY;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The leftmost pixel is the highest bit: x = 0 gives bit 31 and x = 10 gives bit 21.
            unsigned bit = 1u << (31 - x);
            // An edge pixel is empty itself but touches a filled one, diagonals included. The
            // outline thus lies around the boxes, and none appears where they overlap or adjoin.
            bool edge = !fill[y][x] && (filled(x - 1, y) || filled(x + 1, y) || filled(x, y - 1) ||
                                        filled(x, y + 1) || filled(x - 1, y - 1) || filled(x + 1, y + 1) ||
                                        filled(x - 1, y + 1) || filled(x + 1, y - 1));
            if (fill[y][x] || edge) {
                bitmap.mask[y] |= bit;
            }
            if (edge) {
                bitmap.ink[y] |= bit;
            }
        }
    }
    return bitmap;
}

SDL_Cursor* MakeCursor(const CursorSet::Bitmap& bitmap) {
    Uint8 data[32 * 4];
    Uint8 mask[32 * 4];
    for (int y = 0; y < 32; ++y) {
        for (int byte = 0; byte < 4; ++byte) {
            // Cuts each row into four bytes from the left, highest bit first. Pixel 10 is bit 21
            // of the row and becomes 0x20 in byte 1. SDL shows a pixel black when both planes are
            // set, white when only the mask is, and transparent when neither is.
            data[y * 4 + byte] = static_cast<Uint8>(bitmap.ink[y] >> (24 - 8 * byte));
            mask[y * 4 + byte] = static_cast<Uint8>(bitmap.mask[y] >> (24 - 8 * byte));
        }
    }
    return SDL_CreateCursor(data, mask, 32, 32, bitmap.hotX, bitmap.hotY);
}

SDL_SystemCursor SystemShape(CursorShape shape) {
    switch (shape) {
        case CursorShape::IBeam:
            return SDL_SYSTEM_CURSOR_IBEAM;
        case CursorShape::NotAllowed:
            return SDL_SYSTEM_CURSOR_NO;
        case CursorShape::Move:
            return SDL_SYSTEM_CURSOR_SIZEALL;
        case CursorShape::SizeNeSw:
            return SDL_SYSTEM_CURSOR_SIZENESW;
        case CursorShape::SizeNs:
            return SDL_SYSTEM_CURSOR_SIZENS;
        case CursorShape::SizeNwSe:
            return SDL_SYSTEM_CURSOR_SIZENWSE;
        case CursorShape::SizeWe:
            return SDL_SYSTEM_CURSOR_SIZEWE;
        // Hand, Dragging and Hidden do not get this far, since Show handles them itself.
        default:
            return SDL_SYSTEM_CURSOR_ARROW;
    }
}

} // namespace

CursorSet::Bitmap CursorSet::HandBitmap() {
    // A pointing hand: the index finger's tip is the hot spot.
    return DrawHand({{10, 4, 12, 17},  // index finger
                     {13, 10, 15, 17}, // middle finger
                     {16, 11, 18, 17}, // ring finger
                     {19, 12, 21, 18}, // little finger
                     {5, 14, 9, 18},   // thumb
                     {7, 17, 21, 24},  // palm
                     {9, 25, 20, 27}}, // wrist
                    11, 4);
}

CursorSet::Bitmap CursorSet::DraggingBitmap() {
    // A closed hand holding something: the middle of the knuckles is the hot spot.
    return DrawHand({{9, 9, 11, 14}, // knuckles
                     {12, 8, 14, 14},
                     {15, 8, 17, 14},
                     {18, 9, 20, 14},
                     {6, 13, 9, 18},    // thumb
                     {8, 14, 21, 22},   // palm
                     {10, 23, 19, 25}}, // wrist
                    15, 10);
}

CursorSet::~CursorSet() {
    for (void* cursor : cursors_) {
        if (cursor != nullptr) {
            SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor));
        }
    }
}

void CursorSet::ShowPointer(bool visible) {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void CursorSet::Show(CursorShape shape) {
    // Returns before the shape is used as an index, so Hidden needs no slot in cursors_.
    if (shape == CursorShape::Hidden) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    int index = static_cast<int>(shape);
    // The slot stays null when creation fails. The previous shape then remains, and the next call
    // tries again.
    if (cursors_[index] == nullptr) {
        if (shape == CursorShape::Hand) {
            cursors_[index] = MakeCursor(HandBitmap());
        } else if (shape == CursorShape::Dragging) {
            cursors_[index] = MakeCursor(DraggingBitmap());
        } else {
            cursors_[index] = SDL_CreateSystemCursor(SystemShape(shape));
        }
    }
    if (cursors_[index] != nullptr) {
        SDL_SetCursor(static_cast<SDL_Cursor*>(cursors_[index]));
    }
    // Needed even for a shape that is already set, because an earlier Hidden switched the pointer
    // off.
    SDL_ShowCursor(SDL_ENABLE);
}

} // namespace zintra::platform
