/*
 * Reads descriptor files, cuts their text into commands and resolves the parameters for the code
 * that handles them. LoadDescriptor collects characters in commandText_, ExecuteCommandText has
 * ParseList turn one command into a tree of words and lists, and HandleCommand acts on that tree.
 * HandleDefine stores named values in defines_, where ExpandList and the Get methods look them up,
 * so a define takes effect only for what runs after it. A command that fails stops the load and
 * leaves its place in failedLine_ and failedCommandText_.
 */
#include "data/DescParser.h"

#include <cctype>

namespace zintra {

std::string UpperCased(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // toupper is undefined for negative values other than EOF, which bytes from 0x80 up would
        // be where char is signed; hence the cast.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

DescParser::DescParser() = default;
DescParser::~DescParser() = default;

bool DescParser::LoadDescriptor(const std::string& fileName) {
    bool opened = false;
    std::string openError;
    // The first folder that has the file wins. Folder and name are joined as they stand, so each
    // folder has to end with its own separator. If none opens the file, the error of the last
    // attempt is reported.
    for (const std::string& folder : resourceFolders_) {
        if (OpenSource(folder + fileName)) {
            opened = true;
            break;
        }
        openError = ErrorText();
    }
    if (!opened) {
        SetError(openError.empty() ? "Unable to open file " + fileName : openError);
        return false;
    }
    failedLine_ = 0;
    failedCommandText_.clear();
    commandText_.clear();

    bool ok = true;
    bool atLineStart = true;
    bool inComment = false;
    bool singleQuote = false;
    bool doubleQuote = false;
    bool escaped = false;
    char16_t wide;
    while (ok && ReadChar(wide)) {
        // Text is 8-bit: characters beyond Latin-1 cannot be shown by any font.
        char c = wide > 0xFF ? '?' : static_cast<char>(wide);
        if (c == '\r') {
            continue;
        }
        if (inComment) {
            if (c == '\n') {
                inComment = false;
                atLineStart = true;
            }
            continue;
        }
        // Indentation is dropped and '#' starts a comment only as the first non-blank character of
        // a line. This runs before the quote handling, so it also applies to the later lines of a
        // quoted string that spans several.
        if (atLineStart) {
            if (c == ' ' || c == '\t') {
                continue;
            }
            if (c == '#') {
                inComment = true;
                continue;
            }
            atLineStart = false;
        }
        if (escaped) {
            escaped = false;
            commandText_ += c;
            if (c == '\n') {
                atLineStart = true;
            }
            continue;
        }
        // The backslash stays in the text because ParseList does the unescaping; here it only
        // keeps an escaped quote from ending the string, so that a following semicolon is judged
        // correctly.
        if (c == '\\' && (singleQuote || doubleQuote)) {
            escaped = true;
            commandText_ += c;
            continue;
        }
        if (c == '\'' && !doubleQuote) {
            singleQuote = !singleQuote;
        } else if (c == '"' && !singleQuote) {
            doubleQuote = !doubleQuote;
        } else if (c == ';' && !singleQuote && !doubleQuote && (options_ & kSemicolonEndsCommand) != 0) {
            // Without kSemicolonEndsCommand a semicolon is an ordinary character and the whole
            // file is one command, run after the loop. A newline does not end a command; it is
            // kept and later separates words.
            if (!commandText_.empty()) {
                ok = ExecuteCommandText(commandText_);
                commandText_.clear();
            }
            continue;
        }
        if (c == '\n') {
            atLineStart = true;
        }
        commandText_ += c;
    }
    if (ok && Failed()) {
        ok = false; // an illegal character sequence stopped the reading
        failedLine_ = LineNumber();
    }
    // Text after the last semicolon is run too. Often that is just a newline, which parses to an
    // empty list and succeeds without reaching HandleCommand.
    if (ok && !commandText_.empty()) {
        ok = ExecuteCommandText(commandText_);
    }
    commandText_.clear();
    return ok;
}

bool DescParser::ExecuteCommandText(const std::string& text) {
    ListDataElement command;
    size_t pos = 0;
    // Element 0 is the command word and the parameters follow it, so "define A 5" arrives as three
    // elements.
    bool ok = ParseList(text, pos, command, false);
    if (ok && command.Size() > 0) {
        if (command[0].IsList()) {
            SetError("Missing Command");
            ok = false;
        } else {
            ok = HandleCommand(command);
        }
    }
    // The line number is taken after the whole command has been read. A handler that returns false
    // without setting an error gets the generic text, while a more exact message set earlier is
    // kept.
    if (!ok) {
        failedLine_ = LineNumber();
        failedCommandText_ = text;
        if (!Failed()) {
            SetError("Unknown Command");
        }
    }
    return ok;
}

// Splits text from pos into list. A nested call shares pos and returns just past its ')', where
// the caller goes on: "a (b, c) d" gives the word a, a list of two and the word d. On failure the
// list keeps what was parsed so far.
bool DescParser::ParseList(const std::string& text, size_t& pos, ListDataElement& list, bool nested) {
    bool singleQuote = false;
    bool doubleQuote = false;
    // The word being built, or null between words. The list owns it through a unique_ptr, so the
    // pointer stays valid when the vector of children grows.
    SingleDataElement* word = nullptr;
    auto append = [&](char c) {
        if (word == nullptr) {
            auto element = std::make_unique<SingleDataElement>();
            word = element.get();
            list.Add(std::move(element));
        }
        word->text += c;
    };
    while (pos < text.size()) {
        char c = text[pos++];
        if (c == '\\') {
            if (pos < text.size()) {
                append(text[pos++]);
            }
            continue;
        }
        if (c == '\'' && !doubleQuote) {
            singleQuote = !singleQuote;
            append(c);
            continue;
        }
        if (c == '"' && !singleQuote) {
            doubleQuote = !doubleQuote;
            append(c);
            continue;
        }
        if (singleQuote || doubleQuote) {
            append(c);
            continue;
        }
        // Runs of separators count as one, so "a,,b" gives two words and no empty one between
        // them.
        if (c == ' ' || c == '\t' || c == '\n' || c == ',') {
            word = nullptr;
        } else if (c == '(') {
            // A list must be set apart from the word before it: "a(b)" is refused, "a (b)" is
            // accepted.
            if (word != nullptr) {
                SetError("Unexpected List Start");
                return false;
            }
            auto child = std::make_unique<ListDataElement>();
            ListDataElement& nestedList = *child;
            list.Add(std::move(child));
            if (!ParseList(text, pos, nestedList, true)) {
                return false;
            }
        } else if (c == ')') {
            if (!nested) {
                SetError("Unexpected List End");
                return false;
            }
            return true;
        } else {
            append(c);
        }
    }
    // An open quote swallows any ')' after it, so the quotes are tested first; otherwise the error
    // would blame the list.
    if (singleQuote) {
        SetError("Unterminated Single Quotes");
        return false;
    }
    if (doubleQuote) {
        SetError("Unterminated Double Quotes");
        return false;
    }
    if (nested) {
        SetError("Unterminated List");
        return false;
    }
    return true;
}

// Names match regardless of case because HandleDefine stores them upper-cased. The element still
// belongs to defines_ and is gone once that name is defined again, so callers copy what they keep.
const DataElement* DescParser::FindDefine(const std::string& name) const {
    auto it = defines_.find(UpperCased(name));
    return it == defines_.end() ? nullptr : it->second.get();
}

// Only the first character decides, so "2nd" and "-x" are literals as well and ExpandList does not
// look them up.
bool DescParser::IsLiteral(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    char c = text[0];
    return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '\'' || c == '"';
}

// Only the kind of quote that opens the text is removed, so "it's" in double quotes keeps its
// apostrophe. In 'it''s' the second of the two inner quotes directly follows a dropped one and is
// kept, giving it's. Text that does not start with a quote comes back unchanged.
std::string DescParser::Unquote(std::string_view text) {
    if (text.empty() || (text[0] != '\'' && text[0] != '"')) {
        return std::string(text);
    }
    char quote = text[0];
    std::string out;
    bool lastWasDroppedQuote = false;
    for (char c : text) {
        if (c != quote) {
            out += c;
            lastWasDroppedQuote = false;
        } else if (lastWasDroppedQuote) {
            out += c; // a doubled quote stands for one
            lastWasDroppedQuote = false;
        } else {
            lastWasDroppedQuote = true;
        }
    }
    return out;
}

// Copies list into out with quoted words unquoted and names replaced by their defines; with SIZE
// defined as 12, (SIZE, 'a b', 3) becomes 12, a b, 3. A define that is a list becomes one nested
// child. The two arguments must be different lists, because out is cleared first, and after a
// failure out is incomplete.
bool DescParser::ExpandList(const ListDataElement& list, ListDataElement& out) {
    out.children.clear();
    for (const auto& child : list.children) {
        if (child->IsList()) {
            auto expanded = std::make_unique<ListDataElement>();
            // IsList is fixed by the constructors of the two subclasses, which is what makes these
            // static casts valid.
            if (!ExpandList(static_cast<const ListDataElement&>(*child), *expanded)) {
                return false;
            }
            out.Add(std::move(expanded));
            continue;
        }
        const std::string& text = static_cast<const SingleDataElement&>(*child).text;
        if (!text.empty() && (text[0] == '\'' || text[0] == '"')) {
            out.Add(std::make_unique<SingleDataElement>(Unquote(text)));
        } else if (IsLiteral(text)) {
            out.Add(child->Duplicate());
        } else if (const DataElement* define = FindDefine(text)) {
            out.Add(define->Duplicate());
        } else {
            SetError("Unable to Dereference \"" + text + "\"");
            return false;
        }
    }
    return true;
}

// A word that is no define is returned as its own text rather than refused, so a misspelt name is
// not noticed here. On false, out is untouched and no error is set.
bool DescParser::GetString(const DataElement& element, std::string& out) const {
    if (element.IsList()) {
        return false;
    }
    const std::string& text = static_cast<const SingleDataElement&>(element).text;
    if (const DataElement* define = FindDefine(text)) {
        if (define->IsList()) {
            return false;
        }
        out = Unquote(static_cast<const SingleDataElement&>(*define).text);
        return true;
    }
    out = Unquote(text);
    return true;
}

bool DescParser::GetList(const DataElement& element, ListDataElement& out) {
    if (element.IsList()) {
        return ExpandList(static_cast<const ListDataElement&>(element), out);
    }
    const DataElement* define = FindDefine(static_cast<const SingleDataElement&>(element).text);
    if (define == nullptr || !define->IsList()) {
        return false;
    }
    // A list define was expanded when HandleDefine stored it, so a deep copy is enough.
    out = static_cast<const ListDataElement&>(*define);
    return true;
}

// Accepts a list written in place or the name of a list define. An unknown name sets an error, but
// a define that is a single word, or a list inside the list, just returns false; in the last case
// out may be partly filled.
bool DescParser::GetStringList(const DataElement& element, std::vector<std::string>& out) {
    ListDataElement list;
    if (element.IsList()) {
        if (!ExpandList(static_cast<const ListDataElement&>(element), list)) {
            return false;
        }
    } else {
        const std::string& text = static_cast<const SingleDataElement&>(element).text;
        const DataElement* define = FindDefine(text);
        if (define == nullptr) {
            SetError("Unable to Dereference \"" + text + "\"");
            return false;
        }
        if (!define->IsList()) {
            return false;
        }
        list = static_cast<const ListDataElement&>(*define);
    }
    out.clear();
    for (const auto& child : list.children) {
        if (child->IsList()) {
            return false;
        }
        out.push_back(static_cast<const SingleDataElement&>(*child).text);
    }
    return true;
}

// Stops at the first text that is not a number, with the values before it already in out.
bool DescParser::GetNumberList(const DataElement& element, std::vector<double>& out) {
    std::vector<std::string> texts;
    if (!GetStringList(element, texts)) {
        return false;
    }
    out.clear();
    for (const std::string& text : texts) {
        double value;
        if (!ParseNumber(text, value)) {
            return false;
        }
        out.push_back(value);
    }
    return true;
}

// Takes an optional minus, digits and an optional fraction, without blanks or exponent. "-2.5"
// builds 2, adds 5 * 0.1 and is negated at the end. "5." and ".5" pass, but "." and "-" fail for
// want of a digit. value is 0 after a failure.
bool DescParser::ParseNumber(std::string_view text, double& value) {
    value = 0;
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    double result = 0;
    bool anyDigit = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        result = result * 10 + (text[i] - '0');
        anyDigit = true;
        ++i;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        double weight = 0.1;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            result += (text[i] - '0') * weight;
            weight *= 0.1;
            anyDigit = true;
            ++i;
        }
    }
    if (i != text.size() || !anyDigit) {
        return false;
    }
    value = negative ? -result : result;
    return true;
}

// Words appear as stored and lists in parentheses, as in "(a, (b, c))"; an empty list gives "()".
std::string DescParser::ToText(const DataElement& element) {
    if (!element.IsList()) {
        return static_cast<const SingleDataElement&>(element).text;
    }
    const auto& list = static_cast<const ListDataElement&>(element);
    std::string out = "(";
    for (size_t i = 0; i < list.Size(); ++i) {
        if (i > 0) {
            out += ", ";
        }
        out += ToText(list[i]);
    }
    return out + ")";
}

bool DescParser::HandleDefine(const ListDataElement& command) {
    if (command.Size() != 3) {
        SetError("Invalid Number of Parameters");
        return false;
    }
    // ExpandList tests for literals before it looks up names, so a define called "2X" could not be
    // reached from a list.
    if (command[1].IsList() || IsLiteral(static_cast<const SingleDataElement&>(command[1]).text)) {
        SetError("Invalid Parameter Type");
        return false;
    }
    std::string name = UpperCased(static_cast<const SingleDataElement&>(command[1]).text);
    std::unique_ptr<DataElement> value;
    if (command[2].IsList()) {
        auto expanded = std::make_unique<ListDataElement>();
        if (!ExpandList(static_cast<const ListDataElement&>(command[2]), *expanded)) {
            return false;
        }
        value = std::move(expanded);
    } else if (const DataElement* define =
                   FindDefine(static_cast<const SingleDataElement&>(command[2]).text)) {
        // The value is copied now, so redefining the source name later does not change this
        // define.
        value = define->Duplicate();
    } else {
        // Any other word is stored as written, quotes included, without a check that it means
        // anything; GetString removes the quotes when it reads the define.
        value = command[2].Duplicate();
    }
    // The new value is complete before the old one is destroyed, so a define may use its own
    // former value, as in "define A (A, 3)".
    defines_[name] = std::move(value);
    return true;
}

} // namespace zintra
