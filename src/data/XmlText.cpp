/*
 * Walks the text once, byte by byte, and emits either an entity or the byte itself; the & of an
 * entity already in the input is escaped again, so raw text must pass through exactly once.
 */
#include "data/XmlText.h"

namespace zintra {

std::string EscapeXml(std::string_view text, const XmlEscapes& escapes) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '"' && escapes.quote) {
            out += "&quot;";
        } else if (c == '\'' && escapes.apostrophe) {
            out += "&apos;";
        } else if (c == '\n' && escapes.lineFeed) {
            out += "&cr;";
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace zintra
