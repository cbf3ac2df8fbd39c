/*
 * Loads font tables written as XML and checks which fonts end up registered, then checks how a
 * system font measures and draws. The table tests put a table into a temporary folder, run a
 * short-lived loader over it and inspect the registry it filled, along with the fixture's error
 * list, image requests and step counter. The system font tests need no table: they build the font
 * directly, and the drawing test rasterises through a real device and reads the pixels back.
 */
#include "text/Fonts.h"
#include "FontTestSupport.h"
#include "support/DeviceFixture.h"
#include "support/TempFolder.h"
#include "text/FontData.h"
#include "text/FontRegistry.h"
#include "text/ImageFont.h"
#include "text/SysFont.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zintra {
namespace {

class FontsTest : public ::testing::Test {
protected:
    TempFolder folder;
    FakeImages images;
    ErrorList errors;
    FontRegistry registry;
    // Raised by the callback given to the loader, so it tells how many table entries were worked
    // through; a counting run leaves it at 0.
    int steps = 0;

    void SetUp() override {
        TempFolder::Write("fonts/a.txt", "SetDefaultPointSize 10; CreateLayer L; LayerSetImage L 'a.png';\n"
                                         "LayerSetAscent L 8; LayerSetHeight L 10;\n"
                                         "LayerSetCharWidths L ('x'), (6);");
    }
    // The loader is local and gone when this returns, so tests see only what it left in the
    // registry. The count therefore has to be fetched here, while the loader still exists.
    void Load(const std::string& table, bool counting = false, int* count = nullptr) {
        TempFolder::Write("properties/fonts.xml", table);
        FontContext context;
        context.images = &images;
        context.reporter = &errors;
        Fonts fonts(counting, registry, context, [this] { ++steps; });
        if (count != nullptr) {
            *count = fonts.Count();
        }
    }
    // Null both for an unknown name and for a font of the other kind, so a non-null result also
    // proves the kind.
    ImageFont* Image(const std::string& name) { return dynamic_cast<ImageFont*>(registry.Find(name)); }
    SysFont* System(const std::string& name) { return dynamic_cast<SysFont*>(registry.Find(name)); }
};

TEST_F(FontsTest, FirstFontIsTheDefaultAndEntriesAreSeparateObjects) {
    Load("<fonts><font name=\"small\" face=\"DejaVu Sans\" size=\"12\" line-spacing-offset=\"3\"/>"
         "<group><font name=\"body\" path=\"a.txt\" line-spacing-offset=\"2\"/></group>"
         "<alias name=\"sys\" font=\"small\"/><alias name=\"text\" font=\"body\"/>"
         "<alias name=\"ghost\" font=\"nowhere\"/></fonts>");
    // Two fonts and three aliases make 5 steps. The group element adds none, while the alias to an
    // unknown font still counts although it registers nothing.
    EXPECT_EQ(steps, 5);
    SysFont* small = System("small");
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->PixelSize(), 16); // 12 points at 96 pixels per inch
    EXPECT_FLOAT_EQ(small->LineSpacingOffset(), 3);
    // The default font is registered under the empty name, as an object of its own beside the
    // first entry.
    SysFont* fallback = System("");
    ASSERT_NE(fallback, nullptr);
    EXPECT_NE(fallback, small);
    EXPECT_EQ(fallback->Face(), "DejaVu Sans");
    EXPECT_FLOAT_EQ(fallback->LineSpacingOffset(), 0); // copies of system fonts start at 0
    EXPECT_FLOAT_EQ(System("sys")->LineSpacingOffset(), 0);
    EXPECT_FLOAT_EQ(Image("text")->LineSpacingOffset(), 2); // image fonts keep theirs
    EXPECT_NE(Image("text"), Image("body"));
    EXPECT_EQ(registry.Find("ghost"), nullptr);
    // The five are small, body, sys, text and the default.
    EXPECT_EQ(registry.Size(), 5u); // with the default
    // An alias whose target does not exist is passed over without a report.
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(FontsTest, DescriptorCacheByPathAndBatching) {
    // Data is shared per path and batching choice. An entry without a batch attribute behaves like
    // batch="true", so a to e share one set of data, while f and g, with batch="0", share another.
    Load("<fonts><font name=\"a\" path=\"a.txt\"/><font name=\"b\" path=\"a.txt\" batch=\"true\"/>"
         "<font name=\"c\" path=\"a.txt\" scale=\"2\"/><font name=\"d\" path=\"a.txt\" scale=\"2\"/>"
         "<font name=\"e\" path=\"a.txt\"/><font name=\"f\" path=\"a.txt\" scale=\"2\" batch=\"0\"/>"
         "<font name=\"a\" face=\"Sans\" size=\"8\"/><font name=\"g\" path=\"a.txt\" scale=\"2\" "
         "batch=\"0\"/></fonts>");
    // By now "a" names a system font, so the data of the first "a" can be reached only through the
    // default.
    EXPECT_EQ(&Image("")->Data(), &Image("b")->Data()); // the default is a copy of the first "a"
    // Every scale of one descriptor shares its data (and its pre-scaled glyph strips).
    EXPECT_EQ(&Image("c")->Data(), &Image("d")->Data());
    EXPECT_EQ(&Image("b")->Data(), &Image("c")->Data());
    EXPECT_EQ(&Image("e")->Data(), &Image("b")->Data());
    EXPECT_EQ(Image("c")->Scale(), 2);
    EXPECT_EQ(Image("e")->Scale(), 1);
    // Batching apart: data of its own.
    EXPECT_FALSE(Image("f")->IsBatched());
    EXPECT_NE(&Image("f")->Data(), &Image("b")->Data());
    EXPECT_EQ(&Image("g")->Data(), &Image("f")->Data());
    EXPECT_NE(System("a"), nullptr); // a later element replaces the entry
    // The descriptor gives 'x' a width of 6, and the scale of 2 makes it 12.
    EXPECT_FLOAT_EQ(Image("c")->CharWidth('x'), 12);
}

TEST_F(FontsTest, ColourChannelsDefaultTo255) {
    // Attribute values may be arithmetic: "2*10" for green is read as 20. Channels left out become
    // 255, including alpha.
    Load("<fonts><font name=\"a\" path=\"a.txt\" alpha=\"128\"/>"
         "<font name=\"b\" path=\"a.txt\" red=\"10\" green=\"2*10\" blue=\"30\"/></fonts>");
    EXPECT_EQ(Image("a")->GetColor(), Color(255, 255, 255, 128));
    EXPECT_FALSE(Image("a")->GetColor().premultiplied);
    EXPECT_EQ(Image("b")->GetColor(), Color(10, 20, 30, 255));
}

TEST_F(FontsTest, CountingOnlyCounts) {
    int count = 0;
    Load("<fonts><font name=\"a\" path=\"a.txt\"/><font name=\"b\" path=\"a.txt\"/><x><font name=\"c\"/></x>"
         "<alias name=\"d\" font=\"a\"/><alias name=\"e\" font=\"a\"/><other/></fonts>",
         true, &count);
    // The fonts a and b, the c nested inside an unrelated element, and the two aliases make 5. The
    // elements x and other are not counted, and c counts although it has neither a face nor a
    // path.
    EXPECT_EQ(count, 5);
    EXPECT_EQ(registry.Size(), 0u);
    EXPECT_EQ(steps, 0);
    EXPECT_TRUE(images.requests.empty());
}

TEST(SysFontTest, MetricsFromTheFaceAndFallback) {
    // Taken as a baseline, so the checks below measure differences and do not depend on fonts that
    // already exist.
    int live = SysFont::LiveCount();
    SysFont font("DejaVu Sans", 12, false, false, false);
    EXPECT_EQ(font.PixelSize(), 16);
    EXPECT_FLOAT_EQ(font.Ascent(), 15);
    EXPECT_FLOAT_EQ(font.Height(), 19);
    EXPECT_FLOAT_EQ(font.AscentPadding(), 0);
    float width = font.StringWidth("Hello");
    EXPECT_GT(width, 20);
    // Equal to its own floor, so the width is a whole number of pixels.
    EXPECT_FLOAT_EQ(width, std::floor(width));
    EXPECT_FLOAT_EQ(font.CharWidthKern('A', 'V'), font.CharWidth('A')); // no kerning
    EXPECT_EQ(SysFont::LiveCount(), live + 1);

    SysFont missing("No Such Face At All", 10);
    EXPECT_FALSE(missing.FontFile().empty()); // an installed sans face stands in
    EXPECT_GT(missing.StringWidth("abc"), 0);
    {
        auto copy = missing.Duplicate();
        // The three are font, missing and the copy; the copy is gone again at the end of this
        // block.
        EXPECT_EQ(SysFont::LiveCount(), live + 3);
    }
    EXPECT_EQ(SysFont::LiveCount(), live + 2);
    EXPECT_TRUE(missing.HasDeviceFont());
    // Drops the device fonts while the font objects live on; the next measurement has to build one
    // anew.
    SysFont::ReleaseAllDeviceFonts();
    EXPECT_FALSE(missing.HasDeviceFont());
    EXPECT_GT(missing.StringWidth("abc"), 0); // made again
}

TEST(SysFontTest, DrawingIntoSomethingElseThanAnImageDrawsNothing) {
    SysFont font("DejaVu Sans", 10);
    RecordingTarget target;
    Graphics g(&target);
    font.DrawString(g, 0, 20, "abc", Color::White(), g.clip);
    EXPECT_TRUE(target.draws.empty());
}

// Window and logical size are equal, so one logical unit is one pixel. The base fixture's height
// of 48 could not hold a baseline at y 60.
class SysFontDrawTest : public DeviceTest {
protected:
    void SetUp() override { Start(200, 120, 200, 120); }
    // The first row from the top with a pixel other than the background, or -1.
    int TopInk(uint32_t background) {
        for (int y = 0; y < device->LogicalHeight(); ++y) {
            for (int x = 0; x < device->LogicalWidth(); ++x) {
                if (!NearArgb(Pixel(x, y), background, 8)) {
                    return y;
                }
            }
        }
        return -1;
    }
};

TEST_F(SysFontDrawTest, TextHangsFromAscentMinusOneAboveTheBaselineWithShadowBelowIt) {
    SysFont font("DejaVu Sans", 12, false, false, false);
    font.SetColor(Color(255, 0, 0));
    FillBackground(Color(0, 0, 255));
    {
        Graphics g;
        g.Translate(10, 0);
        font.DrawString(g, 5, 60, "TITLE", Color::White(), g.clip);
    }
    // 'T' reaches the ascent line of the face or just below it: its top row lies at or below 60 - 15 + 1.
    int top = TopInk(0xff0000ff);
    // With an ascent of 15 the earliest row is 60 - 15 + 1 = 46; the upper bound leaves the face
    // four rows of room.
    EXPECT_GE(top, 46);
    EXPECT_LE(top, 50);
    bool red = false;
    // The text starts at x 15, the translation of 10 plus the 5 passed to the draw call.
    for (int x = 15; x < 40; ++x) {
        red = red || NearArgb(Pixel(x, top + 1), 0xffff0000, 40);
    }
    EXPECT_TRUE(red);

    font.SetShadow(true);
    FillBackground(Color(0, 0, 255));
    {
        Graphics g;
        font.DrawString(g, 5, 60, "TITLE", Color::White(), g.clip);
    }
    // Turning the shadow on must not move the text or put ink above it.
    EXPECT_EQ(TopInk(0xff0000ff), top);
    // The shadow shows black one pixel right of the T's stem and below the bar.
    int black = 0;
    // Red text blended with the blue background keeps at least one channel near 128 or higher, so
    // within a tolerance of 40 only the shadow can count as black.
    for (int y = top; y < top + 16; ++y) {
        for (int x = 0; x < 80; ++x) {
            black += NearArgb(Pixel(x, y), 0xff000000, 40) ? 1 : 0;
        }
    }
    EXPECT_GT(black, 5);

    // Text is cut at the clip rectangle's right edge.
    FillBackground(Color(0, 0, 255));
    {
        Graphics g;
        g.SetClipRect(0, 0, 12, 120);
        font.DrawString(g, 5, 60, "TITLE", Color::White(), g.clip);
    }
    // Column 30 lies well to the right of the clip edge at 12, so it must show plain background
    // from top to bottom.
    for (int y = 0; y < 120; ++y) {
        EXPECT_TRUE(NearArgb(Pixel(30, y), 0xff0000ff, 8)) << y;
    }
}

} // namespace
} // namespace zintra
