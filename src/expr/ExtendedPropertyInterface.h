#pragma once

#include "expr/Value.h"

#include <string>

namespace zintra {

// Typed, read-only access to an object's named properties: the way scripts and expressions look
// into widgets, images and other property holders. Unknown names read as bool false.
class ExtendedPropertyInterface {
public:
    virtual ~ExtendedPropertyInterface() = default;

    virtual Value GetProperty(const std::string& name) { return Value::Bool(false); }

    // The local variables of a scripted animation, which "object[name]" and "exists(object, name)"
    // consult; every other object has none.
    virtual const VariableMap* LocalVariables() const { return nullptr; }
};

} // namespace zintra
