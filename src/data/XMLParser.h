#pragma once

#include "data/EncodingParser.h"
#include "data/XmlItem.h"

#include <string>

namespace zintra {

// The forgiving XML reader of the data tables: start tags with attributes (quoted or not),
// end tags (self-closing tags yield both), text with collapsed white space, processing
// instructions; comments are skipped. Keeps the path of open elements and checks that every end
// tag closes the innermost one. Used by Parser and the data tool.
class XMLParser : public EncodingParser {
public:
    void Reset() override;

    // The next item; false at the clean end of the input, or on an error (see ErrorText).
    bool ReadItem(XmlItem& item);

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Replaces the references &lt; &amp; &gt; &quot; &apos; &nbsp; (a space) and &cr; (a line
// feed); any other "&name;" becomes "&", and an "&" with no ";" after it stays.
std::string DecodeXmlEntities(const std::string& text);
std::u16string DecodeXmlEntities(const std::u16string& text);

} // namespace zintra
