#pragma once

#include "menus/Menu.h"
#include "widgets/EditListener.h"

namespace zintra {
class EditWidget;
}

namespace glimmora {

class MyGameApp;
class MyTitleScreen;

// The first start's name entry, over the title screen: a name typed into its field (letters and
// spaces, see PlayerNames.h) and confirmed with its button or Enter makes the first profile, and
// the title ends. It cannot be cancelled.
class EnterNameMenu : public zintra::Menu, public zintra::EditListener {
public:
    EnterNameMenu(MyGameApp& app, MyTitleScreen& title);

    const char* ClassName() const override { return "EnterNameMenu"; }
    zintra::EditWidget* Field() const { return field_; }

    bool AllowCharacter(int id, unsigned char character) override;
    bool AllowKey(int id, int key) override;
    void ButtonReleased(int id) override;
    void AttachedToManager(zintra::WidgetManager* manager) override;
    void Paint(zintra::Graphics& g) override;

private:
    // Makes the profile of the typed name and ends the title; nothing with an empty field.
    void Confirm();

    MyGameApp& app_;
    MyTitleScreen& title_;
    zintra::EditWidget* field_ = nullptr;
    zintra::Widget* okButton_ = nullptr;
};

} // namespace glimmora
