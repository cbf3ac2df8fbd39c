#pragma once

#include "expr/ExpressionHost.h"

namespace zintra {

// An expression host that answers constants and texts from the process-wide constants and text
// tables; everything else keeps the bare defaults.
class TableExpressionHost : public ExpressionHost {
public:
    using ExpressionHost::ExpressionHost;

    Value Constant(const std::string& name) const override;
    std::string Localize(const std::string& key) const override;
};

} // namespace zintra
