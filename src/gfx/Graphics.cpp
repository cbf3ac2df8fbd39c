#include "gfx/Graphics.h"

#include <algorithm>

namespace zintra {

void Graphics::ClipRect(float x, float y, float w, float h) {
    float left = std::max(clipX_, x + translateX_);
    float top = std::max(clipY_, y + translateY_);
    float right = std::min(clipX_ + clipW_, x + translateX_ + w);
    float bottom = std::min(clipY_ + clipH_, y + translateY_ + h);
    clipX_ = left;
    clipY_ = top;
    clipW_ = std::max(0.0f, right - left);
    clipH_ = std::max(0.0f, bottom - top);
}

} // namespace zintra
