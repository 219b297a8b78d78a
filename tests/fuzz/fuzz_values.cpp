// The game's readers of stored values on whatever a store may hold: the levels, the chapter,
// the coin balance and the next claim moment, each key absent, of any kind, or any number.
// Reads stay in range, coin payments saturate, a claim moment that reads back is written and
// read again as the same instant, and nothing overflows (UBSan makes an overflow a finding).
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "frontend/NextClaimMoment.h"
#include "platform/MemorySettings.h"
#include "state/StoredValues.h"
#include "state/stored_keys.h"

namespace {

// Reads the input as a few bytes at a time; past its end, zeros.
struct Bytes {
    const uint8_t* data;
    size_t size;
    uint8_t byte() { return size ? (--size, *data++) : 0; }
    int32_t int32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | byte();
        int32_t out;
        std::memcpy(&out, &v, sizeof out);
        return out;
    }
};

// A value of any kind under `key`, or none.
void store(scope::StoredSettings& s, std::string_view key, Bytes& in) {
    switch (in.byte() % 4) {
        case 0: break;
        case 1: s.SetInt(key, in.int32()); break;
        case 2: {
            int32_t bits = in.int32();
            float f;
            std::memcpy(&f, &bits, sizeof f);
            s.SetFloat(key, f);
            break;
        }
        case 3: s.SetString(key, std::to_string(in.int32())); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace scope;
    Bytes in{data, size};
    MemorySettings s;
    for (std::string_view key : {keys::Quest, keys::StoryLevel, keys::TotalScore}) store(s, key, in);
    for (std::string_view key : keys::DateKeys) store(s, key, in);
    store(s, keys::UtcOffset, in);

    int q = stored::quest(s), chapter = stored::storyLevel(s), balance = stored::coins(s);
    if (q < -1 || q > stored::kLevelCount || chapter < -1 || chapter > stored::kChapterCount || balance < 0)
        __builtin_trap();
    stored::addCoins(s, in.int32());
    if (stored::coins(s) < 0) __builtin_trap();

    if (auto moment = NextClaimMoment::read(s)) {
        (void)NextClaimMoment::countdownText(NextClaimMoment::until(*moment, NextClaimMoment::Clock::now()));
        MemorySettings again;
        NextClaimMoment::write(again, *moment);
        auto back = NextClaimMoment::read(again);
        if (!back || *back != *moment) __builtin_trap();
    }
    return 0;
}
