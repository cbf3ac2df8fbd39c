#pragma once

#include "gfx/Font.h"

#include <memory>
#include <string>

namespace zintra {

// A typeface of the system (the installed face fontconfig picks for the name, an installed sans face
// when the name is not installed), rendered with FreeType. Its text goes straight to the target
// image through the device, not through the batch queue. The glyphs live in a "device font" made on
// first use and shared with duplicates; it is dropped when the device releases its resources and
// made again on the next use.
class SysFont : public Font {
public:
    // The plain form the application and widgets use for built-in text, at the screen's density.
    SysFont(const std::string& face, int size);
    // The form of the font table, at 96 pixels per inch.
    SysFont(const std::string& face, int size, bool bold, bool italic, bool underline);
    ~SysFont() override;
    SysFont& operator=(const SysFont&) = delete;

    // A whole number of pixels.
    float StringWidth(std::string_view text) override;
    // y is the baseline; the text is cut at the clip rectangle's right and bottom edges.
    void DrawString(Graphics& graphics, float x, float y, std::string_view text, const Color& color,
                    const FRect& clip) override;
    std::unique_ptr<Font> Duplicate() const override;

    // An opaque black copy one pixel right and down under the text.
    void SetShadow(bool on) { shadow_ = on; }
    bool Shadow() const { return shadow_; }
    const std::string& Face() const { return face_; }
    bool Bold() const { return bold_; }
    bool Italic() const { return italic_; }
    bool Underline() const { return underline_; }
    // The character height asked of the face: size x density / 72, rounded.
    int PixelSize() const { return pixelSize_; }
    // The font file the face resolved to (empty when no font is installed).
    const std::string& FontFile() const { return fontFile_; }

    // Drops the device font; it is made again on the next measuring or drawing.
    void ReleaseDeviceFont();
    bool HasDeviceFont() const { return deviceFont_ != nullptr; }
    // Called by the device's owner whenever it releases its device resources.
    static void ReleaseAllDeviceFonts();
    // The number of system fonts alive (the device's set of live system fonts).
    static int LiveCount();

    struct DeviceFont;

private:
    SysFont(const SysFont& other);
    void Build(int density);
    DeviceFont* EnsureDeviceFont();
    void Join();

    std::string face_;
    std::string fontFile_;
    int size_ = 0;
    int pixelSize_ = 0;
    bool bold_ = false;
    bool italic_ = false;
    bool underline_ = false;
    bool shadow_ = false;
    std::shared_ptr<DeviceFont> deviceFont_;
};

} // namespace zintra
