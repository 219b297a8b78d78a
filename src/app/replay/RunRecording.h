#pragma once
// What a run's recording is made of, shared by the recorder and the replay: the line format
// (docs/replays.md), the data folder's version, the stored settings as JSON and the game-state
// hash a replay compares every 60th frame.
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
constexpr int kHashEvery = 60;    // frames between two state hashes

// FNV-1a on 64-bit words (with a shift to carry the high bits down), 64 bits: a state
// hash of the level's 5,000 objects must fit in a frame's spare microseconds.
struct Hash {
    uint64_t h = 0xcbf29ce484222325ULL;
    void word(uint64_t w) {
        h = (h ^ w) * 0x100000001b3ULL;
        h ^= h >> 32;
    }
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
    template <class T> void value(const T& v) { bytes(&v, sizeof v); }
    void text(std::string_view s) {
        bytes(s.data(), s.size());
        value(static_cast<uint32_t>(s.size()));
    }
    std::string hex() const;
};

// A hash of every file in the data folder (paths and contents, in path order).
std::string dataVersion(const std::filesystem::path& dataDir);
// The stored settings as {"i": {KEY: int}, "f": {KEY: float}, "s": {KEY: text}}.
nlohmann::json settingsJson(const StoredSettings& s);
// Replaces every stored setting with those of settingsJson's form; false on a malformed one.
bool restoreSettings(StoredSettings& s, const nlohmann::json& j, std::string& error);
// A hash of the stored settings (keys, kinds, values).
std::string settingsDigest(const StoredSettings& s);
// The game state a replay must reach at the same frame, in three parts joined by '-': the
// frame, game time, time scale and scene; every object (name, active flag, transform) with its
// components (type, enabled); the stored settings.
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

// Input as a recording line's "in" field, and back.
nlohmann::json inputJson(const Input::Fed& now, const Input::Fed& before);
Input::Fed inputFrom(const nlohmann::json& j, const Input::Fed& before);

}  // namespace scope::replay
