#pragma once

#include "Command.h"

#include <string>
#include <vector>

namespace datatool {

// "datatool expr TEXT [NAME=VALUE ...]": evaluates TEXT with the given variables (each VALUE is
// itself evaluated first, in order) on an 800 x 600 screen with no player loaded.
int RunExpr(const CommandArgs& args);

// The line the command prints: "TYPE<TAB>STRING" (without the line feed).
std::string EvaluateExpressionLine(const std::string& text, const std::vector<std::string>& assignments);

} // namespace datatool
