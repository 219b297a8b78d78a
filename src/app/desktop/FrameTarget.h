#pragma once
// An off-screen framebuffer (colour and depth) of a fixed size: screenshot runs draw into it
// so the picture has exactly the size asked for, whatever the window system does to the
// window. Needs a current OpenGL context.
#include <string>

namespace scope {

class FrameTarget {
public:
    FrameTarget() = default;
    ~FrameTarget();
    FrameTarget(const FrameTarget&) = delete;
    FrameTarget& operator=(const FrameTarget&) = delete;

    bool create(int width, int height, std::string& error);
    void bind() const;
    static void bindDefault();
    int width() const { return width_; }
    int height() const { return height_; }

private:
    unsigned fbo_ = 0, colour_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace scope
