#pragma once

#include <map>
#include <string>
#include <vector>

#include "gfx/Font.h"
#include "gfx/Graphics.h"

namespace zintra {

// A font with fixed metrics: every character advances 10 pixels unless given another width; ascent 12,
// ascent padding 2, height 16, line spacing 20. It records what it is asked to draw.
class TestFont : public Font {
public:
    struct Drawn {
        std::string text;
        float x;
        float y;
    };

    TestFont() {
        ascent_ = 12;
        ascentPadding_ = 2;
        height_ = 16;
        lineSpacingOffset_ = 4;
    }

    float CharWidth(char c) override {
        auto it = widths.find(c);
        return it != widths.end() ? it->second : 10.0f;
    }
    float StringWidth(std::string_view text) override {
        float w = 0;
        for (char c : text) {
            w += CharWidth(c);
        }
        return w;
    }
    void DrawString(Graphics& graphics, float x, float y, std::string_view text, const Color& color,
                    const FRect& clip) override {
        drawn.push_back({std::string(text), x, y});
    }
    std::unique_ptr<Font> Duplicate() const override { return std::make_unique<TestFont>(*this); }

    std::map<char, float> widths;
    std::vector<Drawn> drawn;
};

} // namespace zintra
