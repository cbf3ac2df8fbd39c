#pragma once

#include "game/rules/TableAttributes.h"

#include <cstdlib>
#include <map>
#include <string>

namespace glimmora {

using AttrValues = std::map<std::string, std::string>;

// Attributes of one element, given by hand; numbers are plain decimals and tracks are looked up
// in a small table of known names.
class MapAttributes : public TableAttributes {
public:
    explicit MapAttributes(AttrValues values = {}) : values_(std::move(values)) {}
    bool HasAttr(const std::string& name) const override { return values_.count(name) != 0; }
    std::string Attr(const std::string& name) const override {
        auto it = values_.find(name);
        return it == values_.end() ? "" : it->second;
    }
    int AttrInt(const std::string& name) const override { return std::atoi(Attr(name).c_str()); }
    bool AttrBool(const std::string& name) const override {
        return Attr(name) == "1" || Attr(name) == "true";
    }
    int AttrTrackId(const std::string& name) const override {
        std::string track = Attr(name);
        return track == "desert" ? 4 : track == "jungle" ? 9 : -1;
    }

private:
    AttrValues values_;
};

} // namespace glimmora
