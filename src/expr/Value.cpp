/*
 * Builds tagged values and converts them between the kinds of the expression language. A factory
 * sets the tag together with its payload, and conversions and comparison switch on that tag before
 * they read the union, so they read the member that was written. Strings become numbers by parsing
 * a numeric prefix, and reals become ints by a saturating cut toward zero. Color and text sit
 * outside the union and exist in every value.
 */
#include "expr/Value.h"

#include "expr/ExtendedPropertyInterface.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zintra {

namespace {

// Plain ASCII bounds keep the locale out of parsing and accept negative char values, which
// std::isdigit does not allow.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

int ClampChannel(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

} // namespace

Value Value::Bool(bool b) {
    Value v;
    v.type_ = ValueType::Bool;
    v.bool_ = b;
    return v;
}

Value Value::Int(int i) {
    Value v;
    // The tag needs no assignment because a default Value is already an Int.
    v.int_ = i;
    return v;
}

Value Value::Real(float f) {
    Value v;
    v.type_ = ValueType::Real;
    v.real_ = f;
    return v;
}

Value Value::String(std::string text) {
    Value v;
    v.type_ = ValueType::String;
    v.text_ = std::move(text);
    return v;
}

Value Value::Color(ValueColor color) {
    Value v;
    v.type_ = ValueType::Color;
    // Channels are clamped on entry, and the four-argument overload comes through here too:
    // Color(300, -5, 10, 255) is stored as 255,0,10,255.
    v.color_ = {ClampChannel(color.red), ClampChannel(color.green), ClampChannel(color.blue),
                ClampChannel(color.alpha)};
    return v;
}

Value Value::Color(int red, int green, int blue, int alpha) {
    return Color(ValueColor{red, green, blue, alpha});
}

Value Value::Widget(ExtendedPropertyInterface* widget) {
    Value v;
    v.type_ = ValueType::Widget;
    v.object_ = widget;
    return v;
}

Value Value::Image(ExtendedPropertyInterface* image) {
    Value v;
    v.type_ = ValueType::Image;
    v.object_ = image;
    return v;
}

Value Value::Holder(ExtendedPropertyInterface* holder) {
    Value v;
    v.type_ = ValueType::Holder;
    v.object_ = holder;
    return v;
}

int Value::ToInt() const {
    switch (type_) {
        case ValueType::Bool:
            return bool_ ? 1 : 0;
        case ValueType::Int:
            return int_;
        case ValueType::Real:
            return TruncateToInt(real_);
        case ValueType::String:
            // The integer prefix ends at a point or an exponent, so "1e3" gives 1 here while
            // ToReal gives 1000.
            return LeadingInt(text_);
        default:
            // Colours and objects have no number; scripts compare them with "==" and "exists".
            return 0;
    }
}

float Value::ToReal() const {
    switch (type_) {
        case ValueType::Bool:
            return bool_ ? 1.0f : 0.0f;
        case ValueType::Int:
            return static_cast<float>(int_);
        case ValueType::Real:
            return real_;
        case ValueType::String:
            return static_cast<float>(LeadingReal(text_));
        default:
            return 0.0f;
    }
}

bool Value::ToBool() const {
    switch (type_) {
        case ValueType::Bool:
            return bool_;
        case ValueType::Int:
            return int_ != 0;
        case ValueType::Real:
            return real_ != 0.0f;
        case ValueType::String:
            // Exactly "true" counts as true; otherwise the numeric prefix decides, so "0.5" is
            // true while "false" and "yes" are not.
            return text_ == "true" || LeadingReal(text_) != 0.0;
        case ValueType::Color:
            // True whatever the channels hold, even black with alpha 0.
            return true;
        default:
            return object_ != nullptr;
    }
}

std::string Value::ToString() const {
    char buffer[64];
    switch (type_) {
        case ValueType::Bool:
            return bool_ ? "true" : "false";
        case ValueType::Int:
            std::snprintf(buffer, sizeof buffer, "%d", int_);
            return buffer;
        case ValueType::Real:
            // %g keeps six significant digits: 0.5 gives "0.5", but 1234567 gives "1.23457e+06",
            // which does not read back as the same number.
            std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(real_));
            return buffer;
        case ValueType::String:
            return text_;
        case ValueType::Color:
            std::snprintf(buffer, sizeof buffer, "%d,%d,%d,%d", color_.red, color_.green, color_.blue,
                          color_.alpha);
            return buffer;
        case ValueType::Widget:
            // A null widget gives an empty text. An object that keeps the default GetProperty
            // gives "false", the text of the Bool it returns.
            return object_ ? object_->GetProperty("id").ToString() : std::string();
        case ValueType::Image:
            return object_ ? object_->GetProperty("name").ToString() : std::string();
        case ValueType::Holder:
            break;
    }
    return std::string();
}

ValueColor Value::ToColor() const {
    return type_ == ValueType::Color ? color_ : ValueColor{};
}

bool Value::operator==(const Value& other) const {
    // Nothing is converted, so Int(1) differs from Real(1.0f). The test must come before the
    // switch, which reads the same union member on both sides.
    if (type_ != other.type_) {
        return false;
    }
    switch (type_) {
        case ValueType::Bool:
            return bool_ == other.bool_;
        case ValueType::Int:
            return int_ == other.int_;
        case ValueType::Real:
            return real_ == other.real_;
        case ValueType::String:
            return text_ == other.text_;
        case ValueType::Color:
            return color_ == other.color_;
        default:
            return object_ == other.object_;
    }
}

const char* ValueTypeName(ValueType type) {
    switch (type) {
        case ValueType::Bool:
            return "bool";
        case ValueType::Int:
            return "int";
        case ValueType::Real:
            return "real";
        case ValueType::String:
            return "string";
        case ValueType::Color:
            return "color";
        case ValueType::Widget:
            return "widget";
        case ValueType::Image:
            return "image";
        case ValueType::Holder:
            return "holder";
    }
    // Reached when the argument holds a number outside the eight enumerators.
    return "int";
}

int LeadingInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        // Growth stops once the magnitude exceeds 2147483648, while the loop still consumes the
        // remaining digits. The largest magnitude that gets multiplied is 2147483648, giving at
        // most 21474836489, which fits a long long. The extra 1 lets "-2147483648" come out
        // exactly.
        if (magnitude <= static_cast<long long>(INT_MAX) + 1) {
            magnitude = magnitude * 10 + (text[i] - '0');
        }
    }
    long long value = negative ? -magnitude : magnitude;
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

double LeadingReal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    // Only the decimal form is taken ("inf", "nan" and hexadecimal are words, not numbers), so the
    // prefix is measured here and handed to strtod as a terminated copy.
    size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    // A lone sign or point has no digits and gives 0, while "5." and ".5" pass with one digit
    // each.
    if (digits == 0) {
        return 0.0;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent is scanned with its own index, and i moves on only if a digit follows.
        // "3e+" therefore keeps the prefix "3", while "2.5e1x" keeps "2.5e1".
        size_t e = i + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) {
            ++e;
        }
        if (e < text.size() && IsDigit(text[e])) {
            while (e < text.size() && IsDigit(text[e])) {
                ++e;
            }
            i = e;
        }
    }
    // from_chars is locale-free and needs no copy; it takes no "+" and leaves out-of-range values
    // to strtod, which saturates them to infinity or 0.
    std::string_view prefix = text.substr(start, i - start);
    bool negative = prefix[0] == '-';
    if (prefix[0] == '+' || prefix[0] == '-') {
        prefix.remove_prefix(1);
    }
    double value = 0.0;
    auto [end, error] = std::from_chars(prefix.data(), prefix.data() + prefix.size(), value);
    if (error != std::errc()) {
        // The view may point into a longer text with no terminator after the number, and strtod
        // needs one.
        std::string copy(prefix);
        value = std::strtod(copy.c_str(), nullptr);
    }
    // Both parsers saw the text without its sign, so it is put back here.
    return negative ? -value : value;
}

int TruncateToInt(double value) {
    // NaN fails both range tests below and would reach the cast, so it is caught first. The limits
    // are tested before the cast because converting a double outside the int range is undefined
    // behaviour.
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return INT_MAX;
    }
    if (value <= -2147483648.0) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

} // namespace zintra
