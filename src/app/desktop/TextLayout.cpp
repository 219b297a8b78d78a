/*
 * Splits text into paragraphs at newlines, then walks each one adding up advances and cuts a line
 * when the sum passes the limit. Empty paragraphs still give a line, so the result holds at least
 * one, even for empty text.
 */
#include "app/desktop/TextLayout.h"

namespace scope {

namespace {
float widthOf(const std::u32string& s, size_t from, size_t to, const std::function<float(char32_t)>& advance) {
    float w = 0;
    for (size_t i = from; i < to; ++i) w += advance(s[i]);
    return w;
}

void emit(std::vector<TextLine>& out, const std::u32string& p, size_t from, size_t to,
          const std::function<float(char32_t)>& advance) {
    while (to > from && p[to - 1] == U' ') --to;  // a trailing space would skew centring
    out.push_back({p.substr(from, to - from), widthOf(p, from, to, advance)});
}
}  // namespace

std::vector<TextLine> wrapText(const std::u32string& text, float maxWidth,
                               const std::function<float(char32_t)>& advance) {
    std::vector<TextLine> out;
    size_t start = 0;
    while (true) {
        size_t nl = text.find(U'\n', start);
        std::u32string p = text.substr(start, nl == std::u32string::npos ? std::u32string::npos : nl - start);
        if (!p.empty() && p.back() == U'\r') p.pop_back();
        size_t lineStart = 0;
        size_t lastSpace = std::u32string::npos;
        float w = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            if (p[i] == U' ') lastSpace = i;
            w += advance(p[i]);
            if (maxWidth > 0 && w > maxWidth && i > lineStart && p[i] != U' ') {
                // With advances of 1 and a limit of 5, "aaa bbb" overflows at i = 5: the line is
                // cut at the space, index 3, "aaa" is emitted, and the next line starts at 4 with
                // w measured again as 2. Without a space, the overflowing character opens the next
                // line.
                size_t breakAt = (lastSpace != std::u32string::npos && lastSpace >= lineStart) ? lastSpace : i;
                emit(out, p, lineStart, breakAt, advance);
                lineStart = breakAt == i ? i : breakAt + 1;
                while (lineStart < i && p[lineStart] == U' ') ++lineStart;
                lastSpace = std::u32string::npos;
                w = widthOf(p, lineStart, i + 1, advance);
            }
        }
        emit(out, p, lineStart, p.size(), advance);
        if (nl == std::u32string::npos) break;
        start = nl + 1;
    }
    return out;
}

}  // namespace scope
