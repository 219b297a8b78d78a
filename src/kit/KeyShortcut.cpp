#include "kit/KeyShortcut.h"

#include "platform/ui/Button.h"

namespace scope {
SCOPE_REGISTER(KeyShortcut);

void KeyShortcut::describe(TypeBuilder<KeyShortcut>& t) {
    t.field("key", &KeyShortcut::key).field("priority", &KeyShortcut::priority).field("button", &KeyShortcut::button);
}

void KeyShortcut::Awake() {
    if (!button) button = GetComponent<Button>();
}

bool KeyShortcut::ready() const {
    const Button* b = button.get();
    return isActiveAndEnabled() && b && b->tappable();
}

void KeyShortcut::Update() {
    Runtime& rt = runtime();
    if (!rt.input().GetKeyDown(key) || !ready()) return;
    uint64_t frame = rt.time().frameCount;
    // The first shortcut of the key to run this frame decides for all of them, before any
    // tap changes which buttons are shown.
    KeyShortcut* best = nullptr;
    for (KeyShortcut* s : rt.FindObjectsOfType<KeyShortcut>()) {
        if (s->key != key) continue;
        if (s->handledFrame_ == frame) return;  // this press is already taken
        if (s->ready() && (!best || s->priority > best->priority)) best = s;
    }
    if (!best) return;
    for (KeyShortcut* s : rt.FindObjectsOfType<KeyShortcut>())
        if (s->key == key) s->handledFrame_ = frame;
    best->button->click();
}

}  // namespace scope
