#pragma once
// Look of the drawn UI, read from data/ui/style.json: font, baked font sizes, corner radius,
// button, slider and advert colours. Any field left out keeps its default; a field of the
// wrong kind is reported by name and keeps its default too.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace scope {

struct UiStyle {
    std::string font = "DejaVuSans.ttf";
    std::vector<int> fontSizes{20, 40, 80};  // pixels baked into atlases
    float cornerRadius = 10;                 // reference pixels, for images that ask for the style's
    float pressedDarken = 0.75f;             // colour factor of a held button
    float disabledDarken = 0.55f;            // colour factor of a button that cannot be tapped
    float disabledAlpha = 0.75f;
    Color sliderTrack{0.16f, 0.18f, 0.22f, 0.9f};
    Color sliderFill{0.96f, 0.68f, 0.18f, 1};
    Color sliderKnob{0.97f, 0.97f, 0.97f, 1};
    float sliderTrackHeight = 0.35f;  // of the slider's height
    float sliderKnobSize = 1.0f;      // knob diameter over the slider's height
    Color advertOverlay{0.02f, 0.02f, 0.04f, 1};  // a full-screen advert covers the game whole
    Color advertPanel{0.16f, 0.17f, 0.2f, 1};
    Color advertFrame{0.55f, 0.58f, 0.62f, 1};
    Color advertText{0.95f, 0.95f, 0.95f, 1};
    Color advertButton{0.85f, 0.25f, 0.2f, 1};
    float advertTitleSize = 64;  // reference pixels (1280 x 720)
    float advertTextSize = 28;

    // Reads the file; problems are appended to `warnings` (one line each) and the defaults
    // stay in place for what could not be read.
    static UiStyle load(const std::filesystem::path& file, std::vector<std::string>& warnings);
    // Parses style text; `label` names the source in warnings.
    static UiStyle parse(const std::string& text, const std::string& label, std::vector<std::string>& warnings);
};

}  // namespace scope
