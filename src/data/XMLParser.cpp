/*
 * Splits the character stream into XML items, one for each successful ReadItem call. Characters
 * run through a small state machine: the item's kind decides how each one is treated, quotes
 * suspend markup, and white space is held back until something follows it. Between calls path_
 * keeps the open elements as a slash-separated string, which start tags extend and end tags must
 * match and shorten. A self-closing tag is turned into a start and an end by pushing the end tag
 * back into the input. Comments are consumed inside the loop and not returned.
 */
#include "data/XMLParser.h"

namespace zintra {

namespace {

// One body serves 8-bit and 16-bit strings. "a&lt;b" becomes "a<b"; an "&" with no ";" after it is
// copied as it stands.
template <typename String> String DecodeEntitiesIn(const String& text) {
    using Char = typename String::value_type;
    String out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != Char('&')) {
            out += text[i++];
            continue;
        }
        size_t semicolon = text.find(Char(';'), i + 1);
        if (semicolon == String::npos) {
            out += text[i++];
            continue;
        }
        String name = text.substr(i + 1, semicolon - i - 1);
        auto is = [&name](const char* word) {
            size_t k = 0;
            for (; word[k] != '\0'; ++k) {
                if (k >= name.size() || name[k] != Char(word[k])) {
                    return false;
                }
            }
            return k == name.size();
        };
        // The default also serves "amp", which has no branch of its own. Decoded output is not
        // scanned again, so "&amp;lt;" gives "&lt;".
        Char decoded = Char('&');
        if (is("lt")) {
            decoded = Char('<');
        } else if (is("gt")) {
            decoded = Char('>');
        } else if (is("quot")) {
            decoded = Char('"');
        } else if (is("apos")) {
            decoded = Char('\'');
        } else if (is("nbsp")) {
            decoded = Char(' ');
        } else if (is("cr")) {
            decoded = Char('\n');
        }
        out += decoded;
        i = semicolon + 1;
    }
    return out;
}

// Tag syntax white space; other control characters are illegal in markup.
bool IsMarkupSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The C library's wide white-space test in the "C" locale.
bool IsWideSpace(char16_t c) {
    return c == u' ' || (c >= 0x09 && c <= 0x0D);
}

// Wide to 8-bit as the "C" locale converts: a character above FF cannot be converted and the
// whole string becomes empty.
std::string Narrow(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (c > 0xFF) {
            return "";
        }
        out += static_cast<char>(c);
    }
    return out;
}

// Entity-decoded, then narrowed; most texts hold no "&" and skip the decoding copy.
std::string NarrowDecoded(const std::u16string& text) {
    return text.find(u'&') == std::u16string::npos ? Narrow(text) : Narrow(DecodeXmlEntities(text));
}

char LowByte(char16_t c) {
    return static_cast<char>(c & 0xFF);
}

} // namespace

std::string DecodeXmlEntities(const std::string& text) {
    return DecodeEntitiesIn(text);
}

std::u16string DecodeXmlEntities(const std::u16string& text) {
    return DecodeEntitiesIn(text);
}

void XMLParser::Reset() {
    EncodingParser::Reset();
    // Open elements of a previous file must not take part in matching the tags of the next one.
    path_.clear();
}

bool XMLParser::ReadItem(XmlItem& item) {
    if (Failed()) {
        return false; // once failed, the reader stays failed
    }
    for (;;) {
        // A fresh item (also after a skipped comment).
        item.kind = XmlItemKind::None;
        // Taken before this item changes path_. Inside "a/b", a start tag c carries "a/b" while
        // its end tag carries "a/b/c".
        item.path = path_;
        item.value.clear();
        item.body.clear();
        item.attributes.clear();
        bool inQuotes = false;
        bool quoteClosed = false;
        bool pendingSpace = false;
        bool inAttributes = false;
        bool afterEquals = false;
        bool committed = false;
        std::u16string attrName;
        std::u16string attrValue;
        std::string lastAttrName;

        // Stores the attribute collected so far and empties the buffers for the next. A name
        // without "=" gets an empty value, and a repeated name keeps the last one.
        auto commit = [&]() {
            std::string name = NarrowDecoded(attrName);
            item.attributes[name] = NarrowDecoded(attrValue);
            lastAttrName = name;
            committed = true;
            attrName.clear();
            attrValue.clear();
        };

        bool finished = false;
        while (!finished) {
            char16_t c;
            if (!ReadChar(c)) {
                // White space alone leaves the kind at None, so blank lines after the last tag end
                // the input normally, while an item cut short is an error.
                if (item.kind != XmlItemKind::None && !Failed()) {
                    SetError("Unexpected End of File");
                }
                return false;
            }

            if (item.kind == XmlItemKind::Comment) {
                std::string& body = item.body;
                body += LowByte(c);
                // The body is collected raw, quotes and tags included, until its last three
                // characters are "-->", which are then cut off.
                if (c == u'>' && body.size() >= 3 && body[body.size() - 2] == '-' &&
                    body[body.size() - 3] == '-') {
                    body.resize(body.size() - 3);
                    finished = true;
                }
                continue;
            }
            if (item.kind == XmlItemKind::Instruction) {
                // The first white space switches from value to body and stays as the body's first
                // character. <?xml version="1.0"?> gives value xml and body  version="1.0".
                std::string& target = (item.body.empty() && !IsWideSpace(c)) ? item.value : item.body;
                target += LowByte(c);
                if (c == u'>' && target.size() >= 2 && target[target.size() - 2] == '?') {
                    target.resize(target.size() - 2);
                    finished = true;
                }
                continue;
            }

            bool ordinary = false;
            if (c == u'"') {
                inQuotes = !inQuotes;
                if (!inQuotes) {
                    // Lets a="" count as a complete value although attrValue is still empty.
                    quoteClosed = true;
                }
                // In text the quote stays; in tags it is consumed.
                ordinary = item.kind == XmlItemKind::None || item.kind == XmlItemKind::Text;
            } else if (inQuotes) {
                // Inside quotes "<", ">", white space and control characters lose their special
                // treatment, in text as well as in tags.
                ordinary = true;
            } else if (c == u'<') {
                if (item.kind == XmlItemKind::Text) {
                    // The "<" belongs to the next item, so it goes back for the following call to
                    // open a tag with.
                    PushBack(c);
                    finished = true;
                } else if (item.kind == XmlItemKind::None) {
                    item.kind = XmlItemKind::StartTag;
                } else {
                    SetError("Unexpected '<'");
                    return false;
                }
            } else if (c == u'>') {
                if (item.kind == XmlItemKind::StartTag) {
                    quoteClosed = false;
                    // The closing slash can sit in three places: alone as a name in <a b="1" />,
                    // at the end of the last value in <a b="1"/>, where "1/" is cut to "1", or at
                    // the end of the element name in <a/>.
                    bool selfClosing = false;
                    if (attrName == u"/") {
                        selfClosing = true;
                    } else {
                        if (!attrName.empty()) {
                            commit();
                        }
                        if (committed) {
                            std::string& last = item.attributes[lastAttrName];
                            if (!last.empty() && last.back() == '/') {
                                last.pop_back();
                                last = DecodeXmlEntities(last);
                                selfClosing = true;
                            }
                        } else if (!item.value.empty() && item.value.back() == '/') {
                            item.value.pop_back();
                            selfClosing = true;
                        }
                    }
                    if (selfClosing) {
                        // The next ReadItem yields the matching end tag.
                        std::string endTag = "</" + item.value + ">";
                        // Pushed from the last character to the first because the push-back is a
                        // stack; for </a> the "<" goes in last and is read first. The cast keeps
                        // bytes 80-FF from turning into large 16-bit values through sign
                        // extension.
                        for (auto it = endTag.rbegin(); it != endTag.rend(); ++it) {
                            PushBack(static_cast<unsigned char>(*it));
                        }
                        attrName.clear();
                    }
                    if (!path_.empty()) {
                        path_ += '/';
                    }
                    // Self-closing elements are added as well, since the pushed-back end tag will
                    // remove them again.
                    path_ += item.value;
                    finished = true;
                } else if (item.kind == XmlItemKind::EndTag) {
                    size_t slash = path_.rfind('/');
                    if (slash == std::string::npos && path_.empty()) {
                        SetError("Unexpected End");
                        return false;
                    }
                    // For "a/b" the open element is "b" and the path shrinks to "a"; for a lone
                    // "a" there is no slash and the path becomes empty.
                    std::string component = slash == std::string::npos ? path_ : path_.substr(slash + 1);
                    if (component != item.value) {
                        SetError("End '" + item.value + "' Doesn't Match Start '" + component + "'");
                        return false;
                    }
                    path_.erase(slash == std::string::npos ? 0 : slash);
                    finished = true;
                } else {
                    SetError("Unexpected '>'");
                    return false;
                }
            } else if (c == u'/' && item.kind == XmlItemKind::StartTag && item.value.empty()) {
                // Only a slash directly after "<" gets here; later ones find a non-empty value and
                // are ordinary characters.
                item.kind = XmlItemKind::EndTag;
            } else if (c == u'?' && item.kind == XmlItemKind::StartTag && item.value.empty()) {
                item.kind = XmlItemKind::Instruction;
            } else if (IsMarkupSpace(c)) {
                // White space before the first character is dropped, and a later run is only
                // noted. It becomes a single space once another character follows, so "  a \n b "
                // yields "a b".
                if (!item.value.empty()) {
                    pendingSpace = true;
                }
                if (item.kind == XmlItemKind::StartTag && item.value == "!--") {
                    // The white space after "!--" is what starts the comment, and it is not part
                    // of the body.
                    item.kind = XmlItemKind::Comment;
                }
            } else if (c < 0x20) {
                SetError("Illegal Character");
                return false;
            } else {
                ordinary = true;
            }

            if (!ordinary) {
                continue;
            }
            if (item.kind == XmlItemKind::None) {
                item.kind = XmlItemKind::Text;
            }
            if (item.kind == XmlItemKind::Text || item.kind == XmlItemKind::EndTag) {
                if (pendingSpace) {
                    item.value += ' ';
                    pendingSpace = false;
                }
                item.value += LowByte(c);
            } else if (item.kind == XmlItemKind::StartTag) {
                if (pendingSpace) {
                    pendingSpace = false;
                    // The first character after the element name's white space starts the first
                    // attribute. Later, white space ends an attribute only if its value is
                    // complete or a new name begins; in a = "1" b="2" the spaces around "=" commit
                    // nothing and the one before b commits a.
                    if (!inAttributes) {
                        inAttributes = true;
                        afterEquals = false;
                    } else if ((afterEquals && (!attrValue.empty() || quoteClosed)) ||
                               (!afterEquals && c != u'=')) {
                        commit();
                        afterEquals = false;
                    }
                }
                if (inAttributes) {
                    if (c == u'=' && !afterEquals) {
                        afterEquals = true;
                        // Only a quote closed after this "=" may mark the value as complete.
                        quoteClosed = false;
                    } else if (afterEquals) {
                        // Further "=" characters belong to the value, so u=x=y stores "x=y".
                        attrValue += c;
                    } else {
                        attrName += c;
                    }
                } else {
                    item.value += LowByte(c);
                }
            }
        }

        // Decoding waits until the path is updated, so start and end names are compared, and
        // pushed back, in their raw form.
        if (item.value.find('&') != std::string::npos) {
            item.value = DecodeXmlEntities(item.value);
        }
        // A comment goes round the outer loop, which resets the item and the parsing flags;
        // instructions are returned to the caller.
        if (item.kind != XmlItemKind::Comment) {
            return true;
        }
    }
}

} // namespace zintra
