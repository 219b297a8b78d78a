#pragma once
// UTF-8 to code points for text drawing. Malformed input (stray continuation bytes, cut-off
// or overlong sequences, surrogates, values past U+10FFFF) becomes U+FFFD, one per bad
// sequence, so a broken string still draws instead of failing.
#include <string>
#include <string_view>

namespace scope {

inline constexpr char32_t kReplacementChar = 0xFFFD;

std::u32string decodeUtf8(std::string_view text);

}  // namespace scope
