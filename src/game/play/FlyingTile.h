#pragma once

#include "animation/DynamicWidget.h"
#include "core/Rect.h"

namespace glimmora {

// A tile thrown off the board when a puzzle is lost: a free copy of the tile's picture that flies
// on a ballistic path, spinning, and removes itself (to be deleted) once it has left the screen.
// The play grid makes them and hands them to the play screen.
class FlyingTile : public zintra::DynamicWidget {
public:
    // Starts at (x, y) in its parent with a velocity in pixels per tick; `spin` is radians per tick.
    // `screen` is the screen it must leave, in the parent's pixels.
    FlyingTile(float x, float y, zintra::Image* image, float velocityX, float velocityY, float spin,
               const zintra::FRect& screen);

    const char* ClassName() const override { return "FlyingTile"; }

    // Pixels per tick per tick, downward.
    static constexpr float kGravity = 0.35f;

    void Update(float dt) override;

    float VelocityX() const { return velocityX_; }
    float VelocityY() const { return velocityY_; }

private:
    float velocityX_;
    float velocityY_;
    float spin_;
    zintra::FRect screen_;
};

} // namespace glimmora
