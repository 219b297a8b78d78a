#pragma once
// Readers for the stored values whose range the game relies on. The store is a file a player
// or a tool can edit, and a value its writers never produce (a level past the last one, a
// balance of 2,147,483,647 about to be paid a reward) must not index past a table or overflow
// a sum: such a value is clamped into range when read, and the store's log says so once,
// naming the key. Coin sums saturate instead of wrapping.
#include <string_view>

#include "platform/StoredSettings.h"

namespace scope::stored {

inline constexpr int kLevelCount = 12;   // level-mode levels, "Quest" 0..11
inline constexpr int kChapterCount = 5;  // story chapters, "storylevel" 0..4

// The integer under `key` clamped to lo..hi; an absent key (or one of another type) reads as
// `absent`, unchecked.
int intInRange(const StoredSettings& store, std::string_view key, int lo, int hi, int absent = 0);

// A level or chapter one past either end of its table is read as it is: every table lookup
// treats it as "no such mission" and plays the defaults. Anything further out is clamped to
// those, so that numbering from 1 (questId + 1) and stepping on cannot overflow.
int quest(const StoredSettings& store);       // "Quest", -1..12
int storyLevel(const StoredSettings& store);  // "storylevel", -1..5
int coins(const StoredSettings& store);       // "TotalScore", never negative

// a + b, held at the int limits instead of overflowing.
int saturatingAdd(int a, int b);
// Pays (or with a negative amount takes) coins; the balance stays within 0..INT_MAX.
void addCoins(StoredSettings& store, int amount);

}  // namespace scope::stored
