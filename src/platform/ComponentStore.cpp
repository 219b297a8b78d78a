#include "platform/ComponentStore.h"

#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define SCOPE_COMPONENTS_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SCOPE_COMPONENTS_ON_HEAP 1
#endif
#endif

namespace scope::componentStore {

namespace {

constexpr std::size_t kGrain = 16;          // bytes: the alignment operator new promises
constexpr std::size_t kLargest = 1024;      // bytes: larger components come from the heap
constexpr std::size_t kBlockBytes = 65536;  // bytes per block, about 800 small behaviours

struct FreePlace {
    FreePlace* next;
};

struct SizeClass {
    FreePlace* freed = nullptr;  // most recently freed first
    std::byte* next = nullptr;   // rest of the newest block
    std::byte* end = nullptr;
};

struct Store {
    SizeClass classes[kLargest / kGrain];
    std::vector<std::byte*> blocks;  // kept for the life of the process
};

// Never destroyed: components of objects that outlive main() are freed during exit.
Store& store() {
    static Store* s = new Store;
    return *s;
}

constexpr bool kPooled =
#if defined(SCOPE_COMPONENTS_ON_HEAP)
    false;
#else
    true;
#endif

}  // namespace

bool pooled() { return kPooled; }

void* allocate(std::size_t bytes) {
    if (!kPooled || bytes == 0 || bytes > kLargest) return ::operator new(bytes);
    const std::size_t size = (bytes + kGrain - 1) / kGrain * kGrain;
    SizeClass& c = store().classes[size / kGrain - 1];
    if (FreePlace* p = c.freed) {
        c.freed = p->next;
        return p;
    }
    if (static_cast<std::size_t>(c.end - c.next) < size) {
        const std::size_t count = kBlockBytes / size;
        auto* block = static_cast<std::byte*>(::operator new(count * size));
        store().blocks.push_back(block);
        c.next = block;
        c.end = block + count * size;
    }
    void* p = c.next;
    c.next += size;
    return p;
}

void release(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (!kPooled || bytes == 0 || bytes > kLargest) {
        ::operator delete(p, bytes);
        return;
    }
    const std::size_t size = (bytes + kGrain - 1) / kGrain * kGrain;
    SizeClass& c = store().classes[size / kGrain - 1];
    auto* place = static_cast<FreePlace*>(p);
    place->next = c.freed;
    c.freed = place;
}

}  // namespace scope::componentStore
