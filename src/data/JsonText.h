#pragma once

#include <string>

namespace zintra {

// `text` as a JSON string with its quotes. The game's text is 8-bit Latin-1, so bytes 80-FF are
// written as \u0080-\u00ff and the output is plain ASCII.
std::string JsonString(const std::string& text);

} // namespace zintra
