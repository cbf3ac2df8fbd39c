#pragma once

#include <string>

namespace glimmora {

// The attributes of the XML element being read, typed the way the XML tables read them: missing
// text is "", missing numbers 0, a bool is true only for "true" or "1", a track is -1 when unknown.
// The game's table readers take their items through it so that their rules stay testable
// without files.
class TableAttributes {
public:
    virtual ~TableAttributes() = default;
    virtual bool HasAttr(const std::string& name) const = 0;
    virtual std::string Attr(const std::string& name) const = 0;
    virtual int AttrInt(const std::string& name) const = 0;
    virtual bool AttrBool(const std::string& name) const = 0;
    virtual int AttrTrackId(const std::string& name) const = 0;
};

} // namespace glimmora
