#pragma once

#include "core/Rect.h"
#include "data/DescParser.h"
#include "text/FontContext.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zintra {

class FontData;

// One character of a font layer.
struct CharData {
    FRect rect;        // where the glyph is in the layer image
    float offsetX = 0; // glyph position relative to the pen
    float offsetY = 0;
    std::map<unsigned char, float> kerning; // added to the advance when that character follows
    float width = 0;                        // advance width
    float order = 0;                        // draw order, added to the layer's base order
};

// One layer of a font descriptor: an image of glyphs with their metrics, restricted to a range of
// point sizes and to sets of tags.
struct FontLayer {
    FontData* owner = nullptr;
    std::string name;
    std::vector<std::string> requiredTags; // upper-cased
    std::vector<std::string> excludedTags;
    std::array<std::optional<CharData>, 256> chars;
    // Borrowed from the asset registry.
    ImageSurface* image = nullptr;
    int drawMode = -1; // -1: the drawing context's mode
    int offsetX = 0;
    int offsetY = 0;
    float spacing = 0;
    float minPointSize = -1; // -1: no bound
    float maxPointSize = -1;
    float pointSize = 0; // 0: the layer is not scaled by point size
    float ascent = 0;
    float ascentPadding = 0;
    float height = 0;
    float imageHeight = 0; // the lowest glyph bottom (offset y + rectangle height)
    float lineSpacingOffset = 0;
    int baseOrder = 0;

    CharData& Char(unsigned char c) {
        if (!chars[c]) {
            chars[c].emplace();
        }
        return *chars[c];
    }
};

// A font descriptor read into layers. Shared by an image font and its duplicates.
class FontData : public DescParser {
public:
    explicit FontData(const FontContext& context);
    ~FontData() override;

    // Reads the descriptor once; a second call does nothing and returns false. Errors are reported as
    // "Font Descriptor Error in FILE" with the line and the command; the commands before the failing one
    // keep their effect.
    bool Load(const std::string& file);
    // Sends prefix + text (+ " on Line N:" and the command when one was being read) to the reporter.
    virtual bool ReportError(const std::string& text);
    const std::string& LastReport() const { return lastReport_; }

    const std::vector<std::unique_ptr<FontLayer>>& Layers() const { return layers_; }
    FontLayer* FindLayer(const std::string& name) const;
    float DefaultPointSize() const { return defaultPointSize_; }
    unsigned char MapChar(unsigned char c) const { return c < 128 ? charMap_[c] : c; }
    bool IsLoaded() const { return loaded_; }
    bool IsBatched() const { return batched_; }
    void SetBatched(bool on) { batched_ = on; }
    const FontContext& Context() const { return context_; }

    // Pre-scaled glyph strips, shared by every font on this data that draws a layer at one factor
    // while any of them still uses it. Safe from several threads.
    std::shared_ptr<ImageSurface> FindStrip(const FontLayer* layer, float factor);
    void KeepStrip(const FontLayer* layer, float factor, const std::shared_ptr<ImageSurface>& strip);

protected:
    bool HandleCommand(const ListDataElement& command) override;

private:
    bool Fail(const std::string& text);
    bool FailOnce(const std::string& text);
    bool ReadNumber(const DataElement& element, double& value);
    bool ReadInteger(const DataElement& element, int& value);
    bool ReadLayer(const DataElement& element, FontLayer*& layer);
    bool ReadChars(const DataElement& element, std::vector<unsigned char>& chars, size_t length = 1);
    // A list whose elements are each a list of `size` numbers.
    bool ReadNumberTuples(const DataElement& element, size_t size, std::vector<std::vector<double>>& out);
    bool SetImageMap(FontLayer& layer, const ListDataElement& command);

    FontContext context_;
    std::mutex stripLock_;
    std::map<std::pair<const FontLayer*, float>, std::weak_ptr<ImageSurface>> strips_;
    std::vector<std::unique_ptr<FontLayer>> layers_;
    std::map<std::string, FontLayer*> layerMap_;
    std::string file_;
    std::string errorPrefix_;
    float defaultPointSize_ = 0;
    std::array<unsigned char, 256> charMap_;
    bool loaded_ = false;
    bool batched_ = false;
    bool reported_ = false;
    std::string lastReport_;
};

// Truncates toward zero, holding the value to +-1e9 (0 for NaN): descriptor numbers may be anything.
int TruncateDescriptorNumber(double value);

// An optional "-" and decimal digits, or "0x" and hexadecimal digits.
bool ParseInteger(std::string_view text, int& value);

} // namespace zintra
