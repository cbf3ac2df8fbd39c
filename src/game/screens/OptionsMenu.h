#pragma once

#include "menus/DialogMenu.h"
#include "widgets/CheckboxListener.h"
#include "widgets/SliderListener.h"

#include <string>

namespace zintra {
class Checkbox;
class Slider;
} // namespace zintra

namespace glimmora {

class MyGameApp;

// The options dialog (and, opened from a puzzle, the pause menu): volume and mouse-speed sliders
// and option check boxes that its script ("options_menu" or "pause_menu") places with the commands
// "add-slider" and "add-checkbox".
class OptionsMenu : public zintra::DialogMenu,
                    public zintra::SliderListener,
                    public zintra::CheckboxListener {
public:
    // origin: "main-menu" or "playing".
    OptionsMenu(MyGameApp& app, const std::string& origin);

    const char* ClassName() const override { return "OptionsMenu"; }

    int CommandHook(const zintra::AnimationCommand& command) override;
    void CheckboxChanged(int id, bool checked) override;
    void SliderValueChanged(zintra::Slider* slider, double value) override;
    void SliderValueCommitted(zintra::Slider* slider, double value) override;
    void ButtonReleased(int id) override;
    void DoAction(const std::string& action, const std::string& parameter, int object) override;
    void Paint(zintra::Graphics& g) override;

    zintra::Slider* MusicSlider() const { return music_; }
    zintra::Slider* SoundSlider() const { return sound_; }
    zintra::Slider* MouseSlider() const { return mouse_; }

private:
    enum Box { kTips, kCursors, kSwap, kNumbers, kFull, kStretch, kBoxCount };

    void AddSlider(const std::string& type, int x, int y);
    void AddCheckbox(const std::string& type, int x, int y);
    void SaveProfiles();

    MyGameApp& app_;
    std::string origin_;
    zintra::Slider* music_;
    zintra::Slider* sound_;
    zintra::Slider* mouse_;
    zintra::Checkbox* boxes_[kBoxCount] = {};
};

} // namespace glimmora
