#pragma once
// How often the local ad network has an ad to give for a load request: always, never, or
// with probability P in [0, 1] per request.
#include <optional>
#include <string>
#include <string_view>

namespace scope {

class AdFill {
public:
    enum class Kind { Always, Never, Probability };

    // The default fills every request, so a fresh network behaves like a healthy one.
    AdFill() = default;

    static AdFill always() { return AdFill(Kind::Always, 1.0); }
    static AdFill never() { return AdFill(Kind::Never, 0.0); }
    // Throws std::invalid_argument naming the value when p is not a number in [0, 1].
    static AdFill probability(double p);

    // Parses "always", "never" (any case) or a decimal in [0, 1] such as "0.5"; surrounding
    // spaces are ignored. On bad text returns nullopt and, if `error` is given, a message that
    // quotes the text and says what is accepted.
    static std::optional<AdFill> parse(std::string_view text, std::string* error = nullptr);

    Kind kind() const { return kind_; }
    // Chance that one request fills: 1 for always, 0 for never, P otherwise.
    double chance() const { return chance_; }
    // "always", "never" or the probability as text; parse(toString()) gives the same fill.
    std::string toString() const;

    bool operator==(const AdFill&) const = default;

private:
    AdFill(Kind kind, double chance) : kind_(kind), chance_(chance) {}

    Kind kind_ = Kind::Always;
    double chance_ = 1.0;
};

}  // namespace scope
