#pragma once
// What mission control asks of combat. Combat is built on mission control, so mission code
// cannot name combat's behaviours; instead combat's behaviours implement these interfaces and
// mission control finds them among an object's components. The tie points one way: combat
// includes this header, mission never includes a combat header.
#include "platform/Runtime.h"

namespace scope {

// A body part of an NPC that the special attack can arm.
class SpecialAttackPart {
public:
    // Arms the part: the next far player hit launches the bullet camera, a head-shot kill always
    // starts bullet time, the part counts as the head and the player's damage is multiplied by 100.
    virtual void armSpecialAttack() = 0;

protected:
    ~SpecialAttackPart() = default;
};

// An NPC's hit points, as the special attack reads them.
class HitPointsHolder {
public:
    virtual float currentHitPoints() const = 0;

protected:
    ~HitPointsHolder() = default;
};

// Names the level's game manager object (the one carrying the in-level controller).
class GameManagerLink {
public:
    virtual GameObject* gameManagerObject() const = 0;

protected:
    ~GameManagerLink() = default;
};

}  // namespace scope
