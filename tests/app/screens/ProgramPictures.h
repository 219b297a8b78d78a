#pragma once
// The real program played through the offscreen driver, and the pictures it wrote.
#include <gtest/gtest.h>

#include <stb/stb_image.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace scope::test {

// Plays `script` with the program at `width` x `height`, its profile under `dir`, `flags`
// after the script; fails with what the program printed when it does not end cleanly.
inline void playProgram(TempDir& dir, const std::string& script, const std::string& flags, int width, int height) {
    auto file = dir.write("script.txt", script);
    std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 " +
                      std::string(SCOPELINE_BINARY_DIR) + "/scopeline --profile " + (dir.path() / "p").string() +
                      " --script " + file.string() + " --size " + std::to_string(width) + "x" + std::to_string(height) +
                      " " + flags + " > " + (dir.path() / "out.txt").string() + " 2>&1";
    int st = std::system(cmd.c_str());
    std::ifstream log(dir.path() / "out.txt");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "the program failed:\n" << text;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const {
        return &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
    }
};

// The picture at `png`, which should be `width` x `height`; empty when there is none.
inline Picture loadPicture(const std::string& png, int width, int height) {
    Picture p;
    int n = 0;
    unsigned char* data = stbi_load(png.c_str(), &p.width, &p.height, &n, 3);
    EXPECT_TRUE(data) << "no picture at " << png;
    if (!data) return p;
    p.rgb.assign(data, data + static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 3);
    stbi_image_free(data);
    EXPECT_EQ(p.width, width);
    EXPECT_EQ(p.height, height);
    return p;
}

}  // namespace scope::test
