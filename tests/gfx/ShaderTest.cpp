/*
 * Runs the shader code against a real offscreen device and judges it by the pixels it leaves
 * behind. A test builds programs from GLSL text or loads them through a mounted archive, draws a
 * rectangle or an image with them, and compares single pixels with worked-out ARGB values. The
 * fixture owns the programs, the archive and its folder, and collects every error text the device
 * reports, so a test can check both how many there were and what they say. Programs refer to the
 * device, so they must be gone before the base fixture takes it down.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/DeviceFixture.h"
#include "gfx/ShaderProgram.h"
#include "pak/PakFiles.h"
#include "pak/PakInterface.h"
#include "pak/PakWriter.h"

namespace zintra {
namespace {

// A pixel stage whose colour is one constant, declared with a default.
constexpr const char* kAmountSource = "uniform float Amount = 0.25;\n"
                                      "vec4 PS(vec4 color, vec2 uv, vec2 uv2) {\n"
                                      "    return vec4(Amount, 0.0, 0.0, 1.0);\n"
                                      "}\n";

// A pixel stage that swaps red and blue.
constexpr const char* kSwapSource = "vec4 PS(vec4 color, vec2 uv, vec2 uv2) {\n"
                                    "    return color.bgra;\n"
                                    "}\n";

// A vertex stage that moves everything 8 pixels to the right.
constexpr const char* kShiftSource =
    "uniform mat4 ProjMatrix;\n"
    "vec4 VS(vec3 position, inout vec4 color, inout vec2 uv, inout vec2 uv2) {\n"
    "    return ProjMatrix * vec4(position + vec3(8.0, 0.0, 0.0), 1.0);\n"
    "}\n";

class ShaderTest : public DeviceTest {
protected:
    // The device exists only once the base SetUp has run, so the sink goes in afterwards. It
    // captures this and fills errors for the whole test, and it stays in place when RestartDevice
    // initialises the device again, which the compile error test relies on.
    void SetUp() override {
        DeviceTest::SetUp();
        device->SetShaderErrorSink([this](const std::string& text) { errors.push_back(text); });
    }

    // The order matters. Programs were built with a reference to the device and go first, then the
    // device, then the archive, and its folder last, so that test.pak is no longer mounted when it
    // is deleted. The folder name is empty in tests that never called MountFiles, and nothing is
    // removed then.
    void TearDown() override {
        programs.clear();
        DeviceTest::TearDown();
        pak.reset();
        if (!folder.empty()) {
            std::filesystem::remove_all(folder);
        }
    }

    // The fixture keeps ownership and the returned pointer stays good until TearDown, even when
    // the vector grows, because the vector holds pointers and not the programs themselves.
    // Compiling happens in here, so an error is already in errors when this returns.
    ShaderProgram* Make(const std::string& source) {
        // The driver keeps what it builds for new code for the whole process.
        ScopedLeakCheckPause pause;
        programs.push_back(std::make_unique<ShaderProgram>(*device, source));
        return programs.back().get();
    }

    // The device made again on the same window, as after a change of display mode.
    void RestartDevice(bool shaders = true) {
        // The device object stays the same and only its Init runs again, so pointers and
        // references to it remain good. The ASSERT leaves just this helper on failure; the calling
        // test goes on.
        DeviceConfig config = OffscreenConfig(*context, kWidth, kHeight);
        config.shaders = shaders;
        ASSERT_EQ(device->Init(config), kResultOk);
    }

    // Replace mode writes the shader's output without mixing in what was there, which is why many
    // checks can ask for an exact colour. A null program selects the built-in stages.
    void Fill(ImageRenderTarget* target, ShaderProgram* program, const Color& color, float x, float y,
              float w, float h) {
        ScopedLeakCheckPause pause;
        Graphics g(target);
        g.SetShader(program);
        g.SetDrawMode(DrawMode::Replace);
        g.SetColor(color);
        g.FillRect(x, y, w, h);
    }

    void Fill(ShaderProgram* program, const Color& color, float x = 0, float y = 0, float w = 8,
              float h = 8) {
        Fill(device->DrawBuffer(), program, color, x, y, w, h);
    }

    // Mounts an archive holding these files; paths as the data names them.
    void MountFiles(const std::vector<std::pair<std::string, std::string>>& files) {
        // The running test's name is part of the path, so tests running side by side do not share
        // a folder. The member is set before anything can fail, so TearDown cleans up even after a
        // failed write.
        folder = std::string(GLIMMORA_BINARY_DIR) + "/shadertest_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        // Removes what an earlier, interrupted run may have left, so the archive holds just the
        // files given here.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        PakWriter writer;
        for (const auto& [name, text] : files) {
            writer.AddFile(name, 0, text);
        }
        ASSERT_TRUE(writer.Write(folder + "test.pak"));
        pak = std::make_unique<PakInterface>();
        ASSERT_TRUE(pak->MountArchive(folder + "test.pak"));
    }

    std::vector<std::string> errors;
    std::vector<std::unique_ptr<ShaderProgram>> programs;
    std::unique_ptr<PakInterface> pak;
    std::string folder;
};

// Every source goes through the same search, and a stage object exists exactly when its entry
// point was found. The last two cases yield no stage at all, so there is nothing to compile and no
// error is reported for them either.
TEST_F(ShaderTest, EntryPointsAreFoundByASpaceBeforeTheNameAndTheParenthesisAfterIt) {
    struct Case {
        const char* source;
        bool pixel;
        bool vertex;
    } cases[] = {
        {kSwapSource, true, false},
        {kShiftSource, false, true},
        {"uniform mat4 ProjMatrix;\n"
         "vec4 PS(vec4 color, vec2 uv, vec2 uv2) { return color; }\n"
         "vec4 VS(vec3 p, inout vec4 color, inout vec2 uv, inout vec2 uv2) {\n"
         "    return ProjMatrix * vec4(p, 1.0);\n"
         "}\n",
         true, true},
        // A space between the name and the parenthesis, or the name at the very start: not an entry point.
        {"vec4 PS (vec4 color, vec2 uv, vec2 uv2) { return color; }\n", false, false},
        {"PS(", false, false},
    };
    for (const Case& c : cases) {
        ShaderProgram* program = Make(c.source);
        EXPECT_EQ(program->Pixel() != nullptr, c.pixel) << c.source;
        EXPECT_EQ(program->Vertex() != nullptr, c.vertex) << c.source;
        // Finding the name is not enough: a stage that was found must also have compiled. The null
        // test comes first because IsCreated is called through the pointer.
        EXPECT_EQ(program->Pixel() != nullptr && program->Pixel()->IsCreated(), c.pixel) << c.source;
        EXPECT_EQ(program->Vertex() != nullptr && program->Vertex()->IsCreated(), c.vertex) << c.source;
    }
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // vector.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(ShaderTest, StagesShadeWhatIsDrawnAndAPixelOnlyProgramSwitchesVertexShadingOff) {
    ShaderProgram* shift = Make(kShiftSource);
    ShaderProgram* swap = Make(kSwapSource);
    FillBackground(Color(0, 0, 0, 255));
    // The rectangle covers x 0 to 8 and the vertex stage moves it to 8 to 16. Pixel 12 is
    // therefore red while pixel 4 keeps the black background.
    Fill(shift, Color(255, 0, 0, 255));
    EXPECT_TRUE(NearArgb(Pixel(12, 4), 0xffff0000, 0)); // moved right by the vertex stage
    EXPECT_TRUE(NearArgb(Pixel(4, 4), 0xff000000, 0));

    // Red (1, 0, 0, 1) read as bgra gives (0, 0, 1, 1), which is blue. If the shift program's
    // vertex stage were still active, the blue would appear at x 12 instead of x 4.
    Fill(swap, Color(255, 0, 0, 255), 0, 16);
    EXPECT_TRUE(NearArgb(Pixel(4, 20), 0xff0000ff, 0)); // in place: no vertex stage any more
    EXPECT_TRUE(NearArgb(Pixel(12, 20), 0xff000000, 0));

    // Without a program both stages are the built-in ones again.
    Fill(nullptr, Color(0, 255, 0, 255), 0, 32);
    EXPECT_TRUE(NearArgb(Pixel(4, 36), 0xff00ff00, 0));
}

// One program draws to two targets of different size, so ProjMatrix has to be sent again when the
// target changes. On the 16 x 16 surface the square lands at x 8 to 12, on the draw buffer at 48
// to 52.
TEST_F(ShaderTest, ProjectionFollowsTheRenderTarget) {
    ShaderProgram* shift = Make(kShiftSource);
    ImageSurface small(device.get(), 16, 16);
    Fill(&small, shift, Color(255, 0, 0, 255), 0, 0, 4, 4);
    EXPECT_TRUE(NearArgb(PixelOf(&small, 10, 2), 0xffff0000, 0));
    EXPECT_TRUE(NearArgb(PixelOf(&small, 2, 2), 0x00000000, 0));

    FillBackground(Color(0, 0, 0, 255));
    // A projection left over from the small surface would not put this square under pixel (50,
    // 32).
    Fill(shift, Color(0, 0, 255, 255), 40, 30, 4, 4);
    EXPECT_TRUE(NearArgb(Pixel(50, 32), 0xff0000ff, 0));
}

TEST_F(ShaderTest, MakingTheSameProgramCurrentAgainSendsNothing) {
    ShaderProgram* swap = Make(kSwapSource);
    int before = device->ShaderCalls();
    // The first call has to raise the counter, otherwise the equality below would also hold for a
    // counter that never moves.
    MakeShaderCurrent(*swap);
    int first = device->ShaderCalls();
    EXPECT_GT(first, before);
    MakeShaderCurrent(*swap);
    // Drawing makes the program current once more, and that must not add a call either. The blue
    // pixel shows that the program was really in use and not merely skipped.
    Fill(swap, Color(255, 0, 0, 255));
    EXPECT_EQ(device->ShaderCalls(), first);
    EXPECT_TRUE(NearArgb(Pixel(4, 4), 0xff0000ff, 0));
}

TEST_F(ShaderTest, ConstantsStartAtTheirDefaultsAndSavedValuesAreSentAgain) {
    ShaderProgram* amount = Make(kAmountSource);
    ShaderProgram* swap = Make(kSwapSource);
    Fill(amount, Color::White());
    // 0.25 * 255 is 63.75, which rounds to 64 or 0x40; the tolerance of 1 allows for the device's
    // rounding.
    EXPECT_TRUE(NearArgb(Pixel(4, 4), 0xff400000, 1)); // 0.25

    // A name the program does not use changes nothing.
    EXPECT_FALSE(amount->SetConstant("Missing", 1.0f));
    Fill(amount, Color::White());
    EXPECT_TRUE(NearArgb(Pixel(4, 4), 0xff400000, 1));

    EXPECT_TRUE(SetShaderConstant(*amount, "Amount", 1.0f));
    Fill(amount, Color::White());
    EXPECT_TRUE(NearArgb(Pixel(4, 4), 0xffff0000, 0));

    // Another program in between: applying the first again puts the saved value over the default.
    Fill(swap, Color(255, 0, 0, 255));
    // Red 0xff means the saved 1.0 was used; 0x40 would mean the program had fallen back to its
    // declared default.
    Fill(amount, Color::White());
    EXPECT_TRUE(NearArgb(Pixel(4, 4), 0xffff0000, 0));
}

// PS reads all the constants, because a GLSL compiler may drop a uniform that nothing uses and its
// name could then no longer be set. Each case sets one constant and then looks at its last
// element, or at the flag, through Pick.
TEST_F(ShaderTest, ConstantsOfEachKindTakeTheirValuesFromTheFirstElementOn) {
    // Pick chooses which constant the pixel's red shows.
    ShaderProgram* program =
        Make("uniform int Pick;\n"
             "uniform vec2 Pair;\n"
             "uniform vec3 Triple;\n"
             "uniform vec4 Quad = vec4(0.0, 0.0, 0.0, 0.5);\n"
             "uniform float List[2];\n"
             "uniform bool Flag;\n"
             "vec4 PS(vec4 color, vec2 uv, vec2 uv2) {\n"
             "    float red = Pick == 0 ? Pair.y : Pick == 1 ? Triple.z : Pick == 2 ? Quad.w\n"
             "              : Pick == 3 ? List[1] : (Flag ? 1.0 : 0.0);\n"
             "    return vec4(red, 0.0, 0.0, 1.0);\n"
             "}\n");
    struct Case {
        const char* name;
        std::vector<float> values;
        int pick;
        // A value of 1.0 shows as red 0xff and 0.5 as about 0x80. In the Quad case only x is
        // given, so w must still hold its default 0.5: 0.5 * 255 = 127.5, within 1 of 0x80.
        uint32_t expected;
    } cases[] = {
        {"Pair", {0.0f, 1.0f}, 0, 0xffff0000},
        {"Triple", {0.0f, 0.0f, 0.5f}, 1, 0xff800000},
        // Fewer values than the constant holds: the rest keep theirs.
        {"Quad", {1.0f}, 2, 0xff800000},
        {"List", {0.0f, 1.0f}, 3, 0xffff0000},
        {"Flag", {1.0f}, 4, 0xffff0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pick is an int in the shader but is set through the same float interface, as is the bool
        // Flag.
        ASSERT_TRUE(program->SetConstant("Pick", static_cast<float>(c.pick)));
        ASSERT_TRUE(program->SetConstant(c.name, c.values.data(), static_cast<int>(c.values.size())));
        Fill(program, Color::White());
        EXPECT_TRUE(NearArgb(Pixel(4, 4), c.expected, 1));
    }
    // The samplers are the layer's, not constants.
    EXPECT_FALSE(program->SetConstant("Texture0", 1.0f));
}

// Unlike a switch between programs, a restart loses saved values: Amount was 1.0 before it and
// draws as 0.25 after it. The program object and its stage objects survive, and only their
// compiled state is gone until the next draw.
TEST_F(ShaderTest, AfterTheDeviceIsMadeAgainAProgramCompilesAtItsNextUseWithItsDefaults) {
    ShaderProgram* amount = Make(kAmountSource);
    ASSERT_TRUE(amount->SetConstant("Amount", 1.0f));
    Fill(amount, Color::White());
    EXPECT_TRUE(NearArgb(Pixel(4, 4), 0xffff0000, 0));

    RestartDevice();
    EXPECT_FALSE(amount->IsCreated());
    EXPECT_FALSE(amount->Pixel()->IsCreated());
    EXPECT_EQ(device->CurrentShader(), nullptr);

    Fill(amount, Color::White());
    EXPECT_TRUE(amount->Pixel()->IsCreated());
    EXPECT_TRUE(NearArgb(Pixel(4, 4), 0xff400000, 1));
}

TEST_F(ShaderTest, ACompileErrorIsShownOnceAndTheStageDrawsAsOff) {
    ShaderProgram* broken = Make("vec4 PS(vec4 color, vec2 uv, vec2 uv2) { return undeclaredColour; }\n");
    // An ASSERT, because errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("undeclaredColour"), std::string::npos) << errors[0];
    // The stage object exists because the entry point was found in the text; only IsCreated tells
    // that compiling failed.
    ASSERT_NE(broken->Pixel(), nullptr);
    EXPECT_FALSE(broken->Pixel()->IsCreated());
    EXPECT_FALSE(broken->SetConstant("Anything", 1.0f));

    // Drawn by the built-in stages, and not compiled (nor shown) again at each draw.
    Fill(broken, Color(255, 0, 0, 255));
    Fill(broken, Color(255, 0, 0, 255));
    EXPECT_TRUE(NearArgb(Pixel(4, 4), 0xffff0000, 0));
    EXPECT_EQ(errors.size(), 1u);

    // A new device tries again.
    RestartDevice();
    // The restart cleared the memory of the failed attempt, so this draw compiles once more and
    // reports a second error.
    Fill(broken, Color(255, 0, 0, 255));
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(ShaderTest, LoadShaderReadsThePropertiesFolderThroughTheArchive) {
    // The archive names carry the folder and the extension, while LoadShader is given just the
    // bare name. An empty file counts as no program, the same as a missing one.
    MountFiles({{"properties\\loadtint.glsl", kSwapSource}, {"properties\\loadempty.glsl", ""}});
    std::unique_ptr<ShaderProgram> tint;
    {
        ScopedLeakCheckPause pause;
        tint = LoadShader(*device, "loadtint");
    }
    ASSERT_NE(tint, nullptr);
    EXPECT_NE(tint->Pixel(), nullptr);
    EXPECT_EQ(ShaderSourceText("loadtint"), kSwapSource);
    EXPECT_EQ(LoadShader(*device, "loadempty"), nullptr);
    EXPECT_EQ(LoadShader(*device, "loadmissing"), nullptr);
    tint.reset();

    // A device without shaders loads none.
    RestartDevice(false);
    EXPECT_FALSE(ShadersSupported());
    EXPECT_EQ(LoadShader(*device, "loadtint"), nullptr);
    RestartDevice(true);
    EXPECT_TRUE(ShadersSupported());
}

// The blend programs of the game's data, over an opaque background; colours as straight ARGB.
TEST_F(ShaderTest, BlendModesCombineTheImageWithTheBackground) {
    // The shaders come from the source tree and are packed under the names LoadShader looks for,
    // so the real loading path is used.
    const std::string properties = std::string(GLIMMORA_SOURCE_DIR) + "/content/properties/";
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* name : {"multiply", "overlay", "softlight"}) {
        auto text = ReadWholeFile(properties + name + ".glsl");
        ASSERT_TRUE(text) << name;
        files.emplace_back(std::string("properties\\") + name + ".glsl", *text);
    }
    MountFiles(files);
    std::unique_ptr<ShaderProgram> loaded[3];
    {
        ScopedLeakCheckPause pause;
        loaded[0] = LoadShader(*device, "multiply");
        loaded[1] = LoadShader(*device, "overlay");
        loaded[2] = LoadShader(*device, "softlight");
    }
    ASSERT_TRUE(loaded[0] && loaded[1] && loaded[2]);
    ASSERT_TRUE(errors.empty()) << errors.front();
    // The device is given plain pointers while the programs belong to this test, so they have to
    // be taken out again before loaded is destroyed. The checks between here and that loop are
    // EXPECTs for this reason: an ASSERT would return early and skip it.
    device->SetBlendShader(DrawMode::Multiply, loaded[0].get());
    device->SetBlendShader(DrawMode::Overlay, loaded[1].get());
    device->SetBlendShader(DrawMode::Softlight, loaded[2].get());

    // Overlay on background (51, 204, 100) with image 0xffff4080: red 51 is dark, so 2 * 51 * 255
    // / 255 = 102 or 0x66. Green 204 is light, so 255 - 2 * 51 * 191 / 255 = 179 or 0xb3. With
    // half-covering white the result lies halfway to the full effect: red goes from 51 towards 102
    // and stops at 77 or 0x4d.
    struct Case {
        DrawMode mode;
        uint32_t image;
        Color background;
        // Softlight with image channel 255 over 100 takes the root: sqrt(100 / 255) * 255 is about
        // 160 or 0xa0. Image channel 0 squares the background: 128 * 128 / 255 is about 64 or
        // 0x40. A middle image value of 0x80 leaves 200 as it is.
        uint32_t expected;
    } cases[] = {
        // 50% grey halves each channel.
        {DrawMode::Multiply, 0xff808080, Color(200, 100, 40, 255), 0xff643214},
        // Half-covering black darkens by half; half-covering white changes nothing.
        {DrawMode::Multiply, 0x80000000, Color(200, 100, 40, 255), 0xff643214},
        {DrawMode::Multiply, 0x80ffffff, Color(200, 100, 40, 255), 0xffc86428},
        // Dark background channels are multiplied, light ones screened.
        {DrawMode::Overlay, 0xffff4080, Color(51, 204, 100, 255), 0xff66b364},
        {DrawMode::Overlay, 0x80ffffff, Color(51, 204, 100, 255), 0xff4de696},
        // Bright image channels lighten (the curve below a quarter, the root above), dark ones darken.
        {DrawMode::Softlight, 0xffff0080, Color(100, 128, 200, 255), 0xffa040c8},
        {DrawMode::Softlight, 0xffffffff, Color(40, 40, 40, 255), 0xff646464},
        {DrawMode::Softlight, 0xff000000, Color(40, 100, 200, 255), 0xff06279d},
    };
    for (const Case& c : cases) {
        auto image = SolidImage(16, 16, c.image);
        FillBackground(c.background);
        {
            ScopedLeakCheckPause pause;
            // No program is set here; the draw mode alone must bring in the registered one. The
            // image covers 8 to 24 both ways, so (16, 16) is its middle.
            Graphics g;
            g.SetDrawMode(c.mode);
            g.DrawImage(image.get(), 8, 8);
        }
        SCOPED_TRACE(::testing::Message()
                     << "mode " << static_cast<int>(c.mode) << " image " << std::hex << c.image);
        EXPECT_TRUE(NearArgb(Pixel(16, 16), c.expected));
        EXPECT_TRUE(NearArgb(Pixel(40, 30), c.background.ToPackedPremultiplied(), 1)); // beside the image
    }
    for (DrawMode mode : {DrawMode::Multiply, DrawMode::Overlay, DrawMode::Softlight}) {
        device->SetBlendShader(mode, nullptr);
    }
}

} // namespace
} // namespace zintra
