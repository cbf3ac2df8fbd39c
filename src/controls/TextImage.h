#pragma once

#include "animation/DynamicWidget.h"
#include "core/Color.h"

#include <functional>
#include <memory>
#include <string>

namespace zintra {

class Font;
class Graphics;
class ImageRenderTarget;

// A text rendered once into an image instead of living as a label, optionally inside a frame of
// nine images: the "add" script command with "text" or "textbox" makes them. All arithmetic is
// integer, as the script's layout expects.

// The evaluated attributes. The text is already prepared (localized, the player's name put in).
struct TextImageRequest {
    std::string text;
    bool hasWidth = false;
    int width = 10000; // W0
    int justification = -1;
    std::string textbox; // name of the frame image set; empty: no frame
    bool forceWidth = false;
    int height = 0;
    int align = -1;  // -1 left, 0 centre, 1 right
    int valign = -1; // -1 top, 0 centre, 1 bottom
    int x = 0;
    int y = 0;
    float opacity = 1.0f;
    Color color = Color::White();
    int paddingBottom = 0; // "aPaddingBottom"
    int textDy = 0;        // "aTextDY"
};

// The nine frame images by column (0 left, 1 centre, 2 right) and row (0 top, 1 centre, 2 bottom);
// any may be missing (no size, nothing drawn).
struct TextImageFrame {
    Image* pieces[3][3] = {};
    bool present = false; // a textbox was named
    Image* At(int column, int row) const { return pieces[column][row]; }
};

// Finds TEXTBOX_lt ... TEXTBOX_rb through the lookup (the asset registry's images by name).
TextImageFrame FindTextImageFrame(const std::string& textbox,
                                  const std::function<Image*(const std::string&)>& lookup);

struct TextImageLayout {
    int imageWidth = 0;  // F
    int imageHeight = 0; // S
    int frameHeight = 0; // Hc, the height the frame is drawn for
    int x0 = 0;          // where the image's corner goes, in the layer's coordinates
    int y0 = 0;
    int leftWidth = 0;  // Lw
    int rightWidth = 0; // Rw
    int extra = 0;      // E
};

// The image's size, the frame height and the placement.
TextImageLayout LayoutTextImage(const TextImageRequest& request, Font* font, const TextImageFrame& frame);

// Draws the frame and the text into the target with the image's corner at (dx, dy). The frame is
// drawn in the target's current mode (replace for a fresh image), the text blended normally.
void DrawTextImage(Graphics& g, const TextImageRequest& request, const TextImageLayout& layout, Font* font,
                   const TextImageFrame& frame);

// A dynamic widget that owns the image it shows (text images made by scripts).
class TextImageWidget : public DynamicWidget {
public:
    TextImageWidget(float x, float y, std::unique_ptr<ImageSurface> image, float opacity);
    const char* ClassName() const override { return "TextImageWidget"; }

private:
    std::unique_ptr<ImageSurface> ownedImage_;
};

// The largest side of a text image; larger requests make none.
constexpr int kMaxImageSide = 8192;

// Makes the image (makeSurface gives a render target of the asked size, or null) and a widget at
// the layout's corner showing it with the request's opacity; null when no image could be made. The
// caller attaches it as the script's object. With "to" the caller instead gives the named object a
// private image and draws into it with DrawTextImage, translated by the layout's corner plus the
// offset between the layer and the object, with the colour's alpha multiplied by the opacity.
std::unique_ptr<TextImageWidget>
RenderTextImage(const TextImageRequest& request, Font* font, const TextImageFrame& frame,
                const std::function<std::unique_ptr<ImageSurface>(int width, int height)>& makeSurface);

} // namespace zintra
