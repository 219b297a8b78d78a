#pragma once
// Draws what the shots left in the 3D view (ImpactRecord): the bullet holes, as small marks
// lying on their surfaces (a chipped crater in stone, a bright-rimmed hole in metal, a star of
// cracks in glass, a splintered hole in wood), and each impact's burst as billboards thrown
// from the point (dust, sparks, glass, splinters, dirt, blood mist). Everything follows from
// the record and the game time, so a picture of a given frame is the same on every run.
// Needs a current OpenGL 3.3 core context; uses nothing OpenGL ES 3.0 lacks.
#include <string>
#include <vector>

#include "app/desktop/CameraView.h"
#include "app/desktop/GlProgram.h"
#include "kit/Impacts.h"

namespace scope {

class ImpactPainter {
public:
    ImpactPainter() = default;
    ~ImpactPainter();
    ImpactPainter(const ImpactPainter&) = delete;
    ImpactPainter& operator=(const ImpactPainter&) = delete;

    bool init(std::string& error);
    // Into the bound 3D frame after its meshes, depth test on: the holes, then the bursts.
    // Returns the draw calls made.
    int draw(Runtime& rt, const CameraView& view);
    // One burst `age` game seconds after it started, over whatever is drawn (the impact beat).
    int drawBurst(const ImpactRecord::Burst& burst, float age, const CameraView& view);

    struct Particle {
        float posSize[4];  // world position, metres; diameter, metres
        float color[4];
        float shape[4];    // 0 a soft puff, 1 a hard chip, 2 a glowing spark; metres it thins
                           // out within near the eye (0: never); the rest unused
    };
    // The particles of a burst `age` game seconds in (none once it is over).
    static void burstParticles(const ImpactRecord::Burst& b, float age, std::vector<Particle>& out);

private:
    int drawParticles(const CameraView& view, bool depthTested);

    GlProgram holeProgram_, particleProgram_;
    unsigned vao_ = 0, corners_ = 0, holeVao_ = 0, holeBuffer_ = 0, particleVao_ = 0, particleBuffer_ = 0;
    size_t holeCapacity_ = 0, particleCapacity_ = 0;
    std::vector<float> holes_;
    std::vector<Particle> particles_;
};

}  // namespace scope
