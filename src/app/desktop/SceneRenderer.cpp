#include "app/desktop/SceneRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "app/desktop/Frustum.h"
#include "app/desktop/GlProgram.h"
#include "app/desktop/OcclusionBuffer.h"
#include "app/desktop/PrimitiveMesh.h"
#include "platform/media/Camera.h"
#include "platform/media/Light.h"
#include "platform/media/MeshRenderer.h"
#include "platform/media/ParticleSystem.h"

namespace scope {

namespace {

// Lighting and fog are worked out per corner and the fragment stage only writes the
// interpolated colour: the software rasteriser spends most of a frame running the fragment
// stage, and one interpolated vec4 costs a fraction of a normal plus a distance. The
// primitives' faces are flat (boxes, planes) or finely divided (spheres, capsules), so
// per-corner diffuse light reads the same; fog over a few metres of a face is near linear.
const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in float iEmission;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 vColor;
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 wp = m * vec4(aPos, 1.0);
    // Inverse-transpose of rotation x scale without a matrix inverse: each column over its
    // squared length.
    vec3 c0 = iM0.xyz, c1 = iM1.xyz, c2 = iM2.xyz;
    vec3 n = normalize(c0 * (aNormal.x / max(dot(c0, c0), 1e-12)) + c1 * (aNormal.y / max(dot(c1, c1), 1e-12)) +
                       c2 * (aNormal.z / max(dot(c2, c2), 1e-12)));
    float diffuse = max(dot(n, -uLightDir), 0.0);
    // Sky light from above, a little bounce from below.
    float hemi = 0.8 + 0.2 * n.y;
    vec3 lit = iColor.rgb * (uAmbient * hemi + uLightColor * diffuse) + iColor.rgb * iEmission;
    float f = clamp(exp(-uFogDensity * length(wp.xyz - uCamPos)), 0.0, 1.0);
    vColor = vec4(mix(uFogColor, lit, f), iColor.a);
    gl_Position = uViewProj * wp;
}
)";

const char* kMeshFs = R"(#version 330 core
in vec4 vColor;
out vec4 outColor;
void main() { outColor = vColor; }
)";

// The sky's colour is worked out at the corners of a grid of blocks across the screen and
// interpolated: the software rasteriser pays for every operation of a fragment stage on
// every pixel, and the gradient is smooth enough that blocks of 64 x 16 pixels stay within
// two or three steps of 8-bit colour of the exact curve (the most at the horizon's bend).
const char* kSkyVs = R"(#version 330 core
layout(location = 0) in vec2 aNdc;
uniform vec3 uForward;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec2 uTan;  // tangent of the half field of view, horizontal and vertical
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec3 vColor;
void main() {
    vec3 d = normalize(uForward + uRight * (aNdc.x * uTan.x) + uUp * (aNdc.y * uTan.y));
    vColor = d.y >= 0.0 ? mix(uHorizon, uZenith, pow(d.y, 0.6)) : mix(uHorizon, uGround, min(1.0, -d.y * 6.0));
    gl_Position = vec4(aNdc, 1.0, 1.0);  // on the far plane: only where nothing was drawn
}
)";

const char* kSkyFs = R"(#version 330 core
in vec3 vColor;
out vec4 outColor;
void main() { outColor = vec4(vColor, 1.0); }
)";

const char* kParticleVs = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec3 wp = iPosSize.xyz + (uCamRight * aCorner.x + uCamUp * aCorner.y) * iPosSize.w;
    vCorner = aCorner * 2.0;
    vColor = iColor;
    gl_Position = uViewProj * vec4(wp, 1.0);
}
)";

const char* kParticleFs = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 outColor;
void main() {
    // Past the rim the alpha is 0 and blending leaves the pixel as it was.
    float r = dot(vCorner, vCorner);
    outColor = vec4(vColor.rgb, vColor.a * max(1.0 - r, 0.0));
}
)";

struct Instance {
    float model[16];
    float color[4];
    float emission;
    float pad[3];
};
static_assert(sizeof(Instance) == 24 * sizeof(float));

struct ParticleInstance {
    float posSize[4];
    float color[4];
};

struct MeshKind {
    GLuint vao = 0, vbo = 0, ibo = 0, instances = 0;
    GLsizei indexCount = 0;
    size_t capacity = 0;  // instances the buffer holds
    std::vector<Instance> opaque, mirrored, transparent;  // mirrored: opaque with a negative scale
    Vec3 halfExtent;      // of the mesh around its origin, metres: what the view tests check
    // Planes and quads are drawn from one side only; their first triangle says which.
    bool oneSided = false;
    Vec3 face[3];
};

// Mirrored: opaque with a negative scale, which reverses the winding.
enum class Pass : uint8_t { Opaque, Mirrored, Transparent };

struct Candidate {
    Instance in;
    float key;  // squared distance from the camera, m^2
    PrimitiveKind kind;
    Pass pass;
};

Mat4 modelOf(const Instance& in) {
    Mat4 m;
    std::copy(std::begin(in.model), std::end(in.model), m.m);
    return m;
}

// Whether the drawn side of a one-sided mesh faces `eye`: outward is where the first
// triangle's cross product points, turned round when a negative scale mirrors it (the
// renderer then swaps the front winding, so the same side is drawn).
bool facesEye(const MeshKind& k, const Mat4& m, bool mirrored, Vec3 eye) {
    Vec3 a = m.transformPoint(k.face[0]), b = m.transformPoint(k.face[1]), c = m.transformPoint(k.face[2]);
    float side = dot(cross(b - a, c - a), eye - a);
    return mirrored ? side < 0 : side > 0;
}

void uploadInstances(GLuint buffer, size_t& capacity, const void* data, size_t elementBytes, size_t count) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    if (count > capacity) capacity = std::max(count, capacity * 2);
    // Orphan the old storage so the driver need not wait for the previous draw from it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * elementBytes), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * elementBytes), data);
}

// Grid cells of the occlusion test, pixels on a side: finer finds more hidden boxes (at
// 1280 x 720 about half of a city's are), coarser costs the game's thread less; 4 measured
// best.
constexpr int kOcclusionCell = 4;

// The sky's blocks in pixels: the gradient is exact at their corners. Wide enough to keep
// the triangles few, short enough that the steep curve just above the horizon is followed.
constexpr int kSkyBlockW = 64, kSkyBlockH = 16;

// Opaque meshes go to the rasteriser's threads in batches of this many instances, the first
// batch smaller so they start sooner: they draw the near boxes while this thread still works
// out which far ones may show and runs their corners through the vertex stage.
constexpr size_t kFirstBatch = 64, kBatch = 256;

// Looking through the rifle scope: the main camera narrowed to the weapon's zoom field of
// view. Unscoped views are 40 degrees or wider; the scope zooms to 7-20 degrees.
constexpr float kScopeFieldOfView = 25;  // degrees

// The scope's mask: black outside a circle filling most of the screen's height, with a dark
// rim. One triangle covers the screen; gl_VertexID places its corners.
const char* kScopeVs = R"(#version 330 core
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";
const char* kScopeFs = R"(#version 330 core
uniform vec2 uSize;     // pixels
uniform float uRadius;  // pixels
out vec4 color;
void main() {
    float d = length(gl_FragCoord.xy - 0.5 * uSize);
    float outside = smoothstep(uRadius - 2.0, uRadius + 1.0, d);
    float rim = 1.0 - smoothstep(3.0, 9.0, abs(d - uRadius));
    color = vec4(0.0, 0.0, 0.0, max(outside, 0.85 * rim));
}
)";

}  // namespace

struct SceneRenderer::Impl {
    GlProgram mesh, sky, particle, scope;
    std::array<MeshKind, kPrimitiveKindCount> kinds;
    GLuint skyVao = 0, skyBuffer = 0;
    size_t skyCapacity = 0;
    std::vector<float> skyQuads;       // two triangles a block, x and y in clip space
    std::vector<uint8_t> skyBlocks;    // per block: whether the sky may show in it
    GLuint particleVao = 0, particleCorners = 0, particleInstances = 0;
    size_t particleCapacity = 0;
    std::vector<ParticleInstance> particles;
    std::set<std::string> reportedMeshes;
    std::vector<Candidate> candidates;
    size_t next = 0;  // the first candidate nextOpaque() has not looked at
    OcclusionBuffer occlusion;
    Stats stats;

    ~Impl() {
        for (MeshKind& k : kinds) {
            glDeleteVertexArrays(1, &k.vao);
            GLuint b[3] = {k.vbo, k.ibo, k.instances};
            glDeleteBuffers(3, b);
        }
        glDeleteVertexArrays(1, &skyVao);
        glDeleteVertexArrays(1, &particleVao);
        GLuint b[3] = {particleCorners, particleInstances, skyBuffer};
        glDeleteBuffers(3, b);
    }

    void buildKind(MeshKind& k, PrimitiveKind kind, const PrimitiveMesh& m) {
        glGenVertexArrays(1, &k.vao);
        glGenBuffers(1, &k.vbo);
        glGenBuffers(1, &k.ibo);
        glGenBuffers(1, &k.instances);
        glBindVertexArray(k.vao);
        glBindBuffer(GL_ARRAY_BUFFER, k.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(MeshVertex)),
                     m.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, k.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)),
                     m.indices.data(), GL_STATIC_DRAW);
        k.indexCount = static_cast<GLsizei>(m.indices.size());
        for (const MeshVertex& v : m.vertices)
            k.halfExtent = {std::max(k.halfExtent.x, std::fabs(v.position.x)),
                            std::max(k.halfExtent.y, std::fabs(v.position.y)),
                            std::max(k.halfExtent.z, std::fabs(v.position.z))};
        k.oneSided = kind == PrimitiveKind::Plane || kind == PrimitiveKind::Quad;
        for (size_t i = 0; i < 3 && i < m.indices.size(); ++i) k.face[i] = m.vertices[m.indices[i]].position;
        glBindBuffer(GL_ARRAY_BUFFER, k.instances);
        for (int i = 0; i < 4; ++i) {
            glEnableVertexAttribArray(2 + i);
            glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(sizeof(float) * 4 * i));
            glVertexAttribDivisor(2 + i, 1);
        }
        glEnableVertexAttribArray(6);
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(offsetof(Instance, color)));
        glVertexAttribDivisor(6, 1);
        glEnableVertexAttribArray(7);
        glVertexAttribPointer(7, 1, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(offsetof(Instance, emission)));
        glVertexAttribDivisor(7, 1);
        glBindVertexArray(0);
    }

    void buildSky() {
        glGenVertexArrays(1, &skyVao);
        glGenBuffers(1, &skyBuffer);
        glBindVertexArray(skyVao);
        glBindBuffer(GL_ARRAY_BUFFER, skyBuffer);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        glBindVertexArray(0);
    }

    void buildParticles() {
        glGenVertexArrays(1, &particleVao);
        glGenBuffers(1, &particleCorners);
        glGenBuffers(1, &particleInstances);
        glBindVertexArray(particleVao);
        const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
        glBindBuffer(GL_ARRAY_BUFFER, particleCorners);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, particleInstances);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), nullptr);
        glVertexAttribDivisor(1, 1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                              reinterpret_cast<void*>(offsetof(ParticleInstance, color)));
        glVertexAttribDivisor(2, 1);
        glBindVertexArray(0);
    }

    // The meshes in the view, nearest first, and the occlusion grid made ready for them.
    void collect(Runtime& rt, const CameraView& view, int width, int height) {
        candidates.clear();
        Frustum frustum = Frustum::fromViewProjection(view.viewProjection);
        for (MeshRenderer* r : rt.FindObjectsOfType<MeshRenderer>()) {
            if (!r->isActiveAndEnabled() || r->color.a <= 0) continue;
            PrimitiveKind kind = PrimitiveKind::Box;
            if (!PrimitiveMesh::kindOf(r->mesh.name, kind) && reportedMeshes.insert(r->mesh.name).second)
                rt.log().Log("renderer: no built-in mesh \"" + r->mesh.name + "\"; drawing a box for it");
            const Transform& t = r->transform();
            Vec3 sc = t.lossyScale();
            Mat4 m = Mat4::trs(t.position(), t.rotation(), sc);
            if (!frustum.mayShow(m, kinds[static_cast<int>(kind)].halfExtent)) {
                ++stats.culled;
                continue;
            }
            Candidate c{};
            std::copy(std::begin(m.m), std::end(m.m), c.in.model);
            c.in.color[0] = r->color.r;
            c.in.color[1] = r->color.g;
            c.in.color[2] = r->color.b;
            c.in.color[3] = std::min(r->color.a, 1.0f);
            c.in.emission = std::clamp(r->emission, 0.0f, 4.0f);
            c.key = (t.position() - view.position).sqrLength();
            c.kind = kind;
            c.pass = c.in.color[3] < 1 ? Pass::Transparent : sc.x * sc.y * sc.z < 0 ? Pass::Mirrored : Pass::Opaque;
            candidates.push_back(c);
        }
        // Near to far, so the depth test rejects hidden pixels before they are shaded and the
        // occlusion grid meets the near boxes before the ones they hide.
        std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.key < b.key; });
        occlusion.begin(view.viewProjection, width, height, view.nearClip, view.farClip, kOcclusionCell);
        next = 0;
    }

    // Fills the kinds' opaque and mirrored lists with the next opaque candidates that may
    // show, up to `limit` of them; false once none are left.
    bool nextOpaque(Vec3 eye, size_t limit) {
        for (MeshKind& k : kinds) {
            k.opaque.clear();
            k.mirrored.clear();
        }
        size_t taken = 0;
        for (; next < candidates.size() && taken < limit; ++next) {
            const Candidate& c = candidates[next];
            if (c.pass == Pass::Transparent) continue;
            MeshKind& k = kinds[static_cast<int>(c.kind)];
            Mat4 m = modelOf(c.in);
            // What hides what lies behind: boxes, whose outline on screen is the outline of
            // their corners, and planes and quads seen from their drawn side. Round shapes
            // fill less than their corners' outline.
            bool hides = c.kind == PrimitiveKind::Box || (k.oneSided && facesEye(k, m, c.pass == Pass::Mirrored, eye));
            if (!occlusion.admit(m, k.halfExtent, hides)) {
                ++stats.culled;
                continue;
            }
            (c.pass == Pass::Mirrored ? k.mirrored : k.opaque).push_back(c.in);
            ++taken;
        }
        return taken > 0;
    }

    // The see-through ones far to near, so they blend over each other in order; after all
    // the opaque ones, whose outlines may hide them.
    void gatherTransparent() {
        for (MeshKind& k : kinds) k.transparent.clear();
        for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
            if (it->pass != Pass::Transparent) continue;
            MeshKind& k = kinds[static_cast<int>(it->kind)];
            if (occlusion.admit(modelOf(it->in), k.halfExtent, false)) k.transparent.push_back(it->in);
            else ++stats.culled;
        }
    }

    // The sky's blocks (kSkyBlockW x kSkyBlockH pixels) that have a grid cell no opaque mesh
    // covers whole; in a level seen from above most of the screen below the horizon has
    // none. Two triangles a block, corners in clip space.
    void buildSkyQuads(int width, int height) {
        skyQuads.clear();
        const int cell = occlusion.cellPixels();
        const int bx = (width + kSkyBlockW - 1) / kSkyBlockW, by = (height + kSkyBlockH - 1) / kSkyBlockH;
        skyBlocks.assign(static_cast<size_t>(bx) * static_cast<size_t>(by), 0);
        for (int y = 0; y < occlusion.cellsY(); ++y)
            for (int x = 0; x < occlusion.cellsX(); ++x) {
                if (occlusion.covered(x, y)) continue;
                auto block = static_cast<size_t>(y * cell / kSkyBlockH) * static_cast<size_t>(bx) + static_cast<size_t>(x * cell / kSkyBlockW);
                skyBlocks[block] = 1;
            }
        auto ndc = [](int px, int size) { return static_cast<float>(std::min(px, size)) / static_cast<float>(size) * 2 - 1; };
        for (int y = 0; y < by; ++y)
            for (int x = 0; x < bx; ++x) {
                if (!skyBlocks[static_cast<size_t>(y) * static_cast<size_t>(bx) + static_cast<size_t>(x)]) continue;
                float l = ndc(x * kSkyBlockW, width), r = ndc((x + 1) * kSkyBlockW, width);
                float b = ndc(y * kSkyBlockH, height), t = ndc((y + 1) * kSkyBlockH, height);
                skyQuads.insert(skyQuads.end(), {l, b, r, b, r, t, l, b, r, t, l, t});
            }
    }
};

SceneRenderer::SceneRenderer() : impl_(std::make_unique<Impl>()) {}
SceneRenderer::~SceneRenderer() = default;

const SceneRenderer::Stats& SceneRenderer::stats() const { return impl_->stats; }

bool SceneRenderer::init(std::string& error) {
    if (!impl_->mesh.build("mesh", kMeshVs, kMeshFs, error)) return false;
    if (!impl_->sky.build("sky", kSkyVs, kSkyFs, error)) return false;
    if (!impl_->particle.build("particle", kParticleVs, kParticleFs, error)) return false;
    if (!impl_->scope.build("scope", kScopeVs, kScopeFs, error)) return false;
    for (int i = 0; i < kPrimitiveKindCount; ++i) {
        auto kind = static_cast<PrimitiveKind>(i);
        impl_->buildKind(impl_->kinds[static_cast<size_t>(i)], kind, PrimitiveMesh::make(kind));
    }
    impl_->buildSky();
    impl_->buildParticles();
    return true;
}

void SceneRenderer::render(Runtime& rt, const CameraView& view, int width, int height) {
    Impl& d = *impl_;
    d.stats = {};
    glViewport(0, 0, width, height);

    // The scene's sun, or a neutral noon sun when it has none.
    Vec3 lightDir = Vec3{0.3f, -1, 0.45f}.normalized();
    Color lightColor{1, 0.96f, 0.88f, 1}, ambient{0.35f, 0.38f, 0.45f, 1}, fog{0.7f, 0.78f, 0.86f, 1};
    float intensity = 1, fogDensity = 0.002f;
    for (Light* l : rt.FindObjectsOfType<Light>())
        if (l->isActiveAndEnabled()) {
            lightDir = l->transform().forward().normalized();
            lightColor = l->color;
            intensity = l->intensity;
            ambient = l->ambient;
            fog = l->fogColor;
            fogDensity = std::max(0.0f, l->fogDensity);
            break;
        }

    Color bg = view.background;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    float tanY = std::tan(view.fieldOfView * kDegToRad * 0.5f);
    Vec3 f = view.forward(), r = view.right(), u = view.up();

    // Meshes: opaque first, then see-through ones blended over them.
    d.collect(rt, view, width, height);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // see PrimitiveMesh.h: outward faces are clockwise on screen
    d.mesh.use();
    glUniformMatrix4fv(d.mesh.uniform("uViewProj"), 1, GL_FALSE, view.viewProjection.m);
    glUniform3f(d.mesh.uniform("uCamPos"), view.position.x, view.position.y, view.position.z);
    glUniform3f(d.mesh.uniform("uLightDir"), lightDir.x, lightDir.y, lightDir.z);
    glUniform3f(d.mesh.uniform("uLightColor"), lightColor.r * intensity, lightColor.g * intensity,
                lightColor.b * intensity);
    glUniform3f(d.mesh.uniform("uAmbient"), ambient.r, ambient.g, ambient.b);
    glUniform3f(d.mesh.uniform("uFogColor"), fog.r, fog.g, fog.b);
    glUniform1f(d.mesh.uniform("uFogDensity"), fogDensity);
    auto drawPass = [&](std::vector<Instance> MeshKind::*which) {
        for (MeshKind& k : d.kinds) {
            std::vector<Instance>& list = k.*which;
            if (list.empty()) continue;
            // The passes share one buffer: each upload orphans the one before.
            uploadInstances(k.instances, k.capacity, list.data(), sizeof(Instance), list.size());
            glBindVertexArray(k.vao);
            glDrawElementsInstanced(GL_TRIANGLES, k.indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(list.size()));
            ++d.stats.drawCalls;
            d.stats.instances += static_cast<int>(list.size());
        }
    };
    // In batches, each handed to the rasteriser's threads before the next is sorted out.
    for (size_t n = kFirstBatch; d.nextOpaque(view.position, n); n = kBatch) {
        drawPass(&MeshKind::opaque);
        glFrontFace(GL_CCW);
        drawPass(&MeshKind::mirrored);
        glFrontFace(GL_CW);
        glFlush();
    }

    // Sky: zenith in the camera's background colour, horizon in the fog colour.
    // Drawn after the opaque meshes, on the far plane with the depth test on, so only the
    // pixels no mesh covered pay for it, and only over the cells the meshes left open.
    d.buildSkyQuads(width, height);
    if (!d.skyQuads.empty()) {
        glDisable(GL_CULL_FACE);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        d.sky.use();
        glUniform3f(d.sky.uniform("uForward"), f.x, f.y, f.z);
        glUniform3f(d.sky.uniform("uRight"), r.x, r.y, r.z);
        glUniform3f(d.sky.uniform("uUp"), u.x, u.y, u.z);
        glUniform2f(d.sky.uniform("uTan"), tanY * aspect, tanY);
        glUniform3f(d.sky.uniform("uZenith"), bg.r, bg.g, bg.b);
        glUniform3f(d.sky.uniform("uHorizon"), fog.r, fog.g, fog.b);
        glUniform3f(d.sky.uniform("uGround"), fog.r * 0.55f + ambient.r * 0.2f, fog.g * 0.55f + ambient.g * 0.2f,
                    fog.b * 0.55f + ambient.b * 0.2f);
        uploadInstances(d.skyBuffer, d.skyCapacity, d.skyQuads.data(), 2 * sizeof(float), d.skyQuads.size() / 2);
        glBindVertexArray(d.skyVao);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(d.skyQuads.size() / 2));
        ++d.stats.drawCalls;
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
    }

    d.mesh.use();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    d.gatherTransparent();
    drawPass(&MeshKind::transparent);

    // Particles: soft round billboards facing the camera, fading as they age.
    d.particles.clear();
    for (ParticleSystem* ps : rt.FindObjectsOfType<ParticleSystem>()) {
        if (!ps->isActiveAndEnabled()) continue;
        for (const Particle& p : ps->particles()) {
            float life = p.lifetime > 0 ? std::clamp(1 - p.age / p.lifetime, 0.0f, 1.0f) : 0;
            d.particles.push_back({{p.position.x, p.position.y, p.position.z, ps->startSize},
                                   {ps->color.r, ps->color.g, ps->color.b, ps->color.a * life}});
        }
    }
    if (!d.particles.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        d.particle.use();
        glUniformMatrix4fv(d.particle.uniform("uViewProj"), 1, GL_FALSE, view.viewProjection.m);
        glUniform3f(d.particle.uniform("uCamRight"), r.x, r.y, r.z);
        glUniform3f(d.particle.uniform("uCamUp"), u.x, u.y, u.z);
        uploadInstances(d.particleInstances, d.particleCapacity, d.particles.data(), sizeof(ParticleInstance),
                        d.particles.size());
        glBindVertexArray(d.particleVao);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(d.particles.size()));
        ++d.stats.drawCalls;
        d.stats.particles = static_cast<int>(d.particles.size());
    }
    glDepthMask(GL_TRUE);

    // Through the scope: everything outside the lens goes dark, under the HUD.
    Camera* cam = Camera::main(rt);
    bool fromMainCamera = cam && (view.position - cam->transform().position()).sqrLength() < 1e-4f;
    if (fromMainCamera && view.fieldOfView <= kScopeFieldOfView) {
        const GLboolean culling = glIsEnabled(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);  // the covering triangle winds the other way to the meshes
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        d.scope.use();
        glUniform2f(d.scope.uniform("uSize"), static_cast<float>(width), static_cast<float>(height));
        glUniform1f(d.scope.uniform("uRadius"), 0.47f * static_cast<float>(std::min(width, height)));
        glBindVertexArray(d.skyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++d.stats.drawCalls;
        if (culling) glEnable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
    }
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    // The sky and the rest start drawing while the UI is laid out.
    glFlush();
}

}  // namespace scope
