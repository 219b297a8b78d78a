#pragma once
// Stand-ins for the three combat behaviours mission control reaches through its interfaces
// (this test binary does not link combat): the hit points of an NPC, a body part that the
// special attack arms, and the holder that names the game manager object. They keep combat's
// type names, so the test scenes read like the shipped ones.
#include "mission/CombatParts.h"
#include "platform/Runtime.h"

namespace scope::standin {

class CharacterDamage : public Behaviour, public HitPointsHolder {
    SCOPE_COMPONENT(CharacterDamage, Behaviour)
public:
    float hitPoints = 100;
    float currentHitPoints() const override { return hitPoints; }
    static void describe(TypeBuilder<CharacterDamage>& t) { t.field("hitPoints", &CharacterDamage::hitPoints); }
};

enum class BodyPart { Body = 0, Head = 1, Leg = 2, Neck = 3 };

class LocationDamage : public Behaviour, public SpecialAttackPart {
    SCOPE_COMPONENT(LocationDamage, Behaviour)
public:
    float damageMultiplier = 1;
    float sloMoKillChance = 0;
    BodyPart bodyPart = BodyPart::Body;
    bool specialAttack = false;
    void armSpecialAttack() override {
        specialAttack = true;
        sloMoKillChance = 1;
        bodyPart = BodyPart::Head;
        damageMultiplier = 100;
    }
    static void describe(TypeBuilder<LocationDamage>& t);
};

class Manager : public Behaviour, public GameManagerLink {
    SCOPE_COMPONENT(Manager, Behaviour)
public:
    Ref<GameObject> gameManager;
    GameObject* gameManagerObject() const override { return gameManager.get(); }
    static void describe(TypeBuilder<Manager>& t) { t.field("gameManager", &Manager::gameManager); }
};

}  // namespace scope::standin

SCOPE_ENUM_NAMES(scope::standin::BodyPart, {"Body", scope::standin::BodyPart::Body},
                 {"Head", scope::standin::BodyPart::Head}, {"Leg", scope::standin::BodyPart::Leg},
                 {"Neck", scope::standin::BodyPart::Neck});

namespace scope::standin {
inline void LocationDamage::describe(TypeBuilder<LocationDamage>& t) {
    t.field("damageMultiplier", &LocationDamage::damageMultiplier)
        .field("sloMoKillChance", &LocationDamage::sloMoKillChance)
        .field("bodyPart", &LocationDamage::bodyPart)
        .field("specialAttack", &LocationDamage::specialAttack);
}
}  // namespace scope::standin
