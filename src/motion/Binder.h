#pragma once

#include "expr/ExpressionContext.h"
#include "motion/Controller.h"

#include <string>
#include <vector>

namespace zintra {

class ExpressionHost;

// Keeps properties equal to formulas: every update each target is set to its expression, evaluated
// over a private copy of the animation's variables in which "time_ptr" is a PropertyReference to
// the binder's elapsed time (read it with realptr(time_ptr)). Not blocking; never finishes.
class Binder : public Controller {
public:
    struct Target {
        float* property; // null entries are skipped
        std::string expression;
    };

    Binder(ControlledWidget* widget, std::string name, int changeBits, const std::vector<Target>& targets,
           const VariableMap& variables, ExpressionHost& host);
    ~Binder() override;

    bool Update(float dt) override;

    float Elapsed() const { return elapsed_; }

private:
    std::vector<Target> targets_;
    VariableMap variables_;
    ExpressionContext context_;
    float elapsed_ = 0.0f;
};

} // namespace zintra
