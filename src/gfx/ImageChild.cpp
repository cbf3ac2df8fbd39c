/*
 * Builds an image that takes its frame layout from a parent but keeps separate pixels, so frame
 * lookups go through the parent and end at this surface.
 */
#include "gfx/ImageChild.h"

#include "gfx/RenderDevice.h"

namespace zintra {

ImageChild::ImageChild(ImageSurface* parent) : parent_(parent) {
    // Copied first, so that the name and flags set below have the last word.
    parent->CopyAttributesTo(*this);
    name_ = parent->Name() + "____CHILD";
    // Compressed cells are the parent's storage form; the child keeps a plain array.
    flags_ &= ~(kImageSingleFrame | kImagePalette | kImageTexturesValid);
    Resize(parent->Width(), parent->Height());
    frames_ = parent->Frames();
}

ImageSurface* ImageChild::ResolveFrame(int frame, float& x, float& y, std::optional<FRect>& source,
                                       Matrix4* matrix) {
    // The parent adjusts position, source and matrix; its surface serves only as the null test.
    return parent_->ResolveFrame(frame, x, y, source, matrix) != nullptr ? this : nullptr;
}

uint32_t ImageChild::GetPixel(int x, int y, int frame) {
    return ImageSurface::GetPixel(x, y, frame);
}

void ImageChild::Purge() {
    if (device_ != nullptr) {
        device_->DropTextures(*this);
    }
}

} // namespace zintra
