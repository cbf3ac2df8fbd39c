/*
 * Builds layered image fonts from descriptors, a small command language, and checks what they
 * measure, draw and report. Each font test writes descriptor text to a temporary folder and loads
 * it against fake images. Drawing goes to a recording target, so the checks look at image,
 * position and mode of each draw instead of at pixels. Which layers are active, and their scaled
 * glyph strips, are worked out when a font is prepared, for example by measuring, so after a
 * change of size or tags that has to happen before the active layers are read. The integer parser
 * is tested on its own at the end.
 */
#include "text/ImageFont.h"
#include "FontTestSupport.h"
#include "gfx/Graphics.h"
#include "support/TempFolder.h"
#include "text/FontData.h"

#include <gtest/gtest.h>

namespace zintra {
namespace {

class ImageFontTest : public ::testing::Test {
protected:
    TempFolder folder;
    FakeImages images;
    ErrorList errors;

    // Holds plain pointers to the fixture's members, so a font or font data built from it must not
    // outlive the fixture.
    FontContext Context() {
        FontContext context;
        context.reporter = &errors;
        context.images = &images;
        return context;
    }
    // The constructor loads the descriptor, so any error is already in the list on return. Each
    // call overwrites the same file, which leaves fonts made earlier as they were.
    std::unique_ptr<ImageFont> Make(const std::string& descriptor, bool batched = false, double scale = 1) {
        TempFolder::Write("fonts/f.txt", descriptor);
        return std::make_unique<ImageFont>("fonts/f.txt", batched, scale, Context());
    }
    // Prepares the font first, because the active layers reflect the size and tags of the last
    // preparation. Names come back in upper case, as they are stored.
    static std::vector<std::string> LayerNames(ImageFont& font) {
        font.EnsurePrepared();
        std::vector<std::string> names;
        for (const ActiveFontLayer& active : font.ActiveLayers()) {
            names.push_back(active.layer->name);
        }
        return names;
    }
};

// Three characters of a 20-point layer: A, V and space.
const char* kBasic = "SetDefaultPointSize 20;\n"
                     "CreateLayer Main;\n"
                     "LayerSetImage Main 'glyphs.png';\n"
                     "LayerSetPointSize Main 20;\n"
                     "LayerSetAscent Main 16; LayerSetHeight Main 20; LayerSetAscentPadding Main 2;\n"
                     "LayerSetLineSpacingOffset Main 4;\n"
                     "CreateHorzSpanRectList R, (0, 10, 99, 16), (5, 7, 6);\n"
                     "LayerSetImageMap Main, ('A', 'V', ' '), R;\n"
                     "LayerSetCharWidths Main, ('A', 'V', ' '), (10, 8, 6);\n"
                     "LayerSetCharOffsets Main, ('A', 'V'), ((1, 0), (0, 2));\n"
                     "LayerSetKerningPairs Main, ('AV'), (-2);\n"
                     "LayerSetSpacing Main, 1;\n";

TEST_F(ImageFontTest, SpanListDefinesRectanglesAndLayerImageIsBesideTheDescriptor) {
    auto font = Make(kBasic);
    EXPECT_TRUE(errors.messages.empty());
    // The span widths 5, 7 and 6 place the rectangles at x 0, 5 and 12, while y 10 and height 16
    // come from the enclosing rectangle. Its width of 99 does not appear in the result. The list
    // was created as R, so the lookup ignores case.
    EXPECT_EQ(font->GetDefine("r"), "((0, 10, 5, 16), (5, 10, 7, 16), (12, 10, 6, 16))");
    EXPECT_EQ(font->GetDefine("nothing"), "");
    EXPECT_EQ(images.requests, std::vector<std::string>{"fonts/glyphs.png"});
    EXPECT_FLOAT_EQ(font->GetPointSize(), 20);
    EXPECT_FLOAT_EQ(font->Ascent(), 16);
    // Height 20 minus ascent 16.
    EXPECT_FLOAT_EQ(font->Descent(), 4);
    EXPECT_FLOAT_EQ(font->AscentPadding(), 2);
    // Height 20 plus the line spacing offset of 4.
    EXPECT_FLOAT_EQ(font->LineSpacing(), 24);
    // The rectangles alone are 16 high; had V's offset of 2 been counted, imageHeight would be 18.
    const FontLayer* main = font->Data().FindLayer("main");
    ASSERT_NE(main, nullptr);
    // Computed when the image map is set, before the offsets were given.
    EXPECT_FLOAT_EQ(main->imageHeight, 16);
}

TEST_F(ImageFontTest, KerningAndSpacingMoveThePen) {
    auto font = Make(kBasic);
    // After A the pen moves by width(A) + kerning(A, V) + spacing when V follows, by width(A) at the end.
    EXPECT_FLOAT_EQ(font->CharWidth('A'), 10);
    // The character comes first and the one before it second: V after A.
    EXPECT_FLOAT_EQ(font->CharWidthKern('V', 'A'), 8 - 2 + 1);
    EXPECT_FLOAT_EQ(font->StringWidth("AV"), 10 + 7);
    // Kerning pairs are ordered: only 'AV' is listed, so A after V gets the spacing of 1 but no
    // kerning.
    EXPECT_FLOAT_EQ(font->StringWidth("VA"), 8 + 10 + 1);
    // A character without an entry adds no spacing either, otherwise this would be 11.
    EXPECT_FLOAT_EQ(font->StringWidth("A?"), 10); // no entry: width 0

    RecordingTarget target;
    Graphics g(&target);
    std::vector<FRect> rects;
    int width = 0;
    // Collects one rectangle per drawn glyph and the total advance. The pen goes 100, then 100 +
    // 10 - 2 + 1 = 109, then 109 + 8 + 1 = 118; character offsets shift only the rectangle, not
    // the pen.
    font->DrawStringEx(g, 100, 50, "AVA", Color::White(), g.clip, &rects, &width);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_FLOAT_EQ(rects[0].x, 101);             // offset 1
    EXPECT_FLOAT_EQ(rects[0].y, 50 - 16);         // baseline minus ascent
    EXPECT_FLOAT_EQ(rects[1].x, 100 + 10 - 1);    // width(A) - 1
    EXPECT_FLOAT_EQ(rects[1].y, 50 - 16 + 2);     // V sits 2 lower
    EXPECT_FLOAT_EQ(rects[2].x, 109 + 8 + 1 + 1); // V then spacing 1, A with offset 1
    // Kerning and spacing count towards the glyph before them, and the last glyph has neither: 10
    // - 2 + 1, 8 + 1, 10.
    EXPECT_EQ(width, 9 + 9 + 10);
    ASSERT_EQ(target.draws.size(), 3u);
    EXPECT_EQ(target.draws[1].source, (FRect{5, 10, 7, 16}));
}

TEST_F(ImageFontTest, PreScaledLayerHalvesEverything) {
    auto font = Make(kBasic);
    // The layer is made for 20 points, so 10 points scale it by 0.5.
    font->SetPointSize(10);
    EXPECT_FLOAT_EQ(font->CharWidth('A'), 5);
    EXPECT_FLOAT_EQ(font->CharWidthKern('V', 'A'), 0.5f * (8 - 2 + 1));
    EXPECT_FLOAT_EQ(font->Ascent(), 8);
    EXPECT_FLOAT_EQ(font->Height(), 10);
    ASSERT_EQ(font->ActiveLayers().size(), 1u);
    const ActiveFontLayer& active = font->ActiveLayers()[0];
    ASSERT_NE(active.scaled, nullptr);
    // A scaled layer draws from its strip and no longer from the sheet the descriptor names.
    EXPECT_EQ(active.image, active.scaled.get());
    // Glyphs side by side in character order: space (3), A (2), V (3), each 8 high.
    EXPECT_EQ(active.scaled->Width(), 8);
    EXPECT_EQ(active.scaled->Height(), 8);
    // Scaled widths are cut to whole pixels, 5 to 2 and 7 to 3, so A starts after the 3 pixels of
    // the space.
    EXPECT_EQ(*active.rects['A'], (IRect{3, 0, 2, 8}));
    EXPECT_EQ(active.scaled->GetPixels()[0], 0xffffffffu);

    RecordingTarget target;
    Graphics g(&target);
    std::vector<FRect> rects;
    font->DrawStringEx(g, 0, 20, "AV", Color::White(), g.clip, &rects, nullptr);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_FLOAT_EQ(rects[0].y, 20 - 8);
    // Drawing cuts kerning plus spacing to whole pixels, so V lands at 5, while measuring keeps
    // the fraction and would put it at 4.5.
    EXPECT_FLOAT_EQ(rects[1].x, 5 + 0); // int((-2 + 1) * 0.5) = 0
    EXPECT_EQ(target.draws[0].image, active.scaled.get());

    // The scale alone also pre-scales.
    auto scaled = Make(kBasic, false, 2.0);
    // At the layer's own 20 points the font's scale is the only factor: width 10 becomes 20, and
    // the glyph height of 16 becomes 32.
    EXPECT_FLOAT_EQ(scaled->CharWidth('A'), 20);
    EXPECT_EQ(scaled->ActiveLayers()[0].scaled->Height(), 32);
}

TEST_F(ImageFontTest, FontsOnOneDescriptorShareAStripPerSize) {
    auto font = Make(kBasic);
    font->SetPointSize(10);
    EXPECT_FLOAT_EQ(font->CharWidth('A'), 5); // prepares the font
    const ImageSurface* strip = font->ActiveLayers()[0].scaled.get();
    ASSERT_NE(strip, nullptr);

    // The copy uses the same descriptor data, and strips are shared through that data.
    std::unique_ptr<Font> copy = font->Duplicate();
    auto& same = static_cast<ImageFont&>(*copy);
    same.SetPointSize(12);
    // 12 of 20 points is a factor of 0.6. Measuring also prepares the new size, without which the
    // active layers would still be the old ones.
    EXPECT_FLOAT_EQ(same.CharWidth('A'), 6);
    EXPECT_NE(same.ActiveLayers()[0].scaled.get(), strip);
    // The first font still holds the strip for 10 points, so the copy must get that one and not
    // build a second.
    same.SetPointSize(10);
    EXPECT_FLOAT_EQ(same.CharWidth('A'), 5);
    EXPECT_EQ(same.ActiveLayers()[0].scaled.get(), strip) << "back at a size in use: the same strip";
}

TEST_F(ImageFontTest, PointRangesAndTagsChooseLayers) {
    // The layers have no images, since only the choice of layers matters here. An upper limit of
    // -1 leaves the range open, which is why Large still applies at 1000 points.
    auto font = Make("SetDefaultPointSize 12;\n"
                     "CreateLayer Plain; LayerExcludeTags Plain, ('shadow');\n"
                     "CreateLayer Small; LayerPointRange Small, 10, 20;\n"
                     "CreateLayer Large; LayerPointRange Large, 21, -1;\n"
                     "CreateLayer Bold; LayerRequireTags Bold, ('bold');\n");
    struct Case {
        float size;
        std::vector<std::string> tags;
        std::vector<std::string> layers;
    };
    const Case cases[] = {
        {12, {}, {"PLAIN", "SMALL"}},
        {24, {}, {"PLAIN", "LARGE"}},
        {1000, {"bold"}, {"PLAIN", "LARGE", "BOLD"}},
        {15, {"Bold", "SHADOW"}, {"SMALL", "BOLD"}},
        {5, {"other"}, {"PLAIN"}},
    };
    // The cases share one font, so each one takes its tags off again; otherwise they would affect
    // the layers of the next.
    for (const Case& c : cases) {
        font->SetPointSize(c.size);
        for (const std::string& tag : c.tags) {
            EXPECT_TRUE(font->AddTag(tag));
        }
        EXPECT_EQ(LayerNames(*font), c.layers) << c.size;
        for (const std::string& tag : c.tags) {
            EXPECT_TRUE(font->RemoveTag(tag));
        }
    }
    EXPECT_TRUE(font->AddTag("bold"));
    // Adding folds the case before comparing, so this is a duplicate and is refused.
    EXPECT_FALSE(font->AddTag("BOLD"));
    EXPECT_TRUE(font->HasTag("BOLD"));
    EXPECT_FALSE(font->HasTag("bold")); // compared as given with the stored upper case
    EXPECT_FALSE(font->RemoveTag("italic"));
}

TEST_F(ImageFontTest, DrawOrderBucketsAndBatching) {
    // A glyph's order is the layer's base order plus the character's own: y in Back gets -1 + 3 =
    // 2, while Front has no base order and uses 2 and 5 directly.
    const char* descriptor = "CreateLayer Back; LayerSetImage Back 'a.png'; LayerSetBaseOrder Back -1;\n"
                             "LayerSetImageMap Back, ('x', 'y'), ((0, 0, 4, 4), (4, 0, 4, 4));\n"
                             "LayerSetCharOrders Back, ('y'), (3);\n"
                             "CreateLayer Front; LayerSetImage Front 'b.png'; LayerSetDrawMode Front 1;\n"
                             "LayerSetImageMap Front, ('x', 'y'), ((0, 0, 4, 4), (4, 0, 4, 4));\n"
                             "LayerSetCharOrders Front, ('x', 'y'), (2, 5);\n"
                             "LayerSetCharWidths Front, ('x', 'y'), (10, 10);\n";
    for (bool batched : {false, true}) {
        auto font = Make(descriptor, batched);
        // Fetched after the font is made, since loading the descriptor is what requests the
        // images.
        ImageSurface* back = images.images["fonts/a.png"].get();
        ImageSurface* front = images.images["fonts/b.png"].get();
        RecordingTarget target;
        {
            Graphics g(&target);
            font->DrawString(g, 0, 0, "xy", Color::White(), g.clip);
        }
        // Back x: order -1 -> bucket 1; back y: 2 -> bucket 4; front x: 2 -> 4; front y: 5 -> clamped 4.
        ASSERT_EQ(target.draws.size(), 4u) << batched;
        // Only the x of Back falls into the lowest bucket in use, so it is the one glyph whose
        // place in the sequence is fixed.
        EXPECT_EQ(target.draws[0].image, back);
        EXPECT_FLOAT_EQ(target.draws[0].x, 0);
        EXPECT_EQ(target.draws[0].mode, DrawMode::Normal);
        std::vector<ImageSurface*> last;
        for (size_t i = 1; i < 4; ++i) {
            last.push_back(target.draws[i].image);
        }
        // The other three share bucket 4. Their order among themselves is left open, and only the
        // mix of two from Front and one from Back is checked.
        EXPECT_EQ(std::count(last.begin(), last.end(), front), 2) << batched;
        for (const auto& draw : target.draws) {
            EXPECT_EQ(draw.mode, draw.image == front ? DrawMode::Additive : DrawMode::Normal);
        }
        EXPECT_EQ(target.queuedBatches > 0, batched);
    }
}

TEST_F(ImageFontTest, GlyphLimitAndDuplicates) {
    auto font = Make(kBasic);
    RecordingTarget target;
    Graphics g(&target);
    std::string text(5000, 'A');
    int width = 0;
    font->DrawStringEx(g, 0, 0, text, Color::White(), g.clip, nullptr, &width);
    // Drawing stops at the limit without an error.
    EXPECT_EQ(target.draws.size(), static_cast<size_t>(ImageFont::kMaxGlyphs));
    // The spacing of 1 lies between characters, so 5000 of them have 4999 gaps.
    EXPECT_EQ(width, 5000 * 10 + 4999 * 1); // measuring goes on past the limit

    font->SetPointSize(10);
    font->AddTag("x");
    // A duplicate takes over size and tags and shares the descriptor data.
    auto copy = font->Duplicate();
    auto* duplicate = static_cast<ImageFont*>(copy.get());
    EXPECT_EQ(&duplicate->Data(), &font->Data());
    EXPECT_FLOAT_EQ(duplicate->GetPointSize(), 10);
    EXPECT_TRUE(duplicate->HasTag("X"));
    EXPECT_FLOAT_EQ(duplicate->CharWidth('A'), 5);
    ASSERT_EQ(duplicate->ActiveLayers().size(), 1u);
    EXPECT_NE(duplicate->ActiveLayers()[0].scaled.get(), font->ActiveLayers()[0].scaled.get());
    font.reset();
    // V adds half of 8 - 2 + 1, which is 3.5.
    EXPECT_FLOAT_EQ(duplicate->StringWidth("AV"), 5 + 3.5f); // the data outlives the first font
}

struct ErrorCase {
    const char* name;
    const char* descriptor;
    const char* message; // the text after the prefix, up to " on Line"
    // The line on which the failing command ends, which can lie below the one it starts on.
    int line;
};

TEST_F(ImageFontTest, DescriptorErrorsAreReportedWithFileLineAndCommand) {
    // Layer images are looked up beside the descriptor, hence the folder in the keys. One image is
    // 20 by 20, so a rectangle at x 15 with width 6 overruns it by one pixel; the other fails to
    // load.
    images.sizes["fonts/small.png"] = {20, 20};
    images.missing["fonts/gone.png"] = true;
    // An image that fails to load is not reported where it is set, but by the image map command
    // that needs its size, with the same message as for a layer without an image.
    const ErrorCase cases[] = {
        {"undefined layer", "LayerSetHeight Main 3;", "Undefined Layer", 1},
        {"duplicate layer", "CreateLayer A;\nCreateLayer a;", "Layer Already Exists", 2},
        {"out of bounds",
         "CreateLayer A; LayerSetImage A 'small.png';\nLayerSetImageMap A ('x'), ((15, 0, 6, 4));",
         "ImageSurface rectangle out of bounds", 2},
        {"negative position",
         "CreateLayer A; LayerSetImage A 'small.png';\nLayerSetImageMap A ('x'), ((-1, 0, 2, 2));",
         "ImageSurface rectangle out of bounds", 2},
        {"no image", "CreateLayer A;\nLayerSetImageMap A ('x'), ((0, 0, 1, 1));", "Layer image not set", 2},
        {"image that failed",
         "CreateLayer A; LayerSetImage A 'gone.png';\nLayerSetImageMap A ('x'), ((0, 0, 1, 1));",
         "Layer image not set", 2},
        {"unknown", "Frobnicate 1;", "Unknown Command", 1},
        {"count", "CreateLayer A; LayerSetSpacing A;", "Invalid Number of Parameters", 1},
        {"two characters", "CreateLayer A; LayerSetCharWidths A ('xy'), (1);", "Invalid Parameter Type", 1},
        {"mismatch", "CreateLayer A; LayerSetCharWidths A ('x', 'y'), (1);", "List Size Mismatch", 1},
        {"kerning mismatch", "CreateLayer A; LayerSetKerningPairs A ('xy', 'yx'), (1);", "List Size Mismatch",
         1},
        {"draw mode", "CreateLayer A; LayerSetDrawMode A 11;", "Invalid Parameter Type", 1},
        {"not a number", "SetDefaultPointSize 1e3;", "Invalid Parameter Type", 1},
        {"undefined list", "CreateLayer A; LayerSetCharWidths A Chars, (1);",
         "Unable to Dereference \"Chars\"", 1},
        {"language", "CreateLayer (A;", "Unterminated List", 1},
    };
    for (const ErrorCase& c : cases) {
        errors.messages.clear();
        auto font = Make(c.descriptor);
        // Exactly one message per descriptor.
        ASSERT_EQ(errors.messages.size(), 1u) << c.name;
        std::string expected = std::string("Font Descriptor Error in fonts/f.txt\r\n") + c.message +
                               " on Line " + std::to_string(c.line) + ":\r\n\r\n";
        // Only the start is compared, because the text of the failing command follows it.
        EXPECT_EQ(errors.messages[0].substr(0, expected.size()), expected) << c.name;
    }
    // The command text follows, and commands before the failure keep their effect.
    errors.messages.clear();
    auto font = Make("CreateLayer A;\nLayerSetAscent A 7;\nLayerSetHeight\n  B 3;\nLayerSetAscent A 9;");
    ASSERT_EQ(errors.messages.size(), 1u);
    // The echoed command keeps its line breaks, including the one after the previous semicolon,
    // but loses the indentation before B and its own semicolon.
    EXPECT_EQ(errors.messages[0], "Font Descriptor Error in fonts/f.txt\r\nUndefined Layer on Line 4:\r\n\r\n"
                                  "\nLayerSetHeight\nB 3");
    EXPECT_FLOAT_EQ(font->Ascent(), 7);

    errors.messages.clear();
    // A file that does not exist gives one message with the usual prefix and leaves a font that
    // can still be measured, with every width 0.
    ImageFont missing("fonts/none.txt", false, 1, Context());
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(errors.messages[0].rfind("Font Descriptor Error in fonts/none.txt\r\n", 0), 0u);
    EXPECT_FLOAT_EQ(missing.StringWidth("abc"), 0);
}

TEST_F(ImageFontTest, CharMapAndSecondLoad) {
    // The map sends y to x and z to the byte E9, so the widths are 3, 3 and 4. That character is a
    // single byte in the descriptor.
    auto font = Make("CreateLayer A; LayerSetCharWidths A ('x', '\xE9'), (3, 4);\n"
                     "SetCharMap ('y', 'z'), ('x', '\xE9');");
    EXPECT_FLOAT_EQ(font->StringWidth("xyz"), 3 + 3 + 4);
    FontData data(Context());
    TempFolder::Write("g.txt", "CreateLayer A;");
    EXPECT_TRUE(data.Load("g.txt"));
    // Font data loads once; the second call is refused and leaves the one layer in place.
    EXPECT_FALSE(data.Load("g.txt"));
    EXPECT_EQ(data.Layers().size(), 1u);
}

TEST(ParseIntegerTest, DecimalAndHexadecimal) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // A minus sign may stand before a decimal or a hexadecimal number, but a plus sign is refused,
    // as are a bare prefix, a fraction, empty text and a value too large for int.
    const Case cases[] = {{"12", true, 12},   {"-3", true, -3}, {"0x1F", true, 31},
                          {"0X10", true, 16}, {"0x", false, 0}, {"1.5", false, 0},
                          {"", false, 0},     {"+1", false, 0}, {"99999999999", false, 0},
                          {"-0x2", true, -2}};
    for (const Case& c : cases) {
        int value = 7;
        EXPECT_EQ(ParseInteger(c.text, value), c.ok) << c.text;
        // The value is checked only on success, so callers should not rely on what it holds after
        // a failure.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

} // namespace
} // namespace zintra
