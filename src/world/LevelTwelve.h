#pragma once
// Two groups of scene objects that scene events switch on.
#include <vector>

#include "platform/Runtime.h"

namespace scope {

class LevelTwelve : public Behaviour {
    SCOPE_COMPONENT(LevelTwelve, Behaviour)
public:
    std::vector<Ref<GameObject>> firstgroup;   // scene-set
    std::vector<Ref<GameObject>> Secondgroup;  // scene-set

    static void describe(TypeBuilder<LevelTwelve>& t);
    void OnFirstGroup();
    void OnSecondGroup();
};

}  // namespace scope
