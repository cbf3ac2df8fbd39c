/*
 * Presents a run of a page's frames as an image of its own, turning piece-local frame numbers into
 * page ones: with a first frame of 10, frame 2 is the page's frame 12.
 */
#include "gfx/ImageAtlasPiece.h"

#include "gfx/ImageChild.h"

namespace zintra {

ImageAtlasPiece::ImageAtlasPiece(ImageSurface* page, const AtlasPieceRecord& piece,
                                 const std::string& pageFolder)
    : page_(page), firstFrame_(piece.firstFrame) {
    name_ = piece.name;
    // A slash is added only when a non-empty folder lacks one; an empty folder leaves the bare
    // name.
    path_ = pageFolder.empty() || pageFolder.back() == '/' ? pageFolder + piece.name
                                                           : pageFolder + "/" + piece.name;
    SetCellGrid(piece.cols, piece.rows);
    premultiplied_ = page->IsPremultiplied();
    // A piece without frames keeps the base class's zero sizes.
    if (!piece.frames.empty()) {
        width_ = nominalWidth_ = static_cast<int>(piece.frames[0].frameWidth);
        height_ = nominalHeight_ = static_cast<int>(piece.frames[0].frameHeight);
    }
}

// The untrimmed size of the first frame, as the page answers for its frames.
int ImageAtlasPiece::CellWidth() const {
    return width_;
}

int ImageAtlasPiece::CellHeight() const {
    return height_;
}

ImageSurface* ImageAtlasPiece::ResolveFrame(int frame, float& x, float& y, std::optional<FRect>& source,
                                            Matrix4* matrix) {
    return page_->ResolveFrame(frame + firstFrame_, x, y, source, matrix);
}

uint32_t ImageAtlasPiece::GetPixel(int x, int y, int frame) {
    return page_->GetPixel(x, y, frame + firstFrame_);
}

std::unique_ptr<ImageSurface> ImageAtlasPiece::CreateChild() {
    auto child = page_->CreateChild();
    // Makes the copy's column, row and frame counts those of this piece.
    child->SetCellGrid(cols_, rows_);
    return child;
}

IRect ImageAtlasPiece::CellRect(int col, int row) const {
    // Cells run row by row: with 4 columns and first frame 10, column 1 of row 2 is 2 * 4 + 10 + 1
    // = 19.
    return page_->CellRectOf(row * cols_ + firstFrame_ + col);
}

IRect ImageAtlasPiece::CellRectOf(int index) const {
    return page_->CellRectOf(index + firstFrame_);
}

} // namespace zintra
