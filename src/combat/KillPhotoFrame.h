#pragma once
// The kill photo's place on a popup (the success popup): while the popup is shown, `photo` is
// shown when this scene took a kill photo (a bullet-camera kill, ImpactRecord) and hidden
// otherwise; with it, the popup sits `lowerBy` reference pixels lower so the photo above its
// card stays on the screen.
#include "platform/Runtime.h"

namespace scope {

class KillPhotoFrame : public Behaviour {
    SCOPE_COMPONENT(KillPhotoFrame, Behaviour)
public:
    Ref<GameObject> photo;
    float lowerBy = 100;  // reference pixels

    static void describe(TypeBuilder<KillPhotoFrame>& t);
    void OnEnable() override;
    void OnDisable() override;

private:
    bool lowered_ = false;
};

}  // namespace scope
