#pragma once

#include "menus/Transition.h"

namespace glimmora {

// Changing screens: the next menu opens under a picture of the old screen, which the script
// ("transition" unless named) takes away.
class ScreenTransition : public zintra::Transition {
public:
    ScreenTransition(zintra::MenuEnvironment& environment, zintra::Menu* menu,
                     const std::string& definition = "transition")
        : Transition(environment, definition, menu, false) {}

    const char* ClassName() const override { return "ScreenTransition"; }
};

} // namespace glimmora
