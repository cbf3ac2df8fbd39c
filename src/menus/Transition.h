#pragma once

#include "menus/Menu.h"

#include <string>

namespace zintra {

// A full-screen animation above everything, over a frozen picture of the screen (the object
// "screenshot" of its script). Given a menu, it opens that menu under itself and offers it to its
// script as "menu". It removes itself when its script is done.
class Transition : public Menu {
public:
    static constexpr int kTransitionLayer = 100000;

    Transition(MenuEnvironment& environment, const std::string& definition, Menu* menu, bool renderTree);

    const char* ClassName() const override { return "Transition"; }
    void FinishedHook() override;
    void EmptyScriptHook() override;
};

} // namespace zintra
