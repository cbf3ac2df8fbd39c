#pragma once

#include "game/rules/HintBulbs.h"
#include "game/rules/TileRules.h"
#include "script/AnimationWidget.h"

#include <string>

namespace zintra {
class Font;
}

namespace glimmora {

class PlayerState;
struct GridSizeEntry;

// What the hint meter asks of the play screen.
class HintMeterScreen {
public:
    virtual ~HintMeterScreen() = default;
    // A used hint: the grid reveals `tiles` tiles with trails from (x, y) on the screen.
    virtual void RevealHints(float x, float y, int tiles) {}
    // A bulb lit (the meter has played "Glow").
    virtual void PlayGlow() {}
    // The player's first lit bulb ever: the "hint_intro" notice.
    virtual void ShowHintIntro() {}
    // The profile's hint count changed by a used hint.
    virtual void SaveProfiles() {}
};

// The play screen's hint meter: four bulbs drawn by the "hint_meter" script, filled by the reveal
// trails that land on it; a lit bulb clicked in the script (its "hint" action with the bulb index)
// makes the grid reveal tiles. The scripts read "c_x", "c_y", "c_numhints", "c_prevfillamount",
// "hint_bulb" and "hint_frame".
class HintMeter : public zintra::AnimationWidget, public HintFillTarget {
public:
    // Every puzzle starts with one lit bulb: the player's hint count becomes 1. The player and the
    // screen are borrowed; the screen may be null. The title is the localized "hints_title" in the
    // font "hud_title2", placed by the constants "hint_text_offset_" and "hint_text_offset_y_"
    // followed by the player's platform tag ("ipad" when it has none).
    HintMeter(zintra::AnimationEnvironment& environment, float x, float y, int width, int height,
              const GridSizeEntry& rules, PlayerState& player, HintMeterScreen* screen);

    const char* ClassName() const override { return "HintMeter"; }

    // Another title; the font is borrowed, may be null.
    void SetTitle(const std::string& title, zintra::Font* font, int offsetX, int offsetY);
    const std::string& Title() const { return title_; }

    void AddFill(int n) override;
    // Bulb `bulb` was clicked; false when it was not a usable hint.
    bool UseHint(int bulb);
    // Where reveal trails fly to, in the coordinates of the meter's parent.
    float FillPointX() const;
    float FillPointY() const;
    const HintBulbs& Bulbs() const { return bulbs_; }

    void DoAction(const std::string& action, const std::string& parameter, int object) override;
    void Paint(zintra::Graphics& g) override;

private:
    PlayerState& player_;
    HintMeterScreen* screen_;
    HintBulbs bulbs_;
    std::string title_;
    zintra::Font* titleFont_ = nullptr;
    int titleOffsetX_ = 0;
    int titleOffsetY_ = 0;
};

} // namespace glimmora
