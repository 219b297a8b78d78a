#include "kit/RifleInView.h"

#include <algorithm>
#include <cmath>

#include "kit/WeaponController.h"
#include "platform/media/MeshRenderer.h"

namespace scope {
SCOPE_REGISTER(RifleInView);

void RifleInView::describe(TypeBuilder<RifleInView>& t) {
    t.field("kickBack", &RifleInView::kickBack).unit("m").atLeast(0);
    t.field("kickUp", &RifleInView::kickUp).unit("degrees");
    t.field("recoverSeconds", &RifleInView::recoverSeconds).unit("s").atLeast(0);
    t.field("flashSeconds", &RifleInView::flashSeconds).unit("s").atLeast(0);
    t.field("smokeSeconds", &RifleInView::smokeSeconds).unit("s").atLeast(0);
    t.field("reloadDip", &RifleInView::reloadDip).unit("m").field("reloadRoll", &RifleInView::reloadRoll).unit("degrees");
    t.field("boltSeconds", &RifleInView::boltSeconds).unit("s").atLeast(0);
    t.field("boltLift", &RifleInView::boltLift).unit("degrees").field("boltTravel", &RifleInView::boltTravel).unit("m");
}

void RifleInView::follow(WeaponController& w) {
    // Back in place on the rifle left behind; the new one's rest pose is its scene pose.
    if (GameObject* old = model_.get()) {
        old->transform().localPosition = basePosition_;
        old->transform().localRotation = baseRotation_;
    }
    if (GameObject* old = bolt_.get()) {
        old->transform().localPosition = boltPosition_;
        old->transform().localRotation = boltRotation_;
    }
    bolt_ = nullptr;
    boltAge_ = 1e9f;
    boltOpen_ = 0;
    weapon_ = &w;
    Transform* m = w.transform().Find("Model");
    model_ = m ? &m->gameObject() : nullptr;
    flash_ = nullptr;
    shots_ = w.shotsFired();
    kick_ = reload_ = flashLeft_ = 0;
    if (!m) return;
    basePosition_ = m->localPosition;
    baseRotation_ = m->localRotation;
    // The muzzle: its marker, else the far end of the barrel (a cylinder 2 units long along
    // its own y), else the model's front.
    muzzle_ = {0, 0, 0.6f};
    if (Transform* mz = m->Find("Muzzle")) muzzle_ = mz->localPosition;
    else if (Transform* b = m->Find("Barrel")) muzzle_ = b->localPosition + b->localRotation * Vec3{0, b->localScale.y, 0};
    if (Transform* b = m->Find("Bolt")) {
        bolt_ = &b->gameObject();
        boltPosition_ = b->localPosition;
        boltRotation_ = b->localRotation;
    }
}

void RifleInView::fired(Transform& model) {
    kick_ = 1;
    boltAge_ = 0;
    flashLeft_ = flashSeconds;
    if (!flash_) {
        // A bright core with a four-pointed star across it, facing out of the barrel.
        GameObject* f = runtime().CreateObject("MuzzleFlash", &model.gameObject());
        f->transform().localPosition = muzzle_ + Vec3{0, 0, 0.08f};
        const Vec3 shapes[] = {{0.08f, 0.08f, 0.24f}, {0.3f, 0.035f, 0.05f}, {0.035f, 0.3f, 0.05f}};
        for (Vec3 size : shapes) {
            GameObject* piece = runtime().CreateObject("Flame", f);
            piece->transform().localScale = size;
            auto* r = piece->AddComponent<MeshRenderer>();
            r->mesh.name = "sphere";
            r->color = {1, 0.85f, 0.45f, 1};
            r->emission = 1;
            r->castShadows = false;
        }
        flash_ = f;
    }
    // A puff of smoke from the muzzle, left in the world as the rifle moves on.
    Puff& p = puffs_[nextPuff_++ % puffs_.size()];
    if (!p.object) {
        p.object = runtime().CreateObject("MuzzleSmoke");
        auto* r = p.object->AddComponent<MeshRenderer>();
        r->mesh.name = "sphere";
        r->castShadows = false;
    }
    p.object->GetComponent<MeshRenderer>()->color = {0.72f, 0.72f, 0.7f, 0.45f};
    p.object->transform().localScale = {0.06f, 0.06f, 0.06f};
    p.object->transform().setPosition(model.TransformPoint(muzzle_ + Vec3{0, 0, 0.1f}));
    p.drift = model.rotation() * Vec3{0, 0, 0.5f} + Vec3{0, 0.25f, 0};  // m/s: out and up
    p.age = 0;
}

void RifleInView::puffs(float dt) {
    for (Puff& p : puffs_) {
        GameObject* o = p.object.get();
        if (!o) continue;
        p.age += dt;
        auto* r = o->GetComponent<MeshRenderer>();
        float life = smokeSeconds > 0 ? p.age / smokeSeconds : 1;
        if (life >= 1) {
            r->color.a = 0;  // drawn no more
            continue;
        }
        o->transform().Translate(p.drift * dt);
        p.drift = p.drift * std::max(0.0f, 1 - dt * 1.5f) + Vec3{0, 0.15f, 0} * dt;
        float size = 0.06f + 0.35f * life;
        o->transform().localScale = {size, size, size};
        r->color = {0.72f, 0.72f, 0.7f, 0.45f * (1 - life)};
    }
}

void RifleInView::workBolt(float dt) {
    GameObject* b = bolt_.get();
    if (!b) return;
    boltAge_ += dt;
    // The cycle starts once the kick has mostly settled and ends before the next shot may go.
    const float wait = 0.35f * recoverSeconds;
    const float interval = weapon_ ? weapon_->fireInterval : boltSeconds;
    const float cycle = std::max(0.05f, std::min(boltSeconds, interval * 0.9f - wait));
    float t = std::clamp((boltAge_ - wait) / cycle, 0.0f, 1.0f);
    // Quarters: lift, draw back, push home, turn down; each eased in and out.
    auto ease = [](float x) { x = std::clamp(x, 0.0f, 1.0f); return x * x * (3 - 2 * x); };
    float lift = ease(t * 4) * (1 - ease(t * 4 - 3));
    float back = ease(t * 4 - 1) * (1 - ease(t * 4 - 2));
    boltOpen_ = 0.5f * (lift + back);
    Transform& bt = b->transform();
    // The handle, sticking out to the right, turns up about the bore (the model's z).
    bt.localRotation = boltRotation_ * Quat::euler(0, 0, boltLift * lift);
    bt.localPosition = boltPosition_ + Vec3{0, 0, -boltTravel * back};
}

void RifleInView::Update() {
    const float dt = runtime().time().deltaTime;
    puffs(dt);
    WeaponController* w = WeaponController::instance.get();
    if (!w) return;
    if (w != weapon_.get()) follow(*w);
    GameObject* m = model_.get();
    if (!m) return;
    Transform& t = m->transform();
    if (w->shotsFired() != shots_) {
        shots_ = w->shotsFired();
        fired(t);
    }
    kick_ = recoverSeconds > 0 ? std::max(0.0f, kick_ - dt / recoverSeconds) : 0;
    reload_ = std::clamp(reload_ + (w->isReloading() ? dt : -dt) * 4, 0.0f, 1.0f);
    flashLeft_ -= dt;
    workBolt(dt);
    if (GameObject* f = flash_.get()) f->SetActive(flashLeft_ > 0);
    // The kick is sharp and eases back; the reload dips in and out smoothly.
    float k = kick_ * kick_;
    float d = reload_ * reload_ * (3 - 2 * reload_);
    t.localPosition = basePosition_ + Vec3{0, 0.012f * k - reloadDip * d, -kickBack * k};
    t.localRotation = baseRotation_ * Quat::euler(-kickUp * k, 0, reloadRoll * d);
}

}  // namespace scope
