/*
 * Shows the hint bulbs, fills them and spends them, while the bulb counting itself is left to
 * bulbs_. AddFill and UseHint first ask bulbs_, and only if it agrees do they write the animation
 * variables and queue the matching animation. Clicks arrive as a "hint" action through DoAction,
 * which leads to UseHint. The screen pointer may be null: the meter then still animates, but
 * nothing is revealed, introduced or saved.
 */
#include "game/play/HintMeter.h"

#include "data/Constants.h"
#include "game/rules/Catalogue.h"
#include "game/rules/PlayerState.h"
#include "gfx/Font.h"
#include "gfx/Graphics.h"
#include "text/FontRegistry.h"

#include <cstdlib>

namespace glimmora {

namespace {
// Bulbs stand 50 pixels apart; trails aim 10 pixels below the meter's middle.
constexpr float kBulbSpacing = 50;
constexpr float kBulbDrop = 10;
} // namespace

HintMeter::HintMeter(zintra::AnimationEnvironment& environment, float x, float y, int width, int height,
                     const GridSizeEntry& rules, PlayerState& player, HintMeterScreen* screen)
    : zintra::AnimationWidget(environment, "hint_meter", x, y, false), player_(player), screen_(screen),
      bulbs_(rules.hints, rules.hintReward, player.numHints) {
    Resize(width, height);
    Variables()["c_x"] = zintra::Value::Real(x);
    Variables()["c_y"] = zintra::Value::Real(y);
    Variables()["c_numhints"] = zintra::Value::Int(player_.numHints);
    Queue("hint_meter_init");
    Variables()["hint_frame"] = zintra::Value::Int(0);
    // The title's place is a constant of the player's platform tag ("hint_text_offset_ipad").
    std::string tag = player_.platformTag.empty() ? std::string("ipad") : player_.platformTag;
    SetTitle(environment.Host().Localize("hints_title"), zintra::FontRegistry::Global().Find("hud_title2"),
             zintra::Constants::Lookup("hint_text_offset_" + tag).ToInt(),
             zintra::Constants::Lookup("hint_text_offset_y_" + tag).ToInt());
}

void HintMeter::SetTitle(const std::string& title, zintra::Font* font, int offsetX, int offsetY) {
    title_ = title;
    titleFont_ = font;
    titleOffsetX_ = offsetX;
    titleOffsetY_ = offsetY;
}

void HintMeter::AddFill(int n) {
    std::optional<BulbFill> fill = bulbs_.AddFill(n);
    if (!fill) {
        return;
    }
    // The variables are written before the animation is queued below, so it finds this fill's bulb
    // and frame and not those of the last one.
    Variables()["c_prevfillamount"] = zintra::Value::Int(0);
    Variables()["hint_bulb"] = zintra::Value::String(HintBulbs::BulbName(fill->bulb));
    Variables()["hint_frame"] = zintra::Value::Int(fill->frame);
    if (fill->lit) {
        zintra::AnimationEnvironment& environment = Environment();
        environment.PlaySound(environment.Host().SoundId("Glow"), 1.0, 0);
        if (screen_ != nullptr) {
            screen_->PlayGlow();
        }
    }
    Queue("update_hint_meter");
    // The flag lives in the player's state and is set before the screen is called, so the
    // introduction comes once per player and not once per meter.
    if (fill->lit && !player_.seenHint) {
        player_.seenHint = true;
        if (screen_ != nullptr) {
            screen_->ShowHintIntro();
        }
    }
}

bool HintMeter::UseHint(int bulb) {
    // A refused bulb ends here, before any animation is queued or tile revealed.
    if (!bulbs_.UseHint(bulb)) {
        return false;
    }
    Variables()["hint_bulb"] = zintra::Value::String(HintBulbs::BulbName(bulb));
    Queue("use_hint");
    if (screen_ != nullptr) {
        // The bulb's point on the screen: the meter's parent is the play screen.
        float px = X() + kBulbSpacing * static_cast<float>(bulb);
        float py = Y() + static_cast<float>(Height()) / 2 + kBulbDrop;
        // X and Y are in the parent's coordinates, so the climb starts at the parent. It stops
        // short of the topmost container, which has no parent to convert to.
        for (zintra::WidgetContainer* p = Parent(); p != nullptr && p->Parent() != nullptr; p = p->Parent()) {
            p->ToParentCoordinates(px, py);
        }
        screen_->RevealHints(px, py, bulbs_.TilesPerHint());
        screen_->SaveProfiles();
    }
    return true;
}

float HintMeter::FillPointX() const {
    // The target lies one spacing beyond the current bulb's offset: with current bulb 1 it is X +
    // 100. Unlike the point in UseHint, it stays in the parent's coordinates.
    return X() + kBulbSpacing * static_cast<float>(bulbs_.CurrentBulb()) + kBulbSpacing;
}

float HintMeter::FillPointY() const {
    return Y() + static_cast<float>(Height()) / 2 + kBulbDrop;
}

void HintMeter::DoAction(const std::string& action, const std::string& parameter, int object) {
    if (action == "hint") {
        char* end = nullptr;
        long bulb = std::strtol(parameter.c_str(), &end, 10);
        // When there are no digits strtol returns 0 and leaves `end` at the start, so without the
        // first test such a parameter would spend bulb 0. The range is checked as a long, before
        // the cast to int.
        if (end != parameter.c_str() && bulb >= 0 && bulb < HintBulbs::kBulbCount) {
            UseHint(static_cast<int>(bulb));
        }
        return;
    }
    zintra::AnimationWidget::DoAction(action, parameter, object);
}

void HintMeter::Paint(zintra::Graphics& g) {
    zintra::AnimationWidget::Paint(g);
    if (titleFont_ != nullptr && !title_.empty()) {
        float w = titleFont_->StringWidth(title_);
        float cx = static_cast<float>(Width()) / 2 + static_cast<float>(titleOffsetX_);
        float cy = static_cast<float>(titleOffsetY_) + titleFont_->Height() / 2;
        // The clip reaches far beyond the meter on all sides, so a title placed outside its bounds
        // is not cut off here.
        zintra::FRect clip{-100000, -100000, 200000, 200000};
        titleFont_->DrawString(g, cx - w / 2, cy, title_, zintra::Color::White(), clip);
    }
}

} // namespace glimmora
