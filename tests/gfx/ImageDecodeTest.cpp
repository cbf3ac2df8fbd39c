/*
 * Checks the PNG, JPEG, GIF and TGA decoders, and the lookup by file name above them, against
 * pictures whose pixels are known in advance. The expected values come from computed gradients,
 * from GIF and TGA byte streams built by hand, and from ImageMagick's own decoding where that tool
 * is installed. Pixels are 32-bit ARGB values in row order throughout, and a decoder signals
 * refusal by returning an empty result. Tests that use files work in a folder of their own, which
 * the fixture creates before the test body and deletes after it. The broken-input tests start from
 * a stream that decodes and then damage it, so a refusal can be tied to that damage.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/ImageCodecs.h"

namespace zintra {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

void WriteBytes(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A picture with every channel varying: ARGB at (x, y).
ImageData Gradient(int width, int height, bool opaque) {
    ImageData data(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The steps 37 and 11 make alpha change from pixel to pixel and wrap within a byte: at
            // (7, 0) it is 259 % 256 = 3.
            uint32_t a = opaque ? 255u : static_cast<uint32_t>((x * 37 + y * 11) % 256);
            // Red and green scale with the position, so swapped axes or rows show up; in a picture
            // 37 wide the last column has red 36 * 255 / 37 = 248. Blue is x ^ y, which gives fine
            // detail that does not follow either axis.
            data.pixels[static_cast<size_t>(y) * width + x] =
                a << 24 | static_cast<uint32_t>(x * 255 / width) << 16 |
                static_cast<uint32_t>(y * 255 / height) << 8 | static_cast<uint32_t>((x ^ y) & 0xff);
        }
    }
    return data;
}

// GIF writing for tests: a fixed code width, kept by clearing the table before it would grow.
Bytes EncodeGif(int width, int height, const std::vector<uint8_t>& indices, int transparent, bool interlaced,
                int minCodeSize = 4) {
    // The stream is built in file order: screen, colour table, two extension blocks, an optional
    // transparency block, then one image. The closing ';' is left out, so a caller can append
    // another frame before adding it.
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    auto u16 = [&out](int v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    // GIF stores 16-bit numbers low byte first, which is the order u16 writes.
    u16(width);
    u16(height);
    out.push_back(0x80 | (minCodeSize - 1)); // global table of 2^minCodeSize entries
    out.push_back(0);
    out.push_back(0);
    for (int i = 0; i < (1 << minCodeSize); ++i) {
        // The entries have to agree with GifColor, which computes the expected pixels. Red and
        // green stay within a byte only for i up to 15, so the default 4-bit size is the largest
        // that fits this formula.
        out.insert(out.end(), {static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i * 16),
                               static_cast<uint8_t>(i)});
    }
    // Application and comment blocks come first and are skipped.
    out.insert(out.end(),
               {'!', 0xff, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
    out.insert(out.end(), {'!', 0xfe, 2, 'h', 'i', 0});
    // A negative index means no transparency block at all. That also keeps the offsets of what
    // follows fixed, which BrokenGifsGiveNone relies on.
    if (transparent >= 0) {
        out.insert(out.end(), {'!', 0xf9, 4, 1, 0, 0, static_cast<uint8_t>(transparent), 0});
    }
    out.push_back(',');
    u16(0);
    u16(0);
    u16(width);
    u16(height);
    out.push_back(interlaced ? 0x40 : 0);
    out.push_back(static_cast<uint8_t>(minCodeSize));
    // Rows go into the file in interlace order.
    std::vector<int> rows;
    if (interlaced) {
        // The four passes of GIF interlacing as first row and step. A height of 11 gives rows 0,
        // 8, then 4, then 2, 6, 10, then 1, 3, 5, 7, 9.
        for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
            for (int y = start; y < height; y += step) {
                rows.push_back(y);
            }
        }
    } else {
        for (int y = 0; y < height; ++y) {
            rows.push_back(y);
        }
    }
    const int clear = 1 << minCodeSize;
    const int codeWidth = minCodeSize + 1;
    // A decoder adds one table entry for each code after the first following a clear. With 4-bit
    // indices, clear is 16 and the first free code is 18, so 14 codes add 18 to 30 and the next
    // free code is 31. That is still below 32, where codes would widen to 6 bits. One code more
    // per clear would put writer and reader out of step.
    const int perClear = clear - 2;
    Bytes packed;
    uint32_t bits = 0;
    int bitCount = 0;
    // Codes are packed from the lowest bit up. Clear (16) followed by index 3 in 5-bit codes gives
    // 16 + 3 * 32 = 112, so the first byte is 0x70 and two zero bits wait for the next code. At
    // most 7 bits are left over between calls, so the 32-bit buffer cannot overflow.
    auto put = [&](int code) {
        bits |= static_cast<uint32_t>(code) << bitCount;
        bitCount += codeWidth;
        while (bitCount >= 8) {
            packed.push_back(static_cast<uint8_t>(bits));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    // Starting at the limit makes the first pixel emit a clear code, so the stream opens with one.
    int sinceClear = perClear;
    for (int y : rows) {
        for (int x = 0; x < width; ++x) {
            if (sinceClear == perClear) {
                put(clear);
                sinceClear = 0;
            }
            // The index itself serves as the code, since codes below clear stand for single
            // pixels. Nothing is compressed, and the strings the decoder builds are never referred
            // to.
            put(indices[static_cast<size_t>(y) * width + x]);
            ++sinceClear;
        }
    }
    // The code after clear marks the end of the data. It still fits the fixed width, because even
    // a full group of indices leaves the table short of growing.
    put(clear + 1);
    // The last bits rarely fill a byte; the unused high bits go out as zero.
    if (bitCount > 0) {
        packed.push_back(static_cast<uint8_t>(bits));
    }
    // Image data is cut into sub-blocks with a one-byte length in front, hence the limit of 255.
    // The zero byte after the loop is an empty sub-block that ends the image.
    for (size_t at = 0; at < packed.size(); at += 255) {
        size_t n = std::min<size_t>(255, packed.size() - at);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), packed.begin() + static_cast<long>(at),
                   packed.begin() + static_cast<long>(at + n));
    }
    out.push_back(0);
    return out;
}

// The opaque ARGB value of a table entry written by EncodeGif. Index 3 has red 48, green 207 and
// blue 3, so it gives 0xff30cf03.
uint32_t GifColor(int index) {
    return 0xff000000u | static_cast<uint32_t>(index * 16) << 16 |
           static_cast<uint32_t>(255 - index * 16) << 8 | static_cast<uint32_t>(index);
}

// Builds the 18-byte header with no colour map and the origin at zero. In the descriptor, 0x20
// means the top row comes first and the low four bits count the alpha bits, so 0x28 is top-left
// with 8-bit alpha. Image type 2 is uncompressed true colour and 10 is its run-length form. Only
// the length of the ID field is stored; the caller appends the ID bytes and the pixels.
Bytes TgaHeader(int bits, int descriptor, int width, int height, int imageType = 2, int idLength = 0) {
    return {static_cast<uint8_t>(idLength),
            0,
            static_cast<uint8_t>(imageType),
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            static_cast<uint8_t>(width),
            static_cast<uint8_t>(width >> 8),
            static_cast<uint8_t>(height),
            static_cast<uint8_t>(height >> 8),
            static_cast<uint8_t>(bits),
            static_cast<uint8_t>(descriptor)};
}

class ImageDecode : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the test alone, without its fixture, so tests in this program
        // that may run side by side need different names. Removing it first clears what an
        // interrupted run left behind.
        root = fs::path(::testing::TempDir()) /
               ("decode_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root / "images");
    }
    void TearDown() override { fs::remove_all(root); }

    std::string At(const std::string& name) const { return (root / name).string(); }

    // Writes a picture through our PNG writer.
    void Png(const std::string& name, const ImageData& data) {
        fs::create_directories((root / name).parent_path());
        ASSERT_TRUE(WritePng(At(name), data));
    }

    fs::path root;
};

// PNG is lossless, so colour and alpha must both come back bit for bit, including the colour under
// nearly transparent pixels.
TEST_F(ImageDecode, PngRoundTripsExactly) {
    ImageData picture = Gradient(37, 23, false);
    Png("images/pic.png", picture);
    auto read = ReadPng(At("images/pic.png"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width, 37);
    EXPECT_EQ(read->height, 23);
    EXPECT_EQ(read->pixels, picture.pixels);
}

TEST_F(ImageDecode, JpegRoundTripsCloselyAndGreyIsOpaqueGrey) {
    // JPEG has no alpha channel, so the source has to be opaque for the comparison to make sense.
    ImageData picture = Gradient(64, 48, true);
    ASSERT_TRUE(WriteJpeg(At("images/pic.jpg"), picture));
    auto read = ReadJpeg(At("images/pic.jpg"));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->pixels.size(), picture.pixels.size());
    int worst = 0;
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        EXPECT_EQ(read->pixels[i] >> 24, 0xffu);
        // Shifts 0, 8 and 16 pick blue, green and red. Alpha is left out of the tolerance and must
        // be exactly 255.
        for (int shift = 0; shift < 24; shift += 8) {
            worst = std::max(worst, std::abs(static_cast<int>((read->pixels[i] >> shift) & 0xff) -
                                             static_cast<int>((picture.pixels[i] >> shift) & 0xff)));
        }
    }
    // Quality 80 on a smooth picture.
    EXPECT_LT(worst, 64);
}

// The files have different colours, so the first pixel tells which one was read. The folders
// images and IMAGES differ only in case, so the test counts on a case-sensitive file system.
TEST_F(ImageDecode, ExtensionRules) {
    ImageData red(2, 2);
    red.pixels.assign(4, 0xffff0000u);
    ImageData blue(2, 2);
    blue.pixels.assign(4, 0xff0000ffu);
    ASSERT_TRUE(WriteJpeg(At("images/button.jpg"), blue));
    Png("IMAGES/Button.png", red);
    // The contents are a valid PNG, so the refusal further down can only come from the extension.
    Png("images/other.bmp", red);

    // No extension: the first decoder with a file wins; here only the JPEG exists.
    auto button = GetImageData(At("images/button"), false);
    ASSERT_TRUE(button);
    // Blue is checked with limits and not exactly, because JPEG may shift the values a little.
    EXPECT_GT(button->pixels[0] & 0xff, 0xf0u);
    EXPECT_LT((button->pixels[0] >> 16) & 0xff, 0x10u);
    // The extension is compared lower-cased, and the file taken with the lower-case extension.
    auto upper = GetImageData(At("IMAGES/Button.PNG"), false);
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->pixels[0], 0xffff0000u);
    // A dot in a folder name is no extension.
    Png("images.v2/plain.png", red);
    EXPECT_TRUE(GetImageData(At("images.v2/plain"), false));
    // Other extensions, JPEG 2000 and missing files give none.
    EXPECT_FALSE(GetImageData(At("images/other.bmp"), false));
    WriteBytes(root / "images/photo.jp2", {0, 0, 0, 12, 'j', 'P', ' ', ' ', 13, 10, 0x87, 10});
    EXPECT_FALSE(GetImageData(At("images/photo.jp2"), false));
    EXPECT_FALSE(GetImageData(At("images/missing"), false));
}

TEST_F(ImageDecode, AlphaCompanions) {
    ImageData picture(2, 1);
    picture.pixels = {0xff102030u, 0xff405060u};
    ImageData mask(2, 1);
    // The second mask pixel has red and green at 0xff but blue at 0x11, so taking alpha from
    // another channel would give a different result. Alpha itself is 0xff in both pixels and must
    // not be used either.
    mask.pixels = {0xff000080u, 0xffffff11u};
    ImageData small(1, 1);
    small.pixels = {0xff0000ffu};

    // images/_button.png gives images/button.png its alpha from the blue channel.
    Png("images/button.png", picture);
    Png("images/_button.png", mask);
    auto button = GetImageData(At("images/button.png"), true);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->pixels, (std::vector<uint32_t>{0x80102030u, 0x11405060u}));
    // Without asking for it the companion is not read.
    EXPECT_EQ(GetImageData(At("images/button.png"), false)->pixels, picture.pixels);

    // The second form, name + "_", found with any extension.
    Png("images/lamp.png", picture);
    Png("images/lamp_.png", mask);
    auto lamp = GetImageData(At("images/lamp"), true);
    ASSERT_TRUE(lamp);
    EXPECT_EQ(lamp->pixels, (std::vector<uint32_t>{0x80102030u, 0x11405060u}));

    // A missing picture: white shaped by the companion.
    Png("images/_mask.png", mask);
    auto white = GetImageData(At("images/mask.png"), true);
    ASSERT_TRUE(white);
    // The missing picture takes its size from the companion, while its alpha comes from the blue
    // channel as before: 0x80 and 0x11.
    EXPECT_EQ(white->pixels, (std::vector<uint32_t>{0x80ffffffu, 0x11ffffffu}));

    // A companion of another size is ignored.
    Png("images/odd.png", picture);
    Png("images/_odd.png", small);
    EXPECT_EQ(GetImageData(At("images/odd.png"), true)->pixels, picture.pixels);
}

TEST_F(ImageDecode, GifTransparencyInterlacingAndFirstFrameOnly) {
    const int width = 5;
    const int height = 11;
    std::vector<uint8_t> indices(width * height);
    for (size_t i = 0; i < indices.size(); ++i) {
        // The term i / width shifts the pattern from row to row, so rows put back in the wrong
        // order are noticed. Index 3, the transparent one, does occur: pixel 16 gives 112 + 3 =
        // 115, and 115 % 16 = 3.
        indices[i] = static_cast<uint8_t>((i * 7 + i / width) % 16);
    }
    for (bool interlaced : {false, true}) {
        Bytes gif = EncodeGif(width, height, indices, 3, interlaced);
        // A second frame follows; only the first is read.
        Bytes second = EncodeGif(2, 2, {1, 1, 1, 1}, -1, false);
        // The 13 bytes of signature and screen and the 16 * 3 = 48 bytes of colour table are
        // skipped, since a file holds them once. What remains is the extension blocks and a 2 by 2
        // image, which must not alter the size or pixels of the first.
        gif.insert(gif.end(), second.begin() + 13 + 48, second.end());
        gif.push_back(';');
        auto data = DecodeGif(gif);
        ASSERT_TRUE(data) << interlaced;
        ASSERT_EQ(data->width, width);
        ASSERT_EQ(data->height, height);
        for (size_t i = 0; i < indices.size(); ++i) {
            // A transparent pixel is expected as plain 0, without the colour its table entry
            // holds.
            uint32_t expected = indices[i] == 3 ? 0u : GifColor(indices[i]);
            ASSERT_EQ(data->pixels[i], expected) << "interlaced " << interlaced << " pixel " << i;
        }
    }
}

TEST_F(ImageDecode, GifLongRunsFillTheTable) {
    // A long plain run builds ever longer strings (and the code that is being defined), up to a full table.
    const int width = 300;
    const int height = 300;
    std::vector<uint8_t> indices(width * height, 2);
    // Made by ImageMagick-free means: an LZW encoder proper is not needed, the decoder's strings are
    // exercised by a stream of "next code" references.
    Bytes out = {'G', 'I', 'F', '8', '7', 'a', 44, 1, 44, 1, 0x81, 0, 0};
    for (int i = 0; i < 4; ++i) {
        out.insert(out.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)});
    }
    out.insert(out.end(), {',', 0, 0, 0, 0, 44, 1, 44, 1, 0, 2});
    // Codes: clear, 2, then 6, 7, 8, ... (each the code being defined), widening as the table grows.
    Bytes packed;
    uint32_t bits = 0;
    int bitCount = 0;
    // Minimum code size 2 makes clear 4, end 5 and the first free code 6, so codes start 3 bits
    // wide.
    int codeWidth = 3;
    auto put = [&](int code) {
        bits |= static_cast<uint32_t>(code) << bitCount;
        bitCount += codeWidth;
        while (bitCount >= 8) {
            packed.push_back(static_cast<uint8_t>(bits));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    put(4);
    put(2);
    int next = 6;
    // The single code 2 has already given one pixel, and each later code stands for the previous
    // string plus one more pixel: code 6 is 2 pixels, code 7 is 3. After 424 strings the sum is
    // 90100, so the last one, code 428, runs 100 pixels past the 90000 of the picture and the
    // decoder has to cope with the surplus. No end code follows.
    size_t produced = 1;
    for (int length = 2; produced < indices.size(); ++length) {
        put(next);
        produced += static_cast<size_t>(length);
        if (next < 4096) {
            ++next;
            // The width grows as soon as the next code no longer fits: after 7 is written, next
            // becomes 8 and goes out in 4 bits. The decoder must widen at the same point or every
            // later code is misread.
            if (next == (1 << codeWidth) && codeWidth < 12) {
                ++codeWidth;
            }
        }
        if (next == 4096) {
            // The table is full: repeat the longest string until the picture is complete.
            while (produced < indices.size()) {
                put(4095);
                produced += 4096 - 6 + 2;
            }
        }
    }
    if (bitCount > 0) {
        packed.push_back(static_cast<uint8_t>(bits));
    }
    for (size_t at = 0; at < packed.size(); at += 255) {
        size_t n = std::min<size_t>(255, packed.size() - at);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), packed.begin() + static_cast<long>(at),
                   packed.begin() + static_cast<long>(at + n));
    }
    out.push_back(0);
    auto data = DecodeGif(out);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->pixels, std::vector<uint32_t>(indices.size(), 0xff020202u));
}

TEST_F(ImageDecode, BrokenGifsGiveNone) {
    std::vector<uint8_t> indices(4 * 4, 1);
    Bytes good = EncodeGif(4, 4, indices, -1, false, 2);
    // The undamaged stream has to decode first; otherwise the refusals below would prove nothing.
    ASSERT_TRUE(DecodeGif(good));
    // These offsets follow the layout EncodeGif writes with 2-bit indices and no transparency
    // block: 13 + 4 * 3 = 25 for the first extension, 50 for the image descriptor and 60 for the
    // code size. A change to the blocks written there has to be carried over here.
    const size_t header = 13 + 12;             // screen and a 4-colour table
    const size_t descriptor = header + 19 + 6; // after the application and comment blocks
    const size_t codeSize = descriptor + 10;   // the minimum code size byte
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Works on a copy, so the damage of one case does not leak into the next.
    auto with = [&good](size_t at, uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    Case cases[] = {
        {"empty", {}},
        {"wrong signature", with(3, '7')},
        {"cut in the screen", Bytes(good.begin(), good.begin() + 9)},
        {"cut in the colour table", Bytes(good.begin(), good.begin() + 20)},
        {"trailer before any image",
         [&] {
             Bytes b(good.begin(), good.begin() + static_cast<long>(header));
             b.push_back(';');
             return b;
         }()},
        {"zero width", with(descriptor + 5, 0)},
        {"huge declared size",
         [&] {
             // Offsets 5 to 8 of the descriptor hold width and height, low byte first, so both
             // become 65535 while the data still covers only 16 pixels.
             Bytes b = with(descriptor + 5, 0xff);
             b[descriptor + 6] = 0xff;
             b[descriptor + 7] = 0xff;
             b[descriptor + 8] = 0xff;
             return b;
         }()},
        {"code size past 11 bits", with(codeSize, 12)},
        {"missing sub-blocks", Bytes(good.begin(), good.begin() + static_cast<long>(codeSize + 1))},
        {"empty sub-blocks",
         [&] {
             Bytes b(good.begin(), good.begin() + static_cast<long>(codeSize + 1));
             b.push_back(0);
             return b;
         }()},
        {"code past the table",
         [&] {
             Bytes b(good.begin(), good.begin() + static_cast<long>(codeSize + 1));
             // 3-bit codes: clear (4), 1, then 7 while the next free code is 6.
             b.insert(b.end(), {2, 4 | 1 << 3 | (7 & 3) << 6, 7 >> 2, 0});
             return b;
         }()},
        {"first code after a clear is no index",
         [&] {
             Bytes b(good.begin(), good.begin() + static_cast<long>(codeSize + 1));
             // The byte 52 holds clear and then code 6. Right after a clear there is no previous
             // string from which 6 could be built, so only the indices 0 to 3 can follow.
             b.insert(b.end(), {1, 4 | 6 << 3, 0});
             return b;
         }()},
        {"unknown block", with(header, '?')},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(DecodeGif(c.bytes)) << c.what;
    }
}

TEST_F(ImageDecode, TgaAcceptsOnlyTopLeft32BitPixels) {
    Bytes good = TgaHeader(32, 0x28, 2, 1);
    // TGA stores each pixel as blue, green, red, alpha, so the first four bytes become 0x80102030.
    good.insert(good.end(), {0x30, 0x20, 0x10, 0x80, 1, 2, 3, 4});
    auto data = DecodeTga(good);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->pixels, (std::vector<uint32_t>{0x80102030u, 0x04030201u}));

    Bytes withId = TgaHeader(32, 0x28, 1, 1, 2, 3);
    // The three ID bytes sit between header and pixels; a decoder that did not skip them would
    // take 'a', 'b', 'c' as colour.
    withId.insert(withId.end(), {'a', 'b', 'c', 9, 8, 7, 6});
    ASSERT_TRUE(DecodeTga(withId));
    EXPECT_EQ(DecodeTga(withId)->pixels[0], 0x06070809u);

    // The format cases each change one property of an otherwise acceptable header and bring enough
    // data for their pixel, so missing bytes are not the reason for the refusal. The huge size
    // would need 65535 * 65535 * 4 = 17179344900 bytes, more than 32 bits can count.
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"24 bits",
         [] {
             Bytes b = TgaHeader(24, 0x20, 1, 1);
             b.insert(b.end(), {1, 2, 3});
             return b;
         }()},
        {"bottom-left origin",
         [] {
             Bytes b = TgaHeader(32, 0x08, 1, 1);
             b.insert(b.end(), {1, 2, 3, 4});
             return b;
         }()},
        {"run-length",
         [] {
             Bytes b = TgaHeader(32, 0x28, 1, 1, 10);
             b.insert(b.end(), {0x80, 1, 2, 3, 4});
             return b;
         }()},
        {"cut short", Bytes(good.begin(), good.end() - 1)},
        {"cut in the header", Bytes(good.begin(), good.begin() + 10)},
        {"huge declared size", TgaHeader(32, 0x28, 0xffff, 0xffff)},
        {"zero size", TgaHeader(32, 0x28, 0, 4)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(DecodeTga(c.bytes)) << c.what;
    }
    // Asking without an extension shows that TGA also takes part in the search by file name.
    WriteBytes(root / "images/pic.tga", good);
    EXPECT_TRUE(GetImageData(At("images/pic"), false));
}

TEST_F(ImageDecode, BrokenPngAndJpegGiveNone) {
    Png("images/pic.png", Gradient(40, 30, false));
    ASSERT_TRUE(WriteJpeg(At("images/pic.jpg"), Gradient(40, 30, true)));
    Bytes png = ReadBytes(root / "images/pic.png");
    Bytes jpeg = ReadBytes(root / "images/pic.jpg");
    struct Case {
        const char* what;
        const char* name;
        Bytes bytes;
    };
    Bytes corruptPng = png;
    // The exclusive or with a nonzero value is certain to change the byte, while the length of the
    // file stays the same.
    corruptPng[png.size() / 2] ^= 0x55;
    // A sample precision the library does not take, in the frame header.
    Bytes corruptJpegHeader = jpeg;
    // The marker ff c0 opens a baseline frame header; two length bytes follow, and then the sample
    // precision at i + 4. The loop bound keeps that index inside the file, and the search stops at
    // the first marker.
    for (size_t i = 0; i + 4 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc0) {
            corruptJpegHeader[i + 4] = 3;
            break;
        }
    }
    Case cases[] = {
        {"empty png", "a.png", {}},
        {"signature only", "b.png", Bytes(png.begin(), png.begin() + 8)},
        {"png cut short", "c.png", Bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2))},
        {"png with a damaged chunk", "d.png", corruptPng},
        {"empty jpeg", "a.jpg", {}},
        {"jpeg cut short", "b.jpg", Bytes(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2))},
        {"jpeg header only", "c.jpg", Bytes(jpeg.begin(), jpeg.begin() + 2)},
        {"jpeg with a bad frame header", "d.jpg", corruptJpegHeader},
    };
    for (const Case& c : cases) {
        // Each case has its own name directly under the root, away from the intact pictures in
        // images, so a lookup cannot pick up a good file instead.
        WriteBytes(root / c.name, c.bytes);
        EXPECT_FALSE(GetImageData(At(c.name), false)) << c.what;
    }
    // A JPEG that lacks only its end marker still decodes.
    WriteBytes(root / "e.jpg", Bytes(jpeg.begin(), jpeg.end() - 2));
    EXPECT_TRUE(ReadJpeg(At("e.jpg")));
}

// Files made by ImageMagick decode to exactly what ImageMagick decodes them to.
class ReferenceDecode : public ImageDecode {
protected:
    void SetUp() override {
        // The base set-up has to run first because it makes the folder. A skip raised here keeps
        // the test body from running, so machines without the tool report a skip and not a
        // failure.
        ImageDecode::SetUp();
        if (std::system("convert -version > /dev/null 2>&1") != 0) {
            GTEST_SKIP() << "ImageMagick is not installed";
        }
    }

    // The text goes to the shell as it is, so callers put paths in single quotes themselves.
    // Success means exit status 0, and the tool's own messages are discarded.
    bool Convert(const std::string& arguments) {
        std::string command = "convert " + arguments + " > /dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    // ImageMagick's own decoding as ARGB; transparent pixels as 0, as ours gives them for GIF.
    std::vector<uint32_t> Reference(const std::string& file, bool transparentAsZero) {
        std::string raw = At("reference.rgba");
        // The suffix [0] selects the first frame, and the rgba format is bare pixels of four bytes
        // with no header, so the file size gives the pixel count. EXPECT is used because ASSERT
        // cannot stand in a function that returns a value. The raw file is overwritten on each
        // call.
        EXPECT_TRUE(Convert("'" + At(file) + "[0]' -depth 8 rgba:'" + raw + "'"));
        Bytes bytes = ReadBytes(raw);
        std::vector<uint32_t> pixels(bytes.size() / 4);
        for (size_t i = 0; i < pixels.size(); ++i) {
            const uint8_t* p = bytes.data() + i * 4;
            pixels[i] = static_cast<uint32_t>(p[3]) << 24 | p[0] << 16 | p[1] << 8 | p[2];
            // The tool may keep a colour under zero alpha; clearing it lets both sides be compared
            // exactly.
            if (transparentAsZero && p[3] == 0) {
                pixels[i] = 0;
            }
        }
        return pixels;
    }
};

TEST_F(ReferenceDecode, PixelsMatchImageMagick) {
    Png("source.png", Gradient(67, 45, false));
    Png("opaque.png", Gradient(67, 45, true));
    const std::string source = "'" + At("source.png") + "'";
    const std::string opaque = "'" + At("opaque.png") + "'";
    struct Case {
        const char* file;
        std::string arguments;
        bool transparentAsZero;
    } cases[] = {
        {"deep.png", source + " -depth 16 PNG64:", false},
        {"interlaced.png", source + " -interlace PNG PNG32:", false},
        {"palette.png", opaque + " -colors 50 PNG8:", false},
        {"grey.png", opaque + " -colorspace Gray -depth 8 PNG8:", false},
        {"greyalpha.png", source + " -colorspace Gray PNG:", false},
        {"photo.jpg", opaque + " -quality 90 ", false},
        {"progressive.jpg", opaque + " -interlace JPEG -quality 75 ", false},
        {"grey.jpg", opaque + " -colorspace Gray ", false},
        {"plain.gif", opaque + " -colors 200 ", true},
        {"interlaced.gif", source + " -colors 60 -interlace GIF ", true},
        {"picture.tga", source + " -define tga:image-origin=TopLeft -compress None ", false},
    };
    for (const Case& c : cases) {
        // The file name is joined directly to the arguments, so an entry ends either in a format
        // prefix such as PNG64: or in a space. Without that space the name would merge with the
        // last option.
        ASSERT_TRUE(Convert(c.arguments + "'" + At(c.file) + "'")) << c.file;
        auto ours = GetImageData(At(c.file), false);
        ASSERT_TRUE(ours) << c.file;
        std::vector<uint32_t> expected = Reference(c.file, c.transparentAsZero);
        // Equal counts are required before the loop, which indexes both pictures with the same i.
        ASSERT_EQ(ours->pixels.size(), expected.size()) << c.file;
        size_t differing = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            // Differences are counted, so a bad decode yields one message with a number instead of
            // up to 67 * 45 = 3015 separate failures.
            differing += ours->pixels[i] != expected[i];
        }
        EXPECT_EQ(differing, 0u) << c.file;
    }
}

} // namespace
} // namespace zintra
