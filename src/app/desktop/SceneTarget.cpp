/*
 * Keeps an off-screen framebuffer with a colour texture and a depth renderbuffer, all of one size.
 * A successful ensure() must come before bind(), since until then fbo_ is 0 and bind() would
 * select the default framebuffer. Creation and deletion both need the GL context current.
 */
#include "app/desktop/SceneTarget.h"

#include <epoxy/gl.h>

namespace scope {

SceneTarget::~SceneTarget() { release(); }

// GL ignores the name 0 in deletes, so repeated calls are harmless; zeroing the names and size
// makes the next ensure() rebuild.
void SceneTarget::release() {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &depth_);
    glDeleteTextures(1, &texture_);
    fbo_ = texture_ = depth_ = 0;
    width_ = height_ = 0;
}

bool SceneTarget::ensure(int width, int height, std::string& error) {
    // Only a size change reallocates: 1280x720 twice returns here the second time, with bindings
    // untouched.
    if (width == width_ && height == height_ && fbo_) return true;
    release();
    width_ = width;
    height_ = height;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Read texel by texel in the composite pass: no filtering, no mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Rebuilding leaves framebuffer 0 bound, whatever was bound before, so callers must bind
    // again.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "the 3D view's frame of " + std::to_string(width) + "x" + std::to_string(height) +
                " pixels is incomplete (status " + std::to_string(status) + ")";
        release();
        return false;
    }
    return true;
}

// The viewport is left unchanged; callers set it to match.
void SceneTarget::bind() const { glBindFramebuffer(GL_FRAMEBUFFER, fbo_); }

}  // namespace scope
