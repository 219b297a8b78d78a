#include "platform/media/Camera.h"

namespace scope {
SCOPE_REGISTER(Camera);

Camera* Camera::main(Runtime& rt) {
    for (GameObject* o : rt.FindGameObjectsWithTag("MainCamera"))
        if (auto* c = o->GetComponent<Camera>(); c && c->enabled()) return c;
    return nullptr;
}

Camera* Camera::current(Runtime& rt) {
    Camera* best = nullptr;
    for (Camera* c : rt.FindObjectsOfType<Camera>())
        if (c->enabled() && (!best || c->depth > best->depth)) best = c;
    return best;
}

}  // namespace scope
