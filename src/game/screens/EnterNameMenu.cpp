/*
 * Builds the form that asks for a name and turns the typed text into a profile. The field puts its
 * characters and keys to AllowCharacter and AllowKey, and both the button and the Enter key end in
 * Confirm. Confirm makes and saves the profile, takes the menu off the screen and then tells the
 * title screen to end, so the title must outlive this menu.
 */
#include "game/screens/EnterNameMenu.h"

#include "controls/EditWidget.h"
#include "data/Constants.h"
#include "expr/ExpressionHost.h"
#include "game/rules/PlayerNames.h"
#include "game/rules/ProfileManager.h"
#include "game/screens/MyGameApp.h"
#include "game/screens/MyTitleScreen.h"
#include "gfx/Font.h"
#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "menus/MenuEnvironment.h"
#include "text/FontRegistry.h"
#include "widgets/WidgetManager.h"

namespace glimmora {

namespace {

constexpr int kEnterKey = 13;

} // namespace

EnterNameMenu::EnterNameMenu(MyGameApp& app, MyTitleScreen& title)
    : Menu(app.Menus(), app.FindImage("EnterName"), true, true), app_(app), title_(title) {
    SetName("enter_name_menu");
    field_ = new zintra::EditWidget(Environment(), *this);
    field_->SetFont(zintra::FontRegistry::Global().Find("normal15"));
    const zintra::Color clear(0, 0, 0, 0);
    const zintra::Color white(255, 255, 255, 255);
    // Alpha 0 keeps the field's own background and frame invisible, so the menu image behind it
    // shows through.
    field_->SetColor(zintra::EditWidget::kBackground, clear);
    field_->SetColor(zintra::EditWidget::kFrame, clear);
    field_->SetColor(zintra::EditWidget::kText, white);
    field_->SetColor(zintra::EditWidget::kSelectedText, white);
    field_->SetColor(zintra::EditWidget::kSelection,
                     zintra::Color(zintra::Constants::Lookup("enter_name_highlight_red").ToInt(),
                                   zintra::Constants::Lookup("enter_name_highlight_green").ToInt(),
                                   zintra::Constants::Lookup("enter_name_highlight_blue").ToInt(), 255));
    field_->SetRect(zintra::Constants::LookupReal("nametextx"), zintra::Constants::LookupReal("nametexty"),
                    200, 35);
    field_->SetVisible(true);
    AttachChild(field_);
    okButton_ = AddButton(zintra::Constants::LookupReal("nameCheckx"),
                          zintra::Constants::LookupReal("nameChecky"), "enter_name_btn", "", true);
    // The x constant marks the middle of the button, and its width is known only once it exists.
    // Half the width is taken off in whole pixels: a width of 75 moves it 37 to the left.
    if (okButton_) {
        okButton_->Move(okButton_->X() - static_cast<float>(okButton_->Width() / 2), okButton_->Y());
    }
}

void EnterNameMenu::AttachedToManager(zintra::WidgetManager* manager) {
    Menu::AttachedToManager(manager);
    // Typing goes to the field at once.
    manager->SetKeyboardFocus(field_);
}

bool EnterNameMenu::AllowCharacter(int id, unsigned char character) {
    // The answer depends on the text already in the field as well as on the new character.
    return AcceptsNameCharacter(field_->Text(), character);
}

bool EnterNameMenu::AllowKey(int id, int key) {
    // Enter on an empty field confirms nothing and is treated like other keys.
    if (key == kEnterKey && !field_->Text().empty()) {
        Confirm();
        return false;
    }
    return true;
}

void EnterNameMenu::ButtonReleased(int id) {
    if (okButton_ && id == okButton_->Id()) {
        Confirm();
        return;
    }
    Menu::ButtonReleased(id);
}

void EnterNameMenu::Confirm() {
    std::string name = field_->Text();
    // The button comes here without the check for text that AllowKey makes.
    if (name.empty()) {
        return;
    }
    // Without a profile manager no profile is made, but the menu still closes and the title still
    // ends.
    if (ProfileManager* profiles = app_.Profiles()) {
        profiles->CreateProfile(name);
        profiles->SaveProfiles(); // a player who quits at once keeps the name
    }
    RemoveFromParent();
    title_.EndTitle();
}

void EnterNameMenu::Paint(zintra::Graphics& g) {
    Menu::Paint(g);
    zintra::Font* font = zintra::FontRegistry::Global().Find("normal17");
    if (!font) {
        return;
    }
    std::string prompt = Environment().Host().Localize("enter_your_name");
    int width = static_cast<int>(font->StringWidth(prompt));
    g.SetFont(font);
    g.SetColor(zintra::Color(255, 255, 255, 255));
    // Centres the prompt, with half its width rounded up: in a menu 800 wide, a prompt of 101
    // pixels starts at 400 - 51 = 349.
    g.DrawString(prompt, static_cast<float>(Width() / 2 - (width + 1) / 2), 75.0f);
}

} // namespace glimmora
