#pragma once
// Shared by the desktop tests: the offscreen environment and reading PNGs back.
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

}  // namespace scope::test
