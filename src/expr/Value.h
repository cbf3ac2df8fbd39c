#pragma once

#include <map>
#include <string>
#include <string_view>

namespace zintra {

class ExtendedPropertyInterface;

// The eight kinds of value of the script and expression language; the numbers are the type tags.
enum class ValueType {
    Bool = 0,
    Int = 1,
    Real = 2,
    String = 3,
    Color = 4,
    Widget = 5,
    Image = 6,
    Holder = 7
};

// A colour as the expression language carries it: four channels 0-255.
struct ValueColor {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 255;

    bool operator==(const ValueColor&) const = default;
};

// The tagged value of scripts and expressions. Widgets, images and property holders are borrowed
// references to the object's property interface; the value never owns them. A default value is
// int 0. Conversions never fail: every value has an int, real, bool and string form.
class Value {
public:
    Value() = default;

    static Value Bool(bool b);
    static Value Int(int i);
    static Value Real(float f);
    static Value String(std::string text);
    static Value Color(ValueColor color);
    static Value Color(int red, int green, int blue, int alpha = 255);
    static Value Widget(ExtendedPropertyInterface* widget);
    static Value Image(ExtendedPropertyInterface* image);
    static Value Holder(ExtendedPropertyInterface* holder);

    ValueType Type() const { return type_; }
    bool IsString() const { return type_ == ValueType::String; }
    bool IsReal() const { return type_ == ValueType::Real; }
    bool IsInt() const { return type_ == ValueType::Int; }
    // Widgets, images and property holders: values whose properties can be read.
    bool IsObject() const {
        return type_ == ValueType::Widget || type_ == ValueType::Image || type_ == ValueType::Holder;
    }

    int ToInt() const;
    float ToReal() const;
    bool ToBool() const;
    std::string ToString() const;
    // The colour itself for a colour value, opaque black otherwise.
    ValueColor ToColor() const;
    // The referenced object of a widget, image or holder value; null for every other type.
    ExtendedPropertyInterface* Object() const { return IsObject() ? object_ : nullptr; }
    // The text of a string value without a copy; empty for every other type.
    const std::string& Text() const { return text_; }

    // Same type and same payload (objects by identity).
    bool operator==(const Value& other) const;

private:
    ValueType type_ = ValueType::Int;
    union {
        bool bool_;
        int int_ = 0;
        float real_;
        ExtendedPropertyInterface* object_;
    };
    ValueColor color_;
    std::string text_;
};

// A variable map: name to value, in byte-wise name order. Lookups take string views.
using VariableMap = std::map<std::string, Value, std::less<>>;

// The type word used by the data tool and diagnostics: "bool", "int", "real", "string", "color",
// "widget", "image" or "holder".
const char* ValueTypeName(ValueType type);

// Leading decimal integer of a text ("12abc" -> 12, "x" -> 0), saturated to the int range.
int LeadingInt(std::string_view text);
// Leading decimal number of a text ("2.5e1x" -> 25, "x" -> 0).
double LeadingReal(std::string_view text);
// Truncates toward zero; NaN gives 0 and values beyond the int range saturate.
int TruncateToInt(double value);

} // namespace zintra
