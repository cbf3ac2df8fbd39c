/*
 * Checks the image classes' bookkeeping without starting a device: cell addressing, trimmed
 * frames, atlas pieces, children, compressed cells and the release and restoring of pixels.
 * Numbered writes each pixel's own coordinates into its colour, so an expected value tells which
 * pixel of the page was read. TwoFrames supplies the trimmed layout that the frame, ResolveFrame
 * and atlas tests share, made for a page of 28 x 10.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gfx/ImageAtlasPiece.h"
#include "gfx/ImageChild.h"
#include "gfx/ImageSurface.h"

namespace zintra {
namespace {

// A plain image whose pixel at (x, y) is 0xff000000 | y << 8 | x.
std::unique_ptr<ImageSurface> Numbered(int width, int height, int cols = 1, int rows = 1, int flags = 0) {
    auto image = std::make_unique<ImageSurface>();
    // The grid and flags are set before the pixels because SetPixels compresses a single-frame
    // image by them.
    image->SetCellGrid(cols, rows);
    image->SetFlags(flags);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The coordinates stay readable as long as both are below 256: pixel (26, 32) becomes
            // 0xff00201a.
            pixels[static_cast<size_t>(y) * width + x] = 0xff000000u | static_cast<uint32_t>(y) << 8 | x;
        }
    }
    image->SetPixels(false, pixels.data(), width, height);
    return image;
}

// Two trimmed frames of 20 x 10: frame 0 stores its part (5, 2, 8 x 6) at (0, 0) of the page, frame 1 its
// part (0, 0, 20 x 10) at (8, 0).
std::vector<ImageFrame> TwoFrames() {
    // Each frame lists its rectangle on the page, the offset of that part within the untrimmed
    // frame, and the untrimmed size.
    return {{0, 0, 8, 6, 5, 2, 20, 10}, {8, 0, 20, 10, 0, 0, 20, 10}};
}

TEST(Image, CellsAreAddressedOnTheGrid) {
    auto image = Numbered(100, 60, 4, 2);
    EXPECT_EQ(image->CellWidth(), 25);
    EXPECT_EQ(image->CellHeight(), 30);
    // Cells count along the rows, so cell 5 of a 4-column grid is column 1, row 1. CellRect takes
    // the column first, then the row.
    EXPECT_EQ(image->CellRectOf(5), (IRect{25, 30, 25, 30}));
    EXPECT_EQ(image->CellRect(3, 1), (IRect{75, 30, 25, 30}));
    EXPECT_EQ(image->NominalCellRectOf(2), (IRect{50, 0, 25, 30}));
    // Coordinates are relative to the cell: (25 + 1, 30 + 2) is page pixel (26, 32).
    EXPECT_EQ(image->GetPixel(1, 2, 5), 0xff000000u | 32u << 8 | 26u);
    // Outside the cell.
    EXPECT_EQ(image->GetPixel(25, 0, 0), 0u);
    EXPECT_EQ(image->GetPixel(-1, 0, 0), 0u);
}

TEST(Image, PropertiesAnswerSizesAndFrames) {
    auto image = Numbered(100, 60, 4, 2);
    image->SetName("button");
    EXPECT_EQ(image->GetProperty("name").ToString(), "button");
    EXPECT_EQ(image->GetProperty("cols").ToInt(), 4);
    EXPECT_EQ(image->GetProperty("rows").ToInt(), 2);
    EXPECT_EQ(image->GetProperty("frames").ToInt(), 8);
    EXPECT_EQ(image->GetProperty("frame_width").ToInt(), 25);
    EXPECT_EQ(image->GetProperty("frame_height").ToInt(), 30);
    EXPECT_EQ(image->GetProperty("colour").Type(), zintra::ValueType::Bool) << "unknown names read as false";
}

TEST(Image, FramesAnswerWithTheirUntrimmedSize) {
    auto image = Numbered(28, 10);
    image->SetFrameTable(TwoFrames());
    EXPECT_EQ(image->CellWidth(), 20);
    EXPECT_EQ(image->CellHeight(), 10);
    EXPECT_EQ(image->CellRectOf(1), (IRect{8, 0, 20, 10}));
    // The image's own grid is 1 x 1, yet column 1 finds frame 1, because the frame table takes the
    // grid's place.
    EXPECT_EQ(image->NominalCellRect(1, 0), (IRect{8, 0, 20, 10}));
    // Pixels of the untrimmed frame: inside the stored part, and outside it.
    EXPECT_EQ(image->GetPixel(5, 2, 0), 0xff000000u);
    // Taking off the offset (5, 2) gives stored pixel (7, 5), the last one of the 8 x 6 part.
    EXPECT_EQ(image->GetPixel(12, 7, 0), 0xff000000u | 5u << 8 | 7u);
    EXPECT_EQ(image->GetPixel(4, 2, 0), 0u);
    // 13 - 5 = 8 is one past the stored part. On the page that pixel belongs to frame 1, which
    // must not show through.
    EXPECT_EQ(image->GetPixel(13, 2, 0), 0u);
    // Frame 7 does not exist, and reading it gives 0.
    EXPECT_EQ(image->GetPixel(0, 0, 7), 0u);
}

TEST(Image, ResolveFrameWithoutFramesAddsTheCellOrigin) {
    auto image = Numbered(100, 60, 4, 2);
    float x = 10;
    float y = 20;
    std::optional<FRect> source;
    // An empty source asks for the whole cell and is filled in.
    EXPECT_EQ(image->ResolveFrame(5, x, y, source, nullptr), image.get());
    EXPECT_EQ(*source, (FRect{25, 30, 25, 30}));
    source = FRect{2, 3, 4, 5};
    image->ResolveFrame(5, x, y, source, nullptr);
    // A given source is relative to the cell: (25 + 2, 30 + 3), with its size kept.
    EXPECT_EQ(*source, (FRect{27, 33, 4, 5}));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
}

TEST(Image, ResolveFrameCutsToTheStoredPart) {
    auto image = Numbered(28, 10);
    image->SetFrameTable(TwoFrames());
    float x = 100;
    float y = 200;
    std::optional<FRect> source;
    ASSERT_EQ(image->ResolveFrame(0, x, y, source, nullptr), image.get());
    EXPECT_EQ(*source, (FRect{0, 0, 8, 6}));
    // The draw position moves by the trimmed margin (5, 2), so the stored part lands where it
    // would in the full frame.
    EXPECT_EQ(x, 105);
    EXPECT_EQ(y, 202);

    // A requested part overlapping the stored part's corner.
    x = 0;
    y = 0;
    source = FRect{10, 5, 10, 5};
    image->ResolveFrame(0, x, y, source, nullptr);
    // The stored part covers x 5 to 13 and y 2 to 8 of the frame, so the request starting at (10,
    // 5) overlaps it in 3 x 3. Less the offset (5, 2), that begins at (5, 3) on the page. The
    // overlap starts at the request's own corner, so x and y stay.
    EXPECT_EQ(*source, (FRect{5, 3, 3, 3}));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    // Nothing of the frame stored there.
    source = FRect{0, 0, 4, 2};
    // The request ends at x = 4 and y = 2, before the stored part begins, and the null result
    // tells the caller there is nothing to draw.
    EXPECT_EQ(image->ResolveFrame(0, x, y, source, nullptr), nullptr);
}

TEST(Image, ResolveFrameMovesTheMatrixToTheUntrimmedCentre) {
    auto image = Numbered(28, 10);
    image->SetFrameTable(TwoFrames());
    float x = 0;
    float y = 0;
    std::optional<FRect> source;
    Matrix4 matrix = Matrix4::RotationZ(3.14159265f);
    image->ResolveFrame(0, x, y, source, &matrix);
    // The stored part's centre (9, 5) lies (-1, 0) from the frame's centre (10, 5); turned half round, the
    // stored part's own centre lands at (1, 0).
    FPoint3 centre = matrix.Transform(0, 0);
    EXPECT_NEAR(centre.x, 1, 1e-4);
    EXPECT_NEAR(centre.y, 0, 1e-4);
    // With a matrix the shift goes into the matrix alone; moving x by 5 as well would count the
    // margin twice.
    EXPECT_EQ(x, 0);
}

TEST(Image, AtlasPiecesAnswerThroughThePage) {
    auto page = Numbered(28, 10);
    AtlasPieceRecord first{"first", 1, 1, 0, {TwoFrames()[0]}};
    AtlasPieceRecord second{"second", 1, 1, 0, {TwoFrames()[1]}};
    // The records are joined into one frame list on the page. Both were given 0 as their first
    // frame, and SetFrames renumbers the second to 1, after the first one's single frame.
    page->SetFrames({first, second});
    ASSERT_EQ(page->Frames().size(), 2u);
    EXPECT_TRUE(page->IsAtlasPage());
    EXPECT_EQ(page->AtlasPieces()[1].firstFrame, 1);

    // The piece refers to the page by plain pointer, so the page has to outlive it.
    ImageAtlasPiece piece(page.get(), page->AtlasPieces()[1], "images/atlas");
    EXPECT_EQ(piece.Name(), "second");
    EXPECT_EQ(piece.Path(), "images/atlas/second");
    EXPECT_EQ(piece.ImageWidth(), 20);
    EXPECT_EQ(piece.CellWidth(), 20);
    EXPECT_FALSE(piece.IsAtlasPage());
    EXPECT_EQ(piece.GetSurface(), page.get());
    EXPECT_EQ(piece.CellRectOf(0), (IRect{8, 0, 20, 10}));
    EXPECT_EQ(piece.CellRect(0, 0), (IRect{8, 0, 20, 10}));
    // The piece's cell 0 is the page's frame 1, which starts at x = 8, so (3, 4) reads page pixel
    // (11, 4).
    EXPECT_EQ(piece.GetPixel(3, 4, 0), 0xff000000u | 4u << 8 | 11u);
    float x = 0;
    float y = 0;
    std::optional<FRect> source;
    // The page is returned as the image to draw from, and the source is in page coordinates.
    EXPECT_EQ(piece.ResolveFrame(0, x, y, source, nullptr), page.get());
    EXPECT_EQ(*source, (FRect{8, 0, 20, 10}));
}

TEST(Image, ChildDrawsItsOwnPixelsInTheParentsFrames) {
    auto parent = Numbered(100, 60, 4, 2, kImageFormat8888);
    parent->SetName("gem");
    // An empty frame table leaves the cell grid in force, as the rectangle of cell 5 shows below.
    parent->SetFrameTable({});
    std::unique_ptr<ImageSurface> child = parent->CreateChild();
    EXPECT_EQ(child->Name(), "gem____CHILD");
    EXPECT_EQ(child->Width(), 100);
    EXPECT_EQ(child->Cols(), 4);
    EXPECT_EQ(child->Flags(), kImageFormat8888);
    EXPECT_EQ(child->CellRectOf(5), (IRect{25, 30, 25, 30}));
    float x = 0;
    float y = 0;
    std::optional<FRect> source;
    // Unlike an atlas piece, a child returns itself, because it has pixels of its own.
    EXPECT_EQ(child->ResolveFrame(5, x, y, source, nullptr), child.get());
    EXPECT_EQ(*source, (FRect{25, 30, 25, 30}));
    // Its own pixels start empty.
    EXPECT_EQ(child->GetPixel(0, 0, 5), 0u);
}

TEST(Image, SetPixelsPremultipliesAndBumpsTheVersion) {
    ImageSurface image;
    const uint32_t pixels[] = {0x80ff8040, 0x00ffffff, 0xff123456};
    image.SetPixels(true, pixels, 3, 1);
    int version = image.Version();
    const uint32_t* stored = image.GetPixels();
    ASSERT_NE(stored, nullptr);
    // Each colour is scaled by alpha 0x80 / 0xff: 0xff becomes 0x80, 0x80 becomes 0x40 and 0x40
    // becomes 0x20. A fully transparent pixel loses its colour, and an opaque one is unchanged.
    EXPECT_EQ(stored[0], 0x80804020u);
    EXPECT_EQ(stored[1], 0u);
    EXPECT_EQ(stored[2], 0xff123456u);
    EXPECT_TRUE(image.HasDirectPixels());
    image.PixelsChanged();
    EXPECT_EQ(image.Version(), version + 1);
    EXPECT_TRUE(image.TexturesStale());
}

TEST(Image, SingleFrameImagesKeepCellsCompressed) {
    auto image = Numbered(100, 60, 4, 2, kImageSingleFrame | kImagePalette | kImageFormat4444);
    EXPECT_EQ(image->CompressedCells().size(), 8u);
    EXPECT_EQ(image->CompressedCells()[0].form, CompressedCell::kFormPalette);
    EXPECT_FALSE(image->HasDirectPixels());
    // The picture exists only as compressed cells, so there is no pixel array to hand out and
    // callers must expect null.
    EXPECT_EQ(image->GetPixels(), nullptr);
    // Column 30 / 25 = 1 and row 40 / 30 = 1 give 1 * 4 + 1 = 5.
    EXPECT_EQ(image->CompressedCellAt(30, 40), 5);
    EXPECT_EQ(image->CompressedCellArea(5), (IRect{25, 30, 25, 30}));
    // Pixels come from the compressed cell, 4 bits a channel.
    EXPECT_EQ(image->GetPixel(1, 2, 5), 0xf0002010u);

    auto plain = Numbered(100, 60, 4, 2, kImageSingleFrame);
    EXPECT_EQ(plain->CompressedCells()[0].form, CompressedCell::kForm32);
    // Without a format flag the cell is kept in 32 bits and the exact colour returns.
    EXPECT_EQ(plain->GetPixel(1, 2, 5), 0xff000000u | 32u << 8 | 26u);
}

TEST(Image, ResizeDropsThePicture) {
    auto image = Numbered(10, 10);
    int version = image->Version();
    image->Resize(20, 5);
    EXPECT_EQ(image->Width(), 20);
    EXPECT_EQ(image->NominalWidth(), 20);
    EXPECT_FALSE(image->HasPixels());
    EXPECT_GT(image->Version(), version);
}

// A picture source that decodes the given picture (as a file would, never premultiplied) and counts
// its decodes.
ImageSurface::PictureSource CountingSource(std::vector<uint32_t> pixels, int width, int height, int& decodes) {
    // The pixels are copied into the closure, so it can decode any number of times after the
    // caller's vector is gone. The counter is held by reference and must outlive the source.
    return [pixels, width, height, &decodes] {
        decodes += 1;
        auto data = std::make_unique<ImageData>(width, height);
        data->pixels = pixels;
        return data;
    };
}

TEST(Image, PicturesFromAFileLetGoOfTheirPixelsAndDecodeThemAgain) {
    const std::vector<uint32_t> file = {0x80ff8040, 0xff123456};
    ImageSurface image;
    image.SetPixels(true, file.data(), 2, 1);
    int decodes = 0;
    image.SetPictureSource(CountingSource(file, 2, 1, decodes));
    const int version = image.Version();

    // Two pixels of four bytes are freed, and the return value reports those 8 bytes.
    EXPECT_EQ(image.ReleasePixels(), 2 * sizeof(uint32_t));
    EXPECT_FALSE(image.HasPixels());
    EXPECT_EQ(decodes, 0);
    // Wanted again: decoded once, premultiplied as on loading, the same version of the picture.
    EXPECT_EQ(image.GetPixel(0, 0, 0), 0x80804020u);
    EXPECT_EQ(image.GetPixel(1, 0, 0), 0xff123456u);
    EXPECT_EQ(decodes, 1);
    // Restoring the same picture is not a change, so whoever compares versions sees no new one.
    EXPECT_EQ(image.Version(), version);

    // Changed in place: the file no longer holds this picture, so the pixels stay.
    const_cast<uint32_t*>(image.GetPixels())[0] = 0xff00ff00;
    image.PixelsChanged();
    EXPECT_FALSE(image.CanDecodeAgain());
    // A return of 0 means that nothing was released.
    EXPECT_EQ(image.ReleasePixels(), 0u);
    EXPECT_EQ(image.GetPixel(0, 0, 0), 0xff00ff00u);
    EXPECT_EQ(decodes, 1);
}

TEST(Image, PicturesWithoutASourceOrWithAChangedFileKeepWhatTheyHave) {
    const std::vector<uint32_t> file = {0xff010203, 0xff040506};
    ImageSurface plain;
    plain.SetPixels(false, file.data(), 2, 1);
    EXPECT_EQ(plain.ReleasePixels(), 0u) << "no source";
    EXPECT_TRUE(plain.HasPixels());

    ImageSurface resized;
    resized.SetPixels(false, file.data(), 2, 1);
    int decodes = 0;
    resized.SetPictureSource(CountingSource(file, 2, 1, decodes));
    resized.Resize(4, 4);
    EXPECT_FALSE(resized.CanDecodeAgain()) << "a resize forgets the source";

    // The file now decodes to another size: the picture is not taken from it.
    ImageSurface changed;
    changed.SetPixels(false, file.data(), 2, 1);
    // The source yields 1 x 1 while the image is 2 x 1, and this mismatch is found only when the
    // pixels are wanted back.
    changed.SetPictureSource(CountingSource({0xffffffff}, 1, 1, decodes));
    ASSERT_GT(changed.ReleasePixels(), 0u);
    EXPECT_FALSE(changed.RestorePixels());
    // After the failed restore the source is no longer offered for decoding.
    EXPECT_FALSE(changed.CanDecodeAgain());
}

TEST(Image, RenderTargetWithoutSurfaceHasNoPixels) {
    // A null surface is accepted: the size and flags are set, but there is nothing to read back,
    // so GetPixels returns null.
    ImageSurface target(nullptr, 8, 8);
    EXPECT_TRUE(target.IsRenderTarget());
    EXPECT_EQ(target.Flags() & (kImageNoSplit | kImageRenderTarget), kImageNoSplit | kImageRenderTarget);
    EXPECT_FALSE(target.HasDirectPixels());
    EXPECT_EQ(target.GetPixels(), nullptr);
}

} // namespace
} // namespace zintra
