/*
 * Turns JSON text into a complete UiStyle by starting from the defaults and overwriting a field
 * just when its new value passes the checks. load() reads the file and hands the text to parse(),
 * which passes each section's fields to a Reader. Rejected values add to the caller's warning list
 * and parsing goes on, so one bad field does not cost the others. Keys that are not looked up are
 * ignored without a warning.
 */
#include "app/desktop/UiStyle.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace scope {

namespace {

using nlohmann::json;

// Holds references, so the label and the warning list must outlive it; parse() keeps it as a local
// for that reason.
struct Reader {
    const std::string& label;
    std::vector<std::string>& warnings;

    void warn(const std::string& field, const std::string& what) {
        warnings.push_back(label + ": " + field + " " + what + "; using the default");
    }
    // Both bounds are allowed, and they are tested in double before the value is narrowed to
    // float. A missing key is silent, but an explicit null counts as the wrong kind and is warned
    // about.
    void number(const json& o, const char* key, const std::string& path, float& out, float lo, float hi) {
        if (!o.contains(key)) return;
        const json& v = o[key];
        if (!v.is_number()) return warn(path + key, "should be a number");
        auto f = v.get<double>();
        if (f < lo || f > hi) return warn(path + key, "should be from " + std::to_string(lo) + " to " + std::to_string(hi));
        out = static_cast<float>(f);
    }
    void color(const json& o, const char* key, const std::string& path, Color& out) {
        if (!o.contains(key)) return;
        const json& v = o[key];
        if (!v.is_array() || v.size() < 3 || v.size() > 4)
            return warn(path + key, "should be a colour [r, g, b] or [r, g, b, a]");
        // Components gather in a local array so that a bad one late in the list leaves the target
        // colour whole. Alpha starts at 1, so [1, 0.5, 0] becomes opaque; the size check above
        // keeps the index within four.
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number() || v[i].get<double>() < 0 || v[i].get<double>() > 1)
                return warn(path + key, "should hold numbers from 0 to 1");
            c[i] = v[i].get<float>();
        }
        out = {c[0], c[1], c[2], c[3]};
    }
    // Null covers both a missing section, which is silent, and one of the wrong kind, which is
    // warned about; callers skip the section either way. The pointer refers into the parsed
    // document and is valid only while that lives.
    const json* object(const json& o, const char* key) {
        if (!o.contains(key)) return nullptr;
        if (!o[key].is_object()) {
            warn(key, "should be an object");
            return nullptr;
        }
        return &o[key];
    }
};

}  // namespace

UiStyle UiStyle::parse(const std::string& text, const std::string& label, std::vector<std::string>& warnings) {
    UiStyle s;
    // The last argument turns parse exceptions off: malformed text yields a discarded value, which
    // the next check catches.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        warnings.push_back(label + ": not a JSON object; using the default style");
        return s;
    }
    Reader r{label, warnings};
    if (doc.contains("font")) {
        if (doc["font"].is_string() && !doc["font"].get<std::string>().empty()) s.font = doc["font"].get<std::string>();
        else r.warn("font", "should be a font file name");
    }
    if (doc.contains("fontSizes")) {
        const json& v = doc["fontSizes"];
        std::vector<int> sizes;
        // The list is taken whole or not at all: [20, 300] keeps the default sizes instead of just
        // 20. Testing ok first in the loop also stops a value that is not an array from being
        // indexed.
        bool ok = v.is_array() && !v.empty() && v.size() <= 8;
        for (size_t i = 0; ok && i < v.size(); ++i) {
            ok = v[i].is_number_integer() && v[i].get<int>() >= 6 && v[i].get<int>() <= 200;
            if (ok) sizes.push_back(v[i].get<int>());
        }
        if (ok) s.fontSizes = sizes;
        else r.warn("fontSizes", "should be a list of 1 to 8 whole pixel sizes from 6 to 200");
    }
    r.number(doc, "cornerRadius", "", s.cornerRadius, 0, 500);
    if (const json* b = r.object(doc, "button")) {
        r.number(*b, "pressedDarken", "button.", s.pressedDarken, 0, 1);
        r.number(*b, "disabledDarken", "button.", s.disabledDarken, 0, 1);
        r.number(*b, "disabledAlpha", "button.", s.disabledAlpha, 0, 1);
    }
    if (const json* b = r.object(doc, "slider")) {
        r.color(*b, "track", "slider.", s.sliderTrack);
        r.color(*b, "fill", "slider.", s.sliderFill);
        r.color(*b, "knob", "slider.", s.sliderKnob);
        r.number(*b, "trackHeight", "slider.", s.sliderTrackHeight, 0.01f, 1);
        r.number(*b, "knobSize", "slider.", s.sliderKnobSize, 0, 4);
    }
    if (const json* b = r.object(doc, "advert")) {
        r.color(*b, "overlay", "advert.", s.advertOverlay);
        r.color(*b, "panel", "advert.", s.advertPanel);
        r.color(*b, "frame", "advert.", s.advertFrame);
        r.color(*b, "text", "advert.", s.advertText);
        r.color(*b, "button", "advert.", s.advertButton);
        r.number(*b, "titleSize", "advert.", s.advertTitleSize, 6, 300);
        r.number(*b, "textSize", "advert.", s.advertTextSize, 6, 300);
    }
    return s;
}

UiStyle UiStyle::load(const std::filesystem::path& file, std::vector<std::string>& warnings) {
    // Binary mode passes the bytes on unchanged. An empty file opens normally and is then reported
    // by parse() as not being a JSON object.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        warnings.push_back("cannot read the UI style " + file.string() + "; using the default style");
        return {};
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), file.string(), warnings);
}

}  // namespace scope
