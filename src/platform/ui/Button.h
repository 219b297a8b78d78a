#pragma once
// A tappable control that calls its bound operations.
#include <functional>
#include <vector>

#include "platform/Binding.h"
#include "platform/Runtime.h"

namespace scope {

class Button : public Component {
    SCOPE_COMPONENT(Button, Component)
public:
    bool interactable = true;
    std::vector<Binding> onClick;
    AudioClipRef clickSound;

    static void describe(TypeBuilder<Button>& t) {
        t.field("interactable", &Button::interactable).field("onClick", &Button::onClick);
        t.field("clickSound", &Button::clickSound);
    }

    // Whether a tap would reach it now: active, enabled, interactable, not locked by a group.
    bool tappable() const;
    // A tap: calls the bindings in order, then the code listeners.
    void click();
    std::vector<std::function<void()>> clicked;
    bool pressedLook = false;  // held down (desktop look)
};

}  // namespace scope
