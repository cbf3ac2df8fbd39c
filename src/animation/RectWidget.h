#pragma once

#include "animation/DynamicWidget.h"
#include "core/Color.h"

namespace zintra {

// A rectangle filled with one colour, under the widget's own colour, opacity and blend.
class RectWidget : public DynamicWidget {
public:
    RectWidget(float x, float y, int width, int height, const Color& fill);

    const char* ClassName() const override { return "RectWidget"; }
    const Color& Fill() const { return fill_; }
    void SetFill(const Color& fill) {
        fill_ = fill;
        Invalidate();
    }

    void Paint(Graphics& g) override;

private:
    Color fill_;
};

} // namespace zintra
