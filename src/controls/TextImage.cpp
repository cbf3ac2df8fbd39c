/*
 * Renders a text, a nine-piece frame or both into an image sized to fit, and wraps that image in a
 * widget. FindTextImageFrame collects the pieces, LayoutTextImage derives size and placement, and
 * DrawTextImage paints with that layout; RenderTextImage runs the last two around the creation of
 * the surface. Layout and drawing must get the same request, font and frame, because the margins
 * and wrap widths of one are relied on by the other.
 */
#include "controls/TextImage.h"

#include "controls/Checkbox.h"
#include "core/DrawMode.h"
#include "gfx/Font.h"
#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"

#include <algorithm>

namespace zintra {

namespace {

constexpr int kLeft = 0;
constexpr int kCentre = 1;
constexpr int kRight = 2;
constexpr int kTop = 0;
constexpr int kMiddle = 1;
constexpr int kBottom = 2;

int WidthOf(const Image* image) {
    return image ? image->CellWidth() : 0;
}

int HeightOf(const Image* image) {
    return image ? image->CellHeight() : 0;
}

// Wrapped size of the text: returns the height, widest line in width.
int WrappedSize(Font* font, const std::string& text, int wrapWidth, int& width) {
    // Without a font both sizes are 0. The Graphics has no target because it is used only for
    // measuring.
    width = 0;
    if (!font) {
        return 0;
    }
    Graphics measure(nullptr);
    measure.SetFont(font);
    return measure.GetWordWrappedHeight(wrapWidth, text, -1, &width);
}

// Script numbers are held to a range where the integer layout cannot overflow.
constexpr int kCoordinateLimit = 1 << 20;

// Layout and drawing both pass their raw request through here, so they work from the same values.
// Holding align and valign to -1..1 makes align + 1 a count of halves: 0, 1 or 2.
TextImageRequest Bounded(const TextImageRequest& request) {
    TextImageRequest bounded = request;
    for (int* value :
         {&bounded.width, &bounded.height, &bounded.x, &bounded.y, &bounded.paddingBottom, &bounded.textDy}) {
        *value = std::clamp(*value, -kCoordinateLimit, kCoordinateLimit);
    }
    bounded.align = std::clamp(bounded.align, -1, 1);
    bounded.valign = std::clamp(bounded.valign, -1, 1);
    return bounded;
}

} // namespace

TextImageFrame FindTextImageFrame(const std::string& textbox,
                                  const std::function<Image*(const std::string&)>& lookup) {
    TextImageFrame frame;
    if (textbox.empty()) {
        return frame;
    }
    // Set even when every lookup gives null, so a named textbox never gets the unframed margins.
    frame.present = true;
    static const char kColumns[] = {'l', 'c', 'r'};
    static const char kRows[] = {'t', 'c', 'b'};
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            // Column 0 with row 2 of "box" asks for "box_lb".
            frame.pieces[column][row] = lookup(textbox + "_" + kColumns[column] + kRows[row]);
        }
    }
    return frame;
}

TextImageLayout LayoutTextImage(const TextImageRequest& givenRequest, Font* font,
                                const TextImageFrame& frame) {
    const TextImageRequest request = Bounded(givenRequest);
    TextImageLayout layout;
    if (frame.present) {
        // The widest piece of a column sets its margin, so the whole column fits beside the inner
        // area.
        layout.leftWidth = std::max({WidthOf(frame.At(kLeft, kTop)), WidthOf(frame.At(kLeft, kMiddle)),
                                     WidthOf(frame.At(kLeft, kBottom))});
        layout.rightWidth = std::max({WidthOf(frame.At(kRight, kTop)), WidthOf(frame.At(kRight, kMiddle)),
                                      WidthOf(frame.At(kRight, kBottom))});
    } else {
        // These margins are repeated as literals in the unframed branch of DrawTextImage (8 and 16
        // across, 4 and 8 down); change them together.
        layout.leftWidth = 8;
        layout.rightWidth = 8;
        layout.extra = 8;
    }
    const int sides = layout.leftWidth + layout.rightWidth;
    if (!request.text.empty()) {
        int textWidth = 0;
        // The margins come off the wrap width and are added back to the measured text. Unframed
        // with width 200, text wraps at 184; a block measured as 150 by 40 gives an image of 166
        // by 48 before bottom padding.
        int textHeight = WrappedSize(font, request.text, request.width - sides, textWidth);
        layout.imageHeight = textHeight + layout.extra + request.paddingBottom;
        layout.imageWidth = (request.forceWidth ? request.width : textWidth) + sides;
    } else {
        // A height of 0 means not given, while the width has its own flag because its default is
        // not 0.
        layout.imageHeight = request.height != 0 ? request.height : 64;
        layout.imageWidth = request.hasWidth ? request.width : 64;
    }
    if (frame.present) {
        layout.imageHeight += HeightOf(frame.At(kCentre, kTop)) + HeightOf(frame.At(kCentre, kBottom));
    }
    layout.frameHeight = request.height != 0 ? request.height : layout.imageHeight;
    // Moves the corner back by no, half or the full size: with x 400 and width 166, x0 is 400, 317
    // or 234. Unframed, the extra 4 upwards cancels the 4 by which the text is inset, so
    // top-aligned text starts at y itself.
    layout.x0 = request.x - (request.align + 1) * layout.imageWidth / 2;
    layout.y0 = request.y - layout.extra / 2 - (request.valign + 1) * layout.imageHeight / 2;
    return layout;
}

void DrawTextImage(Graphics& g, const TextImageRequest& givenRequest, const TextImageLayout& layout,
                   Font* font, const TextImageFrame& frame) {
    const TextImageRequest request = Bounded(givenRequest);
    g.SetColor(request.color);
    g.SetFont(font);
    const bool hasText = !request.text.empty() && font;
    if (!frame.present) {
        if (hasText) {
            g.SetDrawMode(DrawMode::Normal);
            // The clip is set on a copy, leaving it out of the caller's g.
            Graphics text = g;
            text.ClipRect(8, 4, static_cast<float>(layout.imageWidth - 16),
                          static_cast<float>(layout.imageHeight - 8));
            text.WriteWordWrapped(8, 4, layout.imageWidth - 16, request.text, -1, request.justification);
        }
        return;
    }
    const int sides = layout.leftWidth + layout.rightWidth;
    const int width = layout.imageWidth;
    // RenderTextImage rejects such widths, so the substitute matters only to direct callers.
    int box = width <= 0 ? 10000 : width;
    if (!request.text.empty() && !request.forceWidth && font) {
        // Shrinks the frame to a text that fits on one line: with width 300, margins of 20 in
        // total and a line of 150, the box is 170.
        int oneLine = static_cast<int>(font->StringWidth(request.text)) + sides;
        if (box >= oneLine) {
            box = oneLine;
        }
    }
    // Places the box inside the image by the same alignment. For width 300 and box 170 the left
    // edge is 0, 65 or 130.
    int boxLeft = (request.align + 1) * width / 2;
    if (request.align == 0) {
        boxLeft -= box / 2;
    } else if (request.align == 1) {
        boxLeft -= box;
    }
    Image* lt = frame.At(kLeft, kTop);
    Image* lc = frame.At(kLeft, kMiddle);
    Image* lb = frame.At(kLeft, kBottom);
    Image* ct = frame.At(kCentre, kTop);
    Image* cc = frame.At(kCentre, kMiddle);
    Image* cb = frame.At(kCentre, kBottom);
    Image* rt = frame.At(kRight, kTop);
    Image* rc = frame.At(kRight, kMiddle);
    Image* rb = frame.At(kRight, kBottom);

    int innerWidth = box - sides;
    int innerHeight = layout.frameHeight - HeightOf(ct) - HeightOf(cb);
    // With no height to go by, the inner area is measured from the text at the box's inner width.
    if (layout.frameHeight == 0 && !request.text.empty()) {
        int wrappedWidth = 0;
        innerHeight = WrappedSize(font, request.text, innerWidth, wrappedWidth);
        if (!request.forceWidth) {
            innerWidth = wrappedWidth;
        }
    }
    // The frame is never shorter than its corners plus one row, so the stretched sides keep a
    // positive height: corners of 12 and 12 force at least 25.
    const int frameHeight = std::max({HeightOf(lt) + HeightOf(lb) + 1, HeightOf(rt) + HeightOf(rb) + 1,
                                      HeightOf(ct) + innerHeight + HeightOf(cb)});
    const int innerLeft = boxLeft + layout.leftWidth;
    const int innerRight = innerLeft + innerWidth;
    auto f = [](int value) { return static_cast<float>(value); };

    // Left pieces end at innerLeft and right pieces start at innerRight, so pieces of unequal
    // width still meet the centre without a gap.
    DrawImageFrame(g, lt, f(innerLeft - WidthOf(lt)), 0);
    DrawImageStretched(g, lc, f(innerLeft - WidthOf(lc)), f(HeightOf(lt)), f(WidthOf(lc)),
                       f(frameHeight - HeightOf(lt) - HeightOf(lb)));
    DrawImageFrame(g, lb, f(innerLeft - WidthOf(lb)), f(frameHeight - HeightOf(lb)));
    DrawImageStretched(g, ct, f(innerLeft), 0, f(innerWidth), f(HeightOf(ct)));
    // Sized from frameHeight rather than innerHeight, so the centre still reaches the bottom edge
    // when tall corners decide the height.
    DrawImageStretched(g, cc, f(innerLeft), f(HeightOf(ct)), f(innerWidth),
                       f(frameHeight - HeightOf(ct) - HeightOf(cb)));
    DrawImageStretched(g, cb, f(innerLeft), f(frameHeight - HeightOf(cb)), f(innerWidth), f(HeightOf(cb)));
    DrawImageFrame(g, rt, f(innerRight), 0);
    DrawImageStretched(g, rc, f(innerRight), f(HeightOf(rt)), f(WidthOf(rc)),
                       f(frameHeight - HeightOf(rt) - HeightOf(rb)));
    DrawImageFrame(g, rb, f(innerRight), f(frameHeight - HeightOf(rb)));

    if (hasText) {
        // Set only after the frame is drawn, since the frame uses the mode the caller chose; g is
        // left in Normal mode.
        g.SetDrawMode(DrawMode::Normal);
        Graphics text = g;
        float top = f(HeightOf(ct) + request.textDy);
        // The top includes textDy, so the clip moves along with the text.
        text.ClipRect(f(innerLeft), top, f(innerWidth), f(innerHeight));
        text.WriteWordWrapped(f(innerLeft), top, innerWidth, request.text, -1, request.justification);
    }
}

TextImageWidget::TextImageWidget(float x, float y, std::unique_ptr<ImageSurface> image, float opacity)
    : DynamicWidget(x, y, nullptr, opacity), ownedImage_(std::move(image)) {
    // The base holds just a raw pointer, so the surface must stay in ownedImage_ for as long as
    // the widget shows it.
    SetImage(ownedImage_.get());
}

std::unique_ptr<TextImageWidget>
RenderTextImage(const TextImageRequest& request, Font* font, const TextImageFrame& frame,
                const std::function<std::unique_ptr<ImageSurface>(int width, int height)>& makeSurface) {
    TextImageLayout layout = LayoutTextImage(request, font, frame);
    // Sizes are checked before a surface is asked for. An empty makeSurface is caught here too, as
    // calling it would throw.
    if (layout.imageWidth <= 0 || layout.imageHeight <= 0 || layout.imageWidth > kMaxImageSide ||
        layout.imageHeight > kMaxImageSide || !makeSurface) {
        return nullptr;
    }
    std::unique_ptr<ImageSurface> surface = makeSurface(layout.imageWidth, layout.imageHeight);
    if (!surface) {
        return nullptr;
    }
    {
        // The block ends the Graphics before the surface passes to the widget.
        Graphics g(surface.get());
        g.SetDrawMode(DrawMode::Replace);
        DrawTextImage(g, request, layout, font, frame);
    }
    return std::make_unique<TextImageWidget>(static_cast<float>(layout.x0), static_cast<float>(layout.y0),
                                             std::move(surface), request.opacity);
}

} // namespace zintra
