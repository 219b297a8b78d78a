#pragma once
// A TrueType font baked into glyph atlases at a few pixel sizes (em sizes). Text of any size
// is drawn from the nearest atlas at or above it, scaled. The atlases cover Latin (with
// Latin-1 and Extended-A), Greek, Cyrillic, common punctuation, arrows and a few symbols;
// other characters draw as U+FFFD (or '?').
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace scope {

class FontAtlas {
public:
    struct Glyph {
        // Quad relative to the pen on the baseline, atlas pixels, y up.
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // Atlas texture coordinates: left, bottom, right, top.
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        float advance = 0;  // atlas pixels
    };
    struct Face {
        int pixelSize = 0;
        int width = 0, height = 0;
        std::vector<uint8_t> bitmap;  // one byte of coverage per pixel, rows top to bottom
        std::unordered_map<char32_t, Glyph> glyphs;
        float ascent = 0, descent = 0, lineGap = 0;  // atlas pixels; descent is negative
    };

    // Reads the font file and bakes every size (pixels, 6..200). False with `error` naming
    // the file and what was wrong.
    bool load(const std::filesystem::path& file, std::vector<int> pixelSizes, std::string& error);
    bool loaded() const { return !faces_.empty(); }
    const std::vector<Face>& faces() const { return faces_; }

    // The face to draw `pixelSize` text with: the smallest at or above it, else the largest.
    int faceFor(float pixelSize) const;
    // The glyph for `c`, falling back to U+FFFD, then '?'; nullptr only when neither exists.
    const Glyph* glyph(int face, char32_t c) const;
    float advance(int face, char32_t c) const;

    // Where the named font file is: `name` itself when it is a path that exists, else the
    // usual system font folders, else what fontconfig answers for the family. Empty when
    // nothing is found.
    static std::filesystem::path find(const std::string& name);

private:
    std::vector<Face> faces_;
};

}  // namespace scope
