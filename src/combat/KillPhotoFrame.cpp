/*
 * Each enable decides from the scene's impact record whether the photo shows and moves the popup's
 * rect to match; disabling takes the move back.
 */
#include "combat/KillPhotoFrame.h"

#include "kit/Impacts.h"
#include "platform/ui/UIRect.h"

namespace scope {
SCOPE_REGISTER(KillPhotoFrame);

void KillPhotoFrame::describe(TypeBuilder<KillPhotoFrame>& t) {
    t.field("photo", &KillPhotoFrame::photo).field("lowerBy", &KillPhotoFrame::lowerBy).unit("px");
}

void KillPhotoFrame::OnEnable() {
    const ImpactRecord* record = ImpactRecord::find(runtime());
    bool taken = record && record->killPhotos() > 0;
    if (GameObject* p = photo.get()) p->SetActive(taken);
    auto* rect = GetComponent<UIRect>();
    // The move is relative, so lowered_ keeps a second enable in the same state from adding it
    // twice.
    if (rect && taken != lowered_) {
        rect->position.y += taken ? -lowerBy : lowerBy;
        lowered_ = taken;
    }
}

void KillPhotoFrame::OnDisable() {
    // Back where the scene put it, for the next time it shows.
    if (auto* rect = GetComponent<UIRect>(); rect && lowered_) rect->position.y += lowerBy;
    lowered_ = false;
}

}  // namespace scope
