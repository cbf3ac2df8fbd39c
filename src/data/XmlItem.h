#pragma once

#include <map>
#include <string>

namespace zintra {

enum class XmlItemKind { None, StartTag, EndTag, Text, Instruction, Comment };

// One piece of an XML file as XMLParser::ReadItem yields it.
struct XmlItem {
    XmlItemKind kind = XmlItemKind::None;
    // The open elements joined by "/" when the item began: for a start tag its parent's path,
    // for an end tag the path that still holds the closed element.
    std::string path;
    std::string value; // tag name, text, or instruction target
    std::string body;  // instruction text after the target
    std::map<std::string, std::string> attributes;
};

} // namespace zintra
