#pragma once
// The navigation mesh and crowd of one runtime, and the bridge to NavAgent components.
//
// Every game host gets one (a host extension); a runtime built without a host gets one with
// install(rt), which also takes in the live agents and builds the mesh of the current scene.
//
// When a scene has loaded, it takes up the mesh of its live, solid colliders through
// NavMeshCache: the one already in memory, else the level's baked file in <data>/navmesh/
// (written by scopeline-bake, a build step), else the one in the profile's cache folder,
// else a new build, which goes into that folder. The geometry taken from the colliders:
//   - walkable colliders: boxes as their twelve triangles (faces whose world normal points up
//     are walked on, the others block); spheres and capsules as the top of their bounds;
//   - static (no Rigidbody in their hierarchy) colliders with navObstacle set and walkable
//     clear: boxes as obstacle boxes turned by their yaw, spheres and capsules as their bounds.
// Triggers take no part. A scene without a walkable collider has no mesh: its agents are not
// on the mesh and nothing fails.
// After every-frame hooks the crowd moves by the frame's game time and agents write their
// positions (and turn) to their objects.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Runtime.h"
#include "platform/RuntimeSystem.h"
#include "platform/navigation/NavCrowd.h"
#include "platform/navigation/NavCrowdSettings.h"
#include "platform/navigation/NavGeometry.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavMeshSettings.h"

namespace scope {

class NavAgent;

class NavigationSystem final : public RuntimeSystem {
public:
    explicit NavigationSystem(Runtime& rt);
    ~NavigationSystem() override;
    NavigationSystem(const NavigationSystem&) = delete;
    NavigationSystem& operator=(const NavigationSystem&) = delete;

    static NavigationSystem& install(Runtime& rt);
    static NavigationSystem* of(Runtime& rt) { return rt.system<NavigationSystem>(); }

    // Used by the next mesh build and crowd. A level is a city block a few hundred metres
    // across: 0.3 m cells (0.15 m high) keep the build's working memory near 30 MB and still
    // resolve the 0.4 m agent radius.
    NavMeshSettings meshSettings = [] {
        NavMeshSettings s;
        s.cellSize = 0.3f;
        s.cellHeight = 0.15f;
        return s;
    }();
    NavCrowdSettings crowdSettings;

    bool hasMesh() const { return mesh_ != nullptr; }
    const NavMesh* mesh() const { return mesh_.get(); }
    NavCrowd* crowd() { return crowd_.get(); }
    size_t meshBuilds() const { return builds_; }  // meshes really built for this runtime
    size_t meshLoads() const { return loads_; }    // meshes taken up, built or cached
    size_t agentCount() const { return agents_; }

    // The build input from the current live colliders.
    NavGeometry gatherGeometry();
    // Gathers again and takes up the mesh (agents are placed on it again if it changed).
    void rebuildMesh();
    // The baked mesh of a scene in the build list: <dataDir>/navmesh/<scene>.navmesh (empty
    // for a name that is not a plain file name).
    static std::filesystem::path bakedMeshFile(const std::filesystem::path& dataDir, std::string_view scene);

    void sceneLoaded(Runtime& rt) override;
    void lateUpdate(Runtime& rt) override;

    // ---- used by NavAgent ----------------------------------------------------------------
    void addAgent(NavAgent& a);
    void removeAgent(NavAgent& a, bool dying);
    bool setDestination(NavAgent& a, Vec3 target);
    void warp(NavAgent& a, Vec3 position);
    void setStopped(NavAgent& a, bool stopped);
    void resetPath(NavAgent& a);
    NavAgentId idOf(const NavAgent& a) const;
    bool hasRequestedDestination(const NavAgent& a, Vec3& out) const;
    void report(const std::string& what);

private:
    struct Entry {
        Ref<NavAgent> agent;
        bool used = false;
        NavAgentId id;
        Vec3 written;  // object position after the last write, to notice moves by game code
        bool placeFailed = false;
        Vec3 failedAt;
        // Values the crowd holds, to notice field changes.
        float speed = 0, acceleration = 0, radius = 0, height = 0, stoppingDistance = 0;
        bool stopped = false;
        bool hasDestination = false;
        Vec3 destination;
    };
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    bool place(uint32_t i);
    void unplace(uint32_t i);
    void takeUp(std::shared_ptr<const NavMesh> mesh);
    NavMeshStore meshStore();
    void sync(uint32_t i);
    void turn(NavAgent& a, Vec3 velocity, float dt);

    Runtime* rt_;
    std::shared_ptr<void> alive_ = std::make_shared<char>(0);
    std::shared_ptr<const NavMesh> mesh_;
    std::unique_ptr<NavCrowd> crowd_;
    std::vector<Entry> entries_;
    std::vector<uint32_t> free_;
    size_t agents_ = 0;
    size_t builds_ = 0, loads_ = 0;
    std::set<std::string> reported_;
};

}  // namespace scope
