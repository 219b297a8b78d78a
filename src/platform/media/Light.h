#pragma once
// The scene's sun: a directional light along the object's forward axis.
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

    static void describe(TypeBuilder<Light>& t) {
        t.field("color", &Light::color).field("intensity", &Light::intensity).field("ambient", &Light::ambient);
        t.field("fogColor", &Light::fogColor).field("fogDensity", &Light::fogDensity);
    }
};

}  // namespace scope
