// scopeline-bake: writes the navigation mesh of every level in the build list to
// <data>/navmesh/<scene>.navmesh, so the game loads it instead of building it when a level
// starts. Each scene is loaded as the game loads it and its mesh is built from scratch; a
// file whose bytes would not change is left alone, and the file of a scene that no longer
// has walkable colliders is removed.
//
//   scopeline-bake [--data DIR] [--check]
//
// --check writes nothing and exits 1 when a file is missing, stale or left over.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "app/host/GameHost.h"
#include "platform/colliders/NavigationSystem.h"
#include "platform/navigation/NavError.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavMeshFile.h"

using namespace scope;
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The game logs to its profile folder; the tool's is thrown away at the end.
struct ScratchProfile {
    fs::path path;
    ScratchProfile() {
        path = fs::temp_directory_path() / ("scopeline-bake-" + std::to_string(std::random_device{}()));
        fs::create_directories(path);
    }
    ~ScratchProfile() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

}  // namespace

int main(int argc, char** argv) {
    fs::path data = SCOPELINE_DATA_DIR;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--data") && i + 1 < argc) {
            data = argv[++i];
        } else if (!std::strcmp(argv[i], "--check")) {
            check = true;
        } else {
            std::cerr << "usage: scopeline-bake [--data DIR] [--check]\n";
            return 2;
        }
    }

    ScratchProfile profile;
    HostOptions o;
    o.dataDir = data;
    o.profileDir = profile.path;
    o.memoryStore = true;
    GameHost host(o);
    Runtime& rt = host.runtime();
    try {
        rt.loadBuildList();
    } catch (const SceneError& e) {
        std::cerr << "scopeline-bake: " << e.what() << '\n';
        return 2;
    }

    int outOfDate = 0;
    for (const auto& [scene, file] : rt.buildList()) {
        const fs::path target = NavigationSystem::bakedMeshFile(data, scene);
        if (target.empty()) {
            std::cerr << "scopeline-bake: scene \"" << scene << "\" is not a plain file name; not baked\n";
            continue;
        }
        try {
            rt.loadSceneNow(scene);
        } catch (const SceneError& e) {
            std::cerr << "scopeline-bake: " << e.what() << '\n';
            return 1;
        }
        NavigationSystem* nav = NavigationSystem::of(rt);
        const NavGeometry geometry = nav->gatherGeometry();
        const bool exists = fs::exists(target);
        if (geometry.indices.empty()) {
            if (!exists) continue;
            ++outOfDate;
            std::cout << scene << ": no walkable collider; " << (check ? "left over " : "removed ") << target << '\n';
            if (!check) fs::remove(target);
            continue;
        }
        std::vector<std::uint8_t> bytes;
        std::size_t polygons = 0;
        try {
            auto mesh = NavMeshBuilder(nav->meshSettings).build(geometry);
            polygons = mesh->polygonCount();
            bytes = NavMeshFile::encode(*mesh, NavMeshCache::hashOf(geometry, nav->meshSettings));
        } catch (const NavError& e) {
            std::cerr << "scopeline-bake: scene \"" << scene << "\": " << e.what() << '\n';
            return 1;
        }
        const bool same = exists && readAll(target) == bytes;
        std::cout << scene << ": " << polygons << " polygons, " << bytes.size() / 1024 << " KiB, "
                  << (same ? "unchanged" : check ? "out of date" : "written") << '\n';
        if (same) continue;
        ++outOfDate;
        if (check) continue;
        std::string error;
        if (!NavMeshFile::write(target, bytes, error)) {
            std::cerr << "scopeline-bake: " << error << '\n';
            return 1;
        }
    }
    return check && outOfDate > 0 ? 1 : 0;
}
