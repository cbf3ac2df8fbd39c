#pragma once

#include <string>
#include <string_view>

namespace zintra {

// Which characters besides & < and > a writer turns into entities.
struct XmlEscapes {
    bool quote = false;      // " as &quot;, inside attribute values
    bool apostrophe = false; // ' as &apos;
    bool lineFeed = false;   // a line feed as &cr;, the game's reader's own entity for it
};

// `text` with & < > and the chosen characters as entities, for markup the game's reader (or a
// browser) reads back.
std::string EscapeXml(std::string_view text, const XmlEscapes& escapes = {});

} // namespace zintra
