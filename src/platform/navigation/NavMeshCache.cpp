/*
 * Keeps navigation meshes in one process-wide table and fills it on demand. A request is hashed,
 * looked up in memory, then tried against the baked file and the cache folder, and built only when
 * none of these has it; the mesh then goes into the table for the next request. One mutex covers
 * the table and its counters, and a request holds it from lookup to insertion, file access
 * included.
 */
#include "platform/navigation/NavMeshCache.h"

#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/navigation/Fnv1a.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/NavMeshFile.h"

namespace scope {
namespace {

// The inputs are stored whole beside the mesh because the map key is only a hash, so a hit has to
// be confirmed against them.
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
    std::size_t fileLoads = 0;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

std::uint64_t NavMeshCache::hashOf(const NavGeometry& g, const NavMeshSettings& s) {
    Fnv1a h;
    h.value(std::uint32_t{1});  // bump when the build pipeline changes what it produces
    // Each array is preceded by its length, so moving elements from one array to the next changes
    // the hashed bytes even when the contents run on.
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

std::filesystem::path NavMeshCache::cacheFile(const std::filesystem::path& cacheDir, std::uint64_t key) {
    // Sixteen digits, the eight-character suffix and the terminator take 25 of the 32 bytes; key
    // 0x1f gives 000000000000001f.navmesh.
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.navmesh", static_cast<unsigned long long>(key));
    return cacheDir / name;
}

std::shared_ptr<const NavMesh> NavMeshCache::get(const NavGeometry& geometry,
                                                 const NavMeshSettings& settings) {
    return get(geometry, settings, NavMeshStore{});
}

std::shared_ptr<const NavMesh> NavMeshCache::get(const NavGeometry& geometry, const NavMeshSettings& settings,
                                                 const NavMeshStore& store) {
    const std::uint64_t key = hashOf(geometry, settings);
    State& st = state();
    // Held across the build so two loads of one level never build it twice.
    std::lock_guard lock(st.mutex);
    // Adds an empty bucket for a new key; the reference stays good because the lock keeps clear()
    // out.
    std::vector<Entry>& bucket = st.entries[key];
    for (const Entry& e : bucket) {
        if (e.settings == settings && e.geometry == geometry) {
            ++st.hits;
            return e.mesh;
        }
    }
    // Runs with the mutex held, so a log callback must not call back into NavMeshCache.
    auto log = [&](const std::string& line) {
        if (store.log) store.log(line);
    };
    // Stays empty without a cache folder, which turns off both the read below and the write after
    // a build.
    const std::filesystem::path cached = store.cacheDir.empty() ? std::filesystem::path{} : cacheFile(store.cacheDir, key);
    std::shared_ptr<const NavMesh> mesh;
    for (const std::filesystem::path* file : {&store.baked, &cached}) {
        if (file->empty()) continue;
        NavMeshFile::Result r = NavMeshFile::read(*file, key, settings);
        if (r.status == NavMeshFile::Status::Loaded) {
            mesh = std::move(r.mesh);
            ++st.fileLoads;
            break;
        }
        if (r.status != NavMeshFile::Status::Missing)
            log("Navigation mesh " + file->string() + " is " +
                (r.status == NavMeshFile::Status::Stale ? "stale" : "damaged") + " (" + r.problem +
                "): " + (file == &store.baked ? "not used" : "built again"));
    }
    if (!mesh) {
        std::shared_ptr<const NavMesh> built;
        try {
            built = NavMeshBuilder(settings).build(geometry);
        } catch (...) {
            // Takes out the empty bucket made above, but leaves one that holds other inputs with
            // the same key.
            if (bucket.empty()) st.entries.erase(key);
            throw;
        }
        ++st.builds;
        // A mesh loaded from the baked file is not copied here. A failed write costs a log line,
        // and the mesh is still returned.
        if (!cached.empty()) {
            std::string error;
            if (!NavMeshFile::write(cached, NavMeshFile::encode(*built, key), error))
                log("Navigation mesh cache not written: " + error);
        }
        mesh = std::move(built);
    }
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

std::size_t NavMeshCache::fileLoads() {
    std::lock_guard lock(state().mutex);
    return state().fileLoads;
}

std::size_t NavMeshCache::size() {
    std::lock_guard lock(state().mutex);
    std::size_t n = 0;
    for (const auto& [key, bucket] : state().entries) n += bucket.size();
    return n;
}

// Meshes still held by callers live on through their shared pointers; the counters, hits included,
// keep their values.
void NavMeshCache::clear() {
    std::lock_guard lock(state().mutex);
    state().entries.clear();
}

}  // namespace scope
