#pragma once

#include "data/Parser.h"
#include "game/rules/TableAttributes.h"

namespace glimmora {

// The current item of an XML table, seen through the typed attribute readers of its Parser.
class ParserAttributes : public TableAttributes {
public:
    explicit ParserAttributes(zintra::Parser& parser) : parser_(parser) {}
    bool HasAttr(const std::string& name) const override { return parser_.HasAttr(name); }
    std::string Attr(const std::string& name) const override { return parser_.Attr(name); }
    int AttrInt(const std::string& name) const override { return parser_.AttrInt(name); }
    bool AttrBool(const std::string& name) const override { return parser_.AttrBool(name); }
    int AttrTrackId(const std::string& name) const override { return parser_.AttrTrackId(name); }

private:
    zintra::Parser& parser_;
};

} // namespace glimmora
