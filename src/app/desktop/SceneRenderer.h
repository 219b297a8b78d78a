#pragma once
// Draws the active scene in 3D: every MeshRenderer as an instance of its primitive (a few
// instanced draws per primitive kind, so a city of thousands of boxes costs a handful of
// draws) with its surface pattern (window grids, glass, paving), lit by the scene's sun
// with one shadow map, sky light and fog; a sky with the sun's disc and clouds wherever
// the meshes left the screen open; particles as camera-facing billboards. The view is drawn
// into its own frame (smaller than the window when frames run late, see ResolutionScale) and
// filtered onto the screen, which smooths its edges; markers and the scope's mask are drawn over
// it at full size. Meshes wholly outside the view or wholly behind nearer boxes are left out
// before they reach the driver (see Frustum and OcclusionBuffer). People (PersonFigure) are
// tested against the view once per figure, cast their shadows from a coarse body of seven
// boxes, and small on screen are drawn as that coarse body. Needs a current OpenGL 3.3
// core context; uses nothing OpenGL ES 3.0 lacks.
#include <memory>
#include <string>

#include "app/desktop/CameraView.h"
#include "app/desktop/ResolutionScale.h"
#include "platform/Runtime.h"

namespace scope {

class KillPhoto;

class SceneRenderer {
public:
    struct Stats {
        int drawCalls = 0;
        int instances = 0;  // mesh instances drawn
        int culled = 0;     // mesh instances left out: outside the view or behind nearer boxes
        int particles = 0;
        int shadowCasters = 0;
        int markers = 0;
        int lampPools = 0;  // pools of lamp light drawn on the ground (at night only)
        int sceneryBlocks = 0;  // blocks of the merged stationary scenery drawn
        bool shadowRedrawn = false;  // the stationary scenery's depth from the sun drawn anew
        float scale = 1;  // the 3D view's size over the window's
        // With timePasses(true), milliseconds until the driver finished the sun's depth and
        // then the rest of the 3D view.
        double shadowMs = 0, mainMs = 0;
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
    // A target marker's arrow, pixels high and across, on a screen `height` pixels high.
    static float markerPixels(int height);
    // The impact beat of a bullet-camera kill and the photo taken from it.
    KillPhoto& killPhoto();
    // The dynamic resolution: fed by the time between frames unless fixed.
    ResolutionScale& resolution();
    // Waits for the driver after each pass to time it (for the benchmark's split only).
    void timePasses(bool on);
    // Whether stationary meshes are merged by block (on unless turned off: the benchmark's
    // baseline draws each one as its own instance).
    void mergeScenery(bool on);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace scope
