/*
 * Ages a mark in game time and, once stayTime has passed, lowers its renderer's alpha linearly to
 * zero. Update then deactivates the holder, or this object when there is none. OnEnable restarts
 * the age and restores the alpha, so a reactivated decal runs the whole cycle again.
 */
#include "kit/DecalFader.h"

#include <algorithm>

#include "platform/media/MeshRenderer.h"

namespace scope {
SCOPE_REGISTER(DecalFader);

void DecalFader::describe(TypeBuilder<DecalFader>& t) {
    t.field("parentObject", &DecalFader::parentObject).field("renderer", &DecalFader::renderer);
    t.field("stayTime", &DecalFader::stayTime).unit("s").atLeast(0)
        .field("fadeTime", &DecalFader::fadeTime).unit("s").atLeast(0);
}

GameObject* DecalFader::parent() const {
    if (GameObject* p = parentObject.get()) return p;
    return gameObject().parent();
}

Transform* DecalFader::parentTransform() const {
    GameObject* p = parent();
    return p ? &p->transform() : nullptr;
}

void DecalFader::OnEnable() {
    if (!renderer) renderer = GetComponent<MeshRenderer>();
    age_ = 0;
    if (MeshRenderer* r = renderer.get()) {
        // A finished fade leaves alpha at 0, so only a visible alpha replaces the remembered one.
        if (r->color.a > 0) startAlpha_ = r->color.a;
        r->color.a = startAlpha_;  // a reused decal starts opaque again
    }
}

void DecalFader::Update() {
    age_ += runtime().time().deltaTime;
    if (age_ < stayTime) return;
    // With the defaults, age 11 gives (11 - 10) / 2 = 0.5, half the starting alpha. A zero
    // fadeTime skips the division and hides the decal at once.
    float f = fadeTime > 0 ? std::clamp((age_ - stayTime) / fadeTime, 0.0f, 1.0f) : 1.0f;
    if (MeshRenderer* r = renderer.get()) r->color.a = startAlpha_ * (1 - f);
    if (f >= 1) {
        GameObject* holder = parent();
        (holder ? holder : &gameObject())->SetActive(false);
    }
}

}  // namespace scope
