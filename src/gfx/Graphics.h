#pragma once

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/Color.h"
#include "core/DrawState.h"
#include "core/Rect.h"
#include "gfx/ImageRenderTarget.h"

namespace zintra {

class Font;
class ImageSurface;

// The whole drawing state of a Graphics, copied as one value.
struct GraphicsState {
    float translateX = 0;
    float translateY = 0;
    // In target pixels, after translation. Without a target it starts out unbounded.
    FRect clip{-1.0e6f, -1.0e6f, 2.0e6f, 2.0e6f};
    DrawState drawState;
    Color color = Color::White();
    // Borrowed; used by string drawing.
    Font* font = nullptr;
    // Images take the current colour; otherwise they are drawn white.
    bool colorizeImages = false;
    bool modulationActive = false;
    Color modulation = Color::White();
    bool batching = false;
    int batchLayer = 0;
    bool layerMode = false;
    IRect layer;
};

// The drawing context: a drawing state plus a render target. Every position is in target pixels
// before translation. Copies are cheap and share the batch queue of the context they were copied from:
// a widget draws with a translated copy, its state changes never leak to its siblings, and batched
// draws of the whole tree are still grouped together. The last context holding a queue flushes it.
//
// A context belongs to one thread and must be destroyed (which flushes) before its target is
// presented or read.
class Graphics : public GraphicsState {
public:
    // Draws into the process-wide screen image when there is one.
    Graphics();
    explicit Graphics(ImageRenderTarget* target);
    Graphics(const Graphics& other);
    Graphics& operator=(const Graphics& other);
    virtual ~Graphics();

    // The screen image new contexts draw into by default (the device's draw buffer). Process-wide.
    static void SetScreenImage(ImageRenderTarget* target);
    static ImageRenderTarget* ScreenImage();

    ImageRenderTarget* Target() const { return target_; }

    // State.
    void CopyStateFrom(const GraphicsState& state);
    const GraphicsState& State() const { return *this; }
    void SetColor(const Color& c) { color = c; }
    const Color& GetColor() const { return color; }
    void SetFont(Font* f) { font = f; }
    Font* GetFont() const { return font; }
    void SetColorizeImages(bool on) { colorizeImages = on; }
    // Ignored while layer mode is on.
    void SetDrawMode(DrawMode mode);
    DrawMode GetDrawMode() const { return drawState.mode; }
    void SetCulling(bool on) { drawState.cull = on; }
    void SetTextureWrap(bool on) { drawState.wrap = on; }
    void SetStencilTest(int test) { drawState.stencilTest = test; }
    void SetShader(ShaderProgram* shader);
    void SetBatching(bool on);
    bool IsBatching() const { return batching; }
    void OffsetBatchLayer(int delta) { batchLayer += delta; }
    void MultiplyModulation(const Color& c);
    void Transform(const Matrix4& matrix);
    std::optional<Matrix4> GetTransform() const;
    void Translate(float dx, float dy) {
        translateX += dx;
        translateY += dy;
    }
    float TranslateX() const { return translateX; }
    float TranslateY() const { return translateY; }
    // clip = the translated rectangle cut to the target.
    void SetClipRect(float x, float y, float w, float h);
    // clip = the translated rectangle cut to the current clip.
    void ClipRect(float x, float y, float w, float h);
    float ClipX() const { return clip.x; }
    float ClipY() const { return clip.y; }
    float ClipWidth() const { return clip.width; }
    float ClipHeight() const { return clip.height; }
    // Off-screen layer: drawing goes to a pooled surface in additive mode and is blitted onto the
    // real target when the layer ends.
    void SetLayerMode(bool on);
    void FlushBatch();

    // The widget tree's names for the batching, batch layer and layer switches.
    void SetBatched(bool on) { SetBatching(on); }
    bool IsBatched() const { return batching; }
    void AddDepthOffset(int depth) { OffsetBatchLayer(depth); }
    int DepthOffset() const { return batchLayer; }
    void SetLayered(bool on) { SetLayerMode(on); }
    bool IsLayered() const { return layerMode; }

    // Fills and lines.
    void ClearRect(float x, float y, float w, float h);
    void ClearStencil();
    void FillRect(float x, float y, float w, float h);
    void DrawRect(float x, float y, float w, float h);
    void DrawLine(float x1, float y1, float x2, float y2);
    void DrawPolyline(std::span<const FPoint> points);

    // Images.
    void DrawImage(ImageSurface* image, float x, float y);
    void DrawImage(ImageSurface* image, float x, float y, const FRect& source);
    void DrawImageScaled(ImageSurface* image, const FRect& dest, const FRect& source);
    // The matrix turns the source about its centre, which is placed at (x, y).
    void DrawImageTransformed(ImageSurface* image, const Matrix4& matrix, float x, float y,
                              const FRect& source);
    // The source cut into a grid of columns x rows quads, each corner carried through the matrix
    // about the source centre, which is placed at (x, y).
    void DrawImageTessellated(ImageSurface* image, const Matrix4& matrix, float x, float y,
                              const FRect& source, int columns, int rows);
    // The second image's texels multiply the first's; the second source is stretched over the first.
    void DrawImageWithSecondImage(ImageSurface* image, float x, float y, const FRect& source,
                                  ImageSurface* second, const FRect& secondSource);

    // Text, with the baseline at y.
    void DrawString(std::string_view text, float x, float y);
    void DrawStringRange(std::string_view text, float x, float y, int first, int count);
    // Justification 0 centres in width, 1 right-aligns, anything else draws at x. Returns the width.
    int WriteString(std::string_view text, float x, float y, int width, int justification, bool draw = true,
                    int first = 0, int count = -1);
    // Breaks the text into lines no wider than width and draws them; returns the block height.
    // A line spacing of -1 means the font's.
    int WriteWordWrapped(float x, float y, int width, std::string_view text, int lineSpacing,
                         int justification, int* widest = nullptr);
    // As WriteWordWrapped with the first baseline at y.
    int WriteWordWrappedAt(float x, float y, int width, std::string_view text, int justification,
                           int* widest = nullptr);
    int GetWordWrappedHeight(int width, std::string_view text, int lineSpacing, int* widest = nullptr);

private:
    struct ImageBatch {
        std::vector<QueuedDraw> entries;
        std::map<ImageSurface*, std::vector<QueuedDraw>> withSecond;
    };
    // Batch layer -> draw mode -> image.
    using BatchQueue = std::map<int, std::map<int, std::map<ImageSurface*, ImageBatch>>>;

    Color EffectiveColor(const Color& c) const { return modulationActive ? c * modulation : c; }
    Color ImageColor() const { return EffectiveColor(colorizeImages ? color : Color::White()); }
    void Queue(ImageSurface* image, ImageSurface* second, const QueuedDraw& entry);
    bool DrawShaderBlended(ImageSurface* image, float x, float y, const FRect& source, const Color& c);
    int WordWrap(float x, float y, int width, std::string_view text, int lineSpacing, int justification,
                 int* widest, bool draw);
    void Release();

    // Borrowed; the screen image or a surface owned by the caller or the layer pool.
    ImageRenderTarget* target_ = nullptr;
    std::shared_ptr<BatchQueue> queue_;
    // While this context owns an off-screen layer: the real target and its queue.
    ImageRenderTarget* savedTarget_ = nullptr;
    std::shared_ptr<BatchQueue> savedQueue_;
    ImageSurface* layerSurface_ = nullptr;
};

} // namespace zintra
