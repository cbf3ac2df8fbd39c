#pragma once

#include <string_view>

namespace zintra {

// How a draw combines with the target. Modes 2-4 are shader blends over a copy of the background;
// 6-8 write only the stencil.
enum class DrawMode : int {
    Normal = 0,
    Additive = 1,
    Multiply = 2,
    Overlay = 3,
    Softlight = 4,
    Subtractive = 5,
    StencilSet = 6,
    StencilClear = 7,
    StencilInvert = 8,
    StraightAlpha = 9,
    Replace = 10,
};

inline constexpr int kDrawModeCount = 11;

// The animation scripts' words for draw modes; any other word gives Normal.
DrawMode DrawModeFromScriptWord(std::string_view word);

inline bool IsShaderBlendMode(DrawMode mode) {
    return mode == DrawMode::Multiply || mode == DrawMode::Overlay || mode == DrawMode::Softlight;
}

} // namespace zintra
