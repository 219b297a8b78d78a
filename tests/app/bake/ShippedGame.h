#pragma once
// The game's own data folder in a host on a scratch profile kept in memory, its build list
// read, so a test loads the shipped scenes as they are.
#include <string>

#include "app/host/GameHost.h"
#include "support/TempDir.h"

namespace scope::test {

struct ShippedGame {
    TempDir profile;
    HostOptions options = [this] {
        HostOptions o;
        o.dataDir = SCOPELINE_DATA_DIR;
        o.profileDir = profile.path();
        o.memoryStore = true;
        return o;
    }();
    GameHost host{options};
    Runtime& rt = host.runtime();

    ShippedGame() { rt.loadBuildList(); }
};

}  // namespace scope::test
