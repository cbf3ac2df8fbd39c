#pragma once

#include "Command.h"

namespace datatool {

// datatool image-decode IN OUT.png [--alpha] [--data DIR] [--pak PAK]
int RunImageDecode(const CommandArgs& args);

} // namespace datatool
