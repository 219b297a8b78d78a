/*
 * Moves an arrow through flight, sticking and falling, tracked by flying_, stuck_ and falling.
 * Launch starts the flight, the first collision during it pins the arrow to what it struck, and
 * Loosen frees it again. The rigid body is dynamic in flight and when loose, and kinematic while
 * stuck.
 */
#include "kit/ArrowProjectile.h"

#include "platform/colliders/BoxCollider.h"
#include "platform/colliders/Collision.h"
#include "platform/colliders/Rigidbody.h"

namespace scope {
SCOPE_REGISTER(ArrowProjectile);

void ArrowProjectile::describe(TypeBuilder<ArrowProjectile>& t) {
    t.field("falling", &ArrowProjectile::falling).field("body", &ArrowProjectile::body);
    t.field("box", &ArrowProjectile::box).field("speed", &ArrowProjectile::speed).unit("m/s").atLeast(0);
    t.op("Loosen", &ArrowProjectile::Loosen);
}

void ArrowProjectile::Awake() {
    if (!body) body = GetComponent<Rigidbody>();
    if (!box) box = GetComponent<BoxCollider>();
}

Rigidbody* ArrowProjectile::rigidbody() const { return body.get(); }
BoxCollider* ArrowProjectile::boxCollider() const { return box.get(); }

void ArrowProjectile::Launch(Vec3 direction) {
    Vec3 d = direction.normalized();
    // A zero direction gives no heading, so the arrow keeps its present state and parent.
    if (d.sqrLength() < 1e-12f) return;
    transform().setRotation(Quat::lookRotation(d));
    transform().SetParent(nullptr, true);
    flying_ = true;
    stuck_ = false;
    falling = false;
    if (Rigidbody* rb = body.get()) {
        rb->setKinematic(false);
        rb->setVelocity(d * speed);
    }
}

void ArrowProjectile::OnCollisionEnter(const Collision& c) {
    // Contacts outside a flight are ignored, so a loosened arrow does not stick where it lands.
    if (!flying_) return;
    // It sticks where it struck and rides along with what it hit.
    flying_ = false;
    stuck_ = true;
    if (Rigidbody* rb = body.get()) rb->setKinematic(true);
    // As a trigger, the box no longer pushes against the object it is lodged in.
    if (BoxCollider* b = box.get()) b->isTrigger = true;
    if (c.gameObject) transform().SetParent(&c.gameObject->transform(), true);
}

void ArrowProjectile::Loosen() {
    transform().SetParent(nullptr, true);
    if (Rigidbody* rb = body.get()) rb->setKinematic(false);
    if (BoxCollider* b = box.get()) b->isTrigger = false;
    gameObject().tag = "Usable";
    flying_ = false;
    stuck_ = false;
    falling = true;
}

}  // namespace scope
