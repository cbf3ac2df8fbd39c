/*
 * Pulls items from the XML reader one at a time and prints each as a JSON object on its own line.
 * Output is streamed, so items read before an error are already printed when the error object
 * follows on the same stream.
 */
#include "DataOptions.h"
#include "JsonText.h"
#include "PakXmlCommands.h"

#include "data/XMLParser.h"
#include "pak/PakInterface.h"

#include <cstdio>

namespace datatool {

namespace {

// The names go into the JSON unescaped, so they must stay free of quotes and backslashes.
const char* KindName(zintra::XmlItemKind kind) {
    switch (kind) {
        case zintra::XmlItemKind::StartTag:
            return "StartTag";
        case zintra::XmlItemKind::EndTag:
            return "EndTag";
        case zintra::XmlItemKind::Text:
            return "Text";
        case zintra::XmlItemKind::Instruction:
            return "Instruction";
        case zintra::XmlItemKind::Comment:
            return "Comment";
        default:
            return "None";
    }
}

} // namespace

int RunXmlItems(const CommandArgs& args) {
    if (args.words.size() != 1) {
        std::fprintf(stderr, "usage: datatool xml-items FILE [--data DIR] [--pak PAK]\n");
        return 2;
    }
    zintra::PakInterface pak;
    if (!ApplyDataOptions(args, pak)) {
        return 1;
    }
    zintra::XMLParser reader;
    if (!reader.OpenSource(args.words[0])) {
        std::printf("{\"error\":%s}\n",
                    JsonString(zintra::ComposeSourceError(reader.ErrorText(), reader)).c_str());
        return 1;
    }
    zintra::XmlItem item;
    while (reader.ReadItem(item)) {
        // Only the kind gets its quotes here; JsonString supplies them for the other values.
        std::string line = std::string("{\"kind\":\"") + KindName(item.kind) +
                           "\",\"path\":" + JsonString(item.path) + ",\"value\":" + JsonString(item.value) +
                           ",\"body\":" + JsonString(item.body) + ",\"attrs\":{";
        bool first = true;
        for (const auto& [name, value] : item.attributes) {
            // The comma goes before each attribute but the first, so an item without attributes
            // gives "attrs":{}.
            line += (first ? "" : ",") + JsonString(name) + ":" + JsonString(value);
            first = false;
        }
        line += "}}\n";
        std::fputs(line.c_str(), stdout);
    }
    // ReadItem returns false both at the end and on an error, so Failed has to tell them apart.
    if (reader.Failed()) {
        std::printf("{\"error\":%s}\n",
                    JsonString(zintra::ComposeSourceError(reader.ErrorText(), reader)).c_str());
        return 1;
    }
    return 0;
}

} // namespace datatool
