#include "animation/DynamicWidget.h"

#include "animation/PropertyReference.h"
#include "animation/Tweener.h"
#include "gfx/Color.h"
#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "gfx/RenderDevice.h"
#include "gfx/SurfacePool.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace zintra {

DynamicWidget::DynamicWidget(float x, float y, ExtendedPropertyInterface* image, float opacity)
    : image_(image), opacity_(std::fabs(opacity)), lastX_(x), lastY_(y) {
    int width = 0;
    int height = 0;
    if (image_) {
        width = image_->GetProperty("frame_width").ToInt();
        height = image_->GetProperty("frame_height").ToInt();
    }
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
}

DynamicWidget::~DynamicWidget() {
    // Controllers release their blocking count into this widget, so they go while it is whole.
    motion_.Clear();
    PropertyReference::ReleaseRange(this, reinterpret_cast<const char*>(this) + sizeof(DynamicWidget));
}

float* DynamicWidget::FindFloat(std::string_view name, int& changeBits) {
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
            return i < 4 ? &absClip_[i] : &relClip_[i - 4];
        }
    }
    return nullptr;
}

Value DynamicWidget::GetProperty(const std::string& name) {
    static const std::string_view kRealNames[] = {
        "x",           "y",           "z",           "angle",       "scale_x",     "scale_y",
        "opacity",     "abs_clip_x1", "abs_clip_y1", "abs_clip_x2", "abs_clip_y2", "rel_clip_x1",
        "rel_clip_y1", "rel_clip_x2", "rel_clip_y2", "timer",       "clock"};
    for (std::string_view realName : kRealNames) {
        if (realName == name) {
            int bits = 0;
            return Value::Real(*FindFloat(name, bits));
        }
    }
    static const std::string_view kPointerNames[] = {"x_ptr",     "y_ptr",       "opacity_ptr",
                                                     "angle_ptr", "scale_x_ptr", "scale_y_ptr",
                                                     "timer_ptr", "last_x_ptr",  "last_y_ptr"};
    for (std::string_view pointerName : kPointerNames) {
        if (pointerName == name) {
            std::string_view field = std::string_view(name).substr(0, name.size() - 4);
            float* target = field == "last_x" ? &lastX_ : field == "last_y" ? &lastY_ : nullptr;
            if (!target) {
                int bits = 0;
                target = FindFloat(field, bits);
            }
            return Value::Int(PropertyReference::ForFloat(target));
        }
    }
    float w = static_cast<float>(width_);
    float h = static_cast<float>(height_);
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
    return Value::Bool(false);
}

bool DynamicWidget::SetProperty(std::string_view name, float value) {
    int bits = 0;
    float* target = FindFloat(name, bits);
    if (!target) {
        return false;
    }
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
    AddController(std::make_unique<Tweener>(this, std::string(), std::move(curve), bits,
                                            std::vector<Tweener::Target>{{property, target}}, time));
    return true;
}

void DynamicWidget::ApplyPropertyChange(int changeBits) {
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
    if (changeBits != 0 && IsVisible() && (opacity_ > 0.0f || (changeBits & kChangeColor))) {
        Invalidate();
    }
}

void DynamicWidget::StopAllControllers() {
    motion_.StopAllControllers();
    crossfadeWeight_ = 0.0f;
}

int DynamicWidget::FrameCount() const {
    return image_ ? image_->GetProperty("frames").ToInt() : 0;
}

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
        int frames = maskImage_ ? maskImage_->GetProperty("frames").ToInt() : 0;
        maskTrack_.Configure(direction, max, interval, cycles, min, timer, 0.0f, {}, frames);
    } else {
        imageTrack_.Configure(direction, max, interval, cycles, min, timer, crossfade, sequence,
                              FrameCount());
    }
}

void DynamicWidget::CrossfadeToFrame(int frame, float time, std::unique_ptr<EasingCurve> curve) {
    if (frame == imageTrack_.frame) {
        return;
    }
    crossfadeSource_ = imageTrack_.frame;
    imageTrack_.frame = frame;
    imageTrack_.timer = 0.0f;
    crossfadeWeight_ = 1.0f;
    AddController(std::make_unique<Tweener>(this, std::string(), std::move(curve), kChangeColor,
                                            std::vector<Tweener::Target>{{&crossfadeWeight_, 0.0f}}, time));
    Invalidate();
}

void DynamicWidget::SetImage(ExtendedPropertyInterface* image) {
    image_ = image;
    int width = image_ ? image_->GetProperty("frame_width").ToInt() : 0;
    int height = image_ ? image_->GetProperty("frame_height").ToInt() : 0;
    Resize(width, height);
    if (imageTrack_.frame >= FrameCount()) {
        imageTrack_.frame = 0;
    }
    transformDirty_ = true;
    Invalidate();
}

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
    if (!(length > 0.0f) || !std::isfinite(length)) {
        return; // no direction to turn about: keep the axis
    }
    rotationAxis_[0] = x / length;
    rotationAxis_[1] = y / length;
    rotationAxis_[2] = z / length;
    transformDirty_ = true;
}

void DynamicWidget::SetTesselation(int columns, int rows) {
    tesselate_ = true;
    tesselateColumns_ = columns < 1 ? 1 : columns;
    tesselateRows_ = rows < 1 ? 1 : rows;
}

void DynamicWidget::SetMaskRect(float x, float y, float width, float height) {
    maskRect_[0] = x;
    maskRect_[1] = y;
    maskRect_[2] = width;
    maskRect_[3] = height;
    useMaskRect_ = true;
}

void DynamicWidget::StartFlash(int interval, int cycles, int initialCounter) {
    SetVisible(flash_.Start(interval, cycles, initialCounter));
}

void DynamicWidget::SetTransformRecursion(bool on) {
    transformRecursion_ = on;
    transformDirty_ = true;
}

bool DynamicWidget::IsChanging() const {
    return blockingControllers_ > 0 || flash_.IsRunning() || imageTrack_.HasCyclesLeft() ||
           maskTrack_.HasCyclesLeft();
}

int DynamicWidget::RandomBetween(int lo, int hi) {
    // A small generator of the widget's own keeps random frame order off the shared generator.
    randomState_ ^= randomState_ << 13;
    randomState_ ^= randomState_ >> 17;
    randomState_ ^= randomState_ << 5;
    unsigned span = static_cast<unsigned>(hi - lo) + 1u;
    return lo + static_cast<int>(randomState_ % span);
}

void DynamicWidget::ApplyCrossfadeRequest(const FrameTrack::Result& result) {
    if (result.invalidate) {
        Invalidate();
    }
    if (result.crossfadeTo) {
        CrossfadeToFrame(*result.crossfadeTo, imageTrack_.crossfadeTime, nullptr);
    }
}

void DynamicWidget::Update(float dt) {
    clock_ += dt;
    lastX_ = x_;
    lastY_ = y_;
    motion_.Update(dt);
    auto random = [this](int lo, int hi) { return RandomBetween(lo, hi); };
    if (imageTrack_.interval > 0.0f) {
        ApplyCrossfadeRequest(imageTrack_.Advance(dt, random));
    }
    if (maskTrack_.interval > 0.0f && maskTrack_.Advance(dt, random).invalidate) {
        Invalidate();
    }
    if (!IsChanging()) {
        RunWhenDoneActions();
    }
}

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
    std::optional<bool> visible = flash_.Tick();
    if (visible) {
        SetVisible(*visible);
    }
}

void DynamicWidget::TickFractionTree(FlagPair& flags, float amount) {
    Widget::TickFractionTree(flags, amount * timer_);
}

namespace {

// Rotation by an angle about a unit axis, in the row-vector form (positive turns x towards y,
// clockwise on the screen for the z axis).
Matrix4 RotationAbout(const float axis[3], float radians) {
    float c = std::cos(radians);
    float s = std::sin(radians);
    float t = 1.0f - c;
    float x = axis[0];
    float y = axis[1];
    float z = axis[2];
    Matrix4 r;
    r.m[0][0] = t * x * x + c;
    r.m[0][1] = t * x * y + s * z;
    r.m[0][2] = t * x * z - s * y;
    r.m[1][0] = t * x * y - s * z;
    r.m[1][1] = t * y * y + c;
    r.m[1][2] = t * y * z + s * x;
    r.m[2][0] = t * x * z + s * y;
    r.m[2][1] = t * y * z - s * x;
    r.m[2][2] = t * z * z + c;
    return r;
}

// The inverse by cofactors; a singular matrix (a scale of 0) gives the identity, which maps
// nothing anywhere it should not be.
Matrix4 Inverse(const Matrix4& matrix) {
    const float* m = &matrix.m[0][0];
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    float determinant = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    Matrix4 result;
    if (determinant == 0.0f || !std::isfinite(determinant)) {
        return result;
    }
    for (int i = 0; i < 16; ++i) {
        (&result.m[0][0])[i] = inv[i] / determinant;
    }
    return result;
}

} // namespace

void DynamicWidget::RebuildTransform() {
    Matrix4 m;
    bool has = false;
    if (shearX_ != 0.0f || shearY_ != 0.0f) {
        // x' = x + shear_x * (y - shear_y_offset), and the same the other way.
        m.m[1][0] = shearX_;
        m.m[0][1] = shearY_;
        m.m[3][0] = -(shearX_ * shearYOffset_);
        m.m[3][1] = -(shearY_ * shearXOffset_);
        has = true;
    }
    bool pivot = pivotOffset_[0] != 0.0f || pivotOffset_[1] != 0.0f || pivotOffset_[2] != 0.0f;
    if (pivot) {
        m = m * Matrix4::Translation(pivotOffset_[0], pivotOffset_[1], pivotOffset_[2]);
        has = true;
    }
    float sx = scaleX_ * static_cast<float>(flipX_);
    float sy = scaleY_ * static_cast<float>(flipY_);
    if (sx != 1.0f || sy != 1.0f) {
        m = m * Matrix4::Scaling(sx, sy, 1.0f);
        has = true;
    }
    if (angle_ != 0.0f) {
        m = m * RotationAbout(rotationAxis_, angle_);
        has = true;
    }
    if (pivot) {
        m = m * Matrix4::Translation(-pivotOffset_[0], -pivotOffset_[1], -pivotOffset_[2]);
    }
    if (z_ != 0.0f) {
        m = m * Matrix4::Translation(0.0f, 0.0f, z_);
        has = true;
    }
    matrix_ = m;
    hasTransform_ = has;
    transformDirty_ = false;
    inverseDirty_ = true;
}

const Matrix4& DynamicWidget::TransformMatrix() {
    if (transformDirty_) {
        RebuildTransform();
    }
    return matrix_;
}

const Matrix4& DynamicWidget::InverseTransformMatrix() {
    TransformMatrix();
    if (inverseDirty_) {
        inverse_ = Inverse(matrix_);
        inverseDirty_ = false;
    }
    return inverse_;
}

bool DynamicWidget::HasTransform() {
    TransformMatrix();
    return hasTransform_;
}

void DynamicWidget::ToParentCoordinates(float& x, float& y) const {
    if (transformRecursion_) {
        // The matrix is rebuilt lazily; a const mapping works on the last one built, which is
        // current after any update or draw.
        auto* self = const_cast<DynamicWidget*>(this);
        if (self->HasTransform()) {
            float cx = static_cast<float>(width_) * 0.5f;
            float cy = static_cast<float>(height_) * 0.5f;
            FPoint3 p = matrix_.Transform(x - cx, y - cy, 0.0f);
            x = p.x + cx;
            y = p.y + cy;
        }
    }
    Widget::ToParentCoordinates(x, y);
}

void DynamicWidget::FromParentCoordinates(float& x, float& y) const {
    Widget::FromParentCoordinates(x, y);
    if (transformRecursion_) {
        auto* self = const_cast<DynamicWidget*>(this);
        if (self->HasTransform()) {
            float cx = static_cast<float>(width_) * 0.5f;
            float cy = static_cast<float>(height_) * 0.5f;
            FPoint3 p = self->InverseTransformMatrix().Transform(x - cx, y - cy, 0.0f);
            x = p.x + cx;
            y = p.y + cy;
        }
    }
}

bool DynamicWidget::HitsPrecisely(float x, float y) {
    float clip[4];
    LocalClipRect(clip);
    if (x < clip[0] || y < clip[1] || x >= clip[2] || y >= clip[3]) {
        return false;
    }
    float w = static_cast<float>(width_);
    float h = static_cast<float>(height_);
    if (!image_) {
        return x >= 0.0f && y >= 0.0f && x < w && y < h;
    }
    float ix = x;
    float iy = y;
    if (transformRecursion_) {
        ix += 0.5f;
        iy += 0.5f;
    } else if (HasTransform()) {
        FPoint3 p = InverseTransformMatrix().Transform(x - w * 0.5f, y - h * 0.5f, 0.0f);
        ix = p.x + w * 0.5f;
        iy = p.y + h * 0.5f;
    }
    return ix >= 0.0f && iy >= 0.0f && ix < w && iy < h;
}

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

bool DynamicWidget::HitsPoint(float x, float y) const {
    float px = x + x_;
    float py = y + y_;
    float w = static_cast<float>(width_);
    float h = static_cast<float>(height_);
    if (angle_ == 0.0f) {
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
        return px >= left && py >= top && px < right && py < bottom;
    }
    // Any rotation of the box stays inside this square about the centre.
    float side = std::fabs(static_cast<float>(TruncateToInt(scaleX_ * w) + TruncateToInt(scaleY_ * h)));
    float cx = x_ + w * 0.5f;
    float cy = y_ + h * 0.5f;
    return px >= cx - side * 0.5f && px < cx + side * 0.5f && py >= cy - side * 0.5f && py < cy + side * 0.5f;
}

void DynamicWidget::LocalClipRect(float rect[4]) const {
    rect[0] = std::max(absClip_[0] - x_, relClip_[0]);
    rect[1] = std::max(absClip_[1] - y_, relClip_[1]);
    rect[2] = std::min(absClip_[2] - x_, relClip_[2]);
    rect[3] = std::min(absClip_[3] - y_, relClip_[3]);
}

WidgetHit DynamicWidget::FindWidgetAt(float x, float y, int flags) {
    if (clippingRecursion_) {
        float clip[4];
        LocalClipRect(clip);
        if (x < clip[0] || y < clip[1] || x >= clip[2] || y >= clip[3]) {
            return {};
        }
    }
    return Widget::FindWidgetAt(x, y, flags);
}

void DynamicWidget::AbsolutePosition(float& x, float& y) const {
    x = 0.0f;
    y = 0.0f;
    ToParentCoordinates(x, y);
    // The manager at the top is the screen itself and moves nothing.
    for (const WidgetContainer* node = Parent(); node && node->Parent(); node = node->Parent()) {
        node->ToParentCoordinates(x, y);
    }
}

DynamicWidget* AsDynamicWidget(const Value& value) {
    if (value.Type() != ValueType::Widget) {
        return nullptr;
    }
    return dynamic_cast<DynamicWidget*>(value.Object());
}

} // namespace zintra
