/*
 * Builds the options or pause dialog from a script and carries the player's choices to the app and
 * the current player state. The sliders exist from construction, while a check box exists only
 * once the script has asked for it, so boxes_ entries are tested for null before use. Slider moves
 * take effect at once, and the tips, swap and numbers boxes write to PlayerState as they change.
 * Full screen, stretch and cursors wait in their boxes until a button of the dialog is released.
 * The actions handled in DoAction save the profiles before they close the dialog or open another.
 */
#include "game/screens/OptionsMenu.h"

#include "game/screens/GameConfirmations.h"
#include "game/screens/InfoScreens.h"

#include "audio/SoundPlayer.h"
#include "controls/Checkbox.h"
#include "controls/Slider.h"
#include "expr/ExpressionHost.h"
#include "game/rules/PlayerState.h"
#include "game/screens/MyGameApp.h"
#include "gfx/Font.h"
#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "gfx/RenderDevice.h"
#include "menus/ConfirmMenu.h"
#include "text/FontRegistry.h"

#include <optional>

namespace glimmora {

namespace {

constexpr int kSpeedSteps = 19; // mouse speeds 1..20

// A missing picture is skipped, so the dialog still works without its icons.
void DrawPicture(zintra::Graphics& g, zintra::Image* image, float x, float y) {
    if (!image) {
        return;
    }
    std::optional<zintra::FRect> source;
    if (zintra::ImageSurface* surface = image->ResolveFrame(0, x, y, source, nullptr)) {
        g.DrawImage(surface, x, y, *source);
    }
}

// The label keys of the check boxes, in drawing order.
const char* const kLabelKeys[] = {"disable_tips",   "custom_cursors", "toggle_mode",
                                  "toggle_numbers", "full_screen",    "stretch_screen"};
// Indexed by Box, as kLabelKeys is: a new option needs its entry at the same place in the enum and
// in both tables.
const char* const kTypes[] = {"tips", "cursors", "swap", "numbers", "full", "stretch"};

} // namespace

OptionsMenu::OptionsMenu(MyGameApp& app, const std::string& origin)
    : DialogMenu(app.Menus(), nullptr), app_(app), origin_(origin) {
    Variables()["title"] = zintra::Value::String(app.Expressions().Localize("options_title"));
    zintra::Image* track = app.FindImage("Slider");
    zintra::Image* thumb = app.FindImage("Slider_Thumb");
    // The sliders must exist before Play below, because the script's "add-slider" commands only
    // fill in and place these three.
    music_ = new zintra::Slider(Environment(), track, thumb, *this);
    sound_ = new zintra::Slider(Environment(), track, thumb, *this);
    mouse_ = new zintra::Slider(Environment(), track, thumb, *this);
    for (zintra::Slider* slider : {music_, sound_, mouse_}) {
        // No size until the script places it; a slider the script leaves out keeps this empty
        // rectangle.
        slider->SetRect(0.0f, 0.0f, 0, 0);
        AttachChild(slider);
    }
    // An origin other than "main-menu" gets the pause menu.
    Play(origin == "main-menu" ? "options_menu" : "pause_menu");
}

int OptionsMenu::CommandHook(const zintra::AnimationCommand& command) {
    // Only the two placing commands are handled here; the rest of the script language stays with
    // the base.
    if (command.name != "add-slider" && command.name != "add-checkbox") {
        return DialogMenu::CommandHook(command);
    }
    zintra::CommandArguments args(*this, command);
    int x = args.Int("x", 0);
    int y = args.Int("y", 0);
    if (command.name == "add-slider") {
        AddSlider(command.Attr("type"), x, y);
    } else {
        AddCheckbox(command.Attr("type"), x, y);
    }
    return 2;
}

void OptionsMenu::AddSlider(const std::string& type, int x, int y) {
    zintra::Image* track = app_.FindImage("Slider");
    zintra::Image* thumb = app_.FindImage("Slider_Thumb");
    // The slider is as wide as its track and as high as its thumb; a missing picture makes that
    // side 0.
    int width = track ? track->CellWidth() : 0;
    int height = thumb ? thumb->CellHeight() : 0;
    zintra::Slider* slider = nullptr;
    if (type == "music") {
        slider = music_;
        slider->SetValue(app_.ContextVolume("music"));
    } else if (type == "sfx") {
        slider = sound_;
        slider->SetValue(app_.SoundVolume());
    } else if (type == "mouse") {
        slider = mouse_;
        // Speeds 1 to 20 are spread over 0 to 1: speed 1 gives 0, speed 10 gives 9/19 or about
        // 0.47, speed 20 gives 1.
        slider->SetValue(static_cast<double>(app_.MouseSpeed() - 1) / kSpeedSteps);
        slider->SetVisible(!app_.IsWindowed());
    }
    if (slider) {
        slider->SetRect(static_cast<float>(x), static_cast<float>(y), width, height);
    }
}

void OptionsMenu::AddCheckbox(const std::string& type, int x, int y) {
    int box = -1;
    for (int i = 0; i < kBoxCount; ++i) {
        if (type == kTypes[i]) {
            box = i;
        }
    }
    // An unknown type is ignored, and so is a second box of the same type, which would replace the
    // pointer to the first.
    if (box < 0 || boxes_[box]) {
        return;
    }
    auto* checkbox = new zintra::Checkbox(
        Environment(), app_.FindImage("Checkbox"), app_.FindImage("Checkbox_hover"),
        app_.FindImage("Checkbox_checked"), app_.FindImage("Checkbox_Checked_hover"), *this);
    // Null when there is no current player: the tips, swap and numbers boxes then start unchecked
    // and CheckboxChanged stores nothing for them.
    PlayerState* state = PlayerState::Current();
    bool checked = false;
    switch (box) {
        case kTips:
            checked = state && state->disableTips;
            break;
        case kCursors:
            checked = app_.CustomCursors();
            break;
        case kSwap:
            checked = state && state->toggleMode;
            break;
        case kNumbers:
            checked = state && state->showNumbers;
            break;
        case kFull:
            checked = !app_.IsWindowed();
            break;
        case kStretch:
            checked = app_.StretchMode();
            break;
        default:
            break;
    }
    checkbox->SetChecked(checked, false);
    zintra::Image* picture = app_.FindImage("Checkbox");
    checkbox->SetRect(static_cast<float>(x), static_cast<float>(y), picture ? picture->CellWidth() : 0,
                      picture ? picture->CellHeight() : 0);
    AttachChild(checkbox);
    boxes_[box] = checkbox;
    if (box == kStretch) {
        // On a desktop of the game's own shape stretching changes nothing: the box is not offered.
        zintra::RenderDevice* device = Environment().Device();
        checkbox->SetDisabled(device != nullptr && device->DesktopHasLogicalAspect());
        // This looks at the full screen box, so the script has to place that one first for the
        // stretch box to show at once; otherwise it stays hidden until Paint sets it again.
        checkbox->SetVisible(!checkbox->IsDisabled() && boxes_[kFull] && boxes_[kFull]->IsChecked());
    }
}

void OptionsMenu::CheckboxChanged(int id, bool checked) {
    PlayerState* state = PlayerState::Current();
    // True only for a box the script has placed, since the others have no id to compare.
    auto is = [&](Box box) { return boxes_[box] && boxes_[box]->Id() == id; };
    if (is(kFull)) {
        // Follows the box at once, though the screen mode itself changes only in ButtonReleased;
        // Paint sets it again from the app's real mode.
        mouse_->SetVisible(checked);
        if (boxes_[kStretch]) {
            boxes_[kStretch]->SetVisible(!boxes_[kStretch]->IsDisabled() && checked);
        }
        if (app_.ForcesFullScreen() && !checked) {
            Show(new zintra::NoticeMenu(app_.Menus(), "no_windowed_mode", nullptr, "menu", 2));
            // Ticked again, so that the next ButtonReleased does not ask the app for a window.
            boxes_[kFull]->SetChecked(true, true);
        }
    } else if (state && is(kTips)) {
        state->disableTips = checked;
    } else if (state && is(kSwap)) {
        state->toggleMode = checked;
    } else if (state && is(kNumbers)) {
        state->showNumbers = checked;
    }
}

void OptionsMenu::SliderValueChanged(zintra::Slider* slider, double value) {
    if (slider == music_) {
        app_.SetContextVolume("music", value);
    } else if (slider == sound_) {
        app_.SetSoundVolume(value);
        // No bell while the thumb is being dragged, or it would ring again at each step of the
        // move.
        if (!slider->IsDragging()) {
            int bell = app_.Expressions().SoundId("Bell");
            if (zintra::SoundPlayer* player = app_.Player(); player && bell >= 0) {
                player->PlayEffect(bell, 0, 1.0);
            }
        }
    } else if (slider == mouse_) {
        // Back to 1..20, adding 1 for the lowest speed and 0.5 to round: value 0 gives 1, 0.5
        // gives 9.5 + 1.5 = 11, and 1 gives 20.
        app_.SetMouseSpeed(static_cast<int>(value * kSpeedSteps + 1.5));
    }
}

void OptionsMenu::SliderValueCommitted(zintra::Slider* slider, double value) {
    if (slider == mouse_) {
        // Moves the thumb to the exact place of the whole speed chosen: released at 0.5 the speed
        // is 11, so the thumb goes to 10/19, about 0.53.
        slider->SetValue(static_cast<double>(app_.MouseSpeed() - 1) / kSpeedSteps);
    }
}

void OptionsMenu::ButtonReleased(int id) {
    DialogMenu::ButtonReleased(id);
    // Whichever button was released, the boxes' present state is sent to the app, changed or not.
    // The box means full screen while the app is asked about a window, hence the negation.
    if (boxes_[kFull]) {
        app_.SwitchScreenMode(!boxes_[kFull]->IsChecked(), false);
    }
    if (boxes_[kStretch]) {
        app_.SetStretchMode(boxes_[kStretch]->IsChecked());
    }
    if (boxes_[kCursors]) {
        app_.SetCustomCursors(boxes_[kCursors]->IsChecked());
    }
}

void OptionsMenu::SaveProfiles() {
    // There are no profiles until the loader has read them.
    if (ProfileManager* profiles = app_.Profiles()) {
        profiles->SaveProfiles();
    }
}

void OptionsMenu::DoAction(const std::string& action, const std::string& parameter, int object) {
    // "close" and "credits" remove this dialog; the other actions leave it in place and pass it to
    // the confirmation they open. An action not named here does nothing.
    if (action == "close") {
        SaveProfiles();
        RemoveFromParent();
    } else if (action == "credits") {
        SaveProfiles();
        RemoveFromParent();
        Show(new CreditsMenu(app_));
    } else if (action == "main_menu") {
        SaveProfiles();
        Show(new ConfirmMainMenu(app_, this));
    } else if (action == "desk") {
        SaveProfiles();
        // The confirmation needs the player's game, mode and country, so without a player "desk"
        // only saves.
        if (PlayerState* player = PlayerState::Current()) {
            Show(new ConfirmPuzzleSelectMenu(app_, player->gameKey, player->currentMode,
                                             player->currentCountry, this));
        }
    } else if (action == "restart") {
        SaveProfiles();
        Show(new ConfirmRestartPuzzle(app_, this));
    }
}

void OptionsMenu::Paint(zintra::Graphics& g) {
    g.SetColor(zintra::Color(0, 0, 0, 150));
    // Drawing starts at the dialog's own corner, so the dimming is moved back by its position: for
    // a dialog at (200, 100) it starts at (-200, -100).
    g.FillRect(-X(), -Y(), 1024.0f, 768.0f);
    DialogMenu::Paint(g);
    DrawPicture(g, app_.FindImage("IconMusicVolume"), music_->X() - 50.0f, music_->Y() - 6.0f);
    DrawPicture(g, app_.FindImage("IconSoundVolume"), sound_->X() - 50.0f, sound_->Y() - 6.0f);
    // Set at each paint because the screen mode can change while the dialog is open.
    mouse_->SetVisible(!app_.IsWindowed());
    if (!app_.IsWindowed()) {
        DrawPicture(g, app_.FindImage("IconMouseSpeed"), mouse_->X() - 50.0f, mouse_->Y() - 6.0f);
    }
    zintra::Font* font = zintra::FontRegistry::Global().Find("menu");
    if (!font) {
        return;
    }
    g.SetFont(font);
    g.SetColor(zintra::Color(255, 255, 255, 255));
    for (int box = 0; box < kBoxCount; ++box) {
        zintra::Checkbox* checkbox = boxes_[box];
        if (!checkbox) {
            continue;
        }
        if (box == kStretch) {
            // Stretching matters only in full screen; in a window the box and its label both
            // disappear.
            checkbox->SetVisible(!app_.IsWindowed() && !checkbox->IsDisabled());
            if (!checkbox->IsVisible()) {
                continue;
            }
        }
        g.DrawString(app_.Expressions().Localize(kLabelKeys[box]), checkbox->X() + 50.0f,
                     checkbox->Y() + 30.0f);
    }
}

} // namespace glimmora
