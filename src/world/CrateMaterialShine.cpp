/*
 * Start fetches the renderer on its own object and Update writes the constant kEmission to its
 * "_Emission" property every frame; without a renderer nothing is written.
 */
#include "world/CrateMaterialShine.h"

#include "platform/media/MeshRenderer.h"

namespace scope {
SCOPE_REGISTER(CrateMaterialShine);

void CrateMaterialShine::describe(TypeBuilder<CrateMaterialShine>& t) {
    t.field("emisssionStartvalue", &CrateMaterialShine::emisssionStartvalue);
}

void CrateMaterialShine::Start() { meshRenderer = GetComponent<MeshRenderer>(); }

void CrateMaterialShine::Update() {
    if (MeshRenderer* r = meshRenderer.get()) r->SetFloat("_Emission", kEmission);
}

}  // namespace scope
