#pragma once

namespace zintra {

struct FPoint3 {
    float x = 0;
    float y = 0;
    float z = 0;
};

// A 4x4 transform in row-vector form: a point p becomes p * M, so translation sits in the last row
// and A * B applies A first. This is the form every transform in the drawing state uses.
struct Matrix4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Matrix4 Identity() { return Matrix4{}; }
    static Matrix4 Translation(float x, float y, float z = 0);
    static Matrix4 Scaling(float x, float y, float z = 1);
    // Rotation in the drawing plane; positive angles (radians) turn clockwise on screen since y points down.
    static Matrix4 RotationZ(float radians);
    static Matrix4 RotationX(float radians);
    static Matrix4 RotationY(float radians);
    // The projection of a render target of the given size: a perspective view with the eye at twice the
    // width in front of the plane z = 0, framed so that this plane maps one unit to one pixel with (0, 0)
    // at the top-left corner. flipY is for targets whose rows run bottom to top (the window).
    static Matrix4 TargetProjection(int width, int height, bool flipY);

    bool IsIdentity() const;
    Matrix4 operator*(const Matrix4& other) const;
    bool operator==(const Matrix4& other) const;

    // p * M with the perspective divide.
    FPoint3 Transform(float x, float y, float z = 0) const;
};

} // namespace zintra
