#pragma once

#include "gfx/ImageSurface.h"

namespace zintra {

// An image of its parent's size with its own pixels and textures (a recoloured or drawn-over copy) that
// answers every frame and cell question as its parent does, so that it draws the parent's frames from
// its own picture. The parent must outlive it.
class ImageChild : public ImageSurface {
public:
    explicit ImageChild(ImageSurface* parent);

    ImageSurface* Parent() const { return parent_; }

    ImageSurface* ResolveFrame(int frame, float& x, float& y, std::optional<FRect>& source,
                               Matrix4* matrix) override;
    uint32_t GetPixel(int x, int y, int frame) override;
    IRect CellRect(int col, int row) const override { return parent_->CellRect(col, row); }
    IRect CellRectOf(int index) const override { return parent_->CellRectOf(index); }
    IRect NominalCellRect(int col, int row) const override { return parent_->NominalCellRect(col, row); }
    IRect NominalCellRectOf(int index) const override { return parent_->NominalCellRectOf(index); }
    // Only the textures go: the child's pixels are its only copy of what was drawn into it.
    void Purge() override;

private:
    ImageSurface* parent_;
};

} // namespace zintra
