#pragma once
// The level-mode mission catalogue: entry k is mission k (a statement, the objectives in
// display order and a restriction flag). `setQuest` selects one entry and builds fresh target
// and count arrays from it; the in-level controller takes those arrays themselves (shared, not
// copied), so the counts it decrements are the ones held here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Runtime.h"

namespace scope {

class LevelMission : public Behaviour {
    SCOPE_COMPONENT(LevelMission, Behaviour)
public:
    // One objective: kill `amount` scene objects named `target`.
    struct Objective {
        std::string name = "Target Info";  // label in the scene data; nothing reads it
        std::string target;
        std::int32_t amount = 0;
        static void describeRecord(RecordBuilder<Objective>& r) {
            r.field("name", &Objective::name).field("target", &Objective::target).field("amount", &Objective::amount);
        }
    };
    // One mission of the catalogue.
    struct Levels {
        std::string name = "Level";  // label in the scene data; nothing reads it
        std::string statement;
        bool restrictTarget = false;  // a kill that matches no open objective fails the mission
        std::vector<Objective> objectives = std::vector<Objective>(1);
        // Whether a last single target arms every NPC for the one-shot bullet-camera finish.
        // Missions whose idea is a duel of body and head shots turn it off.
        bool specialAttack = true;
        float timeLimit = 150;  // game seconds on the mission clock
        std::string idea;       // what the mission is about, for the designers' table
        std::string area;       // where in the city it plays
        static void describeRecord(RecordBuilder<Levels>& r) {
            r.field("name", &Levels::name).field("statement", &Levels::statement);
            r.field("restrictTarget", &Levels::restrictTarget).field("objectives", &Levels::objectives);
            r.field("specialAttack", &Levels::specialAttack);
            r.field("timeLimit", &Levels::timeLimit).unit("s").atLeast(1);
            r.field("idea", &Levels::idea).field("area", &Levels::area);
        }
    };

    // Arrays shared with the in-level controller: a new selection makes new arrays, so a
    // controller that took the old ones keeps them.
    using Names = std::shared_ptr<std::vector<std::string>>;
    using Counts = std::shared_ptr<std::vector<std::int32_t>>;

    std::vector<Levels> levels = std::vector<Levels>(1);

    static void describe(TypeBuilder<LevelMission>& t);

    // Selects entry `questId`; false (and nothing changes) when there is no such entry.
    bool setQuest(int questId);
    const Names& getLevelTarget() const { return targets; }
    const Counts& getLevelTargetAmount() const { return Amount; }
    bool getRestrictionStatus() const { return restriction; }
    const std::string& getStatement() const { return quest; }
    // The selected mission's special-attack wish and clock; the defaults before a selection.
    bool specialAttackWanted() const { return specialAttack_; }
    float timeLimit() const { return timeLimit_; }

private:
    friend class LevelManager;
    friend struct MissionTestAccess;
    Names targets;
    Counts Amount;
    std::string quest;
    std::string action;  // nothing reads it
    bool restriction = false;
    bool specialAttack_ = true;
    float timeLimit_ = 150;
};

}  // namespace scope
