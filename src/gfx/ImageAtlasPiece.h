#pragma once

#include "gfx/Image.h"
#include "gfx/ImageSurface.h"

namespace zintra {

// One picture of an atlas page, with no pixels of its own: every pixel, frame and cell question goes to
// the page with the piece's first frame index added. The page must outlive it.
class ImageAtlasPiece : public Image {
public:
    // The piece record must be one of the page's.
    ImageAtlasPiece(ImageSurface* page, const AtlasPieceRecord& piece, const std::string& pageFolder);

    ImageSurface* Page() const { return page_; }
    int FirstFrame() const { return firstFrame_; }

    int CellWidth() const override;
    int CellHeight() const override;
    int NominalCellWidth() const override { return CellWidth(); }
    int NominalCellHeight() const override { return CellHeight(); }
    int Flags() const override { return page_->Flags(); }
    ImageSurface* GetSurface() override { return page_; }
    ImageSurface* ResolveFrame(int frame, float& x, float& y, std::optional<FRect>& source,
                               Matrix4* matrix) override;
    uint32_t GetPixel(int x, int y, int frame) override;
    bool HasDirectPixels() const override { return page_->HasDirectPixels(); }
    std::unique_ptr<ImageSurface> CreateChild() override;
    IRect CellRect(int col, int row) const override;
    IRect CellRectOf(int index) const override;
    IRect NominalCellRect(int col, int row) const override { return CellRect(col, row); }
    IRect NominalCellRectOf(int index) const override { return CellRectOf(index); }

private:
    ImageSurface* page_;
    int firstFrame_;
};

} // namespace zintra
