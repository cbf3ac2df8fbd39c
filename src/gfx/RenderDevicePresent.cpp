// Presenting the draw buffer into the window, the cursor drawn over it, and copies of the frame.
#include "gfx/RenderDevice.h"

#include <algorithm>
#include <cmath>

#include "gfx/Graphics.h"
#include "gfx/ImageCodecs.h"
#include "gfx/ImageSurface.h"
#include "platform/GlDevice.h"
#include "platform/SystemCursor.h"

namespace zintra {

// Returns null until the device is ready. The lock is held for the whole copy, and because it is
// recursive the drawing calls made here can take it again. Replace mode makes the new surface take
// over the draw buffer's pixels instead of blending them onto whatever it starts with.
std::unique_ptr<ImageSurface> RenderDevice::CopyDrawBuffer() {
    DeviceLock lock(*this);
    if (!ready_) {
        return nullptr;
    }
    auto copy = std::make_unique<ImageSurface>(this, config_.logicalWidth, config_.logicalHeight);
    copy->SetName("draw buffer copy");
    Graphics graphics(copy.get());
    graphics.SetDrawMode(DrawMode::Replace);
    graphics.DrawImage(drawBuffer_.get(), 0, 0);
    return copy;
}

// On failure argb, width and height are left untouched. Both size pointers are dereferenced
// unchecked, so they must not be null. The pixels are copied out while the lock is held, so the
// result stays valid when the draw buffer changes later; a 1024 by 768 buffer gives 786432 values.
bool RenderDevice::ReadDrawBuffer(std::vector<uint32_t>& argb, int* width, int* height) {
    DeviceLock lock(*this);
    if (!ready_) {
        return false;
    }
    const uint32_t* pixels = drawBuffer_->GetPixels();
    if (pixels == nullptr) {
        return false;
    }
    *width = drawBuffer_->Width();
    *height = drawBuffer_->Height();
    argb.assign(pixels, pixels + static_cast<size_t>(*width) * *height);
    return true;
}

// The lock is taken only inside ReadDrawBuffer, so encoding and writing the file work on a private
// copy and do not hold up drawing. When the read fails, no file is written.
bool RenderDevice::SaveScreenshot(const std::string& path) {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    return ReadDrawBuffer(pixels, &width, &height) && WritePng(path, pixels.data(), width, height);
}

void RenderDevice::WindowResized() {
    DeviceLock lock(*this);
    if (!ready_) {
        return;
    }
    int width = 0;
    int height = 0;
    gl_->GetDrawableSize(&width, &height);
    backBuffer_->MakeExternal(width, height);
    if (currentTarget_ == backBuffer_.get()) {
        currentTarget_ = nullptr;
    }
    geometry_ =
        ComputePresentation(config_.logicalWidth, config_.logicalHeight, width, height, config_.stretch);
    // Without a frame known to be in the window, Present cannot take its partial path, so the next
    // one fills the resized window completely.
    windowHoldsFrame_ = false;
}

// Takes off the offset of the presentation rectangle, then scales back. With a rectangle at x 100,
// 2048 wide, and a source 1024 wide, window x 1124 becomes (1124 - 100) * 1024 / 2048 = 512. With
// an empty rectangle the point comes back unchanged, which also avoids dividing by zero.
FPoint RenderDevice::WindowToLogical(float x, float y) const {
    const IRect& p = geometry_.present;
    if (p.width <= 0 || p.height <= 0) {
        return {x, y};
    }
    return {(x - p.x) * geometry_.source.width / p.width, (y - p.y) * geometry_.source.height / p.height};
}

bool RenderDevice::MakeCursorCopy() {
    auto copy = std::make_unique<ImageSurface>(this, config_.logicalWidth, config_.logicalHeight);
    copy->SetName("cursor copy");
    // The member is set only after the upload succeeds, so a non-null cursorCopy_ has been on the
    // device. After a failure it stays null and the next Present that needs it tries again.
    if (!UploadImage(*copy)) {
        return false;
    }
    cursorCopy_ = std::move(copy);
    return true;
}

// An image wins over a widget when both are set. The translation for a widget is not undone, so
// the caller must not reuse the Graphics for anything placed in frame coordinates.
void RenderDevice::DrawCursor(Graphics& graphics) {
    graphics.SetDrawMode(DrawMode::Normal);
    if (cursorImage_ != nullptr) {
        graphics.DrawImage(cursorImage_, cursorDrawn_.x - hotSpot_.x, cursorDrawn_.y - hotSpot_.y);
    } else if (cursorWidget_) {
        graphics.Translate(cursorDrawn_.x, cursorDrawn_.y);
        cursorWidget_(graphics);
    }
}

std::optional<IRect> RenderDevice::CursorArea() const {
    if (cursorImage_ == nullptr) {
        return std::nullopt; // a widget may draw anywhere
    }
    // Floor keeps a negative or fractional position from rounding inwards, and the extra pixel
    // covers the far edge. A 32 pixel wide image at 89.5 ends at 121.5; left is 89 and the width
    // 33, so the area reaches 122.
    int left = static_cast<int>(std::floor(cursorDrawn_.x - hotSpot_.x));
    int top = static_cast<int>(std::floor(cursorDrawn_.y - hotSpot_.y));
    return IntersectRects({left, top, cursorImage_->Width() + 1, cursorImage_->Height() + 1},
                          {0, 0, config_.logicalWidth, config_.logicalHeight});
}

void RenderDevice::Present() {
    DeviceLock lock(*this);
    if (!ready_ || (!config_.windowed && presentationSuspended_)) {
        return;
    }
    bool drawSoftwareCursor = softwareCursor_ && (cursorImage_ != nullptr || cursorWidget_);
    // Most cursors are the system's: the copy a drawn cursor goes onto is made when first needed,
    // and the present that makes it is whole.
    const bool newCursorCopy = drawSoftwareCursor && !cursorCopy_;
    if (newCursorCopy) {
        // If the copy cannot be made, this present still goes ahead, showing the draw buffer
        // without a cursor.
        drawSoftwareCursor = MakeCursorCopy();
    }
    std::optional<IRect> cursorArea;
    if (drawSoftwareCursor) {
        // The position is read once here because another thread may move it; CursorArea and
        // DrawCursor then agree on the place within this present.
        cursorDrawn_ = {static_cast<float>(cursorX_.load()), static_cast<float>(cursorY_.load())};
        cursorArea = CursorArea();
    }
    // The cursor goes onto a copy in logical pixels, so it is scaled with the frame.
    ImageSurface* source = drawSoftwareCursor ? cursorCopy_.get() : drawBuffer_.get();
    const IRect whole{0, 0, source->Width(), source->Height()};
    // A window that keeps its picture gets only what changed since the last present (the cursor's
    // old and new places among it), when the frame maps onto it in whole pixels.
    const IRect& p = geometry_.present;
    // For a 1024 by 768 frame, a 2048 by 1536 rectangle gives scale 2 and passes the test below. A
    // 1536 by 1152 one gives scale 1, fails since 1536 is not 1024, and the frame is presented
    // whole.
    const int scale = source->Width() > 0 ? p.width / source->Width() : 0;
    const bool wholeScale =
        scale >= 1 && p.width == scale * source->Width() && p.height == scale * source->Height();
    const bool partial = gl_->WindowKeepsPicture() && windowHoldsFrame_ && !unpresentedWhole_ && wholeScale &&
                         cursorOnWindowKnown_ && !newCursorCopy && (!drawSoftwareCursor || cursorArea);
    std::vector<IRect> parts{whole};
    if (partial) {
        // The cursor's last place has to be repainted even if the frame did not change there, or
        // the old cursor would stay in the window.
        unpresented_.push_back(cursorOnWindow_);
        if (cursorArea) {
            unpresented_.push_back(*cursorArea);
        }
        parts = MergeDamage(std::move(unpresented_), FrameRecorder::kMaxDamageRects);
    }
    if (drawSoftwareCursor) {
        // Only these parts of the copy are refreshed, and only these are blitted, so stale pixels
        // elsewhere in it never reach the window. A new Graphics for each part keeps the clip and
        // a widget's translation from carrying over.
        for (const IRect& r : parts) {
            Graphics graphics(cursorCopy_.get());
            graphics.SetClipRect(static_cast<float>(r.x), static_cast<float>(r.y),
                                 static_cast<float>(r.width), static_cast<float>(r.height));
            graphics.SetDrawMode(DrawMode::Replace);
            graphics.DrawImage(drawBuffer_.get(), 0, 0);
            DrawCursor(graphics);
        }
    }
    std::vector<IRect> shown;
    if (partial) {
        for (const IRect& r : parts) {
            // With scale 2 and the presentation rectangle at (100, 0), a 30 by 40 part at (10, 20)
            // lands at (120, 40), sized 60 by 80.
            IRect to{p.x + r.x * scale, p.y + r.y * scale, r.width * scale, r.height * scale};
            gl_->BlitToWindow(source->DeviceData(), r, to, backBuffer_->Height());
            shown.push_back(to);
        }
        currentTarget_ = nullptr;
    } else {
        // The bars around the picture are not covered by the blit, so the back buffer is cleared
        // first.
        if (geometry_.rectDiffers) {
            backBuffer_->ClearRect({0, 0, backBuffer_->Width(), backBuffer_->Height()});
        }
        // The source replaces what is under the presentation rectangle: a framebuffer copy, scaled when
        // needed.
        if (source->DeviceData().framebuffer != 0 || UploadImage(*source)) {
            gl_->BlitToWindow(source->DeviceData(), whole, p, backBuffer_->Height());
            currentTarget_ = nullptr;
            windowHoldsFrame_ = true;
        }
        shown.push_back({0, 0, backBuffer_->Width(), backBuffer_->Height()});
    }
    cursorOnWindow_ = drawSoftwareCursor && cursorArea ? *cursorArea : IRect{};
    // A widget may have drawn anywhere, so its old place cannot be repainted by area; the next
    // present is then whole.
    cursorOnWindowKnown_ = !drawSoftwareCursor || cursorArea.has_value();
    // The partial path has moved from this list, so clearing it also puts it back into a known
    // state for the next frame's damage.
    unpresented_.clear();
    unpresentedWhole_ = false;
    // What the window holds now is read back afresh when asked for.
    backBuffer_->MarkModified();
    sceneBegun_ = false;
    gl_->PresentWindow(shown, backBuffer_->Height());
}

// Has to run after each change to softwareCursor_, cursorImage_ or cursorWidget_, since
// DrawsCursor reads only the cached atomic.
void RenderDevice::NoteCursor() {
    drawsCursor_ = softwareCursor_ && (cursorImage_ != nullptr || static_cast<bool>(cursorWidget_));
}

void RenderDevice::PresentWholeFrameNext() {
    DeviceLock lock(*this);
    unpresentedWhole_ = true;
}

bool RenderDevice::SetCursorImage(ImageSurface* image, bool* softwareOn) {
    DeviceLock lock(*this);
    if (image == cursorImage_ && image != nullptr) {
        if (softwareOn != nullptr) {
            *softwareOn = softwareCursor_;
        }
        return softwareCursor_;
    }
    if (image == nullptr) {
        if (softwareOn != nullptr) {
            *softwareOn = softwareCursor_;
        }
        softwareCursor_ = false;
        cursorImage_ = nullptr;
        NoteCursor();
        return true;
    }
    cursorImage_ = image;
    std::optional<FPoint> hotSpot = hotSpotLookup_ ? hotSpotLookup_(image->Name()) : std::nullopt;
    // A configured hot spot selects the system cursor; without one, the image is drawn into the
    // frame by Present.
    if (hotSpot) {
        hotSpot_ = *hotSpot;
        softwareCursor_ = false;
        // The reference is to the map's own entry, so a cursor is created once per image and
        // reused. If the pixels cannot be had, the entry stays null.
        void*& cursor = systemCursors_[image];
        if (cursor == nullptr) {
            // The system wants straight alpha; images are kept premultiplied.
            const uint32_t* pixels = image->GetPixels();
            if (pixels != nullptr) {
                std::vector<uint32_t> straight(pixels, pixels + static_cast<size_t>(image->Width()) *
                                                                    image->Height());
                if (image->IsPremultiplied()) {
                    for (uint32_t& p : straight) {
                        uint32_t a = p >> 24;
                        // Alpha 0 would divide by zero, and at 255 straight and premultiplied
                        // values are equal, so both are left alone.
                        if (a != 0 && a != 255) {
                            // At alpha 128 a stored 64 becomes 64 * 255 / 128 = 127. A channel
                            // larger than its alpha would pass 255 and spill into its neighbour,
                            // hence the limit.
                            auto un = [a](uint32_t c) { return std::min<uint32_t>(255, c * 255 / a); };
                            p = (a << 24) | (un((p >> 16) & 0xff) << 16) | (un((p >> 8) & 0xff) << 8) |
                                un(p & 0xff);
                        }
                    }
                }
                cursor = CreateSystemCursor(straight.data(), image->Width(), image->Height(),
                                            static_cast<int>(hotSpot_.x), static_cast<int>(hotSpot_.y));
            }
        }
        SetSystemCursor(cursor);
        NoteCursor();
        if (softwareOn != nullptr) {
            *softwareOn = false;
        }
        return false;
    }
    // The centre stands in for a missing hot spot, in whole pixels: a 33 pixel wide image gets 16.
    hotSpot_ = {static_cast<float>(image->Width() / 2), static_cast<float>(image->Height() / 2)};
    softwareCursor_ = true;
    NoteCursor();
    Present();
    if (softwareOn != nullptr) {
        *softwareOn = true;
    }
    return true;
}

void RenderDevice::SetCursorWidget(std::function<void(Graphics&)> drawCursor) {
    DeviceLock lock(*this);
    cursorWidget_ = std::move(drawCursor);
    softwareCursor_ = static_cast<bool>(cursorWidget_);
    NoteCursor();
    // Presenting at once shows the new widget, or the frame without it, before anything else is
    // drawn.
    Present();
}

void RenderDevice::SetCursorPosition(int x, int y) {
    // The position is stored without the device lock, and Present picks it up under the lock. A
    // system cursor needs no new frame to move.
    cursorX_ = x;
    cursorY_ = y;
    if (softwareCursor_) {
        Present();
    }
}

} // namespace zintra
