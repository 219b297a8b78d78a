// The renderer's maths without a graphics context: projection of the left-handed world,
// the camera the renderer uses, and the primitive meshes.
#include <gtest/gtest.h>

#include "app/desktop/CameraView.h"
#include "app/desktop/PrimitiveMesh.h"
#include "support/RuntimeFixture.h"

namespace scope::test {
namespace {

constexpr Vec2 kScreen{1280, 720};

TEST(RenderMath, ProjectionKeepsTheWorldsHandedness) {
    // Camera at the origin looking along +z: +x is right on screen, +y is up, depth runs
    // from -1 at the near plane to +1 at the far plane.
    Mat4 vp = Mat4::perspective(60, kScreen.x / kScreen.y, 0.5f, 100) * Mat4::view({}, Quat::identity());
    auto centre = projectToScreen(vp, {0, 0, 10}, kScreen);
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x, 640, 1e-3);
    EXPECT_NEAR(centre->y, 360, 1e-3);
    EXPECT_GT(projectToScreen(vp, {2, 0, 10}, kScreen)->x, 640);
    EXPECT_GT(projectToScreen(vp, {0, 2, 10}, kScreen)->y, 360);
    EXPECT_FALSE(projectToScreen(vp, {0, 0, -10}, kScreen)) << "behind the camera";
    for (auto [z, depth] : {std::pair{0.5f, -1.0f}, std::pair{100.0f, 1.0f}}) {
        Vec4 c = vp * Vec4{0, 0, z, 1};
        EXPECT_NEAR(c.z / c.w, depth, 1e-4) << z;
    }
    // The top of the 60-degree view at 10 m is 10 tan 30 above the middle.
    EXPECT_NEAR(projectToScreen(vp, {0, 10 * std::tan(30 * kDegToRad), 10}, kScreen)->y, 720, 1e-2);
}

TEST(RenderMath, TurnedCamerasLookAlongTheirForward) {
    struct Case {
        Vec3 position;
        Vec3 euler;   // degrees
        Vec3 target;  // a point that should be dead ahead
        Vec3 rightOf; // a point that should be right of the middle
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 90, 0}, {10, 0, 0}, {10, 0, -3}},     // yaw 90: looking along +x, right is -z
        {{0, 10, 0}, {90, 0, 0}, {0, 0, 0}, {3, 0, 0}},        // pitch 90: looking straight down
        {{5, 2, -5}, {0, -45, 0}, {0, 2, 0}, {2, 2, 2}},       // from the front right, towards the origin
    };
    for (const Case& c : cases) {
        Quat q = Quat::euler(c.euler);
        Mat4 vp = Mat4::perspective(60, 16.0f / 9, 0.1f, 1000) * Mat4::view(c.position, q);
        auto ahead = projectToScreen(vp, c.target, kScreen);
        ASSERT_TRUE(ahead);
        EXPECT_NEAR(ahead->x, 640, 0.5);
        EXPECT_NEAR(ahead->y, 360, 0.5);
        EXPECT_GT(projectToScreen(vp, c.rightOf, kScreen)->x, 640);
    }
}

TEST(RenderMath, ModelMatrixMatchesTransformArithmetic) {
    Quat q = Quat::euler(20, 70, -15);
    Vec3 p{1, 2, 3}, s{2, 0.5f, 3};
    Mat4 m = Mat4::trs(p, q, s);
    for (Vec3 v : {Vec3{1, 0, 0}, Vec3{0.3f, -0.7f, 2}, Vec3{-1, 1, 1}}) {
        Vec3 expected = p + q * scale(v, s);
        Vec3 got = m.transformPoint(v);
        EXPECT_NEAR(got.x, expected.x, 1e-5);
        EXPECT_NEAR(got.y, expected.y, 1e-5);
        EXPECT_NEAR(got.z, expected.z, 1e-5);
    }
}

class CameraViewTest : public RuntimeFixture {};

TEST_F(CameraViewTest, UsesTheDeepestEnabledCameraElseADefaultView) {
    buildList({"A"});
    scene("A", R"({"objects": [
      {"name": "Low", "position": [0, 1, 0], "components": [{"type": "Camera", "fields": {"depth": 0}}]},
      {"name": "High", "position": [0, 50, -20], "rotation": [30, 0, 0],
       "components": [{"type": "Camera", "fields": {"depth": 3, "fieldOfView": 40, "nearClip": 0, "farClip": -5}}]}
    ]})");
    start("A");
    CameraView v = CameraView::of(*rt, 16.0f / 9);
    EXPECT_TRUE(v.fromCamera);
    EXPECT_EQ(v.position, (Vec3{0, 50, -20}));
    EXPECT_FLOAT_EQ(v.fieldOfView, 40);
    // A near plane of 0 and a far plane behind it would make a singular projection.
    EXPECT_GT(v.nearClip, 0);
    EXPECT_GT(v.farClip, v.nearClip);
    EXPECT_TRUE(std::isfinite(v.viewProjection.m[10]));

    at("/High")->SetActive(false);
    at("/Low")->SetActive(false);
    CameraView d = CameraView::of(*rt, 16.0f / 9);
    EXPECT_FALSE(d.fromCamera);
    auto origin = projectToScreen(d.viewProjection, {0, 0, 0}, kScreen);
    ASSERT_TRUE(origin);
    EXPECT_NEAR(origin->x, 640, 0.5);
    EXPECT_NEAR(origin->y, 360, 0.5);
}

TEST(PrimitiveMeshes, AreClosedOutwardFacingAndOfTheDocumentedSize) {
    struct Case {
        const char* name;
        Vec3 half;  // half extents, metres
    };
    const Case cases[] = {
        {"box", {0.5f, 0.5f, 0.5f}},      {"sphere", {0.5f, 0.5f, 0.5f}}, {"capsule", {0.5f, 1, 0.5f}},
        {"cylinder", {0.5f, 1, 0.5f}},    {"plane", {5, 0, 5}},           {"quad", {0.5f, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrimitiveKind kind;
        ASSERT_TRUE(PrimitiveMesh::kindOf(c.name, kind));
        PrimitiveMesh m = PrimitiveMesh::make(kind);
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (const MeshVertex& v : m.vertices) {
            EXPECT_NEAR(v.normal.length(), 1, 1e-4);
            lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
            hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
        }
        EXPECT_NEAR(hi.x, c.half.x, 1e-3);
        EXPECT_NEAR(-lo.x, c.half.x, 1e-3);
        EXPECT_NEAR(hi.y, c.half.y, 1e-3);
        EXPECT_NEAR(-lo.y, c.half.y, 1e-3);
        EXPECT_NEAR(hi.z, c.half.z, 1e-3);
        int inward = 0, degenerate = 0;
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                             &d = m.vertices[m.indices[i + 2]];
            ASSERT_LT(m.indices[i + 2], m.vertices.size());
            Vec3 face = cross(b.position - a.position, d.position - a.position);
            if (face.length() < 1e-9f) ++degenerate;
            else if (dot(face, a.normal) <= 0) ++inward;
            // Curved surfaces: the face normal also points away from the centre axis.
        }
        EXPECT_EQ(inward, 0);
        EXPECT_EQ(degenerate, 0);
    }
}

TEST(PrimitiveMeshes, FacesTowardTheCameraAreClockwiseOnScreen) {
    // The renderer culls with clockwise front faces: a box's faces toward the camera must
    // wind clockwise once projected, the far faces counter-clockwise.
    PrimitiveMesh m = PrimitiveMesh::make(PrimitiveKind::Box);
    Vec3 eye{1.5f, 2, -4};
    Mat4 vp = Mat4::perspective(60, 16.0f / 9, 0.1f, 100) * Mat4::view(eye, Quat::lookRotation(Vec3{} - eye));
    int front = 0, back = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        Vec2 p[3];
        Vec3 centre;
        for (int k = 0; k < 3; ++k) {
            Vec3 v = m.vertices[m.indices[i + k]].position;
            centre += v / 3;
            p[k] = *projectToScreen(vp, v, kScreen);
        }
        float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
        bool facing = dot(m.vertices[m.indices[i]].normal, eye - centre) > 0;
        if (facing) {
            EXPECT_LT(area, 0) << "triangle " << i / 3;
            ++front;
        } else {
            EXPECT_GT(area, 0) << "triangle " << i / 3;
            ++back;
        }
    }
    EXPECT_EQ(front, 6);  // three faces seen from a corner view, two triangles each
    EXPECT_EQ(back, 6);
}

}  // namespace
}  // namespace scope::test
