/*
 * Fills and serves one text table shared by the whole process. While a file loads, StartElement
 * stores the texts held in attributes at once, or remembers the element name so that ElementText
 * can store the content under it. Both pass the text through ConvertText before SetText, and a key
 * defined twice keeps the later text.
 */
#include "data/Localization.h"

namespace zintra {

namespace {

// Written by the loader thread before any screen reads it; no lock.
std::map<std::string, std::string>& TextTable() {
    static std::map<std::string, std::string> table;
    return table;
}

std::string AttributeOf(const std::map<std::string, std::string>& attributes, const char* name) {
    auto found = attributes.find(name);
    return found == attributes.end() ? std::string() : found->second;
}

} // namespace

std::string Localization::Text(const std::string& key) {
    auto found = TextTable().find(key);
    return found == TextTable().end() ? std::string() : found->second;
}

void Localization::SetText(const std::string& key, const std::string& text) {
    TextTable()[key] = text;
}

void Localization::ClearTexts() {
    TextTable().clear();
}

const std::map<std::string, std::string>& Localization::Texts() {
    return TextTable();
}

std::string Localization::ConvertText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        // Near the end compare sees fewer than four characters, which cannot equal "[br]", so no
        // bounds check is needed.
        if (text.compare(i, 4, "[br]") == 0) {
            out += '\n';
            i += 4;
        } else {
            out += text[i++];
        }
    }
    return out;
}

void Localization::StartElement(const std::string& name,
                                const std::map<std::string, std::string>& attributes) {
    if (name == "id") {
        SetText(AttributeOf(attributes, "tag"), ConvertText(AttributeOf(attributes, "value")));
    } else if (name == "pair") {
        // Tag HELP fills HELP_title and HELP_text; a missing attribute stores an empty text.
        std::string tag = AttributeOf(attributes, "tag");
        SetText(tag + "_title", ConvertText(AttributeOf(attributes, "title")));
        SetText(tag + "_text", ConvertText(AttributeOf(attributes, "text")));
    } else {
        // An enclosing element also lands here, but the name of the next such child replaces it
        // before that child's text arrives.
        pendingKey_ = name;
    }
}

void Localization::ElementText(const std::string& text) {
    SetText(pendingKey_, ConvertText(text));
    pendingKey_.clear();
}

} // namespace zintra
