/*
 * Forwards constant and text lookups from expressions to the static tables, so it holds no data
 * itself.
 */
#include "data/TableExpressionHost.h"

#include "data/Constants.h"
#include "data/Localization.h"

namespace zintra {

Value TableExpressionHost::Constant(const std::string& name) const {
    return Constants::Lookup(name);
}

std::string TableExpressionHost::Localize(const std::string& key) const {
    return Localization::Text(key);
}

} // namespace zintra
