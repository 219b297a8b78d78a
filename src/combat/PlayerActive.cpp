#include "combat/PlayerActive.h"

#include <string>

#include "state/stored_keys.h"

namespace scope {
SCOPE_REGISTER(PlayerActive);

void PlayerActive::Start() {
    for (auto& p : players)
        if (p) p->SetActive(false);
    selectedplayer = runtime().settings().GetInt(keys::SelectedWeapon);
    if (selectedplayer < 0 || selectedplayer >= static_cast<int>(players.size())) {
        // A stored index the scene has no entry for: say so and carry the first rifle rather
        // than leave the player with none.
        runtime().log().Log("PlayerActive: stored \"SelectedWeapon\" " + std::to_string(selectedplayer) +
                            " is outside the " + std::to_string(players.size()) +
                            " entries of players; using entry 0");
        selectedplayer = 0;
        if (players.empty()) return;
    }
    if (GameObject* chosen = players[selectedplayer].get()) chosen->SetActive(true);
}

}  // namespace scope
