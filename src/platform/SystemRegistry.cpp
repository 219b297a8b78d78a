/*
 * Keeps system factories sorted by order and runs them to fill a runtime.
 */
#include "platform/SystemRegistry.h"

#include <algorithm>

namespace scope {

namespace {
std::vector<SystemFactory>& list() {
    // Built on first use, so static initialisers elsewhere can register in any sequence.
    static std::vector<SystemFactory> v;
    return v;
}
}  // namespace

void SystemRegistry::add(SystemFactory f) {
    auto& v = list();
    v.push_back(std::move(f));
    // Equal orders keep their registration sequence.
    std::stable_sort(v.begin(), v.end(), [](const SystemFactory& a, const SystemFactory& b) { return a.order < b.order; });
}

const std::vector<SystemFactory>& SystemRegistry::all() { return list(); }

void SystemRegistry::installAll(Runtime& rt, const SystemSetup& setup) {
    // A factory that returns null adds no system.
    for (const SystemFactory& f : list())
        if (auto s = f.create(rt, setup)) rt.addSystem(std::move(s));
}

}  // namespace scope
