#pragma once
// A bullet hole or similar mark: it stays, fades its renderer out, then hides its holder
// object (which an object pool can take back).
#include "platform/Runtime.h"

namespace scope {

class MeshRenderer;

class DecalFader : public Behaviour {
    SCOPE_COMPONENT(DecalFader, Behaviour)
public:
    Ref<GameObject> parentObject;  // the holder object; this object's parent if unset
    Ref<MeshRenderer> renderer;    // same object if unset
    float stayTime = 10;           // seconds of game time before fading
    float fadeTime = 2;            // seconds of game time to fade out

    static void describe(TypeBuilder<DecalFader>& t);
    void OnEnable() override;
    void Update() override;

    GameObject* parent() const;
    Transform* parentTransform() const;

private:
    float age_ = 0;
    float startAlpha_ = 1;
};

}  // namespace scope
