#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>

namespace glimmora {

// A localized format text ("Time %d:%02d") filled in; the screens' texts are short.
inline std::string FormatText(const std::string& format, int first, int second = 0) {
    char text[512];
    std::snprintf(text, sizeof text, format.c_str(), first, second);
    return text;
}

// A localized text whose "%s" places take the given words in order (a place past the last word
// stays empty), so a text may name the player once, twice or not at all.
inline std::string FillWords(const std::string& format, std::initializer_list<std::string> words) {
    std::string text;
    auto word = words.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            if (word != words.end()) {
                text += *word++;
            }
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

// A localized text with one word in its "%s" place ("%s complete!").
inline std::string FormatText(const std::string& format, const std::string& word) {
    return FillWords(format, {word});
}

} // namespace glimmora
