#include "game/play/TextboxPopup.h"

#include "controls/ButtonWidget.h"

namespace glimmora {

TextboxPopup::TextboxPopup(zintra::MenuEnvironment& menus, zintra::Image* image, float x, float y,
                           zintra::ButtonListener* listener)
    : Menu(menus, image, true, false) {
    SetName("textbox_popup");
    Move(x, y);
    // The menu button is centred on the point it is made at.
    okButton_ = dynamic_cast<zintra::ButtonWidget*>(
        AddMenuButton(static_cast<float>(Width() / 2), static_cast<float>(Height() * 3 / 4 - 1), "button_ok"));
    if (okButton_ == nullptr) {
        return;
    }
    okButton_->SetName("ok");
    okButton_->SetDisabled(true);
    okButton_->SetButtonListener(listener);
}

} // namespace glimmora
