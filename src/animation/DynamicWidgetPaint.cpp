// Drawing a dynamic widget's subtree: recursive clip, colour and transform, the post-render tint and
// the render cache.
#include "animation/DynamicWidget.h"

#include "core/Color.h"
#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "gfx/RenderDevice.h"
#include "gfx/SurfacePool.h"

namespace zintra {

void DynamicWidget::PaintTree(FlagPair& flags, Graphics& g) {
    if (clippingRecursion_) {
        float clip[4];
        LocalClipRect(clip);
        g.ClipRect(clip[0], clip[1], clip[2] - clip[0], clip[3] - clip[1]);
    }
    if (colorRecursion_ == ColorRecursion::Inherit) {
        if (opacity_ <= 0.0f) {
            return;
        }
        g.MultiplyModulation(
            Color::FromFloats(opacity_ * red_, opacity_ * green_, opacity_ * blue_, opacity_ * alpha_));
    }
    if (transformRecursion_ && HasTransform()) {
        // About the point where the widget centre lands in the current translation.
        float cx = g.TranslateX() + static_cast<float>(width_) * 0.5f;
        float cy = g.TranslateY() + static_cast<float>(height_) * 0.5f;
        g.Transform(Matrix4::Translation(-cx, -cy) * matrix_ * Matrix4::Translation(cx, cy));
    }
    if (cache_ && (flags.Selected() & kWidgetFlagDraw)) {
        PaintTreeCached(flags, g);
        return;
    }
    if (colorRecursion_ == ColorRecursion::PostRender) {
        if (opacity_ <= 0.0f) {
            return;
        }
        if (PaintTreeTinted(flags, g)) {
            return;
        }
    }
    Widget::PaintTree(flags, g);
}

void DynamicWidget::SetCache(bool enable, bool immediate, bool followTranslation) {
    if (!enable) {
        cache_.reset();
        Invalidate();
        return;
    }
    cache_ = std::make_unique<RenderCache>();
    cache_->followTranslation = followTranslation;
    cache_->countdown = immediate ? 1 : 30;
}

void DynamicWidget::Invalidate() {
    if (cache_) {
        cache_->countdown = 30;
    }
    Widget::Invalidate();
}

void DynamicWidget::DrawTargetSized(Graphics& g, ImageSurface* image, float dx, float dy) {
    Graphics out = g;
    out.Translate(-out.TranslateX(), -out.TranslateY());
    if (colorRecursion_ == ColorRecursion::PostRender) {
        out.SetColor(
            Color::FromFloats(opacity_ * red_, opacity_ * green_, opacity_ * blue_, opacity_ * alpha_));
        out.SetColorizeImages(true);
    }
    out.DrawImage(image, dx, dy,
                  FRect{0.0f, 0.0f, static_cast<float>(image->Width()), static_cast<float>(image->Height())});
    out.FlushBatch();
}

void DynamicWidget::PaintTreeCached(FlagPair& flags, Graphics& g) {
    if (colorRecursion_ == ColorRecursion::PostRender && opacity_ <= 0.0f) {
        return;
    }
    RenderCache& cache = *cache_;
    float tx = g.TranslateX();
    float ty = g.TranslateY();
    if (!cache.placed) {
        // The first draw takes its place as it is, so an immediate cache draws at once.
        cache.placed = true;
        cache.savedX = tx;
        cache.savedY = ty;
    } else if (cache.followTranslation && (tx != cache.savedX || ty != cache.savedY)) {
        cache.countdown = 30;
        cache.savedX = tx;
        cache.savedY = ty;
    }
    bool render = !cache.drawn && cache.countdown == 0;
    if (cache.countdown > 0) {
        --cache.countdown;
        if (cache.countdown > 0) {
            // Waiting for the subtree to settle: the old picture, or the live subtree before the first.
            if (cache.drawn) {
                DrawTargetSized(g, cache.texture.get(), tx - cache.renderedX, ty - cache.renderedY);
            } else if (colorRecursion_ != ColorRecursion::PostRender || !PaintTreeTinted(flags, g)) {
                Widget::PaintTree(flags, g);
            }
            return;
        }
        render = true;
    }
    if (render) {
        ImageRenderTarget* target = g.Target();
        ImageSurface* surface = target ? target->AsImageSurface() : nullptr;
        RenderDevice* device = surface ? surface->Device() : nullptr;
        if (!device) {
            Widget::PaintTree(flags, g); // nothing to keep a picture on
            return;
        }
        if (!cache.texture || cache.texture->Width() != target->Width() ||
            cache.texture->Height() != target->Height()) {
            cache.texture = std::make_unique<ImageSurface>(device, target->Width(), target->Height());
        }
        cache.texture->ClearRect(IRect{0, 0, target->Width(), target->Height()});
        {
            Graphics cacheGraphics(cache.texture.get());
            cacheGraphics.CopyStateFrom(g.State());
            Widget::PaintTree(flags, cacheGraphics);
        }
        cache.renderedX = tx;
        cache.renderedY = ty;
        cache.drawn = true;
    }
    DrawTargetSized(g, cache.texture.get(), tx - cache.renderedX, ty - cache.renderedY);
}

bool DynamicWidget::PaintTreeTinted(FlagPair& flags, Graphics& g) {
    float r = opacity_ * red_;
    float gr = opacity_ * green_;
    float b = opacity_ * blue_;
    float a = opacity_ * alpha_;
    if (r == 1.0f && gr == 1.0f && b == 1.0f && a == 1.0f) {
        return false; // nothing to tint: drawn directly
    }
    ImageRenderTarget* target = g.Target();
    ImageSurface* surface = target ? target->AsImageSurface() : nullptr;
    RenderDevice* device = surface ? surface->Device() : nullptr;
    if (!device) {
        return false; // no device to make the surface on: drawn directly
    }
    int width = target->Width();
    int height = target->Height();
    ImageSurface* layer = device->LayerPool().Take(width, height);
    if (!layer) {
        return false;
    }
    {
        // The subtree lands on the surface where it would land on the target.
        Graphics layerGraphics(layer);
        layerGraphics.CopyStateFrom(g.State());
        Widget::PaintTree(flags, layerGraphics);
    }
    Graphics out = g;
    out.Translate(-out.TranslateX(), -out.TranslateY());
    out.SetColor(Color::FromFloats(r, gr, b, a));
    out.SetColorizeImages(true);
    out.DrawImage(layer, 0.0f, 0.0f,
                  FRect{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)});
    // The surface goes back to the pool, so the draw must not wait in a batch.
    out.FlushBatch();
    device->LayerPool().Return(layer);
    return true;
}

} // namespace zintra
