/*
 * Builds and combines 4x4 transforms for row vectors, with translation in the last row. The
 * builders fill in only what differs from a default matrix, which IsIdentity also takes as the
 * identity.
 */
#include "core/Matrix4.h"

#include <cmath>

namespace zintra {

Matrix4 Matrix4::Translation(float x, float y, float z) {
    Matrix4 r;
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

Matrix4 Matrix4::Scaling(float x, float y, float z) {
    Matrix4 r;
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    return r;
}

// A positive angle turns +x towards +y: a quarter turn takes (1, 0) to (0, 1).
Matrix4 Matrix4::RotationZ(float radians) {
    Matrix4 r;
    float c = std::cos(radians);
    float s = std::sin(radians);
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

Matrix4 Matrix4::RotationX(float radians) {
    Matrix4 r;
    float c = std::cos(radians);
    float s = std::sin(radians);
    r.m[1][1] = c;
    r.m[1][2] = s;
    r.m[2][1] = -s;
    r.m[2][2] = c;
    return r;
}

// The signs are opposite to RotationX's layout: a positive angle turns +z towards +x.
Matrix4 Matrix4::RotationY(float radians) {
    Matrix4 r;
    float c = std::cos(radians);
    float s = std::sin(radians);
    r.m[0][0] = c;
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
}

Matrix4 Matrix4::TargetProjection(int width, int height, bool flipY) {
    // Eye distance d = 2 * width; depth from the eye is z + d; near 1, far 100 * width.
    float w = static_cast<float>(width > 0 ? width : 1);
    float h = static_cast<float>(height > 0 ? height : 1);
    float d = 2.0f * w;
    float n = 1.0f;
    float f = 100.0f * w;
    float sy = flipY ? -1.0f : 1.0f;
    // Column form, then stored transposed for the row-vector convention.
    // clip.x = (x - w/2) * 2d/w; clip.y = sy * (y - h/2) * 2d/h; clip.w = z + d.
    float a = (f + n) / (f - n);
    float b = -2.0f * f * n / (f - n);
    Matrix4 r;
    // At z = 0 units equal target pixels: for width 800, d is 1600, so x = 800 gives clip.x 1600
    // over clip.w 1600, the right edge at 1.
    r.m[0][0] = 2.0f * d / w;
    r.m[0][1] = 0;
    r.m[0][2] = 0;
    r.m[0][3] = 0;
    r.m[1][0] = 0;
    r.m[1][1] = sy * 2.0f * d / h;
    r.m[1][2] = 0;
    r.m[1][3] = 0;
    r.m[2][0] = 0;
    r.m[2][1] = 0;
    r.m[2][2] = a;
    r.m[2][3] = 1;
    r.m[3][0] = -d;
    r.m[3][1] = -sy * d;
    // Folds the eye distance into the depth term, so z + d equal to n maps to -1 and equal to f
    // maps to 1.
    r.m[3][2] = a * d + b;
    r.m[3][3] = d;
    return r;
}

bool Matrix4::IsIdentity() const {
    return *this == Matrix4{};
}

// The left matrix applies first: Translation by 10 times Scaling by 2 takes x = 3 to 26, the
// reverse order to 16.
Matrix4 Matrix4::operator*(const Matrix4& o) const {
    Matrix4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += m[i][k] * o.m[k][j];
            }
            r.m[i][j] = sum;
        }
    }
    return r;
}

bool Matrix4::operator==(const Matrix4& o) const {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (m[i][j] != o.m[i][j]) {
                return false;
            }
        }
    }
    return true;
}

FPoint3 Matrix4::Transform(float x, float y, float z) const {
    float rx = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
    float ry = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
    float rz = x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2];
    float rw = x * m[0][3] + y * m[1][3] + z * m[2][3] + m[3][3];
    // Affine matrices give 1 and skip the division; 0 is left undivided to avoid dividing by zero.
    if (rw != 0 && rw != 1) {
        rx /= rw;
        ry /= rw;
        rz /= rw;
    }
    return {rx, ry, rz};
}

} // namespace zintra
