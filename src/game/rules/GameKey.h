#pragma once

namespace glimmora {

// The key that names this game's tables and scripts ("puzzles_" + key, "map_menu_" + key).
inline constexpr const char* kGameKey = "glimmora7";

} // namespace glimmora
