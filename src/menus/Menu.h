#pragma once

#include "script/AnimationWidget.h"

#include <map>
#include <memory>
#include <string>

namespace zintra {

class MenuEnvironment;

// A screen, popup or dialog: an animation opened as a top-level dialog of the application. It
// takes the keyboard focus when it opens and is then the active menu; while another menu is
// active it is suspended (its scripts, controllers and sound loops stand still and it takes no
// mouse) unless told not to pause. Removing it closes it through the dialog registry, which
// deletes it.
class Menu : public AnimationWidget {
public:
    // With an image the menu shows it, centred on the screen when asked; without one it covers the
    // screen. A layered menu draws above the plain ones.
    Menu(MenuEnvironment& environment, Image* image, bool layered, bool centred);
    // Full screen, playing the named definition.
    Menu(MenuEnvironment& environment, const std::string& definition);
    ~Menu() override;

    const char* ClassName() const override { return "Menu"; }
    MenuEnvironment& Menus() const { return menus_; }

    // Opens the menu as a dialog, through a screen transition when it asks for one.
    static void Show(Menu* menu);
    bool UsesTransition() const { return useTransition_; }
    // The transition that opens this menu; the application's by default.
    virtual Menu* CreateScreenTransition();
    void SetUseTransition(bool on) { useTransition_ = on; }

    virtual void SetActive(bool active);
    bool IsActive() const { return active_; }
    bool KeepsFocus() const { return keepsFocus_; }
    bool IsPaused() const { return paused_; }
    void SetPaused(bool paused) { paused_ = paused; }
    // Returns the previous value.
    bool SetPauseWhenInactive(bool on);

    // Buttons attached to the menu; null when the application makes none.
    Widget* AddButton(float x, float y, const std::string& templateName, const std::string& label,
                      bool translate);
    Widget* AddMenuButton(float x, float y, const std::string& label);

    // Sound loops counted per sound, so a closing menu stops exactly the loops it started.
    void StartSoundLoop(int soundId, float fadeStep);
    void StopSoundLoop(int soundId, float fadeStep);
    void StopAllSoundLoops(float fadeStep);
    int SoundLoopCount(int soundId) const;

    // Keeps a picture of the screen: the widget tree drawn into an image of the menu's size, or
    // the device's copy of the screen.
    void FreezeScreen(bool renderTree);
    ImageSurface* FrozenScreen() const { return frozenScreen_.get(); }
    std::unique_ptr<ImageSurface> TakeFrozenScreen() { return std::move(frozenScreen_); }

    // Closes at once through the dialog registry, whatever the menu would otherwise do first.
    void Close();
    // Asks the menu to close; popups and dialogs animate first.
    void RemoveFromParent() final;

    bool IsSuspended() const override;
    void AttachedToManager(WidgetManager* manager) override;
    void DetachedFromManager(WidgetManager* manager) override;
    void OnFocusGained() override;
    void OnPress(int x, int y, int code) override;
    void OnCharTyped(unsigned char character) override;

protected:
    // What a request to close does: Close by default.
    virtual void BeginClosing() { Close(); }
    // Suspends or resumes the mouse and the sound loops to match IsSuspended.
    void ApplyState();
    bool RemoveRequested() const { return removeRequested_; }

private:
    void Setup(Image* image, bool layered, bool centred);
    void PauseSoundLoops(bool paused);

    MenuEnvironment& menus_;
    bool useTransition_ = false;
    bool keepsFocus_ = true;
    bool active_ = false;
    bool paused_ = false;
    bool pauseWhenInactive_ = true;
    int mouseBitTaken_ = 0;
    std::string typedCode_;
    std::unique_ptr<ImageSurface> frozenScreen_;
    std::map<int, int> soundLoops_;
    bool loopsPaused_ = false;
    bool removeRequested_ = false;
    bool closing_ = false; // inside Close: the registry's detach goes through
};

} // namespace zintra
