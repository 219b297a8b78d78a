#pragma once
// Components live on scene objects. Every moment hook is virtual and empty here; the type
// description notes which ones a type overrides, so the runtime only calls written hooks
// (a type without an every-frame hook never joins the every-frame list).
#include <cstddef>
#include <new>
#include <string_view>
#include <vector>

#include "platform/ComponentStore.h"
#include "platform/Object.h"
#include "platform/Reflection.h"
#include "platform/Routine.h"

namespace scope {

class GameObject;
class Transform;
class Runtime;
class Collider;
struct Collision;

class Component : public Object {
public:
    static const TypeInfo& staticType();
    virtual const TypeInfo& type() const { return staticType(); }
    using BaseType = Component;

    // Components are made in the component store, side by side with others of their type.
    static void* operator new(std::size_t bytes) { return componentStore::allocate(bytes); }
    static void operator delete(void* p, std::size_t bytes) noexcept { componentStore::release(p, bytes); }
    static void* operator new(std::size_t bytes, std::align_val_t align) { return ::operator new(bytes, align); }
    static void operator delete(void* p, std::size_t bytes, std::align_val_t align) noexcept {
        ::operator delete(p, bytes, align);
    }

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const;
    Runtime& runtime() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled, on an object active in the hierarchy, and its enabling moment has run.
    bool isActiveAndEnabled() const { return live_; }

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    // Routines owned by this component.
    RoutineHandle StartRoutine(Routine r);
    void StopRoutine(RoutineHandle h);
    void StopAllRoutines();
    // Calls this component's no-argument operation `op` (by its described name) after
    // `delay` seconds of game time; held while the time scale is 0.
    void Invoke(std::string_view op, double delay);

    // ---- moments (docs/ARCHITECTURE.md, "Moments", says when and in which order) ----
    // Once, when the component first stands on an active object: every field is set, other
    // objects of the same scene exist but may not have run their own creation moment yet.
    virtual void Awake() {}
    // Each time the component becomes live: enabled, on an object active in the hierarchy.
    virtual void OnEnable() {}
    // Each time it stops being live: disabled, object deactivated, destroyed or unloaded.
    virtual void OnDisable() {}
    // Once, before the first every-frame hook, in the first-frame step after it went live.
    virtual void Start() {}
    // Every frame while live, after physics; the frame's game time is Time::deltaTime.
    virtual void Update() {}
    // A trigger volume began or ended touching `other`, reported after each physics step.
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    // A solid contact began, reported after the physics step that found it.
    virtual void OnCollisionEnter(const Collision& c) {}
    // Once, as the component or its object goes, if its creation moment ran.
    virtual void OnDestroy() {}

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Runtime;
    friend class Scheduler;
    friend class SceneBuilder;
    GameObject* object_ = nullptr;
    uint64_t seq_ = 0;          // creation order; scene order for scene-loaded components
    int32_t updateIndex_ = -1;  // slot in the runtime's every-frame list
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;
    bool pendingStart_ = false;
    std::vector<RoutineHandle> routines_;
};

// Base of the game's behaviours (components with logic of their own).
class Behaviour : public Component {
    SCOPE_COMPONENT(Behaviour, Component)
};

namespace detail {
template <class T>
TypeInfo buildType(const char* name) {
    TypeInfo info;
    info.name = name;
    if constexpr (!std::is_same_v<typename T::BaseType, T>) {
        const TypeInfo& base = T::BaseType::staticType();
        info.base = &base;
        info.fields = base.fields;
        info.ops = base.ops;
        info.hooks = base.hooks;
        info.executionOrder = base.executionOrder;
    }
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        info.create = [] { return std::unique_ptr<Component>(new T()); };
#define SCOPE_HOOK(flag, fn, sig) \
    info.hooks.flag = info.hooks.flag || !std::is_same_v<decltype(&T::fn), sig Component::*>;
    using VoidFn = void();
    using TrigFn = void(Collider&);
    using CollFn = void(const Collision&);
    SCOPE_HOOK(awake, Awake, VoidFn)
    SCOPE_HOOK(onEnable, OnEnable, VoidFn)
    SCOPE_HOOK(onDisable, OnDisable, VoidFn)
    SCOPE_HOOK(start, Start, VoidFn)
    SCOPE_HOOK(update, Update, VoidFn)
    SCOPE_HOOK(triggerEnter, OnTriggerEnter, TrigFn)
    SCOPE_HOOK(triggerExit, OnTriggerExit, TrigFn)
    SCOPE_HOOK(collisionEnter, OnCollisionEnter, CollFn)
    SCOPE_HOOK(onDestroy, OnDestroy, VoidFn)
#undef SCOPE_HOOK
    TypeBuilder<T> b(info);
    if constexpr (requires(TypeBuilder<T>& x) { T::describe(x); }) T::describe(b);
    return info;
}
}  // namespace detail

}  // namespace scope
