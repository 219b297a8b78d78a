/*
 * Turns ad fill settings into text and back. Text is trimmed, compared with the two keywords and
 * only then read as a number, which has to use up the whole text. The parser and the throwing
 * factory share one range test, so a chance outside [0, 1] is refused on both paths.
 */
#include "platform/services/AdFill.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace scope {

namespace {

bool validChance(double p) { return std::isfinite(p) && p >= 0.0 && p <= 1.0; }

// The casts matter: isspace is undefined for negative char values, which non-ASCII bytes can be.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// 17 significant digits are enough to read a double back unchanged: 0.1 becomes
// 0.10000000000000001 and parses to the same value, where the stream's default of 6 digits could
// lose some.
std::string formatChance(double p) {
    std::ostringstream out;
    out.precision(17);
    out << p;
    return out.str();
}

}  // namespace

AdFill AdFill::probability(double p) {
    if (!validChance(p))
        throw std::invalid_argument("ad fill probability must be a number in [0, 1], got " + formatChance(p));
    return AdFill(Kind::Probability, p);
}

std::optional<AdFill> AdFill::parse(std::string_view text, std::string* error) {
    const std::string_view t = trim(text);
    if (equalsIgnoreCase(t, "always")) return always();
    if (equalsIgnoreCase(t, "never")) return never();

    double p = 0.0;
    const char* end = t.data() + t.size();
    // ptr must reach the end, so "0.5x" fails although 0.5 was read. "1" gives kind Probability
    // with chance 1, which does not compare equal to always().
    const auto [ptr, ec] = std::from_chars(t.data(), end, p);
    // from_chars also reads "nan" and "inf"; validChance rejects both.
    if (!t.empty() && ec == std::errc() && ptr == end && validChance(p)) return AdFill(Kind::Probability, p);

    if (error) {
        *error = "bad ad fill \"" + std::string(text) +
                 "\": expected \"always\", \"never\" or a probability between 0 and 1 such as \"0.5\"";
    }
    return std::nullopt;
}

std::string AdFill::toString() const {
    switch (kind_) {
        case Kind::Always: return "always";
        case Kind::Never: return "never";
        case Kind::Probability: return formatChance(chance_);
    }
    return "always";
}

}  // namespace scope
