#include "kit/BodyRemover.h"

namespace scope {
SCOPE_REGISTER(BodyRemover);

void BodyRemover::describe(TypeBuilder<BodyRemover>& t) {
    t.field("stayTime", &BodyRemover::stayTime).unit("s").atLeast(0)
        .field("removeParent", &BodyRemover::removeParent);
}

void BodyRemover::Update() {
    if (removed_) return;
    elapsed_ += runtime().time().deltaTime;
    // stayTime is read every frame: the game enables the remover first and sets it after.
    if (elapsed_ < stayTime) return;
    removed_ = true;
    GameObject* doomed = &gameObject();
    if (removeParent && doomed->parent()) doomed = doomed->parent();
    runtime().Destroy(doomed);
}

}  // namespace scope
