#pragma once
// A key that taps a button: Esc for the HUD's pause button and the pause popup's resume
// button, for example. When the key goes down, of all the shortcuts for that key whose button
// could be tapped now, the one with the highest priority taps it (ties: the first in scene
// order), so a popup's shortcut wins over the HUD's beneath it.
#include <string>

#include "platform/Runtime.h"

namespace scope {

class Button;

class KeyShortcut : public Behaviour {
    SCOPE_COMPONENT(KeyShortcut, Behaviour)
public:
    std::string key = "escape";  // a key name of the input ("escape", "space", "r", ...)
    int priority = 0;
    Ref<Button> button;  // same object if unset

    static void describe(TypeBuilder<KeyShortcut>& t);
    void Awake() override;
    void Update() override;

private:
    bool ready() const;
    uint64_t handledFrame_ = 0;
};

}  // namespace scope
