#include "app/desktop/StaticBatches.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

namespace scope {

namespace {

Vec3 column(const Mat4& m, int c) { return {m.m[c * 4], m.m[c * 4 + 1], m.m[c * 4 + 2]}; }

void grow(Vec3& lo, Vec3& hi, Vec3 p) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
}

// The four runs of a block, in the order they are laid out.
enum Run { SmallCasters, LargeCasters, LargeOthers, SmallOthers, RunCount };

}  // namespace

StaticScenery StaticScenery::build(const std::vector<SceneryPiece>& pieces, const std::vector<PrimitiveMesh>& meshes) {
    StaticScenery s;
    // Blocks by (layer, x cell, z cell, patterned, paving), each with its runs of pieces; ordered so
    // the batches come out the same on every run.
    struct Placed {
        const SceneryPiece* piece;
        float top;  // world y, metres
    };
    std::map<std::tuple<int, int, int, bool, bool>, std::array<std::vector<Placed>, RunCount>> blocks;
    for (const SceneryPiece& p : pieces) {
        Vec3 c0 = column(p.model, 0), c1 = column(p.model, 1), c2 = column(p.model, 2);
        // The piece's extent in the world along its own axes: the mesh's size times each
        // axis's scale.
        const PrimitiveMesh& mesh = meshes[static_cast<size_t>(p.kind)];
        Vec3 half;
        for (const MeshVertex& v : mesh.vertices)
            half = {std::max(half.x, std::fabs(v.position.x)), std::max(half.y, std::fabs(v.position.y)),
                    std::max(half.z, std::fabs(v.position.z))};
        float wx = 2 * half.x * c0.length(), wy = 2 * half.y * c1.length(), wz = 2 * half.z * c2.length();
        bool small = std::max({wx, wy, wz}) <= kSmallProp;
        Vec3 at = p.model.transformPoint({0, 0, 0});
        const float inf = std::numeric_limits<float>::max();
        Vec3 lo{inf, inf, inf}, hi{-inf, -inf, -inf};
        for (const MeshVertex& v : mesh.vertices) grow(lo, hi, p.model.transformPoint(v.position));
        SceneryLayer layer = SceneryLayer::Standing;
        if (hi.y < kGroundTop)
            layer = std::max(hi.x - lo.x, hi.z - lo.z) >= kUnderlaySpan ? SceneryLayer::Underlay : SceneryLayer::Ground;
        // The underlay is one block: it spans the city and is drawn after everything else.
        bool one = layer == SceneryLayer::Underlay;
        auto key = std::make_tuple(static_cast<int>(layer), one ? 0 : static_cast<int>(std::floor(at.x / kBlock)),
                                   one ? 0 : static_cast<int>(std::floor(at.z / kBlock)), p.patterned, p.paving);
        Run run = small ? (p.casts ? SmallCasters : SmallOthers) : (p.casts ? LargeCasters : LargeOthers);
        blocks[key][run].push_back({&p, hi.y});
        if (p.kind == PrimitiveKind::Box && std::min({wx, wy, wz}) >= 4) s.occluders.push_back({p.model, at});
    }

    for (auto& [key, runs] : blocks) {
        SceneryBatch b;
        b.layer = static_cast<SceneryLayer>(std::get<0>(key));
        b.patterned = std::get<3>(key);
        b.paving = std::get<4>(key);
        const float inf = std::numeric_limits<float>::max();
        b.lo = b.largeLo = {inf, inf, inf};
        b.hi = b.largeHi = {-inf, -inf, -inf};
        uint32_t* starts[RunCount] = {&b.first, &b.largeCasters, &b.largeOthers, &b.smallOthers};
        for (int run = 0; run < RunCount; ++run) {
            *starts[run] = static_cast<uint32_t>(s.indices.size());
            bool large = run == LargeCasters || run == LargeOthers;
            auto& list = runs[static_cast<size_t>(run)];
            // Flat layers top first: what lies on the ground (lines on a road, paving on a
            // pavement) hides the ground's pixels before they are shaded.
            if (b.layer != SceneryLayer::Standing)
                std::stable_sort(list.begin(), list.end(), [](const Placed& a, const Placed& c) { return a.top > c.top; });
            for (const Placed& placed : list) {
                const SceneryPiece* p = placed.piece;
                const PrimitiveMesh& mesh = meshes[static_cast<size_t>(p->kind)];
                const Mat4& m = p->model;
                Vec3 c0 = column(m, 0), c1 = column(m, 1), c2 = column(m, 2);
                Vec3 at = m.transformPoint({0, 0, 0});
                float foot = at.y - 0.5f * c1.length();
                auto base = static_cast<uint32_t>(s.vertices.size());
                for (const MeshVertex& v : mesh.vertices) {
                    Vec3 w = m.transformPoint(v.position);
                    // Normals through the inverse transpose of rotation x scale: each column
                    // over its squared length.
                    Vec3 n = (c0 * (v.normal.x / std::max(dot(c0, c0), 1e-12f)) + c1 * (v.normal.y / std::max(dot(c1, c1), 1e-12f)) +
                              c2 * (v.normal.z / std::max(dot(c2, c2), 1e-12f)))
                                 .normalized();
                    s.vertices.push_back({{w.x, w.y, w.z},
                                          {n.x, n.y, n.z},
                                          {p->color[0], p->color[1], p->color[2], p->color[3]},
                                          {p->emission, p->pattern, p->seed, foot},
                                          {at.x, at.z}});
                    grow(b.lo, b.hi, w);
                    if (large) grow(b.largeLo, b.largeHi, w);
                }
                // A negative scale mirrors the mesh and reverses its winding: turn it back.
                bool mirrored = dot(cross(c0, c1), c2) < 0;
                for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
                    uint32_t a = mesh.indices[i], c = mesh.indices[i + 1], d = mesh.indices[i + 2];
                    if (mirrored) std::swap(c, d);
                    s.indices.insert(s.indices.end(), {base + a, base + c, base + d});
                }
            }
        }
        b.end = static_cast<uint32_t>(s.indices.size());
        if (b.largeLo.x > b.largeHi.x) b.largeLo = b.largeHi = b.lo;  // no large pieces
        s.batches.push_back(b);
    }
    return s;
}

}  // namespace scope
