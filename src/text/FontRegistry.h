#pragma once

#include "gfx/Font.h"

#include <map>
#include <memory>
#include <string>

namespace zintra {

// Every font by name; the empty name is the default font. Every entry owns its own font object
// (aliases and the default hold duplicates). Filled by the loading pass of the font table on the
// loader thread and only read once loading has finished, so it has no lock.
class FontRegistry {
public:
    // The process-wide registry everything that draws text takes its fonts from.
    static FontRegistry& Global();

    // The font of that name, or null; "" gives the default font.
    Font* Find(const std::string& name) const;
    // Replaces any entry of that name.
    void Set(const std::string& name, std::unique_ptr<Font> font);
    bool HasDefault() const { return Find("") != nullptr; }
    size_t Size() const { return fonts_.size(); }
    // Destroys every font (at the end of the application).
    void Clear() { fonts_.clear(); }

private:
    std::map<std::string, std::unique_ptr<Font>> fonts_;
};

} // namespace zintra
