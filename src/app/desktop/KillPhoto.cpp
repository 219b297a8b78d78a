/*
 * Copies the framebuffer when the kill count in ImpactRecord changes, then redraws that copy,
 * slowly enlarged and with the burst over it, while the beat runs. afterScene drives it all: the
 * first call for a new kill only stores the frame, and later calls draw the beat and take the
 * photo once. keptFor_ and photoFor_ hold the kill numbers the two textures belong to, and
 * comparing them tells whether a photo is still owed. init must succeed before the held frame can
 * be drawn, and the OpenGL calls need the context current.
 */
#include "app/desktop/KillPhoto.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/desktop/ImpactPainter.h"
#include "kit/Impacts.h"

namespace scope {

namespace {

// Vertices 0, 1 and 2 land at (-1,-1), (3,-1) and (-1,3), so no vertex buffer is needed. Dividing
// by uZoom narrows the sampled part around the centre: at 1.06 the screen shows about 0.028 to
// 0.972 of the frame.
const char* kHeldVs = R"(#version 330 core
uniform float uZoom;
out vec2 vUv;
void main() {
    // One triangle over the whole screen.
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID >> 1) * 4 - 1));
    vUv = 0.5 + (p * 0.5) / uZoom;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kHeldFs = R"(#version 330 core
precision highp float;
in vec2 vUv;
uniform sampler2D uFrame;
uniform float uFlash;  // 0..1, the white of the strike fading
out vec4 outColor;
void main() {
    vec3 c = texture(uFrame, vUv).rgb;
    // The moment stands apart from play: a touch warmer and darker towards the edges.
    vec2 d = vUv - 0.5;
    float edge = 1.0 - 0.55 * smoothstep(0.2, 0.75, length(d * vec2(1.4, 1.0)));
    c = mix(c, c * vec3(1.06, 1.0, 0.92), 0.6) * edge;
    outColor = vec4(mix(c, vec3(1.0), uFlash), 1.0);
}
)";

// Seconds of real time the strike's white flash takes to fade.
constexpr float kFlashSeconds = 0.12f;

}  // namespace

KillPhoto::~KillPhoto() {
    glDeleteVertexArrays(1, &vao_);
    GLuint t[2] = {frame_, photo_};
    glDeleteTextures(2, t);
}

bool KillPhoto::init(std::string& error) {
    if (!held_.build("held frame", kHeldVs, kHeldFs, error)) return false;
    glGenVertexArrays(1, &vao_);
    return true;
}

void KillPhoto::copyScreen(unsigned& texture, int& w, int& h, int width, int height) {
    if (!texture) glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The sizes are the caller's record of this texture's storage. They start at 0, so the first
    // copy allocates, and later ones reuse the storage until the screen size changes.
    if (w != width || h != height) {
        // RGB: a screen without alpha can be copied into it on every driver.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        w = width;
        h = height;
    }
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
    glBindTexture(GL_TEXTURE_2D, 0);
}

bool KillPhoto::wantsFrame(Runtime& rt) const {
    const ImpactRecord* record = ImpactRecord::find(rt);
    if (!record || record->killPhotos() == 0) return false;
    // keptFor_ changes only in afterScene, so this stays true until the frame has been kept.
    if (record->killPhotos() != keptFor_) return true;  // the frame of the strike
    const ImpactRecord::Beat& beat = record->beat();
    // Once the frame is kept, another is needed only while the photo is owed, and then only from
    // 60% of the beat on or after it has ended.
    return photoFor_ != keptFor_ && (!beat.on || beat.shown >= beat.length * kPhotoAt);
}

int KillPhoto::afterScene(Runtime& rt, const CameraView& view, int width, int height, ImpactPainter& impacts) {
    ImpactRecord* record = ImpactRecord::find(rt);
    if (!record || record->killPhotos() == 0) return 0;
    const ImpactRecord::Beat& beat = record->beat();
    if (record->killPhotos() != keptFor_) {
        // The strike, as the bullet's camera saw it: kept to hold on the screen.
        copyScreen(frame_, frameW_, frameH_, width, height);
        // Set before keepFrameAsPhoto can run, because tookPhoto copies this number into
        // photoFor_.
        keptFor_ = record->killPhotos();
        frameView_ = view;
        keptAge_ = beat.burst ? static_cast<float>(rt.time().time - beat.burst->born) : 0;
        if (!beat.on) keepFrameAsPhoto(rt);  // no beat to take it from (a frame drawn late)
        return 0;
    }
    if (!beat.on) {
        // The beat ended with no frame drawn past the photo point, so the held frame serves
        // instead.
        if (photoFor_ != keptFor_) keepFrameAsPhoto(rt);
        return 0;
    }
    // A beat of zero length counts as finished, which avoids dividing by zero.
    float k = beat.length > 0 ? std::clamp(beat.shown / beat.length, 0.0f, 1.0f) : 1;
    // Halfway, k * (2 - k) is 0.75, so the zoom is already 1.045 of its final 1.06.
    float zoom = 1 + kCloseIn * k * (2 - k);  // easing to a stop
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glViewport(0, 0, width, height);
    held_.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, frame_);
    glUniform1i(held_.uniform("uFrame"), 0);
    glUniform1f(held_.uniform("uZoom"), zoom);
    glUniform1f(held_.uniform("uFlash"), 0.5f * std::max(0.0f, 1 - beat.shown / kFlashSeconds));
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindTexture(GL_TEXTURE_2D, 0);
    int calls = 1;
    if (beat.burst) {
        // The kill's burst over the held frame, at a fraction of its pace, closing in with it.
        CameraView closer = frameView_;
        // Dividing the tangent of the half angle by the zoom magnifies the burst exactly as much
        // as the held picture, so it stays on its point of impact.
        closer.fieldOfView = 2 * std::atan(std::tan(frameView_.fieldOfView * kDegToRad * 0.5f) / zoom) * kRadToDeg;
        closer.projection = Mat4::perspective(closer.fieldOfView, static_cast<float>(width) / static_cast<float>(height),
                                              closer.nearClip, closer.farClip);
        closer.viewProjection = closer.projection * closer.view;
        calls += impacts.drawBurst(*beat.burst, keptAge_ + beat.shown * ImpactRecord::beatPace(*beat.burst), closer);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
    // Copied after the burst is drawn, so the photo includes it.
    if (photoFor_ != keptFor_ && beat.shown >= beat.length * kPhotoAt) {
        copyScreen(photo_, photoW_, photoH_, width, height);
        tookPhoto(rt);
    }
    return calls;
}

// Swapping avoids a copy. The sizes must move with their textures, or copyScreen would misjudge
// the storage it is reusing.
void KillPhoto::keepFrameAsPhoto(Runtime& rt) {
    std::swap(frame_, photo_);
    std::swap(frameW_, photoW_);
    std::swap(frameH_, photoH_);
    tookPhoto(rt);
}

void KillPhoto::tookPhoto(Runtime& rt) {
    photoFor_ = keptFor_;
    scene_ = rt.sceneLoads();
    game_ = rt.launchSerial();
}

// A scene load or a new launch since the photo was taken makes it stale; the texture is kept for
// reuse but no longer handed out.
unsigned KillPhoto::photo(Runtime& rt) const {
    if (!photo_ || photoFor_ == 0 || scene_ != rt.sceneLoads() || game_ != rt.launchSerial()) return 0;
    return photo_;
}

}  // namespace scope
