#pragma once

#include "animation/FrameTrack.h"
#include "core/Matrix4.h"
#include "expr/ExtendedPropertyInterface.h"
#include "gfx/Image.h"
#include "gfx/ImageSurface.h"
#include "gfx/ShaderProgram.h"
#include "motion/ControlledWidget.h"
#include "motion/EasingCurve.h"
#include "motion/MotionRegistry.h"
#include "widgets/AnimationListener.h"
#include "widgets/ButtonListener.h"
#include "widgets/RemovalListener.h"
#include "widgets/Widget.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zintra {

// The widget everything visible in the animation engine is made of: a widget with an optional
// image of cell frames, named float properties that scripts, expressions and controllers read and
// write, a 2.5-D transform, a colour multiplier, clip rectangles, two frame tracks with
// crossfading, a blink, running motion (controllers, oscillations, clamps) and when-done actions
// that fire once the widget stops changing.
//
// Times are update ticks. The image is borrowed from the asset registry unless the widget made a
// private copy of it (OwnImage).
//
// Mouse events are passed to the widget's button listener with the widget id, and animation
// notifications it hears are passed up to the parent's animation listener.
class DynamicWidget : public Widget,
                      public ButtonListener,
                      public AnimationListener,
                      public ExtendedPropertyInterface,
                      public ControlledWidget {
public:
    // Marks a set-center argument that keeps that component of the pivot.
    static constexpr float kKeepCenter = 268435456.0f;

    enum class ColorRecursion { None = 0, PostRender = 1, Inherit = 2 };

    struct WhenDoneActions {
        bool remove = false;
        bool hide = false;
        bool stopCrossfading = false;
        bool stopRecursion = false;
    };

    // Placed at (x, y) with the size of one cell of the image, or 0 x 0 without one. The opacity is
    // kept as its absolute value.
    DynamicWidget(float x, float y, Image* image, float opacity);
    ~DynamicWidget() override;

    const char* ClassName() const override { return "DynamicWidget"; }

    // The live float of a property and its PropertyChange bits (ORed into changeBits); null for an
    // unknown name. Subclasses add their own names and fall back to this one.
    virtual float* FindFloat(std::string_view name, int& changeBits);
    // Typed read of a property; unknown names read as bool false.
    Value GetProperty(const std::string& name) override;

    // Script writes: undo oscillations and clamps, write, re-apply them, then apply the change
    // bits. False when a name is unknown (nothing is written for it).
    bool SetProperty(std::string_view name, float value);
    bool MoveBy(std::string_view name1, std::string_view name2, float d1, float d2);
    // A tween of one property to target over time ticks (a null curve is the straight line).
    bool TweenProperty(std::string_view name, float target, float time, std::unique_ptr<EasingCurve> curve);

    // ControlledWidget: invalidation after writes, and the blocking count.
    void ApplyPropertyChange(int changeBits) override;
    void AddBlockingController(int delta) override { blockingControllers_ += delta; }

    // Running motion.
    MotionRegistry& Motion() { return motion_; }
    void AddController(std::unique_ptr<Controller> controller) {
        motion_.AddController(std::move(controller));
    }
    bool StopController(std::string_view name) { return motion_.StopController(name); }
    // Also ends a crossfade in progress.
    void StopAllControllers();

    // Frames.
    int Frame() const { return imageTrack_.frame; }
    int MaskFrame() const { return maskTrack_.frame; }
    int FrameCount() const;
    void SetFrame(int frame);
    void SetMaskFrame(int frame);
    void ConfigureTrack(bool maskTrack, FrameDirection direction, int max, float interval, int cycles,
                        int min, float timer, float crossfade, const std::vector<int>& sequence);
    const FrameTrack& ImageTrack() const { return imageTrack_; }
    const FrameTrack& MaskTrack() const { return maskTrack_; }
    // Shows frame n by fading the current frame out over time ticks along the curve.
    void CrossfadeToFrame(int frame, float time, std::unique_ptr<EasingCurve> curve);
    int CrossfadeSource() const { return crossfadeSource_; }
    float CrossfadeWeight() const { return crossfadeWeight_; }

    // Appearance.
    Image* GetImage() const { return image_; }
    // Resizes to one cell of the new image and keeps the frame when the new image has it. An owned
    // previous image is deleted.
    void SetImage(Image* image);
    // Replaces the image by a private copy the widget owns, so its pixels can be changed for this
    // widget alone. False when there is no image or it cannot be copied.
    bool OwnImage();
    // Shows an image the widget owns from now on.
    void AdoptImage(std::unique_ptr<Image> image);
    bool OwnsImage() const { return ownsImage_; }
    void SetMaskImage(Image* mask) { maskImage_ = mask; }
    Image* MaskImage() const { return maskImage_; }
    // The pivot of the transform, in widget coordinates; kKeepCenter keeps a component.
    void SetCenter(float x, float y, float z);
    void Flip(bool vertical);
    void SetRotationAxis(float x, float y, float z);
    // On when either count exceeds 1.
    void SetTesselation(int columns, int rows);
    bool IsTesselated() const { return tesselate_; }
    void SetTileTexture(bool on) { tileTexture_ = on; }
    void SetDrawMode(int drawMode) { drawMode_ = drawMode; }
    int DrawMode() const { return drawMode_; }
    void SetCull(bool on) { cull_ = on; }
    void SetCheckPixels(bool on) { checkPixels_ = on; }
    bool ChecksPixels() const { return checkPixels_; }
    // The part of the mask frame laid over the image; off uses the whole frame.
    void SetMaskRect(float x, float y, float width, float height, bool use = true);
    bool UsesMaskRect() const { return useMaskRect_; }
    // The widget's own shader program, replacing the previous one; its constant "Clock" follows
    // the widget's clock.
    void SetShader(std::unique_ptr<ShaderProgram> shader);
    ShaderProgram* Shader() const { return shader_.get(); }
    // A constant read from the live float at every draw (the float must outlive the binding).
    void BindShaderConstant(const std::string& name, float* value);
    const std::map<std::string, float*>& ShaderConstants() const { return shaderConstants_; }
    // Blinks: interval ticks shown and interval hidden, for cycles flashes (0 = forever), the
    // counter starting at initialCounter (scripts use -20).
    void StartFlash(int interval, int cycles, int initialCounter = -20);
    const FlashState& Flash() const { return flash_; }

    // Borrowed. A widget added to a parent without one takes the parent when it is a listener.
    ButtonListener* GetButtonListener() const { return buttonListener_; }
    void SetButtonListener(ButtonListener* listener) { buttonListener_ = listener; }
    // With listening off a release is reported even when the mouse has left the widget.
    void SetListenToMouse(bool on) { listenToMouse_ = on; }

    // Mouse events go to the button listener.
    void OnPress(int x, int y, int code) override;
    void ReleaseNotice(int x, int y) override;
    void OnPointerEntered() override;
    void OnPointerLeft() override;
    void OnPointerMoved(int x, int y) override;
    void AttachedToParent(WidgetContainer* parent) override;

    // Notifications from animations below are passed to the parent's listener.
    void AnimationDone(int id) override;
    void AnimationPersisting(int id) override;
    void AnimationSignal(int id, const std::string& message) override;

    const std::string& WidgetName() const { return widgetName_; }
    void SetWidgetName(std::string name) { widgetName_ = std::move(name); }

    WhenDoneActions& WhenDone() { return whenDone_; }
    // The pending when-done actions, now; true when the widget removed itself.
    bool FireWhenDoneActions() { return RunWhenDoneActions(); }
    void SetTransformRecursion(bool on);
    void SetClippingRecursion(bool on) { clippingRecursion_ = on; }
    void SetColorRecursion(ColorRecursion mode) { colorRecursion_ = mode; }
    bool TransformRecursion() const { return transformRecursion_; }
    bool ClippingRecursion() const { return clippingRecursion_; }
    ColorRecursion GetColorRecursion() const { return colorRecursion_; }

    // Listeners told once, when the widget leaves the widget tree or is destroyed; borrowed. A
    // listener that goes first must take itself off.
    void AddRemovalListener(RemovalListener* listener);
    void RemoveRemovalListener(RemovalListener* listener);
    void DetachedFromManager(WidgetManager* manager) override;

    // While a blocking controller lives, a flash has flashes left or a frame track has cycles left.
    bool IsChanging() const;

    // One frame of dt ticks (already scaled by the timers of this widget and its ancestors).
    virtual void Update(float dt);
    // Once per update tick: the held notice while pressed under the mouse, then the blink.
    void Tick() override;
    void TickFraction(float amount) override { Update(amount); }
    // "timer" scales the time of this widget and its whole subtree.
    void TickFractionTree(FlagPair& flags, float amount) override;

    // Mouse hits, (x, y) in widget coordinates: the box scaled about the centre, or with a rotation
    // a square of side scaled width + scaled height about the centre.
    bool HitsPoint(float x, float y) const override;
    // With clipping recursion, points outside the clip rectangle find nothing in the subtree.
    WidgetHit FindWidgetAt(float x, float y, int flags) override;
    // The clip rectangle in widget coordinates: the absolute clip moved into the widget,
    // intersected with the relative clip (x1, y1, x2, y2).
    void LocalClipRect(float rect[4]) const;

    // The widget's local origin carried through every ancestor to screen coordinates.
    void AbsolutePosition(float& x, float& y) const;

    // The transform about the widget centre (shear, pivot, scale and flip, rotation about the axis,
    // depth), rebuilt when a transform property changed. Row-vector form: p' = p * M, with p
    // relative to the centre.
    const Matrix4& TransformMatrix();
    const Matrix4& InverseTransformMatrix();
    // Whether the transform does anything (valid after TransformMatrix).
    bool HasTransform();

    // With transform recursion the subtree lives in the transformed space, so mapping points to and
    // from the parent goes through the matrix about the centre.
    void ToParentCoordinates(float& x, float& y) const override;
    void FromParentCoordinates(float& x, float& y) const override;

    // The exact test image buttons use, (x, y) in widget coordinates: inside the clip rectangle
    // and, carried through the inverse transform, inside the widget's box.
    bool HitsPrecisely(float x, float y);

    // Draws the subtree with the recursive clip, colour and transform, through the render cache
    // when there is one.
    void PaintTree(FlagPair& flags, Graphics& g) override;
    // Draws the widget's own image: the current frame (or the crossfade), in the widget's colour,
    // through the mask, the background blend, the tessellation, the transform or tiled.
    void Paint(Graphics& g) override;

    // The render cache keeps the drawn subtree in a screen-sized texture and redraws it 30 frames
    // after the last change (the next frame with immediate). A cache that follows the translation
    // also redraws after the widget moved on the screen, and moving it only invalidates its parent.
    void SetCache(bool enable, bool immediate, bool followTranslation = true);
    bool HasCache() const { return cache_ != nullptr; }
    int CacheCountdown() const { return cache_ ? cache_->countdown : 0; }
    // Also restarts the render cache's countdown.
    void Invalidate() override;

    // Read access for drawing and tests.
    float Opacity() const { return opacity_; }
    float Angle() const { return angle_; }
    float ScaleX() const { return scaleX_; }
    float ScaleY() const { return scaleY_; }
    int FlipX() const { return flipX_; }
    int FlipY() const { return flipY_; }
    const float* PivotOffset() const { return pivotOffset_; }
    const float* RotationAxis() const { return rotationAxis_; }
    bool IsTransformDirty() const { return transformDirty_; }

protected:
    // Sets the widget's colour (opacity times red, green, blue and alpha; white under colour
    // recursion) on g and calls draw. When red, green or blue exceeds 1, draw runs once per
    // additive pass instead, each adding what is left above the previous pass; the draw mode is
    // restored afterwards.
    void DrawInColorPasses(Graphics& g, const std::function<void(Graphics&)>& draw);

    // Fires the pending when-done actions once nothing is changing; true when the widget removed
    // itself.
    bool RunWhenDoneActions();

    MotionRegistry motion_;

private:
    // One frame of an image as drawn: the surface, the stored rectangle in it, where that sits in
    // the untrimmed frame and the untrimmed size.
    struct FramePart {
        ImageSurface* surface = nullptr;
        FRect source;
        float offsetX = 0.0f;
        float offsetY = 0.0f;
        float frameWidth = 0.0f;
        float frameHeight = 0.0f;
    };
    // within: a rectangle of the frame instead of all of it.
    static FramePart ResolveFramePart(Image* image, int frame, const std::optional<FRect>& within = {});
    // The crossfade source and current frame mixed into a pooled surface of one cell; null when no
    // surface can be made.
    ImageSurface* BlendCrossfade(Graphics& g);
    void PlaceFrame(Graphics& g, const FramePart& part);
    // The matrix that carries the source, about its centre, to its place about the widget centre.
    Matrix4 PartMatrix(const FramePart& part, const FRect& dest);
    void DrawRect(Graphics& g, const FramePart& part, const FRect& dest);
    void DrawTiled(Graphics& g, const FramePart& part);
    void DrawMasked(Graphics& g, const FramePart& part, const FRect& dest);
    void NotifyRemovalListeners();
    void RebuildTransform();
    // Draws the subtree into a surface and that with the widget's colour; false when the subtree
    // should be drawn directly instead.
    bool PaintTreeTinted(FlagPair& flags, Graphics& g);
    void PaintTreeCached(FlagPair& flags, Graphics& g);
    // Draws an image of the target's size at the given target offset, with the post-render tint
    // when colour recursion asks for it.
    void DrawTargetSized(Graphics& g, ImageSurface* image, float dx, float dy);

    struct RenderCache {
        std::unique_ptr<ImageSurface> texture;
        bool followTranslation = true;
        bool drawn = false;  // the texture holds a picture
        bool placed = false; // drawn at least once, so the saved translation means something
        int countdown = 0;
        float savedX = 0.0f; // translation the countdown last restarted at
        float savedY = 0.0f;
        float renderedX = 0.0f; // translation the texture was drawn at
        float renderedY = 0.0f;
    };
    void ApplyCrossfadeRequest(const FrameTrack::Result& result);
    int RandomBetween(int lo, int hi);

    Image* image_;
    float z_ = 0.0f;
    float angle_ = 0.0f; // radians
    float rotationAxis_[3] = {0.0f, 0.0f, 1.0f};
    int flipX_ = 1;
    int flipY_ = 1;
    ButtonListener* buttonListener_ = nullptr;
    bool listenToMouse_ = true;
    Image* maskImage_ = nullptr;
    float maskRect_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool useMaskRect_ = false;
    int drawMode_ = 0;
    bool cull_ = false;
    float pivotOffset_[3] = {0.0f, 0.0f, 0.0f};
    float absClip_[4] = {-1000000.0f, -1000000.0f, 1000000.0f, 1000000.0f}; // parent coordinates
    float relClip_[4] = {-1000000.0f, -1000000.0f, 1000000.0f, 1000000.0f}; // widget coordinates
    bool checkPixels_ = true;
    std::string widgetName_;
    int blockingControllers_ = 0;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    FlashState flash_;
    FrameTrack imageTrack_;
    FrameTrack maskTrack_;
    int crossfadeSource_ = 0;
    float crossfadeWeight_ = 0.0f;
    float opacity_;
    float alpha_ = 1.0f;
    float red_ = 1.0f;
    float green_ = 1.0f;
    float blue_ = 1.0f;
    float shearX_ = 0.0f;
    float shearY_ = 0.0f;
    float shearXOffset_ = 0.0f;
    float shearYOffset_ = 0.0f;
    float clock_ = 0.0f;
    float timer_ = 1.0f; // time-scale factor of the subtree
    float lastX_;
    float lastY_;
    WhenDoneActions whenDone_;
    bool ownsImage_ = false;
    bool transformDirty_ = true;
    bool inverseDirty_ = false;
    bool hasTransform_ = false;
    bool tesselate_ = false;
    int tesselateColumns_ = 1;
    int tesselateRows_ = 1;
    bool transformRecursion_ = false;
    bool clippingRecursion_ = false;
    ColorRecursion colorRecursion_ = ColorRecursion::None;
    bool tileTexture_ = false;
    Matrix4 matrix_;
    Matrix4 inverse_;
    std::unique_ptr<RenderCache> cache_;
    std::unique_ptr<ShaderProgram> shader_;
    std::map<std::string, float*> shaderConstants_;
    unsigned randomState_ = 0x9e3779b9u;
    std::vector<RemovalListener*> removalListeners_;
};

// The dynamic widget a widget value refers to; null for every other value.
DynamicWidget* AsDynamicWidget(const Value& value);

} // namespace zintra
