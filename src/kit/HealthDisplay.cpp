/*
 * Shows a player's hit points in a text label and signals each drop with a fading flash. Start
 * fills in unset references and remembers the label's own colour. Update compares the current hit
 * points with those last shown, restarts the flash timer on a drop, then blends the layer and
 * label from that timer.
 */
#include "kit/HealthDisplay.h"

#include <algorithm>
#include <cmath>

#include "kit/PlayerController.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace scope {
SCOPE_REGISTER(HealthDisplay);

void HealthDisplay::describe(TypeBuilder<HealthDisplay>& t) {
    t.field("player", &HealthDisplay::player).field("label", &HealthDisplay::label).field("flash", &HealthDisplay::flash);
    t.field("prefix", &HealthDisplay::prefix);
    t.field("flashSeconds", &HealthDisplay::flashSeconds).unit("s").atLeast(0);
    t.field("flashAlpha", &HealthDisplay::flashAlpha).range(0, 1);
    t.field("hitColor", &HealthDisplay::hitColor);
    t.field("lowHealth", &HealthDisplay::lowHealth).atLeast(0);
}

void HealthDisplay::Start() {
    if (!label) label = GetComponent<Text>();
    if (Text* l = label.get()) labelColor_ = l->color;
    if (!player) player = runtime().FindObjectOfType<PlayerController>(true);
    if (Image* f = flash.get()) f->color.a = 0;
}

void HealthDisplay::Update() {
    const PlayerController* p = player.get();
    if (!p) return;
    const float hp = std::max(0.0f, p->hitPoints);
    // The initial -1 keeps the first reading from counting as a hit; healing does not flash
    // either.
    if (shown_ >= 0 && hp < shown_) flashLeft_ = flashSeconds;
    Text* l = label.get();
    // Rounding up means 0.2 hit points still read as 1, and 0 appears only when none are left.
    if (l && hp != shown_) l->text = prefix + std::to_string(static_cast<int>(std::ceil(hp)));
    shown_ = hp;
    flashLeft_ = std::max(0.0f, flashLeft_ - runtime().time().deltaTime);
    // Sharp at the hit, easing out.
    const float k = flashLevel() * flashLevel();
    // Halfway through the flash the level is 0.5 and k is 0.25, so a flashAlpha of 0.4 gives 0.1.
    if (Image* f = flash.get()) f->color.a = flashAlpha * k;
    if (l) {
        const Color rest = hp <= lowHealth ? hitColor : labelColor_;
        l->color = {rest.r + (hitColor.r - rest.r) * k, rest.g + (hitColor.g - rest.g) * k,
                    rest.b + (hitColor.b - rest.b) * k, rest.a + (hitColor.a - rest.a) * k};
    }
}

}  // namespace scope
