/*
 * Holds the scene tree: each GameObject embeds one Transform, owns its components and links to its
 * parent and children by plain pointers. Transform keeps no links of its own but goes through its
 * owner to reach the tree, which is why the two classes are friends. Component lookups scan an
 * object's component list and then, if asked, recurse into the children or climb the parents. The
 * templates at the end complete members that Component only declares, so code calling those needs
 * this header.
 */
#pragma once
// Scene objects: name, tag, layer, own active flag, transform and ordered components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace scope {

class Runtime;
class GameObject;

// `c` as a T, or nullptr. For component types the described type chain is checked first, a few
// pointer compares, so that the usual miss never reaches the language's cast (a string compare
// of type names per base class); interfaces that are not components take the cast alone.
template <class T>
T* componentAs(Component* c) {
    if constexpr (requires { T::staticType(); }) {
        if (!c->type().isA(T::staticType())) return nullptr;
    }
    return dynamic_cast<T*>(c);
}

// Position, rotation and scale relative to the parent (world when there is none).
class Transform {
public:
    // The only placement that is stored. Writing these fields directly takes effect at the next
    // world read, for this object and everything below it.
    Vec3 localPosition;
    Quat localRotation;
    Vec3 localScale = Vec3::one();

    GameObject& gameObject() const { return *owner_; }
    Transform* parent() const;
    // A null parent makes the object a root. With worldPositionStays the local position and
    // rotation are reworked to hold the world ones, while localScale is kept, so the world scale
    // can change. Nothing happens when the parent is already the current one, or is the object
    // itself or one of its descendants.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    size_t childCount() const;
    // Throws std::out_of_range when `i` is not below childCount().
    Transform& GetChild(size_t i) const;
    // Child by relative path "A/B", active or not; nullptr when missing.
    Transform* Find(std::string_view path) const;

    Vec3 position() const;
    void setPosition(Vec3 world);
    Quat rotation() const;
    void setRotation(Quat world);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 e) { setRotation(Quat::euler(e)); }
    Vec3 localEulerAngles() const { return localRotation.eulerAngles(); }
    void setLocalEulerAngles(Vec3 e) { localRotation = Quat::euler(e); }
    Vec3 lossyScale() const;
    // The three above in one walk up the parents, each exactly as its own call gives it.
    void worldPlacement(Vec3& position, Quat& rotation, Vec3& lossyScale) const;

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    // Rotation only: unlike TransformPoint, neither position nor scale has a part in it.
    Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
    void Translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }
    // Multiplying on the right turns the object about its own axes, not the parent's; normalizing
    // stops rounding errors from building up over many small turns.
    void Rotate(Vec3 eulerDegrees) { localRotation = (localRotation * Quat::euler(eulerDegrees)).normalized(); }
    void LookAt(Vec3 worldTarget);

private:
    friend class GameObject;
    // Set by the GameObject constructor; nearly every method here reads through it.
    GameObject* owner_ = nullptr;
};

class GameObject : public Object {
public:
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    ~GameObject() override;

    Runtime& runtime() const { return *runtime_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);
    bool CompareTag(std::string_view t) const { return tag == t; }
    bool survivesLoads() const { return survivor_; }

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    GameObject* root();

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // The first match in the order the components were added, whether enabled or not.
    template <class T> T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = componentAs<T>(c.get())) return t;
        return nullptr;
    }
    Component* GetComponent(const TypeInfo& type) const;
    // Appends to `out` without clearing it, which lets GetComponentsInChildren gather a whole
    // subtree in one vector.
    template <class T> void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = componentAs<T>(c.get())) out.push_back(t);
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    // Starts with this object itself and pays no heed to active flags on the way up.
    template <class T> T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    // The result is nullptr when the type has no create function, as with an abstract type.
    template <class T> T* AddComponent() { return static_cast<T*>(AddComponent(T::staticType())); }
    Component* AddComponent(const TypeInfo& type);

private:
    friend class Runtime;
    friend class Transform;
    friend class SceneBuilder;
    // Private, so objects are made only by the friends above.
    GameObject(Runtime& rt, std::string name);
    void refreshActive(bool parentActive);

    Runtime* runtime_;
    Transform transform_;
    // Neither this nor children_ owns anything: destroying an object frees its components but not
    // its children.
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    // The object's own switch. The flag below it is this one combined with those of all its
    // ancestors, and stays false until it is first worked out.
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool survivor_ = false;
    bool destroyPending_ = false;
};

// Depth first, the object itself before its children. For children A and B, everything under A is
// searched before B. Without includeInactive the search stops at an inactive object, which loses
// nothing since its descendants are inactive too.
template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (GameObject* c : children_)
        if (auto* t = c->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents(out);
    for (GameObject* c : children_) c->GetComponentsInChildren(out, includeInactive);
}

// Defined here because Component.h only forward-declares GameObject, and these bodies need the
// full class.
template <class T> T* Component::GetComponent() const { return object_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool inc) const {
    return object_->GetComponentInChildren<T>(inc);
}
template <class T> T* Component::GetComponentInParent() const { return object_->GetComponentInParent<T>(); }
inline Transform& Component::transform() const { return object_->transform(); }
inline Runtime& Component::runtime() const { return object_->runtime(); }

}  // namespace scope
#include "platform/Codecs.h"
