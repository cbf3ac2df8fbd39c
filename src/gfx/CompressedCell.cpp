/*
 * Packs a rectangle of ARGB pixels into runs of transparent pixels and single coloured ones, and
 * unpacks it again. CompressCell visits the pixels row by row, counts transparent ones in a
 * pending run and writes that run out before the next coloured pixel and at the end.
 * DecompressCell reads the same records back, so both sides must agree on which values mean a run:
 * a word with zero alpha in the 32-bit and 16-bit forms, the byte 255 in the palette form.
 */
#include "gfx/CompressedCell.h"

#include <algorithm>
#include <cstring>

#include "gfx/TextureLayout.h"

namespace zintra {

namespace {

// Copies bytes instead of writing through a cast pointer, since a 16-bit count in the palette form
// can start at an odd offset.
template <typename T> void Append(std::vector<uint8_t>& data, T value) {
    size_t at = data.size();
    data.resize(at + sizeof(T));
    std::memcpy(data.data() + at, &value, sizeof(T));
}

// Does no bounds check: the caller makes sure that sizeof(T) bytes are left at the offset.
template <typename T> T Load(const std::vector<uint8_t>& data, size_t at) {
    T value;
    std::memcpy(&value, data.data() + at, sizeof(T));
    return value;
}

// The 4-bit form of a pixel; a pixel that is barely visible keeps the smallest visible alpha.
uint16_t Pack4444(uint32_t argb) {
    uint32_t a = argb >> 24;
    // An alpha of 1 to 15 would become 0 in four bits, and the 16-bit form would then take the
    // pixel for a run.
    if (a > 0 && a < 16) {
        argb = (argb & 0xffffff) | 16u << 24;
    }
    return ToA4R4G4B4(argb);
}

// Emits runs of transparent pixels in counts of at most maxRun, through emit(count - 1).
template <typename Emit> void FlushRun(int& run, int maxRun, Emit emit) {
    while (run > 0) {
        int count = std::min(run, maxRun);
        // A run is never empty, so its length is stored less one, which lets 4096 fit below 4096.
        // A run of 5000 with maxRun 4096 is emitted as 4095 and 903. The run is 0 afterwards,
        // ready for the next count.
        emit(count - 1);
        run -= count;
    }
}

} // namespace

uint32_t Premultiply(uint32_t p) {
    uint32_t a = p >> 24;
    if (a == 0) {
        return 0;
    }
    if (a == 255) {
        return p;
    }
    // The division rounds down: 0x80ff4000 has alpha 128, so red 255 becomes 128, green 64 becomes
    // 32, and the result is 0x80802000.
    return a << 24 | (((p >> 16) & 0xff) * a / 255) << 16 | (((p >> 8) & 0xff) * a / 255) << 8 |
           ((p & 0xff) * a / 255);
}

CompressedCell CompressCell(const uint32_t* pixels, int stride, int width, int height, int form,
                            bool premultiply) {
    CompressedCell cell;
    cell.width = width;
    cell.height = height;
    cell.form = form;
    int run = 0;
    // Hands over the pixels in reading order without a break between rows, which is why a run can
    // go on into the next row.
    auto each = [&](auto visit) {
        for (int y = 0; y < height; ++y) {
            const uint32_t* row = pixels + static_cast<size_t>(y) * stride;
            for (int x = 0; x < width; ++x) {
                visit(premultiply ? Premultiply(row[x]) : row[x]);
            }
        }
    };
    if (form == CompressedCell::kForm32) {
        auto emitRun = [&](int n) {
            Append<uint32_t>(cell.data, static_cast<uint32_t>(n));
            ++cell.itemCount;
        };
        each([&](uint32_t p) {
            if ((p >> 24) == 0) {
                ++run;
                return;
            }
            // With at most 1 << 24 pixels in a run the stored value stays below 0x01000000, so its
            // alpha byte is 0 and it can't be mistaken for a pixel.
            FlushRun(run, 1 << 24, emitRun);
            Append<uint32_t>(cell.data, p);
            ++cell.itemCount;
        });
        FlushRun(run, 1 << 24, emitRun);
        return cell;
    }
    if (form == CompressedCell::kFormPalette) {
        bool overflow = false;
        auto emitRun = [&](int n) {
            // A run takes three bytes, the marker and a 16-bit count, but counts as one item.
            cell.data.push_back(255);
            Append<uint16_t>(cell.data, static_cast<uint16_t>(n));
            ++cell.itemCount;
        };
        each([&](uint32_t p) {
            if (overflow) {
                return;
            }
            uint16_t packed = Pack4444(p);
            if (packed == 0) {
                ++run;
                return;
            }
            FlushRun(run, 65536, emitRun);
            auto at = std::lower_bound(cell.palette.begin(), cell.palette.end(), packed);
            if (at == cell.palette.end() || *at != packed) {
                // Indices end at 254 because 255 marks a run, so a 256th colour ends the attempt.
                if (cell.palette.size() >= 255) {
                    overflow = true;
                    return;
                }
                // Inserting shifts later colours: the bytes written so far are renumbered.
                auto index = static_cast<uint8_t>(at - cell.palette.begin());
                cell.palette.insert(at, packed);
                // With colours f00f and ffff stored as 0 and 1, a new f0f0 goes in at 1 and each
                // written 1 becomes 2. The two count bytes behind a 255 are jumped over, since
                // they are not indices.
                for (size_t i = 0; i < cell.data.size(); ++i) {
                    if (cell.data[i] == 255) {
                        i += 2;
                    } else if (cell.data[i] >= index) {
                        ++cell.data[i];
                    }
                }
                // The insertion invalidated the iterator, so it is made again from the index.
                at = cell.palette.begin() + index;
            }
            cell.data.push_back(static_cast<uint8_t>(at - cell.palette.begin()));
            ++cell.itemCount;
        });
        if (!overflow) {
            FlushRun(run, 65536, emitRun);
            return cell;
        }
        // More colours than a palette holds: the 16-bit form keeps them all.
        return CompressCell(pixels, stride, width, height, CompressedCell::kForm16, premultiply);
    }
    auto emitRun = [&](int n) {
        Append<uint16_t>(cell.data, static_cast<uint16_t>(n));
        ++cell.itemCount;
    };
    each([&](uint32_t p) {
        uint16_t packed = Pack4444(p);
        // Values below 4096 have zero alpha bits, and the same range holds the run lengths 1 to
        // 4096 less one.
        if (packed < 4096) {
            ++run;
            return;
        }
        FlushRun(run, 4096, emitRun);
        Append<uint16_t>(cell.data, packed);
        ++cell.itemCount;
    });
    FlushRun(run, 4096, emitRun);
    // A form that is neither of the two handled above ends up here, so the cell records what was
    // really written.
    cell.form = CompressedCell::kForm16;
    return cell;
}

void DecompressCell(const CompressedCell& cell, std::vector<uint32_t>& out) {
    size_t total = static_cast<size_t>(std::max(0, cell.width)) * std::max(0, cell.height);
    // The output starts out transparent, so a run only has to move the write position.
    out.assign(total, 0);
    size_t o = 0;
    size_t i = 0;
    const std::vector<uint8_t>& d = cell.data;
    auto skip = [&](size_t count) {
        o += count;
        // A run may end exactly at the end of the cell, but not beyond it.
        return o <= total;
    };
    if (cell.form == CompressedCell::kForm32) {
        // An incomplete word at the end of the data is ignored.
        for (; i + 4 <= d.size() && o < total; i += 4) {
            uint32_t w = Load<uint32_t>(d, i);
            if (w < 0x01000000u) {
                if (!skip(static_cast<size_t>(w) + 1)) {
                    return;
                }
            } else {
                out[o++] = w;
            }
        }
    } else if (cell.form == CompressedCell::kForm16) {
        for (; i + 2 <= d.size() && o < total; i += 2) {
            uint16_t w = Load<uint16_t>(d, i);
            if (w < 4096) {
                if (!skip(static_cast<size_t>(w) + 1)) {
                    return;
                }
            } else {
                out[o++] = FromA4R4G4B4(w);
            }
        }
    } else {
        while (i < d.size() && o < total) {
            uint8_t b = d[i++];
            if (b == 255) {
                // Both count bytes must be there before they are loaded.
                if (i + 2 > d.size() || !skip(static_cast<size_t>(Load<uint16_t>(d, i)) + 1)) {
                    return;
                }
                i += 2;
            } else if (b < cell.palette.size()) {
                out[o++] = FromA4R4G4B4(cell.palette[b]);
            } else {
                return;
            }
        }
    }
}

} // namespace zintra
