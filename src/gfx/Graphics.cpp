/*
 * Turns drawing calls into operations on a render target, adding the context's translation, clip
 * and modulation on the way. Image draws either go to the target at once or, while batching, wait
 * in a queue that copies of the context share. The queue takes shader and transform from the
 * context at flush time, so changing either flushes first, and the last context to release the
 * queue empties it. Layer mode swaps in a pooled surface and a fresh queue, then blits the result
 * onto the saved target when it ends. Text is measured and wrapped here, and its glyphs come back
 * as image draws.
 */
#include "gfx/Graphics.h"

#include <algorithm>
#include <atomic>

#include "gfx/Font.h"
#include "gfx/ImageSurface.h"
#include "gfx/RenderDevice.h"
#include "gfx/SurfacePool.h"

namespace zintra {

namespace {

// Borrowed, and read when a default context is constructed: contexts that already exist keep their
// old target when it changes. The atomic covers the pointer itself, not the target's lifetime or
// its contents.
std::atomic<ImageRenderTarget*> screenImage{nullptr};

FRect WholeTarget(const ImageRenderTarget* target) {
    return {0, 0, static_cast<float>(target->Width()), static_cast<float>(target->Height())};
}

// The edges are inclusive because these are corner positions, not pixel indices: on a clip from 0
// to 800, a quad whose right corners lie at x = 800 still fits.
bool Inside(const FPoint3& p, const FRect& clip) {
    return p.x >= clip.x && p.y >= clip.y && p.x <= clip.Right() && p.y <= clip.Bottom();
}

} // namespace

void Graphics::SetScreenImage(ImageRenderTarget* target) {
    screenImage = target;
}

ImageRenderTarget* Graphics::ScreenImage() {
    return screenImage;
}

// With no screen image set, the target is null. Drawing calls then do nothing, while measuring
// text still works.
Graphics::Graphics() : Graphics(ScreenImage()) {}

Graphics::Graphics(ImageRenderTarget* target) : target_(target), queue_(std::make_shared<BatchQueue>()) {
    if (target_ != nullptr) {
        clip = WholeTarget(target_);
    }
}

// The copy draws to the same target and shares the queue, but takes over no layer surface. Ending
// a layer therefore stays with the context that opened it.
Graphics::Graphics(const Graphics& other)
    : GraphicsState(other.State()), target_(other.target_), queue_(other.queue_) {}

Graphics& Graphics::operator=(const Graphics& other) {
    if (this != &other) {
        // The old target, state and queue must still be in place here, since releasing may end a
        // layer or flush into them.
        Release();
        static_cast<GraphicsState&>(*this) = other.State();
        target_ = other.target_;
        queue_ = other.queue_;
    }
    return *this;
}

Graphics::~Graphics() {
    Release();
}

// Leaves the context without a queue, so it may be followed only by destruction or by assigning a
// new one.
void Graphics::Release() {
    // The layer ends first because that brings back the queue saved when it began; the owner count
    // below must be that queue's, not the layer's.
    if (layerSurface_ != nullptr) {
        SetLayerMode(false);
    }
    // Other holders mean the entries can wait for them. The last holder has to draw them, or they
    // would vanish with the queue.
    if (queue_ && queue_.use_count() == 1) {
        FlushBatch();
    }
    queue_.reset();
}

// Takes over another state without disturbing draws already queued or the layer in use. Used to
// put back a state saved earlier as well as to set up a scratch context.
void Graphics::CopyStateFrom(const GraphicsState& state) {
    // Queued entries carry their own colour and position but not shader or transform, so they must
    // be drawn before those change. Ending batching flushes too, as SetBatching does. Other
    // differences, such as clip or colour, are already settled in each entry.
    if (batching && (!state.batching || state.drawState.shader != drawState.shader ||
                     state.drawState.hasTransform != drawState.hasTransform ||
                     (state.drawState.hasTransform && !(state.drawState.transform == drawState.transform)))) {
        FlushBatch();
    }
    if (state.layerMode != layerMode) {
        SetLayerMode(state.layerMode);
    }
    bool layered = layerMode;
    IRect layerRect = layer;
    static_cast<GraphicsState&>(*this) = state;
    // A layer that could not be made (no device) stays off.
    layerMode = layered;
    // The rectangle belongs to the layer surface this context draws into, so the incoming state's
    // own must not replace it.
    layer = layerRect;
}

// Ignored inside a layer, whose Additive mode holds until the layer ends. No flush is needed,
// because queued draws are grouped by the mode they were made in.
void Graphics::SetDrawMode(DrawMode mode) {
    if (!layerMode) {
        drawState.mode = mode;
    }
}

void Graphics::SetShader(ShaderProgram* shader) {
    if (shader != drawState.shader) {
        FlushBatch();
        drawState.shader = shader;
    }
}

void Graphics::SetBatching(bool on) {
    if (!on) {
        FlushBatch();
    }
    batching = on;
}

void Graphics::MultiplyModulation(const Color& c) {
    if (modulationActive) {
        modulation = modulation * c;
    } else {
        modulationActive = true;
        modulation = c.Premultiplied();
    }
}

// Combines with the transform already set instead of replacing it. The flush comes first because
// waiting entries would otherwise be drawn with the new matrix.
void Graphics::Transform(const Matrix4& matrix) {
    FlushBatch();
    if (drawState.hasTransform) {
        drawState.transform = drawState.transform * matrix;
    } else {
        drawState.transform = matrix;
        drawState.hasTransform = true;
    }
}

std::optional<Matrix4> Graphics::GetTransform() const {
    if (!drawState.hasTransform) {
        return std::nullopt;
    }
    return drawState.transform;
}

// Replaces the clip, so it can also widen it, up to the target's edges. The translation is added
// now and later changes to it do not move the clip: with translateX 10, x = 5 and w = 20 give a
// clip from 15 to 35.
void Graphics::SetClipRect(float x, float y, float w, float h) {
    FRect bounds = target_ != nullptr ? WholeTarget(target_) : GraphicsState{}.clip;
    clip = Intersect({x + translateX, y + translateY, w, h}, bounds);
}

// Can only narrow the clip, since the result is cut to the current one.
void Graphics::ClipRect(float x, float y, float w, float h) {
    clip = Intersect({x + translateX, y + translateY, w, h}, clip);
}

// Switching on redirects drawing into a pooled surface as large as the target; switching off
// composes that surface onto the target. Without a device the request is dropped and layerMode
// stays false, which CopyStateFrom relies on.
void Graphics::SetLayerMode(bool on) {
    if (on == layerMode) {
        return;
    }
    if (on) {
        ImageSurface* surface = target_ != nullptr ? target_->AsImageSurface() : nullptr;
        RenderDevice* device = surface != nullptr ? surface->Device() : nullptr;
        if (device == nullptr) {
            return;
        }
        // Draws made so far belong to the real target and must reach it before target_ changes.
        FlushBatch();
        savedTarget_ = target_;
        // The old queue may be shared with copies that still draw to the real target. A separate
        // queue keeps their entries and the layer's from being flushed to the wrong surface.
        savedQueue_ = std::move(queue_);
        queue_ = std::make_shared<BatchQueue>();
        layerMode = true;
        drawState.mode = DrawMode::Additive;
        // Same size and origin as the target, so clip and translation stay valid inside the layer
        // unchanged.
        layer = {0, 0, target_->Width(), target_->Height()};
        layerSurface_ = device->LayerPool().Take(layer.width, layer.height);
        target_ = layerSurface_;
        return;
    }
    if (layerSurface_ == nullptr) {
        // A copy of a layered context draws into its owner's layer until the owner ends it.
        return;
    }
    // Entries still waiting belong in the layer, so they go in before it is copied out and handed
    // back to the pool.
    FlushBatch();
    DrawState plain;
    savedTarget_->Blit(*layerSurface_, static_cast<float>(layer.x), static_cast<float>(layer.y),
                       FRect{0, 0, static_cast<float>(layer.width), static_cast<float>(layer.height)},
                       Color::White(), plain);
    RenderDevice* device = layerSurface_->Device();
    if (device != nullptr) {
        device->LayerPool().Return(layerSurface_);
    }
    layerSurface_ = nullptr;
    target_ = savedTarget_;
    savedTarget_ = nullptr;
    queue_ = std::move(savedQueue_);
    layerMode = false;
    drawState.mode = DrawMode::Normal;
}

// Draws the waiting entries group by group: batch layer, then mode, then image, and within an
// image those without a second image first. Call order is thus kept only inside one group. The
// queue holds plain image pointers, so the images must live until this has run.
void Graphics::FlushBatch() {
    // Copies share the queue, so entries may wait here even when this context is not batching.
    if (!queue_ || queue_->empty()) {
        return;
    }
    BatchQueue pending;
    // Emptying the shared queue before drawing means no copy can draw the same entries again. With
    // a null target the entries are simply dropped.
    pending.swap(*queue_);
    if (target_ == nullptr) {
        return;
    }
    // The mode is part of the grouping, so each group sets its own and the context's is put back
    // at the end. Shader and transform come from drawState as it stands now.
    DrawMode savedMode = drawState.mode;
    for (auto& [batchLayer, modes] : pending) {
        for (auto& [mode, images] : modes) {
            drawState.mode = static_cast<DrawMode>(mode);
            for (auto& [image, batch] : images) {
                if (!batch.entries.empty()) {
                    target_->DrawQueued(*image, batch.entries, drawState);
                }
                for (auto& [second, entries] : batch.withSecond) {
                    target_->DrawQueuedWithSecondImage(*image, *second, entries, drawState);
                }
            }
        }
    }
    drawState.mode = savedMode;
}

void Graphics::ClearRect(float x, float y, float w, float h) {
    if (target_ == nullptr) {
        return;
    }
    FRect r = Intersect({x + translateX, y + translateY, w, h}, clip);
    if (!r.IsEmpty()) {
        // The casts cut fractions off position and size separately: x = 2.7 with width 3.9 clears
        // 3 pixels from column 2.
        target_->ClearRect({static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                            static_cast<int>(r.height)});
    }
}

void Graphics::ClearStencil() {
    if (target_ != nullptr) {
        target_->ClearStencil();
    }
}

void Graphics::FillRect(float x, float y, float w, float h) {
    if (target_ == nullptr) {
        return;
    }
    FRect r{static_cast<float>(static_cast<int>(x + translateX)),
            static_cast<float>(static_cast<int>(y + translateY)), static_cast<float>(static_cast<int>(w)),
            static_cast<float>(static_cast<int>(h))};
    // The clip is in target coordinates, so the rectangle can be cut against it here only when no
    // transform is going to move it afterwards.
    if (!drawState.hasTransform || drawState.transform.IsIdentity()) {
        r = Intersect(r, clip);
        if (r.IsEmpty()) {
            return;
        }
    }
    target_->FillRect(r, EffectiveColor(color), drawState);
}

void Graphics::DrawRect(float x, float y, float w, float h) {
    // The far corners lie on the last covered pixel, hence the minus one: x = 10 and w = 5 run
    // from 10 to 14. The first point is repeated to close the outline, and DrawPolyline adds the
    // translation.
    const FPoint points[5] = {{x, y}, {x + w - 1, y}, {x + w - 1, y + h - 1}, {x, y + h - 1}, {x, y}};
    DrawPolyline(points);
}

void Graphics::DrawLine(float x1, float y1, float x2, float y2) {
    if (target_ != nullptr) {
        target_->DrawLine(x1 + translateX, y1 + translateY, x2 + translateX, y2 + translateY,
                          EffectiveColor(color), drawState);
    }
}

void Graphics::DrawPolyline(std::span<const FPoint> points) {
    if (target_ == nullptr) {
        return;
    }
    std::vector<FPoint> moved(points.begin(), points.end());
    for (FPoint& p : moved) {
        p.x += translateX;
        p.y += translateY;
    }
    target_->DrawPolyline(moved, clip, EffectiveColor(color), drawState);
}

void Graphics::DrawImage(ImageSurface* image, float x, float y) {
    if (image != nullptr) {
        DrawImage(image, x, y,
                  FRect{0, 0, static_cast<float>(image->Width()), static_cast<float>(image->Height())});
    }
}

// Files an entry under the current batch layer and mode, creating the group when it is new. The
// caller must already have applied translation, clip and colour, as the flush passes on none of
// them.
void Graphics::Queue(ImageSurface* image, ImageSurface* second, const QueuedDraw& entry) {
    ImageBatch& batch = (*queue_)[batchLayer][static_cast<int>(drawState.mode)][image];
    if (second == nullptr) {
        batch.entries.push_back(entry);
    } else {
        batch.withSecond[second].push_back(entry);
    }
}

void Graphics::DrawImage(ImageSurface* image, float x, float y, const FRect& source) {
    if (image == nullptr || target_ == nullptr || source.IsEmpty()) {
        return;
    }
    x += translateX;
    y += translateY;
    Color c = ImageColor();
    if (IsShaderBlendMode(drawState.mode) && DrawShaderBlended(image, x, y, source, c)) {
        return;
    }
    if (!batching) {
        target_->BlitClipped(*image, x, y, source, clip, c, drawState);
        return;
    }
    QueuedDraw entry;
    entry.source = source;
    // Clipping moves x and y and shrinks the entry's source to the visible part, or reports that
    // nothing is left. A transform rules it out, because the position is not yet the final one.
    if (!drawState.hasTransform && !ClipImageDraw(x, y, entry.source, clip)) {
        return;
    }
    entry.x = x;
    entry.y = y;
    entry.color = c.ToPackedPremultiplied();
    Queue(image, nullptr, entry);
}

void Graphics::DrawImageScaled(ImageSurface* image, const FRect& dest, const FRect& source) {
    if (image == nullptr || source.IsEmpty()) {
        return;
    }
    // The empty-source test above keeps these divisions from dividing by zero.
    // DrawImageTransformed places an image by its centre, so the middle of dest is passed: a
    // source 20 wide drawn to 50 at x = 100 scales by 2.5 around 125 and covers 100 to 150.
    Matrix4 scale = Matrix4::Scaling(dest.width / source.width, dest.height / source.height);
    DrawImageTransformed(image, scale, dest.x + dest.width / 2, dest.y + dest.height / 2, source);
}

void Graphics::DrawImageTransformed(ImageSurface* image, const Matrix4& matrix, float x, float y,
                                    const FRect& source) {
    if (image == nullptr || target_ == nullptr || source.IsEmpty()) {
        return;
    }
    x += translateX;
    y += translateY;
    Color c = ImageColor();
    if (batching) {
        QueuedDraw entry;
        entry.source = source;
        entry.transformed = true;
        entry.color = c.ToPackedPremultiplied();
        // Corners around the source's centre, in the order top left, top right, bottom left,
        // bottom right, so the matrix turns and scales the image about its middle.
        const float xs[4] = {-source.width / 2, source.width / 2, -source.width / 2, source.width / 2};
        const float ys[4] = {-source.height / 2, -source.height / 2, source.height / 2, source.height / 2};
        bool inside = true;
        for (int i = 0; i < 4; ++i) {
            FPoint3 p = matrix.Transform(xs[i], ys[i]);
            entry.corners[i] = {p.x + x, p.y + y, p.z};
            inside = inside && Inside(entry.corners[i], clip);
        }
        // Queued entries carry no clip, so only a quad lying wholly inside it may wait. Any other
        // is drawn directly with the clip, after a flush that keeps it behind the draws made
        // before it.
        if (inside) {
            Queue(image, nullptr, entry);
            return;
        }
        FlushBatch();
    }
    target_->BlitTransformed(*image, matrix, x, y, source, clip, c, drawState);
}

void Graphics::DrawImageTessellated(ImageSurface* image, const Matrix4& matrix, float x, float y,
                                    const FRect& source, int columns, int rows) {
    if (image == nullptr || target_ == nullptr || source.IsEmpty()) {
        return;
    }
    // Drawn at once, so whatever waits in the batch goes first.
    FlushBatch();
    target_->DrawTessellated(*image, matrix, source, columns, rows, clip, ImageColor(), drawState,
                             x + translateX, y + translateY);
}

void Graphics::DrawImageWithSecondImage(ImageSurface* image, float x, float y, const FRect& source,
                                        ImageSurface* second, const FRect& secondSource) {
    if (image == nullptr || second == nullptr || target_ == nullptr || source.IsEmpty()) {
        return;
    }
    x += translateX;
    y += translateY;
    Color c = ImageColor();
    if (!batching) {
        target_->BlitWithSecondImageClipped(*image, x, y, source, *second, secondSource, clip, c, drawState);
        return;
    }
    QueuedDraw entry;
    entry.source = source;
    // Clipping changes x and y, and the distance moved tells how much was cut from the left and
    // top.
    float firstX = x;
    float firstY = y;
    if (!drawState.hasTransform && !ClipImageDraw(x, y, entry.source, clip)) {
        return;
    }
    // The second source is cut in proportion to the first.
    float unitX = secondSource.width / source.width;
    // With a first source 64 wide and a second 32 wide, unitX is 0.5. Cutting 10 off the left
    // moves the second source's start by 5 and leaves it 27 wide, for the first's 54.
    float unitY = secondSource.height / source.height;
    entry.secondSource = {secondSource.x + (x - firstX) * unitX, secondSource.y + (y - firstY) * unitY,
                          entry.source.width * unitX, entry.source.height * unitY};
    entry.x = x;
    entry.y = y;
    entry.color = c.ToPackedPremultiplied();
    Queue(image, second, entry);
}

// Combines the image with what is already on the target, using the shader of the current mode.
// Expects x and y with the translation already added. Returning true tells DrawImage that the draw
// has been dealt with.
bool Graphics::DrawShaderBlended(ImageSurface* image, float x, float y, const FRect& source, const Color& c) {
    ImageSurface* real = target_->AsImageSurface();
    RenderDevice* device = real != nullptr ? real->Device() : nullptr;
    ShaderProgram* shader = device != nullptr ? device->BlendShader(drawState.mode) : nullptr;
    if (shader == nullptr) {
        // Without the mode's shader the image is drawn as in Normal.
        DrawMode mode = drawState.mode;
        // The mode changes before the call, or DrawImage would come straight back here. It also
        // adds the translation again, which is why that is taken off.
        drawState.mode = DrawMode::Normal;
        DrawImage(image, x - translateX, y - translateY, source);
        drawState.mode = mode;
        return true;
    }
    // The background must be readable: not the window's back buffer.
    FRect area = Intersect(clip, WholeTarget(target_));
    if (area.IsEmpty() || real->IsExternal()) {
        return true;
    }
    // Waiting draws are part of the background and must be on the target before it is copied.
    FlushBatch();
    DeviceLock lock(*device);
    // Rounds a fractional size up so that the last partial pixel has room: 10.2 becomes 11, while
    // 10 stays 10.
    int width = static_cast<int>(area.width + 0.999f);
    int height = static_cast<int>(area.height + 0.999f);
    // A: the image alone, at its place relative to the clip corner, drawn with a copy of this state.
    ImageSurface* imageCopy = device->ScratchImage(0, width, height);
    // Scratch images are used again and again, and the image may cover only part of the area;
    // leftovers of an earlier blend would otherwise be mixed in.
    imageCopy->ClearRect({0, 0, imageCopy->Width(), imageCopy->Height()});
    {
        // The scratch surface's origin is the clip's corner. Translation is zeroed because x and y
        // already hold it, and the clip moves to the origin: with the area at x = 40, an image at
        // 50 lands at 10.
        GraphicsState state = State();
        state.layerMode = false;
        state.batching = false;
        state.translateX = 0;
        state.translateY = 0;
        state.clip = FRect{0, 0, area.width, area.height};
        state.drawState.mode = DrawMode::Replace;
        Graphics scratch(imageCopy);
        scratch.CopyStateFrom(state);
        imageCopy->BlitClipped(*image, x - area.x, y - area.y, source, scratch.clip, c, scratch.drawState);
    }
    // B: the background under the clip.
    ImageSurface* background = device->ScratchImage(1, width, height);
    DrawState replace;
    replace.mode = DrawMode::Replace;
    // Copied to the origin as well, so one source rectangle fits both textures and their pixels
    // line up.
    background->Blit(*real, 0, 0, area, Color::White(), replace);
    // A over the target with B as the second texture, combined by the shader.
    DrawState blend = drawState;
    // The shader's output already contains the background, so it replaces the target's pixels. The
    // colour was applied when the image was copied, hence white here.
    blend.mode = DrawMode::Replace;
    blend.shader = shader;
    target_->BlitWithSecondImageClipped(*imageCopy, area.x, area.y, FRect{0, 0, area.width, area.height},
                                        *background, FRect{0, 0, area.width, area.height}, area,
                                        Color::White(), blend);
    return true;
}

void Graphics::DrawString(std::string_view text, float x, float y) {
    if (font != nullptr) {
        // The glyphs are image draws through this context, which adds the modulation.
        font->DrawString(*this, x, y, text, color, clip);
    }
}

// A negative count, or one past the end, means the rest of the text. A start equal to the length
// gives an empty string, and one beyond it draws nothing.
void Graphics::DrawStringRange(std::string_view text, float x, float y, int first, int count) {
    if (first < 0 || static_cast<size_t>(first) > text.size()) {
        return;
    }
    std::string_view part = text.substr(static_cast<size_t>(first));
    if (count >= 0 && static_cast<size_t>(count) < part.size()) {
        part = part.substr(0, static_cast<size_t>(count));
    }
    DrawString(part, x, y);
}

// Returns the width of the chosen range cut to whole units, whether or not it is drawn.
// Justification 0 centres it in width, 1 aligns it right and other values leave x alone: a text 41
// wide centred in 100 moves by 29.
int Graphics::WriteString(std::string_view text, float x, float y, int width, int justification, bool draw,
                          int first, int count) {
    if (font == nullptr || first < 0 || static_cast<size_t>(first) > text.size()) {
        return 0;
    }
    std::string_view part = text.substr(static_cast<size_t>(first));
    if (count >= 0 && static_cast<size_t>(count) < part.size()) {
        part = part.substr(0, static_cast<size_t>(count));
    }
    int w = static_cast<int>(font->StringWidth(part));
    if (draw) {
        if (justification == 0) {
            x += static_cast<float>((width - w) / 2);
        } else if (justification == 1) {
            x += static_cast<float>(width - w);
        }
        DrawString(part, x, y);
    }
    return w;
}

int Graphics::WriteWordWrapped(float x, float y, int width, std::string_view text, int lineSpacing,
                               int justification, int* widest) {
    return WordWrap(x, y, width, text, lineSpacing, justification, widest, true);
}

int Graphics::WriteWordWrappedAt(float x, float y, int width, std::string_view text, int justification,
                                 int* widest) {
    if (font == nullptr) {
        return 0;
    }
    // WordWrap puts its first line this same distance below the y it is given. Subtracting the
    // identical truncated value makes the first line land exactly on the caller's y.
    float top = y - static_cast<float>(static_cast<int>(font->Ascent() - font->AscentPadding()));
    return WordWrap(x, top, width, text, -1, justification, widest, true);
}

int Graphics::GetWordWrappedHeight(int width, std::string_view text, int lineSpacing, int* widest) {
    // A context without a target runs the same wrapping code, so the height agrees with what
    // drawing would produce, and this context's state is not touched.
    Graphics measure(nullptr);
    measure.font = font;
    return measure.WordWrap(0, 0, width, text, lineSpacing, 2, widest, false);
}

// Breaks text into lines by walking it once and remembering the last place a line may end. When
// the running width exceeds the limit, the line is written up to that place and the walk resumes
// after it. With characters 10 wide and a width of 40, "ab cd" overflows at d and gives "ab" and
// "cd".
int Graphics::WordWrap(float x, float y, int width, std::string_view text, int lineSpacing, int justification,
                       int* widest, bool draw) {
    if (font == nullptr) {
        if (widest != nullptr) {
            *widest = 0;
        }
        return 0;
    }
    draw = draw && target_ != nullptr;
    std::optional<GraphicsState> saved;
    if (draw && font->IsBatched()) {
        // Saved before batching goes on, so restoring it at the end flushes the glyphs unless the
        // caller was batching already.
        saved = State();
        SetBatching(true);
    }
    if (lineSpacing == -1) {
        lineSpacing = static_cast<int>(font->LineSpacing());
    }
    const int n = static_cast<int>(text.size());
    int yOffset = static_cast<int>(font->Ascent() - font->AscentPadding());
    int running = 0;
    char previous = 0;
    int breakPoint = -1;
    int skip = 0;
    int lineStart = 0;
    int widestLine = 0;
    int i = 0;
    auto drawLine = [&](int start, int end) {
        // Measures in every case and draws only if asked, so the widest line is known for both
        // uses.
        int w = WriteString(text, x, y + static_cast<float>(yOffset), width, justification, draw, start,
                            end - start);
        widestLine = std::max(widestLine, w);
    };
    while (i < n) {
        char c = text[static_cast<size_t>(i)];
        // A space ends the line before itself and is skipped.
        if (c == ' ') {
            breakPoint = i;
            skip = 1;
        } else if (c == '-') {
            // A hyphen stays on the line it ends, so the break lies after it and nothing is
            // skipped.
            breakPoint = i + 1;
            skip = 0;
        } else if (c == '\n') {
            breakPoint = i;
            skip = 1;
            // Pushes the width over the limit so that a newline takes the same path as an
            // overflow, with the break at the newline itself.
            running = width + 1;
        }
        running = static_cast<int>(static_cast<float>(running) + font->CharWidthKern(c, previous));
        previous = c;
        if (running <= width) {
            ++i;
            continue;
        }
        int next = 0;
        if (breakPoint >= 0) {
            drawLine(lineStart, breakPoint);
            next = breakPoint + skip;
            // After a wrap, further spaces are swallowed, and so is one newline directly behind
            // them, which would otherwise add a blank line. After a real newline, spaces are kept
            // as indentation.
            if (c != '\n') {
                while (next < n && text[static_cast<size_t>(next)] == ' ') {
                    ++next;
                }
                if (next < n && text[static_cast<size_t>(next)] == '\n') {
                    ++next;
                }
            }
        } else {
            // A single character wider than the line is written anyway; without this step the walk
            // would never advance.
            if (i == lineStart) {
                ++i;
            }
            drawLine(lineStart, i);
            next = i;
        }
        running = 0;
        previous = 0;
        breakPoint = -1;
        yOffset += lineSpacing;
        // Going back to the start of the new line means characters after the break are measured
        // again, from zero and without kerning against the old line.
        lineStart = i = next;
    }
    if (lineStart < n) {
        drawLine(lineStart, n);
        // A trailing newline counts as one more, empty line.
        yOffset += lineSpacing;
    } else if (n > 0 && text[static_cast<size_t>(n - 1)] == '\n') {
        yOffset += lineSpacing;
    }
    if (widest != nullptr) {
        *widest = widestLine;
    }
    if (saved) {
        CopyStateFrom(*saved);
    }
    // yOffset has moved one line beyond the last, so one spacing comes off again. With a first
    // offset of 10, spacing 15 and descent 3, two lines take it to 40, and the height is 40 - 15 +
    // 3 = 28.
    return static_cast<int>(font->Descent() + static_cast<float>(yOffset - lineSpacing));
}

} // namespace zintra
