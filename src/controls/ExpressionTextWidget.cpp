/*
 * Evaluates an expression once at construction and again on each Update, and shows the result as
 * the label's text.
 */
#include "controls/ExpressionTextWidget.h"

namespace zintra {

// The context is built on the member variables_, not on the parameter, so variables_ must stay
// declared before context_.
ExpressionTextWidget::ExpressionTextWidget(ExpressionHost& host, const std::string& expression,
                                           const std::string& fontName, const VariableMap& variables, float x,
                                           float y, int width, int justification, int horizontalAnchor,
                                           int verticalAnchor)
    : TextLabel("", x, y, fontName, width, justification, horizontalAnchor, verticalAnchor),
      expression_(expression), variables_(variables), context_(variables_, host) {
    SetText(Evaluate());
}

std::string ExpressionTextWidget::Evaluate() {
    return context_.Evaluate(expression_).ToString();
}

void ExpressionTextWidget::Update(float dt) {
    TextLabel::Update(dt);
    std::string text = Evaluate();
    // Comparing first avoids a new layout when the result is unchanged.
    if (text != Text()) {
        SetText(text);
    }
}

} // namespace zintra
