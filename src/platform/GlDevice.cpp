/*
 * Drives an OpenGL 3.3 context for 2D drawing: textures, render targets, shaders, blending,
 * stencil masks and the copy to the window. A frame runs through BindTarget, then ApplyDrawState
 * and SetScissor, then Draw, which picks the program, binds textures and uploads the vertices. The
 * class keeps a copy of much of the GL state it has sent and skips calls that would change
 * nothing, so code that changes that state elsewhere must be followed by InvalidateState. Matrices
 * and shader constants carry version numbers, and a program receives them when it is next used. GL
 * calls act on the context current on the calling thread, so MakeCurrent comes before any of this
 * work on a thread.
 */
#include "platform/GlDevice.h"

#include "platform/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace zintra {

namespace {

// Codes without a case share one general text. The results are string literals, so callers have
// nothing to free.
const char* ErrorName(GLenum error) {
    switch (error) {
        case GL_INVALID_ENUM:
            return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE:
            return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION:
            return "GL_INVALID_OPERATION";
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_OUT_OF_MEMORY:
            return "GL_OUT_OF_MEMORY";
        default:
            return "GL error";
    }
}

} // namespace

GlDevice::GlDevice() = default;

GlDevice::~GlDevice() = default;

// `error` must point to a string, as the early failures write to it without a test. The built-in
// programs are linked first; the buffers and samplers are made once all three programs exist, and
// Shutdown relies on that order.
bool GlDevice::Init(void* window, void* context, std::string* error) {
    window_ = window;
    context_ = context;
    if (window_ == nullptr || context_ == nullptr) {
        *error = "no window or context";
        return false;
    }
    MakeCurrent();
    if (epoxy_gl_version() < 33) {
        *error = "OpenGL 3.3 is not available";
        return false;
    }
    // GL keeps error flags until they are read. One left over from earlier work would otherwise be
    // blamed on this set-up by the Check at the end.
    while (glGetError() != GL_NO_ERROR) {
    }
    builtInVertex_ = CompileGlShaderObject(true, BuiltInVertexSource(), error);
    // One vertex stage is shared by three programs, whose index is the number of textures a draw
    // uses: 0, 1 or 2. A failed vertex stage skips the loop and is handled after it.
    for (int textures = 0; textures < 3 && builtInVertex_ != 0; ++textures) {
        builtInFragment_[textures] = CompileGlShaderObject(false, BuiltInFragmentSource(textures), error);
        GLuint program = builtInFragment_[textures] != 0
                             ? LinkGlProgram(builtInVertex_, builtInFragment_[textures], error)
                             : 0;
        if (program == 0) {
            // A failure at index 1 comes after program 0 was linked, so the stages and programs
            // made so far have to be released here.
            Shutdown();
            return false;
        }
        Program& p = programs_[textures];
        p.id = program;
        p.view = glGetUniformLocation(program, "layer_View");
        p.projection = glGetUniformLocation(program, "layer_Projection");
        // BindProgram skips glUseProgram for the program recorded here, so the record has to agree
        // with what the context has in use.
        currentProgram_ = program;
    }
    if (builtInVertex_ == 0) {
        return false;
    }

    // The vertex array and both buffers stay bound from here on. Draw uploads into whatever is
    // bound to the two buffer targets and does not bind them again.
    glGenVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glEnableVertexAttribArray(0);
    // An attribute remembers the array buffer bound at the moment of this call, so the buffer must
    // be bound first. The offsets follow the Vertex struct, and the locations 0 to 3 must match
    // the inputs of the vertex stages.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    // GL_TRUE scales the four colour bytes to 0..1, so a byte of 128 reaches the shader as about
    // 0.502.
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, u2)));

    // Index: wrap * 2 + exact. Exact draws (whole pixels, unscaled) sample the nearest texel, which
    // gives the same pixels as linear filtering there and costs less.
    glGenSamplers(4, samplers_);
    // Sampler 1 clamps and takes the nearest texel, sampler 2 repeats and filters. A bound sampler
    // object overrides the texture's own parameters, which is why CreateTexture sets neither
    // filter nor wrap mode.
    for (int i = 0; i < 4; ++i) {
        GLint mode = (i & 2) != 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        GLint filter = (i & 1) != 0 ? GL_NEAREST : GL_LINEAR;
        glSamplerParameteri(samplers_[i], GL_TEXTURE_MIN_FILTER, filter);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_MAG_FILTER, filter);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_S, mode);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_T, mode);
    }
    glBindSampler(0, samplers_[0]);
    glBindSampler(1, samplers_[0]);
    boundSampler_ = 0;

    presenter_.Detect();
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_DITHER);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Forgets the cached state so that the first target and draw state are sent in full.
    InvalidateState();
    if (!Check("Init")) {
        *error = "OpenGL set-up failed";
        return false;
    }
    return true;
}

// Deletes the device's own objects, so the context must be current. Textures and the shader
// objects handed out by CreateShader are not tracked here; their holders free them with
// DeleteTexture and DeleteShader.
void GlDevice::Shutdown() {
    for (auto& [key, linked] : linked_) {
        glDeleteProgram(linked.program.id);
    }
    linked_.clear();
    pixel_ = vertex_ = nullptr;
    if (builtInVertex_ != 0) {
        glDeleteShader(builtInVertex_);
        builtInVertex_ = 0;
    }
    for (uint32_t& fragment : builtInFragment_) {
        if (fragment != 0) {
            glDeleteShader(fragment);
            fragment = 0;
        }
    }
    currentProgram_ = 0;
    // Init makes the samplers, buffers and vertex array after the programs, so without a program
    // there is nothing further to delete. A repeated call also ends here.
    if (programs_[0].id == 0 && programs_[1].id == 0 && programs_[2].id == 0) {
        return;
    }
    glDeleteSamplers(4, samplers_);
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteBuffers(1, &indexBuffer_);
    glDeleteVertexArrays(1, &vertexArray_);
    for (Program& p : programs_) {
        glDeleteProgram(p.id);
        p = Program{};
    }
    vertexArray_ = vertexBuffer_ = indexBuffer_ = 0;
    std::fill(std::begin(samplers_), std::end(samplers_), 0u);
    InvalidateState();
}

// A context can be current on one thread at a time, so a thread that holds it must call
// ReleaseCurrent before another can take it.
void GlDevice::MakeCurrent() {
    if (window_ != nullptr && SDL_GL_GetCurrentContext() != context_) {
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_));
    }
}

// Detaches the context when it is this one; a different context current on the thread is left
// alone. `threadCleanup` is for a thread that will make no further SDL calls that need its
// records.
void GlDevice::ReleaseCurrent(bool threadCleanup) {
    if (window_ != nullptr && SDL_GL_GetCurrentContext() == context_) {
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), nullptr);
    }
    if (threadCleanup) {
        // SDL keeps per-thread records for threads it did not start until told; a loading thread may end
        // at any time after giving the context back.
        SDL_TLSCleanup();
    }
}

bool GlDevice::IsCurrent() const {
    return window_ != nullptr && SDL_GL_GetCurrentContext() == context_;
}

// Both sizes are 0 when there is no window.
void GlDevice::GetDrawableSize(int* width, int* height) const {
    *width = 0;
    *height = 0;
    if (window_ != nullptr) {
        platform::Window::RealDrawableSize(window_, *width, *height);
    }
}

// Reports the first pending error through onFailure_ and discards the rest, so the next Check
// starts afresh. The error may come from any GL call since the previous check, not just from the
// one `label` names.
bool GlDevice::Check(const char* label) {
    GLenum error = glGetError();
    if (error == GL_NO_ERROR) {
        return true;
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    if (onFailure_) {
        onFailure_(label, ErrorName(error));
    }
    return false;
}

// Makes a texture with a single level and stores its name and size in `texture`, which is changed
// on success only. Whatever the struct held before is not freed, so a used one must go through
// DeleteTexture first.
bool GlDevice::CreateTexture(DeviceTexture& texture, int width, int height, const void* pixels,
                             TextureFormat format) {
    bool small = format == TextureFormat::A4R4G4B4;
    std::vector<uint32_t> zero;
    // GL leaves the texels undefined when it is given no data, so a zeroed block is uploaded
    // instead. At 4 bytes a pixel it is large enough for the 16-bit format too.
    if (pixels == nullptr) {
        zero.assign(static_cast<size_t>(width) * height, 0);
        pixels = zero.data();
    }
    GLuint id = 0;
    glGenTextures(1, &id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, id);
    boundTexture0_ = id;
    // No smaller levels are uploaded. Ending the chain at level 0 keeps the texture complete under
    // any minifying filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Rows of 16-bit texels may be 2-byte aligned.
    glPixelStorei(GL_UNPACK_ALIGNMENT, small ? 2 : 4);
    // BGRA with the reversed packed types reads each pixel as one number with alpha in the top
    // bits: 0xFF0000FF is opaque blue in 32 bits, and 0xF00F is the same colour in 16 bits.
    glTexImage2D(GL_TEXTURE_2D, 0, small ? GL_RGBA4 : GL_RGBA8, width, height, 0, GL_BGRA,
                 small ? GL_UNSIGNED_SHORT_4_4_4_4_REV : GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    if (!Check("CreateTexture")) {
        glDeleteTextures(1, &id);
        boundTexture0_ = 0;
        return false;
    }
    texture.texture = id;
    texture.width = width;
    texture.height = height;
    return true;
}

// Replaces the corner of the texture that starts at texel 0, 0. The new image may be smaller than
// the texture; a larger one is refused before any GL call.
bool GlDevice::UpdateTexture(DeviceTexture& texture, int width, int height, const void* pixels,
                             TextureFormat format) {
    if (texture.texture == 0 || width > texture.width || height > texture.height) {
        return false;
    }
    bool small = format == TextureFormat::A4R4G4B4;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture.texture);
    boundTexture0_ = texture.texture;
    // Rows are packed without gaps. A 16-bit row of 3 texels takes 6 bytes, but with an alignment
    // of 4 GL would step 8 bytes and skew the image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, small ? 2 : 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA,
                    small ? GL_UNSIGNED_SHORT_4_4_4_4_REV : GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    return Check("CopyImageToTexture::LockRect");
}

// Reads the whole texture, so `argb` needs room for width * height pixels of the texture's own
// size.
bool GlDevice::ReadTexture(const DeviceTexture& texture, TextureFormat format, uint32_t* argb) {
    if (texture.texture == 0) {
        return false;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture.texture);
    boundTexture0_ = texture.texture;
    size_t count = static_cast<size_t>(texture.width) * texture.height;
    if (format == TextureFormat::A4R4G4B4) {
        std::vector<uint16_t> words(count);
        // With an alignment of 4, a row of 5 texels would be padded from 10 to 12 bytes and GL
        // would write past the end of `words`.
        glPixelStorei(GL_PACK_ALIGNMENT, 2);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, words.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        for (size_t i = 0; i < count; ++i) {
            argb[i] = FromA4R4G4B4(words[i]);
        }
    } else {
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb);
    }
    return Check("RecoverBits::LockRect");
}

// Makes a texture that can be drawn into and starts out fully transparent. The new framebuffer is
// left bound in GL but not recorded as the target, so BindTarget has to be called before drawing
// to it.
bool GlDevice::CreateRenderTarget(DeviceTexture& texture, int width, int height) {
    if (!CreateTexture(texture, width, height, nullptr)) {
        return false;
    }
    glGenFramebuffers(1, &texture.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, texture.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.texture, 0);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        // glClear obeys the scissor test, and a rectangle left from an earlier target would limit
        // the clear.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Whatever was bound before is bound again by the next BindTarget.
    targetValid_ = false;
    scissorOn_ = false;
    // Check stands first so that it also runs for an incomplete framebuffer and clears the pending
    // errors. Both kinds of failure can be reported for one call.
    if (!Check("CreateRenderTarget") || !complete) {
        if (onFailure_ && !complete) {
            onFailure_("SetRenderTarget", "framebuffer incomplete");
        }
        // GL falls back to framebuffer 0 when the bound one is deleted. As targetValid_ is already
        // false, the next BindTarget binds afresh.
        DeleteTexture(texture);
        return false;
    }
    return true;
}

// Adds a stencil buffer to a render target when it is first needed; a target that has one succeeds
// at once. The target must be the one last bound through BindTarget, because the attachment goes
// to the bound framebuffer. The window, which is framebuffer 0, is refused.
bool GlDevice::AttachStencil(DeviceTexture& texture) {
    if (texture.depthStencil != 0) {
        return true;
    }
    if (texture.framebuffer == 0 || texture.framebuffer != boundFramebuffer_) {
        return false;
    }
    glGenRenderbuffers(1, &texture.depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, texture.depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, texture.width, texture.height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              texture.depthStencil);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!Check("AttachStencil") || !complete) {
        // Detached and zeroed, the target goes on without a stencil, and a later call tries again.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        glDeleteRenderbuffers(1, &texture.depthStencil);
        texture.depthStencil = 0;
        if (onFailure_ && !complete) {
            onFailure_("SetRenderTarget", "framebuffer incomplete");
        }
        return false;
    }
    // New renderbuffer storage has undefined contents. This also turns the scissor off, so a
    // caller that needs one must set it again.
    ClearStencil();
    return true;
}

// Frees whatever parts the texture has and resets the struct, so a second call does nothing.
void GlDevice::DeleteTexture(DeviceTexture& texture) {
    if (texture.framebuffer != 0) {
        if (boundFramebuffer_ == texture.framebuffer) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            targetValid_ = false;
        }
        glDeleteFramebuffers(1, &texture.framebuffer);
    }
    if (texture.depthStencil != 0) {
        glDeleteRenderbuffers(1, &texture.depthStencil);
    }
    if (texture.texture != 0) {
        // GL may give a deleted name to a new texture. If 7 stayed recorded for a unit, Draw could
        // take a new texture 7 as already bound there and sample nothing from it.
        if (boundTexture0_ == texture.texture) {
            boundTexture0_ = 0;
        }
        if (boundTexture1_ == texture.texture) {
            boundTexture1_ = 0;
        }
        glDeleteTextures(1, &texture.texture);
    }
    texture = DeviceTexture{};
}

// Selects a render target, or the window when `target` is null, and sets the viewport and
// projection for it. A real change turns the scissor off, so SetScissor belongs after this call.
bool GlDevice::BindTarget(const DeviceTexture* target, int width, int height) {
    uint32_t framebuffer = target != nullptr ? target->framebuffer : 0;
    // The size is part of the test because a resized window is still framebuffer 0 but needs a new
    // viewport and projection.
    if (targetValid_ && framebuffer == boundFramebuffer_ && width == targetWidth_ &&
        height == targetHeight_) {
        return true;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (!Check("SetRenderTarget")) {
        targetValid_ = false;
        return false;
    }
    boundFramebuffer_ = framebuffer;
    targetWidth_ = width;
    targetHeight_ = height;
    // GL counts window rows from the bottom, while callers count them from the top. Textures are
    // drawn with their first row at GL's row 0, so they need no flip.
    flipY_ = target == nullptr;
    targetValid_ = true;
    glViewport(0, 0, width, height);
    Check("SetViewport");
    Matrix4 projection = Matrix4::TargetProjection(width, height, flipY_);
    projection_ = projection;
    // Raising the version marks the matrix as out of date in every program; BindProgram sends it
    // when a program is next used.
    ++projectionVersion_;
    // Winding on screen reverses with the flip, and the scissor rectangle moves.
    glFrontFace(flipY_ ? GL_CW : GL_CCW);
    glCullFace(GL_FRONT);
    scissorOn_ = false;
    glDisable(GL_SCISSOR_TEST);
    return true;
}

// Makes the next BindTarget and ApplyDrawState send their state in full. The -1 values match no
// real texture count or sampler index, so those comparisons fail. The scissor, texture and line
// records go back to GL's initial values; currentProgram_ and the uniform versions are kept.
void GlDevice::InvalidateState() {
    targetValid_ = false;
    stateValid_ = false;
    textureCount_ = -1;
    scissorOn_ = false;
    boundTexture0_ = boundTexture1_ = 0;
    boundSampler_ = -1;
    lineSmooth_ = false;
}

// Sends blending for one mode. Enabling it and setting the add equation first undoes what Replace
// or Subtractive left behind. It leaves the stencil test on after a stencil mode; ApplyDrawState
// turns it off.
void GlDevice::SendBlend(DrawMode mode) {
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    switch (mode) {
        case DrawMode::Normal:
            // Colours are expected to be multiplied by their alpha already. White at half alpha
            // arrives as 0.5, and over a value of 0.2 gives 0.5 + 0.2 * 0.5 = 0.6.
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case DrawMode::Additive:
            glBlendFunc(GL_ONE, GL_ONE);
            break;
        case DrawMode::Subtractive:
            // The reversed equation is target minus source, held at 0 in a normalized target: 0.8
            // with 0.3 drawn over it becomes 0.5.
            glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
            glBlendFunc(GL_ONE, GL_ONE);
            break;
        case DrawMode::StencilSet:
        case DrawMode::StencilClear:
            glEnable(GL_STENCIL_TEST);
            // GL_NEVER fails every fragment, so no colour is written, and the action for a failed
            // test stores the reference value, 1 or 0, wherever the shape covers.
            glStencilFunc(GL_NEVER, mode == DrawMode::StencilSet ? 1 : 0, 0xff);
            glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
            break;
        case DrawMode::StencilInvert:
            glEnable(GL_STENCIL_TEST);
            glStencilFunc(GL_NEVER, 0, 0xff);
            // Each covering flips the bits, 0 to 0xff and back, so pixels covered an odd number of
            // times end up marked. Overlapping triangles can thus build an even-odd shape.
            glStencilOp(GL_INVERT, GL_KEEP, GL_KEEP);
            break;
        case DrawMode::StraightAlpha:
            // Here the colour is not yet multiplied by its alpha. Alpha has its own factors: 0.5
            // over an empty target must give 0.5, where GL_SRC_ALPHA would give 0.25.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case DrawMode::Replace:
            glDisable(GL_BLEND);
            break;
        default:
            // Shader blends set Replace themselves; the factors stay as they were.
            break;
    }
}

// Compares the wanted state with the last one sent and issues the differences. The view matrix is
// only stored here; BindProgram uploads it at the draw.
void GlDevice::ApplyDrawState(const DrawState& state, int textureCount) {
    // Without a shader of its own a draw's texture count picks the built-in program, so it is part of the
    // state; the program itself is chosen at the draw.
    bool countMatters = state.shader == nullptr;
    bool same = stateValid_ && state == state_ && (!countMatters || textureCount == textureCount_);
    textureCount_ = textureCount;
    if (same) {
        return;
    }
    bool all = !stateValid_;
    if (all || state.hasTransform != state_.hasTransform ||
        (state.hasTransform && !(state.transform == state_.transform))) {
        Matrix4 view = state.hasTransform ? state.transform : Matrix4::Identity();
        view_ = view;
        ++viewVersion_;
    }
    if (all || state.cull != state_.cull) {
        if (state.cull) {
            glEnable(GL_CULL_FACE);
        } else {
            glDisable(GL_CULL_FACE);
        }
    }
    // The range test needs the stencil modes to stay next to each other in DrawMode, with
    // StencilSet first and StencilInvert last.
    bool stencilModeNow = state.mode >= DrawMode::StencilSet && state.mode <= DrawMode::StencilInvert;
    bool stencilModeBefore = state_.mode >= DrawMode::StencilSet && state_.mode <= DrawMode::StencilInvert;
    if (all || state.stencilTest != state_.stencilTest || state.mode != state_.mode) {
        if (state.stencilTest != 0 || stencilModeNow) {
            glEnable(GL_STENCIL_TEST);
        } else {
            glDisable(GL_STENCIL_TEST);
        }
        if (state.stencilTest != 0) {
            // Test 1 draws where the stencil is marked; any other value except 0 draws where it is
            // clear. Drawing leaves the marks as they are.
            glStencilFunc(state.stencilTest == 1 ? GL_NOTEQUAL : GL_EQUAL, 0, 0xff);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        }
    }
    // This must follow the stencil block, since a stencil mode sets its own function. If the mode
    // stays StencilSet while stencilTest goes from 0 to 1, the block above has just replaced that
    // function, so the mode is sent again.
    if (all || state.mode != state_.mode || stencilModeBefore) {
        SendBlend(state.mode);
    }
    state_ = state;
    textureCount_ = textureCount;
    stateValid_ = true;
}

// A location of -1 means the program has no such uniform, and its upload is skipped.
void GlDevice::BindProgram(Program& p) {
    if (currentProgram_ != p.id) {
        glUseProgram(p.id);
        currentProgram_ = p.id;
    }
    // Uniforms belong to each program: each is brought up to date when it is next used.
    if (p.projection >= 0 && p.projectionVersion != projectionVersion_) {
        glUniformMatrix4fv(p.projection, 1, GL_FALSE, &projection_.m[0][0]);
        // If BindTarget raises the version from 4 to 5, a program still at 4 gets one upload at
        // its next use and none for the draws after that.
        p.projectionVersion = projectionVersion_;
    }
    if (p.view >= 0 && p.viewVersion != viewVersion_) {
        glUniformMatrix4fv(p.view, 1, GL_FALSE, &view_.m[0][0]);
        p.viewVersion = viewVersion_;
    }
}

// Chooses the program for a draw from the selected shaders and the texture count. The clamp also
// turns the unknown count of -1 into 0.
void GlDevice::SelectProgram() {
    int textures = std::clamp(textureCount_, 0, 2);
    if (pixel_ == nullptr && vertex_ == nullptr) {
        BindProgram(programs_[textures]);
        return;
    }
    // An author's pixel stage replaces the built-in one, so the texture count makes no difference
    // and is stored as 0. Otherwise the same pair would be linked again for each count.
    LinkedProgram* linked = Linked({pixel_, vertex_, pixel_ != nullptr ? 0 : textures});
    if (linked == nullptr) {
        // Drawn as without the author's stages.
        BindProgram(programs_[textures]);
        return;
    }
    BindProgram(linked->program);
    if (pixel_ != nullptr && linked->pixelVersion != pixel_->version) {
        // Locations are matched to constants by index, so a shader's constant list must keep its
        // order and length once a program has been linked with it.
        for (size_t i = 0; i < pixel_->constants.size(); ++i) {
            SendGlConstant(pixel_->constants[i], linked->pixelLocations[i]);
        }
        linked->pixelVersion = pixel_->version;
    }
    if (vertex_ != nullptr && linked->vertexVersion != vertex_->version) {
        for (size_t i = 0; i < vertex_->constants.size(); ++i) {
            SendGlConstant(vertex_->constants[i], linked->vertexLocations[i]);
        }
        linked->vertexVersion = vertex_->version;
    }
}

// Finds or links the program for a pair of stages; a null stage stands for the built-in one. Null
// is returned when linking fails.
GlDevice::LinkedProgram* GlDevice::Linked(const LinkKey& key) {
    auto found = linked_.find(key);
    if (found != linked_.end()) {
        return found->second.program.id != 0 ? &found->second : nullptr;
    }
    auto [pixel, vertex, textures] = key;
    // The entry is made before linking and keeps an id of 0 on failure. Later draws find it and
    // fall back at once, without linking or reporting again.
    LinkedProgram& linked = linked_[key];
    std::string error;
    uint32_t id = LinkGlProgram(vertex != nullptr ? vertex->object : builtInVertex_,
                                pixel != nullptr ? pixel->object : builtInFragment_[textures], &error);
    if (id == 0) {
        if (onFailure_) {
            onFailure_(pixel != nullptr ? "SetPixelShader" : "SetVertexShader", error);
        }
        return nullptr;
    }
    currentProgram_ = id;
    linked.program.id = id;
    // The two matrices are inputs of the built-in vertex stage. An author's vertex stage gets its
    // values through its own constants.
    if (vertex == nullptr) {
        linked.program.view = glGetUniformLocation(id, "layer_View");
        linked.program.projection = glGetUniformLocation(id, "layer_Projection");
    }
    linked.pixel = pixel;
    linked.vertex = vertex;
    if (pixel != nullptr) {
        for (const ShaderConstant& constant : pixel->constants) {
            linked.pixelLocations.push_back(GlConstantLocations(id, constant));
        }
    }
    if (vertex != nullptr) {
        for (const ShaderConstant& constant : vertex->constants) {
            linked.vertexLocations.push_back(GlConstantLocations(id, constant));
        }
    }
    return &linked;
}

// Compiles one stage and links it once with a built-in partner, which both proves that it links
// and yields its constants. The programs used for drawing are linked later, by Linked.
std::unique_ptr<GlShader> GlDevice::CreateShader(ShaderKind kind, const std::string& source,
                                                 std::string* errors) {
    bool vertex = kind == ShaderKind::Vertex;
    uint32_t object = CompileGlShaderObject(vertex, BuildStageSource(kind, source), errors);
    if (object == 0) {
        return nullptr;
    }
    // The constant table comes from a program with the built-in other stage; the two-texture pixel stage
    // reads every output of a vertex stage, so none of its constants are left out as unused.
    uint32_t program = vertex ? LinkGlProgram(object, builtInFragment_[2], errors)
                              : LinkGlProgram(builtInVertex_, object, errors);
    if (program == 0) {
        glDeleteShader(object);
        return nullptr;
    }
    auto shader = std::make_unique<GlShader>();
    shader->kind = kind;
    shader->object = object;
    shader->constants = ReadGlConstants(program);
    glDeleteProgram(program);
    // The trial link and delete may have changed the program in use. Recording 0 makes the next
    // BindProgram call glUseProgram.
    currentProgram_ = 0;
    if (!Check(vertex ? "CreateVertexShader" : "CreatePixelShader")) {
        DeleteShader(*shader);
        return nullptr;
    }
    return shader;
}

// Must be called before the GlShader itself is freed. The linked programs are keyed by its
// address, and a new shader at the same address would otherwise find a program built from the old
// one.
void GlDevice::DeleteShader(GlShader& shader) {
    for (auto it = linked_.begin(); it != linked_.end();) {
        if (std::get<0>(it->first) == &shader || std::get<1>(it->first) == &shader) {
            if (it->second.program.id != 0 && it->second.program.id == currentProgram_) {
                currentProgram_ = 0;
            }
            // Entries of failed links have an id of 0, which GL ignores here.
            glDeleteProgram(it->second.program.id);
            it = linked_.erase(it);
        } else {
            ++it;
        }
    }
    if (pixel_ == &shader) {
        pixel_ = nullptr;
    }
    if (vertex_ == &shader) {
        vertex_ = nullptr;
    }
    if (shader.object != 0) {
        glDeleteShader(shader.object);
        shader.object = 0;
    }
}

// Records the stage for the next Draw; null goes back to the built-in stage. The device does not
// own the shader.
void GlDevice::SetShader(ShaderKind kind, GlShader* shader) {
    (kind == ShaderKind::Pixel ? pixel_ : vertex_) = shader;
}

// Limits drawing to a rectangle given in top-down target coordinates, or lifts the limit when
// there is none. It relies on the height and flip of the current target, so BindTarget comes
// first.
void GlDevice::SetScissor(const std::optional<IRect>& rect) {
    if (!rect) {
        if (scissorOn_) {
            glDisable(GL_SCISSOR_TEST);
            scissorOn_ = false;
        }
        return;
    }
    if (scissorOn_ && *rect == scissor_) {
        return;
    }
    if (!scissorOn_) {
        glEnable(GL_SCISSOR_TEST);
        Check("Set Scissor Test");
    }
    // In a window 600 high, a rectangle at y 10 with height 100 starts at 600 - 110 = 490 from the
    // bottom.
    int y = flipY_ ? targetHeight_ - (rect->y + rect->height) : rect->y;
    // GL rejects negative sizes with an error and would keep the old rectangle. A size of 0 lets
    // nothing through, as an empty clip should.
    glScissor(rect->x, y, std::max(0, rect->width), std::max(0, rect->height));
    Check("SetScissorRect");
    scissor_ = *rect;
    scissorOn_ = true;
}

// Draws with the target, state and shaders set before. Vertices are used in order when `indices`
// is empty. `exact` selects nearest sampling and has an effect only when there is a first texture.
void GlDevice::Draw(Primitive primitive, std::span<const Vertex> vertices, std::span<const uint32_t> indices,
                    const DeviceTexture* texture0, const DeviceTexture* texture1, bool exact) {
    if (vertices.empty()) {
        return;
    }
    SelectProgram();
    if (texture0 != nullptr) {
        int sampler = (state_.wrap ? 2 : 0) + (exact ? 1 : 0);
        if (sampler != boundSampler_) {
            // Both texture units share one sampler, so a second texture is wrapped and filtered
            // like the first.
            glBindSampler(0, samplers_[sampler]);
            glBindSampler(1, samplers_[sampler]);
            boundSampler_ = sampler;
        }
    }
    if (texture1 != nullptr && texture1->texture != boundTexture1_) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, texture1->texture);
        boundTexture1_ = texture1->texture;
    }
    if (texture0 != nullptr && texture0->texture != boundTexture0_) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture0->texture);
        boundTexture0_ = texture0->texture;
    }
    if (!Check("SetTexture")) {
        return;
    }
    // Each draw gives the shared arrays new storage of just its own size (orphaning keeps the driver
    // from waiting on the last draw); storage of a once-larger size would be allocated, and on a
    // software renderer touched page by page, for every small draw.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size_bytes()), vertices.data(),
                 GL_STREAM_DRAW);
    bool smooth = primitive == Primitive::SmoothLineStrip;
    // Smoothing does not affect triangles, so they leave the setting alone and a switch between
    // triangles and lines costs nothing.
    if (primitive != Primitive::Triangles && smooth != lineSmooth_) {
        if (smooth) {
            glEnable(GL_LINE_SMOOTH);
        } else {
            glDisable(GL_LINE_SMOOTH);
        }
        lineSmooth_ = smooth;
    }
    GLenum mode = primitive == Primitive::Triangles ? GL_TRIANGLES : GL_LINE_STRIP;
    if (indices.empty()) {
        glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.size()));
        Check(primitive == Primitive::Triangles ? "DrawPrimitive (Tri)" : "DrawPrimitive (Line)");
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size_bytes()), indices.data(),
                     GL_STREAM_DRAW);
        // With an element buffer bound, the last argument is an offset into it, so null means its
        // start.
        glDrawElements(mode, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
        Check("DrawIndexedPrimitiveUP");
    }
    ++drawCalls_;
}

// Overwrites the rectangle without blending; 0x80FF0000 stores red 1.0 and alpha 128 / 255, not
// multiplied together. The scissor stays at this rectangle afterwards.
void GlDevice::ClearRect(const IRect& rect, uint32_t argb) {
    SetScissor(rect);
    glClearColor(static_cast<float>((argb >> 16) & 0xff) / 255.0f,
                 static_cast<float>((argb >> 8) & 0xff) / 255.0f, static_cast<float>(argb & 0xff) / 255.0f,
                 static_cast<float>(argb >> 24) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    Check("Clear Rect");
}

void GlDevice::ClearStencil() {
    // The clear has to reach the whole target, and glClear obeys both the scissor and the stencil
    // write mask. The scissor remains off on return.
    SetScissor(std::nullopt);
    glStencilMask(0xff);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    Check("Clear Stencil");
}

// Copies part of the current target into `argb`, top row first. The buffer needs room for width *
// height pixels of the rectangle.
bool GlDevice::ReadPixels(const IRect& rect, uint32_t* argb) {
    int y = flipY_ ? targetHeight_ - (rect.y + rect.height) : rect.y;
    glReadPixels(rect.x, y, rect.width, rect.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb);
    if (!Check("GetBits::GetRenderTargetData")) {
        return false;
    }
    if (flipY_) {
        // The window delivers its bottom row first, so rows are swapped in pairs. With 5 rows, 0
        // and 4 then 1 and 3 change places, and the middle row stays.
        for (int row = 0; row < rect.height / 2; ++row) {
            uint32_t* a = argb + static_cast<size_t>(row) * rect.width;
            uint32_t* b = argb + static_cast<size_t>(rect.height - 1 - row) * rect.width;
            std::swap_ranges(a, a + rect.width, b);
        }
    }
    return true;
}

// Blocks until the GPU has completed the commands sent so far.
void GlDevice::Finish() {
    glFinish();
}

// Copies part of a render target to the window, scaling it when the sizes differ. Afterwards the
// window's framebuffer is bound but not recorded, so BindTarget must run before the next draw.
void GlDevice::BlitToWindow(const DeviceTexture& source, const IRect& from, const IRect& to,
                            int windowHeight) {
    // A blit obeys the scissor test of the framebuffer it writes to, so a leftover rectangle would
    // cut the picture.
    if (scissorOn_) {
        glDisable(GL_SCISSOR_TEST);
        scissorOn_ = false;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Framebuffer rows run top to bottom, the window's bottom to top: the destination is flipped.
    // A whole multiple (1:1, or a HiDPI desktop at 200 %) copies each pixel into a sharp block;
    // only other scales are filtered.
    bool wholeScale = from.width > 0 && from.height > 0 && to.width % from.width == 0 &&
                      to.height % from.height == 0 && to.width / from.width == to.height / from.height;
    // From 800 x 600, a destination of 1600 x 1200 is a scale of 2 both ways and uses nearest
    // sampling, while 1200 x 900 leaves a remainder and is filtered. In a window 1200 high, a
    // full-height destination runs from y 1200 down to 0, which performs the flip.
    glBlitFramebuffer(from.x, from.y, from.x + from.width, from.y + from.height, to.x, windowHeight - to.y,
                      to.x + to.width, windowHeight - (to.y + to.height), GL_COLOR_BUFFER_BIT,
                      wholeScale ? GL_NEAREST : GL_LINEAR);
    Check("StretchRect");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    targetValid_ = false;
}

// Does nothing without a window. The picture must already be in the window's framebuffer, as
// BlitToWindow leaves it.
void GlDevice::PresentWindow(std::span<const IRect> rects, int windowHeight) {
    if (window_ != nullptr) {
        presenter_.Present(window_, rects, windowHeight);
    }
}

} // namespace zintra
