/*
 * Feeds formulas into float properties. An update adds dt to the elapsed time, evaluates the
 * targets in list order, writes the results and reports the change once.
 */
#include "motion/Binder.h"

#include "expr/PropertyReference.h"

namespace zintra {

Binder::Binder(ControlledWidget* widget, std::string name, int changeBits, const std::vector<Target>& targets,
               const VariableMap& variables, ExpressionHost& host)
    : Controller(widget, std::move(name), nullptr, changeBits, false), variables_(variables),
      context_(variables_, host) {
    for (const Target& target : targets) {
        if (target.property) {
            targets_.push_back(target);
        }
    }
    variables_["time_ptr"] = Value::Int(PropertyReference::ForFloat(&elapsed_));
}

Binder::~Binder() {
    // Runs while elapsed_ still exists, because the reference made in the constructor points at
    // it.
    PropertyReference::ReleaseRange(&elapsed_, &elapsed_ + 1);
}

bool Binder::Update(float dt) {
    elapsed_ += dt;
    for (const Target& target : targets_) {
        *target.property = context_.Evaluate(target.expression).ToReal();
    }
    ApplyChange();
    return false;
}

} // namespace zintra
