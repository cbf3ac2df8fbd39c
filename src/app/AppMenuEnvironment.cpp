/*
 * Carries the requests of menus and scripts to the application, mostly by plain forwarding, so the
 * rules for dialogs, cursors and buttons stay in one place there. The exceptions are the
 * clipboard, which goes straight to the platform, notices, which are built and shown here, and the
 * pause setting of screens, the one piece of state kept here between calls.
 */
#include "app/AppMenuEnvironment.h"

#include "app/GameApp.h"
#include "menus/ConfirmMenu.h"
#include "platform/System.h"
#include "widgets/WidgetManager.h"

#include <cstdio>

namespace zintra {


AppMenuEnvironment::AppMenuEnvironment(GameApp& app, ExpressionHost& host, AnimationTable& table)
    : MenuEnvironment(host, table), app_(app) {}

void AppMenuEnvironment::AddDialog(Widget* widget) {
    app_.AddDialog(widget);
}

bool AppMenuEnvironment::RemoveDialog(Widget* widget) {
    return app_.RemoveDialog(widget);
}

bool AppMenuEnvironment::IsScreenSaverPreview() const {
    return app_.IsScreenSaverPreview();
}

void AppMenuEnvironment::SetPointerCursor() {
    app_.SetCursorKind(ZintraAppBase::kCursorPointer);
}

void AppMenuEnvironment::SetCursorKind(int kind) {
    app_.SetCursorKind(kind);
}

std::string AppMenuEnvironment::ClipboardText() {
    return platform::GetClipboardText();
}

void AppMenuEnvironment::SetClipboardText(const std::string& text) {
    platform::SetClipboardText(text);
}

void AppMenuEnvironment::CheckDeveloperCode(const std::string& code) {
    app_.CheckDeveloperCode(code);
}

Menu* AppMenuEnvironment::CreateScreenTransition(Menu* menu) {
    return app_.CreateScreenTransition(menu);
}

Widget* AppMenuEnvironment::CreateMenuButton(float x, float y, const std::string& label) {
    return app_.CreateMenuButton(x, y, label);
}

Widget* AppMenuEnvironment::CreateButton(float x, float y, const std::string& templateName,
                                         const std::string& label, bool translate) {
    return app_.CreateButton(x, y, templateName, label, translate);
}

std::string AppMenuEnvironment::PlayerName() {
    return app_.CurrentPlayerName();
}

SoundPlayer* AppMenuEnvironment::Sounds() {
    return app_.Player();
}

RenderDevice* AppMenuEnvironment::Device() {
    return app_.Device();
}

WidgetContainer* AppMenuEnvironment::ScreenRoot() {
    return &app_.Widgets();
}

void AppMenuEnvironment::Print(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    app_.Log(message);
}

void AppMenuEnvironment::ShowMessage(const std::string& title, const std::string& text) {
    app_.MessageBox(title, text);
}

DynamicWidget* AppMenuEnvironment::OpenNoticeMenu(AnimationWidget& owner, const std::string& textKey) {
    auto* notice = new NoticeMenu(*this, textKey, nullptr, "menu", 2);
    Menu::Show(notice);
    return notice;
}

// Lifting and restoring come in pairs per screen, not per owner: a single restore ends the lift
// however many were asked for. An owner outside a menu has no screen to change and is ignored.
void AppMenuEnvironment::LiftScreenPause(AnimationWidget& owner, bool lift) {
    Menu* screen = MenuEnvironment::OwningMenu(&owner);
    if (!screen) {
        return;
    }
    if (lift) {
        // Only the first lift records the setting. With a screen that pauses, it stores true and
        // sets false; a second lift would store that false and the restore would then leave the
        // pause off for good.
        if (!liftedPauses_.contains(screen)) {
            liftedPauses_[screen] = screen->SetPauseWhenInactive(false);
        }
        return;
    }
    auto found = liftedPauses_.find(screen);
    // A restore without an earlier lift leaves the screen's setting alone. Erasing the entry lets
    // the next lift record the setting afresh.
    if (found != liftedPauses_.end()) {
        screen->SetPauseWhenInactive(found->second);
        liftedPauses_.erase(found);
    }
}

} // namespace zintra
