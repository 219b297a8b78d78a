/*
 * Holds the text forms that a recording and its replay must agree on: the data version, stored
 * settings, the input of a frame and hashes of the game's state. inputJson writes a frame's input
 * as a difference from the state before it and inputFrom rebuilds it from the same state, so both
 * sides have to walk the frames in order. Settings go out and back through settingsJson and
 * restoreSettings, and stateDifference reads the layout that stateHash writes. Changing what is
 * hashed, or in what order, makes existing recordings disagree with new runs.
 */
#include "app/replay/RunRecording.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

namespace scope::replay {

using nlohmann::json;

// Zero-padded to 16 digits; stateDifference finds the parts of a state hash by that width.
std::string Hash::hex() const {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

std::string dataVersion(const std::filesystem::path& dataDir) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dataDir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), dataDir, ec));
    // Directory order can vary between machines, so paths are sorted. Each relative path is hashed
    // with the contents, which makes a rename change the version as well.
    std::sort(files.begin(), files.end());
    Hash h;
    std::vector<char> buf(1 << 16);
    for (const fs::path& f : files) {
        h.text(f.generic_string());
        std::ifstream in(dataDir / f, std::ios::binary);
        // The last read of a file comes up short and fails, yet still delivers bytes: 70000 bytes
        // arrive as 65536 and then 4464.
        while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0)
            h.bytes(buf.data(), static_cast<size_t>(in.gcount()));
    }
    return h.hex();
}

json settingsJson(const StoredSettings& s) {
    // Separate groups per type keep a float that is a whole number from coming back as an int.
    json out = {{"i", json::object()}, {"f", json::object()}, {"s", json::object()}};
    std::vector<std::string> keys = s.keys();
    std::sort(keys.begin(), keys.end());
    for (const std::string& k : keys) {
        auto v = s.Get(k);
        if (!v) continue;
        if (auto* i = std::get_if<int>(&*v)) out["i"][k] = *i;
        else if (auto* f = std::get_if<float>(&*v)) out["f"][k] = *f;
        else out["s"][k] = std::get<std::string>(*v);
    }
    return out;
}

bool restoreSettings(StoredSettings& s, const json& j, std::string& error) {
    if (!j.is_object()) {
        error = "the stored settings are not an object";
        return false;
    }
    // The old settings go before the new ones are checked, so a failure further down leaves a
    // partly filled store that has not been committed here.
    s.DeleteAll();
    for (const char* kind : {"i", "f", "s"}) {
        if (!j.contains(kind)) continue;
        if (!j[kind].is_object()) {
            error = std::string("stored settings \"") + kind + "\" is not an object";
            return false;
        }
        for (auto& [k, v] : j[kind].items()) {
            if (kind[0] == 'i' && v.is_number_integer()) s.SetInt(k, v.get<int>());
            else if (kind[0] == 'f' && v.is_number()) s.SetFloat(k, v.get<float>());
            else if (kind[0] == 's' && v.is_string()) s.SetString(k, v.get<std::string>());
            else {
                error = "stored setting \"" + k + "\" has a value of the wrong kind";
                return false;
            }
        }
    }
    s.commit();
    return true;
}

namespace {
void hashSettings(Hash& h, const StoredSettings& s) {
    std::vector<std::string> keys = s.keys();
    std::sort(keys.begin(), keys.end());
    for (const std::string& k : keys) {
        auto v = s.Get(k);
        if (!v) continue;
        h.text(k);
        // The type's index goes in too, so an int 0 and a float 0, whose bytes are the same, hash
        // differently. Reordering the variant's types would change the hashes.
        h.value(static_cast<uint8_t>(v->index()));
        if (auto* i = std::get_if<int>(&*v)) h.value(*i);
        else if (auto* f = std::get_if<float>(&*v)) h.value(*f);
        else h.text(std::get<std::string>(*v));
    }
}
}  // namespace

std::string settingsDigest(const StoredSettings& s) {
    Hash h;
    hashSettings(h, s);
    return h.hex();
}

// Objects are hashed in the order forEachObject visits them, so a changed order counts as a
// difference even when the objects are the same.
std::string stateHash(Runtime& rt) {
    Hash clock, objects, settings;
    const Time& t = rt.time();
    clock.value(t.frameCount);
    clock.value(t.time);
    clock.value(t.timeScale());
    clock.text(rt.activeScene());
    rt.forEachObject([&](GameObject* o) {
        objects.text(o->name);
        objects.value(o->activeSelf());
        const Transform& tr = o->transform();
        objects.value(tr.localPosition);
        objects.value(tr.localRotation);
        objects.value(tr.localScale);
        for (const auto& c : o->components()) {
            objects.text(c->type().name);
            objects.value(c->enabled());
        }
    });
    hashSettings(settings, rt.settings());
    return clock.hex() + "-" + objects.hex() + "-" + settings.hex();
}

std::string stateDifference(const std::string& now, const std::string& recorded) {
    static const char* parts[] = {"the frame, game time, time scale or scene",
                                  "the scene objects (names, active flags, transforms, components)",
                                  "the stored settings"};
    std::string out;
    for (size_t i = 0; i < 3; ++i) {
        // Sixteen digits and a dash make 17, so the parts begin at 0, 17 and 34. Both strings must
        // have this layout: compare throws when the start lies past the end.
        const size_t at = i * 17;
        if (now.compare(at, 16, recorded, at, 16) == 0) continue;
        out += (out.empty() ? "" : "; ") + std::string(parts[i]);
    }
    return out.empty() ? "the state hash" : out;
}

namespace {
json names(const std::set<std::string, std::less<>>& s) { return json(std::vector<std::string>(s.begin(), s.end())); }
std::set<std::string, std::less<>> nameSet(const json& j) {
    std::set<std::string, std::less<>> out;
    for (const json& n : j) out.insert(n.get<std::string>());
    return out;
}
}  // namespace

Touch dragTouch(const Touch& last, Vec2 delta) {
    Touch t;
    t.fingerId = last.fingerId;
    t.position = {last.position.x + delta.x, last.position.y + delta.y};
    t.deltaPosition = delta;
    t.phase = (delta.x != 0 || delta.y != 0) ? TouchPhase::Moved : TouchPhase::Stationary;
    return t;
}

bool isDrag(const Input::Fed& now, const Input::Fed& before, const std::optional<Touch>& last) {
    if (!last || now.touches.size() != 1 || !now.down.empty() || !now.up.empty() || now.scrollDelta != 0 ||
        now.held != before.held || now.buttons != before.buttons || now.screenSize.x != before.screenSize.x ||
        now.screenSize.y != before.screenSize.y)
        return false;
    const Touch& t = now.touches[0];
    // Rebuilds the touch from its delta alone and demands an exact match, since a drag line stores
    // only the delta. A lift or a jump fails here and goes out as full input.
    const Touch d = dragTouch(*last, t.deltaPosition);
    return t.fingerId == d.fingerId && t.phase == d.phase && t.position.x == d.position.x &&
           t.position.y == d.position.y;
}

// Touches, down, up and scroll belong to one frame and are written when present; held, btn and
// screen persist and are written on change. An emptied set is written as [], since leaving it out
// means unchanged.
json inputJson(const Input::Fed& now, const Input::Fed& before) {
    json j = json::object();
    if (!now.touches.empty()) {
        json t = json::array();
        for (const Touch& x : now.touches)
            t.push_back({x.fingerId, compactNumber(x.position.x), compactNumber(x.position.y),
                         compactNumber(x.deltaPosition.x), compactNumber(x.deltaPosition.y), static_cast<int>(x.phase)});
        j["t"] = std::move(t);
    }
    if (!now.down.empty()) j["down"] = names(now.down);
    if (!now.up.empty()) j["up"] = names(now.up);
    if (now.held != before.held) j["held"] = names(now.held);
    if (now.buttons != before.buttons) j["btn"] = names(now.buttons);
    if (now.screenSize.x != before.screenSize.x || now.screenSize.y != before.screenSize.y)
        j["screen"] = {now.screenSize.x, now.screenSize.y};
    if (now.scrollDelta != 0) j["scroll"] = now.scrollDelta;
    return j;
}

Input::Fed inputFrom(const json& j, const Input::Fed& before) {
    Input::Fed f;
    f.held = j.contains("held") ? nameSet(j["held"]) : before.held;
    f.buttons = j.contains("btn") ? nameSet(j["btn"]) : before.buttons;
    f.screenSize = before.screenSize;
    if (j.contains("screen")) f.screenSize = {j.at("screen").at(0).get<float>(), j.at("screen").at(1).get<float>()};
    if (j.contains("down")) f.down = nameSet(j["down"]);
    if (j.contains("up")) f.up = nameSet(j["up"]);
    if (j.contains("scroll")) f.scrollDelta = j["scroll"].get<float>();
    if (j.contains("t"))
        for (const json& t : j["t"]) {
            const int phase = t.at(5).get<int>();
            // Checked before the cast, which would accept a number outside the enum. It throws, as
            // at() does for a row that is too short, so callers have to catch.
            if (phase < 0 || phase > static_cast<int>(TouchPhase::Canceled)) throw std::out_of_range("touch phase");
            f.touches.push_back({t.at(0).get<int>(),
                                 {t.at(1).get<float>(), t.at(2).get<float>()},
                                 {t.at(3).get<float>(), t.at(4).get<float>()},
                                 static_cast<TouchPhase>(phase)});
        }
    return f;
}

}  // namespace scope::replay
