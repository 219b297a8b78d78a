#pragma once
// What a run's recording is made of, shared by the recorder and the replay: the line format
// (docs/replays.md), the data folder's version, the stored settings as JSON and the game-state
// hash a replay compares every kHashEvery frames.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/Runtime.h"

namespace scope::replay {

constexpr int kFormat = 2;        // the "replay" field of the first line (1: the state hash of old builds)
// Frames between two state hashes: 1 s at 60 frames a second. Every kFullHashEvery frames,
// and at the first hash after a scene change, the hash covers every live object; the others
// cover the objects that may move (see StateHasher).
constexpr int kHashEvery = 60;
// The data version's place in a recording's first line until it has been taken (as wide as a
// version): a run that ended before leaves it there.
constexpr const char* kDataPending = "................";
constexpr int kFullHashEvery = 240;

// FNV-1a on 64-bit words (with a shift to carry the high bits down), 64 bits, in four lanes
// that take the words in turn: each word's multiply waits only on the word four before it, so
// the processor works on four at once.
struct Hash {
    static constexpr uint64_t kPrime = 0x100000001b3ULL;
    uint64_t lane[4] = {0xcbf29ce484222325ULL, 0x84222325cbf29ce4ULL, 0x9ce484222325cbf2ULL, 0x2325cbf29ce48422ULL};
    unsigned next = 0;

    static uint64_t mix(uint64_t h, uint64_t w) {
        h = (h ^ w) * kPrime;
        return h ^ (h >> 32);
    }
    void word(uint64_t w) {
        uint64_t& h = lane[next++ & 3];
        h = mix(h, w);
    }
    // Words sixteen at a time, a pair into each of eight lanes: the lane and the first word
    // times the second and a constant of the lane's, in 128 bits folded to 64. Three times as
    // fast as word() (one multiply for two words, eight at once, the lanes in registers); the
    // scene's objects go this way. n is a multiple of sixteen; the second four lanes go into
    // the first four at the end.
    void block(const uint64_t* w, size_t n) {
        auto fold = [](uint64_t x, uint64_t y) {
            const unsigned __int128 r = static_cast<unsigned __int128>(x) * y;
            return static_cast<uint64_t>(r) ^ static_cast<uint64_t>(r >> 64);
        };
        uint64_t a = lane[0], b = lane[1], c = lane[2], d = lane[3];
        uint64_t e = ~a, f = ~b, g = ~c, h = ~d;
        for (size_t i = 0; i + 16 <= n; i += 16) {
            a = fold(a ^ w[i], w[i + 1] ^ 0xa0761d6478bd642fULL);
            b = fold(b ^ w[i + 2], w[i + 3] ^ 0xe7037ed1a0b428dbULL);
            c = fold(c ^ w[i + 4], w[i + 5] ^ 0x8ebc6af09c88c6e3ULL);
            d = fold(d ^ w[i + 6], w[i + 7] ^ 0x589965cc75374cc3ULL);
            e = fold(e ^ w[i + 8], w[i + 9] ^ 0x1d8e4e27c47d124fULL);
            f = fold(f ^ w[i + 10], w[i + 11] ^ 0x9e3779b97f4a7c15ULL);
            g = fold(g ^ w[i + 12], w[i + 13] ^ 0xc2b2ae3d27d4eb4fULL);
            h = fold(h ^ w[i + 14], w[i + 15] ^ 0x165667b19e3779f9ULL);
        }
        lane[0] = mix(a, e), lane[1] = mix(b, f), lane[2] = mix(c, g), lane[3] = mix(d, h);
    }
    // Bytes and their count (the count ends the run, so "ab" + "c" differs from "a" + "bc").
    void bytes(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (; n >= 8; b += 8, n -= 8) {
            uint64_t w;
            std::memcpy(&w, b, 8);
            word(w);
        }
        uint64_t tail = static_cast<uint64_t>(n) << 56;
        std::memcpy(&tail, b, n);
        word(tail);
    }
    // A value of whole words (no count: its size is fixed).
    template <class T> void words(const T& v) {
        static_assert(sizeof(T) % 8 == 0);
        uint64_t w[sizeof(T) / 8];
        std::memcpy(w, &v, sizeof w);
        for (uint64_t x : w) word(x);
    }
    void text(std::string_view s) { bytes(s.data(), s.size()); }
    uint64_t digest() const;
    std::string hex() const;
};

// A hash of every file in the data folder (paths and contents, in path order). With a cache
// file, a file whose size and modification time (nanoseconds) are those the cache has for it
// is not read again: its hash comes from the cache, which is written back when it changed.
std::string dataVersion(const std::filesystem::path& dataDir, const std::filesystem::path& cacheFile = {});
// The stored settings as {"i": {KEY: int}, "f": {KEY: float}, "s": {KEY: text}}.
nlohmann::json settingsJson(const StoredSettings& s);
// Replaces every stored setting with those of settingsJson's form; false on a malformed one.
bool restoreSettings(StoredSettings& s, const nlohmann::json& j, std::string& error);
// A hash of the stored settings (keys, kinds, values).
std::string settingsDigest(const StoredSettings& s);
// The game state a replay must reach at the same frame, in three parts joined by '-': the
// frame, game time, time scale and scene; every object active in the hierarchy (name,
// transform, active flag) with its components (type, enabled) — an inactive subtree counts
// once it is active again; the stored settings.
std::string stateHash(Runtime& rt);

// The state hashes of one run, the recorder's or the replay's: full() is stateHash and notes
// the objects it found that may move (all but the stationary scenery, a tenth of a city
// level); moving() hashes the same three parts with only those objects, as they stand now
// (one destroyed or gone inactive since counts as such; one made since waits for the next
// full()). A full hash of a level takes about 35 us, a moving one about 5.
class StateHasher {
public:
    std::string full(Runtime& rt);
    std::string moving(Runtime& rt);

private:
    std::vector<Ref<GameObject>> moving_;
};
// What differs between two state hashes, in words ("the scene objects ...").
std::string stateDifference(const std::string& now, const std::string& recorded);

// Whether this frame's input is only the one finger of the last frame, moved by its delta
// (or held still): then a recording keeps just the delta.
bool isDrag(const Input::Fed& now, const Input::Fed& before, const std::optional<Touch>& last);
// The touch a drag entry stands for.
Touch dragTouch(const Touch& last, Vec2 delta);

// A number as JSON, without ".0" when it is whole (pixels mostly are).
inline nlohmann::json compactNumber(float v) {
    if (v > -1e9f && v < 1e9f && v == static_cast<float>(static_cast<long long>(v))) return static_cast<long long>(v);
    return v;
}

// Whether a frame's input has anything for a recording line (touches, keys, buttons, the wheel
// or another screen size): what inputJson would write, without making it.
bool anyInput(const Input::Fed& now, const Input::Fed& before);
// Input as a recording line's "in" field, and back.
nlohmann::json inputJson(const Input::Fed& now, const Input::Fed& before);
Input::Fed inputFrom(const nlohmann::json& j, const Input::Fed& before);

}  // namespace scope::replay
