/*
 * Turns one catalogue entry into the selected mission, splitting its objectives into two parallel
 * arrays that the getters hand out.
 */
#include "mission/LevelMission.h"

namespace scope {
SCOPE_REGISTER(LevelMission);

void LevelMission::describe(TypeBuilder<LevelMission>& t) { t.field("levels", &LevelMission::levels); }

bool LevelMission::setQuest(int questId) {
    // With 12 entries, ids 0 to 11 pass; -1 and 12 are refused before any member is written.
    if (questId < 0 || static_cast<size_t>(questId) >= levels.size()) {
        runtime().log().Log("No further quests are added !");
        return false;
    }
    const Levels& entry = levels[static_cast<size_t>(questId)];
    quest = entry.statement;
    restriction = entry.restrictTarget;
    specialAttack_ = entry.specialAttack;
    timeLimit_ = entry.timeLimit;
    auto names = std::make_shared<std::vector<std::string>>();
    auto counts = std::make_shared<std::vector<std::int32_t>>();
    names->reserve(entry.objectives.size());
    counts->reserve(entry.objectives.size());
    // One push to each array per objective keeps index i in both on the same objective.
    for (const Objective& o : entry.objectives) {
        names->push_back(o.target);
        counts->push_back(o.amount);
    }
    targets = std::move(names);
    Amount = std::move(counts);
    return true;
}

}  // namespace scope
