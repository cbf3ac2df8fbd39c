#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zintra {

enum class ShaderKind { Pixel, Vertex };

// One constant of a compiled stage: a float, vector, matrix, int or bool uniform, or an array of them.
// Values are floats however the uniform is declared; ints and bools are converted when sent.
struct ShaderConstant {
    std::string name;
    uint32_t type = 0;
    int floatsPerElement = 1;
    int elements = 1;
    // What the program declares (0 where it declares nothing), and what the device holds now.
    std::vector<float> defaults;
    std::vector<float> values;
};

// A stage of an author's program as the device holds it: the GL shader object and the constants the
// stage's code uses (its constant table), with their current values. Uniforms belong to GL programs,
// not to shader objects, so the values live here and go to whichever program a draw links the stage
// into. Made and deleted by GlDevice.
struct GlShader {
    ShaderKind kind = ShaderKind::Pixel;
    uint32_t object = 0;
    std::vector<ShaderConstant> constants;
    // Counts changes of the values, so a draw sends them only when they changed.
    uint64_t version = 1;

    // The index of a constant, or -1.
    int Find(const std::string& name) const;
    // Copies up to count floats into the constant from its first element on; false for a bad index.
    bool SetValue(int index, const float* values, int count);
    // Every constant back at its declared value.
    void SetDefaults();
};

// The calling convention of authors' programs. The author's text defines
//     vec4 PS(vec4 color, vec2 uv, vec2 uv2)
// (color: the vertex colour, premultiplied; uv, uv2: the coordinates of the first and second texture;
// returns the premultiplied colour written) and/or
//     vec4 VS(vec3 position, inout vec4 color, inout vec2 uv, inout vec2 uv2)
// (position in target pixels; returns the clip-space position; the view transform is not applied,
// the author multiplies by a "uniform mat4 ProjMatrix;" of its own, which the layer keeps set to the
// target's projection). The layer declares the samplers Texture0 and Texture1 before the author's text,
// defines PIXEL_STAGE or VERTEX_STAGE for the stage being compiled, and adds main() after it. The text
// has no #version line, and names that begin with "layer_" are the layer's.
std::string BuildStageSource(ShaderKind kind, const std::string& source);

// The built-in programs that stand in for the fixed-function stages: the vertex stage, and the pixel
// stage for draws with 0, 1 or 2 textures (each modulates the vertex colour by its textures).
std::string BuiltInVertexSource();
std::string BuiltInFragmentSource(int textures);

// GL helpers of GlDevice; they need the context current.
// A compiled shader object, or 0 with the compiler's messages in error.
uint32_t CompileGlShaderObject(bool vertex, const std::string& text, std::string* error);
// A linked program with its samplers on texture units 0 and 1 (the program is left in use), or 0 with
// the linker's messages in error.
uint32_t LinkGlProgram(uint32_t vertexObject, uint32_t fragmentObject, std::string* error);
// The constants a linked program uses, with their declared values; the layer's own uniforms and the
// samplers are left out.
std::vector<ShaderConstant> ReadGlConstants(uint32_t program);
// The location of each element of a constant in a program (-1 where the program does not use it).
std::vector<int> GlConstantLocations(uint32_t program, const ShaderConstant& constant);
// Sends a constant's values to the program in use.
void SendGlConstant(const ShaderConstant& constant, const std::vector<int>& locations);

} // namespace zintra
