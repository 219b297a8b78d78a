#pragma once
// Raises the level-mode progress after a won or skipped level: "Quest" is the level to play
// next, "SavedQuest" the highest unlocked one (both 0-based).
#include <string>

#include "platform/Runtime.h"

namespace scope {

class CLProgress : public Behaviour {
    SCOPE_COMPONENT(CLProgress, Behaviour)
public:
    // The last level index whose win still unlocks a next one (a catalogue of 12 levels).
    static constexpr int kLastUnlockingLevel = 10;

    // Writes key = currentLevel + 1 and raises "SavedQuest" to it; does nothing past level 10.
    void updateLevel(const std::string& key, int currentLevel);
    // The same without the bound; returns the value now under key.
    int getUpdatedLevel(const std::string& key, int currentLevel);
    void ResetData();

    static void describe(TypeBuilder<CLProgress>& t) { t.op("ResetData", &CLProgress::ResetData); }

private:
    void raise(const std::string& key, int currentLevel);
};

}  // namespace scope
