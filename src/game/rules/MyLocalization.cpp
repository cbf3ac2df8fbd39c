/*
 * Offers each start tag and text of the localization table to the puzzle info reader first; only
 * what that reader declines by returning false goes on to the ordinary text table.
 */
#include "game/rules/MyLocalization.h"

#include "game/rules/ParserAttributes.h"

namespace glimmora {

MyLocalization::MyLocalization(Catalogue& catalogue, zintra::ErrorReporter* reporter)
    : zintra::Localization(reporter), info_(catalogue, &zintra::Localization::ConvertText) {
    LoadPropertyXml("localization.xml");
}

void MyLocalization::OnStartTag(const std::string& name) {
    if (!info_.OnStartTag(name, ParserAttributes(*this))) {
        zintra::Localization::OnStartTag(name);
    }
}

void MyLocalization::OnText(const std::string& text) {
    if (!info_.OnText(text)) {
        zintra::Localization::OnText(text);
    }
}

} // namespace glimmora
