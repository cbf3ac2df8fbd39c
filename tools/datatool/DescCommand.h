#pragma once

#include "Command.h"

#include <string>

namespace datatool {

// "datatool desc FILE [--data DIR] [--pak PAK]": parses a descriptor and prints one line per
// command handed to the command handler (its elements as text, joined by single spaces); "Define"
// commands also take effect. On an error the last line is "error: MESSAGE on line N", exit code 1.
int RunDesc(const CommandArgs& args);

// The same listing as text; false on an error (the error line is included).
bool DescribeDescriptor(const std::string& path, std::string& out);

} // namespace datatool
