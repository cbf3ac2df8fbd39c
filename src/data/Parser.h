#pragma once

#include "data/AttrEvaluator.h"
#include "data/XmlItem.h"

#include <functional>
#include <memory>
#include <string>

namespace zintra {

class ErrorReporter;

// The base of every XML-backed table. LoadXml reads a file item by item and hands start tags,
// end tags and text to the handlers, which read the current item's attributes with the typed
// readers. A handler stops the load early with stopRequested, or fails it by setting
// failMessage. A failed load sends one composed message (text, " on Line N", " in File 'F'")
// to the error reporter; what the handlers stored before the failure stays in the table.
class Parser {
public:
    // Maps a music track name to the id the asset manager registered for it, or -1.
    using TrackIdLookup = std::function<int(const std::string& name)>;

    // `reporter` receives the messages of failed loads; without one they go to standard error.
    explicit Parser(ErrorReporter* reporter = nullptr);
    virtual ~Parser();
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // False when the file cannot be opened (nothing is reported) or the load failed.
    bool LoadXml(const std::string& path);
    // Loads a table of the data's "properties" folder: LoadXml("properties/" + name).
    bool LoadPropertyXml(const std::string& name);

    // The message of the last failed load that was reported; empty when none failed.
    const std::string& LastError() const { return lastError_; }

    void SetErrorReporter(ErrorReporter* reporter) { reporter_ = reporter; }
    // Null restores the standard evaluator.
    void SetEvaluator(std::unique_ptr<AttrEvaluator> evaluator) {
        evaluator_ = evaluator ? std::move(evaluator) : NewAttrEvaluator();
    }
    void SetTrackIdLookup(TrackIdLookup lookup) { trackIdLookup_ = std::move(lookup); }

    // Attribute readers for the current item.
    bool HasAttr(const std::string& name) const;
    // The attribute's text, or an empty string when it is absent.
    const std::string& Attr(const std::string& name) const;
    // 0 for an empty text; otherwise the evaluated text: booleans 0 or 1, reals truncated
    // toward zero (and held to the int range), strings read as decimal numbers.
    int AttrInt(const std::string& name);
    float AttrFloat(const std::string& name);
    // True exactly when the text is "true" or "1".
    bool AttrBool(const std::string& name) const;
    // The id of the music track named by the attribute, or -1.
    int AttrTrackId(const std::string& name) const;

protected:
    virtual void OnStartTag(const std::string& name) {}
    virtual void OnEndTag(const std::string& name) {}
    virtual void OnText(const std::string& text) {}

    XmlItem current;
    bool stopRequested = false;
    // Not cleared between loads: once set, later loads of this table fail too.
    std::string failMessage;

private:
    ErrorReporter* reporter_;
    std::unique_ptr<AttrEvaluator> evaluator_;
    TrackIdLookup trackIdLookup_;
    std::string lastError_;
};

} // namespace zintra
