/*
 * Looks up script attributes and named definitions, and creates definitions that the table shares
 * with its callers.
 */
#include "script/AnimationDefinition.h"

namespace zintra {

const std::string& AnimationCommand::Attr(std::string_view attribute) const {
    // One lasting empty string, so that a reference can be returned for an absent attribute too.
    static const std::string kEmpty;
    auto it = attributes.find(attribute);
    return it == attributes.end() ? kEmpty : it->second;
}

AnimationTable& AnimationTable::Process() {
    static AnimationTable table;
    return table;
}

std::shared_ptr<AnimationDefinition> AnimationTable::FindOrCreate(const std::string& name) {
    // operator[] inserts a null pointer for a new name, and the reference lets it be filled in
    // place without a second lookup.
    std::shared_ptr<AnimationDefinition>& slot = definitions_[name];
    if (!slot) {
        slot = std::make_shared<AnimationDefinition>();
        slot->name = name;
    }
    return slot;
}

std::shared_ptr<AnimationDefinition> AnimationTable::Find(const std::string& name) const {
    auto it = definitions_.find(name);
    return it == definitions_.end() ? nullptr : it->second;
}

std::shared_ptr<AnimationDefinition> AnimationTable::Redefine(const std::string& name) {
    auto definition = std::make_shared<AnimationDefinition>();
    definition->name = name;
    definitions_[name] = definition;
    return definition;
}

} // namespace zintra
