/*
 * Builds the vertices and indices of the built-in shapes from formulas, and turns shape names into
 * kinds. PrimitiveMesh::make picks a generator, which appends flat quads, revolved rings or end
 * discs to one mesh, then passes the result through orient. Generators therefore only have to get
 * positions and outward normals right; triangle order is settled in that last step. Each appending
 * helper offsets its indices by the vertices already present, so several can build on the same
 * mesh.
 */
#include "app/desktop/PrimitiveMesh.h"

#include <cmath>

namespace scope {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Flips any triangle whose winding disagrees with its corner normals, so each generator can
// list corners in whatever order reads best.
void orient(PrimitiveMesh& m) {
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const MeshVertex& a = m.vertices[m.indices[i]];
        const MeshVertex& b = m.vertices[m.indices[i + 1]];
        const MeshVertex& c = m.vertices[m.indices[i + 2]];
        Vec3 face = cross(b.position - a.position, c.position - a.position);
        // The summed corner normals stand for the outward direction, and swapping two corners
        // reverses the cross product. A zero-area triangle gives 0 and stays as it is.
        // SceneRenderer culls by winding and reads a plane's first triangle to find its drawn
        // side, so a wrong order here would hide faces.
        if (dot(face, a.normal + b.normal + c.normal) < 0) std::swap(m.indices[i + 1], m.indices[i + 2]);
    }
}

// `u` and `v` are half edges: the quad spans 2u by 2v around `centre`. Its four vertices are its
// own, so neighbouring faces keep separate normals and a hard edge.
void quadFace(PrimitiveMesh& m, Vec3 centre, Vec3 u, Vec3 v, Vec3 n) {
    auto base = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({centre - u - v, n});
    m.vertices.push_back({centre + u - v, n});
    m.vertices.push_back({centre + u + v, n});
    m.vertices.push_back({centre - u + v, n});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

PrimitiveMesh box() {
    PrimitiveMesh m;
    const Vec3 axes[3] = {Vec3::right(), Vec3::up(), Vec3::forward()};
    for (int a = 0; a < 3; ++a)
        for (float s : {1.0f, -1.0f}) {
            // For a = 0 and s = -1 the face sits at x = -0.5 with half edges along y and z. Both
            // signs share the same u and v, so one face of each pair is wound inwards until orient
            // runs. In all: 24 vertices, 12 triangles.
            Vec3 n = axes[a] * s;
            quadFace(m, n * 0.5f, axes[(a + 1) % 3] * 0.5f, axes[(a + 2) % 3] * 0.5f, n);
        }
    return m;
}

// Rings of a surface of revolution around +y: profile(t) gives (radius, y, normal radial
// part, normal y part) for t in [0, 1] from bottom to top.
template <class Profile>
void lathe(PrimitiveMesh& m, int rings, int segments, Profile profile) {
    auto base = static_cast<uint32_t>(m.vertices.size());
    for (int r = 0; r <= rings; ++r) {
        // Exactly 0 on the first ring and 1 on the last, which the profiles' pole tests rely on;
        // `rings` must be at least 1.
        float t = static_cast<float>(r) / static_cast<float>(rings);
        float rad, y, nr, ny;
        profile(t, rad, y, nr, ny);
        // The last column repeats the first at a full turn, so a ring holds segments + 1 vertices
        // and no quad has to wrap its indices.
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            float cx = std::cos(a), cz = std::sin(a);
            m.vertices.push_back({{rad * cx, y, rad * cz}, Vec3{nr * cx, ny, nr * cz}.normalized()});
        }
    }
    auto row = static_cast<uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // i0 and i1 lie on the lower ring, i2 and i3 directly above them. A sphere of 16 rings
            // and 24 segments gives 16 x 24 x 2 - 48 = 720 triangles once the pole halves are
            // skipped.
            uint32_t i0 = base + static_cast<uint32_t>(r) * row + static_cast<uint32_t>(s);
            uint32_t i1 = i0 + 1, i2 = i0 + row, i3 = i2 + 1;
            // Rings at the poles have zero radius: skip the degenerate half.
            if (m.vertices[i0].position.x != 0 || m.vertices[i0].position.z != 0 ||
                m.vertices[i1].position.x != 0 || m.vertices[i1].position.z != 0)
                m.indices.insert(m.indices.end(), {i0, i2, i1});
            if (m.vertices[i2].position.x != 0 || m.vertices[i2].position.z != 0 ||
                m.vertices[i3].position.x != 0 || m.vertices[i3].position.z != 0)
                m.indices.insert(m.indices.end(), {i1, i2, i3});
        }
}

// A fan around a centre vertex. The rim repeats its first point at the end, so the last triangle's
// centre + 1 + segments is still a valid index.
void disc(PrimitiveMesh& m, float y, float radius, int segments, float ny) {
    auto centre = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({{0, y, 0}, {0, ny, 0}});
    for (int s = 0; s <= segments; ++s) {
        float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        m.vertices.push_back({{radius * std::cos(a), y, radius * std::sin(a)}, {0, ny, 0}});
    }
    for (int s = 0; s < segments; ++s)
        m.indices.insert(m.indices.end(), {centre, centre + 1 + static_cast<uint32_t>(s), centre + 2 + static_cast<uint32_t>(s)});
}

PrimitiveMesh sphere(int rings = 16, int segments = 24) {
    PrimitiveMesh m;
    lathe(m, rings, segments, [](float t, float& r, float& y, float& nr, float& ny) {
        float phi = kPi * (t - 0.5f);  // -90 degrees at the bottom
        r = 0.5f * std::cos(phi);
        y = 0.5f * std::sin(phi);
        nr = std::cos(phi);
        ny = std::sin(phi);
        // The cosine of a rounded quarter turn is not exactly 0, and lathe compares pole positions
        // with 0 exactly, so the radius is set outright.
        if (t == 0 || t == 1) r = 0;
    });
    return m;
}

PrimitiveMesh capsule() {
    PrimitiveMesh m;
    // Two hemispheres of radius 0.5 m joined by a 1 m cylinder: 2 m tall in all.
    lathe(m, 8, 24, [](float t, float& r, float& y, float& nr, float& ny) {
        float phi = kPi * 0.5f * (t - 1);  // -90 .. 0 degrees
        r = t == 0 ? 0 : 0.5f * std::cos(phi);
        y = -0.5f + 0.5f * std::sin(phi);
        nr = std::cos(phi);
        ny = std::sin(phi);
    });
    lathe(m, 1, 24, [](float t, float& r, float& y, float& nr, float& ny) {
        r = 0.5f;
        y = -0.5f + t;
        nr = 1;
        ny = 0;
    });
    // Adjoining sections repeat the ring where they meet, at y = -0.5 and 0.5, with the same
    // sideways normals, so the shading runs on without a crease.
    lathe(m, 8, 24, [](float t, float& r, float& y, float& nr, float& ny) {
        float phi = kPi * 0.5f * t;  // 0 .. 90 degrees
        r = t == 1 ? 0 : 0.5f * std::cos(phi);
        y = 0.5f + 0.5f * std::sin(phi);
        nr = std::cos(phi);
        ny = std::sin(phi);
    });
    return m;
}

PrimitiveMesh cylinder(int segments) {
    PrimitiveMesh m;
    lathe(m, 1, segments, [](float t, float& r, float& y, float& nr, float& ny) {
        r = 0.5f;
        y = -1 + 2 * t;
        nr = 1;
        ny = 0;
    });
    // The caps have their own rim vertices with vertical normals, which keeps the edge to the side
    // wall sharp.
    disc(m, 1, 0.5f, segments, 1);
    disc(m, -1, 0.5f, segments, -1);
    return m;
}

PrimitiveMesh plane() {
    PrimitiveMesh m;
    quadFace(m, {}, Vec3::right() * 5.0f, Vec3::forward() * 5.0f, Vec3::up());
    return m;
}

}  // namespace

// Matches the whole name, case included. `out` is left untouched on failure: SceneRenderer sets it
// to Box beforehand and so draws a box for an unknown name.
bool PrimitiveMesh::kindOf(std::string_view name, PrimitiveKind& out) {
    static constexpr std::pair<std::string_view, PrimitiveKind> names[] = {
        {"box", PrimitiveKind::Box},           {"cube", PrimitiveKind::Box},
        {"sphere", PrimitiveKind::Sphere},     {"capsule", PrimitiveKind::Capsule},
        {"cylinder", PrimitiveKind::Cylinder}, {"plane", PrimitiveKind::Plane},
        {"quad", PrimitiveKind::Quad},         {"rod", PrimitiveKind::Rod},
        {"ball", PrimitiveKind::Ball}};
    for (auto& [n, k] : names)
        if (n == name) {
            out = k;
            return true;
        }
    return false;
}

PrimitiveMesh PrimitiveMesh::make(PrimitiveKind kind) {
    PrimitiveMesh m;
    switch (kind) {
        case PrimitiveKind::Box: m = box(); break;
        case PrimitiveKind::Sphere: m = sphere(); break;
        case PrimitiveKind::Capsule: m = capsule(); break;
        case PrimitiveKind::Cylinder: m = cylinder(24); break;
        case PrimitiveKind::Rod: m = cylinder(8); break;
        case PrimitiveKind::Ball: m = sphere(6, 8); break;
        case PrimitiveKind::Plane: m = plane(); break;
        case PrimitiveKind::Quad:
            // 1 m square in the x-y plane facing -z, towards a camera that looks along +z.
            quadFace(m, {}, Vec3::right() * 0.5f, Vec3::up() * 0.5f, -Vec3::forward());
            break;
    }
    // Must come after all the geometry is in place, since the generators leave some triangles
    // facing inwards.
    orient(m);
    return m;
}

}  // namespace scope
