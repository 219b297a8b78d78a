#include "combat/KillCam.h"

#include <algorithm>
#include <cmath>

#include "combat/BulletCamShot.h"
#include "kit/NpcController.h"
#include "platform/media/Camera.h"
#include "platform/media/MeshRenderer.h"

namespace scope {
SCOPE_REGISTER(KillCam);

namespace {

// The replay's camera is drawn over every camera of the level.
constexpr int kViewDepth = 1000;
// Pitch limits of the orbit (degrees above the horizon): never under the street, never
// straight down.
constexpr float kLowestPitch = -10.0f, kHighestPitch = 80.0f;

void collect(GameObject& o, std::vector<Ref<GameObject>>& out) {
    out.emplace_back(&o);
    Transform& t = o.transform();
    for (size_t i = 0; i < t.childCount(); ++i) collect(t.GetChild(i).gameObject(), out);
}

}  // namespace

void KillCam::describe(TypeBuilder<KillCam>& t) {
    t.field("watchButton", &KillCam::watchButton).field("popup", &KillCam::popup).field("panel", &KillCam::panel);
    t.field("orbitDistance", &KillCam::orbitDistance).unit("m").atLeast(0.5f);
    t.field("orbitDegreesPerPixel", &KillCam::orbitDegreesPerPixel).unit("degrees/pixel").atLeast(0);
    t.op("watchShot", &KillCam::watchShot)
        .op("playNormal", &KillCam::playNormal)
        .op("playSlow", &KillCam::playSlow)
        .op("closeShot", &KillCam::closeShot);
}

void KillCam::Update() {
    if (mode_ == Mode::Flight) advance(runtime().time().unscaledDeltaTime);
    if (mode_ == Mode::Orbit) orbit();
    if (mode_ != Mode::Off) return;
    // Frames are kept from the first frame of a flight while its bullet is there: the
    // impact and the moment after it, with the camera at its framing spot, are part of it.
    if (BulletCamShot* shot = GetComponent<BulletCamShot>()) {
        const bool flying = shot->flying();
        if (flying && !wasFlying_) startTrack(*shot);
        if (keeping_) keep(*shot);
        wasFlying_ = flying;
    }
    if (GameObject* b = watchButton.get(); b && b->activeSelf() != hasShot()) b->SetActive(hasShot());
}

void KillCam::OnDisable() {
    if (mode_ != Mode::Off) stopWatching();
}

void KillCam::startTrack(BulletCamShot& shot) {
    frames_.clear();
    victimParts_.clear();
    keeping_ = true;
    if (GameObject* part = shot.flightTarget())
        if (auto* npc = part->GetComponentInParent<NpcController>()) collect(npc->gameObject(), victimParts_);
    if (GameObject* mesh = shot.bulletMesh.get()) {
        if (auto* r = mesh->GetComponent<MeshRenderer>()) bulletColor_ = r->color;
        bulletScale_ = mesh->transform().lossyScale();
    }
}

void KillCam::keep(BulletCamShot& shot) {
    GameObject* bullet = shot.bulletObject();
    if (!bullet || frames_.size() >= kMaxFrames) {
        keeping_ = false;
        return;
    }
    Frame f;
    f.seconds = runtime().time().unscaledDeltaTime;
    if (Camera* c = Camera::current(runtime())) {
        f.camera = {c->transform().position(), c->transform().rotation()};
        f.fieldOfView = c->fieldOfView;
    }
    GameObject* mesh = shot.bulletMesh.get();
    f.bulletShown = mesh && mesh->activeInHierarchy();
    const Transform& b = mesh ? mesh->transform() : bullet->transform();
    f.bullet = {b.position(), b.rotation()};
    if (!f.bulletShown && !frames_.empty()) f.bullet = frames_.back().bullet;
    // The orbit turns about the body part the bullet flew to, where it was when struck.
    if (GameObject* t = shot.flightTarget(); t && shot.flying()) impact_ = t->transform().position();
    else if (frames_.empty()) impact_ = f.bullet.position;
    f.victim.reserve(victimParts_.size());
    for (const Ref<GameObject>& p : victimParts_) {
        const GameObject* o = p.get();
        f.victim.push_back(o ? Pose{o->transform().localPosition, o->transform().localRotation} : Pose{});
    }
    frames_.push_back(std::move(f));
}

void KillCam::watchShot() {
    if (frames_.empty() || mode_ != Mode::Off) return;
    if (GameObject* p = popup.get()) {
        popupWasActive_ = p->activeSelf();
        p->SetActive(false);
    }
    if (GameObject* p = panel.get()) p->SetActive(true);
    // The victim as the level left it, to put back when the replay closes.
    heldVictim_.clear();
    for (const Ref<GameObject>& r : victimParts_)
        if (GameObject* o = r.get())
            heldVictim_.push_back({r, {o->transform().localPosition, o->transform().localRotation}});
    Runtime& rt = runtime();
    GameObject* view = rt.CreateObject("KillCamView");
    auto* cam = view->AddComponent<Camera>();
    cam->depth = kViewDepth;
    cam->nearClip = 0.02f;
    view_ = view;
    GameObject* bullet = rt.CreateObject("KillCamBullet");
    auto* mesh = bullet->AddComponent<MeshRenderer>();
    mesh->mesh = MeshRef{"capsule"};
    mesh->color = bulletColor_;
    mesh->emission = 0.2f;
    mesh->castShadows = false;
    bullet->transform().localScale = bulletScale_;
    bullet_ = bullet;
    play(1);
}

void KillCam::playNormal() { play(1); }
void KillCam::playSlow() { play(kSlowRate); }

void KillCam::play(float rate) {
    if (mode_ == Mode::Off && !view_) return;
    mode_ = Mode::Flight;
    rate_ = rate;
    at_ = 0;
    into_ = 0;
    if (GameObject* b = bullet_.get()) b->SetActive(true);
    show(frames_.front());
}

void KillCam::advance(float seconds) {
    into_ += seconds * rate_;
    while (at_ < frames_.size() && into_ >= frames_[at_].seconds) {
        into_ -= frames_[at_].seconds;
        ++at_;
    }
    if (at_ >= frames_.size()) {
        // The flight is over: the camera stays where it was and orbits the impact from there.
        const Vec3 from = frames_.back().camera.position - impact_;
        const float flat = std::sqrt(from.x * from.x + from.z * from.z);
        yaw_ = std::atan2(from.x, from.z) * 57.29578f;
        pitch_ = std::clamp(std::atan2(from.y, flat) * 57.29578f, kLowestPitch, kHighestPitch);
        mode_ = Mode::Orbit;
        if (GameObject* b = bullet_.get()) b->SetActive(frames_.back().bulletShown);
        placeOrbit();
        return;
    }
    show(frames_[at_]);
}

void KillCam::show(const Frame& f) {
    if (GameObject* v = view_.get()) {
        v->transform().setPosition(f.camera.position);
        v->transform().setRotation(f.camera.rotation);
        if (auto* c = v->GetComponent<Camera>()) c->fieldOfView = f.fieldOfView;
    }
    if (GameObject* b = bullet_.get()) {
        b->SetActive(f.bulletShown);
        b->transform().setPosition(f.bullet.position);
        b->transform().setRotation(f.bullet.rotation);
    }
    for (size_t i = 0; i < victimParts_.size() && i < f.victim.size(); ++i)
        if (GameObject* o = victimParts_[i].get()) {
            o->transform().localPosition = f.victim[i].position;
            o->transform().localRotation = f.victim[i].rotation;
        }
}

void KillCam::orbit() {
    // One finger dragged turns the camera about the impact; a tap (no move) does nothing,
    // so the panel's buttons can be pressed without turning it.
    const Input& in = runtime().input();
    if (in.touchCount() == 1) {
        const Touch& t = in.touches()[0];
        if (t.phase == TouchPhase::Moved) {
            yaw_ += t.deltaPosition.x * orbitDegreesPerPixel;
            pitch_ = std::clamp(pitch_ - t.deltaPosition.y * orbitDegreesPerPixel, kLowestPitch, kHighestPitch);
        }
    }
    placeOrbit();
}

void KillCam::placeOrbit() {
    GameObject* v = view_.get();
    if (!v) return;
    const float yaw = yaw_ / 57.29578f, pitch = pitch_ / 57.29578f;
    const Vec3 dir{std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
    v->transform().setPosition(impact_ + dir * orbitDistance);
    v->transform().setRotation(Quat::lookRotation(-dir));
}

void KillCam::closeShot() {
    if (mode_ != Mode::Off) stopWatching();
}

void KillCam::stopWatching() {
    mode_ = Mode::Off;
    restoreVictim();
    if (GameObject* v = view_.get()) runtime().Destroy(v);
    if (GameObject* b = bullet_.get()) runtime().Destroy(b);
    view_ = nullptr;
    bullet_ = nullptr;
    if (GameObject* p = panel.get()) p->SetActive(false);
    if (GameObject* p = popup.get()) p->SetActive(popupWasActive_);
}

void KillCam::restoreVictim() {
    for (const Held& h : heldVictim_)
        if (GameObject* o = h.part.get()) {
            o->transform().localPosition = h.pose.position;
            o->transform().localRotation = h.pose.rotation;
        }
    heldVictim_.clear();
}

}  // namespace scope
