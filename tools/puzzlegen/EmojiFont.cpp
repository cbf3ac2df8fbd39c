/*
 * Finds the PNG picture of a single code point in the bytes of a font file held in memory. The
 * loading functions keep a font only if it has the character map and both bitmap tables. A lookup
 * then goes from code point to glyph number through "cmap", from there to a byte range through
 * "CBLC", and cuts the picture out of "CBDT". Numbers past the end of the data read as 0 instead
 * of failing, so the loops and copies check ranges and counts themselves.
 */
#include "EmojiFont.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace puzzlegen {

std::optional<EmojiFont> EmojiFont::Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return FromBytes(std::move(bytes));
}

std::optional<EmojiFont> EmojiFont::FromBytes(std::vector<std::uint8_t> bytes) {
    EmojiFont font;
    font.data_ = std::move(bytes);
    std::uint32_t length = 0;
    // One length variable serves all three calls because only the presence of the tables matters
    // here; lookups find them again by tag.
    if (!font.Table("cmap", length) || !font.Table("CBLC", length) || !font.Table("CBDT", length)) {
        return std::nullopt;
    }
    return font;
}

// Font numbers are big-endian: the bytes 0x01 0x02 give 0x0102, which is 258.
std::uint32_t EmojiFont::U16(std::size_t offset) const {
    return Has(offset, 2) ? (static_cast<std::uint32_t>(data_[offset]) << 8) | data_[offset + 1] : 0;
}

// All four bytes must be present, so a number cut off by the end of the data reads as 0, not as
// its upper half.
std::uint32_t EmojiFont::U32(std::size_t offset) const {
    return Has(offset, 4) ? (U16(offset) << 16) | U16(offset + 2) : 0;
}

// Walks the table directory: 16-byte records from byte 12, with the tag first, the offset at 8 and
// the length at 12. Use `length` only when an offset is returned, since it is also set for a table
// that runs past the data.
std::optional<std::uint32_t> EmojiFont::Table(const char* tag, std::uint32_t& length) const {
    std::uint32_t tableCount = U16(4);
    for (std::uint32_t i = 0; i < tableCount; ++i) {
        std::size_t record = 12 + 16 * static_cast<std::size_t>(i);
        if (!Has(record, 16)) {
            return std::nullopt;
        }
        if (std::memcmp(&data_[record], tag, 4) == 0) {
            std::uint32_t offset = U32(record + 8);
            length = U32(record + 12);
            if (!Has(offset, length)) {
                return std::nullopt;
            }
            return offset;
        }
    }
    return std::nullopt;
}

// The first subtable of format 12 or 4 that covers the code point decides. A result of 0 is the
// font's "missing glyph", which GlyphPng treats like no result.
std::optional<std::uint32_t> EmojiFont::GlyphIndex(std::uint32_t codePoint) const {
    std::uint32_t length = 0;
    std::optional<std::uint32_t> cmap = Table("cmap", length);
    if (!cmap) {
        return std::nullopt;
    }
    std::uint32_t subtableCount = U16(*cmap + 2);
    for (std::uint32_t i = 0; i < subtableCount; ++i) {
        std::size_t sub = *cmap + U32(*cmap + 4 + 8 * i + 4);
        std::uint32_t format = U16(sub);
        if (format == 12) {
            std::uint32_t groups = U32(sub + 12);
            // The group count comes from the file, so the range check also ends the loop where the
            // data ends.
            for (std::uint32_t g = 0; g < groups && Has(sub + 16 + 12 * static_cast<std::size_t>(g), 12);
                 ++g) {
                std::size_t group = sub + 16 + 12 * static_cast<std::size_t>(g);
                std::uint32_t first = U32(group), last = U32(group + 4);
                if (codePoint >= first && codePoint <= last) {
                    // Glyph numbers run on within a group: if it starts at code point 0x1F600 with
                    // glyph 100, then 0x1F603 is glyph 103.
                    return U32(group + 8) + (codePoint - first);
                }
            }
        } else if (format == 4 && codePoint <= 0xffff) {
            std::uint32_t segments = U16(sub + 6) / 2;
            // Format 4 keeps parallel arrays of 2-byte values, with 2 bytes of padding after the
            // ends. With 3 segments they begin at 14, 22, 28 and 34 from the subtable's start.
            std::size_t ends = sub + 14, starts = ends + 2 * segments + 2;
            std::size_t deltas = starts + 2 * segments, rangeOffsets = deltas + 2 * segments;
            for (std::uint32_t s = 0; s < segments; ++s) {
                std::uint32_t end = U16(ends + 2 * s), start = U16(starts + 2 * s);
                if (codePoint < start || codePoint > end) {
                    continue;
                }
                std::uint32_t delta = U16(deltas + 2 * s), rangeOffset = U16(rangeOffsets + 2 * s);
                if (rangeOffset == 0) {
                    // The sum wraps at 16 bits, which lets a delta act as negative: 0x41 + 0xFFE0
                    // becomes 0x21.
                    return (codePoint + delta) & 0xffff;
                }
                // The range offset counts from the position of its own entry in the array, not
                // from the start of the subtable.
                std::uint32_t glyph = U16(rangeOffsets + 2 * s + rangeOffset + 2 * (codePoint - start));
                return glyph == 0 ? 0 : (glyph + delta) & 0xffff;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> EmojiFont::GlyphPng(std::uint32_t codePoint) const {
    std::optional<std::uint32_t> glyph = GlyphIndex(codePoint);
    std::uint32_t cblcLength = 0, cbdtLength = 0;
    std::optional<std::uint32_t> cblc = Table("CBLC", cblcLength), cbdt = Table("CBDT", cbdtLength);
    if (!glyph || *glyph == 0 || !cblc || !cbdt) {
        return std::nullopt;
    }
    // Pick the strike with the most pixels per em that holds the glyph.
    std::uint32_t sizeCount = U32(*cblc + 4);
    std::optional<std::vector<std::uint8_t>> best;
    std::uint32_t bestPpem = 0;
    // Both loop caps, 64 strikes and 4096 subtables, bound the work when the counts in the file
    // are huge.
    for (std::uint32_t s = 0; s < sizeCount && s < 64; ++s) {
        std::size_t size = *cblc + 8 + 48 * static_cast<std::size_t>(s);
        std::uint32_t arrayOffset = U32(size), subtableCount = U32(size + 8);
        std::uint32_t startGlyph = U16(size + 40), endGlyph = U16(size + 42), ppem = U8(size + 45);
        // bestPpem rises only after a picture was really cut out, so a large strike with unusable
        // data does not shut out a smaller one.
        if (*glyph < startGlyph || *glyph > endGlyph || ppem <= bestPpem) {
            continue;
        }
        for (std::uint32_t t = 0; t < subtableCount && t < 4096; ++t) {
            std::size_t entry = *cblc + arrayOffset + 8 * static_cast<std::size_t>(t);
            std::uint32_t first = U16(entry), last = U16(entry + 2);
            if (*glyph < first || *glyph > last) {
                continue;
            }
            std::size_t sub = *cblc + arrayOffset + U32(entry + 4);
            std::uint32_t indexFormat = U16(sub), imageFormat = U16(sub + 2), imageData = U32(sub + 4);
            std::uint32_t k = *glyph - first;
            std::size_t begin = 0, end = 0;
            if (indexFormat == 1) {
                // The offset array has one entry more than there are glyphs, so a glyph ends where
                // the next begins. For k = 3, format 1 reads at sub + 20 and sub + 24, format 3 at
                // sub + 14 and sub + 16.
                begin = U32(sub + 8 + 4 * k);
                end = U32(sub + 8 + 4 * (k + 1));
            } else if (indexFormat == 3) {
                begin = U16(sub + 8 + 2 * k);
                end = U16(sub + 8 + 2 * (k + 1));
            } else {
                continue; // the fixed-size formats are not used by colour fonts
            }
            std::size_t at = *cbdt + imageData + begin;
            std::size_t glyphEnd = *cbdt + imageData + end;
            // Size of the glyph metrics stored before the PNG length; SIZE_MAX marks an image
            // format that is skipped.
            std::size_t header = imageFormat == 17   ? 5
                                 : imageFormat == 18 ? 8
                                 : imageFormat == 19 ? 0
                                                     : SIZE_MAX;
            // The order matters: `end < begin` has to be ruled out before the unsigned
            // subtraction, which would wrap to a huge count.
            if (header == SIZE_MAX || end < begin || !Has(at, glyphEnd - at)) {
                continue;
            }
            std::uint32_t pngLength = U32(at + header);
            std::size_t png = at + header + 4;
            // The picture must also end within its own glyph's range, not just within the file.
            if (!Has(png, pngLength) || png + pngLength > glyphEnd) {
                continue;
            }
            best = std::vector<std::uint8_t>(data_.begin() + png, data_.begin() + png + pngLength);
            bestPpem = ppem;
        }
    }
    return best;
}

} // namespace puzzlegen
