#pragma once
// Where the 3D view is drawn before it reaches the screen: a colour texture and a depth
// buffer of the view's own size (the window's, or less under dynamic resolution), which the
// composite pass filters onto the window. Needs a current OpenGL context.
#include <string>

namespace scope {

class SceneTarget {
public:
    SceneTarget() = default;
    ~SceneTarget();
    SceneTarget(const SceneTarget&) = delete;
    SceneTarget& operator=(const SceneTarget&) = delete;

    // Makes the frame `width` x `height` (again only when the size changed); false with
    // `error` naming what the driver refused.
    bool ensure(int width, int height, std::string& error);
    void bind() const;
    unsigned texture() const { return texture_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    void release();
    unsigned fbo_ = 0, texture_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace scope
