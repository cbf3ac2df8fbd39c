/*
 * Implements a widget whose look and place are floats that scripts can read, set, shift or tween
 * by name. A name is resolved to a field plus change bits, and those bits decide whether the
 * transform is rebuilt or the widget redrawn. Each update advances the clock, motion controllers
 * and frame tracks in that order, and once nothing is changing any more it carries out the actions
 * waiting for that moment. The widget may borrow or own its image, and it tells removal listeners
 * when it leaves the manager or is destroyed.
 */
#include "animation/DynamicWidget.h"

#include "expr/PropertyReference.h"
#include "motion/Tweener.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace zintra {

// The size is that of one cell, not of the whole image, and is 0 by 0 without an image. A negative
// opacity loses its sign. The last position starts at the current one, so no movement shows before
// the first update.
DynamicWidget::DynamicWidget(float x, float y, Image* image, float opacity)
    : image_(image), opacity_(std::fabs(opacity)), lastX_(x), lastY_(y) {
    int width = 0;
    int height = 0;
    if (image_) {
        width = image_->CellWidth();
        height = image_->CellHeight();
    }
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
}

DynamicWidget::~DynamicWidget() {
    // Listeners are told first, while the widget's fields are still intact.
    NotifyRemovalListeners();
    // Controllers release their blocking count into this widget, so they go while it is whole.
    motion_.Clear();
    // A borrowed image belongs to someone else and is left alone.
    if (ownsImage_) {
        delete image_;
    }
    // Handles given out by the "_ptr" properties point into this object, so all references within
    // its memory are released before that memory goes away.
    PropertyReference::ReleaseRange(this, reinterpret_cast<const char*>(this) + sizeof(DynamicWidget));
}

// Resolves a script name to the field behind it and adds the matching change bits to those already
// in changeBits, so several lookups can share one variable. An unknown name gives null and leaves
// the bits as they were.
float* DynamicWidget::FindFloat(std::string_view name, int& changeBits) {
    // Pointers to members let one static table serve all widgets, since the object is supplied
    // only at the lookup.
    struct Entry {
        std::string_view name;
        int bits;
        float DynamicWidget::*field;
    };
    static const Entry kFields[] = {
        {"z", kChangeTransform, &DynamicWidget::z_},
        {"angle", kChangeTransform, &DynamicWidget::angle_},
        {"scale_x", kChangeTransform, &DynamicWidget::scaleX_},
        {"scale_y", kChangeTransform, &DynamicWidget::scaleY_},
        {"shear_x", kChangeTransform, &DynamicWidget::shearX_},
        {"shear_y", kChangeTransform, &DynamicWidget::shearY_},
        {"shear_x_offset", kChangeTransform, &DynamicWidget::shearXOffset_},
        {"shear_y_offset", kChangeTransform, &DynamicWidget::shearYOffset_},
        {"opacity", kChangeColor, &DynamicWidget::opacity_},
        {"alpha", kChangeColor, &DynamicWidget::alpha_},
        {"red", kChangeColor, &DynamicWidget::red_},
        {"green", kChangeColor, &DynamicWidget::green_},
        {"blue", kChangeColor, &DynamicWidget::blue_},
        {"clock", 0, &DynamicWidget::clock_},
        {"timer", 0, &DynamicWidget::timer_},
    };
    // Position has a bit of its own, because ApplyPropertyChange can treat a pure move more
    // cheaply than other changes.
    if (name == "x" || name == "y") {
        changeBits |= kChangePosition;
        return name == "x" ? &x_ : &y_;
    }
    for (const Entry& entry : kFields) {
        if (entry.name == name) {
            changeBits |= entry.bits;
            return &(this->*entry.field);
        }
    }
    // This name reaches the track's interval. Update skips a track whose interval is not above
    // zero, so writing 0 halts the frames.
    if (name == "frame_rate") {
        return &imageTrack_.interval;
    }
    if (name == "mask_frame_rate") {
        return &maskTrack_.interval;
    }
    static const std::string_view kClipNames[] = {"abs_clip_x1", "abs_clip_y1", "abs_clip_x2", "abs_clip_y2",
                                                  "rel_clip_x1", "rel_clip_y1", "rel_clip_x2", "rel_clip_y2"};
    for (int i = 0; i < 8; ++i) {
        if (kClipNames[i] == name) {
            changeBits |= kChangeClip;
            // The first four names belong to the absolute rectangle and the rest to the relative
            // one: "rel_clip_y1" is index 5 and so relClip_[1].
            return i < 4 ? &absClip_[i] : &relClip_[i - 4];
        }
    }
    return nullptr;
}

Value DynamicWidget::GetProperty(const std::string& name) {
    // Each name here must also be known to FindFloat, because its result is used below without a
    // null check.
    static const std::string_view kRealNames[] = {
        "x",           "y",           "z",           "angle",       "scale_x",     "scale_y",
        "opacity",     "abs_clip_x1", "abs_clip_y1", "abs_clip_x2", "abs_clip_y2", "rel_clip_x1",
        "rel_clip_y1", "rel_clip_x2", "rel_clip_y2", "timer",       "clock"};
    for (std::string_view realName : kRealNames) {
        if (realName == name) {
            // A read changes nothing, so the bits are thrown away.
            int bits = 0;
            return Value::Real(*FindFloat(name, bits));
        }
    }
    static const std::string_view kPointerNames[] = {"x_ptr",     "y_ptr",       "opacity_ptr",
                                                     "angle_ptr", "scale_x_ptr", "scale_y_ptr",
                                                     "timer_ptr", "last_x_ptr",  "last_y_ptr"};
    for (std::string_view pointerName : kPointerNames) {
        if (pointerName == name) {
            // The four characters of "_ptr" are cut off, so "opacity_ptr" looks up "opacity". The
            // last position is handled apart because FindFloat does not know it.
            std::string_view field = std::string_view(name).substr(0, name.size() - 4);
            float* target = field == "last_x" ? &lastX_ : field == "last_y" ? &lastY_ : nullptr;
            if (!target) {
                int bits = 0;
                target = FindFloat(field, bits);
            }
            // The script gets an integer handle for the field's address. No change bits go with
            // it, so a write through the handle does not by itself pass through
            // ApplyPropertyChange.
            return Value::Int(PropertyReference::ForFloat(target));
        }
    }
    float w = static_cast<float>(width_);
    float h = static_cast<float>(height_);
    // The edges and centre come from the plain size, without scale or rotation. At x 10 and width
    // 40, right is 50 and center_x is 30.
    if (name == "right") {
        return Value::Real(x_ + w);
    }
    if (name == "bottom") {
        return Value::Real(y_ + h);
    }
    if (name == "center_x") {
        return Value::Real(x_ + w * 0.5f);
    }
    if (name == "center_y") {
        return Value::Real(y_ + h * 0.5f);
    }
    if (name == "last_x") {
        return Value::Real(lastX_);
    }
    if (name == "last_y") {
        return Value::Real(lastY_);
    }
    if (name == "abs_x" || name == "abs_y") {
        float ax = 0.0f;
        float ay = 0.0f;
        AbsolutePosition(ax, ay);
        return Value::Real(name == "abs_x" ? ax : ay);
    }
    if (name == "width") {
        return Value::Int(width_);
    }
    if (name == "height") {
        return Value::Int(height_);
    }
    if (name == "depth") {
        return Value::Int(depth_);
    }
    if (name == "frame") {
        return Value::Int(imageTrack_.frame);
    }
    if (name == "frame_rate") {
        return Value::Real(imageTrack_.interval);
    }
    if (name == "frame_timer") {
        return Value::Real(imageTrack_.timer);
    }
    if (name == "flip_x") {
        // Flips are stored as 1 or -1, and -1 reads as true.
        return Value::Bool(flipX_ != 1);
    }
    if (name == "flip_y") {
        return Value::Bool(flipY_ != 1);
    }
    if (name == "changing") {
        return Value::Bool(IsChanging());
    }
    if (name == "image") {
        return Value::Image(image_);
    }
    if (name == "id") {
        return Value::String(widgetName_);
    }
    if (name == "mouse_visible") {
        return Value::Bool(IsMouseVisible());
    }
    // An unknown name reads as false and raises no error.
    return Value::Bool(false);
}

// Returns false for an unknown name. Otherwise the value is written and the redraw work is
// triggered, even if the value is the same as before.
bool DynamicWidget::SetProperty(std::string_view name, float value) {
    int bits = 0;
    float* target = FindFloat(name, bits);
    if (!target) {
        return false;
    }
    // Controllers may have offsets applied on top of the fields. They are taken off before the
    // write and put back afterwards, so the new value becomes the base: with an offset of 5,
    // setting x to 200 should show 205. Writing without this would mix the offset into the base.
    bool offsets = motion_.HasOffsets();
    if (offsets) {
        motion_.RemoveOffsets();
    }
    *target = value;
    if (offsets) {
        motion_.RestoreOffsets();
    }
    ApplyPropertyChange(bits);
    return true;
}

bool DynamicWidget::MoveBy(std::string_view name1, std::string_view name2, float d1, float d2) {
    int bits = 0;
    float* first = FindFloat(name1, bits);
    float* second = FindFloat(name2, bits);
    // One known name is enough to move something, but the result is true only if both were known.
    if (!first && !second) {
        return false;
    }
    bool offsets = motion_.HasOffsets();
    if (offsets) {
        motion_.RemoveOffsets();
    }
    if (first) {
        *first += d1;
    }
    if (second) {
        *second += d2;
    }
    if (offsets) {
        motion_.RestoreOffsets();
    }
    // The bits of both fields are applied together, so a diagonal move asks for one redraw instead
    // of two.
    ApplyPropertyChange(bits);
    return first && second;
}

bool DynamicWidget::TweenProperty(std::string_view name, float target, float time,
                                  std::unique_ptr<EasingCurve> curve) {
    int bits = 0;
    float* property = FindFloat(name, bits);
    if (!property) {
        return false;
    }
    // The tweener keeps the field's address and its change bits. An empty string stands where a
    // tweener name could go.
    AddController(std::make_unique<Tweener>(this, std::string(), std::move(curve), bits,
                                            std::vector<Tweener::Target>{{property, target}}, time));
    return true;
}

// Turns change bits into work. Zero bits, as for the clock and timer, cause none.
void DynamicWidget::ApplyPropertyChange(int changeBits) {
    // The test is for equality, so a move combined with another change takes the full path below.
    if (changeBits == kChangePosition && cache_ && cache_->followTranslation) {
        // The cached picture moves with the translation; only the place it leaves needs drawing.
        if (parent_) {
            parent_->Invalidate();
        }
        return;
    }
    if (changeBits & kChangeTransform) {
        transformDirty_ = true;
    }
    // A fully transparent widget needs no redraw when it moves or turns. A colour change still
    // does, because it may be the very change that made the opacity zero, and the old picture must
    // then be cleared.
    if (changeBits != 0 && IsVisible() && (opacity_ > 0.0f || (changeBits & kChangeColor))) {
        Invalidate();
    }
}

void DynamicWidget::StopAllControllers() {
    motion_.StopAllControllers();
    // The tween that would bring this weight down to zero has just been stopped, so without the
    // reset a half-finished crossfade would stay on screen.
    crossfadeWeight_ = 0.0f;
}

int DynamicWidget::FrameCount() const {
    return image_ ? image_->FrameCount() : 0;
}

// Choosing a frame by hand restarts its timer and ends a crossfade even if the frame stays the
// same. The redraw happens only on a real change.
void DynamicWidget::SetFrame(int frame) {
    imageTrack_.timer = 0.0f;
    crossfadeWeight_ = 0.0f;
    if (frame != imageTrack_.frame) {
        imageTrack_.frame = frame;
        Invalidate();
    }
}

void DynamicWidget::SetMaskFrame(int frame) {
    maskTrack_.timer = 0.0f;
    // Both tracks share the one crossfade weight, so a mask change ends the image's crossfade as
    // well.
    crossfadeWeight_ = 0.0f;
    if (frame != maskTrack_.frame) {
        maskTrack_.frame = frame;
        Invalidate();
    }
}

void DynamicWidget::ConfigureTrack(bool maskTrack, FrameDirection direction, int max, float interval,
                                   int cycles, int min, float timer, float crossfade,
                                   const std::vector<int>& sequence) {
    if (maskTrack) {
        int frames = maskImage_ ? maskImage_->FrameCount() : 0;
        // A mask has no crossfade or custom sequence, so those two arguments are ignored for it.
        // The frame count comes from the mask image and is 0 without one.
        maskTrack_.Configure(direction, max, interval, cycles, min, timer, 0.0f, {}, frames);
    } else {
        imageTrack_.Configure(direction, max, interval, cycles, min, timer, crossfade, sequence,
                              FrameCount());
    }
}

// The new frame becomes current at once, while the old one is remembered as the source and its
// weight is tweened from 1 to 0. Asking for the current frame does nothing.
void DynamicWidget::CrossfadeToFrame(int frame, float time, std::unique_ptr<EasingCurve> curve) {
    if (frame == imageTrack_.frame) {
        return;
    }
    crossfadeSource_ = imageTrack_.frame;
    imageTrack_.frame = frame;
    imageTrack_.timer = 0.0f;
    // The weight must be 1 before the tweener is made, as the tween runs from the field's value to
    // 0.
    crossfadeWeight_ = 1.0f;
    AddController(std::make_unique<Tweener>(this, std::string(), std::move(curve), kChangeColor,
                                            std::vector<Tweener::Target>{{&crossfadeWeight_, 0.0f}}, time));
    Invalidate();
}

void DynamicWidget::SetImage(Image* image) {
    // The early return also protects an owned image, which would otherwise be deleted and then
    // used again.
    if (image == image_) {
        return;
    }
    if (ownsImage_) {
        delete image_;
        ownsImage_ = false;
    }
    image_ = image;
    int width = image_ ? image_->CellWidth() : 0;
    int height = image_ ? image_->CellHeight() : 0;
    // The widget takes the size of the new image's cell, so a size set earlier is lost.
    Resize(width, height);
    // A frame number beyond the new image's count would point at no cell, so it returns to 0.
    // Without an image the count is 0 and the frame is reset too.
    if (imageTrack_.frame >= FrameCount()) {
        imageTrack_.frame = 0;
    }
    transformDirty_ = true;
    Invalidate();
}

void DynamicWidget::AdoptImage(std::unique_ptr<Image> image) {
    // SetImage deletes the earlier owned image and clears the ownership flag, so the flag for the
    // new image can only be set after it.
    SetImage(image.release());
    ownsImage_ = image_ != nullptr;
}

// Makes sure the widget has an image of its own that can be painted on, copying the shared one if
// needed. False means no copy could be made, and then the image is unchanged.
bool DynamicWidget::OwnImage() {
    if (!image_) {
        return false;
    }
    if (ownsImage_) {
        return true; // already private
    }
    ImageSurface* surface = image_->GetSurface();
    if (!surface || surface->Width() <= 0 || surface->Height() <= 0) {
        return false;
    }
    int width = surface->Width();
    int height = surface->Height();
    // The buffer starts at zero, so pixels that no cell covers have a defined value.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
    // Surfaces with plain pixels are copied in one go.
    if (const uint32_t* stored = surface->GetPixels()) {
        std::copy(stored, stored + pixels.size(), pixels.begin());
    } else {
        // Compressed cells: unpacked cell by cell.
        for (int frame = 0; frame < surface->FrameCount(); ++frame) {
            // Cell coordinates are turned into surface ones. In a surface 128 wide, pixel (3, 2)
            // of a cell at (64, 0) is (67, 2) and lands at index 2 * 128 + 67 = 323.
            IRect cell = surface->CellRectOf(frame);
            for (int y = 0; y < cell.height; ++y) {
                for (int x = 0; x < cell.width; ++x) {
                    int px = cell.x + x;
                    int py = cell.y + y;
                    // A cell reaching past the surface is cut off here, which keeps the write
                    // inside the buffer.
                    if (px >= 0 && py >= 0 && px < width && py < height) {
                        pixels[static_cast<size_t>(py) * width + px] = surface->GetPixel(x, y, frame);
                    }
                }
            }
        }
    }
    // The copy is made from the current image and checked before image_ is touched.
    std::unique_ptr<ImageSurface> copy = image_->CreateChild();
    if (!copy) {
        return false;
    }
    copy->SetPixels(false, pixels.data(), width, height);
    // The raw pixels do not say whether colour was multiplied by alpha, so this setting is carried
    // over separately.
    copy->SetPremultiplied(surface->IsPremultiplied());
    // The earlier image is not deleted, because an owned one already returned above and this one
    // was only borrowed.
    image_ = copy.release();
    ownsImage_ = true;
    Invalidate();
    return true;
}

// The pivot is kept as its distance from the middle: for width 100 and x 20 it is 50 - 20 = 30.
// Because the size is read now, a later width of 200 puts the same pivot at 100 - 30 = 70. An axis
// given as kKeepCenter is left alone.
void DynamicWidget::SetCenter(float x, float y, float z) {
    if (x != kKeepCenter) {
        pivotOffset_[0] = static_cast<float>(width_) * 0.5f - x;
    }
    if (y != kKeepCenter) {
        pivotOffset_[1] = static_cast<float>(height_) * 0.5f - y;
    }
    if (z != kKeepCenter) {
        pivotOffset_[2] = -z;
    }
    transformDirty_ = true;
}

// A second flip in the same direction undoes the first.
void DynamicWidget::Flip(bool vertical) {
    if (vertical) {
        flipY_ = -flipY_;
    } else {
        flipX_ = -flipX_;
    }
    transformDirty_ = true;
    Invalidate();
}

void DynamicWidget::SetRotationAxis(float x, float y, float z) {
    float length = std::sqrt(x * x + y * y + z * z);
    // Written as a negated comparison, the test also catches a length that is not a number.
    if (!(length > 0.0f) || !std::isfinite(length)) {
        return; // no direction to turn about: keep the axis
    }
    // The axis is stored with length 1: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
    rotationAxis_[0] = x / length;
    rotationAxis_[1] = y / length;
    rotationAxis_[2] = z / length;
    transformDirty_ = true;
}

void DynamicWidget::SetTesselation(int columns, int rows) {
    // One direction with more than one part switches tesselation on, and counts below 1 become 1.
    // For example (0, 4) is stored as 1 column and 4 rows.
    tesselate_ = columns > 1 || rows > 1;
    tesselateColumns_ = columns < 1 ? 1 : columns;
    tesselateRows_ = rows < 1 ? 1 : rows;
}

void DynamicWidget::SetShader(std::unique_ptr<ShaderProgram> shader) {
    shader_ = std::move(shader);
    // Bindings belong to the shader being replaced, so constants must be bound after this call.
    // "Clock" is bound to the widget's own clock, which Update advances.
    shaderConstants_.clear();
    if (shader_) {
        shaderConstants_["Clock"] = &clock_;
    }
    Invalidate();
}

void DynamicWidget::BindShaderConstant(const std::string& name, float* value) {
    if (value) {
        // Only the address is stored, so the float must live as long as the binding. Passing null
        // removes the binding.
        shaderConstants_[name] = value;
    } else {
        shaderConstants_.erase(name);
    }
}

void DynamicWidget::SetMaskRect(float x, float y, float width, float height, bool use) {
    maskRect_[0] = x;
    maskRect_[1] = y;
    maskRect_[2] = width;
    maskRect_[3] = height;
    useMaskRect_ = use;
}

void DynamicWidget::StartFlash(int interval, int cycles, int initialCounter) {
    // Start returns the visibility that the flashing begins with, and it is applied at once.
    SetVisible(flash_.Start(interval, cycles, initialCounter));
}

void DynamicWidget::SetTransformRecursion(bool on) {
    transformRecursion_ = on;
    transformDirty_ = true;
}

void DynamicWidget::AddRemovalListener(RemovalListener* listener) {
    // Null and repeated listeners are ignored, so one removal is enough to undo several adds.
    if (listener &&
        std::find(removalListeners_.begin(), removalListeners_.end(), listener) == removalListeners_.end()) {
        removalListeners_.push_back(listener);
    }
}

void DynamicWidget::RemoveRemovalListener(RemovalListener* listener) {
    std::erase(removalListeners_, listener);
}

void DynamicWidget::NotifyRemovalListeners() {
    // Each listener hears once; a listener may add or remove listeners while it is told.
    std::vector<RemovalListener*> listeners = std::move(removalListeners_);
    // The list is empty before anyone is told. A widget detached and then destroyed therefore does
    // not tell the same listeners twice.
    removalListeners_.clear();
    for (RemovalListener* listener : listeners) {
        listener->WidgetRemoved(this);
    }
}

void DynamicWidget::DetachedFromManager(WidgetManager* manager) {
    // Leaving the manager counts as removal and uses up the list, so a listener must register
    // again if the widget returns.
    NotifyRemovalListeners();
    Widget::DetachedFromManager(manager);
}

// While this is true, Update holds back the actions that wait for the widget to finish.
// Controllers count only if they are marked as blocking.
bool DynamicWidget::IsChanging() const {
    return blockingControllers_ > 0 || flash_.IsRunning() || imageTrack_.HasCyclesLeft() ||
           maskTrack_.HasCyclesLeft();
}

// Returns a number from lo to hi, both included, so hi must not be below lo. The shifts and
// exclusive ors would keep a state of zero at zero, so the state must start as another value.
int DynamicWidget::RandomBetween(int lo, int hi) {
    // A small generator of the widget's own keeps random frame order off the shared generator.
    randomState_ ^= randomState_ << 13;
    randomState_ ^= randomState_ >> 17;
    randomState_ ^= randomState_ << 5;
    // The wider type keeps the subtraction from overflowing. For lo 2 and hi 5 the span is 4, and
    // a state of 10 gives 2 + 10 % 4 = 4.
    long long span = static_cast<long long>(hi) - lo + 1;
    return static_cast<int>(lo +
                            static_cast<long long>(randomState_ % static_cast<unsigned long long>(span)));
}

void DynamicWidget::ApplyCrossfadeRequest(const FrameTrack::Result& result) {
    if (result.invalidate) {
        Invalidate();
    }
    if (result.crossfadeTo) {
        // The null curve means that no easing is named for a crossfade started by a track.
        CrossfadeToFrame(*result.crossfadeTo, imageTrack_.crossfadeTime, nullptr);
    }
}

// Runs once per frame step. The order matters: the last position is saved before motion changes
// it, and the finish test comes after motion and tracks, so the step that ends the last change can
// also run the waiting actions.
void DynamicWidget::Update(float dt) {
    clock_ += dt;
    lastX_ = x_;
    lastY_ = y_;
    motion_.Update(dt);
    auto random = [this](int lo, int hi) { return RandomBetween(lo, hi); };
    // A track without a positive interval stands still.
    if (imageTrack_.interval > 0.0f) {
        ApplyCrossfadeRequest(imageTrack_.Advance(dt, random));
    }
    if (maskTrack_.interval > 0.0f && maskTrack_.Advance(dt, random).invalidate) {
        Invalidate();
    }
    if (!IsChanging()) {
        if (shader_ && IsVisible()) {
            Invalidate(); // shaders animate with the clock
        }
        // This stays the final statement, because the widget may no longer exist after it.
        RunWhenDoneActions();
    }
}

// Carries out the requested actions, clearing each request before acting so that it runs once.
// True means the widget was removed and must not be touched again. Removal comes first and skips
// the other requests.
bool DynamicWidget::RunWhenDoneActions() {
    if (whenDone_.remove) {
        whenDone_.remove = false;
        RemoveFromParent(); // may delete this widget: nothing more this frame
        return true;
    }
    if (whenDone_.hide) {
        whenDone_.hide = false;
        SetVisible(false);
    }
    if (whenDone_.stopCrossfading) {
        whenDone_.stopCrossfading = false;
        // Only the layered flag is taken out, and the other flag changes stay in force.
        SetFlagModifiers(FlagsToAdd() & ~kWidgetFlagLayered, FlagsToRemove());
    }
    if (whenDone_.stopRecursion) {
        whenDone_.stopRecursion = false;
        transformRecursion_ = false;
        colorRecursion_ = ColorRecursion::None;
        clippingRecursion_ = false;
        transformDirty_ = true;
    }
    return false;
}

void DynamicWidget::Tick() {
    // The listener hears this on every tick for as long as the button is pressed with the pointer
    // over it.
    if (buttonListener_ && IsPressed() && IsHovered()) {
        buttonListener_->ButtonHeld(Id());
    }
    std::optional<bool> visible = flash_.Tick();
    // An empty result means that flashing has nothing to change this tick, so the visibility is
    // left as it is.
    if (visible) {
        SetVisible(*visible);
    }
}

void DynamicWidget::TickFractionTree(FlagPair& flags, float amount) {
    // The timer scales time for the widget and what lies below it: an amount of 1 with a timer of
    // 0.5 passes on 0.5.
    Widget::TickFractionTree(flags, amount * timer_);
}

// The point is relative to the widget, so its position is added before comparing with a box in the
// parent's space. Shear and the z value are not considered.
bool DynamicWidget::HitsPoint(float x, float y) const {
    float px = x + x_;
    float py = y + y_;
    float w = static_cast<float>(width_);
    float h = static_cast<float>(height_);
    if (angle_ == 0.0f) {
        // Scaling works about the centre: at x 0, width 100 and scale 0.5 the box runs from 25 to
        // 75.
        float left = x_ + (1.0f - scaleX_) * w / 2.0f;
        float top = y_ + (1.0f - scaleY_) * h / 2.0f;
        float right = left + scaleX_ * w;
        float bottom = top + scaleY_ * h;
        if (right < left) {
            std::swap(left, right); // a negative scale mirrors the box
        }
        if (bottom < top) {
            std::swap(top, bottom);
        }
        // The left and top edges belong to the box and the right and bottom ones do not, so
        // neighbouring boxes do not both claim a shared edge.
        return px >= left && py >= top && px < right && py < bottom;
    }
    // Any rotation of the box stays inside this square about the centre.
    float side = std::fabs(static_cast<float>(TruncateToInt(scaleX_ * w) + TruncateToInt(scaleY_ * h)));
    // The side is the scaled width plus the scaled height, so a 100 by 40 box gives 140, reaching
    // 70 each way from the centre while its corners lie about 54 away. The test is generous:
    // points outside the turned box can hit.
    float cx = x_ + w * 0.5f;
    float cy = y_ + h * 0.5f;
    return px >= cx - side * 0.5f && px < cx + side * 0.5f && py >= cy - side * 0.5f && py < cy + side * 0.5f;
}

// Combines both clip rectangles in the widget's own space. The absolute one is in the parent's
// space and is shifted first: an edge at 50 with the widget at 20 becomes 30, and against a
// relative left edge of 10 the larger value, 30, wins.
void DynamicWidget::LocalClipRect(float rect[4]) const {
    rect[0] = std::max(absClip_[0] - x_, relClip_[0]);
    rect[1] = std::max(absClip_[1] - y_, relClip_[1]);
    rect[2] = std::min(absClip_[2] - x_, relClip_[2]);
    rect[3] = std::min(absClip_[3] - y_, relClip_[3]);
}

WidgetHit DynamicWidget::FindWidgetAt(float x, float y, int flags) {
    // With recursive clipping a point outside the rectangle also misses the children, so the
    // search ends here.
    if (clippingRecursion_) {
        float clip[4];
        LocalClipRect(clip);
        if (x < clip[0] || y < clip[1] || x >= clip[2] || y >= clip[3]) {
            return {};
        }
    }
    return Widget::FindWidgetAt(x, y, flags);
}

// Starts at the widget's own origin and converts it upwards through one container after another.
void DynamicWidget::AbsolutePosition(float& x, float& y) const {
    x = 0.0f;
    y = 0.0f;
    ToParentCoordinates(x, y);
    // The manager at the top is the screen itself and moves nothing.
    for (const WidgetContainer* node = Parent(); node && node->Parent(); node = node->Parent()) {
        node->ToParentCoordinates(x, y);
    }
}

void DynamicWidget::OnPress(int x, int y, int code) {
    Widget::OnPress(x, y, code);
    if (buttonListener_) {
        buttonListener_->ButtonPressedWithCode(Id(), code);
    }
}

void DynamicWidget::ReleaseNotice(int x, int y) {
    if (!buttonListener_) {
        return;
    }
    WidgetManager* manager = Manager();
    // Without a manager there is no focus to ask about, and the application is taken to have it.
    bool focused = !manager || manager->ApplicationHasFocus();
    // A release away from the button cancels the click, unless listenToMouse_ is off. Losing the
    // application's focus cancels it in both cases.
    if ((IsHovered() || !listenToMouse_) && focused) {
        buttonListener_->ButtonReleased(Id());
    }
}

void DynamicWidget::OnPointerEntered() {
    if (buttonListener_) {
        buttonListener_->ButtonEntered(Id());
    }
}

void DynamicWidget::OnPointerLeft() {
    if (buttonListener_) {
        buttonListener_->ButtonLeft(Id());
    }
}

void DynamicWidget::OnPointerMoved(int x, int y) {
    if (buttonListener_) {
        buttonListener_->ButtonMoved(Id(), x, y);
    }
}

void DynamicWidget::AttachedToParent(WidgetContainer* parent) {
    Widget::AttachedToParent(parent);
    // A parent that can listen to buttons becomes the listener by default. One that was set
    // explicitly beforehand is kept.
    if (!buttonListener_) {
        buttonListener_ = dynamic_cast<ButtonListener*>(parent);
    }
}

void DynamicWidget::AnimationDone(int id) {
    // Animation events are passed up to a parent that listens for them. Without such a parent, or
    // with no parent at all, the cast gives null and the event is dropped.
    if (auto* listener = dynamic_cast<AnimationListener*>(parent_)) {
        listener->AnimationDone(id);
    }
}

void DynamicWidget::AnimationPersisting(int id) {
    if (auto* listener = dynamic_cast<AnimationListener*>(parent_)) {
        listener->AnimationPersisting(id);
    }
}

void DynamicWidget::AnimationSignal(int id, const std::string& message) {
    if (auto* listener = dynamic_cast<AnimationListener*>(parent_)) {
        listener->AnimationSignal(id, message);
    }
}

// Gives null for a value of another type and for a widget that is not a DynamicWidget, so callers
// must check the result. The type is tested before the object is used.
DynamicWidget* AsDynamicWidget(const Value& value) {
    if (value.Type() != ValueType::Widget) {
        return nullptr;
    }
    return dynamic_cast<DynamicWidget*>(value.Object());
}

} // namespace zintra
