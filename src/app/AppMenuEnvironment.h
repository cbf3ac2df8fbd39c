#pragma once

#include "menus/MenuEnvironment.h"

#include <map>

namespace zintra {

class GameApp;

// The running game's side of scripts and menus: dialogs go through the application's registry,
// sounds and music through its audio, pictures through its device, and diagnostics to standard
// error and the log.
class AppMenuEnvironment : public MenuEnvironment {
public:
    AppMenuEnvironment(GameApp& app, ExpressionHost& host, AnimationTable& table);

    void AddDialog(Widget* widget) override;
    bool RemoveDialog(Widget* widget) override;
    bool IsScreenSaverPreview() const override;
    void SetPointerCursor() override;
    void SetCursorKind(int kind) override;
    std::string ClipboardText() override;
    void SetClipboardText(const std::string& text) override;
    void CheckDeveloperCode(const std::string& code) override;
    Menu* CreateScreenTransition(Menu* menu) override;
    Widget* CreateMenuButton(float x, float y, const std::string& label) override;
    Widget* CreateButton(float x, float y, const std::string& templateName, const std::string& label,
                         bool translate) override;
    SoundPlayer* Sounds() override;
    // The current player's name, for "[player]" in script texts.
    std::string PlayerName() override;
    RenderDevice* Device() override;
    WidgetContainer* ScreenRoot() override;
    void Print(const std::string& message) override;
    void ShowMessage(const std::string& title, const std::string& text) override;
    DynamicWidget* OpenNoticeMenu(AnimationWidget& owner, const std::string& textKey) override;
    void LiftScreenPause(AnimationWidget& owner, bool lift) override;

private:
    GameApp& app_;
    // Screens whose pause a notice lifted, with the setting to put back.
    std::map<Menu*, bool> liftedPauses_;
};

} // namespace zintra
