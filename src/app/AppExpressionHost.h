#pragma once

#include "animation/ExpressionHost.h"

namespace zintra {

class ZintraAppBase;

// What expressions ask of the running program: the screen, the mouse, shader support and the random
// generator.
// Owned by the application; the game's class adds the player's globals and the assets.
class AppExpressionHost : public ExpressionHost {
public:
    AppExpressionHost(ZintraAppBase& app, std::uint32_t randomSeed);

    int ScreenWidth() const override;
    int ScreenHeight() const override;
    int MouseX() const override;
    int MouseY() const override;
    // Whether the render device runs shader programs.
    bool SupportsShaders() const override;

private:
    ZintraAppBase& app_;
};

} // namespace zintra
