#include "app/desktop/SceneRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <set>
#include <string_view>
#include <vector>

#include "app/desktop/Frustum.h"
#include "app/desktop/GlProgram.h"
#include "app/desktop/ImpactPainter.h"
#include "app/desktop/KillPhoto.h"
#include "app/desktop/OcclusionBuffer.h"
#include "app/desktop/PrimitiveMesh.h"
#include "app/desktop/ResolutionScale.h"
#include "app/desktop/SceneTarget.h"
#include "app/desktop/ScopeLens.h"
#include "app/desktop/ShadowFit.h"
#include "app/desktop/StaticBatches.h"
#include "kit/PersonFigure.h"
#include "kit/ScopeGlass.h"
#include "platform/media/Camera.h"
#include "platform/media/Light.h"
#include "platform/media/MeshRenderer.h"
#include "platform/media/ParticleSystem.h"

namespace scope {

namespace {

// Light is split at the corners into the sky's share and the sun's (before shadowing),
// and fog is worked out there too: the software rasteriser spends most of a frame in the
// fragment stage, so per pixel it only looks up the shadow map and, on patterned surfaces,
// works out the pattern. Faces of the primitives are flat or finely divided, so per-corner
// light reads the same; fog over a few metres of a face is near linear.
// Both stages are compiled twice: plain, and with PATTERNS defined for the patterned
// surfaces. The software rasteriser runs every branch of a fragment stage, taken or not,
// and every value handed to it costs work per pixel, so the plain surfaces that fill most of
// the screen get a program that carries only their colour, fogged, in two parts. With PAVING
// defined as well, the patterned program draws only paving's slabs.
// With BATCHED defined the corners come from the merged stationary scenery, already in the
// world with their object's colour and surface on each (see StaticBatches).
const char* kMeshVs = R"(#version 330 core
#ifdef BATCHED
layout(location = 0) in vec3 aPos;      // world
layout(location = 1) in vec3 aNormal;   // world, unit
layout(location = 2) in vec2 aCentre;   // the object's middle, world x and z
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iSurface;  // emission, pattern, seed, the object's foot
#else
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iSurface;  // emission, pattern, seed, unused
#endif
uniform mat4 uViewProj;
uniform mat4 uShadowProj;
uniform vec3 uCamPos;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec3 vShadow;  // place in the shadow map, 0..1 on each axis
#ifdef PATTERNS
out vec3 vSky;     // light from the sky reaching the surface
out vec3 vSun;     // sunlight, before the shadow
out vec3 vWall;    // metres: upright faces along the face from its middle and up from its foot;
                   // flat faces world x and z. Then how much of the colour the fog leaves.
flat out vec4 vAlbedo;
flat out vec4 vSurface;  // emission, pattern, seed, 1 on upright faces
#else
out vec4 vBase;    // what the sky, the glow and the fog give, and the alpha
out vec3 vSunLit;  // what the sun adds where it is not shadowed, fogged
#endif
void main() {
#ifdef BATCHED
    vec4 wp = vec4(aPos, 1.0);
    vec3 n = aNormal;
    float foot = iSurface.w;
    vec2 centre = aCentre;
#else
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 wp = m * vec4(aPos, 1.0);
    // Inverse-transpose of rotation x scale without a matrix inverse: each column over its
    // squared length.
    vec3 c0 = iM0.xyz, c1 = iM1.xyz, c2 = iM2.xyz;
    vec3 n = normalize(c0 * (aNormal.x / max(dot(c0, c0), 1e-12)) + c1 * (aNormal.y / max(dot(c1, c1), 1e-12)) +
                       c2 * (aNormal.z / max(dot(c2, c2), 1e-12)));
    float foot = iM3.y - 0.5 * length(c1);
    vec2 centre = iM3.xz;
#endif
    // Sky light from above, a little bounce from below.
    vec3 sky = uAmbient * (0.8 + 0.2 * n.y);
    vec3 sun = uLightColor * max(dot(n, -uLightDir), 0.0);
    vShadow = (uShadowProj * wp).xyz * 0.5 + 0.5;
    bool upright = abs(n.y) < 0.5;
    float fog = clamp(exp(-uFogDensity * length(wp.xyz - uCamPos)), 0.0, 1.0);
#ifdef PATTERNS
    vSky = sky;
    vSun = sun;
    vec2 along = vec2(n.z, -n.x) / max(length(n.xz), 1e-4);
    vWall.xy = upright ? vec2(dot(wp.xz - centre, along), wp.y - foot) : wp.xz;
    vWall.z = fog;
    vAlbedo = iColor;
    vSurface = vec4(iSurface.xyz, upright ? 1.0 : 0.0);
#else
    // Ambient occlusion, cheaply: upright faces darker towards their foot.
    float ao = upright ? 0.62 + 0.38 * clamp((wp.y - foot) * 0.45, 0.0, 1.0) : 1.0;
    vec3 albedo = iColor.rgb;
    vBase = vec4(mix(uFogColor, albedo * (sky * ao + iSurface.x), fog), iColor.a);
    vSunLit = albedo * sun * fog;
#endif
    gl_Position = uViewProj * wp;
}
)";

const char* kMeshFs = R"(#version 330 core
precision highp float;
precision highp sampler2DShadow;
in vec3 vShadow;
#ifdef PATTERNS
in vec3 vSky;
in vec3 vSun;
in vec3 vWall;
flat in vec4 vAlbedo;
flat in vec4 vSurface;
#else
in vec4 vBase;
in vec3 vSunLit;
#endif
uniform sampler2DShadow uShadowMap;
uniform vec3 uFogColor;
uniform vec3 uSkyColor;
uniform float uNight;  // 0 by day .. 1 at night
out vec4 outColor;

#ifdef PATTERNS
// A hash of a few products and fractions, no sine: the software rasteriser works a sine out
// as a long polynomial, and the walls ask for four hashes a pixel.
float hash(vec2 p) {
    vec3 q = fract(vec3(p.xyx) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}

// 1 inside [lo, hi] of a cell, 0 outside, edges softened over `w` (a pixel, in cells).
float inside(vec2 f, vec2 lo, vec2 hi, vec2 w) {
    vec2 a = smoothstep(lo - w, lo + w, f) * (1.0 - smoothstep(hi - w, hi + w, f));
    return a.x * a.y;
}

#endif

void main() {
#ifdef UNSHADOWED
    float sun = 1.0;
#else
    float sun = texture(uShadowMap, vShadow);
#endif
#ifndef PATTERNS
    outColor = vec4(vBase.rgb + vSunLit * sun, vBase.a);
#else
    vec3 albedo = vAlbedo.rgb;
    vec3 glow = albedo * vSurface.x;
    float pattern = vSurface.y;
    bool upright = vSurface.w > 0.5;
    // Ambient occlusion, cheaply: the foot of every wall is darker where it meets the ground.
    float ao = upright ? 0.62 + 0.38 * clamp(vWall.y * 0.45, 0.0, 1.0) : 1.0;
#ifdef PAVING
    {
        // Paving: slabs of 1.5 m with dark joints.
        vec2 g = vWall.xy / 1.5;
        vec2 w = fwidth(g);
        vec2 f = abs(fract(g) - 0.5);
        float joint = smoothstep(0.46 - max(w.x, w.y), 0.5, max(f.x, f.y)) * clamp(2.0 - 4.0 * max(w.x, w.y), 0.0, 1.0);
        albedo *= 1.0 - 0.25 * joint;
    }
#else
    if (pattern > 0.5 && pattern < 2.5) {
        if (upright) {
            // Walls: bays of windows on floors, the lowest floor a shop front.
            bool office = pattern > 1.5;
            vec2 bay = office ? vec2(1.8, 3.6) : vec2(2.6, 3.1);
            vec2 cell = vec2(vWall.x / bay.x + 0.5, vWall.y / bay.y);
            vec2 id = floor(cell), f = cell - id;
            vec2 w = fwidth(cell);
            float r = hash(id + vSurface.zz);
            bool shop = id.y < 0.5;
            vec2 lo = shop ? vec2(0.06, 0.06) : office ? vec2(0.05, 0.2) : vec2(0.25, 0.3);
            vec2 hi = shop ? vec2(0.94, 0.7) : office ? vec2(0.95, 0.93) : vec2(0.75, 0.82);
            float win = inside(f, lo, hi, w);
            // Where a cell is under a few pixels the grid would shimmer: fade to its average.
            vec2 span = hi - lo;
            float detail = clamp(2.2 - 4.0 * max(w.x, w.y), 0.0, 1.0);
            win = mix(span.x * span.y, win, detail);
            // A ledge at each floor, an awning over the shop in a colour of the building.
            float ledge = (1.0 - smoothstep(0.0, 0.06 + w.y, f.y)) * detail;
            vec3 wall = albedo * (1.0 - 0.3 * ledge);
            if (shop) {
                float awning = inside(f, vec2(0.02, 0.76), vec2(0.98, 0.92), w) * detail;
                vec3 canvas = vec3(0.35 + 0.5 * hash(vSurface.zz), 0.25 + 0.4 * hash(vSurface.zz + 3.1), 0.2 + 0.3 * r);
                wall = mix(wall, canvas, awning);
            }
            vec3 glass = mix(vec3(0.1, 0.13, 0.17), uSkyColor * 0.55, 0.25 + 0.5 * r);
            if (shop) glass = mix(vec3(0.28, 0.26, 0.22), vec3(0.55, 0.5, 0.4), r);
            // Panes lit from within: a few by day (reading as pale), most at night.
            float lit = step(1.0 - (0.12 + 0.55 * uNight), hash(id.yx + vSurface.zz * 1.7));
            vec3 lamp = vec3(1.0, 0.82, 0.55) * (0.15 + 0.95 * uNight) * lit;
            if (shop) lamp = vec3(1.0, 0.9, 0.7) * (0.1 + 1.2 * uNight);
            albedo = mix(wall, glass, win);
            glow += lamp * win;
        } else {
            albedo *= 0.62;  // the roof: tar and gravel
        }
    } else if (pattern > 2.5 && pattern < 3.5) {
        // Glass: the sky's colour on it, darker looking down.
        albedo = mix(albedo, uSkyColor * 0.7, upright ? 0.5 : 0.3);
        glow += uSkyColor * 0.06;
    }
#endif
    vec3 c = albedo * (vSky * ao + vSun * sun) + glow;
    outColor = vec4(mix(uFogColor, c, vWall.z), vAlbedo.a);
#endif
}
)";

// Only depth, from the sun; BATCHED for the merged scenery, whose corners are in the world.
const char* kShadowVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
#ifdef BATCHED
uniform mat4 uShadowProj;
void main() { gl_Position = uShadowProj * vec4(aPos, 1.0); }
#else
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
uniform mat4 uShadowProj;
void main() { gl_Position = uShadowProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0)); }
#endif
)";

const char* kShadowFs = R"(#version 330 core
precision highp float;
out vec4 outColor;
void main() { outColor = vec4(1.0); }
)";

// The sky's gradient is worked out at the corners of a grid of blocks across the screen and
// interpolated: the software rasteriser pays for every operation of a fragment stage on
// every pixel, and the gradient is smooth enough that blocks of 64 x 16 pixels stay within
// two or three steps of 8-bit colour of the exact curve (the most at the horizon's bend).
// So are the phases of the clouds' waves, which change slowly across a block (and fast only
// near the horizon, where the clouds thin out). Per pixel only the waves themselves and the
// sun's disc and glow.
const char* kSkyVs = R"(#version 330 core
layout(location = 0) in vec2 aNdc;
uniform vec3 uForward;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec2 uTan;  // tangent of the half field of view, horizontal and vertical
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform float uCloudShift;  // metres the clouds have drifted
out vec3 vColor;
out vec3 vRay;    // linear across the screen, so interpolating it is exact
out vec4 vWaves;  // the clouds' three wave phases, and how much cloud the height allows
void main() {
    vRay = uForward + uRight * (aNdc.x * uTan.x) + uUp * (aNdc.y * uTan.y);
    vec3 d = normalize(vRay);
    vColor = d.y >= 0.0 ? mix(uHorizon, uZenith, pow(d.y, 0.6)) : mix(uHorizon, uGround, min(1.0, -d.y * 6.0));
    // Clouds on a layer overhead: soft bands of two waves, thinning to the horizon.
    vec2 p = d.xz / (max(d.y, 0.0) + 0.12) * 1.6 + vec2(uCloudShift, 0.0);
    vWaves = vec4(p.x * 1.1 + sin(p.y * 0.7) * 1.8, p.y * 1.3 + sin(p.x * 0.6 + 1.3) * 1.6,
                  p.x * 2.9 - p.y * 2.3 + 0.7, smoothstep(0.0, 0.12, d.y));
    gl_Position = vec4(aNdc, 1.0, 1.0);  // on the far plane: only where nothing was drawn
}
)";

const char* kSkyFs = R"(#version 330 core
precision highp float;
in vec3 vColor;
in vec3 vRay;
in vec4 vWaves;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uCloudColor;
out vec4 outColor;
// A sine's shape from two parabolas, within 6 % of it: the software rasteriser works a sine out
// as a long polynomial, and soft cloud bands do not need one.
float wave(float x) {
    float t = fract(x * 0.15915494 + 0.5) * 2.0 - 1.0;
    return 4.0 * t * (1.0 - abs(t));
}
void main() {
    float n = wave(vWaves.x) * wave(vWaves.y) + 0.45 * wave(vWaves.z);
    vec3 c = mix(vColor, uCloudColor, smoothstep(0.35, 1.1, n) * vWaves.w * 0.85);
    float s = max(dot(normalize(vRay), uToSun), 0.0);
    float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s64 = s16 * s16 * s16 * s16;
    c += uSunColor * (smoothstep(0.9993, 0.9996, s) * 1.5 + s64 * 0.25 + s8 * 0.06);
    outColor = vec4(c, 1.0);
}
)";

// The 3D view onto the screen, read texel by texel (the software rasteriser's filtered
// lookups cost several times as much). At full size a pixel is blended with its neighbours
// where they differ sharply, which smooths the stair steps of edges and thin lines; scaled
// up (UPSCALE defined), four texels are blended by hand and the result sharpened against
// their average. Two programs, not a branch: the software rasteriser would run both sides.
// One triangle that covers the whole screen, made from the vertex number alone (no buffer):
// the upscale-and-filter pass and the scope mask both draw with it.
const char* kFullScreenVs = R"(#version 330 core
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kCompositeFs = R"(#version 330 core
precision highp float;
uniform sampler2D uScene;
uniform vec2 uScale;     // the scene's size over the window's, 2/3 .. 1
uniform float uSharpen;  // how much a scaled-up picture is sharpened
out vec4 outColor;
vec3 at(ivec2 q, ivec2 last) { return texelFetch(uScene, clamp(q, ivec2(0), last), 0).rgb; }
void main() {
    ivec2 last = textureSize(uScene, 0) - 1;
    const vec3 luma = vec3(0.3, 0.59, 0.11);
#ifndef UPSCALE
    {
        // Three texels, the pixel and its neighbours right and above: where they differ the
        // pixel takes some of their colour, a third of a pixel's blur along hard edges.
        ivec2 q = ivec2(gl_FragCoord.xy);
        vec3 c = at(q, last), e = at(q + ivec2(1, 0), last), n = at(q + ivec2(0, 1), last);
        float step = abs(dot(c - e, luma)) + abs(dot(c - n, luma));
        outColor = vec4(mix(c, (c + e + n) * (1.0 / 3.0), smoothstep(0.04, 0.2, step) * 0.75), 1.0);
    }
#else
    {
        vec2 p = gl_FragCoord.xy * uScale - 0.5;
        ivec2 i = ivec2(floor(p));
        vec2 f = p - floor(p);
        vec3 a = at(i, last), b = at(i + ivec2(1, 0), last), c = at(i + ivec2(0, 1), last), d = at(i + ivec2(1, 1), last);
        vec3 v = mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
        vec3 avg = (a + b + c + d) * 0.25;
        outColor = vec4(clamp(v + (v - avg) * uSharpen, 0.0, 1.0), 1.0);
    }
#endif
}
)";

// Markers over the world: a small arrow facing the screen, the same size in pixels at any
// distance, pointing down at the object's place; drawn over the view so it always reads.
const char* kMarkerVs = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;  // world position, size in pixels
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec2 uPixel;  // clip units a pixel, across and up
out vec2 vCorner;
flat out vec4 vColor;
void main() {
    vec4 c = uViewProj * vec4(iPosSize.xyz, 1.0);
    // The arrow's tip sits on the place, the arrow above it.
    c.xy += (aCorner + vec2(0.0, 0.5)) * iPosSize.w * uPixel * c.w;
    vCorner = aCorner * 2.0;
    vColor = iColor;
    gl_Position = c;
}
)";

const char* kMarkerFs = R"(#version 330 core
precision highp float;
in vec2 vCorner;
flat in vec4 vColor;
out vec4 outColor;
void main() {
    // A triangle with its tip at the bottom, inside where d < 0, with a light rim.
    vec2 p = vCorner;
    float d = max(p.y - 0.7, abs(p.x) - (p.y + 0.95) * 0.55);
    float aa = fwidth(d);
    float body = 1.0 - smoothstep(-aa, aa, d);
    float rim = smoothstep(-0.2 - aa, -0.2 + aa, d);
    outColor = vec4(mix(vColor.rgb, vec3(1.0), rim * 0.9), vColor.a * body);
}
)";

// Pools of lamp light on the ground at night: a disc under each street lamp, flat in the world,
// whose warm light is added to what is drawn there (a light that multiplied the frame's colour
// would keep the night's blue: the lamps' pools must read warm). The disc's falloff is worked
// out per pixel: one square and one product.
const char* kPoolVs = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;  // the disc's centre in the world, its radius in metres
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform float uNight;
out vec2 vCorner;
flat out vec3 vColor;
void main() {
    vec3 wp = iPosSize.xyz + vec3(aCorner.x, 0.0, aCorner.y) * (2.0 * iPosSize.w);
    vCorner = aCorner * 2.0;
    vColor = iColor.rgb * (iColor.a * uNight);
    gl_Position = uViewProj * vec4(wp, 1.0);
}
)";

const char* kPoolFs = R"(#version 330 core
precision highp float;
in vec2 vCorner;
flat in vec3 vColor;
out vec4 outColor;
void main() {
    float fall = max(1.0 - dot(vCorner, vCorner), 0.0);
    outColor = vec4(vColor * (fall * fall), 1.0);
}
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
    float pattern;  // Pattern, as a float for the vertex stage
    float seed;     // 0..100, picks window lights and awning colours
    float pad;
};

// The surface patterns the mesh shader draws, by MeshRenderer::material.
enum class Pattern : uint8_t { Plain, Residential, Office, Glass, Paving, Marker, LampLight };

bool patternOf(const std::string& name, Pattern& out) {
    static constexpr std::pair<std::string_view, Pattern> names[] = {
        {"", Pattern::Plain},        {"residential", Pattern::Residential}, {"office", Pattern::Office},
        {"glass", Pattern::Glass},   {"paving", Pattern::Paving},           {"marker", Pattern::Marker},
        {"lamplight", Pattern::LampLight}};
    for (auto& [n, p] : names)
        if (n == name) {
            out = p;
            return true;
        }
    return false;
}

// `source` with `#define name 1` after its version line.
std::string withDefine(std::string_view source, std::string_view name) {
    size_t line = source.find('\n') + 1;
    std::string s(source.substr(0, line));
    s.append("#define ").append(name).append(" 1\n").append(source.substr(line));
    return s;
}

// A steady number for an object from where it stands, so a building keeps its lit windows
// from frame to frame and run to run.
float seedOf(Vec3 p) {
    auto h = static_cast<uint32_t>(std::lround(p.x * 7.0f)) * 73856093u ^
             static_cast<uint32_t>(std::lround(p.y * 3.0f)) * 19349663u ^
             static_cast<uint32_t>(std::lround(p.z * 7.0f)) * 83492791u;
    return static_cast<float>(h % 10000u) / 100.0f;
}
static_assert(sizeof(Instance) == 24 * sizeof(float));

struct ParticleInstance {
    float posSize[4];
    float color[4];
};

struct MeshKind {
    GLuint vao = 0, vbo = 0, ibo = 0, instances = 0;
    GLsizei indexCount = 0;
    size_t capacity = 0;  // instances the buffer holds
    // By program (Program). Mirrored: opaque with a negative scale.
    std::array<std::vector<Instance>, 4> opaque, mirrored, transparent;
    Vec3 halfExtent;      // of the mesh around its origin, metres: what the view tests check
    // Planes and quads are drawn from one side only; their first triangle says which.
    bool oneSided = false;
    Vec3 face[3];
};

// Mirrored: opaque with a negative scale, which reverses the winding.
enum class Pass : uint8_t { Opaque, Mirrored, Transparent };

// The mesh programs: plain surfaces, patterned walls and glass, plain ones wholly outside the
// sun's square (the far city and the skyline), which skip the shadow lookup, and paving, a
// program of its own because pavements and squares fill much of a view from a roof and the
// software rasteriser would run the walls' windows on every one of their pixels.
enum class Program : uint8_t { Plain, Patterned, Unshadowed, Paving };
constexpr size_t kProgramCount = 4;

struct Candidate {
    Instance in;
    float key;  // squared distance from the camera, m^2
    PrimitiveKind kind;
    Pass pass;
    bool inView;  // may show in the camera's view
    Program program;
};

struct MarkerInstance {
    float posSize[4];  // world position, size in pixels
    float color[4];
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
// rim; within, the lens (the shown rifle's ScopeGlass): a slight tint of its glass and a
// vignette that darkens the picture towards the rim. One triangle covers the screen;
// gl_VertexID places its corners.
const char* kScopeFs = R"(#version 330 core
precision highp float;
uniform vec2 uSize;      // pixels
uniform float uRadius;   // pixels
uniform vec4 uTint;      // the glass's colour; alpha: its share of the picture at the middle
uniform vec2 uVignette;  // where the darkening begins (share of the radius); its share at the rim
out vec4 color;
void main() {
    float d = length(gl_FragCoord.xy - 0.5 * uSize);
    float outside = smoothstep(uRadius - 2.0, uRadius + 1.0, d);
    float rim = 1.0 - smoothstep(3.0, 9.0, abs(d - uRadius));
    float r = d / uRadius;
    float vignette = smoothstep(uVignette.x, 1.0, r);
    float lens = uTint.a + uVignette.y * vignette * vignette;
    vec3 glass = uTint.rgb * (1.0 - vignette);
    float dark = max(outside, rim);
    color = vec4(glass * (1.0 - dark), max(max(outside, 0.85 * rim), lens));
}
)";

void scissor(ScopeLens::Rect r) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.x, r.y, r.width, r.height);
}

// The sun's shadow map, texels on a side. Fitted to the view (see ShadowFit), 1024 texels
// give about 25 cm a texel from a rooftop and a few centimetres through the scope.
constexpr int kShadowTexels = 1024;

// Beyond this distance the small props of the merged scenery are left out, metres at a
// 60-degree field of view; narrower views (the scope) see them as far as they are as large.
constexpr float kSmallPropReach = 130;

// A person's height, metres, and the height on screen, pixels, below which a figure is
// drawn as its coarse body: at 720 pixels and a 60-degree view about 25 m away, where a
// hand is two pixels.
constexpr float kPersonHeight = 1.8f;
constexpr float kFigureDetailPixels = 56;
// Below this height on screen (beyond ~70 m at 720 pixels and 60 degrees) the coarse body
// loses its arms, a pixel wide there. Both heights are of the picture the 3D view is drawn
// at, which the dynamic resolution may make smaller than the window.
constexpr float kFigureDistantPixels = 16;

// Markers' size on screen, pixels at the 720-pixel height they were drawn for; they grow
// with the screen so they read the same on a phone.
constexpr float kMarkerPixels = 26;

// A run of the merged scenery's indices to draw, its layer, its program and how far its
// block is (squared metres).
struct SceneryRange {
    float key;
    uint32_t first, end;
    SceneryLayer layer = SceneryLayer::Standing;
    Program program = Program::Plain;
};

// The unit box around the world box [lo, hi], for the view tests.
Mat4 boxModel(Vec3 lo, Vec3 hi) { return Mat4::trs((lo + hi) * 0.5f, Quat::identity(), hi - lo); }

// Squared distance from `p` to the world box [lo, hi], m^2.
float sqrDistanceTo(Vec3 lo, Vec3 hi, Vec3 p) {
    Vec3 d{std::max({lo.x - p.x, 0.0f, p.x - hi.x}), std::max({lo.y - p.y, 0.0f, p.y - hi.y}),
           std::max({lo.z - p.z, 0.0f, p.z - hi.z})};
    return d.sqrLength();
}

}  // namespace

struct SceneRenderer::Impl {
    std::array<GlProgram, kProgramCount> mesh;  // by Program
    std::array<GlProgram, kProgramCount> batchedMesh;  // by Program, for the merged scenery
    GlProgram shadow, batchedShadow, sky, particle, scope, composite, upscale, marker, pool;
    // The stationary scenery merged by block (see StaticBatches), rebuilt when the set of
    // stationary meshes shown changes; the ranges of it this frame draws.
    bool batching = true;
    GLuint sceneryVao = 0, sceneryVertices = 0, sceneryIndices = 0;
    StaticScenery scenery;
    uint64_t scenerySignature = 0;
    std::vector<MeshRenderer*> stationary;
    std::vector<PrimitiveMesh> primitives;  // by PrimitiveKind, for merging
    std::vector<SceneryRange> sceneryDraws;  // layer by layer, nearest first
    std::vector<SceneryRange> sceneryCasters;
    std::vector<std::pair<float, const SceneryOccluder*>> occluders;
    std::array<MeshKind, kPrimitiveKindCount> kinds;
    GLuint skyVao = 0, skyBuffer = 0;
    size_t skyCapacity = 0;
    std::vector<float> skyQuads;       // two triangles a block, x and y in clip space
    std::vector<uint8_t> skyBlocks;    // per block: whether the sky may show in it
    GLuint particleVao = 0, particleCorners = 0, particleInstances = 0;
    size_t particleCapacity = 0;
    std::vector<ParticleInstance> particles;
    GLuint markerVao = 0, markerInstances = 0;
    size_t markerCapacity = 0;
    std::vector<MarkerInstance> markers;
    GLuint poolVao = 0, poolInstances = 0;
    size_t poolCapacity = 0;
    std::vector<MarkerInstance> pools;  // lamp light on the ground: centre, radius, colour and strength
    GLuint shadowFbo = 0, shadowTexture = 0;
    // The stationary scenery's depth from the sun, and the square and scenery it was drawn for.
    GLuint stillShadowFbo = 0, stillShadowTexture = 0;
    Mat4 stillShadowFit;
    uint64_t stillShadowSignature = 0;
    ShadowFit shadowFit;
    bool shadowsBlended = false;
    std::set<std::string> reportedMeshes, reportedMaterials;
    std::vector<Candidate> candidates;
    std::vector<const Transform*> figureHolders;  // this frame's figures' part holders, sorted
    std::vector<std::pair<Instance, PrimitiveKind>> coarse;
    std::array<std::vector<Instance>, kPrimitiveKindCount> casters, mirroredCasters;
    size_t next = 0;  // the first candidate nextOpaque() has not looked at
    OcclusionBuffer occlusion;
    ImpactPainter impacts;
    KillPhoto killPhoto;
    SceneTarget target;
    ResolutionScale resolution;
    bool timePasses = false;
    std::chrono::steady_clock::time_point lastFrame{};
    Stats stats;

    ~Impl() {
        for (MeshKind& k : kinds) {
            glDeleteVertexArrays(1, &k.vao);
            GLuint b[3] = {k.vbo, k.ibo, k.instances};
            glDeleteBuffers(3, b);
        }
        GLuint vaos[5] = {skyVao, particleVao, markerVao, poolVao, sceneryVao};
        glDeleteVertexArrays(5, vaos);
        GLuint b[7] = {particleCorners, particleInstances, skyBuffer, markerInstances, poolInstances, sceneryVertices, sceneryIndices};
        glDeleteBuffers(7, b);
        GLuint fbos[2] = {shadowFbo, stillShadowFbo}, textures[2] = {shadowTexture, stillShadowTexture};
        glDeleteFramebuffers(2, fbos);
        glDeleteTextures(2, textures);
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
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(offsetof(Instance, emission)));
        glVertexAttribDivisor(7, 1);
        glBindVertexArray(0);
    }

    void buildSceneryBuffers() {
        glGenVertexArrays(1, &sceneryVao);
        glGenBuffers(1, &sceneryVertices);
        glGenBuffers(1, &sceneryIndices);
        glBindVertexArray(sceneryVao);
        glBindBuffer(GL_ARRAY_BUFFER, sceneryVertices);
        auto attribute = [](GLuint at, GLint size, size_t offset) {
            glEnableVertexAttribArray(at);
            glVertexAttribPointer(at, size, GL_FLOAT, GL_FALSE, sizeof(SceneryVertex), reinterpret_cast<void*>(offset));
        };
        attribute(0, 3, offsetof(SceneryVertex, position));
        attribute(1, 3, offsetof(SceneryVertex, normal));
        attribute(2, 2, offsetof(SceneryVertex, centre));
        attribute(6, 4, offsetof(SceneryVertex, color));
        attribute(7, 4, offsetof(SceneryVertex, surface));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, sceneryIndices);
        glBindVertexArray(0);
    }

    // Merges the stationary meshes found this frame, placed as they stand now.
    void mergeScenery(Runtime& rt) {
        std::vector<SceneryPiece> pieces;
        pieces.reserve(stationary.size());
        for (MeshRenderer* r : stationary) {
            SceneryPiece p;
            if (!PrimitiveMesh::kindOf(r->mesh.name, p.kind) && reportedMeshes.insert(r->mesh.name).second)
                rt.log().Log("renderer: no built-in mesh \"" + r->mesh.name + "\"; drawing a box for it");
            Pattern pattern = Pattern::Plain;
            if (!patternOf(r->material, pattern) && reportedMaterials.insert(r->material).second)
                rt.log().Log("renderer: no material \"" + r->material + "\"; drawing it plain");
            const Transform& t = r->transform();
            p.model = Mat4::trs(t.position(), t.rotation(), t.lossyScale());
            p.color[0] = r->color.r;
            p.color[1] = r->color.g;
            p.color[2] = r->color.b;
            p.color[3] = 1;
            p.emission = std::clamp(r->emission, 0.0f, 4.0f);
            p.pattern = static_cast<float>(pattern);
            p.patterned = pattern != Pattern::Plain;
            p.paving = pattern == Pattern::Paving;
            p.seed = seedOf(t.position());
            p.casts = r->castShadows;
            pieces.push_back(p);
        }
        scenery = StaticScenery::build(pieces, primitives);
        glBindBuffer(GL_ARRAY_BUFFER, sceneryVertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scenery.vertices.size() * sizeof(SceneryVertex)),
                     scenery.vertices.data(), GL_STATIC_DRAW);
        glBindVertexArray(sceneryVao);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(scenery.indices.size() * sizeof(uint32_t)),
                     scenery.indices.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
    }

    // The merged blocks in the view and in the sun's square, nearest first; the large
    // stationary boxes in the view made the first occluders of the grid.
    void cullScenery(const Frustum& frustum, const Frustum& sunView, const CameraView& view) {
        sceneryDraws.clear();
        sceneryCasters.clear();
        occluders.clear();
        float tanHalf = std::tan(view.fieldOfView * kDegToRad * 0.5f);
        float reach = kSmallPropReach * std::tan(30 * kDegToRad) / std::max(tanHalf, 1e-3f);
        const Vec3 eye = view.position;
        const Vec3 unit{0.5f, 0.5f, 0.5f};
        for (const SceneryBatch& b : scenery.batches) {
            bool near = sqrDistanceTo(b.lo, b.hi, eye) < reach * reach;
            Vec3 lo = near ? b.lo : b.largeLo, hi = near ? b.hi : b.largeHi;
            uint32_t first = near ? b.first : b.largeCasters, end = near ? b.end : b.smallOthers;
            if (first == end) continue;
            Mat4 box = boxModel(lo, hi);
            bool sunSquare = sunView.mayShow(box, unit);
            if (sunSquare && b.largeOthers > first) sceneryCasters.push_back({0, first, b.largeOthers, b.layer});
            if (!frustum.mayShow(box, unit)) {
                stats.culled += 1;
                continue;
            }
            Program program = b.paving ? Program::Paving : b.patterned ? Program::Patterned
                              : sunSquare ? Program::Plain : Program::Unshadowed;
            sceneryDraws.push_back({sqrDistanceTo(lo, hi, eye), first, end, b.layer, program});
        }
        std::sort(sceneryDraws.begin(), sceneryDraws.end(), [](const SceneryRange& a, const SceneryRange& b) {
            return a.layer != b.layer ? a.layer < b.layer : a.key < b.key;
        });
        for (const SceneryOccluder& o : scenery.occluders)
            if (frustum.mayShow(o.model, unit)) occluders.push_back({(o.centre - eye).sqrLength(), &o});
        std::sort(occluders.begin(), occluders.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [key, o] : occluders) occlusion.admit(o->model, unit, true);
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

    // Particles and markers: a corner quad drawn once for each instance.
    void buildBillboards(GLuint& vao, GLuint& instances) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &instances);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, particleCorners);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, instances);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
        glVertexAttribDivisor(1, 1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
        glVertexAttribDivisor(2, 1);
        glBindVertexArray(0);
    }

    void buildParticles() {
        glGenBuffers(1, &particleCorners);
        const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
        glBindBuffer(GL_ARRAY_BUFFER, particleCorners);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        buildBillboards(particleVao, particleInstances);
        buildBillboards(markerVao, markerInstances);
        buildBillboards(poolVao, poolInstances);
    }

    // The shadow map's lookups: the four nearest comparisons blended, or the nearest alone.
    void filterShadows(bool blended) {
        if (blended == shadowsBlended) return;
        shadowsBlended = blended;
        GLint filter = blended ? GL_LINEAR : GL_NEAREST;
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    bool buildShadowMap(std::string& error) {
        return buildShadowMap(shadowTexture, shadowFbo, error) && buildShadowMap(stillShadowTexture, stillShadowFbo, error);
    }

    bool buildShadowMap(GLuint& texture, GLuint& fbo, std::string& error) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowTexels, kShadowTexels, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        // Compared in the lookup, one texel: the software rasteriser's blend of the four
        // nearest comparisons cost 2-3 ms of a 720p frame. The edges step by a texel (about
        // 25 cm from a rooftop) and the edge filter softens them; the square moves in whole
        // steps of texels, so they do not crawl as the view pans. Through the scope, where a
        // texel spans several pixels, the four are blended (see filterShadows).
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            error = "the shadow map's frame is incomplete (status " + std::to_string(status) + ")";
            return false;
        }
        return true;
    }

    static Instance instanceOf(const MeshRenderer& r, const Mat4& m, Pattern pattern) {
        Instance in{};
        std::copy(std::begin(m.m), std::end(m.m), in.model);
        in.color[0] = r.color.r;
        in.color[1] = r.color.g;
        in.color[2] = r.color.b;
        in.color[3] = std::min(r.color.a, 1.0f);
        in.emission = std::clamp(r.emission, 0.0f, 4.0f);
        in.pattern = static_cast<float>(pattern);
        in.seed = seedOf({m.m[12], m.m[13], m.m[14]});
        return in;
    }

    // One mesh of this frame: a shadow caster when it `casts` (opaque ones only), a
    // candidate for the view when it is `inView`.
    void add(const Instance& in, PrimitiveKind kind, bool inView, bool casts, bool inSunSquare, Vec3 eye) {
        const bool opaque = in.color[3] >= 1;
        const float* m = in.model;
        // The determinant's sign of the rotation-and-scale columns: negative mirrors.
        float det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[4] * (m[1] * m[10] - m[2] * m[9]) +
                    m[8] * (m[1] * m[6] - m[2] * m[5]);
        const bool mirrored = det < 0;
        if (casts && opaque) (mirrored ? mirroredCasters : casters)[static_cast<size_t>(kind)].push_back(in);
        if (!inView) {
            ++stats.culled;
            return;
        }
        Candidate c{};
        c.in = in;
        c.key = (Vec3{m[12], m[13], m[14]} - eye).sqrLength();
        c.kind = kind;
        c.pass = !opaque ? Pass::Transparent : mirrored ? Pass::Mirrored : Pass::Opaque;
        c.inView = true;
        auto pattern = static_cast<Pattern>(static_cast<int>(in.pattern));
        c.program = pattern == Pattern::Paving  ? Program::Paving
                    : pattern != Pattern::Plain ? Program::Patterned
                    : inSunSquare               ? Program::Plain
                                                : Program::Unshadowed;
        candidates.push_back(c);
    }

    // People (PersonFigure) are drawn as a whole: one test of the figure's bounds against
    // the view and the sun's square instead of one per part; shadows cast by a coarse body of
    // boxes (no one sees a hand's shadow; only a figure drawn in full casts its arms'); below
    // kFigureDetailPixels on screen the coarse body drawn in place of the sixteen parts, and
    // below kFigureDistantPixels without its arms, its worn pieces kept (a briefing's red cap
    // or briefcase must still pick a target out) in cheaper meshes. Each box is 12 triangles,
    // and the rasteriser's cost of a small figure is its triangles. Through the scope the
    // same person is larger on screen and gets the full figure back.
    void collectFigures(Runtime& rt, const CameraView& view, const Frustum& frustum, const Frustum& sunView, int height) {
        figureHolders.clear();
        const float tanHalf = std::max(std::tan(view.fieldOfView * kDegToRad * 0.5f), 1e-3f);
        const float pixelsPerMetreAtOne = static_cast<float>(height) * 0.5f / tanHalf;  // at 1 m
        for (PersonFigure* f : rt.FindObjectsOfType<PersonFigure>()) {
            GameObject* pelvis = f->partObject(BodyPart::Pelvis);
            Transform* holder = pelvis ? pelvis->transform().parent() : nullptr;
            if (!holder || !holder->gameObject().activeInHierarchy()) continue;
            figureHolders.push_back(holder);
            // A standing or lying body lies within 1.2 m of its hips.
            Vec3 centre = pelvis->transform().position();
            Mat4 bounds = Mat4::trs(centre, Quat::identity(), {2.4f, 2.4f, 2.4f});
            const Vec3 unit{0.5f, 0.5f, 0.5f};
            bool inView = frustum.mayShow(bounds, unit), inSunSquare = sunView.mayShow(bounds, unit);
            if (!inView && !inSunSquare) {
                stats.culled += static_cast<int>(holder->gameObject().children().size());
                continue;
            }
            float pixels = kPersonHeight * pixelsPerMetreAtOne / std::max((centre - view.position).length(), 0.1f);
            bool detailed = pixels >= kFigureDetailPixels;
            bool distant = pixels < kFigureDistantPixels;
            const size_t core = coarseBody(*f, coarse);
            for (size_t i = 0; i < coarse.size(); ++i) {
                // The arms are drawn down to kFigureDistantPixels and cast a shadow only
                // from a figure drawn in full.
                const bool arm = i >= core;
                add(coarse[i].first, coarse[i].second, inView && !detailed && !(arm && distant),
                    inSunSquare && (!arm || detailed), inSunSquare, view.position);
            }
            if (!inView) continue;
            for (GameObject* child : holder->gameObject().children()) {
                if (!child->activeSelf()) continue;
                auto* r = child->GetComponent<MeshRenderer>();
                if (!r || !r->isActiveAndEnabled() || r->color.a <= 0) continue;
                if (!detailed && isBodyPart(*f, *child)) continue;  // in the coarse body
                PrimitiveKind kind = PrimitiveKind::Box;
                if (!PrimitiveMesh::kindOf(r->mesh.name, kind) && reportedMeshes.insert(r->mesh.name).second)
                    rt.log().Log("renderer: no built-in mesh \"" + r->mesh.name + "\"; drawing a box for it");
                Vec3 position, scale;
                Quat rotation;
                r->transform().worldPlacement(position, rotation, scale);
                if (!detailed) kind = coarser(kind, scale);
                Mat4 m = Mat4::trs(position, rotation, scale);
                add(instanceOf(*r, m, Pattern::Plain), kind, true, false, inSunSquare, view.position);
            }
        }
        std::sort(figureHolders.begin(), figureHolders.end());
    }

    static bool isBodyPart(const PersonFigure& f, const GameObject& o) {
        for (int i = 0; i < kBodyPartCount; ++i)
            if (f.partObject(static_cast<BodyPart>(i)) == &o) return true;
        return false;
    }

    // A round piece of a person seen small (a head, a cap, a bun) drawn with fewer corners:
    // cylinders as the eight-sided rod (32 triangles, not 96), spheres and balls as boxes a
    // little smaller, the same bulk (12 triangles, not 80 or 720). Under kFigureDetailPixels
    // a head is at most seven pixels tall, and a ball's triangles cost the rasteriser as
    // much as the rest of the body's boxes together.
    static PrimitiveKind coarser(PrimitiveKind kind, Vec3& scale) {
        switch (kind) {
            case PrimitiveKind::Cylinder: return PrimitiveKind::Rod;
            case PrimitiveKind::Sphere:
            case PrimitiveKind::Ball: scale = scale * 0.82f; return PrimitiveKind::Box;
            default: return kind;
        }
    }

    // The figure as six boxes in the world: the head; the trunk from the hips' foot to the
    // top of the chest; each leg and arm from its joint to the ankle or wrist. Each is
    // coloured as the part it starts from. The arms come last, after as many boxes as it
    // returns: the head, trunk and legs are all a distant figure or a shadow needs.
    size_t coarseBody(const PersonFigure& f, std::vector<std::pair<Instance, PrimitiveKind>>& out) {
        out.clear();
        auto partOf = [&](BodyPart p) -> const MeshRenderer* {
            GameObject* o = f.partObject(p);
            auto* r = o ? o->GetComponent<MeshRenderer>() : nullptr;
            return r && r->isActiveAndEnabled() && r->color.a > 0 ? r : nullptr;
        };
        auto halfHeight = [&](const MeshRenderer& r) {
            PrimitiveKind k = PrimitiveKind::Box;
            PrimitiveMesh::kindOf(r.mesh.name, k);
            return kinds[static_cast<int>(k)].halfExtent.y;
        };
        // One box from the top of `upper` to the foot of `lower`, turned from `upper` so its
        // length runs between them, `width` of upper's thickness across.
        auto joined = [&](BodyPart upperPart, BodyPart lowerPart, float width) {
            const MeshRenderer* a = partOf(upperPart);
            const MeshRenderer* b = partOf(lowerPart);
            if (!a || !b) return;
            Vec3 pa, sa, pb, sb;
            Quat ra, rb;
            a->transform().worldPlacement(pa, ra, sa);
            b->transform().worldPlacement(pb, rb, sb);
            Vec3 top = pa + ra * Vec3{0, halfHeight(*a) * sa.y, 0};
            Vec3 bottom = pb - rb * Vec3{0, halfHeight(*b) * sb.y, 0};
            Vec3 along = top - bottom;
            float length = along.length();
            if (length < 1e-3f) return;
            Vec3 up = ra * Vec3::up(), dir = along * (1 / length);
            Vec3 axis = cross(up, dir);
            Quat turn = Quat{axis.x, axis.y, axis.z, 1 + dot(up, dir)}.normalized();
            // Rods are 1 m across like boxes: the width is the scale's.
            Mat4 m = Mat4::trs((top + bottom) * 0.5f, turn * ra, {sa.x * width, length, sa.z * width});
            out.push_back({instanceOf(*a, m, Pattern::Plain), PrimitiveKind::Box});
        };
        if (const MeshRenderer* head = partOf(BodyPart::Head)) {
            Vec3 position, scale;
            Quat rotation;
            head->transform().worldPlacement(position, rotation, scale);
            PrimitiveKind kind = PrimitiveKind::Box;
            PrimitiveMesh::kindOf(head->mesh.name, kind);
            kind = coarser(kind, scale);
            out.push_back({instanceOf(*head, Mat4::trs(position, rotation, scale), Pattern::Plain), kind});
        }
        joined(BodyPart::Torso, BodyPart::Pelvis, 1.0f);
        joined(BodyPart::ThighL, BodyPart::ShinL, 0.9f);
        joined(BodyPart::ThighR, BodyPart::ShinR, 0.9f);
        const size_t core = out.size();
        joined(BodyPart::UpperArmL, BodyPart::ForearmL, 0.9f);
        joined(BodyPart::UpperArmR, BodyPart::ForearmR, 0.9f);
        return core;
    }

    // The meshes in the view, nearest first, and the occlusion grid made ready for them;
    // the shadow casters in the sun's square; the markers.
    // `cullWith` is the view's projection, or a narrower one when only part of the screen shows.
    void collect(Runtime& rt, const CameraView& view, const Mat4& cullWith, int width, int height) {
        candidates.clear();
        markers.clear();
        pools.clear();
        for (auto& list : casters) list.clear();
        for (auto& list : mirroredCasters) list.clear();
        Frustum frustum = Frustum::fromViewProjection(cullWith);
        Frustum sunView = Frustum::fromViewProjection(shadowFit.viewProjection);
        float markerPixels = SceneRenderer::markerPixels(height);
        stationary.clear();
        // Which stationary meshes show, in scene order, and in which scene: when it changes
        // the scenery is merged again.
        uint64_t signature = 1469598103934665603ull ^ rt.sceneLoads();
        collectFigures(rt, view, frustum, sunView, height);
        for (MeshRenderer* r : rt.FindObjectsOfType<MeshRenderer>()) {
            if (!r->isActiveAndEnabled() || r->color.a <= 0) continue;
            if (const Transform* parent = r->transform().parent();
                parent && std::binary_search(figureHolders.begin(), figureHolders.end(), parent))
                continue;  // drawn with its figure
            if (batching && r->stationary && r->color.a >= 1 && r->material != "marker" && r->material != "lamplight") {
                stationary.push_back(r);
                signature = (signature ^ reinterpret_cast<uintptr_t>(r)) * 1099511628211ull;
                continue;
            }
            PrimitiveKind kind = PrimitiveKind::Box;
            if (!PrimitiveMesh::kindOf(r->mesh.name, kind) && reportedMeshes.insert(r->mesh.name).second)
                rt.log().Log("renderer: no built-in mesh \"" + r->mesh.name + "\"; drawing a box for it");
            Pattern pattern = Pattern::Plain;
            if (!patternOf(r->material, pattern) && reportedMaterials.insert(r->material).second)
                rt.log().Log("renderer: no material \"" + r->material + "\"; drawing it plain");
            const Transform& t = r->transform();
            if (pattern == Pattern::Marker) {
                Vec3 p = t.position();
                markers.push_back({{p.x, p.y, p.z, markerPixels}, {r->color.r, r->color.g, r->color.b, std::min(r->color.a, 1.0f)}});
                continue;
            }
            if (pattern == Pattern::LampLight) {
                // A disc of the object's width across; at emission 1 its middle adds 0.4 of
                // its colour.
                Vec3 p = t.position();
                float radius = 0.5f * std::fabs(t.lossyScale().x);
                Mat4 m = Mat4::trs(p, Quat::identity(), {2 * radius, 0.1f, 2 * radius});
                if (radius > 0 && frustum.mayShow(m, {0.5f, 0.5f, 0.5f}))
                    pools.push_back({{p.x, p.y, p.z, radius}, {r->color.r, r->color.g, r->color.b, 0.4f * std::clamp(r->emission, 0.0f, 1.0f)}});
                continue;
            }
            Mat4 m = Mat4::trs(t.position(), t.rotation(), t.lossyScale());
            const MeshKind& k = kinds[static_cast<int>(kind)];
            bool inSunSquare = sunView.mayShow(m, k.halfExtent);
            add(instanceOf(*r, m, pattern), kind, frustum.mayShow(m, k.halfExtent), r->castShadows && inSunSquare,
                inSunSquare, view.position);
        }
        // Near to far, so the depth test rejects hidden pixels before they are shaded and the
        // occlusion grid meets the near boxes before the ones they hide.
        std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.key < b.key; });
        occlusion.begin(view.viewProjection, width, height, view.nearClip, view.farClip, kOcclusionCell);
        next = 0;
        signature ^= stationary.size();
        if (signature != scenerySignature) {
            scenerySignature = signature;
            mergeScenery(rt);
        }
        cullScenery(frustum, sunView, view);
    }

    // Fills the kinds' opaque and mirrored lists with the next opaque candidates that may
    // show, up to `limit` of them; false once none are left.
    bool nextOpaque(Vec3 eye, size_t limit) {
        for (MeshKind& k : kinds)
            for (size_t v = 0; v < k.opaque.size(); ++v) {
                k.opaque[v].clear();
                k.mirrored[v].clear();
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
            (c.pass == Pass::Mirrored ? k.mirrored : k.opaque)[static_cast<size_t>(c.program)].push_back(c.in);
            ++taken;
        }
        return taken > 0;
    }

    // The see-through ones far to near, so they blend over each other in order; after all
    // the opaque ones, whose outlines may hide them.
    void gatherTransparent() {
        for (MeshKind& k : kinds)
            for (auto& list : k.transparent) list.clear();
        for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
            if (it->pass != Pass::Transparent) continue;
            MeshKind& k = kinds[static_cast<int>(it->kind)];
            if (occlusion.admit(modelOf(it->in), k.halfExtent, false))
                k.transparent[static_cast<size_t>(it->program)].push_back(it->in);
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

    // Per-pass timing for the benchmark's split: waits for the driver, so only when asked.
    double mark(std::chrono::steady_clock::time_point& since) {
        if (!timePasses) return 0;
        glFinish();
        auto now = std::chrono::steady_clock::now();
        double ms = std::chrono::duration<double, std::milli>(now - since).count();
        since = now;
        return ms;
    }
};

SceneRenderer::SceneRenderer() : impl_(std::make_unique<Impl>()) {}
SceneRenderer::~SceneRenderer() = default;

const SceneRenderer::Stats& SceneRenderer::stats() const { return impl_->stats; }
float SceneRenderer::markerPixels(int height) { return kMarkerPixels * std::max(1.0f, static_cast<float>(height) / 720.0f); }
KillPhoto& SceneRenderer::killPhoto() { return impl_->killPhoto; }

ResolutionScale& SceneRenderer::resolution() { return impl_->resolution; }
void SceneRenderer::timePasses(bool on) { impl_->timePasses = on; }
void SceneRenderer::mergeScenery(bool on) { impl_->batching = on; }

bool SceneRenderer::init(std::string& error) {
    Impl& d = *impl_;
    if (!d.mesh[0].build("mesh", kMeshVs, kMeshFs, error)) return false;
    const std::string vs = withDefine(kMeshVs, "PATTERNS"), fs = withDefine(kMeshFs, "PATTERNS");
    if (!d.mesh[1].build("patterned mesh", vs.c_str(), fs.c_str(), error)) return false;
    const std::string unshadowed = withDefine(kMeshFs, "UNSHADOWED");
    if (!d.mesh[2].build("unshadowed mesh", kMeshVs, unshadowed.c_str(), error)) return false;
    const std::string batchedVs = withDefine(kMeshVs, "BATCHED");
    if (!d.batchedMesh[0].build("merged scenery", batchedVs.c_str(), kMeshFs, error)) return false;
    const std::string batchedPatternVs = withDefine(vs, "BATCHED");
    if (!d.batchedMesh[1].build("patterned merged scenery", batchedPatternVs.c_str(), fs.c_str(), error)) return false;
    if (!d.batchedMesh[2].build("unshadowed merged scenery", batchedVs.c_str(), unshadowed.c_str(), error)) return false;
    const std::string pavingFs = withDefine(fs, "PAVING");
    if (!d.mesh[3].build("paving", vs.c_str(), pavingFs.c_str(), error)) return false;
    if (!d.batchedMesh[3].build("merged paving", batchedPatternVs.c_str(), pavingFs.c_str(), error)) return false;
    if (!d.shadow.build("shadow", kShadowVs, kShadowFs, error)) return false;
    const std::string batchedShadowVs = withDefine(kShadowVs, "BATCHED");
    if (!d.batchedShadow.build("merged scenery's shadow", batchedShadowVs.c_str(), kShadowFs, error)) return false;
    if (!d.sky.build("sky", kSkyVs, kSkyFs, error)) return false;
    if (!d.particle.build("particle", kParticleVs, kParticleFs, error)) return false;
    if (!d.scope.build("scope", kFullScreenVs, kScopeFs, error)) return false;
    if (!d.composite.build("composite", kFullScreenVs, kCompositeFs, error)) return false;
    const std::string upscaleFs = withDefine(kCompositeFs, "UPSCALE");
    if (!d.upscale.build("upscale", kFullScreenVs, upscaleFs.c_str(), error)) return false;
    if (!d.marker.build("marker", kMarkerVs, kMarkerFs, error)) return false;
    if (!d.pool.build("lamp light", kPoolVs, kPoolFs, error)) return false;
    for (int i = 0; i < kPrimitiveKindCount; ++i) {
        auto kind = static_cast<PrimitiveKind>(i);
        d.primitives.push_back(PrimitiveMesh::make(kind));
        d.buildKind(d.kinds[static_cast<size_t>(i)], kind, d.primitives.back());
    }
    d.buildSceneryBuffers();
    d.buildSky();
    d.buildParticles();
    if (!d.impacts.init(error) || !d.killPhoto.init(error)) return false;
    return d.buildShadowMap(error);
}

void SceneRenderer::render(Runtime& rt, const CameraView& view, int width, int height) {
    Impl& d = *impl_;
    d.stats = {};
    auto frameStart = std::chrono::steady_clock::now();
    if (d.lastFrame.time_since_epoch().count() != 0)
        d.resolution.frame(std::chrono::duration<float>(frameStart - d.lastFrame).count());
    d.lastFrame = frameStart;
    auto since = frameStart;
    GLint destination = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &destination);

    // The scene's sun, or a neutral noon sun when it has none; the last active one wins.
    Vec3 lightDir = Vec3{0.3f, -1, 0.45f}.normalized();
    Color lightColor{1, 0.96f, 0.88f, 1}, ambient{0.35f, 0.38f, 0.45f, 1}, fog{0.7f, 0.78f, 0.86f, 1};
    Color zenith = view.background;
    float intensity = 1, fogDensity = 0.002f, night = 0;
    for (Light* l : rt.FindObjectsOfType<Light>())
        if (l->isActiveAndEnabled()) {
            lightDir = l->transform().forward().normalized();
            lightColor = l->color;
            intensity = l->intensity;
            ambient = l->ambient;
            fog = l->fogColor;
            fogDensity = std::max(0.0f, l->fogDensity);
            zenith = l->skyColor.a > 0 ? l->skyColor : view.background;
            night = std::clamp(l->night, 0.0f, 1.0f);
        }

    // The 3D view's own size: the window's, or less when frames ran over their budget.
    float scale = d.resolution.scale();
    int w3 = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
    int h3 = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
    std::string error;
    bool offscreen = d.target.ensure(w3, h3, error);
    if (!offscreen) {
        if (d.reportedMaterials.insert("\n" + error).second) rt.log().Log("renderer: " + error + "; drawing straight to the screen");
        w3 = width;
        h3 = height;
    }
    d.stats.scale = offscreen ? static_cast<float>(w3) / static_cast<float>(width) : 1;

    float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    float tanY = std::tan(view.fieldOfView * kDegToRad * 0.5f);
    Vec3 f = view.forward(), r = view.right(), u = view.up();
    // Through the scope only the lens shows: the 3D view is drawn, culled and shadowed for the
    // lens's square alone, and its shadows are looked up through four blended texels (the
    // lens magnifies a texel to several pixels).
    const bool scoped = Camera::mainViewShown(rt) && view.fieldOfView <= kScopeFieldOfView;
    ScopeLens lens = scoped ? ScopeLens::of(width, height) : ScopeLens{};
    d.shadowFit = ShadowFit::fit(lightDir, view.position, f, tanY, aspect * lens.x / lens.y, kShadowTexels);
    d.filterShadows(scoped);
    Mat4 narrow;
    narrow.at(0, 0) = 1 / lens.x;
    narrow.at(1, 1) = 1 / lens.y;
    d.collect(rt, view, narrow * view.viewProjection, w3, h3);

    auto drawRange = [&](const SceneryRange& range) {
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(range.end - range.first), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<size_t>(range.first) * sizeof(uint32_t)));
        ++d.stats.drawCalls;
    };
    auto drawList = [&](MeshKind& k, const std::vector<Instance>& list) {
        if (list.empty()) return;
        // The passes share one buffer: each upload orphans the one before.
        uploadInstances(k.instances, k.capacity, list.data(), sizeof(Instance), list.size());
        glBindVertexArray(k.vao);
        glDrawElementsInstanced(GL_TRIANGLES, k.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(list.size()));
        ++d.stats.drawCalls;
    };

    // The sun's depth: back faces only (a closed box's lit side is never behind its own
    // depth, so no speckles), the outer ring of texels left at the far plane. The stationary
    // scenery's share is drawn into a map of its own, kept while the square, the sun and the
    // scenery stay; each frame starts from a copy of it and adds what moves.
    glViewport(0, 0, kShadowTexels, kShadowTexels);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glFrontFace(GL_CW);
    glPolygonOffset(1.0f, 2.0f);
    auto beginShadow = [&](GLuint fbo) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glEnable(GL_SCISSOR_TEST);
        glScissor(1, 1, kShadowTexels - 2, kShadowTexels - 2);
        glEnable(GL_POLYGON_OFFSET_FILL);
    };
    bool keepStill = d.stillShadowSignature == d.scenerySignature &&
                     std::equal(std::begin(d.stillShadowFit.m), std::end(d.stillShadowFit.m), std::begin(d.shadowFit.viewProjection.m));
    if (!keepStill) {
        beginShadow(d.stillShadowFbo);
        glClear(GL_DEPTH_BUFFER_BIT);
        d.batchedShadow.use();
        glUniformMatrix4fv(d.batchedShadow.uniform("uShadowProj"), 1, GL_FALSE, d.shadowFit.viewProjection.m);
        glBindVertexArray(d.sceneryVao);
        for (const SceneryRange& range : d.sceneryCasters) drawRange(range);
        d.stillShadowFit = d.shadowFit.viewProjection;
        d.stillShadowSignature = d.scenerySignature;
        d.stats.shadowRedrawn = true;
    }
    glDisable(GL_SCISSOR_TEST);
    if (d.sceneryCasters.empty()) {
        glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFbo);
        glClear(GL_DEPTH_BUFFER_BIT);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.stillShadowFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.shadowFbo);
        glBlitFramebuffer(0, 0, kShadowTexels, kShadowTexels, 0, 0, kShadowTexels, kShadowTexels, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    }
    beginShadow(d.shadowFbo);
    d.shadow.use();
    glUniformMatrix4fv(d.shadow.uniform("uShadowProj"), 1, GL_FALSE, d.shadowFit.viewProjection.m);
    for (size_t i = 0; i < d.kinds.size(); ++i) {
        drawList(d.kinds[i], d.casters[i]);
        d.stats.shadowCasters += static_cast<int>(d.casters[i].size());
    }
    glFrontFace(GL_CCW);
    for (size_t i = 0; i < d.kinds.size(); ++i) {
        drawList(d.kinds[i], d.mirroredCasters[i]);
        d.stats.shadowCasters += static_cast<int>(d.mirroredCasters[i].size());
    }
    glFrontFace(GL_CW);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SCISSOR_TEST);
    glCullFace(GL_BACK);
    glFlush();
    d.stats.shadowMs = d.mark(since);

    if (offscreen) d.target.bind();
    else glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(destination));
    glViewport(0, 0, w3, h3);
    if (scoped) scissor(lens.in(w3, h3));
    Color bg = view.background;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Meshes: opaque first, then see-through ones blended over them.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, d.shadowTexture);
    std::array<GlProgram*, 2 * kProgramCount> meshPrograms{};
    for (size_t i = 0; i < kProgramCount; ++i) {
        meshPrograms[i] = &d.mesh[i];
        meshPrograms[kProgramCount + i] = &d.batchedMesh[i];
    }
    for (GlProgram* p : meshPrograms) {
        GlProgram& program = *p;
        program.use();
        glUniform1i(program.uniform("uShadowMap"), 0);
        glUniformMatrix4fv(program.uniform("uViewProj"), 1, GL_FALSE, view.viewProjection.m);
        glUniformMatrix4fv(program.uniform("uShadowProj"), 1, GL_FALSE, d.shadowFit.viewProjection.m);
        glUniform3f(program.uniform("uCamPos"), view.position.x, view.position.y, view.position.z);
        glUniform3f(program.uniform("uLightDir"), lightDir.x, lightDir.y, lightDir.z);
        glUniform3f(program.uniform("uLightColor"), lightColor.r * intensity, lightColor.g * intensity,
                    lightColor.b * intensity);
        glUniform3f(program.uniform("uAmbient"), ambient.r, ambient.g, ambient.b);
        glUniform3f(program.uniform("uFogColor"), fog.r, fog.g, fog.b);
        glUniform3f(program.uniform("uSkyColor"), zenith.r, zenith.g, zenith.b);
        glUniform1f(program.uniform("uFogDensity"), fogDensity);
        glUniform1f(program.uniform("uNight"), night);
    }
    using Lists = std::array<std::vector<Instance>, kProgramCount>;
    auto drawPass = [&](Lists MeshKind::*which) {
        for (size_t v = 0; v < d.mesh.size(); ++v) {
            d.mesh[v].use();
            for (MeshKind& k : d.kinds) {
                drawList(k, (k.*which)[static_cast<size_t>(v)]);
                d.stats.instances += static_cast<int>((k.*which)[static_cast<size_t>(v)].size());
            }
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
    // The merged scenery, block by block, nearest first, the ground last.
    glBindVertexArray(d.sceneryVao);
    GlProgram* inUse = nullptr;
    for (const SceneryRange& range : d.sceneryDraws) {
        GlProgram& program = d.batchedMesh[static_cast<size_t>(range.program)];
        if (inUse != &program) {
            program.use();
            inUse = &program;
        }
        drawRange(range);
    }
    d.stats.sceneryBlocks = static_cast<int>(d.sceneryDraws.size());
    // Lamp light at night over everything opaque: only the ground's pixels near a lamp are
    // touched, and by day nothing is drawn.
    if (night > 0.01f && !d.pools.empty()) {
        glDisable(GL_CULL_FACE);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        d.pool.use();
        glUniformMatrix4fv(d.pool.uniform("uViewProj"), 1, GL_FALSE, view.viewProjection.m);
        glUniform1f(d.pool.uniform("uNight"), night);
        uploadInstances(d.poolInstances, d.poolCapacity, d.pools.data(), sizeof(MarkerInstance), d.pools.size());
        glBindVertexArray(d.poolVao);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(d.pools.size()));
        ++d.stats.drawCalls;
        d.stats.lampPools = static_cast<int>(d.pools.size());
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
    }
    glFlush();
    d.buildSkyQuads(w3, h3);
    if (!d.skyQuads.empty()) {
        glDisable(GL_CULL_FACE);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        d.sky.use();
        glUniform3f(d.sky.uniform("uForward"), f.x, f.y, f.z);
        glUniform3f(d.sky.uniform("uRight"), r.x, r.y, r.z);
        glUniform3f(d.sky.uniform("uUp"), u.x, u.y, u.z);
        glUniform2f(d.sky.uniform("uTan"), tanY * aspect, tanY);
        glUniform3f(d.sky.uniform("uZenith"), zenith.r, zenith.g, zenith.b);
        glUniform3f(d.sky.uniform("uHorizon"), fog.r, fog.g, fog.b);
        glUniform3f(d.sky.uniform("uGround"), fog.r * 0.55f + ambient.r * 0.2f, fog.g * 0.55f + ambient.g * 0.2f,
                    fog.b * 0.55f + ambient.b * 0.2f);
        glUniform3f(d.sky.uniform("uToSun"), -lightDir.x, -lightDir.y, -lightDir.z);
        glUniform3f(d.sky.uniform("uSunColor"), lightColor.r * intensity, lightColor.g * intensity * 0.95f,
                    lightColor.b * intensity * 0.85f);
        // Clouds lit by the sun by day, grey-blue at night.
        Vec3 cloud = lerp(Vec3{0.93f, 0.94f, 0.96f}, Vec3{0.16f, 0.18f, 0.24f}, night);
        glUniform3f(d.sky.uniform("uCloudColor"), std::min(1.0f, cloud.x * (0.6f + 0.4f * lightColor.r)),
                    std::min(1.0f, cloud.y * (0.6f + 0.4f * lightColor.g)), std::min(1.0f, cloud.z * (0.6f + 0.4f * lightColor.b)));
        // Drifting with game time, so a picture of a given frame is the same on every run.
        glUniform1f(d.sky.uniform("uCloudShift"), static_cast<float>(std::fmod(rt.time().unscaledTime * 0.01, 40.0)));
        uploadInstances(d.skyBuffer, d.skyCapacity, d.skyQuads.data(), 2 * sizeof(float), d.skyQuads.size() / 2);
        glBindVertexArray(d.skyVao);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(d.skyQuads.size() / 2));
        ++d.stats.drawCalls;
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
    }

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    d.gatherTransparent();
    drawPass(&MeshKind::transparent);
    d.stats.drawCalls += d.impacts.draw(rt, view);  // bullet holes and impact bursts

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
    glDisable(GL_BLEND);

    // Onto the screen at its own size; everything from here on is drawn at full resolution.
    if (offscreen) {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(destination));
        glViewport(0, 0, width, height);
        if (scoped) scissor(lens.in(width, height));
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        GlProgram& onto = w3 == width && h3 == height ? d.composite : d.upscale;
        onto.use();
        glBindTexture(GL_TEXTURE_2D, d.target.texture());
        glUniform1i(onto.uniform("uScene"), 0);
        glUniform2f(onto.uniform("uScale"), static_cast<float>(w3) / static_cast<float>(width),
                    static_cast<float>(h3) / static_cast<float>(height));
        glUniform1f(onto.uniform("uSharpen"), 0.6f);
        glBindVertexArray(d.skyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++d.stats.drawCalls;
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glViewport(0, 0, width, height);
    d.stats.drawCalls += d.killPhoto.afterScene(rt, view, width, height, d.impacts);  // the impact beat
    glDisable(GL_DEPTH_TEST);

    // Markers over the view, then the scope's mask over everything but the HUD.
    if (!d.markers.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        d.marker.use();
        glUniformMatrix4fv(d.marker.uniform("uViewProj"), 1, GL_FALSE, view.viewProjection.m);
        glUniform2f(d.marker.uniform("uPixel"), 2.0f / static_cast<float>(width), 2.0f / static_cast<float>(height));
        uploadInstances(d.markerInstances, d.markerCapacity, d.markers.data(), sizeof(MarkerInstance), d.markers.size());
        glBindVertexArray(d.markerVao);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(d.markers.size()));
        ++d.stats.drawCalls;
        d.stats.markers = static_cast<int>(d.markers.size());
    }

    // Through the scope: everything outside the lens goes dark, under the HUD.
    if (Camera::mainViewShown(rt) && view.fieldOfView <= kScopeFieldOfView) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        d.scope.use();
        glUniform2f(d.scope.uniform("uSize"), static_cast<float>(width), static_cast<float>(height));
        glUniform1f(d.scope.uniform("uRadius"), ScopeLens::radius(width, height));
        LensGlass lens = ScopeGlass::shown(rt);
        glUniform4f(d.scope.uniform("uTint"), lens.tint.r, lens.tint.g, lens.tint.b, lens.tint.a);
        glUniform2f(d.scope.uniform("uVignette"), lens.vignetteFrom, lens.vignette);
        glBindVertexArray(d.skyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++d.stats.drawCalls;
    }
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glBindVertexArray(0);
    // The sky and the rest start drawing while the UI is laid out.
    glFlush();
    d.stats.mainMs = d.mark(since);
}

}  // namespace scope
