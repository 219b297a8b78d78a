// UTF-8 decoding, line breaking and the baked font.
#include <gtest/gtest.h>

#include "app/desktop/FontAtlas.h"
#include "app/desktop/TextLayout.h"
#include "app/desktop/Utf8.h"
#include "support/TempDir.h"

namespace scope::test {
namespace {

TEST(Utf8, DecodesAndReplacesEachBadSequenceOnce) {
    struct Case {
        std::string in;
        std::u32string out;
    };
    // A good sequence joins the payload bits: E2 82 AC gives 2, 02 and 2C, which make U+20AC. A
    // bad one yields a single U+FFFD however many bytes it spans, so F4 90 80 80, which would be
    // 0x110000, gives one and not four.
    const Case cases[] = {
        {"abc", U"abc"},
        {"\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},       // two-byte
        {"\xE2\x82\xAC 5", U"\u20AC 5"},                // three-byte
        {"\xF0\x9F\x8E\xAF", U"\U0001F3AF"},            // four-byte
        {"a\x80z", U"a\uFFFDz"},                        // stray continuation byte
        {"\xE2\x82", U"\uFFFD"},                        // cut off at the end
        {"\xE2\x82z", U"\uFFFDz"},                      // cut off before a plain byte, which survives
        {"\xC0\xAF", U"\uFFFD"},                        // overlong '/'
        {"\xED\xA0\x80", U"\uFFFD"},                    // a surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD"},                // past U+10FFFF
        {"\xFF!", U"\uFFFD!"},
        {"", U""},
    };
    // PrintToString escapes the raw bytes, so a failure shows which input it was.
    for (const Case& c : cases) EXPECT_EQ(decodeUtf8(c.in), c.out) << testing::PrintToString(c.in);
}

// Wraps the text and turns each line back into a plain string for comparing. The cast to char
// keeps ASCII only, so inputs must stay within it.
std::vector<std::string> lines(const std::string& text, float width) {
    // Every character 10 px wide.
    std::vector<std::string> out;
    for (const TextLine& l : wrapText(decodeUtf8(text), width, [](char32_t) { return 10.0f; })) {
        std::string s;
        for (char32_t c : l.text) s += static_cast<char>(c);
        // The reported width must match the text that is left: "hello" cut from "hello world" is
        // 50, without the space dropped at the break.
        EXPECT_FLOAT_EQ(l.width, 10.0f * static_cast<float>(l.text.size())) << s;
        out.push_back(s);
    }
    return out;
}

TEST(TextLayout, BreaksAtSpacesThenInsideLongWords) {
    using L = std::vector<std::string>;
    EXPECT_EQ(lines("hello world", 200), (L{"hello world"}));
    EXPECT_EQ(lines("hello world", 60), (L{"hello", "world"}));
    EXPECT_EQ(lines("hello world", 110), (L{"hello world"}));  // exactly fits
    // "one two" takes 70 and " three" would make it 130, over 90. "three four" needs 100, so it
    // breaks as well.
    EXPECT_EQ(lines("one two three four", 90), (L{"one two", "three", "four"}));
    EXPECT_EQ(lines("abcdefghij", 40), (L{"abcd", "efgh", "ij"}));
    // Each newline ends a line whatever the width, and two in a row keep an empty line between
    // them.
    EXPECT_EQ(lines("ab\ncd ef\n\ngh", 1000), (L{"ab", "cd ef", "", "gh"}));
    EXPECT_EQ(lines("windows\r\nline", 1000), (L{"windows", "line"}));
    // A width of 0 means no wrapping, not a break after each character.
    EXPECT_EQ(lines("no wrap at all here", 0), (L{"no wrap at all here"}));
    // Both spaces at the break are dropped, so the next line does not start with one.
    EXPECT_EQ(lines("wide  gap", 50), (L{"wide", "gap"}));
    EXPECT_EQ(lines("x", 5), (L{"x"}));  // a character wider than the line still shows
    // Empty text still gives one line, not an empty list.
    EXPECT_EQ(lines("", 100), (L{""}));
}

TEST(FontAtlas, BakesLatinCyrillicAndSymbolsAtEachSize) {
    auto file = FontAtlas::find("DejaVuSans.ttf");
    ASSERT_FALSE(file.empty()) << "the DejaVu fonts package is needed";
    FontAtlas f;
    std::string error;
    // The sizes are passed out of order on purpose: face indexes follow the sorted sizes, so 0 is
    // 16 px and 1 is 40 px.
    ASSERT_TRUE(f.load(file, {40, 16}, error)) << error;
    ASSERT_EQ(f.faces().size(), 2u);
    EXPECT_EQ(f.faces()[0].pixelSize, 16);  // sorted
    // faceFor takes the smallest face at least as big as the size asked for, so 17 goes to the 40
    // px face. Above the largest it settles for the largest.
    EXPECT_EQ(f.faceFor(10), 0);
    EXPECT_EQ(f.faceFor(16), 0);
    EXPECT_EQ(f.faceFor(17), 1);
    EXPECT_EQ(f.faceFor(300), 1);
    for (char32_t c : {U'A', U'\u00DC', U'\u0416', U'\u20AC', U'\u2605', U'\u2715'}) {
        const FontAtlas::Glyph* g = f.glyph(1, c);
        ASSERT_NE(g, nullptr);
        EXPECT_GT(g->advance, 5);
        EXPECT_GT(g->x1, g->x0);
        EXPECT_GT(g->y1, g->y0);
        EXPECT_LT(g->v1, g->v0) << "atlas rows run top down: a glyph's top is at the smaller v";
    }
    // Characters outside the atlas fall back to the replacement character.
    EXPECT_EQ(f.glyph(1, U'\u4E2D'), f.glyph(1, U'\uFFFD'));
    // Bigger faces have wider advances, in proportion.
    EXPECT_NEAR(f.advance(1, U'M') / f.advance(0, U'M'), 40.0 / 16, 0.15);
    // Measured from the baseline with up as positive, so the descent is negative.
    EXPECT_GT(f.faces()[1].ascent, 0);
    EXPECT_LT(f.faces()[1].descent, 0);
}

TEST(FontAtlas, BadFilesAndSizesAreNamed) {
    TempDir d;
    FontAtlas f;
    std::string error;
    EXPECT_FALSE(f.load(d.path() / "missing.ttf", {20}, error));
    EXPECT_NE(error.find("missing.ttf"), std::string::npos) << error;
    auto junk = d.write("junk.ttf", "this is not a font at all");
    EXPECT_FALSE(f.load(junk, {20}, error));
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos) << error;
    EXPECT_FALSE(f.loaded());
    // The font itself is good here: a size out of range is enough to refuse the load.
    EXPECT_FALSE(f.load(FontAtlas::find("DejaVuSans.ttf"), {2}, error));
    EXPECT_NE(error.find("outside 6..200"), std::string::npos) << error;
    // With no face loaded there is no replacement character to fall back on, so callers get null.
    EXPECT_EQ(f.glyph(0, U'A'), nullptr);
    EXPECT_TRUE(FontAtlas::find("NoSuchFont.ttf").empty());
}

}  // namespace
}  // namespace scope::test
