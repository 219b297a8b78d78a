#include "combat/KillCam.h"

#include <algorithm>
#include <cmath>

#include "combat/BulletCamShot.h"
#include "combat/CharacterDamage.h"
#include "kit/NpcController.h"
#include "platform/media/AudioSource.h"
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
// Metres above the victim's feet the orbit turns about: the middle of a body standing or lying.
constexpr float kOrbitHeight = 0.6f;
// The orbit starts at least this high (degrees), looking down on the victim.
constexpr float kFirstPitch = 20.0f;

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
    // The first kept frame takes the sounds since the frame before: the shot that set the
    // bullet flying.
    heardMark_ = runtime().audio().logged();
}

void KillCam::OnDisable() {
    if (mode_ != Mode::Off) stopWatching();
}

void KillCam::startTrack(BulletCamShot& shot) {
    frames_.clear();
    looks_.clear();
    standingPoses_.clear();
    victim_ = nullptr;
    victimDamage_ = nullptr;
    corpse_ = nullptr;
    keeping_ = true;
    // The victim's look as the shot left him (his drawn parts, not the hidden placeholders),
    // for the stand-in to wear.
    if (GameObject* part = shot.flightTarget())
        if (auto* npc = part->GetComponentInParent<NpcController>()) {
            victim_ = &npc->gameObject();
            victimDamage_ = npc->GetComponent<CharacterDamage>();
            std::vector<MeshRenderer*> drawn;
            npc->gameObject().GetComponentsInChildren(drawn);
            for (MeshRenderer* r : drawn) {
                if (!r->isActiveAndEnabled() || r->material == "marker") continue;
                looks_.push_back({&r->gameObject(), r->gameObject().name, r->mesh.name, r->material, r->color,
                                  r->emission, r->castShadows, r->transform().lossyScale()});
            }
        }
    if (GameObject* mesh = shot.bulletMesh.get()) {
        if (auto* r = mesh->GetComponent<MeshRenderer>()) bulletColor_ = r->color;
        bulletScale_ = mesh->transform().lossyScale();
    }
    flyby_ = {};
    if (GameObject* b = shot.bulletObject())
        if (auto* src = b->GetComponent<AudioSource>(); src && src->loop)
            flyby_ = {src->clip, src->volume, src->pitch, src->maxDistance, src->spatial, b->name};
}

void KillCam::keep(BulletCamShot& shot) {
    GameObject* bullet = shot.bulletObject();
    if (!bullet || frames_.size() >= kMaxFrames) {
        // What was heard since the last kept frame (the bullet's last moment) goes with it.
        if (!frames_.empty()) keepSounds(frames_.back().sounds);
        keeping_ = false;
        return;
    }
    Frame f;
    keepSounds(f.sounds);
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
    // The orbit turns about the victim: just above where it stands, since it falls (or its
    // body is switched for a dead one) after the last frame kept. Without one, about the
    // body part the bullet flew to.
    if (GameObject* v = victim_.get()) impact_ = v->transform().position() + Vec3{0, kOrbitHeight, 0};
    else if (GameObject* t = shot.flightTarget()) impact_ = t->transform().position();
    else if (frames_.empty()) impact_ = f.bullet.position;
    if (CharacterDamage* d = victimDamage_.get(); d && d->corpse()) corpse_ = d->corpse();
    // He stands until the bullet strikes (the flight ends) or he is switched for his corpse.
    if (shot.flying() && !corpse_) f.standing = keepStanding();
    frames_.push_back(std::move(f));
}

// The victim's pose this frame, kept once: the index of the same pose kept before, or of a new
// one. -1 once a part has gone.
int KillCam::keepStanding() {
    if (looks_.empty()) return -1;
    std::vector<Placed> pose;
    pose.reserve(looks_.size());
    for (const Look& l : looks_) {
        const GameObject* o = l.part.get();
        if (!o) return -1;
        pose.push_back({o->transform().position(), o->transform().rotation()});
    }
    if (standingPoses_.empty() || standingPoses_.back() != pose) standingPoses_.push_back(std::move(pose));
    return static_cast<int>(standingPoses_.size()) - 1;
}

void KillCam::keepSounds(std::vector<Heard>& into) {
    const AudioMixer& audio = runtime().audio();
    const float master = std::clamp(audio.masterVolume, 0.0f, 1.0f);
    for (const SoundLogEntry* e : audio.since(heardMark_)) {
        if (e->clip == flyby_.clip.name && e->source == flyby_.source) continue;
        if (e->volume <= 0 && master > 0) continue;  // a muted source: nothing was heard
        // The log has what was heard, the master volume in it; a muted game keeps full volume.
        const float volume = master > 0 ? std::min(1.0f, e->volume / master) : 1.0f;
        into.push_back({e->clip, e->positional, e->position, volume, e->pitch});
    }
    heardMark_ = audio.logged();
}

void KillCam::hear(const Frame& f) {
    for (const Heard& h : f.sounds) {
        SoundPlay s;
        s.clip = h.clip;
        s.volume = h.volume;
        s.pitch = h.pitch * rate_;  // a quarter of the pace, two octaves down
        s.positional = h.positional;
        s.position = h.position;
        s.source = gameObject().name;
        runtime().audio().play(std::move(s));
    }
}

// The replay's bullet plays the flyby as the flying one did, at the replay's pace.
void KillCam::startFlyby() {
    GameObject* b = bullet_.get();
    auto* src = b ? b->GetComponent<AudioSource>() : nullptr;
    if (!src || flyby_.clip.empty()) return;
    src->pitch = flyby_.pitch * rate_;
    src->Stop();
    src->Play();
}

void KillCam::watchShot() {
    if (frames_.empty() || mode_ != Mode::Off) return;
    if (GameObject* p = popup.get()) {
        popupWasActive_ = p->activeSelf();
        p->SetActive(false);
    }
    if (GameObject* p = panel.get()) p->SetActive(true);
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
    auto* flyby = bullet->AddComponent<AudioSource>();
    flyby->clip = flyby_.clip;
    flyby->volume = flyby_.volume;
    flyby->loop = true;
    flyby->spatial = flyby_.spatial;
    flyby->maxDistance = flyby_.maxDistance;
    bullet_ = bullet;
    makeStandIn();
    play(1);
}

// A copy of the victim's look, and the level's victim as it lies now (his corpse, or his own
// body where no corpse was switched in), to hide while the copy stands.
void KillCam::makeStandIn() {
    hidden_.clear();
    levelVictimHidden_ = false;
    if (looks_.empty() || standingPoses_.empty()) return;
    GameObject* figure = runtime().CreateObject("KillCamVictim");
    for (const Look& l : looks_) {
        GameObject* part = runtime().CreateObject(l.name, figure);
        auto* r = part->AddComponent<MeshRenderer>();
        r->mesh = MeshRef{l.mesh};
        r->material = l.material;
        r->color = l.color;
        r->emission = l.emission;
        r->castShadows = l.castShadows;
        part->transform().localScale = l.scale;
    }
    standIn_ = figure;
    for (GameObject* lying : {victim_.get(), corpse_.get()}) {
        if (!lying) continue;
        std::vector<MeshRenderer*> drawn;
        lying->GetComponentsInChildren(drawn);
        for (MeshRenderer* r : drawn)
            if (r->enabled()) hidden_.emplace_back(r);
    }
}

// Stands the stand-in in a kept pose and hides the level's victim, or (-1, struck) hides the
// stand-in and shows the victim as the level has him.
void KillCam::showStandIn(int standing) {
    GameObject* figure = standIn_.get();
    const bool stands = figure && standing >= 0 && static_cast<size_t>(standing) < standingPoses_.size();
    if (figure) figure->SetActive(stands);
    if (stands) {
        const std::vector<Placed>& pose = standingPoses_[static_cast<size_t>(standing)];
        Transform& t = figure->transform();
        for (size_t i = 0; i < t.childCount() && i < pose.size(); ++i) {
            t.GetChild(i).setPosition(pose[i].position);
            t.GetChild(i).setRotation(pose[i].rotation);
        }
    }
    if (stands == levelVictimHidden_) return;
    levelVictimHidden_ = stands;
    for (const Ref<MeshRenderer>& r : hidden_)
        if (MeshRenderer* m = r.get()) m->setEnabled(!stands);
}

void KillCam::playNormal() { play(1); }
void KillCam::playSlow() { play(kSlowRate); }

void KillCam::play(float rate) {
    if (mode_ == Mode::Off && !view_) return;
    mode_ = Mode::Flight;
    rate_ = rate;
    at_ = 0;
    into_ = 0;
    // Shown again by the first frame that has the bullet, which starts its flyby.
    if (GameObject* b = bullet_.get()) b->SetActive(false);
    show(frames_.front());
    hear(frames_.front());
}

void KillCam::advance(float seconds) {
    into_ += seconds * rate_;
    while (at_ < frames_.size() && into_ >= frames_[at_].seconds) {
        into_ -= frames_[at_].seconds;
        if (++at_ < frames_.size()) hear(frames_[at_]);
    }
    if (at_ >= frames_.size()) {
        // The flight is over: the camera stays where it was and orbits the impact from there.
        const Vec3 from = frames_.back().camera.position - impact_;
        const float flat = std::sqrt(from.x * from.x + from.z * from.z);
        yaw_ = std::atan2(from.x, from.z) * 57.29578f;
        pitch_ = std::clamp(std::atan2(from.y, flat) * 57.29578f, kFirstPitch, kHighestPitch);
        mode_ = Mode::Orbit;
        if (GameObject* b = bullet_.get()) {
            if (auto* src = b->GetComponent<AudioSource>()) src->Stop();
            b->SetActive(frames_.back().bulletShown);
        }
        showStandIn(-1);  // the orbit is about the victim as he lies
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
        const bool appears = f.bulletShown && !b->activeSelf();
        b->SetActive(f.bulletShown);
        b->transform().setPosition(f.bullet.position);
        b->transform().setRotation(f.bullet.rotation);
        if (appears) startFlyby();
    }
    showStandIn(f.standing);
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
    showStandIn(-1);
    hidden_.clear();
    for (Ref<GameObject>* made : {&view_, &bullet_, &standIn_}) {
        if (GameObject* o = made->get()) runtime().Destroy(o);
        *made = nullptr;
    }
    if (GameObject* p = panel.get()) p->SetActive(false);
    if (GameObject* p = popup.get()) p->SetActive(popupWasActive_);
}

}  // namespace scope
