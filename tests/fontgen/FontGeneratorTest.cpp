/*
 * Generates image fonts from a TrueType face and checks that the text system can load and draw
 * them. Generate produces the descriptor and the pixels; the descriptor goes into a TempFolder as
 * a real file, while GeneratedImages hands the pixels to ImageFont from memory. The tests then
 * look at layers and metrics, at the quoting of characters in descriptors, at a failed generation,
 * and finally at text drawn on a device.
 */
#include "FontGenerator.h"
#include "data/ErrorReporter.h"
#include "support/DeviceFixture.h"
#include "support/TempFolder.h"
#include "text/FontData.h"
#include "text/ImageFont.h"

#include <gtest/gtest.h>

#include <map>

namespace zintra {
namespace {

// The tests that call Generate need a font file at this path.
const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Serves the generated glyph image under every name.
class GeneratedImages : public FontImageSource {
public:
    explicit GeneratedImages(const fontgen::GeneratedFont& font) {
        image.SetPixels(true, font.pixels.data(), font.width, font.height);
    }
    // The returned pointer refers to a member, so this object must outlive the fonts that use it.
    // The requested names are recorded so that a test can see how the image name was resolved.
    ImageSurface* GetOrLoadImage(const std::string& name, const std::string& path) override {
        names.push_back(name);
        return &image;
    }
    ImageSurface image;
    std::vector<std::string> names;
};

fontgen::GeneratedFont Generate(int size, float outline, int shadow) {
    fontgen::FontGenOptions options;
    options.fontFile = kSans;
    options.pixelSize = size;
    options.outline = outline;
    options.shadowBlur = shadow;
    options.imageName = "sans.png";
    fontgen::GeneratedFont font;
    std::string error;
    // ASSERT_TRUE needs a function that returns void, so a failure is recorded here and the font
    // is still returned.
    EXPECT_TRUE(fontgen::GenerateFont(options, font, error)) << error;
    return font;
}

TEST(FontGenerator, DescriptorLoadsAndMatchesTheFace) {
    fontgen::GeneratedFont generated = Generate(16, 1.5f, 2);
    EXPECT_GT(generated.glyphCount, 180); // Latin-1 from 20 to FF, without the C1 controls
    EXPECT_GT(generated.kerningPairs, 0);
    TempFolder folder;
    TempFolder::Write("fonts/sans.txt", generated.descriptor);
    GeneratedImages images(generated);
    ErrorList reports;
    FontContext context;
    context.images = &images;
    context.reporter = &reports;
    ImageFont font("fonts/sans.txt", true, 1, context);
    // The message is evaluated only when the check fails, so messages[0] is not read from an empty
    // list.
    EXPECT_TRUE(reports.messages.empty()) << reports.messages[0];
    // The options gave the name sans.png; the folder in front comes from the descriptor's own
    // location.
    EXPECT_EQ(images.names, std::vector<std::string>{"fonts/sans.png"});
    EXPECT_FLOAT_EQ(font.GetPointSize(), 16);
    // One layer each for the shadow, the outline and the plain face.
    ASSERT_EQ(font.Data().Layers().size(), 3u);
    font.EnsurePrepared();
    EXPECT_EQ(font.ActiveLayers().size(), 3u);
    font.AddTag("NoShadow");
    font.AddTag("NoOutline");
    // The active layers are worked out anew here, after the tags change: two of the three drop out
    // and the face remains.
    font.EnsurePrepared();
    EXPECT_EQ(font.ActiveLayers().size(), 1u);
    // DejaVu Sans at 16 pixels: ascent 15, height 19; digits share one advance.
    EXPECT_FLOAT_EQ(font.Ascent(), 15);
    EXPECT_FLOAT_EQ(font.Height(), 19);
    EXPECT_FLOAT_EQ(font.CharWidth('0'), font.CharWidth('8'));
    EXPECT_GT(font.CharWidth('W'), font.CharWidth('i'));
    EXPECT_GT(font.CharWidth('\xE9'), 0);                                         // e acute
    EXPECT_LT(font.StringWidth("AV"), font.CharWidth('A') + font.CharWidth('V')); // kerned
    // Every layer maps the same characters.
    for (const auto& layer : font.Data().Layers()) {
        // Layers are indexed by character byte; 0xFF is the last one, so the upper end of the
        // table is covered too.
        EXPECT_TRUE(layer->chars['A'].has_value()) << layer->name;
        EXPECT_TRUE(layer->chars[0xFF].has_value()) << layer->name;
    }
}

TEST(FontGenerator, QuotedCharactersReadBack) {
    // Quotes, the backslash, the semicolon and the hash mean something to the descriptor syntax,
    // so these are the texts that quoting could get wrong.
    for (const std::string text : {"'", "\"", "\\", "a'", "x;", "#", "'\""}) {
        std::string quoted = fontgen::QuoteForDescriptor(text);
        TempFolder folder;
        TempFolder::Write("d.txt",
                          "CreateLayer A;\nDefine S (" + quoted + ");\nLayerSetCharWidths A, S, (1);");
        FontContext context;
        FontData data(context);
        bool ok = data.Load("d.txt");
        // LayerSetCharWidths wants single characters, so the texts of two characters must make the
        // load fail.
        EXPECT_EQ(ok, text.size() == 1) << quoted << " " << data.LastReport();
        if (ok) {
            EXPECT_TRUE(data.FindLayer("A")->chars[static_cast<unsigned char>(text[0])].has_value())
                << quoted;
        }
        // The Define comes before the command that may fail, so its text can be read back even
        // when the load did not succeed.
        const DataElement* define = data.FindDefine("S");
        ASSERT_NE(define, nullptr) << quoted;
        EXPECT_EQ(DescParser::ToText(*define), "(" + text + ")") << quoted;
    }
}

TEST(FontGenerator, UnreadableFontFails) {
    fontgen::FontGenOptions options;
    options.fontFile = "/nonexistent.ttf";
    fontgen::GeneratedFont font;
    std::string error;
    EXPECT_FALSE(fontgen::GenerateFont(options, font, error));
    EXPECT_FALSE(error.empty());
}

// Draws a paragraph in a generated font with its outline layer and writes it to
// build/.../font_paragraph.png for a person to look at.
class FontScreenshot : public DeviceTest {
protected:
    void SetUp() override { Start(480, 200, 480, 200); }
};

TEST_F(FontScreenshot, ParagraphWithOutline) {
    fontgen::GeneratedFont generated = Generate(20, 2.0f, 0);
    TempFolder folder;
    TempFolder::Write("fonts/sans.txt", generated.descriptor);
    GeneratedImages images(generated);
    FontContext context;
    context.images = &images;
    context.device = device.get();
    ImageFont font("fonts/sans.txt", true, 1, context);
    auto smaller = font.Duplicate();
    // The size is set on the duplicate, so the original font keeps its 20 pixels for the first
    // paragraph.
    static_cast<ImageFont*>(smaller.get())->SetPointSize(14);

    FillBackground(Color(70, 110, 170));
    {
        // The inner block ends the life of the Graphics object before the screenshot is taken.
        Graphics g;
        g.SetFont(&font);
        g.SetColor(Color(255, 220, 90));
        g.WriteWordWrapped(10, 10, 460,
                           "Glimmora 7: dig out the tiles of the picture, mark the empty ones, and keep "
                           "your mistakes below the limit. Caf\xE9 na\xEFve \xC5ngstr\xF6m AVAWAY.",
                           -1, -1);
        g.SetFont(smaller.get());
        g.SetColor(Color::White());
        g.WriteWordWrapped(10, 130, 460, "The same face pre-scaled to 14 points from its 20-pixel glyphs.",
                           -1, -1);
    }
    std::string path = std::string(GLIMMORA_BINARY_DIR) + "/font_paragraph.png";
    ASSERT_TRUE(device->SaveScreenshot(path));
    // Some pixels carry the text colour, some the black outline, and the margin keeps the background.
    int yellow = 0;
    int black = 0;
    // Rows from 120 down are left out, as the second paragraph starts at 130 and its outline would
    // add to the black count.
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 480; ++x) {
            uint32_t p = Pixel(x, y);
            // 0xffffdc5a is the text colour 255, 220, 90 with full alpha; the tolerance of 30
            // admits slightly blended pixels.
            yellow += NearArgb(p, 0xffffdc5a, 30) ? 1 : 0;
            black += NearArgb(p, 0xff000000, 30) ? 1 : 0;
        }
    }
    EXPECT_GT(yellow, 500);
    EXPECT_GT(black, 500);
    // 0xff466eaa is the background 70, 110, 170, read near the lower left corner where no text
    // reaches.
    EXPECT_TRUE(NearArgb(Pixel(2, 195), 0xff466eaa));
}

} // namespace
} // namespace zintra
