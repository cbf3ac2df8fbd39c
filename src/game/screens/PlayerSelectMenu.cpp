/*
 * Lets the player pick, name or delete a profile from a fixed set of slot rows. The "profile_menu"
 * script supplies the layout through CommandHook, which builds the rows and then the lower
 * buttons. Clicks come in through ButtonReleased and typed keys through the focused row; both lead
 * to CommitRow, which closes the edit, and ApplySelection, which copies the row's label into the
 * ProfileManager and shows or hides the buttons. The shared state is selected_, the current slot
 * or -1 for none, and it must still name the old row while that row is being committed.
 */
#include "game/screens/PlayerSelectMenu.h"

#include "expr/ExpressionHost.h"
#include "game/rules/PlayerNames.h"
#include "game/rules/PlayerState.h"
#include "game/rules/ProfileManager.h"
#include "game/screens/GameConfirmations.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MyGameApp.h"
#include "gfx/ImageSurface.h"
#include "text/FontRegistry.h"
#include "widgets/WidgetManager.h"

namespace glimmora {

namespace {

constexpr int kBackspace = 8;
constexpr int kReturn = 13;
// The frame of "profile_btn" that marks the chosen row.
constexpr int kChosenFrame = 2;

} // namespace

// ---- A profile row ----

ProfileNameWidget::ProfileNameWidget(zintra::AnimationEnvironment& environment, float centreX, float topY,
                                     int slot, const std::string& name, PlayerSelectMenu& menu)
    : ButtonWidget(environment, centreX, topY, "profile_btn", "", false), slot_(slot), empty_(name.empty()),
      menu_(menu) {
    zintra::Font* font = zintra::FontRegistry::Global().Find("menu");
    for (int state = 0; state < 4; ++state) {
        SetFont(font, state);
    }
    SetPressedShift(0, 0);
    SetLabel(empty_ ? Localize("no_name") : name);
    // The x passed in is the row's centre, so half the width is taken off: centre 400 with width
    // 200 puts the left edge at 300.
    Move(centreX - static_cast<float>(Width() / 2), topY);
}

std::string ProfileNameWidget::Localize(const std::string& key) {
    return Environment().Host().Localize(key);
}

// Only an empty row changes its label, from the "no_name" placeholder to the typing prompt; a real
// name stays as it is.
void ProfileNameWidget::Select() {
    if (empty_) {
        SetLabel(Localize("enter_your_name"));
    }
    SetFrame(kChosenFrame);
    Invalidate();
}

void ProfileNameWidget::Deselect() {
    if (empty_) {
        SetLabel(Localize("no_name"));
    }
    SetFrame(0);
    Invalidate();
}

void ProfileNameWidget::Clear() {
    // Must be set before Deselect, which puts the placeholder back only when the row counts as
    // empty.
    empty_ = true;
    Deselect();
}

void ProfileNameWidget::OnCharTyped(unsigned char character) {
    // An empty row's label is placeholder text, so editing starts from an empty string instead.
    // Backspace on "A" leaves "", sets empty_ again and brings the prompt back.
    std::string label = empty_ ? std::string() : Label();
    if (AcceptsNameCharacter(label, character)) {
        label += static_cast<char>(character);
        empty_ = false;
    } else if (character == kBackspace && !label.empty()) {
        label.pop_back();
        empty_ = label.empty();
    } else if (character == kReturn) {
        menu_.Commit();
        // Leaves before the SetLabel below, which would put the typing prompt over the "no_name"
        // label that committing an empty row has just restored.
        return;
    }
    SetLabel(label.empty() ? Localize("enter_your_name") : label);
    Invalidate();
}

// ---- The player selection ----

PlayerSelectMenu::PlayerSelectMenu(MyGameApp& app)
    : Menu(app.Menus(), app.FindImage("TitleBackground"), false, false), app_(app),
      selected_(app.Profiles() ? app.Profiles()->Selected() : -1) {
    SetName("player_select_menu");
    SetUseTransition(true);
    Play("profile_menu");
}

int PlayerSelectMenu::CommandHook(const zintra::AnimationCommand& command) {
    if (command.name == "place-profiles") {
        PlaceProfiles(command);
        return 2;
    }
    if (command.name == "place-buttons") {
        PlaceButtons(command);
        return 2;
    }
    return 0;
}

void PlayerSelectMenu::PlaceProfiles(const zintra::AnimationCommand& command) {
    zintra::CommandArguments args(*this, command);
    ProfileManager* profiles = app_.Profiles();
    float x = args.Real("x", 0.0f);
    float top = args.Real("profile_top", 0.0f);
    zintra::Font* font = zintra::FontRegistry::Global().Find(args.Text("font"));
    for (int slot = 0; slot < static_cast<int>(rows_.size()); ++slot) {
        std::string name = profiles ? profiles->Slot(slot).name : std::string();
        SlotRow& row = rows_[static_cast<size_t>(slot)];
        row.name = new ProfileNameWidget(Environment(), x, top, slot, name, *this);
        AttachChild(row.name);
        // Measured from the row's right edge, so the row has to be built and positioned first.
        float okX = row.name->X() + static_cast<float>(row.name->Width()) + args.Real("x_ok", 0.0f);
        row.ok =
            AddButton(okX, top - args.Real("checkbox_offset", 0.0f), args.Text("button_image"), "", true);
        if (auto* button = dynamic_cast<zintra::ButtonWidget*>(row.ok)) {
            for (int state = 0; font && state < 4; ++state) {
                button->SetFont(font, state);
            }
        }
        if (row.ok) {
            row.ok->SetVisible(false);
        }
        // The next row starts one spacing lower: with profile_top 100 and profile_spacing 50 the
        // rows sit at 100, 150, 200 and so on.
        top += args.Real("profile_spacing", 0.0f);
    }
    if (selected_ >= 0) {
        rows_[static_cast<size_t>(selected_)].name->Select();
    }
}

void PlayerSelectMenu::PlaceButtons(const zintra::AnimationCommand& command) {
    zintra::CommandArguments args(*this, command);
    float y = args.Real("y", 0.0f);
    mainMenuButton_ = AddMenuButton(args.Real("x_cancel", 0.0f), y, "button_menu");
    deleteButton_ = AddMenuButton(args.Real("x_delete", 0.0f), y, "button_delete");
    playButton_ = AddMenuButton(args.Real("x_play", 0.0f), y, "button_play");
    // Sets the visibility of the new buttons. With a slot selected this reads its row, so
    // "place-profiles" has to run before "place-buttons".
    ApplySelection();
}

// Stores the selected row's name and shows the three buttons only if that row has one. An empty
// row is stored as "" without being made the manager's selection. With no selection or no manager,
// the buttons are hidden.
void PlayerSelectMenu::ApplySelection() {
    ProfileManager* profiles = app_.Profiles();
    bool named = false;
    if (selected_ >= 0 && profiles) {
        ProfileNameWidget* row = rows_[static_cast<size_t>(selected_)].name;
        named = !row->IsEmpty();
        if (named) {
            profiles->RenameProfile(selected_, row->Label());
            profiles->SelectProfile(selected_);
        } else {
            profiles->RenameProfile(selected_, "");
        }
    }
    for (zintra::Widget* button : {mainMenuButton_, deleteButton_, playButton_}) {
        if (button) {
            button->SetVisible(named);
        }
    }
}

void PlayerSelectMenu::ButtonReleased(int id) {
    Menu::ButtonReleased(id);
    auto is = [id](const zintra::Widget* widget) { return widget && widget->Id() == id; };
    if (is(mainMenuButton_) || is(playButton_)) {
        OpenMainMenu();
        return;
    }
    if (is(deleteButton_) && selected_ >= 0) {
        // Nothing is erased here; the dialog receives the name and this menu, and DeleteSelected
        // does the clearing.
        Show(new ConfirmDeleteMenu(app_, rows_[static_cast<size_t>(selected_)].name->Label(), *this));
        return;
    }
    for (int slot = 0; slot < static_cast<int>(rows_.size()); ++slot) {
        const SlotRow& row = rows_[static_cast<size_t>(slot)];
        if (is(row.ok)) {
            Commit();
            return;
        }
        if (is(row.name)) {
            ChooseRow(slot);
            return;
        }
    }
}

void PlayerSelectMenu::ChooseRow(int slot) {
    // Clicking the current row again changes nothing, so a name being typed keeps its focus and OK
    // button.
    if (slot == selected_) {
        return;
    }
    if (selected_ >= 0) {
        rows_[static_cast<size_t>(selected_)].name->Deselect();
        // Runs while selected_ is still the old slot, so a half-typed name there is stored before
        // the switch. It may set selected_ to -1, which the next assignment replaces.
        CommitRow();
    }
    selected_ = slot;
    SlotRow& row = rows_[static_cast<size_t>(slot)];
    row.name->Select();
    zintra::WidgetManager* manager = Manager();
    if (row.name->IsEmpty()) {
        if (manager) {
            // Typed characters now go to the empty row until CommitRow hands the focus back to the
            // menu.
            manager->SetKeyboardFocus(row.name);
        }
        if (row.ok) {
            row.ok->SetVisible(true);
        }
    } else {
        app_.SetPlayerName(row.name->Label());
        if (manager) {
            manager->SetKeyboardFocus(this);
        }
    }
    ApplySelection();
    SaveProfiles();
}

void PlayerSelectMenu::Commit() {
    CommitRow();
    SaveProfiles();
}

void PlayerSelectMenu::CommitRow() {
    if (selected_ < 0) {
        return;
    }
    SlotRow& row = rows_[static_cast<size_t>(selected_)];
    if (row.ok) {
        row.ok->SetVisible(false);
    }
    if (zintra::WidgetManager* manager = Manager()) {
        manager->SetKeyboardFocus(this);
    }
    // Comes before selected_ can be reset below, because it finds the row through selected_. A
    // named row stays selected after the commit; an empty one is dropped.
    ApplySelection();
    if (row.name->IsEmpty()) {
        row.name->Deselect();
        selected_ = -1;
    } else {
        app_.SetPlayerName(row.name->Label());
    }
}

void PlayerSelectMenu::DeleteSelected() {
    if (selected_ < 0) {
        return;
    }
    rows_[static_cast<size_t>(selected_)].name->Clear();
    // The row is already empty but still selected, so this stores "" in its slot and hides the
    // buttons. With selected_ reset first, the old name would stay in the manager.
    ApplySelection();
    selected_ = -1;
    SaveProfiles();
}

void PlayerSelectMenu::SaveProfiles() {
    if (ProfileManager* profiles = app_.Profiles()) {
        profiles->SaveProfiles();
    }
}

void PlayerSelectMenu::OpenMainMenu() {
    if (PlayerState* player = PlayerState::Current()) {
        player->platformTag = "ipad";
    }
    Show(new MainMenu(app_, false));
    RemoveFromParent();
}

void PlayerSelectMenu::Paint(zintra::Graphics& g) {
    if (selected_ >= 0) {
        // Set again at each paint, so the chosen row keeps its marked frame even if something
        // changed the frame after Select.
        rows_[static_cast<size_t>(selected_)].name->SetFrame(kChosenFrame);
    }
    Menu::Paint(g);
}

} // namespace glimmora
