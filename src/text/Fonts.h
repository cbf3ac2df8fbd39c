#pragma once

#include "data/Parser.h"
#include "text/FontContext.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace zintra {

class FontRegistry;
class ImageFont;

// The font table "properties/fonts.xml": every "font" element makes an image font from a descriptor in
// "fonts/" (read once per path, scale and batching; later ones are duplicates) or a system font, and
// every "alias" names a duplicate of another. The first font of the file becomes the default font.
// The counting form only counts the elements, for the loader's progress total.
class Fonts : public Parser {
public:
    // Reads the table at once. `progressStep` runs after every font and alias (when loading).
    Fonts(bool counting, FontRegistry& registry, const FontContext& context,
          std::function<void()> progressStep = {});
    ~Fonts() override;

    int Count() const { return count_; }
    bool Loaded() const { return loaded_; }

protected:
    void OnStartTag(const std::string& name) override;

private:
    void AddFont();

    bool counting_;
    int count_ = 0;
    bool loaded_ = false;
    FontRegistry& registry_;
    FontContext context_;
    std::function<void()> progressStep_;
    // A copy of the image font last made for each descriptor path: later fonts of the same path are
    // duplicated from it even when the registry entry itself was replaced since.
    std::map<std::string, std::unique_ptr<ImageFont>> cache_;
};

} // namespace zintra
