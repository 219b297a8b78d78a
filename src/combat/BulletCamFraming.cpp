#include "combat/BulletCamFraming.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "combat/BulletCamShot.h"
#include "kit/Impacts.h"
#include "kit/PersonFigure.h"
#include "platform/media/Camera.h"
#include "platform/media/MeshRenderer.h"

namespace scope {
SCOPE_REGISTER(BulletCamFraming);

namespace {
// Metres of the trail kept behind the bullet.
constexpr float kTrailLength = 7;
// Metres from where the victim stood within which the fallen body (or the corpse put in its
// place) is looked for.
constexpr float kBodyReach = 2.5f;
// Real seconds over which the fall camera's aim and view settle on where the body is now.
constexpr float kFollowSeconds = 0.15f;
// The parts that reach furthest out, whatever way the body lies.
constexpr BodyPart kEnds[] = {BodyPart::Head, BodyPart::Pelvis, BodyPart::HandL,
                              BodyPart::HandR, BodyPart::FootL, BodyPart::FootR};
}  // namespace

void BulletCamFraming::describe(TypeBuilder<BulletCamFraming>& t) {
    t.field("behind", &BulletCamFraming::behind).unit("m").field("beside", &BulletCamFraming::beside).unit("m");
    t.field("above", &BulletCamFraming::above).unit("m").field("framedHeight", &BulletCamFraming::framedHeight).unit("m");
    t.field("narrowest", &BulletCamFraming::narrowest).unit("degrees").range(1, 179);
    t.field("widest", &BulletCamFraming::widest).unit("degrees").range(1, 179);
    t.field("holdSeconds", &BulletCamFraming::holdSeconds).unit("s").atLeast(0);
    t.field("holdDistance", &BulletCamFraming::holdDistance).unit("m").atLeast(0);
    t.field("impactSeconds", &BulletCamFraming::impactSeconds).unit("s").atLeast(0);
}

void BulletCamFraming::Start() {
    shot_ = runtime().FindObjectOfType<BulletCamShot>();
    GameObject* b = gameObject().parent();
    bullet_ = b;
    if (b) start_ = b->transform().position();
    // The trail stands in the world, not in the bullet's scaled frame.
    trail_ = runtime().CreateObject("BulletTrail");
    auto* r = trail_->AddComponent<MeshRenderer>();
    r->mesh.name = "box";
    r->color = {1, 0.97f, 0.9f, 0.35f};
    r->emission = 0.6f;
    r->castShadows = false;
}

void BulletCamFraming::OnDestroy() {
    if (GameObject* t = trail_.get()) runtime().Destroy(t);
}

BulletCamFraming::Shot BulletCamFraming::flightShot(Vec3 bullet, Vec3 target) const {
    Vec3 along = target - bullet;
    float range = along.length();
    Vec3 dir = range > 1e-4f ? along * (1 / range) : Vec3{0, 0, 1};
    Vec3 right = cross(Vec3::up(), dir).normalized();
    if (right.sqrLength() < 1e-6f) right = Vec3::right();
    Shot s;
    s.position = bullet - dir * behind + right * beside + Vec3::up() * above;
    Vec3 look = target - s.position;
    s.rotation = Quat::lookRotation(look);
    // The view spans framedHeight around the victim, between the narrowest and widest.
    float fov = 2 * std::atan(framedHeight * 0.5f / std::max(look.length(), 0.01f)) * kRadToDeg;
    s.fieldOfView = std::clamp(fov, std::min(narrowest, widest), std::max(narrowest, widest));
    return s;
}

BulletCamFraming::Shot BulletCamFraming::holdShot(Vec3 ground, Vec3 dir) const {
    dir.y = 0;
    dir = dir.sqrLength() > 1e-6f ? dir.normalized() : Vec3{0, 0, 1};
    Vec3 right = cross(Vec3::up(), dir).normalized();
    // From the side and a little ahead, looking down at where the body falls, with the
    // person still standing in the frame as the fall begins.
    Shot s;
    s.position = ground + right * holdDistance + dir * (holdDistance * 0.35f) + Vec3{0, 1.5f, 0};
    s.rotation = Quat::lookRotation(ground + Vec3{0, 0.7f, 0} - s.position);
    s.fieldOfView = 40;
    return s;
}

SCOPE_REGISTER(BulletCamHold);

void BulletCamFraming::place(const Shot& s) {
    transform().setPosition(s.position);
    transform().setRotation(s.rotation);
    if (auto* cam = GetComponent<Camera>()) cam->fieldOfView = s.fieldOfView;
}

void BulletCamFraming::drawTrail(Vec3 bullet) {
    GameObject* t = trail_.get();
    if (!t) return;
    Vec3 back = start_ - bullet;
    float length = std::min(back.length(), kTrailLength);
    if (length < 0.05f) return;
    Vec3 dir = back.normalized();
    Transform& tt = t->transform();
    tt.setPosition(bullet + dir * (length * 0.5f + 0.06f));
    tt.setRotation(Quat::lookRotation(dir));
    tt.localScale = {0.012f, 0.012f, length};
}

void BulletCamFraming::Update() {
    if (holding_) return;
    BulletCamShot* shot = shot_.get();
    GameObject* b = bullet_.get();
    GameObject* target = shot ? shot->flightTarget() : nullptr;
    GameObject* mesh = shot ? shot->bulletMesh.get() : nullptr;
    if (target) {
        lastTarget_ = target->transform().position();
        // The body part's NPC stands where the body will fall.
        GameObject* npc = target->parent();
        ground_ = npc ? npc->transform().position() : lastTarget_ - Vec3{0, 1.2f, 0};
    }
    bool struck = started_ && (!b || !shot || !shot->flying() || (mesh && !mesh->activeInHierarchy()));
    if (!struck && b && target) {
        started_ = true;
        Vec3 here = b->transform().position();
        if ((lastTarget_ - here).sqrLength() > 1e-6f) lastDir_ = (lastTarget_ - here).normalized();
        place(flightShot(here, lastTarget_));
        drawTrail(here);
        return;
    }
    if (!started_) return;
    // The hit. This camera stays with the bullet as the scene has it (at its focus point, gone
    // with the bullet a moment later); a camera of its own, drawn over it, holds the impact
    // from where this one saw it, then the fall.
    holding_ = true;
    if (GameObject* t = trail_.get()) runtime().Destroy(t);
    GameObject* hold = runtime().CreateObject("KillCamera");
    Camera* mine = GetComponent<Camera>();
    auto* cam = hold->AddComponent<Camera>();
    if (mine) {
        cam->nearClip = mine->nearClip;
        cam->farClip = mine->farClip;
        cam->background = mine->background;
        cam->depth = mine->depth + 1;
    }
    auto* beat = hold->AddComponent<BulletCamHold>();
    beat->seconds = holdSeconds;
    beat->impactSeconds = impactSeconds;
    beat->fallShot = holdShot(ground_, lastDir_);
    beat->stood = ground_;
    // A blast is held from the side, where the fall will be seen: from the bullet's place,
    // inside the fireball, the strike would be glare.
    if (shot && shot->blewUp()) {
        hold->transform().setPosition(beat->fallShot.position);
        hold->transform().setRotation(beat->fallShot.rotation);
        cam->fieldOfView = beat->fallShot.fieldOfView;
        return;
    }
    hold->transform().setPosition(transform().position());
    hold->transform().setRotation(transform().rotation());
    cam->fieldOfView = mine ? mine->fieldOfView : beat->fallShot.fieldOfView;
}

void BulletCamHold::describe(TypeBuilder<BulletCamHold>& t) {
    t.field("seconds", &BulletCamHold::seconds).unit("s").atLeast(0);
    t.field("impactSeconds", &BulletCamHold::impactSeconds).unit("s").atLeast(0);
}

void BulletCamHold::OnDestroy() {
    // Gone in the middle of the beat (a scene load): the beat ends with it. No record is made
    // for a scene on its way out.
    if (started_ && !falling_)
        if (ImpactRecord* record = ImpactRecord::find(runtime())) record->endBeat();
}

void BulletCamHold::Update() {
    ImpactRecord& record = ImpactRecord::of(runtime());
    if (!started_) {
        started_ = true;
        record.startBeat(runtime().time().time, impactSeconds);  // and the photo of this frame
    }
    if (runtime().time().timeScale() <= 0) return;  // paused: the beat waits
    // Real time: the fall plays at normal speed once the kill has landed.
    shown_ += runtime().time().unscaledDeltaTime;
    if (onImpact()) {
        record.beatAt(shown_);
    } else {
        if (!falling_) {
            falling_ = true;
            record.endBeat();
            transform().setPosition(fallShot.position);
            transform().setRotation(fallShot.rotation);
            from_ = fallShot.position;
            fov_ = fallShot.fieldOfView;
        }
        frameTheBody(runtime().time().unscaledDeltaTime);
        if (auto* cam = GetComponent<Camera>()) cam->fieldOfView = fov_;
    }
    if (shown_ >= impactSeconds + seconds) runtime().Destroy(&gameObject());
}

PersonFigure* BulletCamHold::body() {
    // The one struck, while it lies where it fell; a corpse put in its place is another
    // figure, found where he stood.
    if (PersonFigure* f = body_.get(); f && f->gameObject().activeInHierarchy()) return f;
    body_ = nullptr;
    float best = kBodyReach;
    for (PersonFigure* f : runtime().FindObjectsOfType<PersonFigure>()) {
        Vec3 d = f->transform().position() - stood;
        float across = std::sqrt(d.x * d.x + d.z * d.z);
        if (f->stance() == Stance::Dead && across < best) {
            best = across;
            body_ = f;
        }
    }
    return body_.get();
}

void BulletCamHold::frameTheBody(float dt) {
    PersonFigure* f = body();
    if (!f) return;  // none to follow: the fall shot stays as it was set
    std::vector<Vec3> ends;
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (BodyPart p : kEnds)
        if (GameObject* o = f->partObject(p)) {
            Vec3 at = o->transform().position();
            ends.push_back(at);
            lo = {std::min(lo.x, at.x), std::min(lo.y, at.y), std::min(lo.z, at.z)};
            hi = {std::max(hi.x, at.x), std::max(hi.y, at.y), std::max(hi.z, at.z)};
        }
    if (ends.empty()) return;
    Vec3 middle = (lo + hi) * 0.5f;
    float follow = aimed_ ? 1 - std::exp(-dt / kFollowSeconds) : 1;
    aimed_ = true;
    aim_ = aim_ + (middle - aim_) * follow;
    // A body that falls towards the camera: step back across the ground, keeping the height.
    Vec3 away = from_ - middle;
    away.y = 0;
    float across = away.length();
    Vec3 want = from_;
    if (across < kNearest && across > 1e-3f) want = from_ + away * ((kNearest - across) / across);
    from_ = from_ + (want - from_) * follow;
    Quat look = Quat::lookRotation(aim_ - from_);
    transform().setPosition(from_);
    transform().setRotation(look);
    // Wide enough that every end is inside the picture: at once when the body needs more,
    // easing back when it needs less.
    Vec3 forward = look * Vec3::forward(), up = look * Vec3::up(), right = look * Vec3::right();
    Vec2 screen = runtime().input().screenSize;
    float aspect = screen.y > 0 ? screen.x / screen.y : 16.0f / 9;
    float need = 0;
    for (Vec3 at : ends) {
        Vec3 d = at - from_;
        float z = std::max(dot(d, forward), 0.3f);
        need = std::max({need, std::abs(dot(d, up)) / z, std::abs(dot(d, right)) / (z * aspect)});
    }
    float fov = std::clamp(2 * std::atan(need / kInside) * kRadToDeg, fallShot.fieldOfView, kWidest);
    fov_ = fov > fov_ ? fov : fov_ + (fov - fov_) * follow;
}

}  // namespace scope
