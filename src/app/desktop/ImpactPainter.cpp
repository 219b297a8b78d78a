/*
 * Draws the marks left on surfaces and the particle bursts that an ImpactRecord holds for the
 * current game time. No particle is carried from frame to frame: burstParticles works out each one
 * afresh from the burst's seed and age, so the same burst at the same age gives the same picture.
 * draw gathers marks into holes_ and particles into particles_, then sends each list as one
 * instanced draw, marks first. drawBurst shows a single burst at an age the caller picks, using
 * the same particles_ list and drawParticles. init must have succeeded, with the OpenGL context
 * current, before either is called.
 */
#include "app/desktop/ImpactPainter.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace scope {

namespace {

// The quad lies in the surface's plane, lifted 4 mm off it. The helper axis changes when the
// normal is nearly vertical, since its cross product with the up axis would then be almost zero.
// Only the position is turned, not vUv, so the whole pattern turns with the quad. vUv runs from -1
// to 1, which puts r = 1 at the middle of each side.
const char* kHoleVs = R"(#version 330 core
layout(location = 0) in vec2 aCorner;       // -0.5 .. 0.5
layout(location = 1) in vec4 iPosSize;      // world centre, metres; width, metres
layout(location = 2) in vec4 iNormalAlpha;  // unit normal of the surface; opacity
layout(location = 3) in vec4 iKind;         // surface kind; seed 0..1
uniform mat4 uViewProj;
out vec2 vUv;
flat out vec2 vKind;
out float vAlpha;
void main() {
    vec3 n = normalize(iNormalAlpha.xyz);
    vec3 a = abs(n.y) < 0.95 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    vec3 t = normalize(cross(a, n));
    vec3 b = cross(n, t);
    // Turned by its seed, so holes side by side differ.
    float turn = iKind.y * 6.2831853;
    vec2 c = vec2(cos(turn) * aCorner.x - sin(turn) * aCorner.y, sin(turn) * aCorner.x + cos(turn) * aCorner.y);
    vec3 wp = iPosSize.xyz + n * 0.004 + (t * c.x + b * c.y) * iPosSize.w;
    vUv = aCorner * 2.0;
    vKind = iKind.xy;
    vAlpha = iNormalAlpha.w;
    gl_Position = uViewProj * vec4(wp, 1.0);
}
)";

// The kinds as SurfaceKind numbers them.
const char* kHoleFs = R"(#version 330 core
precision highp float;
in vec2 vUv;
flat in vec2 vKind;
in float vAlpha;
out vec4 outColor;
const int GLASS = 2, METAL = 3, WOOD = 4, GROUND = 5, SCORCH = 9;
float hash(float x) { return fract(sin(x * 91.345 + vKind.y * 47.13) * 43758.5453); }
void main() {
    float r = length(vUv);
    float ang = atan(vUv.y, vUv.x);
    // The edge is broken unevenly: each ninth of the way round has its own reach.
    float jag = hash(floor((ang + 3.14159265) / 6.2831853 * 9.0));
    int kind = int(vKind.x + 0.5);
    vec4 c;
    if (kind == SCORCH) {
        // A blast's burn: black soot at the middle thinning out to a ragged edge, streaked
        // outwards where the flash reached further.
        float streak = hash(floor((ang + 3.14159265) / 6.2831853 * 23.0) + 40.0);
        float reach = 0.55 + 0.3 * jag + 0.15 * streak;
        float soot = 1.0 - smoothstep(reach * 0.35, reach, r);
        c = vec4(mix(vec3(0.1, 0.08, 0.06), vec3(0.02, 0.02, 0.02), soot), 0.92 * soot);
    } else if (kind == GLASS) {
        float core = 1.0 - smoothstep(0.07, 0.1, r);
        float crack = 0.0;
        for (int i = 0; i < 7; ++i) {
            float a = hash(float(i) + 10.0) * 6.2831853;
            vec2 d = vec2(cos(a), sin(a));
            float along = dot(vUv, d);
            float across = abs(vUv.x * d.y - vUv.y * d.x);
            float reach = 0.5 + 0.5 * hash(float(i) + 20.0);
            float line = 1.0 - smoothstep(0.0, 0.008 + 0.012 * (1.0 - along), across);
            crack = max(crack, line * step(0.0, along) * (1.0 - smoothstep(reach * 0.8, reach, along)));
        }
        float ring = (1.0 - smoothstep(0.0, 0.012, abs(r - 0.3 - 0.06 * jag))) * step(0.45, jag);
        float frost = (1.0 - smoothstep(0.08, 0.2, r)) * 0.7;
        c = vec4(0.93, 0.96, 0.98, max(max(crack, ring) * 0.85, frost));
        c = mix(c, vec4(0.04, 0.05, 0.06, 0.9), core);
    } else {
        float rc = kind == METAL ? 0.3 : 0.26;
        float core = 1.0 - smoothstep(rc, rc + 0.05, r);
        float edge = (kind == WOOD ? 0.55 + 0.45 * jag : 0.55 + 0.3 * jag);
        float ring = 1.0 - smoothstep(edge - 0.06, edge, r);
        vec3 raw = kind == METAL ? vec3(0.85, 0.85, 0.88)
                 : kind == WOOD ? vec3(0.8, 0.62, 0.4)
                 : kind == GROUND ? vec3(0.2, 0.18, 0.15) : vec3(0.74, 0.72, 0.68);
        float rawAlpha = kind == METAL ? 0.95 * (1.0 - smoothstep(rc + 0.03, rc + 0.14, r)) : 0.8;
        // Soot around the hole, fading out to the quad's edge.
        vec4 soot = vec4(0.09, 0.08, 0.07, 0.4 * (1.0 - smoothstep(rc, 1.0, r)));
        c = mix(soot, vec4(raw, rawAlpha), ring * step(rc, r));
        c = mix(c, vec4(0.03, 0.03, 0.03, 0.95), core);
    }
    // Past the rim the alpha is 0 and blending leaves the pixel as it was.
    outColor = vec4(c.rgb, c.a * vAlpha * (1.0 - smoothstep(0.95, 1.0, r)));
}
)";

// A square that faces the camera, with a least size in pixels turned into metres by distance: at
// 0.001 metres per pixel and 100 m away, a chip is drawn at least 2.5 * 0.001 * 100 = 0.25 m wide.
// With iShape.y at 2.5, alpha is 0 up to 0.5 m from the eye, half at 1.5 m and whole from 2.5 m.
const char* kParticleVs = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec4 iShape;
uniform mat4 uViewProj;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
uniform vec3 uCamPos;
uniform float uMetresPerPixel;  // at one metre from the eye
out vec2 vCorner;
out vec4 vColor;
flat out float vShape;
void main() {
    // Never under a few pixels, however far: a shot's answer must read through the scope.
    float fewest = iShape.x < 0.5 ? 7.0 : iShape.x < 1.5 ? 2.5 : 4.0;
    float size = max(iPosSize.w, fewest * uMetresPerPixel * distance(iPosSize.xyz, uCamPos));
    vec3 wp = iPosSize.xyz + (uCamRight * aCorner.x + uCamUp * aCorner.y) * size;
    vCorner = aCorner * 2.0;
    vColor = iColor;
    // A blast's puffs thin out close to the eye (iShape.y metres: clear at a fifth of it, whole
    // at all of it), so a camera inside the fireball still sees what burns.
    if (iShape.y > 0.0) vColor.a *= clamp((distance(iPosSize.xyz, uCamPos) - 0.2 * iShape.y) / (0.8 * iShape.y), 0.0, 1.0);
    vShape = iShape.x;
    gl_Position = uViewProj * vec4(wp, 1.0);
}
)";

// The shape arrives as a float, so it is told apart by thresholds halfway between 0, 1 and 2. Each
// profile reaches zero alpha by r = 1, so the square's corners, at r = 1.41, never show.
const char* kParticleFs = R"(#version 330 core
precision highp float;
in vec2 vCorner;
in vec4 vColor;
flat in float vShape;
out vec4 outColor;
void main() {
    float r = length(vCorner);
    float a;
    vec3 c = vColor.rgb;
    if (vShape < 0.5) {
        a = pow(max(1.0 - r, 0.0), 1.5);             // a soft puff
    } else if (vShape < 1.5) {
        a = 1.0 - smoothstep(0.6, 0.9, r);           // a hard chip
    } else {
        a = 1.0 - smoothstep(0.35, 1.0, r);          // a spark: white-hot in the middle
        c = mix(c, vec3(1.0, 0.97, 0.85), 1.0 - smoothstep(0.0, 0.2, r));
    }
    outColor = vec4(c, vColor.a * a);
}
)";

// The hole shader's kind number for a blast's scorch, past the surface kinds.
constexpr float kScorchKind = 9;

// A steady number in [0, 1) for particle `i`'s property `k` of the burst with `seed`.
float rnd(uint32_t seed, uint32_t i, uint32_t k) {
    // Burst, particle and property are folded into one word, then mixed; unsigned overflow simply
    // wraps. The result must depend on these three alone: burstParticles asks again every frame,
    // and any other input would make particles jump about.
    uint32_t h = seed ^ (i * 0x9E3779B9u) ^ (k * 0x85EBCA6Bu);
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // Only the top 24 bits are kept, as many as a float holds exactly. The largest result is
    // 16777215 / 16777216, still below 1; converting all 32 bits could round up to 1.
    return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

// One stream of a burst: its particles leave the point along the normal, spread about it.
struct Stream {
    // Particles are numbered through all streams of a burst, so changing one count also changes
    // the random numbers of the streams after it.
    int count;
    // 0 is a soft puff, 1 a chip, 2 a spark. burstParticles also chooses the fade over life by it.
    float shape;          // as the fragment stage reads it
    // The end alpha is multiplied by a fade that reaches 0 at the end of life, so a particle
    // vanishes smoothly even when `to` is opaque.
    Color from, to;       // colour at birth and at the end of life
    float speedMin, speedMax;  // m/s
    float spread;         // 0 straight out along the normal .. 1 anywhere over the face
    float gravity;        // m/s^2 down
    // 0 is a case of its own in burstParticles, which would otherwise divide by it.
    float drag;           // 1/s: puffs slow quickly, chips not at all
    float rise;           // m/s up, warm air and dust drifting
    float sizeMin, sizeMax;    // metres at birth
    // With 2.2, a puff is 1 + 2.2 * 0.5 = 2.1 times its birth size after half a second.
    float grow;           // size gained per second, as a multiple of the birth size
    float lifeMin, lifeMax;    // game seconds
    // The tables fill this struct by position, so a new field belongs at the end with a default,
    // or every row shifts.
    float delayMin = 0, delayMax = 0;  // game seconds: each particle leaves this late
    float nearFade = 0;   // metres from the eye within which it thins out (0: never)
};

// An explosion, thrown up and out from its point: the flash, the fireball rolling up and
// darkening, the embers and debris flying, then the smoke that climbs and spreads long after.
const std::vector<Stream>& blastStreams() {
    // Rows are also the painting order, as particles are blended in the order they are appended:
    // the smoke, last, covers flash and fire. Together they make 111 particles. The last smoke can
    // go out 1.2 + 8 = 9.2 s after the blast, the longest delay plus the longest life.
    static const std::vector<Stream> all = {
        {3, 0, {1, 0.96f, 0.75f, 1}, {1, 0.7f, 0.3f, 0}, 0, 0.5f, 1, 0, 3, 0, 2.6f, 3.4f, 2, 0.12f, 0.2f, 0, 0, 2.5f},
        {34, 0, {1, 0.8f, 0.32f, 0.95f}, {0.45f, 0.1f, 0.03f, 0}, 2.5f, 7, 1, 0, 3.5f, 1.2f, 1, 1.7f, 1.4f, 0.9f, 1.7f, 0, 0.15f, 2.5f},
        {22, 2, {1, 0.75f, 0.3f, 1}, {1, 0.3f, 0.05f, 0.6f}, 4, 10, 0.9f, 4, 0.8f, 0, 0.05f, 0.09f, 0, 0.8f, 1.8f},
        {12, 1, {0.3f, 0.27f, 0.24f, 1}, {0.25f, 0.22f, 0.2f, 1}, 6, 12, 0.9f, 9.8f, 0.3f, 0, 0.02f, 0.05f, 0, 1, 1.6f, 0, 0, 3},
        {40, 0, {0.12f, 0.11f, 0.1f, 0.85f}, {0.4f, 0.39f, 0.38f, 0.85f}, 0.5f, 2, 1, 0, 1.5f, 0.9f, 1.2f, 1.8f, 0.5f, 4, 8, 0.35f, 1.2f, 2.5f},
    };
    return all;
}

// What each surface throws when struck.
struct Look {
    SurfaceKind kind;
    std::vector<Stream> streams;
};
const std::vector<Look>& looks() {
    // Concrete must stay first: burstParticles falls back to the first entry for a surface that
    // has no look of its own.
    static const std::vector<Look> all = {
        {SurfaceKind::Concrete,
         {{14, 0, {0.68f, 0.65f, 0.6f, 0.7f}, {0.74f, 0.72f, 0.68f, 0}, 0.8f, 2.4f, 0.7f, 0, 3, 0.15f, 0.2f, 0.34f, 2.2f, 0.9f, 1.5f},
          {12, 1, {0.45f, 0.43f, 0.4f, 1}, {0.45f, 0.43f, 0.4f, 0.8f}, 2.5f, 5.5f, 0.8f, 9.8f, 0, 0, 0.025f, 0.05f, 0, 0.45f, 0.8f}}},
        {SurfaceKind::Ground,
         {{12, 0, {0.48f, 0.42f, 0.32f, 0.75f}, {0.52f, 0.47f, 0.38f, 0}, 1, 2.8f, 0.5f, 0, 2.5f, 0.2f, 0.22f, 0.38f, 1.8f, 0.9f, 1.4f},
          {16, 1, {0.3f, 0.25f, 0.18f, 1}, {0.3f, 0.25f, 0.18f, 0.9f}, 3, 6, 0.5f, 9.8f, 0, 0, 0.03f, 0.06f, 0, 0.55f, 0.9f}}},
        {SurfaceKind::Metal,
         {{24, 2, {1, 0.82f, 0.4f, 1}, {1, 0.45f, 0.1f, 0.8f}, 2.5f, 7, 0.75f, 9.8f, 0, 0, 0.035f, 0.06f, 0, 0.3f, 0.65f},
          {4, 0, {0.5f, 0.5f, 0.52f, 0.45f}, {0.6f, 0.6f, 0.62f, 0}, 0.4f, 1, 0.5f, 0, 3, 0.2f, 0.12f, 0.2f, 2, 0.7f, 1}}},
        {SurfaceKind::Glass,
         {{22, 1, {0.85f, 0.94f, 0.98f, 1}, {0.75f, 0.88f, 0.95f, 0.7f}, 1.5f, 4.5f, 0.7f, 9.8f, 0, 0, 0.03f, 0.07f, 0, 0.6f, 1},
          {4, 0, {0.92f, 0.96f, 1, 0.4f}, {0.92f, 0.96f, 1, 0}, 0.4f, 1, 0.6f, 0, 3, 0.08f, 0.1f, 0.16f, 2, 0.5f, 0.8f}}},
        {SurfaceKind::Wood,
         {{16, 1, {0.76f, 0.58f, 0.35f, 1}, {0.64f, 0.48f, 0.29f, 0.85f}, 2.5f, 5.5f, 0.7f, 9.8f, 0, 0, 0.03f, 0.06f, 0, 0.5f, 0.85f},
          {6, 0, {0.82f, 0.72f, 0.54f, 0.6f}, {0.86f, 0.79f, 0.63f, 0}, 0.5f, 1.5f, 0.6f, 0, 3, 0.1f, 0.16f, 0.28f, 2, 0.7f, 1.1f}}},
        {SurfaceKind::Body,
         // The mist spreads past the hit marker over it: a hit that does not kill shows it landed.
         {{26, 0, {0.74f, 0.05f, 0.04f, 0.85f}, {0.5f, 0.02f, 0.02f, 0}, 0.8f, 2.6f, 0.8f, 1.5f, 3, 0, 0.16f, 0.3f, 2, 0.7f, 1.2f},
          {14, 1, {0.5f, 0.02f, 0.02f, 1}, {0.38f, 0.01f, 0.01f, 0.9f}, 2, 4.5f, 0.7f, 9.8f, 0, 0, 0.02f, 0.035f, 0, 0.4f, 0.7f}}},
    };
    return all;
}

// Blends all four channels, alpha included. t is not clamped; burstParticles passes age / life,
// which is at least 0 and below 1.
Color lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Expects a unit normal. Near the vertical it crosses with the right axis instead, because up and
// n would be almost parallel and their product too short to normalise.
Vec3 anyPerpendicular(Vec3 n) {
    Vec3 a = std::abs(n.y) < 0.95f ? Vec3::up() : Vec3::right();
    return cross(a, n).normalized();
}

void upload(GLuint buffer, size_t& capacity, const void* data, size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Grows at least twofold, so a slowly rising count does not enlarge the buffer every frame:
    // from 4800 bytes, a need of 5000 gives 9600, while a need of 20000 gives just that.
    if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
    // Fresh storage is asked for on every upload, even at the same size, so the driver need not
    // wait for earlier draws still reading the old contents. The vertex arrays refer to the buffer
    // by name and stay valid.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace

// The context must still be current here. OpenGL ignores the name 0 in these deletes.
ImpactPainter::~ImpactPainter() {
    GLuint vaos[2] = {holeVao_, particleVao_};
    glDeleteVertexArrays(2, vaos);
    GLuint buffers[3] = {corners_, holeBuffer_, particleBuffer_};
    glDeleteBuffers(3, buffers);
}

// When a program fails to build, this returns before any buffer or vertex array is made, with the
// reason in `error`.
bool ImpactPainter::init(std::string& error) {
    if (!holeProgram_.build("bullet hole", kHoleVs, kHoleFs, error)) return false;
    if (!particleProgram_.build("impact burst", kParticleVs, kParticleFs, error)) return false;
    glGenBuffers(1, &corners_);
    // Triangle strip order: lower left, lower right, upper left, upper right.
    const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glBindBuffer(GL_ARRAY_BUFFER, corners_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    // Both draw a corner quad once for each instance of three vec4s.
    auto build = [this](GLuint& vao, GLuint& buffer) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &buffer);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, corners_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        // An attribute takes whichever buffer is bound when its pointer is set, so the instance
        // buffer is bound only after attribute 0 has taken the corners.
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        for (GLuint i = 1; i <= 3; ++i) {
            glEnableVertexAttribArray(i);
            // Offsets 0, 16 and 32 bytes in a stride of 48. The floats pushed in draw and the
            // layout of Particle must both match this.
            glVertexAttribPointer(i, 4, GL_FLOAT, GL_FALSE, 12 * sizeof(float),
                                  reinterpret_cast<void*>(static_cast<size_t>(i - 1) * 4 * sizeof(float)));
            // Steps once per instance. Attribute 0 keeps the default of 0 and steps once per
            // corner.
            glVertexAttribDivisor(i, 1);
        }
        glBindVertexArray(0);
    };
    build(holeVao_, holeBuffer_);
    build(particleVao_, particleBuffer_);
    return true;
}

// Appends to `out` without clearing it, so draw can gather many bursts into one list.
void ImpactPainter::burstParticles(const ImpactRecord::Burst& b, float burstAge, std::vector<Particle>& out) {
    if (burstAge < 0) return;
    auto look = std::find_if(looks().begin(), looks().end(), [&](const Look& l) { return l.kind == b.surface; });
    if (look == looks().end()) look = looks().begin();
    const std::vector<Stream>& streams = b.blast ? blastStreams() : look->streams;
    // A normal of no length cannot be normalised; such a burst goes straight up.
    Vec3 n = b.normal.sqrLength() > 1e-8f ? b.normal.normalized() : Vec3::up();
    Vec3 t = anyPerpendicular(n), bt = cross(n, t);
    uint32_t i = 0;
    for (const Stream& s : streams) {
        // i goes up in the loop header, so particles skipped below still use up their number.
        // Otherwise the rest would change course whenever one was born or died.
        for (int k = 0; k < s.count; ++k, ++i) {
            // From here on age counts from this particle's own start, not the burst's.
            float age = burstAge - (s.delayMin + (s.delayMax - s.delayMin) * rnd(b.seed, i, 5));
            if (age < 0) continue;
            float life = s.lifeMin + (s.lifeMax - s.lifeMin) * rnd(b.seed, i, 0);
            if (age >= life) continue;
            // Out along the normal, leaning a random way over the face.
            float turn = rnd(b.seed, i, 1) * 6.2831853f, lean = s.spread * std::sqrt(rnd(b.seed, i, 2));
            // The square root in lean spreads particles evenly over a disc: a quarter of them fall
            // within half its radius, which is a quarter of its area. With spread 1 the lean
            // reaches 1.6 sideways for 1 outward, about 58 degrees.
            Vec3 dir = (n + (t * std::cos(turn) + bt * std::sin(turn)) * (lean * 1.6f)).normalized();
            float speed = s.speedMin + (s.speedMax - s.speedMin) * rnd(b.seed, i, 3);
            // Distance covered per unit of starting speed while drag slows it exponentially. At
            // 2.4 m/s with drag 3, half a second gives 2.4 * 0.259 = 0.62 m instead of 1.2 m, and
            // the path never exceeds 2.4 / 3 = 0.8 m.
            float travelled = s.drag > 0 ? (1 - std::exp(-s.drag * age)) / s.drag : age;
            // Starts 1 cm off the surface. Rise and gravity act along the world's vertical
            // whatever the normal, and drag does not slow them.
            Vec3 p = b.point + n * 0.01f + dir * (speed * travelled) + Vec3::up() * (s.rise * age - 0.5f * s.gravity * age * age);
            float size = (s.sizeMin + (s.sizeMax - s.sizeMin) * rnd(b.seed, i, 4)) * (1 + s.grow * age);
            float k01 = age / life;
            Color c = lerp(s.from, s.to, k01);
            // Puffs thin out early, chips and sparks late: at half of life a puff keeps 0.25 of
            // its alpha, the others 0.75.
            float fade = s.shape == 0 ? (1 - k01) * (1 - k01) : 1 - k01 * k01;
            out.push_back({{p.x, p.y, p.z, size}, {c.r, c.g, c.b, c.a * fade}, {s.shape, s.nearFade, 0, 0}});
        }
    }
}

// Returns the number of draw calls, 0 to 2. Blending is left on and depth writes off, so a pass
// that follows must set the state it needs.
int ImpactPainter::draw(Runtime& rt, const CameraView& view) {
    ImpactRecord* record = ImpactRecord::find(rt);
    if (!record) return 0;
    double now = rt.time().time;
    int calls = 0;
    holes_.clear();
    const auto& holes = record->holes();
    for (size_t i = 0; i < holes.size(); ++i) {
        const ImpactRecord::Hole& h = holes[i];
        ImpactRecord::Placed at = record->place(h, now);
        if (at.alpha <= 0) continue;
        // Brings the seed into the shader's 0..1 range: 1234 becomes 0.234.
        float seed = static_cast<float>(h.seed % 1000u) / 1000.0f;
        holes_.insert(holes_.end(), {at.point.x, at.point.y, at.point.z, h.width, at.normal.x, at.normal.y,
                                     at.normal.z, at.alpha, h.scorch ? kScorchKind : static_cast<float>(h.surface), seed, 0, 0});
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Marks and particles are see-through, so they must not write depth, or one would cut away
    // others drawn later behind it.
    glDepthMask(GL_FALSE);
    if (!holes_.empty()) {
        // Drawn onto their walls: nudged towards the eye in depth so the wall never wins.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1, -2);
        glDisable(GL_CULL_FACE);
        holeProgram_.use();
        glUniformMatrix4fv(holeProgram_.uniform("uViewProj"), 1, GL_FALSE, view.viewProjection.m);
        upload(holeBuffer_, holeCapacity_, holes_.data(), holes_.size() * sizeof(float));
        glBindVertexArray(holeVao_);
        // Twelve floats make one mark.
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(holes_.size() / 12));
        // The offset is meant for the marks alone and must be off before the particles are drawn.
        glDisable(GL_POLYGON_OFFSET_FILL);
        ++calls;
    }
    particles_.clear();
    // The subtraction is done in double and only the small age is narrowed: at 100000 s a float
    // moves in steps of 1/128 s, which would make the motion jerk.
    for (const ImpactRecord::Burst& b : record->bursts(now)) burstParticles(b, static_cast<float>(now - b.born), particles_);
    calls += drawParticles(view, true);
    return calls;
}

// Needs no record and ignores the game clock. Drawn without the depth test, the burst shows over
// whatever is already in the frame.
int ImpactPainter::drawBurst(const ImpactRecord::Burst& burst, float age, const CameraView& view) {
    particles_.clear();
    burstParticles(burst, age, particles_);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return drawParticles(view, false);
}

// An empty list returns 0 and touches no OpenGL state.
int ImpactPainter::drawParticles(const CameraView& view, bool depthTested) {
    if (particles_.empty()) return 0;
    // With depthTested true the caller's depth setting is used as it stands; with false the test
    // stays off for whatever is drawn next.
    if (!depthTested) glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    particleProgram_.use();
    Vec3 r = view.right(), u = view.up();
    glUniformMatrix4fv(particleProgram_.uniform("uViewProj"), 1, GL_FALSE, view.viewProjection.m);
    glUniform3f(particleProgram_.uniform("uCamRight"), r.x, r.y, r.z);
    glUniform3f(particleProgram_.uniform("uCamUp"), u.x, u.y, u.z);
    glUniform3f(particleProgram_.uniform("uCamPos"), view.position.x, view.position.y, view.position.z);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    float tanY = std::tan(view.fieldOfView * kDegToRad * 0.5f);
    // The view's height in metres at one metre from the eye, divided by its height in pixels: 60
    // degrees over 1080 pixels gives 2 * 0.577 / 1080, about 0.00107. A scope's narrower angle
    // makes it smaller, so the least size stays the same in pixels. The max guards against a
    // viewport of zero height.
    glUniform1f(particleProgram_.uniform("uMetresPerPixel"), 2 * tanY / static_cast<float>(std::max(viewport[3], 1)));
    upload(particleBuffer_, particleCapacity_, particles_.data(), particles_.size() * sizeof(Particle));
    glBindVertexArray(particleVao_);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(particles_.size()));
    glBindVertexArray(0);
    return 1;
}

}  // namespace scope
