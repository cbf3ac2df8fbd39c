/*
 * Builds GL programs out of shader text and carries constant values between them and plain float
 * arrays. An author's text is wrapped into a whole stage, compiled and linked; the linked program
 * is then asked for its uniforms, which become the constant table. Setting a constant changes only
 * the stored floats and raises version; GL sees them when SendGlConstant writes them to the
 * program in use. Since a stage can be linked into several programs, locations are looked up per
 * program. Built-in and author stages link with each other, so their layer_v* variables must agree
 * in name and type.
 */
#include "platform/GlShader.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace zintra {

namespace {

// The attribute locations 0 to 3 are the same as in kVertexMain, so one vertex layout serves
// built-in and author stages alike. Change both together.
constexpr const char* kBuiltInVertex = R"(#version 330 core
layout(location = 0) in vec3 layer_Position;
layout(location = 1) in vec4 layer_Color;
layout(location = 2) in vec2 layer_TexCoord;
layout(location = 3) in vec2 layer_TexCoord2;
uniform mat4 layer_View;
uniform mat4 layer_Projection;
out vec4 layer_vColor;
out vec2 layer_vTexCoord;
out vec2 layer_vTexCoord2;
void main() {
    gl_Position = layer_Projection * (layer_View * vec4(layer_Position, 1.0));
    // Packed ARGB arrives as the bytes B, G, R, A.
    layer_vColor = layer_Color.bgra;
    layer_vTexCoord = layer_TexCoord;
    layer_vTexCoord2 = layer_TexCoord2;
}
)";

// Stands in for two fixed-function stages that modulate texture and current colour; one program per
// number of textures, so that no fragment takes a branch.
constexpr const char* kBuiltInFragment = R"(
in vec4 layer_vColor;
in vec2 layer_vTexCoord;
in vec2 layer_vTexCoord2;
uniform sampler2D layer_Texture0;
uniform sampler2D layer_Texture1;
out vec4 layer_FragColor;
void main() {
    vec4 color = layer_vColor;
#if TEXTURES > 0
    color *= texture(layer_Texture0, layer_vTexCoord);
#endif
#if TEXTURES > 1
    color *= texture(layer_Texture1, layer_vTexCoord2);
#endif
    layer_FragColor = color;
}
)";

// The #line directive restarts the numbering, so the compiler's messages count lines from the
// start of the author's text and not from the lines put before it.
constexpr const char* kAuthorPrelude = R"(uniform sampler2D Texture0;
uniform sampler2D Texture1;
#line 1
)";

// The author's text is followed by a new line, so a last line without one still ends.
constexpr const char* kPixelMain = R"(
in vec4 layer_vColor;
in vec2 layer_vTexCoord;
in vec2 layer_vTexCoord2;
out vec4 layer_FragColor;
void main() {
    layer_FragColor = PS(layer_vColor, layer_vTexCoord, layer_vTexCoord2);
}
)";

// Vertex inputs are read-only in GLSL, so VS gets local copies for its inout parameters, and what
// it leaves in them goes on to the pixel stage. The layer_ variables are declared after the
// author's text, which therefore cannot refer to them.
constexpr const char* kVertexMain = R"(
layout(location = 0) in vec3 layer_Position;
layout(location = 1) in vec4 layer_Color;
layout(location = 2) in vec2 layer_TexCoord;
layout(location = 3) in vec2 layer_TexCoord2;
out vec4 layer_vColor;
out vec2 layer_vTexCoord;
out vec2 layer_vTexCoord2;
void main() {
    vec4 color = layer_Color.bgra;
    vec2 uv = layer_TexCoord;
    vec2 uv2 = layer_TexCoord2;
    gl_Position = VS(layer_Position, color, uv, uv2);
    layer_vColor = color;
    layer_vTexCoord = uv;
    layer_vTexCoord2 = uv2;
}
)";

// Floats per element of the uniform types that can be constants; 0 for the others.
int FloatsOf(GLenum type) {
    // A type added here also needs a case in SendGlConstant, or its values are never sent. 16 is
    // the largest result, and the value buffer in ReadGlConstants is sized for it.
    switch (type) {
        case GL_FLOAT:
        case GL_INT:
        case GL_BOOL:
            return 1;
        case GL_FLOAT_VEC2:
            return 2;
        case GL_FLOAT_VEC3:
            return 3;
        case GL_FLOAT_VEC4:
        case GL_FLOAT_MAT2:
            return 4;
        case GL_FLOAT_MAT3:
            return 9;
        case GL_FLOAT_MAT4:
            return 16;
        default:
            return 0;
    }
}

std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // GL counts the terminating zero in the length and reports 0 when there is no log, so at least
    // one byte is kept for it to write to.
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    if (program) {
        glGetProgramInfoLog(object, static_cast<GLsizei>(log.size()), nullptr, log.data());
    } else {
        glGetShaderInfoLog(object, static_cast<GLsizei>(log.size()), nullptr, log.data());
    }
    // Cuts off the terminator: a log that holds nothing else becomes an empty string, which the
    // callers replace with a fixed message.
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    return log;
}

} // namespace

int GlShader::Find(const std::string& name) const {
    for (size_t i = 0; i < constants.size(); ++i) {
        if (constants[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool GlShader::SetValue(int index, const float* values, int count) {
    if (index < 0 || static_cast<size_t>(index) >= constants.size() || values == nullptr || count <= 0) {
        return false;
    }
    ShaderConstant& constant = constants[static_cast<size_t>(index)];
    // Surplus floats are dropped and missing ones leave the rest as it was: two floats given to a
    // vec4 change x and y, while z and w keep their values.
    size_t n = std::min(constant.values.size(), static_cast<size_t>(count));
    std::copy_n(values, n, constant.values.begin());
    // Raised even when the new values equal the old ones; nothing is compared here.
    ++version;
    return true;
}

void GlShader::SetDefaults() {
    for (ShaderConstant& constant : constants) {
        constant.values = constant.defaults;
    }
    ++version;
}

std::string BuildStageSource(ShaderKind kind, const std::string& source) {
    // GLSL wants #version before everything else, and PS or VS must be defined before the main()
    // that calls it, so the order of these parts is fixed.
    std::string text = "#version 330 core\n";
    text += kind == ShaderKind::Pixel ? "#define PIXEL_STAGE 1\n" : "#define VERTEX_STAGE 1\n";
    text += kAuthorPrelude;
    text += source;
    text += kind == ShaderKind::Pixel ? kPixelMain : kVertexMain;
    return text;
}

std::string BuiltInVertexSource() {
    return kBuiltInVertex;
}

std::string BuiltInFragmentSource(int textures) {
    // TEXTURES has to be defined ahead of the body, whose #if lines test it. With 1 only the first
    // texture is multiplied in, with 2 both are.
    return "#version 330 core\n#define TEXTURES " + std::to_string(textures) + "\n" + kBuiltInFragment;
}

uint32_t CompileGlShaderObject(bool vertex, const std::string& text, std::string* error) {
    GLuint shader = glCreateShader(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    if (shader == 0) {
        *error = "no shader object";
        return 0;
    }
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        *error = InfoLog(shader, false);
        if (error->empty()) {
            *error = "the shader does not compile";
        }
        // A failed object is deleted here, so the caller has something to delete only when the
        // result is not 0.
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

uint32_t LinkGlProgram(uint32_t vertexObject, uint32_t fragmentObject, std::string* error) {
    GLuint program = glCreateProgram();
    glAttachShader(program, vertexObject);
    glAttachShader(program, fragmentObject);
    glLinkProgram(program);
    // The linked program keeps its code without the shader objects. Detaching leaves them free for
    // other links, and a later delete of one takes effect at once instead of waiting for this
    // program.
    glDetachShader(program, vertexObject);
    glDetachShader(program, fragmentObject);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        *error = InfoLog(program, true);
        if (error->empty()) {
            *error = "the program does not link";
        }
        glDeleteProgram(program);
        return 0;
    }
    // glUniform1i writes to the program in use, so this must come before the sampler loop. It also
    // replaces whatever program was current, which a caller that caches the binding has to allow
    // for.
    glUseProgram(program);
    const char* units[][2] = {{"layer_Texture0", "Texture0"}, {"layer_Texture1", "Texture1"}};
    for (int unit = 0; unit < 2; ++unit) {
        // Built-in stages and authors' stages name their samplers differently, so both names are
        // tried for each unit; a name the program does not use gives -1 and is passed over.
        for (const char* name : units[unit]) {
            GLint location = glGetUniformLocation(program, name);
            if (location >= 0) {
                glUniform1i(location, unit);
            }
        }
    }
    return program;
}

std::vector<ShaderConstant> ReadGlConstants(uint32_t program) {
    std::vector<ShaderConstant> constants;
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof(name), &length, &size, &type, name);
        ShaderConstant constant;
        constant.name.assign(name, static_cast<size_t>(std::max(length, 0)));
        // Arrays are reported by their first element.
        if (constant.name.size() > 3 && constant.name.compare(constant.name.size() - 3, 3, "[0]") == 0) {
            // "weights[0]" is stored as "weights", the name Find compares with;
            // GlConstantLocations puts the index back for each element.
            constant.name.resize(constant.name.size() - 3);
        }
        constant.floatsPerElement = FloatsOf(type);
        // rfind from position 0 matches only at the start of the name, so "my_layer_x" stays in
        // the table.
        if (constant.floatsPerElement == 0 || constant.name.rfind("layer_", 0) == 0 ||
            constant.name.rfind("gl_", 0) == 0) {
            continue;
        }
        constant.type = type;
        constant.elements = std::max(size, 1);
        // Elements lie back to back without padding: a vec3 array of 4 takes 12 floats, and its
        // element 2 starts at float 6.
        constant.defaults.assign(static_cast<size_t>(constant.floatsPerElement * constant.elements), 0.0f);
        std::vector<int> locations = GlConstantLocations(program, constant);
        // Members of uniform blocks have no location; they cannot be set one by one.
        if (locations.empty() || locations[0] < 0) {
            continue;
        }
        for (int e = 0; e < constant.elements; ++e) {
            if (locations[static_cast<size_t>(e)] < 0) {
                continue;
            }
            float value[16] = {};
            // This reads what the program holds at the moment, converted to float for ints and
            // bools. The results are the declared values only if no constant has been sent to this
            // program yet.
            glGetUniformfv(program, locations[static_cast<size_t>(e)], value);
            std::copy_n(value, constant.floatsPerElement,
                        constant.defaults.begin() + static_cast<ptrdiff_t>(e) * constant.floatsPerElement);
        }
        constant.values = constant.defaults;
        constants.push_back(std::move(constant));
    }
    return constants;
}

std::vector<int> GlConstantLocations(uint32_t program, const ShaderConstant& constant) {
    std::vector<int> locations;
    // A one-element array comes here too: its plain name stands for element 0.
    if (constant.elements <= 1) {
        locations.push_back(glGetUniformLocation(program, constant.name.c_str()));
        return locations;
    }
    for (int e = 0; e < constant.elements; ++e) {
        std::string element = constant.name + "[" + std::to_string(e) + "]";
        locations.push_back(glGetUniformLocation(program, element.c_str()));
    }
    return locations;
}

void SendGlConstant(const ShaderConstant& constant, const std::vector<int>& locations) {
    for (size_t e = 0; e < locations.size(); ++e) {
        GLint location = locations[e];
        size_t first = e * static_cast<size_t>(constant.floatsPerElement);
        // An element this program does not use is skipped without shifting the others, since the
        // offset comes from the element's index: element 2 of a mat3 array starts at float 18
        // either way.
        if (location < 0 || first + static_cast<size_t>(constant.floatsPerElement) > constant.values.size()) {
            continue;
        }
        const float* v = constant.values.data() + first;
        switch (constant.type) {
            case GL_FLOAT:
                glUniform1fv(location, 1, v);
                break;
            case GL_FLOAT_VEC2:
                glUniform2fv(location, 1, v);
                break;
            case GL_FLOAT_VEC3:
                glUniform3fv(location, 1, v);
                break;
            case GL_FLOAT_VEC4:
                glUniform4fv(location, 1, v);
                break;
            case GL_FLOAT_MAT2:
                // GL_FALSE sends matrices column by column, the same order in which glGetUniformfv
                // returned the defaults.
                glUniformMatrix2fv(location, 1, GL_FALSE, v);
                break;
            case GL_FLOAT_MAT3:
                glUniformMatrix3fv(location, 1, GL_FALSE, v);
                break;
            case GL_FLOAT_MAT4:
                glUniformMatrix4fv(location, 1, GL_FALSE, v);
                break;
            case GL_INT:
            case GL_BOOL:
                // Converting a float outside the int range is undefined in C++, so the value is
                // first limited to one billion either way, and NaN or infinity becomes 0. The cast
                // cuts toward zero: 2.7 is sent as 2, and 0.5 for a bool as false.
                glUniform1i(location,
                            std::isfinite(*v) ? static_cast<GLint>(std::clamp(*v, -1.0e9f, 1.0e9f)) : 0);
                break;
            default:
                break;
        }
    }
}

} // namespace zintra
