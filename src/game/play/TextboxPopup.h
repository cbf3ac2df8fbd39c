#pragma once

#include "menus/Menu.h"

namespace zintra {
class ButtonListener;
class ButtonWidget;
} // namespace zintra

namespace glimmora {

// A text box of the tutorial: a layered menu showing a text image at a given place on the screen,
// with one OK button in its lower part. The button starts disabled; the tutorial enables it when
// the player may go on, and hears its click through the listener.
class TextboxPopup : public zintra::Menu {
public:
    TextboxPopup(zintra::MenuEnvironment& menus, zintra::Image* image, float x, float y,
                 zintra::ButtonListener* listener);

    const char* ClassName() const override { return "TextboxPopup"; }
    // Null when the application makes no menu buttons.
    zintra::ButtonWidget* OkButton() const { return okButton_; }

private:
    zintra::ButtonWidget* okButton_ = nullptr;
};

} // namespace glimmora
