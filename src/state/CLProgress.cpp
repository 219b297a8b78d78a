#include "state/CLProgress.h"

#include "state/stored_keys.h"

namespace scope {
SCOPE_REGISTER(CLProgress);

void CLProgress::raise(const std::string& key, int currentLevel) {
    StoredSettings& s = runtime().settings();
    // 1. The next level becomes the one to play.
    s.SetInt(key, currentLevel + 1);
    // 2. Progress only ever grows: replaying an early level never locks later ones.
    int next = s.GetInt(key);
    if (s.GetInt(keys::SavedQuest) < next) s.SetInt(keys::SavedQuest, next);
}

void CLProgress::updateLevel(const std::string& key, int currentLevel) {
    if (currentLevel > kLastUnlockingLevel) return;
    raise(key, currentLevel);
}

int CLProgress::getUpdatedLevel(const std::string& key, int currentLevel) {
    raise(key, currentLevel);
    return runtime().settings().GetInt(key);
}

void CLProgress::ResetData() { runtime().settings().SetInt(keys::SavedQuest, 0); }

}  // namespace scope
