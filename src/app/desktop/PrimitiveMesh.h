#pragma once
// Triangle meshes of the built-in primitives, made in code. Sizes follow the usual unit
// conventions so scene scales read naturally: box 1 m cube, sphere 1 m across, capsule and
// cylinder 2 m tall and 1 m across, plane 10 m x 10 m facing +y, quad 1 m x 1 m facing -z,
// rod: a cylinder of eight sides for thin scenery (posts, poles, wheels), a third of the
// corners; ball: a sphere of eight sides and six bands, 1 m across, for small round things
// seen in numbers (people's heads), a tenth of the sphere's triangles; all centred on the
// origin.
// Every triangle's corners (a, b, c) satisfy cross(b - a, c - a) pointing out of the
// surface; in this left-handed world that is clockwise on screen when seen from outside.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace scope {

enum class PrimitiveKind { Box, Sphere, Capsule, Cylinder, Plane, Quad, Rod, Ball };
inline constexpr int kPrimitiveKindCount = 8;

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};

struct PrimitiveMesh {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle

    static PrimitiveMesh make(PrimitiveKind kind);
    // "box", "sphere", "capsule", "cylinder", "plane", "quad", "rod", "ball"; false for any
    // other name.
    static bool kindOf(std::string_view name, PrimitiveKind& out);
};

}  // namespace scope
