#pragma once

namespace zintra {

// The drawing context handed down the widget tree while drawing. Copies are cheap: a widget
// draws with a copy translated to its origin, so its changes never leak to its siblings.
//
// This first form carries only the state the widget tree uses (translation, clip, depth offset,
// batching and layer switches); the renderer fills in the drawing operations.
class Graphics {
public:
    Graphics() = default;
    Graphics(const Graphics&) = default;
    Graphics& operator=(const Graphics&) = default;

    void Translate(float dx, float dy) {
        translateX_ += dx;
        translateY_ += dy;
    }
    float TranslateX() const { return translateX_; }
    float TranslateY() const { return translateY_; }

    // Intersects the clip rectangle with (x, y, w, h) in the current translated coordinates.
    void ClipRect(float x, float y, float w, float h);
    float ClipX() const { return clipX_; }
    float ClipY() const { return clipY_; }
    float ClipWidth() const { return clipW_; }
    float ClipHeight() const { return clipH_; }

    void SetBatched(bool on) { batched_ = on; }
    bool IsBatched() const { return batched_; }
    void AddDepthOffset(int depth) { depthOffset_ += depth; }
    int DepthOffset() const { return depthOffset_; }
    void SetLayered(bool on) { layered_ = on; }
    bool IsLayered() const { return layered_; }

private:
    float translateX_ = 0;
    float translateY_ = 0;
    float clipX_ = -1.0e6f;
    float clipY_ = -1.0e6f;
    float clipW_ = 2.0e6f;
    float clipH_ = 2.0e6f;
    bool batched_ = false;
    int depthOffset_ = 0;
    bool layered_ = false;
};

} // namespace zintra
