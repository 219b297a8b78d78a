#pragma once
// Base of everything a handle can point at (scene objects and components).
// Handles are (slot, generation) pairs into one process-wide table: when the target is
// destroyed its slot's generation moves on, so every old handle reads as none.
#include <cstdint>
#include <vector>

namespace scope {

class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    uint32_t slot() const { return slot_; }
    uint32_t generation() const { return generation_; }

    // Looks a live object up by handle parts; nullptr when gone.
    static Object* resolve(uint32_t slot, uint32_t generation) {
        if (slot == 0 || slot >= table().size()) return nullptr;
        const Entry& e = table()[slot];
        return e.generation == generation ? e.object : nullptr;
    }

private:
    struct Entry {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static std::vector<Entry>& table() {
        static std::vector<Entry> t(1);  // slot 0 stays empty: the "none" handle
        return t;
    }
    static std::vector<uint32_t>& freeSlots() {
        static std::vector<uint32_t> f;
        return f;
    }
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

// A handle to a T that knows when its target is gone.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {
        if (p) { slot_ = p->slot(); generation_ = p->generation(); }
    }
    T* get() const { return static_cast<T*>(Object::resolve(slot_, generation_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    template <class U>
    Ref<U> as() const { return Ref<U>(dynamic_cast<U*>(get())); }

private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace scope
