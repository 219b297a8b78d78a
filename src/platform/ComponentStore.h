#pragma once
// Where components live in memory. Components of one size (so all components of one type)
// are cut from shared blocks one after another, in the order they are made. Scene order is
// creation order, so the every-frame walk reads each type's behaviours in address order
// instead of jumping between scene objects (a cache miss each at 100,000 behaviours).
// A freed place is reused by the next component of its size. Sanitizer builds take every
// component from the ordinary heap instead, so a use after free or a leak of a component is
// still reported.
#include <cstddef>

namespace scope::componentStore {

// Whether components come from the store's blocks (false in sanitizer builds).
bool pooled();
void* allocate(std::size_t bytes);
void release(void* p, std::size_t bytes) noexcept;

}  // namespace scope::componentStore
