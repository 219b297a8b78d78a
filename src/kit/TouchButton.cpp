#include "kit/TouchButton.h"

#include "platform/ui/Button.h"

namespace scope {
SCOPE_REGISTER(TouchButton);

void TouchButton::describe(TypeBuilder<TouchButton>& t) {
    // Before the input state reads the named buttons in the same frame.
    t.order(-30);
    t.field("buttonName", &TouchButton::buttonName).field("button", &TouchButton::button);
}

void TouchButton::Awake() {
    if (!button) button = GetComponent<Button>();
}

void TouchButton::Update() {
    Button* b = button.get();
    bool now = b && b->pressedLook && b->tappable();
    if (now == held_ || buttonName.empty()) return;
    held_ = now;
    runtime().input().setTouchButton(buttonName, held_);
}

void TouchButton::OnDisable() {
    // A hidden control cannot stay held.
    if (held_ && !buttonName.empty()) runtime().input().setTouchButton(buttonName, false);
    held_ = false;
}

}  // namespace scope
