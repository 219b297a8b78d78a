/*
 * Claims a table slot for each object, reusing the most recently freed one first, and on
 * destruction clears it before offering it again.
 */
#include "platform/Object.h"

namespace scope {

Object::Object() {
    auto& t = table();
    auto& f = freeSlots();
    if (!f.empty()) {
        slot_ = f.back();
        f.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(t.size());
        t.push_back({});
    }
    t[slot_].object = this;
    generation_ = t[slot_].generation;
}

Object::~Object() {
    auto& e = table()[slot_];
    e.object = nullptr;
    ++e.generation;
    freeSlots().push_back(slot_);
}

}  // namespace scope
