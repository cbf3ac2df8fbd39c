/*
 * Sets up two dialogs by storing their texts as menu variables and then playing a named menu, in
 * that order so the values are in place when it starts. ConfirmMenu is given finished texts, while
 * NoticeMenu looks its own up from a key.
 */
#include "menus/ConfirmMenu.h"

#include "expr/ExpressionHost.h"
#include "menus/MenuEnvironment.h"

namespace zintra {

ConfirmMenu::ConfirmMenu(MenuEnvironment& environment, const std::string& title, const std::string& text,
                         const std::string& okText, const std::string& cancelText, Menu* menuBehind)
    : DialogMenu(environment, menuBehind) {
    VariableMap& variables = Variables();
    variables["title"] = Value::String(title);
    variables["text"] = Value::String(text);
    variables["ok_text"] = Value::String(okText);
    variables["cancel_text"] = Value::String(cancelText);
    Play("confirm_menu");
}

void ConfirmMenu::DoAction(const std::string& action, const std::string& parameter, int object) {
    // This action stops here and does not reach DialogMenu; every other one is passed on
    // unchanged.
    if (action == "ok") {
        Confirmed();
        return;
    }
    DialogMenu::DoAction(action, parameter, object);
}

NoticeMenu::NoticeMenu(MenuEnvironment& environment, const std::string& textKey, Menu* menuBehind,
                       const std::string& fontName, int layer)
    : DialogMenu(environment, menuBehind) {
    SetOverlayThreshold(layer);
    SetDepth(layer);
    ExpressionHost& host = environment.Host();
    VariableMap& variables = Variables();
    // One key names both texts: "quit" looks up "quit_title" and "quit_text".
    variables["title"] = Value::String(host.Localize(textKey + "_title"));
    variables["text"] = Value::String(host.Localize(textKey + "_text"));
    variables["text_font"] = Value::String(fontName);
    Play("notice_menu");
}

} // namespace zintra
