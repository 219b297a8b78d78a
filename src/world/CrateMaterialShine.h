#pragma once
// A crate whose material glows: every frame it writes the renderer's emission float.
#include "platform/Runtime.h"

namespace scope {

class MeshRenderer;

class CrateMaterialShine : public Behaviour {
    SCOPE_COMPONENT(CrateMaterialShine, Behaviour)
public:
    static constexpr float kEmission = 6;  // the crate material's glow value

    Ref<MeshRenderer> meshRenderer;   // its own, fetched on the first frame
    float emisssionStartvalue = 0;    // scene-set; nothing uses it

    static void describe(TypeBuilder<CrateMaterialShine>& t);
    void Start() override;
    void Update() override;
};

}  // namespace scope
