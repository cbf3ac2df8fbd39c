#pragma once

#include "Command.h"

#include <string>

namespace datatool {

// "datatool font FILE TEXT [--size P] [--tags A,B] [--data DIR] [--pak PAK] [--png OUT]": loads the
// descriptor as an image font and prints "width=W ascent=A height=H line-spacing=S" for TEXT; with
// --png it also draws TEXT (white, on transparent) into an image and writes it.
int RunFont(const CommandArgs& args);

// The metrics line, or false with the descriptor's error report in `out`.
bool MeasureWithFont(const std::string& file, const std::string& text, const CommandArgs& args,
                     std::string& out);

} // namespace datatool
