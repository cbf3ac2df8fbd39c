/*
 * Places an image button by its left edge, centre or right edge, keeps that spot as its home and
 * paints the image whole.
 */
#include "game/play/ActiveWidget.h"

#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"

#include <cmath>

namespace glimmora {

ActiveWidget::ActiveWidget(zintra::AnimationEnvironment& environment, float x, float y,
                           const std::string& imageName, int alignment)
    : zintra::ButtonWidget(environment, x, y, imageName, "", true) {
    // Width is known only after the base constructor has run: 80 pixels shift x by 0, 40 or 80 for
    // alignment -1, 0 or 1.
    x -= static_cast<float>((alignment + 1) * Width()) / 2;
    SetHome(std::trunc(x), std::trunc(y));
    Move(homeX_, homeY_);
    SetVisible(true);
}

void ActiveWidget::SetHome(float x, float y) {
    homeX_ = x;
    homeY_ = y;
}

void ActiveWidget::RestorePosition() {
    Move(homeX_, homeY_);
}

void ActiveWidget::OnPress(int x, int y, int code) {
    if (raiseOnPress_ && Parent() != nullptr) {
        Parent()->PutInFront(this);
    }
    zintra::ButtonWidget::OnPress(x, y, code);
}

void ActiveWidget::Paint(zintra::Graphics& g) {
    if (auto* image = dynamic_cast<zintra::ImageSurface*>(GetImage())) {
        g.DrawImage(image, 0, 0);
    }
}

} // namespace glimmora
