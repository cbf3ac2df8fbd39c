#pragma once

#include "menus/PopupMenu.h"

namespace zintra {

class DynamicWidget;

// A popup on the image "Dialog", layered and centred. Opened over a menu behind it, it cross-fades
// with that menu instead of animating: both are drawn once into screen-sized pictures, the picture
// of the menu behind fades out while the dialog's fades in, and the same backwards on closing. The
// fade takes the constant "dialog_fade_time" (seconds).
class DialogMenu : public PopupMenu {
public:
    enum class FadeState { Plain, FadingIn, Shown, FadingOut };

    DialogMenu(MenuEnvironment& environment, Menu* menuBehind);
    ~DialogMenu() override;

    const char* ClassName() const override { return "DialogMenu"; }
    FadeState Fade() const { return fade_; }
    Menu* MenuBehind() const { return menuBehind_; }

    void AttachedToManager(WidgetManager* manager) override;
    void Update(float dt) override;
    // "close" closes the dialog; other actions go up as usual.
    void DoAction(const std::string& action, const std::string& parameter, int object) override;
    // The menu behind may close first (everything closing at once).
    void WidgetRemoved(Widget* widget) override;

protected:
    void BeginClosing() override;

private:
    void StartFadeIn();
    // A widget showing the source drawn into a screen-sized picture; null without a device.
    DynamicWidget* Snapshot(Widget* source);
    // Ticks of the cross-fade.
    float FadeTicks() const;
    void SetDrawn(Widget* widget, bool drawn);

    Menu* menuBehind_;
    FadeState fade_;
    DynamicWidget* behindShot_ = nullptr;
    DynamicWidget* dialogShot_ = nullptr;
};

} // namespace zintra
