/*
 * Keeps each object's world placement and active state in step with its place in the scene tree.
 * Only local placement is stored: world values are worked out by walking the parent links on each
 * call, so nothing has to be refreshed when an ancestor moves. The active state is cached per
 * object instead, so SetParent and SetActive push it down the subtree, telling the runtime of a
 * deactivation before the flags drop and of an activation after they rise.
 */
#include "platform/GameObject.h"

#include <algorithm>

#include "platform/Runtime.h"

namespace scope {

// ---- Transform ----------------------------------------------------------------------------

Transform* Transform::parent() const { return owner_->parent_ ? &owner_->parent_->transform_ : nullptr; }
size_t Transform::childCount() const { return owner_->children_.size(); }
Transform& Transform::GetChild(size_t i) const { return owner_->children_.at(i)->transform_; }

// An empty path gives this transform itself, and empty parts are skipped, so "A//B" finds the same
// child as "A/B". Among siblings with one name the first in child order is followed, without
// coming back to try the others.
Transform* Transform::Find(std::string_view path) const {
    const GameObject* cur = owner_;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const GameObject* next = nullptr;
        for (GameObject* c : cur->children_)
            if (c->name == part) { next = c; break; }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(&cur->transform_);
}

Vec3 Transform::position() const {
    Vec3 p = localPosition;
    for (const GameObject* o = owner_->parent_; o; o = o->parent_) {
        const Transform& t = o->transform_;
        // Scale, then rotate, then shift: a local x of 1 under an unrotated parent at x 10 with
        // scale 2 lands at 10 + 2 * 1 = 12.
        p = t.localPosition + t.localRotation * scale(p, t.localScale);
    }
    return p;
}

Quat Transform::rotation() const {
    Quat q = localRotation;
    for (const GameObject* o = owner_->parent_; o; o = o->parent_) q = o->transform_.localRotation * q;
    return q;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale;
    for (const GameObject* o = owner_->parent_; o; o = o->parent_) s = scale(s, o->transform_.localScale);
    return s;
}

// Repeats the steps of position(), rotation() and lossyScale() in the same order, so a change to
// one of those must be made here too or the results part.
void Transform::worldPlacement(Vec3& p, Quat& q, Vec3& s) const {
    p = localPosition;
    q = localRotation;
    s = localScale;
    for (const GameObject* o = owner_->parent_; o; o = o->parent_) {
        const Transform& t = o->transform_;
        p = t.localPosition + t.localRotation * scale(p, t.localScale);
        q = t.localRotation * q;
        s = scale(s, t.localScale);
    }
}

void Transform::setPosition(Vec3 world) {
    Transform* p = parent();
    localPosition = p ? p->InverseTransformPoint(world) : world;
}

void Transform::setRotation(Quat world) {
    Transform* p = parent();
    localRotation = p ? (p->rotation().inverse() * world).normalized() : world;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    return position() + rotation() * scale(local, lossyScale());
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 s = lossyScale();
    // An axis scaled to almost zero is divided by 1 instead, which keeps the result finite.
    auto safe = [](float v) { return std::abs(v) < 1e-12f ? 1.0f : v; };
    Vec3 d = rotation().inverse() * (world - position());
    return {d.x / safe(s.x), d.y / safe(s.y), d.z / safe(s.z)};
}

void Transform::LookAt(Vec3 target) {
    Vec3 d = target - position();
    // A target on top of the object gives no direction, so the rotation is left alone; the limit
    // is on the squared length, about 1e-6 units of distance.
    if (d.sqrLength() > 1e-12f) setRotation(Quat::lookRotation(d));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* o = owner_;
    GameObject* np = newParent ? newParent->owner_ : nullptr;
    if (np == o->parent_) return;
    for (GameObject* a = np; a; a = a->parent_)
        if (a == o) return;  // never parent an object under itself
    // Must be read before the links change, because both walk up through the parents.
    Vec3 wp = position();
    Quat wr = rotation();
    Runtime& rt = o->runtime();
    bool wasActive = o->activeInHierarchy_;
    auto& from = o->parent_ ? o->parent_->children_ : rt.roots_;
    from.erase(std::remove(from.begin(), from.end(), o), from.end());
    o->parent_ = np;
    (np ? np->children_ : rt.roots_).push_back(o);
    ++rt.sceneEdits_;
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
    }
    bool nowActive = o->activeSelf_ && (!np || np->activeInHierarchy_);
    // The parent link is already the new one here, but the active flags still hold their old
    // values until refreshActive below.
    if (wasActive && !nowActive) rt.objectDeactivated(o);
    o->refreshActive(!np || np->activeInHierarchy_);
    if (!wasActive && nowActive) rt.objectActivated(o);
}

// ---- GameObject -----------------------------------------------------------------------------

GameObject::GameObject(Runtime& rt, std::string n) : name(std::move(n)), runtime_(&rt) {
    transform_.owner_ = this;
}

GameObject::~GameObject() = default;

GameObject* GameObject::root() {
    GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

// Sets flags for the whole subtree and nothing more; the callers tell the runtime.
void GameObject::refreshActive(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_;
    for (GameObject* c : children_) c->refreshActive(activeInHierarchy_);
}

void GameObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    bool parentActive = !parent_ || parent_->activeInHierarchy_;
    bool was = activeInHierarchy_;
    if (!on && was) {
        // Disable moments run while the objects still read as active, then the flags drop.
        runtime_->objectDeactivated(this);
    }
    activeSelf_ = on;
    refreshActive(parentActive);
    // Switching on an object under an inactive parent changes only its own flag, so the runtime
    // hears nothing yet.
    if (!was && activeInHierarchy_) runtime_->objectActivated(this);
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
    for (auto& c : components_)
        if (c->type().isA(type)) return c.get();
    return nullptr;
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.create) return nullptr;
    components_.push_back(type.create());
    // Points at the component, not at the vector's slot, so it stays valid if the vector grows.
    Component* c = components_.back().get();
    c->object_ = this;
    runtime_->componentAdded(c);
    return c;
}

}  // namespace scope
