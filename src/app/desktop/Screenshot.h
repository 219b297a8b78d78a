#pragma once
// Saving the drawn frame as a PNG. The graphics API hands rows over bottom row first; the
// file wants the top row first, so the rows are flipped on the way.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace scope {

class Screenshot {
public:
    // Reverses the row order of a `width` x `height` image of `channels` bytes per pixel.
    static void flipRows(std::vector<uint8_t>& pixels, int width, int height, int channels);
    // Reads the bound framebuffer (RGBA), flips it and writes an RGB PNG. The folder is made
    // when missing. False with `error` naming the file and the reason.
    static bool capture(const std::filesystem::path& file, int width, int height, std::string& error);
    static bool writePng(const std::filesystem::path& file, const std::vector<uint8_t>& rgbaTopDown, int width,
                         int height, std::string& error);
};

}  // namespace scope
