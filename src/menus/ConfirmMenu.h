#pragma once

#include "menus/DialogMenu.h"

#include <string>

namespace zintra {

// A dialog asking a question: the script "confirm_menu" shows "title", "text" and the two button
// labels "ok_text" and "cancel_text". The action "ok" confirms, "close" cancels.
class ConfirmMenu : public DialogMenu {
public:
    ConfirmMenu(MenuEnvironment& environment, const std::string& title, const std::string& text,
                const std::string& okText, const std::string& cancelText, Menu* menuBehind);

    const char* ClassName() const override { return "ConfirmMenu"; }

    // The answer yes; closes the dialog unless a subclass does more.
    virtual void Confirmed() { RemoveFromParent(); }

    void DoAction(const std::string& action, const std::string& parameter, int object) override;
};

// A dialog telling something: the script "notice_menu" shows the localized texts of KEY + "_title"
// and KEY + "_text" in the named font ("title", "text", "text_font").
class NoticeMenu : public DialogMenu {
public:
    NoticeMenu(MenuEnvironment& environment, const std::string& textKey, Menu* menuBehind,
               const std::string& fontName, int layer);

    const char* ClassName() const override { return "NoticeMenu"; }
};

} // namespace zintra
