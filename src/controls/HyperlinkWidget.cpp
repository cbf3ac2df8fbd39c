/*
 * Sets up a button that consists of wrapped text alone, measures that text to size the widget, and
 * paints it in colour passes.
 */
#include "controls/HyperlinkWidget.h"

#include "expr/ExpressionHost.h"
#include "gfx/Graphics.h"

namespace zintra {

HyperlinkWidget::HyperlinkWidget(AnimationEnvironment& environment, ButtonListener* listener)
    : ButtonWidget(environment, 0, 0, "", "", false),
      justification_(environment.Host().Constant("justification").ToInt()) {
    SetButtonListener(listener);
    SetHandCursor(true);
    SetClips(false);
}

void HyperlinkWidget::FitToText(float centreX, float topY, int maxWidth) {
    int width = 0;
    int height = 0;
    if (Font* font = CurrentFont()) {
        // This object only measures, so it has no drawing target.
        Graphics measure(nullptr);
        measure.SetFont(font);
        height = measure.GetWordWrappedHeight(maxWidth, Label(), -1, &width);
    }
    // The measured width becomes the wrap width in Paint. Halving is integral: width 101 at
    // centreX 200 puts the left edge at 150.
    SetRect(centreX - static_cast<float>(width / 2), topY, width, height);
}

void HyperlinkWidget::Paint(Graphics& g) {
    Font* font = CurrentFont();
    if (!font) {
        return;
    }
    Graphics text = g;
    text.SetFont(font);
    DrawInColorPasses(
        text, [&](Graphics& pass) { pass.WriteWordWrapped(0, 0, Width(), Label(), -1, justification_); });
}

} // namespace zintra
