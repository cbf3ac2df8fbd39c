/*
 * Fills the font registry from the font table while the constructor runs. The parser calls back
 * for start tags: a counting instance only adds up fonts and aliases, while a loading one stores
 * fonts under their names and then reports progress. Order in the table matters, because an alias
 * finds only what is already registered.
 */
#include "text/Fonts.h"

#include "text/FontRegistry.h"
#include "text/ImageFont.h"
#include "text/SysFont.h"

namespace zintra {

Fonts::Fonts(bool counting, FontRegistry& registry, const FontContext& context,
             std::function<void()> progressStep)
    : Parser(context.reporter), counting_(counting), registry_(registry), context_(context),
      progressStep_(std::move(progressStep)) {
    // Parsing runs inside the constructor, so whatever OnStartTag uses must be set by the
    // initialiser list above.
    loaded_ = LoadPropertyXml("fonts.xml");
}

// Defined here because the header only declares ImageFont, and destroying cache_ needs the full
// type.
Fonts::~Fonts() = default;

void Fonts::OnStartTag(const std::string& name) {
    if (name != "font" && name != "alias") {
        return;
    }
    if (counting_) {
        ++count_;
        return;
    }
    if (name == "alias") {
        // An alias of a font that is not there (yet) names nothing.
        if (Font* target = registry_.Find(Attr("font"))) {
            registry_.Set(Attr("name"), target->Duplicate());
        }
    } else {
        AddFont();
    }
    // Also runs for an alias without a target, so the steps match the total of the counting form.
    if (progressStep_) {
        progressStep_();
    }
}

void Fonts::AddFont() {
    std::string name = Attr("name");
    std::string path = Attr("path");
    std::unique_ptr<Font> font;
    if (!path.empty()) {
        double scale = HasAttr("scale") ? AttrFloat("scale") : 1.0;
        bool batch = HasAttr("batch") ? AttrBool("batch") : true;
        auto cached = cache_.find(path);
        ImageFont* previous = cached != cache_.end() ? cached->second.get() : nullptr;
        if (previous != nullptr && previous->IsBatched() == batch) {
            // Every size of one descriptor shares its data, and with it the pre-scaled glyph strips.
            auto copy = previous->Duplicate();
            if (scale != previous->Scale()) {
                static_cast<ImageFont*>(copy.get())->SetScale(scale);
            }
            font = std::move(copy);
        } else {
            auto made = std::make_unique<ImageFont>("fonts/" + path, batch, scale, context_);
            // The cached copy is taken before the colour and line-spacing offset are set, so later
            // fonts of this path do not inherit them.
            cache_[path].reset(static_cast<ImageFont*>(made->Duplicate().release()));
            font = std::move(made);
        }
    } else {
        auto made = std::make_unique<SysFont>(Attr("face"), AttrInt("size"), AttrBool("bold"),
                                              AttrBool("italics"), AttrBool("underline"));
        if (AttrBool("shadow")) {
            made->SetShadow(true);
        }
        font = std::move(made);
    }
    if (HasAttr("line-spacing-offset")) {
        font->SetLineSpacingOffset(AttrFloat("line-spacing-offset"));
    }
    // A missing channel counts as 255: an element with only red="0" gives (0, 255, 255, 255).
    auto channel = [&](const char* attribute) { return HasAttr(attribute) ? AttrInt(attribute) : 255; };
    font->SetColor(Color(channel("red"), channel("green"), channel("blue"), channel("alpha")));
    if (!registry_.HasDefault()) {
        registry_.Set("", font->Duplicate());
    }
    registry_.Set(name, std::move(font));
}

} // namespace zintra
