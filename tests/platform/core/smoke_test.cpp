/*
 * Constructs a runtime with in-memory settings and steps it one frame.
 */
#include <gtest/gtest.h>
#include "platform/Runtime.h"
#include "platform/MemorySettings.h"
using namespace scope;
TEST(Smoke, Builds) {
    Runtime rt({}, std::make_unique<MemorySettings>());
    rt.frame(1.0f / 60);
}
