#pragma once
// Shared by the desktop tests: the offscreen environment and reading PNGs back.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/desktop/DesktopApp.h"
#include "support/TempDir.h"

namespace scope::test {

// No display and no sound card: the offscreen video driver (EGL) and the dummy audio
// driver, with the software rasteriser held to two threads so parallel tests share the CPU.
inline void useOffscreenDrivers() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("LP_NUM_THREADS", "2", 1);
}

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // rows top to bottom

    bool read(const std::filesystem::path& file) {
        int n = 0;
        unsigned char* p = stbi_load(file.string().c_str(), &width, &height, &n, 3);
        if (!p) return false;
        rgb.assign(p, p + static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
        stbi_image_free(p);
        return true;
    }
    // Pixel at x, y with y counted from the bottom (as the UI lays out).
    const unsigned char* at(int x, int yFromBottom) const {
        int y = height - 1 - yFromBottom;
        return &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
    }
    // Pixels in [x0, x1) x [y0, y1) (y from the bottom) that `pred` accepts.
    template <class Pred> int count(int x0, int y0, int x1, int y1, Pred pred) const {
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, width); ++x)
                if (pred(at(x, y))) ++n;
        return n;
    }
};

inline std::filesystem::path desktopTestData() { return SCOPELINE_DESKTOP_TEST_DATA; }

// The scene `sceneJson` alone in a data folder, played by the desktop program for `frames`
// frames at `width` x `height`, and the last frame's picture read back.
inline Picture drawScene(const std::string& sceneJson, int width, int height, int frames = 1) {
    TempDir data;
    data.write("build.json", R"({"start": "S", "scenes": {"S": "scenes/S.json"}})");
    data.write("scenes/S.json", sceneJson);
    auto file = data.path() / "shot.png";
    CommandLine cl;
    std::string error;
    EXPECT_TRUE(cl.parse({"--data", data.path().string(), "--profile", (data.path() / "profile").string(), "--screenshot",
                          file.string(), "--frames", std::to_string(frames), "--size",
                          std::to_string(width) + "x" + std::to_string(height)},
                         error))
        << error;
    EXPECT_EQ(runDesktopGame(cl), 0);
    Picture pic;
    EXPECT_TRUE(pic.read(file));
    return pic;
}

}  // namespace scope::test
