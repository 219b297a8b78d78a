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

#include "platform/Input.h"
#include "platform/Runtime.h"

namespace scope::replay {

constexpr int kFormat = 1;        // the "replay" field of the first line
// Frames between two state hashes: 4 s at 60 frames a second. A hash of the level's live
// objects takes about 130 us; once every 240 frames it stays within 1 % of a headless frame.
constexpr int kHashEvery = 240;

// FNV-1a on 64-bit words (with a shift to carry the high bits down), 64 bits, in four lanes
// that take the words in turn: each word's multiply waits only on the word four before it, so
// the processor works on four at once. A state hash of the level's 5,000 objects must fit in
// a frame's spare microseconds.
struct Hash {
    static constexpr uint64_t kPrime = 0x100000001b3ULL;
    uint64_t lane[4] = {0xcbf29ce484222325ULL, 0x84222325cbf29ce4ULL, 0x9ce484222325cbf2ULL, 0x2325cbf29ce48422ULL};
    unsigned next = 0;

    void word(uint64_t w) {
        uint64_t& h = lane[next++ & 3];
        h = (h ^ w) * kPrime;
        h ^= h >> 32;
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
