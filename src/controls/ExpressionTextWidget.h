#pragma once

#include "controls/TextLabel.h"
#include "expr/ExpressionContext.h"
#include "expr/Value.h"

#include <string>

namespace zintra {

class ExpressionHost;

// A label whose text is an expression, evaluated again after every frame's update over a private
// copy of the creating animation's variables; the label lays itself out again when the text
// changes.
class ExpressionTextWidget : public TextLabel {
public:
    // The host must outlive the widget.
    ExpressionTextWidget(ExpressionHost& host, const std::string& expression, const std::string& fontName,
                         const VariableMap& variables, float x, float y, int width, int justification,
                         int horizontalAnchor, int verticalAnchor);

    const char* ClassName() const override { return "ExpressionTextWidget"; }
    const std::string& Expression() const { return expression_; }
    VariableMap& Variables() { return variables_; }

    void Update(float dt) override;

private:
    std::string Evaluate();

    std::string expression_;
    VariableMap variables_;
    ExpressionContext context_;
};

} // namespace zintra
