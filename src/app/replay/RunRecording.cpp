#include "app/replay/RunRecording.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <map>
#include <typeinfo>
#include <unordered_map>
#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/media/MeshRenderer.h"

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
// A file's bytes: whole 128-byte runs through Hash::block (read straight into words), the
// rest and the count as Hash::bytes. 0 for a file that cannot be read.
uint64_t fileHash(int dirfd, const char* name, std::vector<uint64_t>& buf) {
    const int fd = ::openat(dirfd, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    Hash h;
    uint64_t total = 0;
    const size_t bytes = buf.size() * 8;
    for (;;) {
        size_t got = 0;
        ssize_t n = 0;
        while (got < bytes && (n = ::read(fd, reinterpret_cast<char*>(buf.data()) + got, bytes - got)) != 0) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            got += static_cast<size_t>(n);
        }
        const size_t whole = got / 128 * 128;
        h.block(buf.data(), whole / 8);
        total += got;
        if (got < bytes) {
            h.bytes(reinterpret_cast<const char*>(buf.data()) + whole, got - whole);
            break;
        }
    }
    ::close(fd);
    h.word(total);
    return h.digest();
}

struct Listed {
    std::string name;  // relative to the data folder, '/' between its parts
    uint64_t size = 0, mtime = 0;  // bytes; nanoseconds since the epoch
    int dirfd = -1;    // the folder it is in, open while the list is used
    std::string leaf;  // its name in that folder
};

// Every regular file under the folder open as `dirfd` (which it takes), depth first. Folders
// are read by their handles, so no path is looked up twice. A link to a folder is not
// followed (a loop would never end); a link to a file counts as the file.
void listFiles(int dirfd, const std::string& prefix, std::vector<Listed>& out, std::vector<int>& folders) {
    DIR* d = ::fdopendir(dirfd);
    if (!d) {
        ::close(dirfd);
        return;
    }
    const int fd = ::dirfd(d);
    folders.push_back(::dup(fd));
    const int mine = folders.back();
    std::vector<std::string> subfolders;
    while (const dirent* e = ::readdir(d)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        struct stat st {};
        if (e->d_type == DT_DIR) {
            subfolders.emplace_back(n);
            continue;
        }
        if (e->d_type == DT_UNKNOWN) {
            if (::fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISDIR(st.st_mode)) {
                subfolders.emplace_back(n);
                continue;
            }
        }
        if (::fstatat(fd, n, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
        out.push_back({prefix + n, static_cast<uint64_t>(st.st_size),
                       static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000ull + static_cast<uint64_t>(st.st_mtim.tv_nsec),
                       mine, n});
    }
    for (const std::string& sub : subfolders) {
        const int s = ::openat(fd, sub.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (s >= 0) listFiles(s, prefix + sub + "/", out, folders);
    }
    ::closedir(d);
}

// The data version's cache, a text file: its kind and the data folder on the first line, then
// a line per file, "SIZE MTIME_NS HASH PATH" (decimal, decimal, hex). Read without a JSON
// parser: it is read on every launch. A cache of another kind (an older build's hashes) or of
// another folder is not used.
constexpr const char* kCacheKind = "data-version 2 ";
struct CachedFile {
    uint64_t size = 0, mtime = 0, hash = 0;
};
std::unordered_map<std::string, CachedFile> readCache(const std::filesystem::path& file, const std::string& folder) {
    std::unordered_map<std::string, CachedFile> out;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line) || line != kCacheKind + folder) return out;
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
    std::vector<Listed> files;
    std::vector<int> folders;  // open while their files are read
    if (const int top = ::open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); top >= 0)
        listFiles(top, "", files, folders);
    std::sort(files.begin(), files.end(), [](const Listed& a, const Listed& b) { return a.name < b.name; });
    std::error_code ec;
    const std::string folder = fs::absolute(dataDir, ec).lexically_normal().string();
    auto cache = cacheFile.empty() ? decltype(readCache({}, {})){} : readCache(cacheFile, folder);
    bool changed = cache.size() != files.size();  // a file gone leaves the cache stale too
    Hash h;
    std::vector<uint64_t> buf;
    std::string written = kCacheKind + folder + "\n";
    for (const Listed& f : files) {
        uint64_t hash;
        auto c = cache.find(f.name);
        if (c != cache.end() && c->second.size == f.size && c->second.mtime == f.mtime) {
            hash = c->second.hash;
        } else {
            if (buf.empty()) buf.resize(1 << 13);  // 64 KB
            hash = fileHash(f.dirfd, f.leaf.c_str(), buf);
            changed = true;
        }
        h.text(f.name);
        h.word(hash);
        char nums[64];
        std::snprintf(nums, sizeof nums, "%llu %llu %llx ", static_cast<unsigned long long>(f.size),
                      static_cast<unsigned long long>(f.mtime), static_cast<unsigned long long>(hash));
        written += nums + f.name + "\n";
    }
    for (int fd : folders) ::close(fd);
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

namespace {
// A component's type as one word: a hash of its type's name (the same in every build and
// process), its lowest bit left free for the enabled flag. Found by the component's class
// (typeid reads it without a call), in a small table that keeps each name's hash after its
// first use: classes live as long as the program.
uint64_t typeWord(const std::type_info& cls, const Component& c) {
    struct Slot {
        const std::type_info* cls = nullptr;
        uint64_t word = 0;
    };
    thread_local Slot slots[256];
    Slot& s = slots[(reinterpret_cast<uintptr_t>(&cls) >> 4) & 255];
    if (s.cls != &cls) {
        Hash h;
        h.text(c.type().name);
        s = {&cls, h.digest() & ~1ull};
    }
    return s.word;
}

// The words of the scene's objects, gathered two kilobytes at a time (they stay in the fastest
// cache) for Hash::block.
class ObjectWords {
public:
    explicit ObjectWords(Hash& into) : into_(into) {}
    void put(uint64_t w) {
        buf_[n_++] = w;
        if (n_ == kSize) {
            into_.block(buf_, n_);
            n_ = 0;
        }
    }
    // Each object starts with its name's length and its component count, so the words of
    // one object never read as those of another. Returns whether it is stationary (its mesh
    // says it never moves, turns or changes while its scene is loaded: most of a city).
    bool object(const GameObject& o) {
        const auto& comps = o.components();
        const std::string& name = o.name;
        bool stationary = false;
        put(static_cast<uint64_t>(name.size() & 0xffffffffu) | static_cast<uint64_t>(comps.size()) << 32 |
            (o.activeSelf() ? 1ull << 63 : 0));
        for (const auto& c : comps) {
            const std::type_info& cls = typeid(*c);
            if (cls == typeid(MeshRenderer)) stationary |= static_cast<const MeshRenderer&>(*c).stationary;
            put(typeWord(cls, *c) | (c->enabled() ? 1 : 0));
        }
        // Whole words of the name, then its last bytes (read as the word that ends with them,
        // not copied, which would make the processor wait for the copy).
        const size_t whole = name.size() / 8 * 8;
        for (size_t i = 0; i < whole; i += 8) put(load(name.data() + i));
        if (const size_t rest = name.size() - whole; rest > 0) {
            uint64_t w = 0;
            if (whole > 0) w = load(name.data() + name.size() - 8) >> (8 * (8 - rest));
            else
                for (size_t i = rest; i-- > 0;) w = w << 8 | static_cast<unsigned char>(name[i]);
            put(w);
        }
        const Transform& tr = o.transform();
        put(pair(tr.localPosition.x, tr.localPosition.y));
        put(pair(tr.localPosition.z, tr.localRotation.x));
        put(pair(tr.localRotation.y, tr.localRotation.z));
        put(pair(tr.localRotation.w, tr.localScale.x));
        put(pair(tr.localScale.y, tr.localScale.z));
        return stationary;
    }
    void finish() {
        for (size_t i = 0; i < n_; ++i) into_.word(buf_[i]);
        n_ = 0;
    }

private:
    static uint64_t load(const char* p) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    }
    static uint64_t pair(float a, float b) {
        return std::bit_cast<uint32_t>(a) | static_cast<uint64_t>(std::bit_cast<uint32_t>(b)) << 32;
    }
    static constexpr size_t kSize = 256;  // a multiple of sixteen
    Hash& into_;
    uint64_t buf_[kSize];
    unsigned n_ = 0;  // not a uint64_t: a store into buf_ cannot change it
};

std::string clockHex(Runtime& rt) {
    Hash clock;
    const Time& t = rt.time();
    clock.word(t.frameCount);
    clock.word(std::bit_cast<uint64_t>(static_cast<double>(t.time)));
    clock.word(std::bit_cast<uint32_t>(t.timeScale()));
    clock.text(rt.activeScene());
    return clock.hex();
}

std::string settingsHex(Runtime& rt) {
    Hash settings;
    hashSettings(settings, rt.settings());
    return settings.hex();
}
}  // namespace

std::string StateHasher::full(Runtime& rt) {
    Hash objects;
    ObjectWords words(objects);
    moving_.clear();
    // Depth first in scene order, as Runtime::findFirst walks, passing over inactive subtrees.
    std::vector<GameObject*> stack;
    stack.reserve(256);
    const auto& roots = rt.roots();
    for (size_t i = roots.size(); i-- > 0;) stack.push_back(roots[i]);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (!o->activeInHierarchy()) continue;
        const auto& children = o->children();
        for (size_t i = children.size(); i-- > 0;) stack.push_back(children[i]);
        if (!words.object(*o)) moving_.emplace_back(o);
    }
    words.finish();
    return clockHex(rt) + "-" + objects.hex() + "-" + settingsHex(rt);
}

std::string StateHasher::moving(Runtime& rt) {
    Hash objects;
    ObjectWords words(objects);
    constexpr uint64_t kGone = 0x676f6e65, kInactive = 0x696e616374;  // "gone", "inact"
    for (const Ref<GameObject>& r : moving_) {
        const GameObject* o = r.get();
        if (!o) words.put(kGone);
        else if (!o->activeInHierarchy()) words.put(kInactive);
        else words.object(*o);
    }
    words.finish();
    return clockHex(rt) + "-" + objects.hex() + "-" + settingsHex(rt);
}

std::string stateHash(Runtime& rt) { return StateHasher().full(rt); }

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

bool anyInput(const Input::Fed& now, const Input::Fed& before) {
    return !now.touches.empty() || !now.down.empty() || !now.up.empty() || now.scrollDelta != 0 ||
           now.held != before.held || now.buttons != before.buttons || now.screenSize.x != before.screenSize.x ||
           now.screenSize.y != before.screenSize.y;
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
