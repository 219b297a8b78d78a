#pragma once
// Breaks text into lines that fit a width: at explicit newlines, then greedily at spaces;
// a word wider than the whole line is broken between characters.
#include <functional>
#include <string>
#include <vector>

namespace scope {

struct TextLine {
    std::u32string text;  // without the space it was broken at
    float width = 0;      // pixels
};

// `advance` gives the pen advance of one character in pixels. maxWidth <= 0 wraps only at
// newlines.
std::vector<TextLine> wrapText(const std::u32string& text, float maxWidth,
                               const std::function<float(char32_t)>& advance);

}  // namespace scope
