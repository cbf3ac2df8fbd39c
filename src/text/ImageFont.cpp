/*
 * Measures and draws text with glyph images taken from a descriptor's layers. Preparation picks
 * the layers that fit the current point size and tags, gives each a scale factor and, where
 * needed, a strip of pre-scaled glyphs. Changing size, scale or tags only marks that result stale,
 * and the next measuring or drawing call rebuilds it. Drawing first collects glyphs in one
 * process-wide buffer, under a lock, and then paints them in draw order. Copies of a font share
 * the descriptor data and its strips but keep their own size, scale and tags.
 */
#include "text/ImageFont.h"

#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "gfx/RenderDevice.h"
#include "text/FontData.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace zintra {

namespace {

// Glyph drawing shares one buffer, so drawing strings is serialised by one process-wide lock.
std::mutex& FontLock() {
    static std::mutex lock;
    return lock;
}

// A glyph placed by the first pass of DrawStringEx and painted by the second. The source rectangle
// is in pixels of the image, a negative drawMode means the context's mode, and bucket runs from 0
// (painted first) to 4.
struct GlyphEntry {
    ImageSurface* image;
    float x;
    float y;
    FRect source;
    int drawMode;
    int bucket;
};

// Use the buffer only while FontLock is held; its contents mean nothing once the lock is released.
std::array<GlyphEntry, ImageFont::kMaxGlyphs>& GlyphBuffer() {
    static std::array<GlyphEntry, ImageFont::kMaxGlyphs> buffer;
    return buffer;
}

// One premultiplied ARGB channel set sampled bilinearly at (x, y) in pixel units (centres at .5).
void Sample(const uint32_t* pixels, int width, int height, float x, float y, float out[4]) {
    // After the half-pixel shift a whole number means a pixel centre. x = 2.5 becomes 2.0 and
    // reads pixel 2 alone; x = 3.0 becomes 2.5 and mixes pixels 2 and 3 equally.
    x -= 0.5f;
    y -= 0.5f;
    int x0 = static_cast<int>(std::floor(x));
    int y0 = static_cast<int>(std::floor(y));
    float fx = x - x0;
    float fy = y - y0;
    for (int i = 0; i < 4; ++i) {
        out[i] = 0;
    }
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            // At the image border the edge pixel is repeated, so the four weights still add up to
            // 1 and nothing outside the array is read.
            int sx = std::clamp(x0 + i, 0, width - 1);
            int sy = std::clamp(y0 + j, 0, height - 1);
            float weight = (i == 0 ? 1 - fx : fx) * (j == 0 ? 1 - fy : fy);
            uint32_t p = pixels[static_cast<size_t>(sy) * width + sx];
            for (int c = 0; c < 4; ++c) {
                out[c] += weight * static_cast<float>((p >> (24 - 8 * c)) & 0xff);
            }
        }
    }
}

// Scales one rectangle of `source` into (dx, dy, dw, dh) of `dest`, averaging several samples per
// pixel when shrinking. Both are premultiplied.
void ScaleRect(const uint32_t* source, int sourceWidth, int sourceHeight, const IRect& from, uint32_t* dest,
               int destWidth, const IRect& to) {
    // The sizes are divisors below, and the clamps on the sample position need a source of at
    // least one pixel each way.
    if (to.width <= 0 || to.height <= 0 || from.width <= 0 || from.height <= 0) {
        return;
    }
    float sx = static_cast<float>(from.width) / to.width;
    float sy = static_cast<float>(from.height) / to.height;
    // The stronger of the two reductions sets the sample grid: 30 pixels shrunk to 10 give 3
    // steps, so 9 samples per pixel. Enlarging gives 1 step, a plain bilinear read.
    int steps = std::max(1, static_cast<int>(std::ceil(std::max(sx, sy))));
    for (int y = 0; y < to.height; ++y) {
        for (int x = 0; x < to.width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (int j = 0; j < steps; ++j) {
                for (int i = 0; i < steps; ++i) {
                    // With from.x = 0, a reduction of 3 and 3 steps, destination pixel 1 samples
                    // at 3.5, 4.5 and 5.5, the centres of the source pixels it covers.
                    float px = from.x + (x + (i + 0.5f) / steps) * sx;
                    float py = from.y + (y + (j + 0.5f) / steps) * sy;
                    // Samples stay inside the glyph's own rectangle.
                    px = std::clamp(px, from.x + 0.5f, from.x + from.width - 0.5f);
                    // Half a pixel inside the edge is the last position where bilinear sampling
                    // gives no weight to a neighbouring glyph.
                    py = std::clamp(py, from.y + 0.5f, from.y + from.height - 0.5f);
                    float value[4];
                    Sample(source, sourceWidth, sourceHeight, px, py, value);
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += value[c];
                    }
                }
            }
            uint32_t p = 0;
            for (int c = 0; c < 4; ++c) {
                auto v = static_cast<uint32_t>(std::clamp(std::lround(sum[c] / (steps * steps)), 0L, 255L));
                p |= v << (24 - 8 * c);
            }
            dest[static_cast<size_t>(to.y + y) * destWidth + to.x + x] = p;
        }
    }
}

// Both size bounds are inclusive, and an upper bound of -1 means none. The font must carry every
// required tag and no excluded one; tags are compared exactly as spelled.
bool UsesLayer(const FontLayer& layer, float pointSize, const std::vector<std::string>& tags) {
    if (!(layer.minPointSize <= pointSize && (pointSize <= layer.maxPointSize || layer.maxPointSize == -1))) {
        return false;
    }
    for (const std::string& required : layer.requiredTags) {
        if (std::find(tags.begin(), tags.end(), required) == tags.end()) {
            return false;
        }
    }
    for (const std::string& tag : tags) {
        if (std::find(layer.excludedTags.begin(), layer.excludedTags.end(), tag) !=
            layer.excludedTags.end()) {
            return false;
        }
    }
    return true;
}

} // namespace

// Preparing at once means the strips for the default size are built while the font is being
// constructed, not at the first draw. Layers read before a descriptor error are prepared too.
ImageFont::ImageFont(const std::string& descriptor, bool batched, double scale, const FontContext& context)
    : data_(std::make_shared<FontData>(context)), scale_(scale) {
    batched_ = batched;
    data_->SetBatched(batched);
    data_->Load(descriptor);
    pointSize_ = data_->DefaultPointSize();
    Prepare();
}

// The descriptor data is shared, not copied. Prepared layers come along with their references to
// the strips, so a copy at the same size and scale needs no rebuild; stale ones are dropped, since
// Prepare would replace them.
ImageFont::ImageFont(const ImageFont& other)
    : Font(other), data_(other.data_), pointSize_(other.pointSize_), tags_(other.tags_), scale_(other.scale_),
      prepared_(other.prepared_), active_(other.prepared_ ? other.active_ : std::vector<ActiveFontLayer>{}) {}

ImageFont::~ImageFont() = default;

std::unique_ptr<Font> ImageFont::Duplicate() const {
    return std::unique_ptr<Font>(new ImageFont(*this));
}

// Stricter than the check in DrawStringEx, which asks only whether the data is loaded.
bool ImageFont::IsLoaded() const {
    return data_->IsLoaded() && !data_->Failed();
}

float ImageFont::Ascent() const {
    EnsurePreparedConst();
    return ascent_;
}

float ImageFont::AscentPadding() const {
    EnsurePreparedConst();
    return ascentPadding_;
}

// Ascent and height are separate maxima, possibly from different layers: ascent 10 with height 12
// and ascent 8 with height 15 give a descent of 5.
float ImageFont::Descent() const {
    EnsurePreparedConst();
    return height_ - ascent_;
}

float ImageFont::Height() const {
    EnsurePreparedConst();
    return height_;
}

float ImageFont::LineSpacingOffset() const {
    EnsurePreparedConst();
    return lineSpacingOffset_;
}

float ImageFont::LineSpacing() const {
    EnsurePreparedConst();
    return height_ + lineSpacingOffset_;
}

// Only marks the prepared layers stale, so several changes in a row cost a single Prepare at the
// next use.
void ImageFont::SetPointSize(float size) {
    pointSize_ = size;
    prepared_ = false;
}

void ImageFont::SetScale(double scale) {
    scale_ = scale;
    prepared_ = false;
}

float ImageFont::GetDefaultPointSize() const {
    return data_->DefaultPointSize();
}

bool ImageFont::AddTag(const std::string& tag) {
    // Layers store their required tags upper-cased and the comparison is exact, so the tag is
    // converted before it is stored. A tag already present returns false and leaves the prepared
    // layers valid.
    std::string upper = UpperCased(tag);
    if (std::find(tags_.begin(), tags_.end(), upper) != tags_.end()) {
        return false;
    }
    tags_.push_back(upper);
    prepared_ = false;
    return true;
}

bool ImageFont::RemoveTag(const std::string& tag) {
    auto it = std::find(tags_.begin(), tags_.end(), UpperCased(tag));
    if (it == tags_.end()) {
        return false;
    }
    tags_.erase(it);
    prepared_ = false;
    return true;
}

bool ImageFont::HasTag(const std::string& tag) const {
    return std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

// An unknown name gives an empty string.
std::string ImageFont::GetDefine(const std::string& name) const {
    const DataElement* define = data_->FindDefine(name);
    return define != nullptr ? DescParser::ToText(*define) : std::string();
}

void ImageFont::EnsurePrepared() {
    if (!prepared_) {
        Prepare();
    }
}

// Rebuilds the active layers, in descriptor order, and the metrics derived from them. With no
// matching layer the metrics stay 0 and nothing is drawn.
void ImageFont::Prepare() {
    active_.clear();
    ascent_ = 0;
    ascentPadding_ = 0;
    height_ = 0;
    lineSpacingOffset_ = 0;
    bool first = true;
    for (const auto& layerPointer : data_->Layers()) {
        const FontLayer& layer = *layerPointer;
        if (!UsesLayer(layer, pointSize_, tags_)) {
            continue;
        }
        ActiveFontLayer active;
        active.layer = &layer;
        active.image = layer.image;
        // When neither the font's scale nor the point size asks for a change, glyphs come straight
        // from the layer image, with their rectangles cut to whole pixels.
        if (scale_ == 1 && (layer.pointSize == 0 || layer.pointSize == pointSize_)) {
            active.factor = 1;
            active.unscaled = true;
            for (int c = 0; c < 256; ++c) {
                if (layer.chars[c]) {
                    const FRect& r = layer.chars[c]->rect;
                    active.rects[c] = IRect{static_cast<int>(r.x), static_cast<int>(r.y),
                                            static_cast<int>(r.width), static_cast<int>(r.height)};
                }
            }
        } else {
            // Point size 18 at scale 2 on a layer made for 12 gives 18 * 2 / 12 = 3. A layer
            // without a point size follows the scale alone. The factor can also come out as 1
            // here, as for size 12 at scale 2 on a layer of 24; a strip is still built then.
            active.factor = layer.pointSize == 0 ? static_cast<float>(scale_)
                                                 : static_cast<float>(pointSize_ * scale_ / layer.pointSize);
            active.unscaled = false;
            BuildScaledStrip(active);
        }
        float f = active.factor;
        ascent_ = std::max(ascent_, f * layer.ascent);
        // A layer height of 0 counts as not given, and the lowest glyph bottom is used instead.
        height_ = std::max(height_, f * (layer.height != 0 ? layer.height : layer.imageHeight));
        // The first layer has to seed these two. Starting from 0, the minimum could never give a
        // positive padding, nor the maximum a negative line-spacing offset.
        if (first) {
            ascentPadding_ = f * layer.ascentPadding;
            lineSpacingOffset_ = f * layer.lineSpacingOffset;
        } else {
            ascentPadding_ = std::min(ascentPadding_, f * layer.ascentPadding);
            lineSpacingOffset_ = std::max(lineSpacingOffset_, f * layer.lineSpacingOffset);
        }
        first = false;
        active_.push_back(std::move(active));
    }
    prepared_ = true;
}

// Lays the scaled glyphs side by side in character order, all with their top at 0, then finds a
// strip already made for this layer and factor or draws a new one. The layout is computed in
// either case, because the rectangles belong to this font while the strip is shared. The layout
// must therefore depend on nothing but the layer and the factor.
void ImageFont::BuildScaledStrip(ActiveFontLayer& active) {
    const FontLayer& layer = *active.layer;
    float f = active.factor;
    float totalWidth = 0;
    float largestHeight = 0;
    for (int c = 0; c < 256; ++c) {
        if (layer.chars[c]) {
            const FRect& r = layer.chars[c]->rect;
            // Sizes are truncated one by one, and the next glyph starts where the truncated one
            // ends. At factor 1.5, widths 7 and 5 become 10 and 7, placed at 0 and 10. Negative
            // sizes become 0.
            int w = std::max(0, TruncateDescriptorNumber(f * r.width));
            int h = std::max(0, TruncateDescriptorNumber(f * r.height));
            active.rects[c] = IRect{TruncateDescriptorNumber(totalWidth), 0, w, h};
            totalWidth += static_cast<float>(w);
            largestHeight = std::max(largestHeight, static_cast<float>(h));
        }
    }
    // A strip no device or memory could hold (a nonsense factor) is not made: the layer then draws nothing.
    constexpr float kLargestStrip = 1 << 16;
    // Tested before the totals are converted to int. A strip of 65536 by 256 is exactly 16777216
    // pixels and still passes.
    if (totalWidth > kLargestStrip || largestHeight > kLargestStrip ||
        totalWidth * largestHeight > (1 << 24)) {
        active.image = nullptr;
        return;
    }
    int stripWidth = static_cast<int>(totalWidth + 0.5f);
    int stripHeight = static_cast<int>(largestHeight + 0.5f);
    // Cleared before the early returns below: the rectangles now refer to the strip, so drawing
    // them from the layer image would show the wrong parts. Glyphs with a null image still advance
    // the pen but are skipped when painting.
    active.image = nullptr;
    if (layer.image == nullptr || stripWidth <= 0 || stripHeight <= 0) {
        return;
    }
    // The font data holds strips only by weak reference, so active.scaled is what keeps this one
    // alive.
    if ((active.scaled = data_->FindStrip(&layer, f))) {
        active.image = active.scaled.get();
        return;
    }
    auto strip = std::make_shared<ImageSurface>();
    strip->SetName(layer.image->Name() + "____SCALED");
    RenderDevice* device = data_->Context().device;
    bool drawn = false;
    if (device != nullptr && device->IsReady() && stripWidth <= device->Limits().maxWidth &&
        stripHeight <= device->Limits().maxHeight) {
        // Drawn on the device (from whatever thread loads the font) and read back as a plain image.
        DeviceLock lock(*device);
        ImageSurface target(device, stripWidth, stripHeight);
        {
            Graphics g(&target);
            g.ClearRect(0, 0, static_cast<float>(stripWidth), static_cast<float>(stripHeight));
            for (int c = 0; c < 256; ++c) {
                if (layer.chars[c] && active.rects[c]) {
                    const FRect& r = layer.chars[c]->rect;
                    const IRect& to = *active.rects[c];
                    g.DrawImageScaled(layer.image,
                                      FRect{static_cast<float>(to.x), static_cast<float>(to.y),
                                            static_cast<float>(to.width), static_cast<float>(to.height)},
                                      r);
                }
            }
        }
        // If the pixels cannot be read back, drawn stays false and the strip is scaled in memory
        // instead.
        if (const uint32_t* pixels = target.GetPixels()) {
            strip->SetPixels(false, pixels, stripWidth, stripHeight);
            drawn = true;
        }
    }
    if (!drawn) {
        // Without a device (tools, tests) or for a strip wider than a texture: scaled in system memory.
        const uint32_t* source = layer.image->GetPixels();
        // Nothing is stored for this factor, so a later Prepare tries again.
        if (source == nullptr) {
            return;
        }
        // Glyphs may be lower than the strip; the zero fill leaves the pixels beneath them
        // transparent.
        std::vector<uint32_t> pixels(static_cast<size_t>(stripWidth) * stripHeight, 0);
        for (int c = 0; c < 256; ++c) {
            if (layer.chars[c] && active.rects[c]) {
                const FRect& r = layer.chars[c]->rect;
                IRect from{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                           static_cast<int>(r.height)};
                ScaleRect(source, layer.image->Width(), layer.image->Height(), from, pixels.data(),
                          stripWidth, *active.rects[c]);
            }
        }
        strip->SetPixels(false, pixels.data(), stripWidth, stripHeight);
    }
    // The strip holds the layer image's pixels as they are stored.
    strip->SetPremultiplied(layer.image->IsPremultiplied());
    // Shared only once its pixels and premultiplied flag are set, so another font cannot pick up a
    // half-made strip.
    data_->KeepStrip(&layer, f, strip);
    active.scaled = std::move(strip);
    active.image = active.scaled.get();
}

// Gives the advance of c, including the kerning and spacing between it and the character before;
// previous = 0 means there is none. The widest layer decides, and the result is never below 0.
// With factor 2, width 5, kerning -2 and spacing 1, the advance is 10 + 2 * (-2 + 1) = 8.
float ImageFont::CharWidthKern(char c, char previous) {
    EnsurePrepared();
    auto ch = data_->MapChar(static_cast<unsigned char>(c));
    auto prev = data_->MapChar(static_cast<unsigned char>(previous));
    float best = 0;
    for (const ActiveFontLayer& active : active_) {
        const auto& entry = active.layer->chars[ch];
        if (!entry) {
            continue;
        }
        float f = active.factor;
        float advance = f * entry->width;
        if (previous != 0) {
            float kerning = 0;
            // Kerning is stored with the first character of a pair, under the code of the second.
            if (const auto& before = active.layer->chars[prev]) {
                auto it = before->kerning.find(ch);
                kerning = it != before->kerning.end() ? it->second : 0;
            }
            advance += f * (kerning + active.layer->spacing);
        }
        best = std::max(best, advance);
    }
    return best;
}

// Every byte counts as one character. The gap of a pair is added with its second character, so the
// first one brings only its own width.
float ImageFont::StringWidth(std::string_view text) {
    float width = 0;
    char previous = 0;
    for (char c : text) {
        width += CharWidthKern(c, previous);
        previous = c;
    }
    return width;
}

void ImageFont::DrawString(Graphics& graphics, float x, float y, std::string_view text, const Color& color,
                           const FRect& clip) {
    DrawStringEx(graphics, x, y, text, color, clip, nullptr, nullptr);
}

// Works in two passes, first placing every glyph and then painting bucket by bucket. y is the
// baseline, not the top of the text. Rectangles are appended to glyphRects without clearing it,
// and width is set to 0 even when the data is not loaded.
void ImageFont::DrawStringEx(Graphics& graphics, float x, float y, std::string_view text, const Color& color,
                             const FRect& clip, std::vector<FRect>* glyphRects, int* width) {
    EnsurePrepared();
    if (width != nullptr) {
        *width = 0;
    }
    if (!data_->IsLoaded()) {
        return;
    }
    // Held until the function returns, because the painting pass still reads the shared buffer.
    // Layers are prepared before this point, so building strips does not hold up other threads'
    // text.
    std::lock_guard<std::mutex> lock(FontLock());
    auto& buffer = GlyphBuffer();
    int count = 0;
    float pen = x;
    Color drawColor = color * color_;
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = data_->MapChar(static_cast<unsigned char>(text[i]));
        // Here the gap of a pair is added with its first character, so the last character of the
        // text gets no kerning or spacing.
        bool hasNext = i + 1 < text.size();
        auto next = hasNext ? data_->MapChar(static_cast<unsigned char>(text[i + 1])) : 0;
        float largest = 0;
        for (const ActiveFontLayer& active : active_) {
            const FontLayer& layer = *active.layer;
            const auto& entry = layer.chars[c];
            if (!entry) {
                continue;
            }
            float f = active.factor;
            // At factor 1 fractional offsets are kept; otherwise they are cut to whole pixels
            // after scaling. At factor 1.5, offsets 1 and 2 give 4.5, so the glyph moves by 4.
            bool exact = f == 1;
            float glyphX =
                pen + (exact ? static_cast<float>(layer.offsetX) + entry->offsetX
                             : static_cast<float>(static_cast<int>(f * (layer.offsetX + entry->offsetX))));
            // The distance from the baseline up to the glyph's top. Ascent 20 and glyph offset 3
            // give 17, so a baseline at 100 puts the top at 83; at factor 1.5 the rise is 25.5,
            // cut to 25, and the top is at 75.
            float rise = layer.ascent - static_cast<float>(layer.offsetY) - entry->offsetY;
            float glyphY = y - (exact ? rise : static_cast<float>(TruncateDescriptorNumber(f * rise)));
            float advance = f * entry->width;
            if (hasNext) {
                auto it = entry->kerning.find(next);
                float step = (it != entry->kerning.end() ? it->second : 0) + layer.spacing;
                advance += exact ? step : static_cast<float>(TruncateDescriptorNumber(step * f));
            }
            // All layers draw a character from the same pen position, and the widest advance moves
            // the pen for all of them.
            largest = std::max(largest, advance);
            const std::optional<IRect>& rect = active.rects[c] ? active.rects[c] : active.rects[' '];
            // Once the buffer is full further glyphs are dropped, but the pen has its advance
            // already, so the reported width still covers the whole text.
            if (!rect || count >= kMaxGlyphs) {
                continue;
            }
            FRect source{static_cast<float>(rect->x), static_cast<float>(rect->y),
                         static_cast<float>(rect->width), static_cast<float>(rect->height)};
            // Orders -2 to 2 map to buckets 0 to 4 and anything beyond goes to the nearest end: 0
            // gives 2, 5 gives 4. The sum is made in double so that extreme descriptor values
            // cannot overflow an int.
            int bucket = std::clamp(
                TruncateDescriptorNumber(static_cast<double>(layer.baseOrder) + entry->order) + 2, 0, 4);
            buffer[count++] = GlyphEntry{active.image, glyphX, glyphY, source, layer.drawMode, bucket};
            if (glyphRects != nullptr) {
                glyphRects->push_back(FRect{glyphX, glyphY, source.width, source.height});
            }
        }
        pen += largest;
    }
    if (width != nullptr) {
        *width = TruncateDescriptorNumber(pen - x);
    }

    // Drawn through a copy of the context, so its state comes back unchanged.
    Graphics g(graphics);
    g.clip = clip;
    g.SetColorizeImages(true);
    g.SetColor(drawColor);
    // Read before the loop, which overwrites the mode of g with that of each glyph.
    DrawMode contextMode = g.GetDrawMode();
    if (batched_) {
        g.SetBatching(true);
    }
    // Lower buckets are painted first, so higher ones lie on top across the whole string, not just
    // within one character. Inside a bucket the text order is kept, and for one character the
    // layer order.
    for (int bucket = 0; bucket < 5; ++bucket) {
        for (int i = 0; i < count; ++i) {
            const GlyphEntry& glyph = buffer[i];
            if (glyph.bucket != bucket || glyph.image == nullptr) {
                continue;
            }
            g.SetDrawMode(glyph.drawMode < 0 ? contextMode : static_cast<DrawMode>(glyph.drawMode));
            g.DrawImage(glyph.image, glyph.x, glyph.y, glyph.source);
        }
        if (batched_) {
            // Every bucket in a batch layer of its own keeps the buckets' order in the queue.
            g.SetBatching(true);
            g.OffsetBatchLayer(1);
        }
    }
    // A caller that is batching keeps the queued glyphs for its own flush; otherwise they are
    // flushed here, before the caller draws anything else.
    if (!graphics.IsBatching()) {
        g.FlushBatch();
    }
}

} // namespace zintra
