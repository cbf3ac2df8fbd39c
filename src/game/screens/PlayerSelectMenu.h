#pragma once

#include "controls/ButtonWidget.h"
#include "menus/Menu.h"
#include "widgets/EditListener.h"

#include <array>
#include <string>

namespace glimmora {

class MyGameApp;
class PlayerSelectMenu;

// One profile slot's row in the player selection: a button showing the slot's name, or
// "no_name" when the slot is free. A free row that is chosen takes the typed name (letters and
// spaces, see PlayerNames.h) while it has the keyboard focus.
class ProfileNameWidget : public zintra::ButtonWidget {
public:
    // Centred on `centreX` with its top at `topY`.
    ProfileNameWidget(zintra::AnimationEnvironment& environment, float centreX, float topY, int slot,
                      const std::string& name, PlayerSelectMenu& menu);

    const char* ClassName() const override { return "ProfileNameWidget"; }
    int Slot() const { return slot_; }
    bool IsEmpty() const { return empty_; }

    // The chosen row: a free one asks for a name.
    void Select();
    void Deselect();
    // The slot has been freed.
    void Clear();

    void OnCharTyped(unsigned char character) override;

private:
    std::string Localize(const std::string& key);

    int slot_;
    bool empty_;
    PlayerSelectMenu& menu_;
};

// The eight player slots, reached from the main menu: choose a player, give a free slot a name,
// or delete a player after a confirmation. Every change is saved as it is made.
class PlayerSelectMenu : public zintra::Menu, public zintra::EditListener {
public:
    explicit PlayerSelectMenu(MyGameApp& app);

    const char* ClassName() const override { return "PlayerSelectMenu"; }
    int SelectedRow() const { return selected_; }
    ProfileNameWidget* Row(int slot) const { return rows_[static_cast<size_t>(slot)].name; }

    int CommandHook(const zintra::AnimationCommand& command) override;
    void ButtonReleased(int id) override;
    void Paint(zintra::Graphics& g) override;

    // The row being named is done (its OK button or Enter).
    void Commit();
    // The confirmed deletion of the selected player.
    void DeleteSelected();

private:
    struct SlotRow {
        ProfileNameWidget* name = nullptr;
        zintra::Widget* ok = nullptr;
    };

    void PlaceProfiles(const zintra::AnimationCommand& command);
    void PlaceButtons(const zintra::AnimationCommand& command);
    void ChooseRow(int row);
    // The row's naming ends without saving (a click on another row saves once, after choosing it).
    void CommitRow();
    // Gives the selected row's name to its slot (a free row frees it) and shows the three
    // buttons only while a named player is chosen.
    void ApplySelection();
    // Every change a player commits is written at once.
    void SaveProfiles();
    void OpenMainMenu();

    MyGameApp& app_;
    int selected_;
    std::array<SlotRow, 8> rows_{};
    zintra::Widget* mainMenuButton_ = nullptr;
    zintra::Widget* deleteButton_ = nullptr;
    zintra::Widget* playButton_ = nullptr;
};

} // namespace glimmora
