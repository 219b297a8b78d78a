/*
 * Turns a trigger entry or a direct Explode call into a single blast. An entry is counted, may
 * detonate the mine, and is then reported through KitHooks::mineEntered. The blast starts its
 * effects, collects the colliders in the sphere, then walks that list applying push, player damage
 * and the KitHooks::blastHit report, scaled by one linear falloff. Outside handlers run in
 * between, so objects are held as Refs and checked again before use.
 */
#include "kit/Mine.h"

#include <algorithm>
#include <set>

#include "kit/KitHooks.h"
#include "kit/PlayerController.h"
#include "kit/PlayerWalker.h"
#include "kit/PositionalSound.h"
#include "platform/colliders/Collider.h"
#include "platform/colliders/Physics.h"
#include "platform/colliders/Rigidbody.h"
#include "platform/media/MeshRenderer.h"
#include "platform/media/ParticleSystem.h"

namespace scope {
SCOPE_REGISTER(Mine);

void Mine::describe(TypeBuilder<Mine>& t) {
    t.field("armed", &Mine::armed).field("blastRadius", &Mine::blastRadius).unit("m").atLeast(0);
    t.field("blastDamage", &Mine::blastDamage).unit("hit points").atLeast(0).field("blastForce", &Mine::blastForce).unit("N s").atLeast(0);
    t.field("hideOnExplode", &Mine::hideOnExplode).field("explosionEffect", &Mine::explosionEffect);
    t.field("explosionSound", &Mine::explosionSound);
    t.op("Explode", &Mine::Explode);
}

void Mine::OnTriggerEnter(Collider& other) {
    ++entries_;
    Ref<Mine> self(this);
    Ref<GameObject> entering(&other.gameObject());
    // The mine's own rule: anything heavy enough to have a rigid body sets it off, once.
    if (armed && !exploded_ && other.attachedRigidbody()) Explode();
    // The hook takes both objects by reference, so it is skipped if the blast destroyed either
    // one.
    if (!self || !entering) return;
    KitHooks::mineEntered.emit(*this, *entering);
}

void Mine::Explode() {
    if (exploded_) return;
    // Set before effects and hooks run, so an Explode call made from one of them returns at once.
    exploded_ = true;
    Runtime& rt = runtime();
    Ref<Mine> self(this);
    const Vec3 centre = transform().position();
    if (explosionEffect) rt.Instantiate(explosionEffect, centre, Quat{});
    if (auto* ps = GetComponent<ParticleSystem>()) ps->Play();
    PositionalSound::Play(rt, explosionSound, centre, 1, 1, 1, 1, 500);
    if (hideOnExplode) {
        std::vector<MeshRenderer*> renderers;
        gameObject().GetComponentsInChildren(renderers, true);
        for (auto* r : renderers) r->setEnabled(false);
    }
    // The negated test also stops a NaN radius; the falloff below divides by this value.
    if (!(blastRadius > 0)) return;

    std::vector<Ref<Collider>> caught;
    for (Collider* c : Physics::OverlapSphere(rt, centre, blastRadius, kAllLayers))
        if (c && c->gameObject().root() != gameObject().root()) caught.emplace_back(c);
    // A body can own several colliders; the set gives it one impulse, from the first of them in
    // the list.
    std::set<Rigidbody*> pushed;
    bool playerHurt = false;
    for (auto& ref : caught) {
        Collider* c = ref.get();
        if (!c) continue;
        Vec3 d = c->bounds().center - centre;
        float dist = d.length();
        Vec3 dir = dist > 1e-4f ? d / dist : Vec3::up();
        // With radius 4 and distance 3 this is 0.25, so damage 150 becomes 37.5 and impulse 12
        // becomes 3. A wide collider can touch the sphere with its centre outside, hence the
        // clamp.
        float falloff = std::max(0.0f, 1.0f - dist / blastRadius);  // 1 at the centre, 0 at the edge
        Rigidbody* rb = c->attachedRigidbody();
        if (rb && !rb->isKinematic && pushed.insert(rb).second) rb->AddForce(dir * (blastForce * falloff), ForceMode::Impulse);
        if (!playerHurt && c->gameObject().GetComponentInParent<PlayerWalker>()) {
            playerHurt = true;
            if (auto* p = rt.FindObjectOfType<PlayerController>(true)) p->ApplyDamage(blastDamage * falloff);
        }
        BlastHit hit;
        hit.collider = c;
        hit.gameObject = &c->gameObject();
        hit.rigidbody = rb;
        hit.damage = blastDamage * falloff;
        hit.direction = dir;
        hit.origin = centre;
        hit.attacker = self ? &transform() : nullptr;
        hit.source = self.get();
        KitHooks::blastHit.emit(hit);
    }
}

}  // namespace scope
