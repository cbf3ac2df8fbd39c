#pragma once

#include "menus/ConfirmMenu.h"

namespace zintra {
class ZintraAppBase;
}

namespace glimmora {

// A confirmation that darkens the whole screen behind it. Its texts are localization keys.
class ShadedConfirmMenu : public zintra::ConfirmMenu {
public:
    ShadedConfirmMenu(zintra::MenuEnvironment& environment, const std::string& titleKey,
                      const std::string& textKey, const std::string& okKey, const std::string& cancelKey,
                      zintra::Menu* menuBehind, const std::string& extraText = {});

    const char* ClassName() const override { return "ShadedConfirmMenu"; }
    const std::string& ExtraText() const { return extraText_; }
    void Paint(zintra::Graphics& g) override;

private:
    std::string extraText_;
};

// "Quit the game?": yes ends the program.
class ConfirmQuitMenu : public ShadedConfirmMenu {
public:
    ConfirmQuitMenu(zintra::MenuEnvironment& environment, zintra::ZintraAppBase& app,
                    zintra::Menu* menuBehind);

    const char* ClassName() const override { return "ConfirmQuitMenu"; }
    void Confirmed() override;

private:
    zintra::ZintraAppBase& app_;
};

} // namespace glimmora
