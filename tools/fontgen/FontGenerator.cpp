/*
 * Renders the requested characters of a font face, packs them into rows of equally high cells and
 * paints them into one ARGB image as up to three stacked sections: white fill, black outline,
 * black blurred shadow. GenerateFont renders, measures, lays out and paints in that order, then
 * writes descriptor text from the same layout numbers, so image and text have to change together.
 * A glyph keeps the same cell position in every section, shifted down by whole section heights.
 * The helpers work on float coverage planes the size of one cell, where 1 is full coverage.
 */
#include "FontGenerator.h"

#include "platform/FontFace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace fontgen {

namespace {

// The outline bitmap stays empty unless an outline is asked for. The cell fields stay 0 until the
// layout loop in GenerateFont sets them, which needs the padding and therefore runs after
// rendering.
struct Glyph {
    unsigned char c = 0;
    zintra::platform::GlyphBitmap fill;
    zintra::platform::GlyphBitmap outline;
    int cellX = 0;
    int row = 0;
    int cellWidth = 0;
};

// %g keeps up to six significant digits and drops trailing zeros, so 7.5 gives "7.5" and 8.0 gives
// "8".
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// Writes "Command Head, (item, item, ...);" wrapped so that no line grows too long.
void WriteListCommand(std::string& out, const std::string& head, const std::vector<std::string>& items) {
    std::string line = head + "(";
    out += line;
    size_t column = line.size();
    for (size_t i = 0; i < items.size(); ++i) {
        // The separator belongs to its item, so the width test counts it and the last item carries
        // none.
        std::string item = items[i] + (i + 1 < items.size() ? ", " : "");
        if (column + item.size() > 100) {
            out.pop_back(); // the space after the comma
            out += "\n    ";
            column = 4;
        }
        out += item;
        column += item.size();
    }
    out += ");\n";
}

// Copies coverage into a cell-sized plane at (x, y).
void Place(std::vector<float>& plane, int planeWidth, int planeHeight,
           const zintra::platform::GlyphBitmap& bitmap, int x, int y) {
    for (int row = 0; row < bitmap.height; ++row) {
        for (int col = 0; col < bitmap.width; ++col) {
            int px = x + col;
            int py = y + row;
            // Coverage outside the plane is dropped. An outline bitmap can reach past its cell
            // when the caller asks for little padding.
            if (px >= 0 && py >= 0 && px < planeWidth && py < planeHeight) {
                float value = bitmap.coverage[static_cast<size_t>(row) * bitmap.width + col] / 255.0f;
                float& target = plane[static_cast<size_t>(py) * planeWidth + px];
                // Keeping the larger value means that placing a bitmap over existing coverage
                // never weakens it.
                target = std::max(target, value);
            }
        }
    }
}

// Three box blurs in a row come close to a Gaussian.
void Blur(std::vector<float>& plane, int width, int height, int radius) {
    if (radius <= 0) {
        return;
    }
    // Each pass blurs along the rows into temp and then down the columns back into plane. The
    // separate buffer keeps already blurred samples out of the sums of their neighbours.
    std::vector<float> temp(plane.size());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                float sum = 0;
                for (int k = -radius; k <= radius; ++k) {
                    int sx = std::clamp(x + k, 0, width - 1);
                    // Samples beyond the edge count as 0 while the divisor stays 2 * radius + 1,
                    // so coverage fades out at the border. With radius 1 and full coverage, the
                    // first pixel of a row becomes 2/3.
                    sum += (x + k >= 0 && x + k < width) ? plane[static_cast<size_t>(y) * width + sx] : 0;
                }
                temp[static_cast<size_t>(y) * width + x] = sum / (2 * radius + 1);
            }
        }
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                float sum = 0;
                for (int k = -radius; k <= radius; ++k) {
                    int sy = y + k;
                    sum += (sy >= 0 && sy < height) ? temp[static_cast<size_t>(sy) * width + x] : 0;
                }
                plane[static_cast<size_t>(y) * width + x] = sum / (2 * radius + 1);
            }
        }
    }
}

// Writes a plane into the image as one colour with the plane as alpha.
void Paint(std::vector<uint32_t>& pixels, int imageWidth, const std::vector<float>& plane, int planeWidth,
           int planeHeight, int x, int y, uint32_t rgb, float opacity) {
    // The pixels are overwritten, not blended, and the target position is not checked. The caller
    // must pass cells that lie inside the image and do not overlap, which the row layout provides.
    for (int row = 0; row < planeHeight; ++row) {
        for (int col = 0; col < planeWidth; ++col) {
            float value = plane[static_cast<size_t>(row) * planeWidth + col] * opacity;
            // Full coverage at opacity 0.6 gives 0.6 * 255 = 153, so a black shadow pixel becomes
            // 0x99000000. The colour is not multiplied by the alpha.
            auto alpha = static_cast<uint32_t>(std::clamp(std::lround(value * 255.0f), 0L, 255L));
            if (alpha != 0) {
                pixels[static_cast<size_t>(y + row) * imageWidth + x + col] = alpha << 24 | rgb;
            }
        }
    }
}

} // namespace

std::string QuoteForDescriptor(const std::string& text) {
    // Double quotes are used only when the text holds a single quote and no double quote. If it
    // holds both, single quotes enclose it and the inner single quote is doubled: the two
    // characters '" become '''"'.
    char quote = text.find('\'') != std::string::npos && text.find('"') == std::string::npos ? '"' : '\'';
    std::string out(1, quote);
    for (char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == quote) {
            out += std::string(2, quote);
        } else {
            out += c;
        }
    }
    return out + quote;
}

// Every failure returns before the first write to out, so a false result leaves out as the caller
// passed it.
bool GenerateFont(const FontGenOptions& options, GeneratedFont& out, std::string& error) {
    auto face = zintra::platform::FontFace::Open(options.fontFile, options.pixelSize);
    if (!face) {
        error = "cannot read the font " + options.fontFile + " at " + std::to_string(options.pixelSize) +
                " pixels";
        return false;
    }
    std::vector<unsigned char> chars = options.chars;
    if (chars.empty()) {
        // The counter is an int because an unsigned char would wrap from 0xFF to 0 and the loop
        // would never end.
        for (int c = 0x20; c <= 0xFF; ++c) {
            chars.push_back(static_cast<unsigned char>(c));
        }
    }
    std::vector<Glyph> glyphs;
    for (unsigned char c : chars) {
        Glyph glyph;
        glyph.c = c;
        // A character that is missing or fails to render is skipped without ending the run. It
        // then appears neither in the image nor in the descriptor, because both are built from
        // glyphs.
        if (!face->HasChar(c) || !face->RenderGlyph(c, 0, glyph.fill)) {
            continue;
        }
        if (options.outline > 0 && !face->RenderGlyph(c, options.outline, glyph.outline)) {
            continue;
        }
        glyphs.push_back(std::move(glyph));
    }
    if (glyphs.empty()) {
        error = "the font has none of the characters";
        return false;
    }

    int padding = options.padding;
    if (padding < 0) {
        // The three blur passes spread coverage by three times their radius, which is half of
        // shadowBlur. A blur of 4 uses radius 2 and reaches 6 pixels, matching 4 * 3 / 2; with an
        // outline of 1.5 the padding becomes 1 + 2 + 6 = 9.
        padding = 1 + static_cast<int>(std::ceil(options.outline)) + options.shadowBlur * 3 / 2;
    }
    // The cell reaches from `top` pixels above the baseline to `bottom` below, whatever sticks out.
    int top = face->Ascent();
    int bottom = face->Descent();
    for (const Glyph& glyph : glyphs) {
        top = std::max(top, glyph.fill.top);
        // A bitmap 20 rows high whose top lies 14 above the baseline reaches 20 - 14 = 6 below it.
        bottom = std::max(bottom, glyph.fill.height - glyph.fill.top);
    }
    int cellHeight = top + bottom + 2 * padding;

    // Rows of cells, left to right.
    int rows = 1;
    int x = 0;
    for (Glyph& glyph : glyphs) {
        // The width comes from the fill alone, so the outline and the blur have to fit into the
        // padding.
        glyph.cellWidth = glyph.fill.width + 2 * padding;
        // Such a cell would not fit even at the start of a row, so this is tested before wrapping.
        if (glyph.cellWidth > options.imageWidth) {
            error = "a glyph is wider than the image";
            return false;
        }
        // In an image 512 wide, a cell of 20 at x = 500 would end at 520, so it opens the next row
        // at x = 0.
        if (x + glyph.cellWidth > options.imageWidth) {
            ++rows;
            x = 0;
        }
        glyph.cellX = x;
        glyph.row = rows - 1;
        x += glyph.cellWidth;
    }
    bool hasOutline = options.outline > 0;
    bool hasShadow = options.shadowBlur > 0;
    int sections = 1 + (hasOutline ? 1 : 0) + (hasShadow ? 1 : 0);
    int sectionHeight = rows * cellHeight;
    out.width = options.imageWidth;
    out.height = sections * sectionHeight;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
    out.glyphCount = static_cast<int>(glyphs.size());

    int outlineSection = hasOutline ? 1 : 0;
    // The shadow takes the last section: index 2 when there is an outline, 1 when there is none.
    int shadowSection = hasShadow ? sections - 1 : 0;
    for (const Glyph& glyph : glyphs) {
        int cellY = glyph.row * cellHeight;
        int w = glyph.cellWidth;
        std::vector<float> fill(static_cast<size_t>(w) * cellHeight, 0);
        // The baseline lies padding + top rows below the cell's upper edge for every glyph.
        // Subtracting the bitmap's own top lines glyphs of different heights up on it.
        Place(fill, w, cellHeight, glyph.fill, padding, padding + top - glyph.fill.top);
        Paint(out.pixels, out.width, fill, w, cellHeight, glyph.cellX, cellY, 0xFFFFFF, 1);
        if (hasOutline) {
            std::vector<float> border(fill.size(), 0);
            // The difference of the two left bearings keeps outline and fill on the same origin.
            // With padding 3, outline.left -1 and fill.left 1, the outline starts at x = 1 and the
            // fill at x = 3.
            Place(border, w, cellHeight, glyph.outline, padding + glyph.outline.left - glyph.fill.left,
                  padding + top - glyph.outline.top);
            Paint(out.pixels, out.width, border, w, cellHeight, glyph.cellX,
                  cellY + outlineSection * sectionHeight, 0x000000, 1);
        }
        if (hasShadow) {
            std::vector<float> shadow = fill;
            // Halving a blur of 1 would give 0 and leave the shadow sharp, so the radius is at
            // least 1.
            Blur(shadow, w, cellHeight, std::max(1, options.shadowBlur / 2));
            Paint(out.pixels, out.width, shadow, w, cellHeight, glyph.cellX,
                  cellY + shadowSection * sectionHeight, 0x000000, options.shadowOpacity);
        }
    }

    // The descriptor.
    std::string& d = out.descriptor;
    d = "# " + face->FamilyName() + " at " + std::to_string(options.pixelSize) +
        " pixels, made by fontgen from " + options.fontFile + ".\n";
    d += "# Every glyph sits in a cell " + std::to_string(cellHeight) + " pixels high with " +
         std::to_string(padding) + " free pixels around it;\n# a row of cells is one span list.\n\n";
    d += "SetDefaultPointSize " + std::to_string(options.pixelSize) + ";\n";
    d += "Define Image " + QuoteForDescriptor(options.imageName) + ";\n\n";
    d += "CreateLayer Main;\n";
    d += "LayerSetImage Main, Image;\n";
    d += "LayerSetPointSize Main, " + std::to_string(options.pixelSize) + ";\n";
    d += "LayerSetAscent Main, " + std::to_string(face->Ascent()) + ";\n";
    d += "LayerSetHeight Main, " + std::to_string(face->Height()) + ";\n";
    // The cell's left edge lies `padding` left of the glyph's bearing, its top `top + padding` above
    // the baseline.
    int offsetY = face->Ascent() - top - padding;
    // Since top is at least the ascent, the vertical offset is never above -padding. With ascent
    // 12, top 14 and padding 2 it is -4.
    d += "LayerSetOffset Main, (" + std::to_string(-padding) + ", " + std::to_string(offsetY) + ");\n";

    auto rowName = [](int row) { return "Row" + std::to_string(row + 1); };
    for (int row = 0; row < rows; ++row) {
        // The four lists are filled in the same glyph order, so entry i of each describes the same
        // character. The descriptor commands pair them by position.
        std::vector<std::string> names, widths, offsets, cells;
        int rowWidth = 0;
        int rowX = -1;
        for (const Glyph& glyph : glyphs) {
            if (glyph.row != row) {
                continue;
            }
            if (rowX < 0) {
                rowX = glyph.cellX;
            }
            names.push_back(QuoteForDescriptor(std::string(1, static_cast<char>(glyph.c))));
            widths.push_back(Number(glyph.fill.advance));
            // The vertical offset is 0 because the baseline already sits at the same height in
            // every cell.
            offsets.push_back("(" + std::to_string(glyph.fill.left) + ", 0)");
            cells.push_back(std::to_string(glyph.cellWidth));
            rowWidth += glyph.cellWidth;
        }
        std::string name = rowName(row);
        d += "\n# Row " + std::to_string(row + 1) + "\n";
        WriteListCommand(d, "Define " + name + " ", names);
        WriteListCommand(d, "LayerSetCharWidths Main, " + name + ", ", widths);
        WriteListCommand(d, "LayerSetCharOffsets Main, " + name + ", ", offsets);
        // Describes one row in one section. With two rows of cells 20 high, a section is 40 high,
        // so the second row of section 1 starts at y = 1 * 40 + 1 * 20 = 60.
        auto spans = [&](const std::string& layer, int section) {
            std::string rect = "(" + std::to_string(rowX) + ", " +
                               std::to_string(section * sectionHeight + row * cellHeight) + ", " +
                               std::to_string(rowWidth) + ", " + std::to_string(cellHeight) + "), ";
            WriteListCommand(d, "CreateHorzSpanRectList " + name + layer + ", " + rect, cells);
        };
        spans("Main", 0);
        d += "LayerSetImageMap Main, " + name + ", " + name + "Main;\n";
        if (hasOutline) {
            // Only the span list is written here. The image map that uses it has to wait until the
            // Outline layer is created further down.
            spans("Outline", outlineSection);
        }
        if (hasShadow) {
            spans("Shadow", shadowSection);
        }
    }

    std::vector<std::string> pairs, amounts;
    for (const Glyph& left : glyphs) {
        // Every ordered pair is asked for, since kerning depends on which character comes first.
        // The default range has 224 codes, so a full face takes 224 * 224 = 50176 lookups; pairs
        // with zero kerning are left out.
        for (const Glyph& right : glyphs) {
            float kerning = face->Kerning(left.c, right.c);
            if (kerning != 0) {
                pairs.push_back(
                    QuoteForDescriptor(std::string{static_cast<char>(left.c), static_cast<char>(right.c)}));
                amounts.push_back(Number(kerning));
            }
        }
    }
    out.kerningPairs = static_cast<int>(pairs.size());
    if (!pairs.empty()) {
        d += "\n# Kerning from the face.\n";
        WriteListCommand(d, "Define KernPairs ", pairs);
        WriteListCommand(d, "LayerSetKerningPairs Main, KernPairs, ", amounts);
    }

    // The extra layers share the main layer's characters and differ in their cells and order.
    if (hasOutline) {
        d += "\n# The outline: the glyphs widened by " + Number(options.outline) +
             " pixels, drawn in black below the main layer.\n";
        d += "CreateLayerFrom Outline, Main;\n";
        d += "LayerSetBaseOrder Outline, -1;\n";
        d += "LayerExcludeTags Outline, ('NoOutline');\n";
        for (int row = 0; row < rows; ++row) {
            d += "LayerSetImageMap Outline, " + rowName(row) + ", " + rowName(row) + "Outline;\n";
        }
    }
    if (hasShadow) {
        d += "\n# The soft shadow, moved by (" + std::to_string(options.shadowDx) + ", " +
             std::to_string(options.shadowDy) + ") and drawn first.\n";
        d += "CreateLayerFrom Shadow, Main;\n";
        // The shadow shift is added to the main layer's offset: padding 8 and a shift of 1 give
        // -7.
        d += "LayerSetOffset Shadow, (" + std::to_string(options.shadowDx - padding) + ", " +
             std::to_string(offsetY + options.shadowDy) + ");\n";
        // Lower than the outline's -1, so the shadow lies below both other layers.
        d += "LayerSetBaseOrder Shadow, -2;\n";
        d += "LayerExcludeTags Shadow, ('NoShadow');\n";
        for (int row = 0; row < rows; ++row) {
            d += "LayerSetImageMap Shadow, " + rowName(row) + ", " + rowName(row) + "Shadow;\n";
        }
    }
    return true;
}

} // namespace fontgen
