#pragma once

#include "data/Parser.h"

#include <map>
#include <string>

namespace zintra {

// The localized texts: reads "localization.xml" into the process-wide text table, a map from key
// to display text. "id" elements give a key and a value, "pair" elements a title and a text under
// KEY_title and KEY_text, and any other element whose content is text defines the key named by
// the element. Line breaks are written "[br]". The game's own localization derives from it.
//
// The base reads nothing by itself: the game's table calls LoadPropertyXml("localization.xml").
class Localization : public Parser {
public:
    explicit Localization(ErrorReporter* reporter = nullptr) : Parser(reporter) {}

    // The stored text, or "" when the key is not in the table.
    static std::string Text(const std::string& key);
    static void SetText(const std::string& key, const std::string& text);
    static void ClearTexts();
    static const std::map<std::string, std::string>& Texts();

    // Every "[br]" becomes a line feed, scanning left to right without overlap.
    static std::string ConvertText(const std::string& text);

    // The element handlers, given the element's name and attributes, and an element's text.
    void StartElement(const std::string& name, const std::map<std::string, std::string>& attributes);
    void ElementText(const std::string& text);

protected:
    void OnStartTag(const std::string& name) override { StartElement(name, current.attributes); }
    void OnText(const std::string& text) override { ElementText(text); }

private:
    std::string pendingKey_;
};

} // namespace zintra
