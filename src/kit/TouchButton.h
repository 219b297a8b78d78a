#pragma once
// An on-screen control that holds the input's named touch button while its Button is held
// down (the desktop front end marks a held button).
#include <string>

#include "platform/Runtime.h"

namespace scope {

class Button;

class TouchButton : public Behaviour {
    SCOPE_COMPONENT(TouchButton, Behaviour)
public:
    std::string buttonName;  // the name Input::touchButtonHeld answers to
    Ref<Button> button;      // same object if unset

    static void describe(TypeBuilder<TouchButton>& t);
    void Awake() override;
    void Update() override;
    void OnDisable() override;
    bool held() const { return held_; }

private:
    bool held_ = false;
};

}  // namespace scope
