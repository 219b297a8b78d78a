/*
 * Keeps one process-wide list of host extensions, re-sorted on each add; equal orders stay in
 * registration order.
 */
#include "app/host/HostExtension.h"

#include <algorithm>

namespace scope {

namespace {
std::vector<HostExtension>& list() {
    // Built on first call, so static initialisers can register.
    static std::vector<HostExtension> v;
    return v;
}
}  // namespace

void HostExtension::add(HostExtension e) {
    auto& v = list();
    v.push_back(std::move(e));
    std::stable_sort(v.begin(), v.end(), [](const HostExtension& a, const HostExtension& b) { return a.order < b.order; });
}

const std::vector<HostExtension>& HostExtension::all() { return list(); }

}  // namespace scope
