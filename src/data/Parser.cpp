/*
 * Drives an XML reader over one file and passes its items to the virtual handlers, which look up
 * attributes in the shared item "current". LoadXml refills that item for each step, so a reader
 * such as AttrInt answers for the tag being handled. Numeric readers go through the evaluator and
 * clamp its result, while AttrBool and AttrTrackId work on the raw text.
 */
#include "data/Parser.h"

#include "data/ErrorReporter.h"
#include "data/XMLParser.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zintra {

namespace {

// Converting a double outside the int range is undefined in C++, so the limits are tested before
// the cast and NaN becomes 0.
int ClampToInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return 2147483647;
    }
    if (value <= -2147483648.0) {
        // Written as a subtraction because 2147483648 does not fit an int before the minus is
        // applied.
        return -2147483647 - 1;
    }
    return static_cast<int>(value); // truncates toward zero
}

float ClampToFloat(double value) {
    // The largest finite float. NaN fails both comparisons and passes through the cast as NaN.
    const double kMax = 3.4028234663852886e38;
    if (value > kMax) {
        return INFINITY;
    }
    if (value < -kMax) {
        return -INFINITY;
    }
    return static_cast<float>(value);
}

} // namespace

Parser::Parser(ErrorReporter* reporter) : reporter_(reporter), evaluator_(NewAttrEvaluator()) {}

Parser::~Parser() = default;

bool Parser::LoadXml(const std::string& path) {
    XMLParser reader;
    if (!reader.OpenSource(path)) {
        // Returns before the reporting code, so LastError keeps its earlier value.
        return false;
    }
    if (!reader.Failed()) {
        stopRequested = false;
        while (reader.ReadItem(current)) {
            switch (current.kind) {
                case XmlItemKind::StartTag:
                    OnStartTag(current.value);
                    break;
                case XmlItemKind::EndTag:
                    OnEndTag(current.value);
                    break;
                case XmlItemKind::Text:
                    OnText(current.value);
                    break;
                default:
                    break;
            }
            // Only stopRequested ends the loop from a handler. A handler that sets failMessage
            // alone lets the rest of the file be read, and the reported line is then where reading
            // ended.
            if (stopRequested) {
                break;
            }
        }
    }
    if (!reader.Failed() && failMessage.empty()) {
        return true;
    }
    // A handler's own message takes precedence over the reader's error.
    lastError_ = ComposeSourceError(failMessage.empty() ? reader.ErrorText() : failMessage, reader);
    if (reporter_ != nullptr) {
        reporter_->FatalError(lastError_);
    } else {
        std::fprintf(stderr, "FATAL ERROR: %s\n", lastError_.c_str());
    }
    return false;
}

bool Parser::LoadPropertyXml(const std::string& name) {
    return LoadXml("properties/" + name);
}

bool Parser::HasAttr(const std::string& name) const {
    return current.attributes.count(name) != 0;
}

const std::string& Parser::Attr(const std::string& name) const {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string kEmpty;
    auto it = current.attributes.find(name);
    return it == current.attributes.end() ? kEmpty : it->second;
}

int Parser::AttrInt(const std::string& name) {
    const std::string& text = Attr(name);
    if (text.empty()) {
        return 0;
    }
    AttrValue value = evaluator_->Evaluate(text);
    switch (value.kind) {
        case AttrValue::Kind::Bool:
            return value.boolean ? 1 : 0;
        case AttrValue::Kind::Int:
            return value.integer;
        case AttrValue::Kind::Real:
            return ClampToInt(value.real);
        case AttrValue::Kind::String:
            // Reads leading digits and ignores what follows: "12px" gives 12, text without a
            // number gives 0, and "5000000000" is clamped to 2147483647.
            return ClampToInt(static_cast<double>(std::strtoll(value.text.c_str(), nullptr, 10)));
    }
    return 0;
}

float Parser::AttrFloat(const std::string& name) {
    const std::string& text = Attr(name);
    if (text.empty()) {
        return 0;
    }
    AttrValue value = evaluator_->Evaluate(text);
    switch (value.kind) {
        case AttrValue::Kind::Bool:
            return value.boolean ? 1.0f : 0.0f;
        case AttrValue::Kind::Int:
            return static_cast<float>(value.integer);
        case AttrValue::Kind::Real:
            return ClampToFloat(value.real);
        case AttrValue::Kind::String:
            return ClampToFloat(std::strtod(value.text.c_str(), nullptr));
    }
    return 0;
}

bool Parser::AttrBool(const std::string& name) const {
    auto it = current.attributes.find(name);
    return it != current.attributes.end() && (it->second == "true" || it->second == "1");
}

int Parser::AttrTrackId(const std::string& name) const {
    if (!trackIdLookup_) {
        return -1;
    }
    // An absent attribute reaches the lookup as an empty name.
    return trackIdLookup_(Attr(name));
}

} // namespace zintra
