#pragma once

#include <string>

namespace glimmora {

// Player names: up to ten ASCII letters and spaces, not beginning with a space.
inline constexpr size_t kMaxPlayerNameLength = 10;

// Whether `character` may be typed after `text` in a player's name. Only the character and the
// length count, so a name may end in spaces.
inline bool AcceptsNameCharacter(const std::string& text, unsigned char character) {
    if (text.size() >= kMaxPlayerNameLength) {
        return false;
    }
    bool letter = (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z');
    return letter || (character == ' ' && !text.empty());
}

} // namespace glimmora
