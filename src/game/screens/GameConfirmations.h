#pragma once

#include "game/screens/ShadedConfirmMenu.h"

#include <string>

namespace glimmora {

class MyGameApp;

// "Back to the main menu?" from the pause menu: yes closes every screen and opens the main menu.
class ConfirmMainMenu : public ShadedConfirmMenu {
public:
    ConfirmMainMenu(MyGameApp& app, zintra::Menu* menuBehind);

    const char* ClassName() const override { return "ConfirmMainMenu"; }
    void Confirmed() override;

private:
    MyGameApp& app_;
};

// "Back to the puzzles?" from the pause menu (the desk for the story, the museum for the bonus
// sets): yes closes every screen and opens the set again.
class ConfirmPuzzleSelectMenu : public ShadedConfirmMenu {
public:
    ConfirmPuzzleSelectMenu(MyGameApp& app, const std::string& gameKey, int mode, int set,
                            zintra::Menu* menuBehind);

    const char* ClassName() const override { return "ConfirmPuzzleSelectMenu"; }
    void Confirmed() override;

private:
    MyGameApp& app_;
    int mode_;
    int set_;
};

// "Start this puzzle again?": yes closes every screen and opens a new play screen for the
// player's current puzzle.
class ConfirmRestartPuzzle : public ShadedConfirmMenu {
public:
    ConfirmRestartPuzzle(MyGameApp& app, zintra::Menu* menuBehind);

    const char* ClassName() const override { return "ConfirmRestartPuzzle"; }
    void Confirmed() override;

private:
    MyGameApp& app_;
};

class PlayerSelectMenu;

// "Would you like a short lesson?" after the first letter. Yes starts the first introduction
// puzzle; no marks the introduction set solved and opens the first country.
class ConfirmTutorialMenu : public ShadedConfirmMenu {
public:
    ConfirmTutorialMenu(MyGameApp& app, zintra::Menu* menuBehind);

    const char* ClassName() const override { return "ConfirmTutorialMenu"; }
    void Confirmed() override;
    void DoAction(const std::string& action, const std::string& parameter, int object) override;

private:
    void Declined();

    MyGameApp& app_;
};

// "Delete this player?" from the player selection, with the player's name: yes frees the slot.
class ConfirmDeleteMenu : public ShadedConfirmMenu {
public:
    ConfirmDeleteMenu(MyGameApp& app, const std::string& playerName, PlayerSelectMenu& menuBehind);

    const char* ClassName() const override { return "ConfirmDeleteMenu"; }
    void Confirmed() override;

private:
    PlayerSelectMenu& players_;
};

} // namespace glimmora
