/*
 * Maps the ad enums to fixed text names and sorts formats into full-screen and rewarded ones. The
 * format names also drive parsing, which searches them through toString, so a name is changed in
 * one place for both directions.
 */
#include "platform/services/AdNetwork.h"

#include <cctype>
#include <string>

namespace scope {

std::string_view toString(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
        case AdFormat::RewardedInterstitial: return "rewarded_interstitial";
        case AdFormat::Banner: return "banner";
        case AdFormat::MRec: return "mrec";
    }
    // Reached only for a value outside the enum, such as one cast from a bad integer.
    return "unknown";
}

std::optional<AdFormat> parseAdFormat(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Tries the values 0 to 4 in turn, so the enumerators have to stay consecutive from 0 and
    // match kAdFormatCount; with a larger count the text "unknown" would be accepted as a format.
    // "MREC" is lowered to "mrec" and matches at 4.
    for (int i = 0; i < kAdFormatCount; ++i) {
        const auto format = static_cast<AdFormat>(i);
        if (lower == toString(format)) return format;
    }
    return std::nullopt;
}

std::string_view toString(AdPosition position) {
    switch (position) {
        case AdPosition::TopLeft: return "top_left";
        case AdPosition::TopCenter: return "top_center";
        case AdPosition::TopRight: return "top_right";
        case AdPosition::CenterLeft: return "center_left";
        case AdPosition::Centered: return "centered";
        case AdPosition::CenterRight: return "center_right";
        case AdPosition::BottomLeft: return "bottom_left";
        case AdPosition::BottomCenter: return "bottom_center";
        case AdPosition::BottomRight: return "bottom_right";
    }
    return "unknown";
}

std::string_view toString(AdErrorCode code) {
    switch (code) {
        case AdErrorCode::None: return "none";
        case AdErrorCode::NoFill: return "no_fill";
        case AdErrorCode::NotInitialized: return "not_initialized";
        case AdErrorCode::NotReady: return "not_ready";
        case AdErrorCode::AlreadyShowing: return "already_showing";
        case AdErrorCode::InvalidRequest: return "invalid_request";
    }
    return "unknown";
}

bool isFullScreen(AdFormat format) {
    return format == AdFormat::Interstitial || format == AdFormat::Rewarded ||
           format == AdFormat::RewardedInterstitial;
}

// A subset of the full-screen formats; the local network pays a reward on close for these alone.
bool isRewardedFormat(AdFormat format) {
    return format == AdFormat::Rewarded || format == AdFormat::RewardedInterstitial;
}

}  // namespace scope
