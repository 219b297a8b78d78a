#include "CombatStandIns.h"

namespace scope::standin {
SCOPE_REGISTER(CharacterDamage);
SCOPE_REGISTER(LocationDamage);
SCOPE_REGISTER(Manager);
}  // namespace scope::standin
