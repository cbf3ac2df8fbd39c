#pragma once

#include "controls/ButtonWidget.h"

namespace zintra {

// A text-only button (the links of the tutorial pages): no template, no image, no clipping; the
// label is drawn wrapped inside the widget with the "justification" constant and the widget can be
// sized to its text.
class HyperlinkWidget : public ButtonWidget {
public:
    HyperlinkWidget(AnimationEnvironment& environment, ButtonListener* listener);

    const char* ClassName() const override { return "HyperlinkWidget"; }

    int Justification() const { return justification_; }
    void SetJustification(int justification) { justification_ = justification; }
    // Sizes the widget to the label wrapped at maxWidth, with the middle of its top edge at
    // (centreX, topY). Without a font the widget becomes 0 x 0 there.
    void FitToText(float centreX, float topY, int maxWidth);

    void Paint(Graphics& g) override;

private:
    int justification_;
};

} // namespace zintra
