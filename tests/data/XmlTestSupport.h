#pragma once

#include "data/XMLParser.h"

#include <string>
#include <vector>

namespace zintra {

// One item written as "Kind|path|value|body|name=value,..." so tables of cases stay readable.
inline std::string DescribeItem(const XmlItem& item) {
    static const char* const kKinds[] = {"None", "StartTag", "EndTag", "Text", "Instruction", "Comment"};
    std::string out = kKinds[static_cast<int>(item.kind)];
    out += "|" + item.path + "|" + item.value + "|" + item.body + "|";
    bool first = true;
    for (const auto& [name, value] : item.attributes) {
        out += (first ? "" : ",") + name + "=" + value;
        first = false;
    }
    return out;
}

// Every item of the file, then "error: TEXT" when reading stopped with an error.
inline std::vector<std::string> ReadAllItems(const std::string& path) {
    std::vector<std::string> items;
    XMLParser reader;
    if (!reader.OpenSource(path)) {
        items.push_back("error: " + reader.ErrorText());
        return items;
    }
    XmlItem item;
    while (reader.ReadItem(item)) {
        items.push_back(DescribeItem(item));
    }
    if (reader.Failed()) {
        items.push_back("error: " + reader.ErrorText());
    }
    return items;
}

} // namespace zintra
