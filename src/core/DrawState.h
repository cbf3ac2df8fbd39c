#pragma once

#include "core/DrawMode.h"
#include "core/Matrix4.h"

namespace zintra {

class ShaderProgram;

// The part of the drawing state the device needs; handed to every render-target operation.
struct DrawState {
    DrawMode mode = DrawMode::Normal;
    // 0 off; 1 draw only where the stencil is not 0; any other value: only where it is 0.
    int stencilTest = 0;
    // Cull triangles that run clockwise on screen.
    bool cull = false;
    // Texture addressing wraps instead of clamping.
    bool wrap = false;
    // Borrowed; owned by whoever loaded it (the application for blend shaders, a widget for its own).
    ShaderProgram* shader = nullptr;
    bool hasTransform = false;
    // Applied as the view transform when hasTransform is set.
    Matrix4 transform;

    bool operator==(const DrawState& other) const {
        return mode == other.mode && stencilTest == other.stencilTest && cull == other.cull &&
               wrap == other.wrap && shader == other.shader && hasTransform == other.hasTransform &&
               (!hasTransform || transform == other.transform);
    }
};

} // namespace zintra
