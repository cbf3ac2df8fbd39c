/*
 * Paints a solid rectangle of the widget's size, or nothing when opacity is zero or below.
 */
#include "animation/RectWidget.h"

#include "gfx/Graphics.h"

namespace zintra {

RectWidget::RectWidget(float x, float y, int width, int height, const Color& fill)
    : DynamicWidget(x, y, nullptr, 1.0f), fill_(fill) {
    Resize(width, height);
}

void RectWidget::Paint(Graphics& g) {
    if (Opacity() <= 0.0f) {
        return;
    }
    Graphics fill = g;
    fill.SetDrawMode(static_cast<zintra::DrawMode>(DrawMode()));
    DrawInColorPasses(fill, [&](Graphics& pass) {
        // Multiplying keeps the pass's own colour in the result; setting fill_ alone would discard
        // it.
        pass.SetColor(pass.GetColor() * fill_);
        pass.FillRect(0.0f, 0.0f, static_cast<float>(Width()), static_cast<float>(Height()));
    });
}

} // namespace zintra
