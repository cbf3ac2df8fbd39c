#pragma once

#include <string>
#include <variant>

namespace zintra {

// A named property's value as an object answers it: nothing, a number or a text. The animation engine
// turns it into its own script value.
using PropertyValue = std::variant<std::monostate, int, std::string>;

// Objects whose properties scripts can read by name (images, for their sizes and frames).
class ExtendedPropertyInterface {
public:
    virtual ~ExtendedPropertyInterface() = default;
    // Nothing for a name the object does not know.
    virtual PropertyValue GetProperty(const std::string& name) { return std::monostate{}; }
};

} // namespace zintra
