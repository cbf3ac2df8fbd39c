/*
 * Evaluates attribute text as an expression and converts the result to the AttrValue form that the
 * typed attribute readers switch on.
 */
#include "data/ExpressionAttrEvaluator.h"

namespace zintra {

// variables_ and ownHost_ are declared before context_, so both are constructed when they are
// passed to it.
ExpressionAttrEvaluator::ExpressionAttrEvaluator() : context_(variables_, ownHost_) {}

ExpressionAttrEvaluator::ExpressionAttrEvaluator(ExpressionHost& host) : context_(variables_, host) {}

AttrValue ExpressionAttrEvaluator::Evaluate(const std::string& text) {
    // A table's attributes must not see each other through the map.
    variables_.clear();
    return ToAttrValue(context_.Evaluate(text));
}

AttrValue ToAttrValue(const Value& value) {
    AttrValue result;
    switch (value.Type()) {
        case ValueType::Bool:
            result.kind = AttrValue::Kind::Bool;
            result.boolean = value.ToBool();
            break;
        case ValueType::Int:
            result.kind = AttrValue::Kind::Int;
            result.integer = value.ToInt();
            break;
        case ValueType::Real:
            result.kind = AttrValue::Kind::Real;
            result.real = value.ToReal();
            break;
        // Every other value type travels as its string form, set below.
        default:
            result.kind = AttrValue::Kind::String;
            break;
    }
    // Set for all kinds, so a number or boolean also carries its text.
    result.text = value.ToString();
    return result;
}

} // namespace zintra
