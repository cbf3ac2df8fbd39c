// The expression evaluator never fails and never reads past its text, whatever the text.
#include "data/TableExpressionHost.h"
#include "expr/ExpressionContext.h"
#include "expr/ExtendedPropertyInterface.h"
#include "motion/CurveParser.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Evaluates one input text as a single value, as a list, as a raw list and as an easing curve. The
// names it can resolve are few and fixed: a host global, three variables, one image and the
// properties of one object. That object refers back to itself through both a property and a local
// variable, so a chain of lookups can go on without end.
class FuzzObject : public zintra::ExtendedPropertyInterface {
public:
    // The local holds this object's own address, so a copied object would still point at the first
    // one.
    FuzzObject() { locals_["w"] = zintra::Value::Widget(this); }
    zintra::Value GetProperty(const std::string& name) override {
        if (name == "id") {
            return zintra::Value::String("obj");
        }
        if (name == "self") {
            return zintra::Value::Widget(this);
        }
        return zintra::Value::Bool(false);
    }
    const zintra::VariableMap* LocalVariables() const override { return &locals_; }

private:
    zintra::VariableMap locals_;
};

class FuzzHost : public zintra::TableExpressionHost {
public:
    zintra::VariableMap* GlobalVariables() override { return &globals; }
    zintra::ExtendedPropertyInterface* FindImage(const std::string& name) override {
        // Any name but "img" gives null, so both found and missing images are reachable.
        return name == "img" ? &object : nullptr;
    }
    zintra::VariableMap globals;
    FuzzObject object;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The view carries its length because the input bytes have no terminator.
    std::string_view text(reinterpret_cast<const char*>(data), size);
    FuzzHost host;
    host.globals["g"] = zintra::Value::Int(1);
    zintra::VariableMap variables;
    variables["a"] = zintra::Value::Int(3);
    // The string is itself expression text that names s, so evaluating it leads back to the same
    // variable.
    variables["s"] = zintra::Value::String("eval(s)");
    variables["o"] = zintra::Value::Widget(&host.object);
    zintra::ExpressionContext context(variables, host);
    zintra::Value value = context.Evaluate(text);
    value.ToString();
    value.ToInt();
    context.EvaluateList(text);
    zintra::ExpressionContext::RawList(text);
    std::unique_ptr<zintra::EasingCurve> curve = zintra::ParseCurve(text, nullptr, variables, host);
    curve->Evaluate(0.5f);
    return 0;
}
