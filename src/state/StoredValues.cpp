/*
 * Reads stored integers through one clamping helper, intInRange, to which quest, storyLevel and
 * coins each pass a key and limits. Reading never rewrites the store. addCoins reads the balance
 * through coins, adds with saturatingAdd and writes the result back.
 */
#include "state/StoredValues.h"

#include <algorithm>
#include <limits>
#include <string>

#include "state/stored_keys.h"

namespace scope::stored {

int intInRange(const StoredSettings& store, std::string_view key, int lo, int hi, int absent) {
    const std::optional<StoredValue> v = store.Get(key);
    if (!v) return absent;
    const int* n = std::get_if<int>(&*v);
    if (!n) return store.GetInt(key, absent);  // tells the log about the type, once
    const int clamped = std::clamp(*n, lo, hi);
    // With quest's limits of -1..12, a stored 40 reads as 12 and is reported.
    if (clamped != *n)
        store.reportOnce(key, "range",
                         "stored value \"" + std::string(key) + "\" is " + std::to_string(*n) + ", outside " +
                             std::to_string(lo) + ".." + std::to_string(hi) + "; reading " +
                             std::to_string(clamped));
    return clamped;
}

int quest(const StoredSettings& store) { return intInRange(store, keys::Quest, -1, kLevelCount); }

int storyLevel(const StoredSettings& store) { return intInRange(store, keys::StoryLevel, -1, kChapterCount); }

int coins(const StoredSettings& store) {
    return intInRange(store, keys::TotalScore, 0, std::numeric_limits<int>::max());
}

int saturatingAdd(int a, int b) {
    int sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // A sum overflows only when both operands have the same sign, so the sign of b tells which
    // limit was passed.
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

void addCoins(StoredSettings& store, int amount) {
    // A balance of 30 and an amount of -50 give -20, stored as 0.
    store.SetInt(keys::TotalScore, std::max(0, saturatingAdd(coins(store), amount)));
}

}  // namespace scope::stored
