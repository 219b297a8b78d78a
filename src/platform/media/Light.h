#pragma once
// The scene's sun: a directional light along the object's forward axis, with the sky, haze
// and time of day that go with it. When several are active the last in scene order is used,
// so a mission's own light (placed after the city's) sets its time of day.
#include "platform/Runtime.h"

namespace scope {

class Light : public Component {
    SCOPE_COMPONENT(Light, Component)
public:
    Color color{1, 0.96f, 0.88f, 1};
    float intensity = 1;
    Color ambient{0.35f, 0.38f, 0.45f, 1};
    Color fogColor{0.7f, 0.78f, 0.86f, 1};
    float fogDensity = 0.002f;  // per metre
    Color skyColor{0, 0, 0, 0};  // zenith; alpha 0 takes the camera's background colour
    float night = 0;             // 0 by day .. 1 at night: lit windows and lamps glow

    static void describe(TypeBuilder<Light>& t) {
        t.field("color", &Light::color)
            .field("intensity", &Light::intensity).atLeast(0)
            .field("ambient", &Light::ambient);
        t.field("fogColor", &Light::fogColor).field("fogDensity", &Light::fogDensity).unit("1/m").atLeast(0);
        t.field("skyColor", &Light::skyColor).field("night", &Light::night).range(0, 1);
    }
};

}  // namespace scope
