/*
 * Switches on either of two object groups when a scene event calls the matching op. The calls are
 * independent and need no order; nothing here switches a group off.
 */
#include "world/LevelTwelve.h"

#include "world/WorldMotion.h"

namespace scope {
SCOPE_REGISTER(LevelTwelve);

void LevelTwelve::describe(TypeBuilder<LevelTwelve>& t) {
    t.field("firstgroup", &LevelTwelve::firstgroup).field("Secondgroup", &LevelTwelve::Secondgroup);
    t.op("OnFirstGroup", &LevelTwelve::OnFirstGroup).op("OnSecondGroup", &LevelTwelve::OnSecondGroup);
}

void LevelTwelve::OnFirstGroup() { world::setAllActive(firstgroup, true); }
void LevelTwelve::OnSecondGroup() { world::setAllActive(Secondgroup, true); }

}  // namespace scope
