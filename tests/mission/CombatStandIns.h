#pragma once
// Stand-ins for the three combat behaviours mission control reaches by their described names
// (this test binary does not link combat): the hit points of an NPC, the fields of a body part
// that the special attack sets, and the holder that names the game manager object.
#include "platform/Runtime.h"

namespace scope::standin {

class CharacterDamage : public Behaviour {
    SCOPE_COMPONENT(CharacterDamage, Behaviour)
public:
    float hitPoints = 100;
    static void describe(TypeBuilder<CharacterDamage>& t) { t.field("hitPoints", &CharacterDamage::hitPoints); }
};

enum class BodyPart { Body = 0, Head = 1, Leg = 2, Neck = 3 };

class LocationDamage : public Behaviour {
    SCOPE_COMPONENT(LocationDamage, Behaviour)
public:
    float damageMultiplier = 1;
    float sloMoKillChance = 0;
    BodyPart bodyPart = BodyPart::Body;
    bool specialAttack = false;
    static void describe(TypeBuilder<LocationDamage>& t);
};

class Manager : public Behaviour {
    SCOPE_COMPONENT(Manager, Behaviour)
public:
    Ref<GameObject> gameManager;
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
