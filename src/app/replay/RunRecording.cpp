#include "app/replay/RunRecording.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <fstream>
#include <vector>

namespace scope::replay {

using nlohmann::json;

uint64_t Hash::digest() const {
    uint64_t h = 0xcbf29ce484222325ULL;
    for (uint64_t l : lane) {
        h = (h ^ l) * kPrime;
        h ^= h >> 29;
    }
    return h;
}

std::string Hash::hex() const {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(digest()));
    return buf;
}

namespace {
uint64_t fileHash(const std::filesystem::path& file, std::vector<char>& buf) {
    Hash h;
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return 0;
    for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), in)) > 0;) h.bytes(buf.data(), n);
    std::fclose(in);
    return h.digest();
}
}  // namespace

std::string dataVersion(const std::filesystem::path& dataDir, const std::filesystem::path& cacheFile) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    // Paths relative to the folder by their text alone: no look-ups on the disk.
    for (fs::recursive_directory_iterator it(dataDir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path().lexically_relative(dataDir));
    std::sort(files.begin(), files.end());
    // The cache: {"folder": DATA FOLDER, "files": {"PATH": [size, mtime ns, hash], ...}}, for
    // one data folder; anything unreadable in it is ignored.
    const std::string folder = fs::absolute(dataDir, ec).lexically_normal().string();
    json cache = json::object();
    if (!cacheFile.empty()) {
        std::ifstream in(cacheFile, std::ios::binary);
        if (in) cache = json::parse(in, nullptr, false);
        const bool fits = cache.is_object() && cache.contains("folder") && cache["folder"] == folder &&
                          cache.contains("files") && cache["files"].is_object();
        if (!fits) cache = {{"folder", folder}, {"files", json::object()}};
    }
    json& known = cache["files"];
    bool changed = false;
    Hash h;
    std::vector<char> buf;
    for (const fs::path& f : files) {
        const std::string name = f.generic_string();
        struct stat st {};
        const bool listed = ::stat((dataDir / f).c_str(), &st) == 0;
        const auto size = static_cast<uint64_t>(st.st_size);
        const auto mtime = static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000ull + static_cast<uint64_t>(st.st_mtim.tv_nsec);
        uint64_t fh = 0;
        const json* c = known.contains(name) ? &known[name] : nullptr;
        if (listed && c && c->is_array() && c->size() == 3 && (*c)[0] == size && (*c)[1] == mtime && (*c)[2].is_number_unsigned()) {
            fh = (*c)[2].get<uint64_t>();
        } else {
            if (buf.empty()) buf.resize(1 << 16);
            fh = fileHash(dataDir / f, buf);
            if (listed) known[name] = {size, mtime, fh};
            changed = true;
        }
        h.text(name);
        h.word(fh);
    }
    if (changed && !cacheFile.empty()) {
        // Written aside and renamed, so a reader never meets half a file.
        fs::create_directories(cacheFile.parent_path(), ec);
        const fs::path part = cacheFile.string() + "." + std::to_string(::getpid()) + ".part";
        {
            std::ofstream out(part, std::ios::binary);
            out << cache.dump();
        }
        fs::rename(part, cacheFile, ec);
        if (ec) fs::remove(part, ec);
    }
    return h.hex();
}

json settingsJson(const StoredSettings& s) {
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
        uint64_t kindAndNumber = static_cast<uint64_t>(v->index()) << 32;
        if (auto* i = std::get_if<int>(&*v)) kindAndNumber |= static_cast<uint32_t>(*i);
        else if (auto* f = std::get_if<float>(&*v)) kindAndNumber |= std::bit_cast<uint32_t>(*f);
        h.word(kindAndNumber);
        if (auto* t = std::get_if<std::string>(&*v)) h.text(*t);
    }
}
}  // namespace

std::string settingsDigest(const StoredSettings& s) {
    Hash h;
    hashSettings(h, s);
    return h.hex();
}

std::string stateHash(Runtime& rt) {
    Hash clock, objects, settings;
    const Time& t = rt.time();
    clock.word(t.frameCount);
    clock.word(std::bit_cast<uint64_t>(static_cast<double>(t.time)));
    clock.word(std::bit_cast<uint32_t>(t.timeScale()));
    clock.text(rt.activeScene());
    static_assert(sizeof(Vec3) == 12 && sizeof(Quat) == 16);
    struct Placed {
        float f[10];  // position, rotation, scale
    } placed;
    rt.findFirst(true, [&](GameObject* o) {
        objects.text(o->name);
        const Transform& tr = o->transform();
        std::memcpy(placed.f, &tr.localPosition, 12);
        std::memcpy(placed.f + 3, &tr.localRotation, 16);
        std::memcpy(placed.f + 7, &tr.localScale, 12);
        objects.words(placed);
        // The active flag, then a bit for each component's enabled flag, with their count.
        const auto& comps = o->components();
        uint64_t flags = (o->activeSelf() ? 1u : 0u) | static_cast<uint64_t>(comps.size()) << 48;
        for (size_t i = 0; i < comps.size() && i < 47; ++i)
            if (comps[i]->enabled()) flags |= 2ull << i;
        objects.word(flags);
        for (const auto& c : comps) objects.text(c->type().name);
        return false;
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
    const Touch d = dragTouch(*last, t.deltaPosition);
    return t.fingerId == d.fingerId && t.phase == d.phase && t.position.x == d.position.x &&
           t.position.y == d.position.y;
}

bool anyInput(const Input::Fed& now, const Input::Fed& before) {
    return !now.touches.empty() || !now.down.empty() || !now.up.empty() || now.scrollDelta != 0 ||
           now.held != before.held || now.buttons != before.buttons || now.screenSize.x != before.screenSize.x ||
           now.screenSize.y != before.screenSize.y;
}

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
            if (phase < 0 || phase > static_cast<int>(TouchPhase::Canceled)) throw std::out_of_range("touch phase");
            f.touches.push_back({t.at(0).get<int>(),
                                 {t.at(1).get<float>(), t.at(2).get<float>()},
                                 {t.at(3).get<float>(), t.at(4).get<float>()},
                                 static_cast<TouchPhase>(phase)});
        }
    return f;
}

}  // namespace scope::replay
