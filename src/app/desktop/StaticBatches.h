#pragma once
// The scenery that never moves, merged into a few large meshes: its corners are placed in the
// world once, when the scene's stationary meshes change, and each city block draws as one
// mesh per surface program. On the software rasteriser every mesh sent costs work on the
// game's thread (finding it, testing it against the view, its matrix and corners through the
// vertex stage); a city of thousands of small props drawn one by one spends most of that.
//
// A block's mesh is a run of indices laid out so each pass draws one range of it:
//   [small casters | large casters | large others | small others]
// The sun's depth takes the casters, the view everything; past a distance that shrinks as the
// scope zooms in, the small props (rods, benches, kerbs: under kSmallProp metres across) are
// left out of both, where they would be under a pixel or two.
#include <cstdint>
#include <vector>

#include "app/desktop/Mat4.h"
#include "app/desktop/PrimitiveMesh.h"

namespace scope {

// One corner of the merged scenery, in the world.
struct SceneryVertex {
    float position[3];
    float normal[3];   // unit
    float color[4];
    float surface[4];  // emission, pattern, seed, the object's foot (world y, metres)
    float centre[2];   // the object's middle, world x and z: where its wall patterns start
};
static_assert(sizeof(SceneryVertex) == 16 * sizeof(float));

// A stationary mesh as the renderer found it.
struct SceneryPiece {
    PrimitiveKind kind = PrimitiveKind::Box;
    Mat4 model;
    float color[4] = {1, 1, 1, 1};
    float emission = 0;
    float pattern = 0;  // the surface program's pattern number
    float seed = 0;
    bool patterned = false;  // drawn by the patterned program
    bool paving = false;     // drawn by the paving program (patterned too)
    bool casts = true;       // casts a shadow
};

// What a batch holds, in the order the layers are drawn: the rest of the scenery hides most of
// the ground, and the ground is drawn after it so its hidden pixels fail the depth test
// instead of being shaded and then drawn over.
enum class SceneryLayer : uint8_t {
    Standing,  // buildings, props, trees
    Ground,    // flat pieces at street level: pavements, lines, squares
    Underlay,  // flat pieces spanning the city: the ground, the roads
};

struct SceneryBatch {
    SceneryLayer layer = SceneryLayer::Standing;
    Vec3 lo, hi;          // the world box around everything in it, metres
    Vec3 largeLo, largeHi;  // the same for its large pieces only
    bool patterned = false;
    bool paving = false;
    // Index offsets into the merged indices: small casters from `first`, large casters from
    // `largeCasters`, large others from `largeOthers`, small others from `smallOthers` to `end`.
    uint32_t first = 0, largeCasters = 0, largeOthers = 0, smallOthers = 0, end = 0;
};

// A large stationary box, kept to fill the occlusion grid each frame so moving meshes and the
// sky behind buildings are still left out.
struct SceneryOccluder {
    Mat4 model;
    Vec3 centre;
};

struct StaticScenery {
    std::vector<SceneryVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<SceneryBatch> batches;
    std::vector<SceneryOccluder> occluders;

    // Pieces no wider than this across their largest side are small props, metres.
    static constexpr float kSmallProp = 1.6f;
    // A block's side, metres: the city's streets run every 50 m.
    static constexpr float kBlock = 50;
    // Pieces whose top is under this are the ground, metres; of those, pieces at least
    // kUnderlaySpan long are the underlay.
    static constexpr float kGroundTop = 0.35f;
    static constexpr float kUnderlaySpan = 100;

    // Merges `pieces` by block and program; `meshes` by PrimitiveKind. Mirrored pieces (a
    // negative scale) have their triangles turned so every triangle winds the same way.
    static StaticScenery build(const std::vector<SceneryPiece>& pieces, const std::vector<PrimitiveMesh>& meshes);
};

}  // namespace scope
