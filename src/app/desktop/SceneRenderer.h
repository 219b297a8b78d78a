#pragma once
// Draws the active scene in 3D: every MeshRenderer as an instance of its primitive (a few
// instanced draws per primitive kind, so a city of thousands of boxes costs a handful of
// draws), lit by the scene's directional Light with fog, a sky gradient wherever they left
// the screen open, then particles as camera-facing billboards. Meshes wholly outside the
// view or wholly behind nearer boxes are left out before they reach the driver (see Frustum
// and OcclusionBuffer). Needs a current OpenGL 3.3 core context.
#include <memory>
#include <string>

#include "app/desktop/CameraView.h"
#include "platform/Runtime.h"

namespace scope {

class SceneRenderer {
public:
    struct Stats {
        int drawCalls = 0;
        int instances = 0;  // mesh instances drawn
        int culled = 0;     // mesh instances left out: outside the view or behind nearer boxes
        int particles = 0;
    };

    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Builds shaders and meshes; false with `error` naming what failed.
    bool init(std::string& error);
    // Draws into the bound framebuffer, `width` x `height` pixels. Meshes that are not
    // primitives are drawn as boxes (named once in the log).
    void render(Runtime& rt, const CameraView& view, int width, int height);
    const Stats& stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace scope
