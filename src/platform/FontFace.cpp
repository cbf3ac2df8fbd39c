/*
 * Finds installed fonts through fontconfig and turns single Latin-1 characters into 8-bit coverage
 * bitmaps with FreeType. FindFontFile gives a path, Open loads it at one pixel size, and the other
 * methods query that loaded face. The face carries state between calls: a slant set on it stays,
 * and a glyph load overwrites its one glyph slot, so even the const methods must not run on two
 * threads at once. FreeType counts in 1/64 pixel, hence the divisions by 64 on the way out and the
 * factors of 64 on the way in.
 */
#include "platform/FontFace.h"
#include "platform/LeakCheckPause.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <cmath>
#include <cstring>
#include <mutex>

namespace zintra::platform {

struct FontFace::Library {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face goes first, because FT_Done_FreeType also destroys the faces of its library and
    // would leave this pointer dangling. The null checks let Open give up at any step.
    ~Library() {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
};

FontFace::~FontFace() = default;

// Sizes above 1000 are refused as well as those below 1. On a failed step the half-built object is
// dropped and ~Library frees whatever was already opened.
std::unique_ptr<FontFace> FontFace::Open(const std::string& file, int pixelSize) {
    if (pixelSize <= 0 || pixelSize > 1000) {
        return nullptr;
    }
    std::unique_ptr<FontFace> face(new FontFace());
    face->library_ = std::make_unique<Library>();
    Library& lib = *face->library_;
    if (FT_Init_FreeType(&lib.library) != 0 || FT_New_Face(lib.library, file.c_str(), 0, &lib.face) != 0 ||
        FT_Set_Pixel_Sizes(lib.face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        return nullptr;
    }
    FT_Select_Charmap(lib.face, FT_ENCODING_UNICODE);
    face->family_ = lib.face->family_name != nullptr ? lib.face->family_name : "";
    face->pixelSize_ = pixelSize;
    // Both metrics round up to whole pixels so no row is cut off: an ascender of 705 (11.02
    // pixels) gives (705 + 63) / 64 = 12. The descender is negative below the baseline, so it is
    // negated first and Descent() comes out positive.
    face->ascent_ = static_cast<int>((lib.face->size->metrics.ascender + 63) / 64);
    face->descent_ = static_cast<int>((-lib.face->size->metrics.descender + 63) / 64);
    return face;
}

std::string FontFace::FindFontFile(const std::string& family, bool bold, bool italic) {
    // fontconfig's own set-up is process-wide and not safe to start from two threads at once.
    static std::mutex fontconfigMutex;
    std::lock_guard<std::mutex> lock(fontconfigMutex);
    // fontconfig keeps its configuration and caches for the whole process; they are not our leaks.
    ScopedLeakCheckPause pause;
    std::string result;
    for (const std::string& name : {family, std::string("sans-serif")}) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        // FcFontMatch expects both substitutions to have run: this one applies the user's
        // configuration rules, the next fills in the properties still unset.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult matchResult = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &matchResult);
        FcPatternDestroy(pattern);
        if (match != nullptr) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
                // The string belongs to the match pattern, so it is copied before that pattern is
                // destroyed.
                result = reinterpret_cast<const char*>(file);
            }
            FcPatternDestroy(match);
        }
        if (!result.empty()) {
            break;
        }
    }
    return result;
}

// Glyph index 0 is FreeType's answer for a character the face does not map.
bool FontFace::HasChar(unsigned char c) const {
    return FT_Get_Char_Index(library_->face, c) != 0;
}

void FontFace::SetSyntheticItalic(bool on) {
    if (!on || (library_->face->style_flags & FT_STYLE_FLAG_ITALIC) != 0) {
        FT_Set_Transform(library_->face, nullptr, nullptr);
        return;
    }
    // 0x366A / 0x10000 is about 0.213, the tangent of 12 degrees: a point 20 pixels above the
    // baseline moves right by about 4.3, one on the baseline stays. Advances lie along the
    // baseline, so they do not change.
    FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000}; // about 12 degrees
    FT_Set_Transform(library_->face, &shear, nullptr);
}

float FontFace::Advance(unsigned char c) const {
    FT_UInt index = FT_Get_Char_Index(library_->face, c);
    if (index == 0 || FT_Load_Glyph(library_->face, index, FT_LOAD_DEFAULT) != 0) {
        return 0;
    }
    // Emboldening widens the glyph, so the pen moves on by the same amount RenderGlyph uses: 2
    // pixels at size 48, and at least 1 at small sizes.
    float extra = syntheticBold_ ? static_cast<float>(std::max(1, pixelSize_ / 24)) : 0;
    return static_cast<float>(library_->face->glyph->advance.x) / 64.0f + extra;
}

float FontFace::Kerning(unsigned char left, unsigned char right) const {
    FT_Face face = library_->face;
    if (!FT_HAS_KERNING(face)) {
        return 0;
    }
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right),
                       FT_KERNING_DEFAULT, &delta) != 0) {
        return 0;
    }
    return static_cast<float>(delta.x) / 64.0f;
}

bool FontFace::RenderGlyph(unsigned char c, float strokeRadius, GlyphBitmap& out) const {
    FT_Face face = library_->face;
    FT_UInt index = FT_Get_Char_Index(face, c);
    if (index == 0) {
        return false;
    }
    // Advance loads the glyph into the shared slot itself, so it has to run before the load below,
    // whose outline is then changed in place.
    out.advance = Advance(c);
    // Embedded bitmaps are turned down because emboldening and stroking need an outline.
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) {
        return false;
    }
    if (syntheticBold_ && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline_Embolden(&face->glyph->outline, std::max(1, pixelSize_ / 24) * 64);
    }
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0) {
        return false;
    }
    if (strokeRadius > 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Stroker stroker = nullptr;
        if (FT_Stroker_New(library_->library, &stroker) == 0) {
            FT_Stroker_Set(stroker, static_cast<FT_Fixed>(strokeRadius * 64), FT_STROKER_LINECAP_ROUND,
                           FT_STROKER_LINEJOIN_ROUND, 0);
            // Keeps the outside border of the stroke. The last argument frees the glyph that is
            // replaced, so there is still one glyph to release.
            FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1);
            FT_Stroker_Done(stroker);
        }
    }
    // On success the outline glyph is freed and replaced by the bitmap glyph; on failure it is
    // left as it was, so both paths must release it.
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        FT_Done_Glyph(glyph);
        return false;
    }
    auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
    const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = bitmapGlyph->left;
    out.top = bitmapGlyph->top;
    out.coverage.assign(static_cast<size_t>(out.width) * out.height, 0);
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        for (int y = 0; y < out.height; ++y) {
            // FreeType's rows are pitch bytes apart, which need not equal the width; the copy
            // packs them without gaps.
            const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
            std::memcpy(out.coverage.data() + static_cast<size_t>(y) * out.width, row, out.width);
        }
    }
    FT_Done_Glyph(glyph);
    return true;
}

} // namespace zintra::platform
