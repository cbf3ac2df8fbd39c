// Drawing a dynamic widget's own image: the frame (or a crossfade of two frames), the colour with
// additive passes for values above 1, and the placement (mask, background blend, tessellation,
// transform, tiling or the plain rectangle).
#include "animation/DynamicWidget.h"

#include "core/Color.h"
#include "core/DrawMode.h"
#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "gfx/RenderDevice.h"
#include "gfx/SurfacePool.h"

#include <algorithm>
#include <optional>

namespace zintra {

namespace {

// The device behind the drawing target, or null when drawing goes nowhere a surface can be made.
RenderDevice* DeviceOf(const Graphics& g) {
    ImageRenderTarget* target = g.Target();
    ImageSurface* surface = target ? target->AsImageSurface() : nullptr;
    return surface ? surface->Device() : nullptr;
}

} // namespace

// A part with a null surface is the one sign of failure, so callers must test part.surface before
// drawing. The image is dereferenced without a check: Paint returns early without one, and
// DrawMasked is reached only when maskImage_ is set.
DynamicWidget::FramePart DynamicWidget::ResolveFramePart(Image* image, int frame,
                                                         const std::optional<FRect>& within) {
    FramePart part;
    std::optional<FRect> source = within;
    float x = 0.0f;
    float y = 0.0f;
    ImageSurface* surface = image->ResolveFrame(frame, x, y, source, nullptr);
    // An empty source is refused here because PartMatrix later divides by the source's width and
    // height.
    if (!surface || !source || source->IsEmpty()) {
        return part;
    }
    part.surface = surface;
    part.source = *source;
    part.offsetX = x;
    part.offsetY = y;
    part.frameWidth = static_cast<float>(image->CellWidth());
    part.frameHeight = static_cast<float>(image->CellHeight());
    return part;
}

void DynamicWidget::Paint(Graphics& g) {
    if (!image_ || opacity_ <= 0.0f) {
        return;
    }
    // Clip, draw mode, culling, wrap and shader are set on a copy, so the caller's graphics keeps
    // its own state for whatever it draws next.
    Graphics ig = g;
    if (!clippingRecursion_) {
        float clip[4];
        LocalClipRect(clip);
        // LocalClipRect gives two corners while ClipRect takes a size: corners (10, 5) and (50,
        // 25) become a 40 x 20 rectangle at (10, 5).
        ig.ClipRect(clip[0], clip[1], clip[2] - clip[0], clip[3] - clip[1]);
    }
    ig.SetDrawMode(static_cast<zintra::DrawMode>(drawMode_));
    ig.SetCulling(cull_);
    ig.SetTextureWrap(tileTexture_);
    if (shader_) {
        for (const auto& [name, value] : shaderConstants_) {
            shader_->SetConstant(name, *value);
        }
        ig.SetShader(shader_.get());
    }

    ImageSurface* blend = nullptr;
    FramePart part;
    // A source frame the image does not have, such as after a change to an image with fewer
    // frames, turns the fade off and the current frame is drawn alone.
    bool crossfading = crossfadeWeight_ > 0.0f && crossfadeSource_ < FrameCount();
    if (crossfading && crossfadeWeight_ >= 1.0f) {
        // At full weight the source frame is all that shows, so no pooled surface is taken.
        part = ResolveFramePart(image_, crossfadeSource_);
    } else if (crossfading && (blend = BlendCrossfade(ig)) != nullptr) {
        float w = static_cast<float>(image_->CellWidth());
        float h = static_cast<float>(image_->CellHeight());
        // The blend already holds a whole cell with the trim offsets applied, so the part starts
        // at 0, 0 and covers the full cell.
        part = FramePart{blend, FRect{0.0f, 0.0f, w, h}, 0.0f, 0.0f, w, h};
    } else {
        // Also the fallback when no blend surface could be made: the current frame then appears at
        // full strength.
        part = ResolveFramePart(image_, imageTrack_.frame);
    }
    if (part.surface) {
        DrawInColorPasses(ig, [&](Graphics& pass) { PlaceFrame(pass, part); });
    }
    if (blend) {
        // The surface goes back to the pool, so nothing may still wait to be drawn from it.
        ig.FlushBatch();
        DeviceOf(ig)->LayerPool().Return(blend);
    }
}

// The surface comes from the device's layer pool and still belongs to it; Paint has to return it
// once the frame is drawn.
ImageSurface* DynamicWidget::BlendCrossfade(Graphics& g) {
    RenderDevice* device = DeviceOf(g);
    int width = image_->CellWidth();
    int height = image_->CellHeight();
    if (!device || width <= 0 || height <= 0) {
        return nullptr;
    }
    ImageSurface* blend = device->LayerPool().Take(width, height);
    if (!blend) {
        return nullptr;
    }
    Graphics bg(blend);
    bg.SetColorizeImages(true);
    const std::pair<int, float> layers[] = {{crossfadeSource_, crossfadeWeight_},
                                            {imageTrack_.frame, 1.0f - crossfadeWeight_}};
    for (const auto& [frame, weight] : layers) {
        FramePart part = ResolveFramePart(image_, frame);
        if (part.surface) {
            // The weight becomes a rounded alpha: 0.25 gives 64 for the source frame, and the
            // remaining 0.75 gives 191 for the current one.
            bg.SetColor(Color(255, 255, 255, std::clamp(static_cast<int>(weight * 255.0f + 0.5f), 0, 255)));
            bg.DrawImage(part.surface, part.offsetX, part.offsetY, part.source);
        }
    }
    // The batched draws must reach the surface before Paint uses it as a source image.
    bg.FlushBatch();
    return blend;
}

void DynamicWidget::DrawInColorPasses(Graphics& g, const std::function<void(Graphics&)>& draw) {
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    float alpha = 1.0f;
    if (colorRecursion_ == ColorRecursion::None) {
        // Opacity scales red, green and blue as well as alpha, so white at opacity 0.5 becomes 0.5
        // in all four channels. An opacity above 1 can therefore start the additive passes too.
        red = red_ * opacity_;
        green = green_ * opacity_;
        blue = blue_ * opacity_;
        alpha = alpha_ * opacity_;
    }
    auto drawPass = [&] {
        g.SetColor(Color::FromFloats(red, green, blue, alpha));
        g.SetColorizeImages(red < 1.0f || green < 1.0f || blue < 1.0f || alpha < 1.0f);
        draw(g);
    };
    if (red <= 1.0f && green <= 1.0f && blue <= 1.0f) {
        drawPass();
        return;
    }
    // Brighter than the picture: each pass adds what is left above 1, without adding coverage.
    zintra::DrawMode previous = g.GetDrawMode();
    g.SetDrawMode(DrawMode::Additive);
    for (;;) {
        // Decided before the subtraction, so a channel at exactly 1 needs no further pass. Red 2.5
        // is drawn with 2.5, 1.5 and 0.5 left, three passes in all; channels used up earlier go
        // below zero meanwhile.
        bool more = red > 1.0f || green > 1.0f || blue > 1.0f;
        drawPass();
        if (!more) {
            break;
        }
        red -= 1.0f;
        green -= 1.0f;
        blue -= 1.0f;
        alpha = 0.0f;
    }
    g.SetDrawMode(previous);
}

Matrix4 DynamicWidget::PartMatrix(const FramePart& part, const FRect& dest) {
    // A corner of the source, relative to the source centre, is scaled to the widget, moved to its
    // place relative to the widget centre and carried through the transform.
    float cx = static_cast<float>(width_) * 0.5f;
    float cy = static_cast<float>(height_) * 0.5f;
    float scaleX = dest.width / part.source.width;
    float scaleY = dest.height / part.source.height;
    // Row vectors apply the left factor first, so scaling happens about the source centre before
    // the move. For a 100 x 60 widget, a 20 x 10 source and a 40 x 20 destination at (10, 0), the
    // scale is 2 and the move is (-20, -20).
    Matrix4 m = Matrix4::Scaling(scaleX, scaleY, 1.0f) *
                Matrix4::Translation(dest.x + dest.width * 0.5f - cx, dest.y + dest.height * 0.5f - cy);
    return HasTransform() ? m * matrix_ : m;
}

void DynamicWidget::PlaceFrame(Graphics& g, const FramePart& part) {
    float scaleX = part.frameWidth > 0.0f ? static_cast<float>(width_) / part.frameWidth : 1.0f;
    float scaleY = part.frameHeight > 0.0f ? static_cast<float>(height_) / part.frameHeight : 1.0f;
    // Trim offset and stored size grow with the widget: a 50-pixel cell shown 100 wide puts a part
    // at offset 5, width 20, at 10 with width 40.
    FRect dest{part.offsetX * scaleX, part.offsetY * scaleY, part.source.width * scaleX,
               part.source.height * scaleY};
    // Under transform recursion the subtree is already drawn in transformed space, so applying the
    // matrix again here would double it.
    bool transformed = !transformRecursion_ && HasTransform();
    float cx = static_cast<float>(width_) * 0.5f;
    float cy = static_cast<float>(height_) * 0.5f;
    // The first matching case wins: a mask takes precedence over a shader blend, then
    // tessellation, transform and tiling.
    if (maskImage_) {
        DrawMasked(g, part, dest);
    } else if (IsShaderBlendMode(g.GetDrawMode())) {
        Graphics blended = g;
        if (transformed) {
            float tx = g.TranslateX() + cx;
            float ty = g.TranslateY() + cy;
            // matrix_ works about the widget centre but this transform acts on translated
            // coordinates, so the centre is moved to the origin and back. It is set on a copy
            // because g is reused by later colour passes.
            blended.Transform(Matrix4::Translation(-tx, -ty) * matrix_ * Matrix4::Translation(tx, ty));
        }
        DrawRect(blended, part, dest);
    } else if (tesselate_ && (tesselateColumns_ > 1 || tesselateRows_ > 1)) {
        g.DrawImageTessellated(part.surface, PartMatrix(part, dest), cx, cy, part.source, tesselateColumns_,
                               tesselateRows_);
    } else if (transformed) {
        g.DrawImageTransformed(part.surface, PartMatrix(part, dest), cx, cy, part.source);
    } else if (tileTexture_) {
        DrawTiled(g, part);
    } else {
        DrawRect(g, part, dest);
    }
}

void DynamicWidget::DrawRect(Graphics& g, const FramePart& part, const FRect& dest) {
    if (dest.width == part.source.width && dest.height == part.source.height) {
        g.DrawImage(part.surface, dest.x, dest.y, part.source);
    } else {
        g.DrawImageScaled(part.surface, dest, part.source);
    }
}

void DynamicWidget::DrawTiled(Graphics& g, const FramePart& part) {
    float areaWidth = static_cast<float>(width_) * scaleX_;
    float areaHeight = static_cast<float>(height_) * scaleY_;
    // A cell without width or height would keep the loops below from ever advancing.
    if (!(areaWidth > 0.0f && areaHeight > 0.0f) || part.frameWidth <= 0.0f || part.frameHeight <= 0.0f) {
        return;
    }
    Graphics tiles = g;
    tiles.ClipRect(0.0f, 0.0f, areaWidth, areaHeight);
    // Steps use the untrimmed cell size, so trimmed frames keep their gaps. A 100 x 40 area with
    // 32 x 32 cells takes four columns and two rows, the last ones cut by the clip.
    for (float y = 0.0f; y < areaHeight; y += part.frameHeight) {
        for (float x = 0.0f; x < areaWidth; x += part.frameWidth) {
            tiles.DrawImage(part.surface, x + part.offsetX, y + part.offsetY, part.source);
        }
    }
}

void DynamicWidget::DrawMasked(Graphics& g, const FramePart& part, const FRect& dest) {
    std::optional<FRect> within;
    if (useMaskRect_) {
        within = FRect{maskRect_[0], maskRect_[1], maskRect_[2], maskRect_[3]};
    }
    FramePart mask = ResolveFramePart(maskImage_, maskTrack_.frame, within);
    // When the mask frame cannot be resolved nothing is drawn, rather than the image unmasked.
    if (!mask.surface || part.frameWidth <= 0.0f || part.frameHeight <= 0.0f) {
        return;
    }
    // The mask covers the whole frame; the stored part of a trimmed frame takes its share of it.
    float unitX = mask.source.width / part.frameWidth;
    float unitY = mask.source.height / part.frameHeight;
    // With a 100-wide frame and a 50-wide mask each frame pixel spans 0.5 mask pixels, so a part
    // at offset 20, width 60, reads the mask from 10 over a width of 30.
    FRect maskSource{mask.source.x + part.offsetX * unitX, mask.source.y + part.offsetY * unitY,
                     part.source.width * unitX, part.source.height * unitY};
    g.DrawImageWithSecondImage(part.surface, dest.x, dest.y, part.source, mask.surface, maskSource);
}

} // namespace zintra
