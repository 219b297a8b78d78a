#pragma once
// A camera that takes the player's view for a moment of the story (the convoy's car driving
// off with the paymaster): the HUD hides while its object is shown and comes back after, as
// under a cutscene, so no fire or zoom button stands over a picture the player cannot act in.
#include "platform/Runtime.h"

namespace scope {

class TakesTheView : public Behaviour {
    SCOPE_COMPONENT(TakesTheView, Behaviour)
public:
    static void describe(TypeBuilder<TakesTheView>& t);
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace scope
