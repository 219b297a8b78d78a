// Merging the stationary scenery: corners where the instance would have drawn them, every
// triangle wound the same way, and each block's runs laid out so every pass draws one range.
#include <gtest/gtest.h>

#include "app/desktop/StaticBatches.h"

namespace scope::test {
namespace {

std::vector<PrimitiveMesh> primitives() {
    std::vector<PrimitiveMesh> m;
    for (int i = 0; i < kPrimitiveKindCount; ++i) m.push_back(PrimitiveMesh::make(static_cast<PrimitiveKind>(i)));
    return m;
}

SceneryPiece piece(Vec3 at, Vec3 scale, bool casts = true, PrimitiveKind kind = PrimitiveKind::Box, float yaw = 0) {
    SceneryPiece p;
    p.kind = kind;
    p.model = Mat4::trs(at, Quat::euler({0, yaw, 0}), scale);
    p.casts = casts;
    return p;
}

Vec3 corner(const StaticScenery& s, uint32_t index) {
    const float* p = s.vertices[index].position;
    return {p[0], p[1], p[2]};
}

TEST(StaticBatches, CornersAreInTheWorldAndEveryTriangleFacesOutward) {
    const auto meshes = primitives();
    // Turned, stretched, mirrored on one axis and on all three, and a rod lying on its side.
    struct Case {
        const char* what;
        SceneryPiece p;
    } cases[] = {
        {"turned and stretched", piece({10, 3, 20}, {4, 6, 2}, true, PrimitiveKind::Box, 30)},
        {"mirrored in x", piece({-12, 2, 5}, {-3, 4, 5})},
        {"mirrored in all three", piece({0, 1, -30}, {-2, -2, -2})},
        {"a rod on its side", [] {
             SceneryPiece p = piece({5, 0.4f, 5}, {0.7f, 1, 0.7f}, false, PrimitiveKind::Rod);
             p.model = Mat4::trs({5, 0.4f, 5}, Quat::euler({0, 20, 90}), {0.7f, 1, 0.7f});
             return p;
         }()},
    };
    for (const Case& c : cases) {
        StaticScenery s = StaticScenery::build({c.p}, meshes);
        const PrimitiveMesh& mesh = meshes[static_cast<size_t>(c.p.kind)];
        ASSERT_EQ(s.vertices.size(), mesh.vertices.size()) << c.what;
        ASSERT_EQ(s.indices.size(), mesh.indices.size()) << c.what;
        Vec3 centre = c.p.model.transformPoint({0, 0, 0});
        for (size_t i = 0; i < mesh.vertices.size(); ++i) {
            Vec3 expected = c.p.model.transformPoint(mesh.vertices[i].position);
            EXPECT_LT((corner(s, static_cast<uint32_t>(i)) - expected).length(), 1e-4f) << c.what << " corner " << i;
        }
        for (size_t i = 0; i < s.indices.size(); i += 3) {
            Vec3 a = corner(s, s.indices[i]), b = corner(s, s.indices[i + 1]), d = corner(s, s.indices[i + 2]);
            Vec3 face = cross(b - a, d - a);
            const float* n = s.vertices[s.indices[i]].normal;
            Vec3 normal{n[0], n[1], n[2]};
            EXPECT_NEAR(normal.length(), 1, 1e-4) << c.what;
            // Wound as the primitives are (clockwise seen from outside), whatever the scale's signs.
            EXPECT_GT(dot(face, (a + b + d) * (1.0f / 3) - centre), 0) << c.what << " triangle " << i / 3;
            EXPECT_GT(dot(normal, a - centre), 0) << c.what << " triangle " << i / 3;
        }
    }
}

TEST(StaticBatches, EachPassDrawsOneRangeOfABlock) {
    const auto meshes = primitives();
    std::vector<SceneryPiece> pieces = {
        piece({2, 0.5f, 10}, {0.5f, 1, 0.5f}, true),       // small caster
        piece({12, 8, 14}, {8, 16, 8}, true),              // large caster: a building
        piece({20, 1, 20}, {3, 2, 0.2f}, false),           // large, casts none
        piece({22, 0.4f, 22}, {1.2f, 0.8f, 0.4f}, false),  // small, casts none
        piece({70, 5, 10}, {6, 10, 6}, true),              // the next block east
        piece({0, 0.02f, 25}, {460, 0.04f, 10}, false),    // a road across the city
        piece({0, -0.52f, 0}, {460, 1, 460}, false),       // the ground
        piece({15, 0.08f, 15}, {30, 0.16f, 3}, false),     // a pavement
        piece({15, 0.05f, 18}, {4, 0.02f, 0.3f}, false),   // a line on the road
    };
    StaticScenery s = StaticScenery::build(pieces, meshes);
    const auto box = static_cast<uint32_t>(meshes[0].indices.size());

    ASSERT_EQ(s.batches.size(), 4u);  // two standing blocks, the ground's block, the underlay
    const SceneryBatch& block = s.batches[0];
    EXPECT_EQ(block.layer, SceneryLayer::Standing);
    EXPECT_EQ(block.largeCasters - block.first, box) << "the small caster";
    EXPECT_EQ(block.largeOthers - block.largeCasters, box) << "the building";
    EXPECT_EQ(block.smallOthers - block.largeOthers, box) << "the large piece that casts none";
    EXPECT_EQ(block.end - block.smallOthers, box) << "the small piece that casts none";
    // Seen from afar only the large pieces are drawn: their box leaves the small ones out.
    EXPECT_NEAR(block.lo.x, 1.75f, 1e-4) << "the small caster is in the block's box";
    EXPECT_NEAR(block.largeLo.x, 8, 1e-4) << "but not in the large pieces' box";
    EXPECT_EQ(s.batches[1].layer, SceneryLayer::Standing);
    EXPECT_EQ(s.batches[1].end - s.batches[1].first, box);

    const SceneryBatch& ground = s.batches[2];
    EXPECT_EQ(ground.layer, SceneryLayer::Ground);
    EXPECT_EQ(ground.end - ground.first, 2 * box);
    // Top first: the pavement (0.16 m) before the line (0.06 m).
    float firstTop = -1e9f, secondTop = -1e9f;
    for (uint32_t i = ground.first; i < ground.first + box; ++i) firstTop = std::max(firstTop, corner(s, s.indices[i]).y);
    for (uint32_t i = ground.first + box; i < ground.end; ++i) secondTop = std::max(secondTop, corner(s, s.indices[i]).y);
    EXPECT_GT(firstTop, secondTop);

    const SceneryBatch& underlay = s.batches[3];
    EXPECT_EQ(underlay.layer, SceneryLayer::Underlay);
    EXPECT_EQ(underlay.end - underlay.first, 2 * box) << "the road and the ground in one batch";
    EXPECT_GT(corner(s, s.indices[underlay.first]).y, -0.1f) << "the road before the ground under it";

    // Only the two buildings are solid enough to hide what stands behind them.
    ASSERT_EQ(s.occluders.size(), 2u);
}

}  // namespace
}  // namespace scope::test
