// The component store: behaviours of one type made one after another sit one after another
// in memory, so the every-frame walk reads them in order; a freed place serves the next
// component of its size and never one of another size.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Probe.h"
#include "platform/ComponentStore.h"
#include "platform/MemorySettings.h"

namespace scope::test {
namespace {

// Larger than a Counter, so the two sizes are kept apart.
class WideCounter : public Counter {
    SCOPE_COMPONENT(WideCounter, Counter)
public:
    char payload[200] = {};
};
SCOPE_REGISTER(WideCounter);

TEST(ComponentStore, OneTypeMadeInARowIsLaidOutInARowAndFreedPlacesAreReusedBySize) {
    if (!componentStore::pooled()) GTEST_SKIP() << "sanitizer builds take components from the heap";
    Runtime rt(Runtime::Config{{}, 1}, std::make_unique<MemorySettings>());
    std::vector<Counter*> counters;
    std::vector<WideCounter*> wide;
    for (int i = 0; i < 300; ++i) {
        GameObject* o = rt.CreateObject("O" + std::to_string(i));  // objects between them
        counters.push_back(o->AddComponent<Counter>());
        wide.push_back(o->AddComponent<WideCounter>());
    }
    auto step = [](auto* a, auto* b) { return reinterpret_cast<std::intptr_t>(b) - reinterpret_cast<std::intptr_t>(a); };
    const std::intptr_t stride = step(counters[0], counters[1]);
    EXPECT_GE(stride, static_cast<std::intptr_t>(sizeof(Counter)));
    EXPECT_LT(stride, static_cast<std::intptr_t>(sizeof(Counter) + 16));
    int inOrder = 0;
    for (size_t i = 1; i < counters.size(); ++i) inOrder += step(counters[i - 1], counters[i]) == stride;
    EXPECT_GE(inOrder, 290) << "only a new block may break the run";

    void* freedCounter = counters[7];
    void* freedWide = wide[7];
    rt.Destroy(counters[7]);
    rt.Destroy(wide[7]);
    rt.frame(1.0f / 60);
    GameObject* o = rt.CreateObject("Late");
    EXPECT_EQ(static_cast<void*>(o->AddComponent<WideCounter>()), freedWide);
    EXPECT_EQ(static_cast<void*>(o->AddComponent<Counter>()), freedCounter);
}

}  // namespace
}  // namespace scope::test
