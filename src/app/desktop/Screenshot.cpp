/*
 * Reads the drawn frame back from OpenGL and stores it as a PNG. capture fetches RGBA bytes, turns
 * the rows over and hands the buffer to writePng, which drops the alpha, makes the folder and
 * encodes. A step that fails fills `error` and returns false.
 */
#include "app/desktop/Screenshot.h"

#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstring>

namespace scope {

void Screenshot::flipRows(std::vector<uint8_t>& px, int width, int height, int channels) {
    size_t row = static_cast<size_t>(width) * static_cast<size_t>(channels);
    // A buffer too small for the stated size is left untouched. With an odd height the middle row
    // stays where it is: for height 5, rows 0 and 1 trade places with rows 4 and 3.
    if (px.size() < row * static_cast<size_t>(height)) return;
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(px.begin() + static_cast<ptrdiff_t>(row * static_cast<size_t>(y)),
                         px.begin() + static_cast<ptrdiff_t>(row * static_cast<size_t>(y + 1)),
                         px.begin() + static_cast<ptrdiff_t>(row * static_cast<size_t>(height - 1 - y)));
}

bool Screenshot::writePng(const std::filesystem::path& file, const std::vector<uint8_t>& rgba, int width, int height,
                          std::string& error) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "screenshot " + file.string() + ": no image to write";
        return false;
    }
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // A folder that already exists leaves `ec` clear, so only a real failure stops here.
    if (ec) {
        error = "screenshot " + file.string() + ": cannot make the folder (" + ec.message() + ")";
        return false;
    }
    // Opaque RGB: the frame's alpha is whatever blending left there and means nothing.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (size_t i = 0, n = static_cast<size_t>(width) * static_cast<size_t>(height); i < n; ++i)
        std::memcpy(&rgb[i * 3], &rgba[i * 4], 3);
    if (!stbi_write_png(file.string().c_str(), width, height, 3, rgb.data(), width * 3)) {
        error = "screenshot " + file.string() + ": cannot write the file";
        return false;
    }
    return true;
}

bool Screenshot::capture(const std::filesystem::path& file, int width, int height, std::string& error) {
    std::vector<uint8_t> px(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    while (glGetError() != GL_NO_ERROR) {
    }  // errors left from drawing are not this read's
    // Rows must arrive without padding, as `px` is sized for exactly width * 4 bytes each. Under
    // an alignment of 8, a 3 pixel row would take 16 bytes instead of 12 and run past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "screenshot " + file.string() + ": reading the frame failed (GL error " + std::to_string(e) + ")";
        return false;
    }
    flipRows(px, width, height, 4);
    return writePng(file, px, width, height, error);
}

}  // namespace scope
