/*
 * Answers whether a button accepts taps and carries one out: sound, then bindings, then code
 * listeners. click() does not itself consult tappable().
 */
#include "platform/ui/Button.h"

#include "platform/ui/CanvasGroup.h"

namespace scope {
SCOPE_REGISTER(Button);

bool Button::tappable() const {
    if (!isActiveAndEnabled() || !interactable) return false;
    for (const GameObject* o = &gameObject(); o; o = o->parent())
        if (auto* g = o->GetComponent<CanvasGroup>(); g && g->enabled() && !g->interactable) return false;
    return true;
}

void Button::click() {
    Ref<Button> self(this);
    if (!clickSound.empty()) runtime().audio().play({clickSound.name, 1, 1, false, {}, 0, gameObject().name, SoundPriority::Interface});
    auto bindings = onClick;  // an operation may destroy this button
    for (const Binding& b : bindings) b.invoke(this);
    // A binding may have destroyed this button, and clicked is a member, so it must not be read
    // then.
    if (!self) return;
    auto listeners = clicked;
    for (auto& f : listeners) f();
}

}  // namespace scope
