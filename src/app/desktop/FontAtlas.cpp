/*
 * Bakes a TrueType file into one bitmap atlas per pixel size with stb_truetype, and answers glyph
 * lookups from them. load() must succeed first: it reads the file, sorts the sizes and has bake()
 * pack each one. A caller then takes a face index from faceFor() and passes it to glyph() or
 * advance(). find() stands apart and only turns a font name into a path.
 */
#include "app/desktop/FontAtlas.h"

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace scope {

namespace {

struct Range {
    char32_t first, last;
};
constexpr std::array<Range, 11> kRanges{{
    {0x20, 0x7E},      // ASCII
    {0xA0, 0x17F},     // Latin-1 supplement and Latin Extended-A
    {0x370, 0x3FF},    // Greek
    {0x400, 0x45F},    // Cyrillic
    {0x2010, 0x2026},  // dashes, quotes, bullet, ellipsis
    {0x20AC, 0x20AC},  // euro sign
    {0x2190, 0x2195},  // arrows
    {0x2605, 0x2606},  // stars
    {0x2665, 0x2665},  // heart
    {0x2713, 0x2718},  // check and cross marks
    {0xFFFD, 0xFFFD},  // replacement character
}};

bool bake(const std::vector<unsigned char>& ttf, const stbtt_fontinfo& info, int px, FontAtlas::Face& face) {
    face.pixelSize = px;
    // Em-based scale, matching STBTT_POINT_SIZE below; the line metrics and the glyphs would
    // disagree in size if only one of the two changed.
    float scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(px));
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    face.ascent = static_cast<float>(asc) * scale;
    face.descent = static_cast<float>(desc) * scale;
    face.lineGap = static_cast<float>(gap) * scale;
    // Small sizes get horizontal oversampling for sharper stems; big ones do not need it.
    unsigned oversample = px <= 28 ? 2 : 1;
    // Only glyphs the font has are packed, so the atlas holds no empty boxes.
    std::vector<std::vector<int>> codes(kRanges.size());
    for (size_t r = 0; r < kRanges.size(); ++r)
        for (char32_t c = kRanges[r].first; c <= kRanges[r].last; ++c)
            if (stbtt_FindGlyphIndex(&info, static_cast<int>(c)) != 0 || c == 0x20) codes[r].push_back(static_cast<int>(c));
    int width = px <= 28 ? 1024 : 2048;
    // Heights double from 256 to 8192, six tries at most, and each try starts from a cleared
    // bitmap.
    for (int height = 256; height <= 8192; height *= 2) {
        face.bitmap.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        stbtt_pack_context pc;
        // One texel of padding keeps neighbouring glyphs from bleeding into each other when the
        // texture is filtered.
        if (!stbtt_PackBegin(&pc, face.bitmap.data(), width, height, 0, 1, nullptr)) return false;
        stbtt_PackSetOversampling(&pc, oversample, 1);
        std::vector<std::vector<stbtt_packedchar>> packed(kRanges.size());
        std::vector<stbtt_pack_range> ranges;
        for (size_t r = 0; r < kRanges.size(); ++r) {
            if (codes[r].empty()) continue;
            packed[r].resize(codes[r].size());
            stbtt_pack_range pr{};
            pr.font_size = STBTT_POINT_SIZE(static_cast<float>(px));
            pr.array_of_unicode_codepoints = codes[r].data();
            pr.num_chars = static_cast<int>(codes[r].size());
            // stb writes through this pointer, so packed and its inner vectors must not be resized
            // until packing is done.
            pr.chardata_for_range = packed[r].data();
            ranges.push_back(pr);
        }
        int ok = stbtt_PackFontRanges(&pc, ttf.data(), 0, ranges.data(), static_cast<int>(ranges.size()));
        stbtt_PackEnd(&pc);
        if (!ok) continue;  // did not fit: try a taller atlas
        face.width = width;
        face.height = height;
        face.glyphs.clear();
        for (size_t r = 0; r < kRanges.size(); ++r)
            for (size_t i = 0; i < codes[r].size(); ++i) {
                stbtt_aligned_quad q;
                float x = 0, y = 0;
                // Starting at pen position 0, 0 makes the quad relative to the pen, and the final
                // 0 keeps its fractional offsets instead of snapping to whole pixels.
                stbtt_GetPackedQuad(packed[r].data(), width, height, static_cast<int>(i), &x, &y, &q, 0);
                FontAtlas::Glyph g;
                g.x0 = q.x0;
                g.x1 = q.x1;
                // A quad from -10 to 2 in stb's terms becomes -2 to 10 here. The v coordinates
                // swap with it, so v0 still belongs to the bottom edge y0.
                g.y0 = -q.y1;  // stb's y grows downwards from the baseline
                g.y1 = -q.y0;
                g.u0 = q.s0;
                g.u1 = q.s1;
                g.v0 = q.t1;
                g.v1 = q.t0;
                g.advance = packed[r][i].xadvance;
                face.glyphs[static_cast<char32_t>(codes[r][i])] = g;
            }
        return true;
    }
    return false;
}

}  // namespace

bool FontAtlas::load(const std::filesystem::path& file, std::vector<int> sizes, std::string& error) {
    faces_.clear();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the font file " + file.string();
        return false;
    }
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // After stbtt_InitFont, info points into ttf rather than copying it, so ttf has to outlive the
    // bake() calls.
    stbtt_fontinfo info;
    if (ttf.size() < 12 || stbtt_GetNumberOfFonts(ttf.data()) < 1 ||
        !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        error = "the font file " + file.string() + " is not a TrueType font";
        return false;
    }
    // faceFor() relies on ascending order. Sizes 32, 16, 32 become 16, 32, so nothing is baked
    // twice.
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    if (sizes.empty()) {
        error = "no font sizes to bake";
        return false;
    }
    for (int px : sizes) {
        if (px < 6 || px > 200) {
            error = "font size " + std::to_string(px) + " is outside 6..200 pixels";
            // Smaller sizes may already be baked; they are dropped so a failed load leaves no
            // faces.
            faces_.clear();
            return false;
        }
        Face f;
        if (!bake(ttf, info, px, f)) {
            error = "cannot bake " + file.string() + " at " + std::to_string(px) + " pixels";
            faces_.clear();
            return false;
        }
        faces_.push_back(std::move(f));
    }
    return true;
}

// Picks the smallest face whose pixel size is at least px, else the largest. With faces 16, 24 and
// 48, a px of 20 gives the 24 face and 60 gives the 48 one. With no faces it returns -1, which
// glyph() answers with null.
int FontAtlas::faceFor(float px) const {
    for (size_t i = 0; i < faces_.size(); ++i)
        if (static_cast<float>(faces_[i].pixelSize) >= px) return static_cast<int>(i);
    return static_cast<int>(faces_.size()) - 1;
}

// Falls back to the replacement character, then to a question mark. The pointer leads into the
// face's own table and does not survive the next load().
const FontAtlas::Glyph* FontAtlas::glyph(int face, char32_t c) const {
    if (face < 0 || face >= static_cast<int>(faces_.size())) return nullptr;
    const auto& g = faces_[static_cast<size_t>(face)].glyphs;
    for (char32_t k : {c, char32_t{0xFFFD}, char32_t{'?'}})
        if (auto it = g.find(k); it != g.end()) return &it->second;
    return nullptr;
}

float FontAtlas::advance(int face, char32_t c) const {
    const Glyph* g = glyph(face, c);
    return g ? g->advance : 0;
}

std::filesystem::path FontAtlas::find(const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (name.empty()) return {};
    if (fs::path(name).is_absolute() && fs::is_regular_file(name, ec)) return name;
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF", "/usr/share/fonts/dejavu",
                            "/usr/share/fonts/truetype", "/usr/local/share/fonts"}) {
        fs::path p = fs::path(dir) / name;
        if (fs::is_regular_file(p, ec)) return p;
    }
    // Fontconfig knows where other systems keep it. The command is fixed text: no user input
    // reaches the shell.
    std::string family = fs::path(name).stem().string() == "DejaVuSans" ? "DejaVu Sans" : "";
    if (family.empty()) return {};
    if (FILE* p = popen("fc-match -f '%{file}' 'DejaVu Sans' 2>/dev/null", "r")) {
        char buf[1024];
        size_t n = fread(buf, 1, sizeof buf - 1, p);
        pclose(p);
        buf[n] = 0;
        fs::path found(buf);
        // fc-match names its nearest font, which can be another family. Without output n is 0 and
        // the result is empty.
        if (n > 0 && fs::is_regular_file(found, ec)) return found;
    }
    return {};
}

}  // namespace scope
