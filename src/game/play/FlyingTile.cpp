#include "game/play/FlyingTile.h"

namespace glimmora {

FlyingTile::FlyingTile(float x, float y, zintra::Image* image, float velocityX, float velocityY, float spin,
                       const zintra::FRect& screen)
    : zintra::DynamicWidget(x, y, image, 1.0f), velocityX_(velocityX), velocityY_(velocityY), spin_(spin),
      screen_(screen) {
    SetMouseVisible(false);
}

void FlyingTile::Update(float dt) {
    zintra::DynamicWidget::Update(dt);
    velocityY_ += kGravity * dt;
    Move(X() + velocityX_ * dt, Y() + velocityY_ * dt);
    SetProperty("angle", Angle() + spin_ * dt);
    // The tile turns about its centre, so half a diagonal is enough room to be out of sight.
    float reach = static_cast<float>(Width() + Height());
    bool gone = Y() > screen_.y + screen_.height + reach || X() < screen_.x - reach ||
                X() > screen_.x + screen_.width + reach;
    if (gone && Parent() != nullptr) {
        RemoveFromParent();
    }
}

} // namespace glimmora
