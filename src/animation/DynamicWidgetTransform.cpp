// The dynamic widget's transform: the matrix and its inverse, mapping points through them, and the
// precise hit test.
#include "animation/DynamicWidget.h"

#include "data/Constants.h"

#include <cmath>

namespace zintra {

namespace {

// Rotation by an angle about a unit axis, in the row-vector form (positive turns x towards y,
// clockwise on the screen for the z axis).
Matrix4 RotationAbout(const float axis[3], float radians) {
    // For the z axis and a quarter turn, c is 0 and s is 1, so row 0 becomes (0, 1, 0) and the
    // point (1, 0) lands on (0, 1). An axis that is not of unit length would distort the result
    // instead of only turning it.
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
    // The matrix is read as sixteen floats in a row, so m[row * 4 + column] is one element. Each
    // entry of inv is a cofactor already in its transposed place, which leaves just the division
    // by the determinant.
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
    // An infinite or NaN determinant takes the same way out as zero, with result still at its
    // initial identity.
    if (determinant == 0.0f || !std::isfinite(determinant)) {
        return result;
    }
    for (int i = 0; i < 16; ++i) {
        (&result.m[0][0])[i] = inv[i] / determinant;
    }
    return result;
}

// Whether the image still has its pixels in memory (reading them back from the device for every
// mouse test would be far too slow).
bool KeepsPixels(Image* image) {
    ImageSurface* surface = image->GetSurface();
    return surface && (surface->HasPixels() || !surface->CompressedCells().empty());
}

} // namespace

// Points are row vectors relative to the widget centre, so the leftmost factor acts first: shear,
// shift by the pivot, scale and flip, rotation, shift back, then depth. Changing the order changes
// the picture. The fixed point of scaling and rotation lies at minus pivotOffset_: with an offset
// of 10 and a scale of 2, x = -10 goes to 0, stays 0 and returns to -10, while x = 0 ends at 10.
void DynamicWidget::RebuildTransform() {
    Matrix4 m;
    bool has = false;
    if (shearX_ != 0.0f || shearY_ != 0.0f) {
        // x' = x + shear_x * (y - shear_y_offset), and the same the other way.
        m.m[1][0] = shearX_;
        m.m[0][1] = shearY_;
        // The translation row carries the constant part of the shear. With shearX_ 0.5 and
        // shearYOffset_ 10, a point at y = 30 moves by 15 - 5 = 10 in x.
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
    // The inverse is only marked stale here and is computed when somebody asks for it, so widgets
    // that are drawn but not hit-tested don't pay for it.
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

// The forward matrix has to be brought up to date first, because a rebuild is what marks the
// inverse stale. Testing inverseDirty_ before that could return the inverse of an earlier matrix.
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

// The widget's own transform comes first and the base class mapping second; FromParentCoordinates
// undoes the two in the opposite order.
void DynamicWidget::ToParentCoordinates(float& x, float& y) const {
    if (transformRecursion_) {
        // The matrix is rebuilt lazily; a const mapping works on the last one built, which is
        // current after any update or draw.
        auto* self = const_cast<DynamicWidget*>(this);
        // HasTransform() refreshes a stale matrix before matrix_ is read directly below, so this
        // const method can write the cached members.
        if (self->HasTransform()) {
            // The matrix works about the centre, so the point is moved there and back. With a
            // width of 100 and a scale of 2, x = 75 becomes 25, then 50, then 100.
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
            // A matrix that can't be inverted yields the identity here, which leaves the point
            // where it was.
            FPoint3 p = self->InverseTransformMatrix().Transform(x - cx, y - cy, 0.0f);
            x = p.x + cx;
            y = p.y + cy;
        }
    }
}

// The cheap tests come first: clip rectangle, then widget or image bounds, and pixel reads last.
// Ranges are half-open, so a point on the right or bottom edge belongs to the neighbour.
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
    // With transformRecursion_ set, FromParentCoordinates has already taken the point through the
    // inverse, and doing it again would transform it twice. The half added here makes the later
    // cut to int round to the nearest pixel: 4.6 becomes 5.1 and reads pixel 5.
    if (transformRecursion_) {
        ix += 0.5f;
        iy += 0.5f;
    } else if (HasTransform()) {
        FPoint3 p = InverseTransformMatrix().Transform(x - w * 0.5f, y - h * 0.5f, 0.0f);
        ix = p.x + w * 0.5f;
        iy = p.y + h * 0.5f;
    }
    // Written as a negated whole so that a NaN coordinate, which fails each comparison, counts as
    // a miss.
    if (!(ix >= 0.0f && iy >= 0.0f && ix < w && iy < h)) {
        return false;
    }
    // Without pixel checking, or without pixels in memory, the whole rectangle counts as hit.
    if (!checkPixels_ || !KeepsPixels(image_)) {
        return true;
    }
    // Read at every test: the constants table arrives from the loader after the first screens.
    int threshold = Constants::Lookup("opacity_threshold").ToInt();
    auto alphaAt = [](Image* image, float fx, float fy, int frame) {
        return static_cast<int>(image->GetPixel(static_cast<int>(fx), static_cast<int>(fy), frame) >> 24);
    };
    // An alpha equal to the threshold is still a miss; with a threshold of 0 just the fully
    // transparent pixels let the mouse through.
    if (alphaAt(image_, ix, iy, imageTrack_.frame) <= threshold) {
        return false;
    }
    if (maskImage_) {
        // The mask may differ in size from the widget, so the point is scaled to its cell: in a
        // widget 200 wide with a mask cell 50 wide, 120 reads column 30. The bounds test above has
        // ruled out a width or height of 0.
        float mx = ix * static_cast<float>(maskImage_->CellWidth()) / w;
        float my = iy * static_cast<float>(maskImage_->CellHeight()) / h;
        if (alphaAt(maskImage_, mx, my, maskTrack_.frame) <= threshold) {
            return false;
        }
    }
    return true;
}

} // namespace zintra
