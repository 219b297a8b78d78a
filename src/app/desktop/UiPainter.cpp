/*
 * Collects rectangles, glyphs and pictures as instance records and draws each run of them with one
 * instanced call. The drawing calls test their input, pick a fragment program and, where one is
 * sampled, a texture, then append quads; changing either first draws what is waiting, so
 * submission order is also stacking order. init() must succeed before the first frame, and drawing
 * belongs between begin(), which sets the GL state and uniforms, and end(), which draws the last
 * run. Tap areas are gathered alongside and last until the next begin().
 */
#include "app/desktop/UiPainter.h"

#include <epoxy/gl.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/desktop/GlProgram.h"
#include "app/desktop/TextLayout.h"
#include "app/desktop/Utf8.h"

namespace scope {

namespace {

// There is no vertex buffer for the corners: vertex ids 0 to 3 give (0,0), (1,0), (0,1) and (1,1),
// the order a triangle strip needs. Pixel 0 maps to -1 and pixel uScreen to +1 with no flip, so y
// grows upwards.
const char* kUiVs = R"(#version 330 core
layout(location = 0) in vec4 iRect;    // x, y, w, h in pixels
layout(location = 1) in vec4 iColor;
layout(location = 2) in vec4 iParams;  // corner radius, kind, fill method, fill amount or outline width
layout(location = 3) in vec4 iUv;      // left, bottom, right, top
uniform vec2 uScreen;
out vec2 vLocal;
out vec2 vSize;
out vec4 vColor;
flat out vec4 vParams;
out vec2 vUv;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    vLocal = corner * iRect.zw;
    vSize = iRect.zw;
    vColor = iColor;
    vParams = iParams;
    vUv = mix(iUv.xy, iUv.zw, corner);
    vec2 p = iRect.xy + vLocal;
    gl_Position = vec4(p / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// One fragment stage per kind of quad, made from one text: the software rasteriser runs
// every branch of a shader for every pixel, so a single stage that could draw glyphs,
// outlines and radial fills paid for a texture read, two distance fields and an arctangent
// on each pixel of every panel. Past a shape's edge the alpha is 0 rather than discarded:
// blending then leaves the pixel as it was.
const char* kUiFsBody = R"(
in vec2 vLocal;
in vec2 vSize;
in vec4 vColor;
flat in vec4 vParams;
in vec2 vUv;
uniform sampler2D uAtlas;
out vec4 outColor;
float roundedBox(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - halfSize + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
#if KIND == 1  // glyph
    outColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
#else
    vec2 halfSize = vSize * 0.5;
    vec2 p = vLocal - halfSize;
    float r = clamp(vParams.x, 0.0, min(halfSize.x, halfSize.y));
    float a = clamp(0.5 - roundedBox(p, halfSize, r), 0.0, 1.0);
#if KIND == 2  // outline
    float t = vParams.w;
    a *= clamp(0.5 + roundedBox(p, max(halfSize - t, vec2(0.0)), max(r - t, 0.0)), 0.0, 1.0);
#elif KIND == 3  // radial fill, clockwise from twelve o'clock
    float ang = atan(p.x, p.y);
    if (ang < 0.0) ang += 6.28318530718;
    if (ang > vParams.w * 6.28318530718) a = 0.0;
#elif KIND == 4  // a picture of its own texture, in the rounded rectangle
    outColor = vec4(texture(uAtlas, vUv).rgb * vColor.rgb, vColor.a * a);
    return;
#else  // plain, or filled left to right or bottom to top
    int fill = int(vParams.z + 0.5);
    if (fill == 1 && vLocal.x > vParams.w * vSize.x) a = 0.0;
    if (fill == 2 && vLocal.y > vParams.w * vSize.y) a = 0.0;
#endif
    outColor = vec4(vColor.rgb, vColor.a * a);
#endif
}
)";

// The kinds of quad, as KIND in the fragment stage and as the mode the quad carries.
enum QuadKind { kShape = 0, kGlyph = 1, kOutline = 2, kRadial = 3, kPicture = 4, kQuadKinds = 5 };

// One instance as the GPU reads it: four groups of four floats, in the order of attribute
// locations 0 to 3 in the vertex stage. init() computes its offsets from this layout, so a
// reordered or added field must be matched there and in the shader.
struct Quad {
    float rect[4];
    float color[4];
    float params[4];
    float uv[4];
};

}  // namespace

// GL objects and the batch being built. The waiting quads all belong to the current `kind` and
// `boundTexture`, which is why both setters flush before they change anything.
struct UiPainter::Impl {
    GlProgram programs[kQuadKinds];
    int kind = -1;  // of the quads waiting in `quads`
    GLuint vao = 0, buffer = 0;
    size_t capacity = 0;
    // Indexed by the face number the font gives, so the upload order in init() must stay that of
    // faces().
    std::vector<GLuint> textures;  // one per atlas face
    const FontAtlas* font = nullptr;
    std::vector<Quad> quads;
    GLuint boundTexture = 0;

    // Needs the GL context still current. Names that are still 0 are ignored by GL, and textures
    // handed to setPicture() are not deleted here: they remain the caller's.
    ~Impl() {
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &buffer);
        if (!textures.empty()) glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    }

    void flush() {
        if (quads.empty()) return;
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        // Grows at least twofold: with room for 100, a batch of 101 makes room for 200. Capacity
        // never shrinks, so a steady frame soon stops growing it.
        if (quads.size() > capacity) capacity = std::max(quads.size(), capacity * 2);
        // Fresh storage is asked for at each flush, so the driver need not wait for earlier draws
        // that still read the old contents.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * sizeof(Quad)), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(quads.size() * sizeof(Quad)), quads.data());
        glBindVertexArray(vao);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(quads.size()));
        quads.clear();
    }

    // Quads of another kind go in their own draw, with their own fragment stage.
    void useKind(int k) {
        if (k == kind) return;
        // The flush has to precede use(), or the waiting quads would be drawn by the new kind's
        // program.
        flush();
        programs[k].use();
        kind = k;
    }

    void useTexture(GLuint t) {
        if (t == boundTexture) return;
        flush();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, t);
        boundTexture = t;
    }
};

UiPainter::UiPainter() : impl_(std::make_unique<Impl>()) {}
UiPainter::~UiPainter() = default;

// Compiles one program per kind before any buffer or texture is created, so a failed build returns
// with none of those made. A null `font` is accepted: shapes and pictures still draw, and text()
// returns early.
bool UiPainter::init(const FontAtlas* font, std::string& error) {
    Impl& d = *impl_;
    for (int k = 0; k < kQuadKinds; ++k) {
        // GLSL wants #version ahead of everything else, so the KIND define is put between it and
        // the shared body.
        std::string fs = "#version 330 core\n#define KIND " + std::to_string(k) + "\n" + kUiFsBody;
        if (!d.programs[k].build("ui", kUiVs, fs.c_str(), error)) return false;
    }
    glGenVertexArrays(1, &d.vao);
    glGenBuffers(1, &d.buffer);
    glBindVertexArray(d.vao);
    glBindBuffer(GL_ARRAY_BUFFER, d.buffer);
    for (int i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(i);
        // The stride is a whole Quad and attribute i starts 16 * i bytes in; uv, the fourth,
        // starts at byte 48.
        glVertexAttribPointer(i, 4, GL_FLOAT, GL_FALSE, sizeof(Quad), reinterpret_cast<void*>(sizeof(float) * 4 * i));
        // A divisor of 1 steps the attribute once per instance, so all four corners see the same
        // quad.
        glVertexAttribDivisor(i, 1);
    }
    glBindVertexArray(0);
    d.font = font;
    if (font) {
        // Atlas rows are tightly packed single bytes. With GL's default alignment of 4, a width
        // that is not a multiple of 4 would be read with padding that isn't there and come out
        // slanted. The default is put back after the uploads.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (const FontAtlas::Face& f : font->faces()) {
            GLuint t = 0;
            glGenTextures(1, &t);
            glBindTexture(GL_TEXTURE_2D, t);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, f.width, f.height, 0, GL_RED, GL_UNSIGNED_BYTE, f.bitmap.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            d.textures.push_back(t);
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    return true;
}

// The smaller ratio wins, so a 1280 x 720 layout fits both ways: 1920 x 1080 gives 1.5, while 1280
// x 1440 gives 1.
float UiPainter::uiScale() const {
    return std::min(static_cast<float>(width_) / 1280.0f, static_cast<float>(height_) / 720.0f);
}

void UiPainter::begin(Runtime& rt, int width, int height) {
    rt_ = &rt;
    // At least one pixel each way, since the vertex stage divides by the screen size.
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    taps_.clear();
    Impl& d = *impl_;
    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Colour blends by source alpha, but alpha itself is added with factor 1, so translucent quads
    // over an opaque target leave it opaque.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (GlProgram& p : d.programs) {
        // glUniform writes to the program in use, so each must be made current before its uniforms
        // are set.
        p.use();
        glUniform2f(p.uniform("uScreen"), static_cast<float>(width_), static_cast<float>(height_));
        glUniform1i(p.uniform("uAtlas"), 0);
    }
    // The loop left the last program in use and other code may have bound textures since the last
    // frame. Both cached values are made impossible here, so the calls below really bind.
    d.kind = -1;
    d.useKind(kShape);
    d.boundTexture = ~0u;
    d.useTexture(d.textures.empty() ? 0 : d.textures[0]);
}

void UiPainter::end() {
    impl_->flush();
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Empty or invisible rectangles add nothing, nor does a directional or radial fill of 0. Without a
// fill method the amount is ignored and the whole shape is drawn.
void UiPainter::shape(const Rect& r, Color c, float radius, FillMethod fill, float amount) {
    if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
    float method = fill == FillMethod::Horizontal ? 1.0f : fill == FillMethod::Vertical ? 2.0f : fill == FillMethod::Radial ? 3.0f : 0.0f;
    if (method > 0 && amount <= 0) return;
    impl_->useKind(fill == FillMethod::Radial ? kRadial : kShape);
    impl_->quads.push_back({{r.x, r.y, r.w, r.h}, {c.r, c.g, c.b, c.a}, {std::max(radius, 0.0f), 0, method, std::clamp(amount, 0.0f, 1.0f)}, {0, 0, 0, 0}});
}

void UiPainter::frameRect(const Rect& r, Color c, float thickness, float radius) {
    if (r.w <= 0 || r.h <= 0 || c.a <= 0 || thickness <= 0) return;
    impl_->useKind(kOutline);
    impl_->quads.push_back({{r.x, r.y, r.w, r.h}, {c.r, c.g, c.b, c.a}, {std::max(radius, 0.0f), 2, 0, thickness}, {0, 0, 0, 0}});
}

// Sums advances with the same face choice and scale as text(), so the two agree on widths: 30
// pixels from a face baked at 40 gives a scale of 0.75. Returns 0 without a loaded font.
float UiPainter::measure(std::string_view utf8, float px) const {
    const FontAtlas* f = impl_->font;
    if (!f || !f->loaded() || px <= 0) return 0;
    int face = f->faceFor(px);
    float k = px / static_cast<float>(f->faces()[static_cast<size_t>(face)].pixelSize);
    float w = 0;
    for (char32_t c : decodeUtf8(utf8)) w += f->advance(face, c) * k;
    return w;
}

void UiPainter::text(const Rect& r, std::string_view utf8, float px, Color c, TextAlign align, bool bold) {
    Impl& d = *impl_;
    const FontAtlas* f = d.font;
    if (!f || !f->loaded() || px < 1 || c.a <= 0 || utf8.empty()) return;
    int face = f->faceFor(px);
    const FontAtlas::Face& fc = f->faces()[static_cast<size_t>(face)];
    float k = px / static_cast<float>(fc.pixelSize);
    // Both switches come before the loop because the glyphs are pushed straight into `quads`; a
    // change of program or atlas after a push would split the batch.
    d.useKind(kGlyph);
    d.useTexture(d.textures[static_cast<size_t>(face)]);
    auto lines = wrapText(decodeUtf8(utf8), r.w, [&](char32_t ch) { return f->advance(face, ch) * k; });
    float lineHeight = (fc.ascent - fc.descent + fc.lineGap) * k;
    // Line gaps count only between lines, so one line is centred on its ascent and descent alone.
    float blockHeight = (fc.ascent - fc.descent) * k + lineHeight * static_cast<float>(lines.size() - 1);
    // y grows upwards, so the block's top is half its height above the middle: a rectangle at y
    // 100, 60 high, with a block of 40 gives 150. Baselines then step down from there.
    float top = r.y + r.h * 0.5f + blockHeight * 0.5f;
    // Glyphs drawn at their baked size land on whole pixels, which keeps them crisp.
    bool snap = std::fabs(k - 1) < 0.01f;
    // Bold is the same glyph drawn twice, the second shifted right by at least a pixel; at 56
    // pixels the shift is 2. The pen's advance is unchanged, so bold text wraps like plain text.
    float boldOffset = bold ? std::max(1.0f, px / 28.0f) : 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        float x = align == TextAlign::Left ? r.x : align == TextAlign::Right ? r.x + r.w - line.width
                                                                             : r.x + (r.w - line.width) * 0.5f;
        float baseline = top - fc.ascent * k - lineHeight * static_cast<float>(i);
        if (snap) {
            x = std::round(x);
            baseline = std::round(baseline);
        }
        for (char32_t ch : line.text) {
            const FontAtlas::Glyph* g = f->glyph(face, ch);
            if (!g) continue;
            // Spaces and glyphs without width draw nothing but still move the pen below.
            if (g->x1 > g->x0 && ch != U' ') {
                for (int pass = 0; pass < (bold ? 2 : 1); ++pass) {
                    float ox = pass * boldOffset;
                    d.quads.push_back({{x + g->x0 * k + ox, baseline + g->y0 * k, (g->x1 - g->x0) * k, (g->y1 - g->y0) * k},
                                       {c.r, c.g, c.b, c.a},
                                       {0, 1, 0, 0},
                                       {g->u0, g->v0, g->u1, g->v1}});
                }
            }
            x += g->advance * k;
        }
    }
}

// The texture is only referenced, so it must stay alive while the name is registered. Setting a
// name again replaces its entry.
void UiPainter::setPicture(const std::string& name, unsigned texture, float aspect) {
    if (texture) pictures_[name] = {texture, aspect};
    else pictures_.erase(name);
}

// Null for an unknown name. The pointer leads into the map and holds until that name is taken
// away.
const UiPainter::Picture* UiPainter::picture(const std::string& name) const {
    auto it = pictures_.find(name);
    return it == pictures_.end() ? nullptr : &it->second;
}

void UiPainter::picture(const Rect& r, const Picture& pic, Color tint, float radius) {
    if (r.w <= 0 || r.h <= 0 || tint.a <= 0) return;
    // Filled and centred: the picture's middle, cut to the rectangle's shape.
    float want = r.w / r.h, u = 1, v = 1;
    // Only one axis is cropped. A square picture in a 200 x 100 rectangle has want = 2, so v = 0.5
    // and the rows from 0.25 to 0.75 are shown across the full width.
    if (pic.aspect > want) u = want / pic.aspect;
    else v = pic.aspect / want;
    Impl& d = *impl_;
    d.useKind(kPicture);
    d.useTexture(pic.texture);
    d.quads.push_back({{r.x, r.y, r.w, r.h}, {tint.r, tint.g, tint.b, tint.a}, {std::max(radius, 0.0f), 4, 0, 0},
                       {0.5f - u * 0.5f, 0.5f - v * 0.5f, 0.5f + u * 0.5f, 0.5f + v * 0.5f}});
}

// An empty callback declares no area, so whoever reads taps() finds only areas that can be called.
void UiPainter::tapArea(const Rect& r, std::function<void()> onTap) {
    if (onTap) taps_.areas.push_back({r, std::move(onTap)});
}

}  // namespace scope
