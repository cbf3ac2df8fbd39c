#pragma once

#include <cstdio>
#include <string>

namespace glimmora {

// A localized format text ("Time %d:%02d") filled in; the screens' texts are short.
inline std::string FormatText(const std::string& format, int first, int second = 0) {
    char text[512];
    std::snprintf(text, sizeof text, format.c_str(), first, second);
    return text;
}

inline std::string FormatText(const std::string& format, const std::string& word) {
    char text[512];
    std::snprintf(text, sizeof text, format.c_str(), word.c_str());
    return text;
}

} // namespace glimmora
