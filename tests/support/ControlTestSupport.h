/*
 * Extends the script test support to controls that draw text and images, play sounds and hear
 * buttons. The fakes record draws, sounds, cursor kinds and button events in plain lists, and the
 * font has fixed metrics so that expected positions can be worked out by hand. ControlFixture
 * joins them to a widget tree with a clock moved by hand and mouse input passed to the manager.
 */
#pragma once

#include "support/AnimationTestSupport.h"

#include "gfx/Font.h"
#include "gfx/ImageRenderTarget.h"
#include "gfx/ImageSurface.h"
#include "text/FontRegistry.h"
#include "widgets/ButtonListener.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zintra::test {

// A font of fixed metrics: every character 10 wide except '~' (which it cannot draw), ascent 8,
// descent 4, line spacing 12. Records each string it draws with the baseline position in target
// coordinates and the colour.
class FakeFont : public Font {
public:
    struct Drawn {
        std::string text;
        float x;
        float y;
        Color color;
    };

    // Sets the base class's metrics directly, as no font data is loaded.
    FakeFont() {
        ascent_ = 8;
        height_ = 12;
    }
    float StringWidth(std::string_view text) override {
        float width = 0;
        for (char c : text) {
            // Plain sum without kerning: "ab~" is 10 + 10 + 0 = 20 wide.
            width += CharWidth(c);
        }
        return width;
    }
    float CharWidth(char c) override { return c == '~' ? 0.0f : 10.0f; }
    void DrawString(Graphics& graphics, float x, float y, std::string_view text, const Color& color,
                    const FRect& clip) override {
        // Adds the current translation, so a string drawn at (5, 8) by a widget placed at (100,
        // 50) is recorded at (105, 58). The clip is ignored, so clipped text is recorded as well.
        drawn->push_back({std::string(text), x + graphics.TranslateX(), y + graphics.TranslateY(), color});
    }
    // The copy takes over the pointer to the list, not a new list.
    std::unique_ptr<Font> Duplicate() const override { return std::make_unique<FakeFont>(*this); }

    // Shared by duplicates, so copies held by widgets report to the test.
    std::shared_ptr<std::vector<Drawn>> drawn = std::make_shared<std::vector<Drawn>>();
};

// Registers fake fonts in the process-wide font registry for one test and removes them after.
class RegisteredFonts {
public:
    // Clears the whole registry, including fonts a test has set by other means.
    ~RegisteredFonts() { FontRegistry::Global().Clear(); }
    // The registry takes ownership. The returned reference is to the font handed over and must not
    // be used after that font is gone.
    FakeFont& Add(const std::string& name) {
        auto font = std::make_unique<FakeFont>();
        // Replaces the font's own list with the shared one, so strings drawn in different fonts
        // end up in one list in drawing order.
        font->drawn = drawn;
        FakeFont& added = *font;
        FontRegistry::Global().Set(name, std::move(font));
        return added;
    }
    std::shared_ptr<std::vector<FakeFont::Drawn>> drawn = std::make_shared<std::vector<FakeFont::Drawn>>();
};

// An opaque white image of the given size.
inline std::unique_ptr<ImageSurface> MakeImage(const std::string& name, int width, int height) {
    auto image = std::make_unique<ImageSurface>();
    // Both sides are widened before they are multiplied, so the product is not computed in int.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0xffffffff);
    image->SetPixels(true, pixels.data(), width, height);
    image->SetName(name);
    return image;
}

// A script host that also knows images and sound ids by name.
class ControlHost : public ScriptHost {
public:
    using ScriptHost::ScriptHost;
    // Looks in this class's own map, which hides the borrowed one of ScriptHost and owns its
    // images. An unknown name gives null.
    ExtendedPropertyInterface* FindImage(const std::string& name) override {
        auto found = images.find(name);
        return found != images.end() ? found->second.get() : nullptr;
    }
    int SoundId(const std::string& name) override {
        auto found = sounds.find(name);
        return found != sounds.end() ? found->second : -1;
    }
    std::string Localize(const std::string& key) const override {
        auto found = texts.find(key);
        // A key without a text gives an empty string, not the key itself.
        return found != texts.end() ? found->second : "";
    }
    Value Constant(const std::string& name) const override {
        auto found = constants.find(name);
        // An unknown constant reads as 0, so a misspelt name in a test goes unreported.
        return found != constants.end() ? Value::Int(found->second) : Value::Int(0);
    }

    std::map<std::string, std::unique_ptr<ImageSurface>> images;
    // These two sounds are known from the start, as ids 7 and 8; a test can add more.
    std::map<std::string, int> sounds{{"Highlight", 7}, {"Button", 8}};
    std::map<std::string, std::string> texts;
    std::map<std::string, int> constants;
};

// Records the sounds, cursor kinds and clipboard traffic of the controls, and the prints.
class ControlEnvironment : public RecordingEnvironment {
public:
    using RecordingEnvironment::RecordingEnvironment;
    void PlayControlSound(int soundId) override { sounds.push_back(soundId); }
    void SetCursorKind(int kind) override { cursors.push_back(kind); }
    // Reads the same string that SetClipboardText writes, so a test can preset a paste or check a
    // copy.
    std::string ClipboardText() override { return clipboard; }
    void SetClipboardText(const std::string& text) override { clipboard = text; }

    std::vector<int> sounds;
    std::vector<int> cursors;
    std::string clipboard;
};

// A parent that hears its buttons.
class ButtonLog : public Widget, public ButtonListener {
public:
    void ButtonPressedWithCode(int id, int code) override {
        // Events keep the button code but not the id, so tests with several buttons cannot tell
        // them apart here.
        events.push_back("pressed " + std::to_string(code));
    }
    void ButtonReleased(int id) override { events.push_back("released"); }
    // Only counted, so repeated reports do not fill the list of events.
    void ButtonHeld(int id) override { ++held; }
    void ButtonEntered(int id) override { events.push_back("entered"); }
    void ButtonLeft(int id) override { events.push_back("left"); }
    std::vector<std::string> events;
    int held = 0;
};

// Records fills and image draws (plain and stretched, as destination rectangles).
class DrawLog : public ImageRenderTarget {
public:
    struct Fill {
        FRect rect;
        Color color;
    };
    struct Blit {
        std::string image;
        FRect dest;
        DrawMode mode;
    };
    int Width() const override { return 1024; }
    int Height() const override { return 768; }
    void FillRect(const FRect& rect, const Color& color, const DrawState& state) override {
        // Keeps the rectangle as it was passed in; the draw state is not recorded.
        fills.push_back({rect, color});
    }
    void BlitClipped(ImageSurface& image, float x, float y, const FRect& source, const FRect& clip,
                     const Color& color, const DrawState& state) override {
        // A plain draw is not scaled, so the destination has the size of the source part. The clip
        // is left out.
        blits.push_back({image.Name(), {x, y, source.width, source.height}, state.mode});
    }
    void BlitTransformed(ImageSurface& image, const Matrix4& matrix, float x, float y, const FRect& source,
                         const FRect& clip, const Color& color, const DrawState& state) override {
        // Transforms the top left corner as an offset from the image's centre and takes the size
        // as twice that distance. A 20 by 10 source scaled by 2 gives the corner (-20, -10) and so
        // a 40 by 20 rectangle around (x, y). This holds for matrices that only scale; rotation or
        // translation would give a wrong rectangle.
        FPoint3 corner = matrix.Transform(-source.width / 2, -source.height / 2);
        blits.push_back(
            {image.Name(), {x + corner.x, y + corner.y, -2 * corner.x, -2 * corner.y}, state.mode});
    }
    std::vector<Fill> fills;
    std::vector<Blit> blits;
};

// The script fixture with the control host and environment.
class ControlFixture : public ::testing::Test {
protected:
    ControlFixture() {
        manager.SetArea({0, 0, 800, 600}, {0, 0, 800, 600});
        manager.AttachChild(root);
    }
    ~ControlFixture() override {
        // Detaches the tree while the manager and host members are still alive.
        manager.DetachChild(root);
        host.ProcessPendingDeletes();
    }
    void Define(const std::string& definitions) {
        TempFolder::Write("properties/animations.xml", "<animations>" + definitions + "</animations>");
        AnimationStats stats(table, false);
        // Ends only this function on failure, not the test that called it.
        ASSERT_TRUE(stats.LoadAll());
    }
    void Ticks(int count) {
        for (int i = 0; i < count; ++i) {
            ++environment.tick;
            // Unlike ScriptFixture, each tick also runs a whole frame update, and does so before
            // the fractional one.
            manager.TickFrame();
            manager.TickFractionFrame(1.0f);
            host.ProcessPendingDeletes();
        }
    }
    std::vector<std::string> Printed() { return std::exchange(environment.printed, {}); }
    // Presses and releases at the same point with no tick in between, so held reports from ticking
    // cannot occur during a click.
    void Click(int code, int x, int y) {
        manager.ButtonPressed(code, x, y);
        manager.ButtonReleased(code, x, y);
    }

    // Declared first and so destroyed last: the font registry is cleared only after the other
    // members are gone.
    RegisteredFonts fonts;
    TempFolder folder;
    AnimationTable table;
    // Must come after the table and before the environment, which is built from both.
    ControlHost scriptHost{table};
    ControlEnvironment environment{scriptHost, table};
    FakeHost host;
    WidgetManager manager{host};
    ButtonLog* root = new ButtonLog;
};

} // namespace zintra::test
