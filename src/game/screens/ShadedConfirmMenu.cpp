/*
 * Draws a confirmation over a darkened screen and, in its quit form, shuts the application down
 * when confirmed. The constructor turns the four keys into texts through the environment's host
 * before the base class gets them, while the extra text is kept as given, without a lookup.
 */
#include "game/screens/ShadedConfirmMenu.h"

#include "app/ZintraAppBase.h"
#include "expr/ExpressionHost.h"
#include "gfx/Graphics.h"
#include "menus/MenuEnvironment.h"

namespace glimmora {

namespace {

constexpr float kScreenWidth = 1024.0f;
constexpr float kScreenHeight = 768.0f;

} // namespace

ShadedConfirmMenu::ShadedConfirmMenu(zintra::MenuEnvironment& environment, const std::string& titleKey,
                                     const std::string& textKey, const std::string& okKey,
                                     const std::string& cancelKey, zintra::Menu* menuBehind,
                                     const std::string& extraText)
    : ConfirmMenu(environment, environment.Host().Localize(titleKey), environment.Host().Localize(textKey),
                  environment.Host().Localize(okKey), environment.Host().Localize(cancelKey), menuBehind),
      extraText_(extraText) {}

void ShadedConfirmMenu::Paint(zintra::Graphics& g) {
    // The shade goes down before the dialog, which would otherwise be darkened too.
    g.SetColor(zintra::Color(0, 0, 0, 150));
    // Drawing is relative to the menu's own corner: for a menu at (300, 200) the fill starts at
    // (-300, -200), the corner of the screen.
    g.FillRect(-X(), -Y(), kScreenWidth, kScreenHeight);
    ConfirmMenu::Paint(g);
}

ConfirmQuitMenu::ConfirmQuitMenu(zintra::MenuEnvironment& environment, zintra::ZintraAppBase& app,
                                 zintra::Menu* menuBehind)
    : ShadedConfirmMenu(environment, "quit_title", "quit_text", "button_quit", "button_cancel", menuBehind),
      app_(app) {}

void ConfirmQuitMenu::Confirmed() {
    app_.Shutdown();
}

} // namespace glimmora
