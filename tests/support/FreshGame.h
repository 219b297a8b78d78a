#pragma once
// A test on the whole game, booted into its start scene on a fresh profile folder, as a
// first launch.
#include <gtest/gtest.h>

#include <memory>

#include "app/host/GameHost.h"
#include "support/TempDir.h"

namespace scope::test {

class FreshGame : public ::testing::Test {
protected:
    TempDir profile;
    std::unique_ptr<GameHost> host;

    void SetUp() override {
        HostOptions o;
        o.dataDir = SCOPELINE_DATA_DIR;
        o.profileDir = profile.path();
        host = std::make_unique<GameHost>(o);
        std::string error;
        ASSERT_TRUE(host->boot("", error)) << error;
    }
};

}  // namespace scope::test
