#pragma once

#include "data/AttrEvaluator.h"
#include "data/TableExpressionHost.h"
#include "expr/ExpressionContext.h"

namespace zintra {

// Numeric attributes of XML tables are expressions: "0.5x", "constant(tile_size)*2" and plain
// numbers alike. Evaluates over an empty variable map, so bare words are strings and constants are
// read through "constant"; colours and objects reach the typed readers as their string forms.
class ExpressionAttrEvaluator : public AttrEvaluator {
public:
    ExpressionAttrEvaluator();
    // The host answers screen size, constants and the rest; borrowed, must outlive the evaluator.
    explicit ExpressionAttrEvaluator(ExpressionHost& host);

    AttrValue Evaluate(const std::string& text) override;

private:
    TableExpressionHost ownHost_;
    VariableMap variables_;
    ExpressionContext context_;
};

// The attribute form of an expression value.
AttrValue ToAttrValue(const Value& value);

} // namespace zintra
