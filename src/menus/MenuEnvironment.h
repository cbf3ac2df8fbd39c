#pragma once

#include "controls/ControlCommands.h"
#include "script/AnimationEnvironment.h"

#include <memory>
#include <string>
#include <vector>

namespace zintra {

class ImageSurface;
class Menu;
class TitleScreen;
class SoundPlayer;
class Widget;
class WidgetContainer;

// What menus need from the application on top of what every animation needs: the dialog registry,
// the screen-saver state, the cursor, the developer codes, the factories for screen transitions and
// menu buttons, the sound player and copies of the screen. It also keeps the open menus in the
// order they were attached and which of them is active. The defaults describe a bare framework:
// dialogs are attached straight to the screen root and nothing else happens.
class MenuEnvironment : public AnimationEnvironment {
public:
    const CommandTable& Commands() const override { return StandardCommandTable(); }
    using AnimationEnvironment::AnimationEnvironment;

    // The application's dialog registry. RemoveDialog detaches and deletes a registered widget and
    // answers whether it was registered.
    virtual void AddDialog(Widget* widget);
    virtual bool RemoveDialog(Widget* widget);

    // Running as a screen-saver preview: menus never pause for being inactive then.
    virtual bool IsScreenSaverPreview() const { return false; }
    // Shows the ordinary pointer.
    virtual void SetPointerCursor() {}
    // The last eight characters typed on a menu, whenever there are eight.
    virtual void CheckDeveloperCode(const std::string& code) {}
    // The transition that opens menu over a copy of the screen; null when the application has none.
    virtual Menu* CreateScreenTransition(Menu* menu) { return nullptr; }
    // The application's menu button at (x, y) with the label translated; null when it has none.
    virtual Widget* CreateMenuButton(float x, float y, const std::string& label) { return nullptr; }
    // A scripted button with the template's image and events; null when the application has none.
    virtual Widget* CreateButton(float x, float y, const std::string& templateName, const std::string& label,
                                 bool translate) {
        return nullptr;
    }
    virtual SoundPlayer* Sounds() { return nullptr; }
    // The menu a widget lives in: itself or its nearest menu ancestor; null outside every menu.
    static Menu* OwningMenu(WidgetContainer* node);
    // Loops started by a script inside a menu are counted by that menu (and pause with it).
    void StartSoundLoop(AnimationWidget& owner, int soundId, float fade) override;
    void StopSoundLoop(AnimationWidget& owner, int soundId, float fade) override;

    // Open menus, oldest first, and the active one.
    const std::vector<Menu*>& OpenMenus() const { return openMenus_; }
    Menu* ActiveMenu() const { return activeMenu_; }

    // The title screen while it exists; the application tells it when loading is done.
    TitleScreen* GetTitleScreen() const { return titleScreen_; }
    void SetTitleScreen(TitleScreen* screen) { titleScreen_ = screen; }

    // Closing every open menu, in two steps so a screen can open the next one in between.
    void CloseAllMenusBegin();
    void CloseAllMenusEnd();
    void CloseAllMenus() {
        CloseAllMenusBegin();
        CloseAllMenusEnd();
    }

private:
    friend class Menu;

    std::vector<Menu*> openMenus_;
    Menu* activeMenu_ = nullptr;
    std::vector<Menu*> closing_;
    TitleScreen* titleScreen_ = nullptr;
};

} // namespace zintra
