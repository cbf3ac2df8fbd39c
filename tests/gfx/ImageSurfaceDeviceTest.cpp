/*
 * Draws ImageSurface pictures through Graphics onto a real device, then reads screen or image
 * pixels back to check what the textures held. The tests follow one picture through its possible
 * copies: system pixels, textures and a source that can decode it again. They check which copy
 * Purge, ReleasePixels and DropIdleTextures give up, and that the picture can still be drawn
 * afterwards. The blocks around drawing matter, because the Graphics object has to be finished
 * before the screen or the texture set is inspected. Expected positions are image coordinates plus
 * the point the image was drawn at.
 */
#include <atomic>
#include <thread>

#include "support/DeviceFixture.h"
#include "gfx/ImageChild.h"
#include "gfx/TextureLayout.h"

namespace zintra {
namespace {

// The real device reporting power-of-two texture rules with a maximum of 2048.
class PowerOfTwoDeviceTest : public DeviceTest {
protected:
    // Replaces the fixture's own SetUp without calling it, so the device is started with these
    // limits.
    void SetUp() override {
        DeviceCapabilities caps;
        caps.maxTextureWidth = caps.maxTextureHeight = 2048;
        caps.powerOfTwo = true;
        Start(256, 64, 256, 64, caps);
    }
};

// A picture whose left part (x < split) is one colour and the rest another.
std::unique_ptr<ImageSurface> TwoColours(int width, int height, int split, uint32_t left, uint32_t right,
                                         int flags = 0) {
    auto image = std::make_unique<ImageSurface>();
    image->SetFlags(flags);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Columns 0 to split - 1 take the left colour, so column split is the first of the
            // right colour.
            pixels[static_cast<size_t>(y) * width + x] = x < split ? left : right;
        }
    }
    // The tests here pass opaque colours, so the premultiplying that the true argument asks for
    // leaves them unchanged.
    image->SetPixels(true, pixels.data(), width, height);
    return image;
}

TEST_F(PowerOfTwoDeviceTest, WideImageIsDrawnFromTwoPieces) {
    ASSERT_TRUE(device->Limits().powersOfTwo);
    // The colours change inside the second piece, at x = 150.
    auto image = TwoColours(190, 20, 150, 0xffff0000, 0xff0000ff);
    FillBackground(Color(0, 0, 0, 255));
    {
        Graphics g;
        g.DrawImage(image.get(), 10, 5);
    }
    const TextureSet& set = image->Textures();
    ASSERT_EQ(set.pieces.size(), 2u);
    // 190 columns split into 128 and 62, and the 62 need a texture 64 wide. The 20 rows need 32,
    // so the set takes (4096 + 2048) * 4 = 24 576 bytes.
    EXPECT_EQ(set.pieces[0].texture.width, 128);
    EXPECT_EQ(set.pieces[1].texture.width, 64);
    EXPECT_EQ(set.bytes, (128u * 32 + 64u * 32) * 4);
    // The image starts at screen x = 10, so the seam between the pieces lies between 137 and 138,
    // and the colour change between 159 and 160. Sampling both sides of each catches a piece that
    // is shifted by one pixel.
    for (int x : {10, 100, 137, 138, 159}) {
        EXPECT_TRUE(NearArgb(Pixel(x, 10), 0xffff0000, 0)) << x;
    }
    for (int x : {160, 190, 199}) {
        EXPECT_TRUE(NearArgb(Pixel(x, 10), 0xff0000ff, 0)) << x;
    }
    // The image ends at x = 10 + 190 and y = 5 + 20. These two samples would show the padding of
    // the textures if it were drawn.
    EXPECT_TRUE(NearArgb(Pixel(200, 10), 0xff000000, 0));
    EXPECT_TRUE(NearArgb(Pixel(50, 25), 0xff000000, 0));

    // A part straddling the seam, drawn scaled: both sides arrive.
    FillBackground(Color(0, 0, 0, 255));
    {
        Graphics g;
        // Source columns 120 to 159 are doubled in width, which puts the seam at screen x = 16 and
        // the colour change at x = 60. Pixel 10 therefore comes from the first piece and pixel 70
        // from the second.
        g.DrawImageScaled(image.get(), {0, 0, 80, 20}, {120, 0, 40, 20});
    }
    EXPECT_TRUE(NearArgb(Pixel(10, 10), 0xffff0000, 0));
    EXPECT_TRUE(NearArgb(Pixel(70, 10), 0xff0000ff, 0));
}

TEST_F(PowerOfTwoDeviceTest, PurgeKeepsTheSmallerCopy) {
    // 100 x 100 in a 128 x 128 texture: 65 536 texture bytes against 40 000 pixel bytes.
    auto padded = TwoColours(100, 100, 50, 0xff00ff00, 0xffffffff);
    auto exact = TwoColours(128, 128, 50, 0xff00ff00, 0xffffffff);
    {
        Graphics g;
        g.DrawImage(padded.get(), 0, 0);
        g.DrawImage(exact.get(), 0, 0);
    }
    ASSERT_EQ(padded->Textures().bytes, 65536u);
    padded->Purge();
    EXPECT_TRUE(padded->HasPixels());
    EXPECT_TRUE(padded->Textures().Empty());

    ASSERT_EQ(exact->Textures().bytes, 65536u);
    // Both copies take 65 536 bytes here. On such a tie the textures stay and the pixels go.
    exact->Purge();
    EXPECT_FALSE(exact->HasPixels());
    EXPECT_FALSE(exact->Textures().Empty());
    // The pixels come back from the textures.
    EXPECT_EQ(PixelOf(exact.get(), 10, 10), 0xff00ff00u);
    // The last pixel shows that the read-back covers the whole picture and not just its first
    // rows.
    EXPECT_EQ(PixelOf(exact.get(), 127, 127), 0xffffffffu);

    // An image with only pixels is left alone.
    auto unused = TwoColours(4, 4, 2, 0xff000000, 0xffffffff);
    unused->Purge();
    EXPECT_TRUE(unused->HasPixels());
}

TEST_F(DeviceTest, SixteenBitTexturesKeepFourBitsAChannel) {
    auto image = SolidImage(4, 4, 0xff3c78b4);
    image->SetFlags(kImageFormat4444);
    image->PixelsChanged();
    FillBackground(Color(0, 0, 0, 255));
    {
        Graphics g;
        g.DrawImage(image.get(), 0, 0);
    }
    EXPECT_EQ(image->Textures().format, TextureFormat::A4R4G4B4);
    // Two bytes a pixel, so 32 bytes where the 32-bit form needs 64.
    EXPECT_EQ(image->Textures().bytes, 4u * 4 * 2);
    // 0x3c, 0x78, 0xb4 keep their top nibbles: 0x33, 0x77, 0xbb on the screen.
    EXPECT_TRUE(NearArgb(Pixel(1, 1), 0xff3377bb, 2));
    // With both format flags the 32-bit form wins.
    image->SetFlags(kImageFormat4444 | kImageFormat8888);
    image->PixelsChanged();
    {
        Graphics g;
        g.DrawImage(image.get(), 0, 0);
    }
    EXPECT_EQ(image->Textures().format, TextureFormat::A8R8G8B8);
    // The full colour returns exactly, so the reduction to four bits affected the textures and not
    // the image's own pixels.
    EXPECT_TRUE(NearArgb(Pixel(1, 1), 0xff3c78b4, 0));
}

TEST_F(DeviceTest, SingleFrameImageUploadsOnlyTheDrawnCell) {
    // 4 x 2 cells of 8 x 6, each a colour of its own; palette compression.
    auto image = std::make_unique<ImageSurface>();
    // Grid and flags come before SetPixels, which compresses the picture cell by cell and needs
    // both to do so.
    image->SetCellGrid(4, 2);
    image->SetFlags(kImageSingleFrame | kImagePalette | kImageFormat4444);
    std::vector<uint32_t> pixels(32 * 12);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Row of cells times 4 plus column of cells: pixel (17, 7) gives 1 * 4 + 2 = cell 6.
            // The highest cell, 7, gives 0xe0 a channel, so no channel carries into the next.
            int cell = y / 6 * 4 + x / 8;
            pixels[static_cast<size_t>(y) * 32 + x] = 0xff000000u | static_cast<uint32_t>(cell) * 0x202020u;
        }
    }
    image->SetPixels(true, pixels.data(), 32, 12);
    FillBackground(Color(255, 255, 255, 255));
    // Two different cells in turn make the second draw replace the region that the first one
    // uploaded.
    for (int cell : {5, 2}) {
        IRect r = image->CellRectOf(cell);
        Graphics g;
        g.DrawImage(image.get(), static_cast<float>(cell * 8), 0,
                    {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
                     static_cast<float>(r.height)});
        // The draw has to be carried out before the region and the screen are read, since g is
        // still alive here.
        g.FlushBatch();
        // The textures cover just the cell drawn last: (8, 6, 8 x 6) for cell 5, then (16, 0, 8 x
        // 6) for cell 2.
        EXPECT_EQ(image->Textures().region, r);
        // 4-bit channels are widened by repeating the nibble: 0x20 * cell keeps its top nibble.
        uint32_t grey = static_cast<uint32_t>(cell) * 0x20 >> 4 & 0xf;
        EXPECT_TRUE(NearArgb(Pixel(cell * 8 + 3, 3), 0xff000000u | grey * 0x111111u, 0)) << cell;
    }
}

TEST_F(DeviceTest, SingleFrameCellsBatchedTogetherAreAllDrawn) {
    // Three cells of 4 x 4: red, green, blue; 32-bit compression.
    auto image = std::make_unique<ImageSurface>();
    image->SetCellGrid(3, 1);
    image->SetFlags(kImageSingleFrame);
    const uint32_t colours[] = {0xffff0000, 0xff00ff00, 0xff0000ff};
    std::vector<uint32_t> pixels(12 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // i % 12 is the column and dividing by 4 gives the cell: i = 17 is column 5, in the green
        // cell 1.
        pixels[i] = colours[i % 12 / 4];
    }
    image->SetPixels(true, pixels.data(), 12, 4);
    FillBackground(Color(0, 0, 0, 255));
    {
        Graphics g;
        g.SetBatching(true);
        // Each cell needs the texture region for itself, so a queued draw must not find another
        // cell's picture there. If all four were drawn from the final upload, cells 0 and 1 would
        // come out blue. Cell 2 comes twice, so that it is also needed again after others took its
        // place.
        for (int cell : {2, 0, 1, 2}) {
            g.DrawImage(image.get(), static_cast<float>(cell * 10), 10,
                        {static_cast<float>(cell * 4), 0, 4, 4});
        }
    }
    for (int cell = 0; cell < 3; ++cell) {
        EXPECT_TRUE(NearArgb(Pixel(cell * 10 + 1, 11), colours[cell], 0)) << cell;
    }
}

TEST_F(DeviceTest, DrawingIntoAnImageAndReadingItBack) {
    auto image = SolidImage(8, 8, 0xff00ff00);
    int version = image->Version();
    {
        // Drawing into an ordinary image turns it into a render target, and its present pixels
        // have to be carried over first.
        Graphics g(image.get());
        g.SetColor(Color(255, 0, 0, 255));
        g.FillRect(2, 2, 2, 2);
    }
    EXPECT_TRUE(image->IsRenderTarget());
    // The picture it had is under what was drawn.
    EXPECT_TRUE(NearArgb(PixelOf(image.get(), 0, 0), 0xff00ff00, 0));
    // The filled square covers 2 to 3 both ways, so (3, 3) is its last pixel.
    EXPECT_TRUE(NearArgb(PixelOf(image.get(), 3, 3), 0xffff0000, 0));
    EXPECT_GT(image->Version(), version);

    // Reading again without drawing keeps the version.
    version = image->Version();
    image->GetPixels();
    EXPECT_EQ(image->Version(), version);

    // The drawn picture is what gets drawn elsewhere.
    FillBackground(Color(0, 0, 0, 255));
    {
        Graphics g;
        g.DrawImage(image.get(), 10, 10);
    }
    // Screen (13, 13) is the image's (3, 3), inside the red square.
    EXPECT_TRUE(NearArgb(Pixel(13, 13), 0xffff0000, 0));
    EXPECT_TRUE(NearArgb(Pixel(10, 10), 0xff00ff00, 0));
}

TEST_F(DeviceTest, LoadingThreadDrawsIntoAnImage) {
    auto image = SolidImage(8, 8, 0xff000000);
    auto blue = SolidImage(2, 2, 0xff0000ff);
    std::atomic<bool> done{false};
    // The lambda works on this function's locals by reference, so the thread must be joined before
    // they go out of scope.
    std::thread loader([&] {
        {
            Graphics g(image.get());
            g.DrawImage(blue.get(), 4, 4);
        }
        // The read-back also runs on the loading thread, and done is set after it, so the main
        // thread keeps drawing through both steps.
        image->GetPixels();
        done = true;
    });
    // Joining comes after this loop so that both threads use the device at the same time.
    while (!done) {
        FillBackground(Color(0, 0, 0, 255));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    loader.join();
    EXPECT_TRUE(NearArgb(PixelOf(image.get(), 5, 5), 0xff0000ff, 0));
    EXPECT_TRUE(NearArgb(PixelOf(image.get(), 1, 1), 0xff000000, 0));
}

TEST_F(DeviceTest, CellsOfAnImageAreTexturesOfTheirOwn) {
    // Four even cells on a device without power-of-two rules: one texture per cell.
    auto image = TwoColours(32, 12, 16, 0xffff0000, 0xff00ff00);
    // The grid changes after the pixels were set, so PixelsChanged marks the textures as out of
    // date.
    image->SetCellGrid(4, 2);
    image->PixelsChanged();
    FillBackground(Color(0, 0, 0, 255));
    {
        Graphics g;
        g.DrawImage(image.get(), 0, 0);
    }
    // Four columns by two rows give eight textures of 8 x 6. The colours change at x = 16, on a
    // cell border, so the samples at 15 and 16 come from neighbouring textures.
    EXPECT_EQ(image->Textures().pieces.size(), 8u);
    EXPECT_TRUE(NearArgb(Pixel(2, 2), 0xffff0000, 0));
    EXPECT_TRUE(NearArgb(Pixel(15, 11), 0xffff0000, 0));
    EXPECT_TRUE(NearArgb(Pixel(16, 0), 0xff00ff00, 0));
    EXPECT_TRUE(NearArgb(Pixel(31, 11), 0xff00ff00, 0));
    EXPECT_TRUE(NearArgb(Pixel(32, 5), 0xff000000, 0));
}

TEST_F(DeviceTest, ChildHasItsOwnPicture) {
    auto parent = SolidImage(4, 4, 0xffff0000);
    std::unique_ptr<ImageSurface> child = parent->CreateChild();
    std::vector<uint32_t> blue(16, 0xff0000ff);
    child->SetPixels(true, blue.data(), 4, 4);
    FillBackground(Color(0, 0, 0, 255));
    {
        Graphics g;
        g.DrawImage(parent.get(), 0, 0);
        g.DrawImage(child.get(), 8, 0);
    }
    EXPECT_TRUE(NearArgb(Pixel(1, 1), 0xffff0000, 0));
    EXPECT_TRUE(NearArgb(Pixel(9, 1), 0xff0000ff, 0));
    // A child gives up its textures and keeps its pixels, although both copies are the same size;
    // a plain image drops its pixels on such a tie.
    child->Purge();
    EXPECT_TRUE(child->Textures().Empty());
    EXPECT_TRUE(child->HasPixels());
}

TEST_F(DeviceTest, PurgedImageSurvivesReleasingTheDevice) {
    auto image = SolidImage(64, 64, 0xff112233);
    {
        Graphics g;
        g.DrawImage(image.get(), 0, 0);
    }
    image->Purge();
    ASSERT_FALSE(image->HasPixels());
    // After the purge the textures hold the only copy, so releasing the device has to read them
    // back first.
    device->ReleaseDeviceResources();
    EXPECT_TRUE(image->HasPixels());
    EXPECT_EQ(PixelOf(image.get(), 5, 5), 0xff112233u);
}

TEST_F(DeviceTest, PurgeKeepsPixelsThatTheTexturesDoNotHoldYet) {
    auto image = SolidImage(8, 8, 0xff112233);
    {
        Graphics g;
        g.DrawImage(image.get(), 0, 0);
    }
    std::vector<uint32_t> red(64, 0xffff0000);
    image->SetPixels(true, red.data(), 8, 8);
    // The new red pixels have not been drawn, so the textures are stale. Dropping the pixels now,
    // as a purge does when the sizes are equal, would lose the red picture.
    image->Purge();
    EXPECT_TRUE(image->HasPixels()) << "its textures still hold the old picture";
    EXPECT_EQ(PixelOf(image.get(), 3, 3), 0xffff0000u);
}

TEST_F(DeviceTest, APurgedImageKeepsItsPictureThroughNewTextures) {
    // Dropped textures, and textures laid out again in another format, are made from the picture
    // the old ones held.
    for (bool newFormat : {false, true}) {
        // Both nibbles of each channel are equal in this colour (0x33, 0x77, 0xbb), so it survives
        // four bits a channel and one expected value serves both cases.
        auto image = SolidImage(16, 16, 0xff3377bb);
        {
            Graphics g;
            g.DrawImage(image.get(), 0, 0);
        }
        image->Purge();
        ASSERT_FALSE(image->HasPixels());
        if (newFormat) {
            image->SetFlags(kImageFormat4444);
        } else {
            device->DropTextures(*image);
        }
        FillBackground(Color(0, 0, 0, 255));
        {
            Graphics g;
            g.DrawImage(image.get(), 0, 0);
        }
        EXPECT_TRUE(NearArgb(Pixel(5, 5), 0xff3377bb, 2)) << (newFormat ? "new format" : "dropped");
    }
}

TEST_F(DeviceTest, ImagesNoFrameDrewLatelyGiveUpTheirTextures) {
    auto idle = SolidImage(16, 16, 0xff3377bb);
    auto busy = SolidImage(16, 16, 0xff22aa44);
    auto purged = SolidImage(16, 16, 0xff8844cc);
    {
        Graphics g;
        g.DrawImage(idle.get(), 0, 0);
        g.DrawImage(purged.get(), 40, 0);
    }
    purged->Purge();
    ASSERT_FALSE(purged->HasPixels());
    // These ten frames draw only busy, so the other two images have gone unused for longer than
    // the limit of 5 passed below.
    for (int frame = 0; frame < 10; ++frame) {
        device->BeginFrame();
        {
            Graphics g;
            g.DrawImage(busy.get(), 20, 0);
        }
        device->EndFrame();
    }
    // 1024 bytes is one 16 x 16 texture at four bytes a pixel, so of the three images just idle
    // was dropped.
    EXPECT_EQ(device->DropIdleTextures(5), 16u * 16u * 4u);
    EXPECT_TRUE(idle->Textures().Empty());
    EXPECT_FALSE(busy->Textures().Empty()) << "drawn in every frame";
    EXPECT_FALSE(purged->Textures().Empty()) << "its textures are its only copy";

    FillBackground(Color(0, 0, 0, 255));
    {
        Graphics g;
        g.DrawImage(idle.get(), 0, 0);
    }
    EXPECT_TRUE(NearArgb(Pixel(5, 5), 0xff3377bb, 2)) << "uploaded again from its system copy";
}

TEST_F(DeviceTest, PicturesFromAFileAreDecodedAgainWhenTheirTexturesWent) {
    auto image = SolidImage(16, 16, 0xff3377bb);
    int decodes = 0;
    // The source counts its calls in a local, which has to outlive the image's use of it.
    image->SetPictureSource([&decodes] {
        decodes += 1;
        auto data = std::make_unique<ImageData>(16, 16);
        std::fill(data->pixels.begin(), data->pixels.end(), 0xff3377bb);
        return data;
    });
    {
        Graphics g;
        g.DrawImage(image.get(), 0, 0);
    }
    // The image has been drawn, so its textures still hold the picture when the pixels go.
    ASSERT_GT(image->ReleasePixels(), 0u);
    for (int frame = 0; frame < 10; ++frame) {
        device->BeginFrame();
        device->EndFrame();
    }
    // Neither copy is kept, and the textures are not read back to keep one.
    EXPECT_EQ(device->DropIdleTextures(5), 16u * 16u * 4u);
    EXPECT_FALSE(image->HasPixels());
    EXPECT_EQ(decodes, 0);

    FillBackground(Color(0, 0, 0, 255));
    {
        Graphics g;
        g.DrawImage(image.get(), 0, 0);
    }
    // The draw finds neither pixels nor textures and decodes once to upload again.
    EXPECT_EQ(decodes, 1);
    EXPECT_TRUE(NearArgb(Pixel(5, 5), 0xff3377bb, 2)) << "uploaded again from its file";
}

} // namespace
} // namespace zintra
