#include "platform/navigation/NavMeshCache.h"

#include <cstring>
#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/navigation/NavMeshBuilder.h"

namespace scope {
namespace {

// FNV-1a, 64 bit: cheap, and collisions are resolved by comparing the stored inputs anyway.
class Hasher {
public:
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 0x100000001b3ULL;
    }
    template <class T>
    void value(T v) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&v, sizeof v);
    }
    void f(float v) { value(v == 0.0f ? 0.0f : v); }  // -0 and +0 build the same mesh
    void v3(Vec3 v) {
        f(v.x);
        f(v.y);
        f(v.z);
    }
    std::uint64_t result() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

struct Entry {
    NavGeometry geometry;
    NavMeshSettings settings;
    std::shared_ptr<const NavMesh> mesh;
};

struct State {
    std::mutex mutex;
    std::unordered_map<std::uint64_t, std::vector<Entry>> entries;
    std::size_t builds = 0;
    std::size_t hits = 0;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

std::uint64_t NavMeshCache::hashOf(const NavGeometry& g, const NavMeshSettings& s) {
    Hasher h;
    h.value(std::uint32_t{1});  // bump when the build pipeline changes what it produces
    h.value(g.vertices.size());
    for (Vec3 v : g.vertices) h.v3(v);
    h.value(g.indices.size());
    if (!g.indices.empty()) h.bytes(g.indices.data(), g.indices.size() * sizeof(g.indices[0]));
    h.value(g.walkable.size());
    if (!g.walkable.empty()) h.bytes(g.walkable.data(), g.walkable.size());
    h.value(g.obstacles.size());
    for (const NavGeometry::Box& b : g.obstacles) {
        h.v3(b.center);
        h.v3(b.halfExtents);
        h.f(b.yawDegrees);
    }
    for (float f : {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentMaxClimb,
                    s.agentMaxSlope, s.minRegionArea, s.mergeRegionArea, s.maxEdgeLength,
                    s.maxEdgeError, s.detailSampleDistance, s.detailSampleMaxError})
        h.f(f);
    h.value(s.maxVertsPerPolygon);
    h.value(static_cast<int>(s.partition));
    return h.result();
}

std::shared_ptr<const NavMesh> NavMeshCache::get(const NavGeometry& geometry,
                                                 const NavMeshSettings& settings) {
    const std::uint64_t key = hashOf(geometry, settings);
    State& st = state();
    // Held across the build so two loads of one level never build it twice.
    std::lock_guard lock(st.mutex);
    std::vector<Entry>& bucket = st.entries[key];
    for (const Entry& e : bucket) {
        if (e.settings == settings && e.geometry == geometry) {
            ++st.hits;
            return e.mesh;
        }
    }
    std::shared_ptr<const NavMesh> mesh;
    try {
        mesh = NavMeshBuilder(settings).build(geometry);
    } catch (...) {
        if (bucket.empty()) st.entries.erase(key);
        throw;
    }
    ++st.builds;
    bucket.push_back({geometry, settings, mesh});
    return mesh;
}

std::size_t NavMeshCache::buildCount() {
    std::lock_guard lock(state().mutex);
    return state().builds;
}

std::size_t NavMeshCache::hitCount() {
    std::lock_guard lock(state().mutex);
    return state().hits;
}

std::size_t NavMeshCache::size() {
    std::lock_guard lock(state().mutex);
    std::size_t n = 0;
    for (const auto& [key, bucket] : state().entries) n += bucket.size();
    return n;
}

void NavMeshCache::clear() {
    std::lock_guard lock(state().mutex);
    state().entries.clear();
}

}  // namespace scope
