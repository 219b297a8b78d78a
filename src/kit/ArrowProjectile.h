#pragma once
// An arrow or bolt: flies until it hits something and sticks in it; once loosened (its holder
// broke or died) it falls as a loose object.
#include "platform/Runtime.h"

namespace scope {

class BoxCollider;
class Rigidbody;

class ArrowProjectile : public Behaviour {
    SCOPE_COMPONENT(ArrowProjectile, Behaviour)
public:
    bool falling = false;          // loose: no longer stuck or flying
    Ref<Rigidbody> body;           // same object if unset
    Ref<BoxCollider> box;          // same object if unset
    float speed = 40;              // metres per second when launched

    static void describe(TypeBuilder<ArrowProjectile>& t);
    void Awake() override;
    void OnCollisionEnter(const Collision& c) override;

    // Sends it flying along `direction`.
    void Launch(Vec3 direction);
    // Detaches it to the top level, makes it dynamic and solid, tags it "Usable" and sets
    // falling.
    void Loosen();
    bool stuck() const { return stuck_; }
    Rigidbody* rigidbody() const;
    BoxCollider* boxCollider() const;

private:
    bool flying_ = false;
    bool stuck_ = false;
};

}  // namespace scope
