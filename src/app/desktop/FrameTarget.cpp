/*
 * Renders off screen by pairing one framebuffer object with a colour and a depth renderbuffer.
 * create must succeed before bind, after which drawing and pixel reads use the off-screen frame
 * until bindDefault returns to framebuffer 0. The OpenGL context has to be current for the
 * destructor's deletes as well.
 */
#include "app/desktop/FrameTarget.h"

#include <epoxy/gl.h>

namespace scope {

FrameTarget::~FrameTarget() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colour_) glDeleteRenderbuffers(1, &colour_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
}

bool FrameTarget::create(int width, int height, std::string& error) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
        error = "an off-screen frame of " + std::to_string(width) + "x" + std::to_string(height) +
                " pixels is beyond this driver's limit of " + std::to_string(maxSize);
        return false;
    }
    width_ = width;
    height_ = height;
    // From here the names live in the members, so when the completeness check fails the destructor
    // still frees them.
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &colour_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "the off-screen frame is incomplete (status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

void FrameTarget::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    // The read buffer is state of the bound framebuffer object, so this choice leaves the default
    // framebuffer's own untouched.
    glReadBuffer(GL_COLOR_ATTACHMENT0);
}

void FrameTarget::bindDefault() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

}  // namespace scope
