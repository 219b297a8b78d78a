/*
 * Holds the opacity and input switches for a UI subtree.
 */
#pragma once
#include "platform/Runtime.h"

namespace scope {

// Fades and locks a whole UI subtree.
class CanvasGroup : public Component {
    SCOPE_COMPONENT(CanvasGroup, Component)
public:
    float alpha = 1;
    // Button::tappable() walks up through the parents, so true here cannot unlock a button beneath
    // an outer locked group.
    bool interactable = true;
    bool blocksRaycasts = true;

    static void describe(TypeBuilder<CanvasGroup>& t) {
        t.field("alpha", &CanvasGroup::alpha).range(0, 1).field("interactable", &CanvasGroup::interactable);
        t.field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    }
};

}  // namespace scope
