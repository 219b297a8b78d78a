#pragma once
// A scene-set classification of an NPC; nothing in the game reads it.
#include "platform/Runtime.h"

namespace scope {

class Characteristic : public Behaviour {
    SCOPE_COMPONENT(Characteristic, Behaviour)
public:
    enum class Nature { Defender = 0, Attacker = 1, NoReaction = 2 };
    Nature nature = Nature::Defender;

    static void describe(TypeBuilder<Characteristic>& t) { t.field("nature", &Characteristic::nature); }
};

}  // namespace scope

SCOPE_ENUM_NAMES(scope::Characteristic::Nature, {"Defender", scope::Characteristic::Nature::Defender},
                 {"Attacker", scope::Characteristic::Nature::Attacker},
                 {"NoReaction", scope::Characteristic::Nature::NoReaction});
