/*
 * Forwards lookups of named constants and localized text by key to shared tables, holding no state
 * here.
 */
#include "animation/ExpressionHost.h"

#include "data/Constants.h"
#include "data/Localization.h"

namespace zintra {

Value ExpressionHost::Constant(const std::string& name) const {
    return Constants::Lookup(name);
}

std::string ExpressionHost::Localize(const std::string& key) const {
    return Localization::Text(key);
}

} // namespace zintra
