/*
 * Maps a script's blend word to a draw mode by exact, case-sensitive comparison with a fixed
 * table; "none" selects Replace, not the Normal mode that unknown words fall back to.
 */
#include "core/DrawMode.h"

namespace zintra {

DrawMode DrawModeFromScriptWord(std::string_view word) {
    struct Entry {
        std::string_view word;
        DrawMode mode;
    };
    static constexpr Entry kWords[] = {
        {"additive", DrawMode::Additive},       {"multiply", DrawMode::Multiply},
        {"overlay", DrawMode::Overlay},         {"softlight", DrawMode::Softlight},
        {"subtractive", DrawMode::Subtractive}, {"none", DrawMode::Replace},
    };
    for (const Entry& entry : kWords) {
        if (entry.word == word) {
            return entry.mode;
        }
    }
    return DrawMode::Normal;
}

} // namespace zintra
