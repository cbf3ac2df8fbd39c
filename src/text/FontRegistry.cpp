/*
 * Keeps fonts by name; a pointer from Find holds until Set replaces that name or Clear empties the
 * map.
 */
#include "text/FontRegistry.h"

namespace zintra {

FontRegistry& FontRegistry::Global() {
    static FontRegistry registry;
    return registry;
}

Font* FontRegistry::Find(const std::string& name) const {
    auto it = fonts_.find(name);
    return it == fonts_.end() ? nullptr : it->second.get();
}

void FontRegistry::Set(const std::string& name, std::unique_ptr<Font> font) {
    fonts_[name] = std::move(font);
}

} // namespace zintra
