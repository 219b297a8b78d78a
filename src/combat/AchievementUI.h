#pragma once
// Briefly announces a head, neck or leg shot on a HUD label (bound from scene data).
#include <string>

#include "platform/Runtime.h"

namespace scope {

class Text;

class AchievementUI : public Behaviour {
    SCOPE_COMPONENT(AchievementUI, Behaviour)
public:
    Ref<Text> bodyShotText;  // the announcement label; its object is shown and hidden

    static void describe(TypeBuilder<AchievementUI>& t) {
        t.field("bodyShotText", &AchievementUI::bodyShotText);
        t.op("shotAtBodyPart", &AchievementUI::shotAtBodyPart);
    }

    // "head", "neck" or "leg" (exact case); anything else is only logged.
    void shotAtBodyPart(std::string part);

private:
    Routine message(std::string msg);
};

}  // namespace scope
