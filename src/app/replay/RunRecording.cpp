#include "app/replay/RunRecording.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <map>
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

namespace {
// The data version's cache, a text file: the data folder on the first line, then a line per
// file, "SIZE MTIME_NS HASH PATH" (decimal, decimal, hex). Read without a JSON parser: it is
// read on every launch.
struct CachedFile {
    uint64_t size = 0, mtime = 0, hash = 0;
};
std::map<std::string, CachedFile, std::less<>> readCache(const std::filesystem::path& file, const std::string& folder) {
    std::map<std::string, CachedFile, std::less<>> out;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line) || line != folder) return out;
    while (std::getline(in, line)) {
        CachedFile c;
        const char* p = line.data();
        const char* end = p + line.size();
        auto field = [&](uint64_t& v, int base) {
            auto [q, ec] = std::from_chars(p, end, v, base);
            if (ec != std::errc() || q == end || *q != ' ') return false;
            p = q + 1;
            return true;
        };
        if (field(c.size, 10) && field(c.mtime, 10) && field(c.hash, 16) && p < end) out[std::string(p, end)] = c;
    }
    return out;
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
    const std::string folder = fs::absolute(dataDir, ec).lexically_normal().string();
    auto cache = cacheFile.empty() ? decltype(readCache({}, {})){} : readCache(cacheFile, folder);
    bool changed = false;
    Hash h;
    std::vector<char> buf;
    std::string written = folder + "\n";
    for (const fs::path& f : files) {
        const std::string name = f.generic_string();
        struct stat st {};
        const bool listed = ::stat((dataDir / f).c_str(), &st) == 0;
        CachedFile now;
        now.size = static_cast<uint64_t>(st.st_size);
        now.mtime = static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000ull + static_cast<uint64_t>(st.st_mtim.tv_nsec);
        auto c = cache.find(name);
        if (listed && c != cache.end() && c->second.size == now.size && c->second.mtime == now.mtime) {
            now.hash = c->second.hash;
        } else {
            if (buf.empty()) buf.resize(1 << 16);
            now.hash = fileHash(dataDir / f, buf);
            changed = true;
        }
        h.text(name);
        h.word(now.hash);
        if (!listed) continue;
        char nums[64];
        std::snprintf(nums, sizeof nums, "%llu %llu %llx ", static_cast<unsigned long long>(now.size),
                      static_cast<unsigned long long>(now.mtime), static_cast<unsigned long long>(now.hash));
        written += nums + name + "\n";
    }
    if (changed && !cacheFile.empty()) {
        // Written aside and renamed, so a reader never meets half a file.
        fs::create_directories(cacheFile.parent_path(), ec);
        const fs::path part = cacheFile.string() + "." + std::to_string(::getpid()) + ".part";
        std::ofstream(part, std::ios::binary) << written;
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
