#include "platform/media/Camera.h"

#include <algorithm>

namespace scope {
SCOPE_REGISTER(Camera);

namespace {

// Every live camera of every runtime in this process: a handful. Handles, so that a camera
// whose runtime went away without disabling it reads as gone and is dropped.
std::vector<Ref<Camera>>& liveCameras() {
    static std::vector<Ref<Camera>> cameras;
    return cameras;
}

// Position of an object among its siblings (or the scene's roots).
size_t siblingIndex(const GameObject* o) {
    const std::vector<GameObject*>& row = o->parent() ? o->parent()->children() : o->runtime().roots();
    return size_t(std::find(row.begin(), row.end(), o) - row.begin());
}

// Whether a comes before b in scene order (depth first, parents before their children).
bool before(const GameObject* a, const GameObject* b) {
    std::vector<const GameObject*> pa, pb;  // root first
    for (const GameObject* o = a; o; o = o->parent()) pa.insert(pa.begin(), o);
    for (const GameObject* o = b; o; o = o->parent()) pb.insert(pb.begin(), o);
    size_t i = 0;
    while (i < pa.size() && i < pb.size() && pa[i] == pb[i]) ++i;
    if (i == pa.size() || i == pb.size()) return pa.size() < pb.size();  // an ancestor comes first
    return siblingIndex(pa[i]) < siblingIndex(pb[i]);
}

// Calls f on each live camera of rt, dropping dead entries on the way.
template <class F>
void forEachLive(Runtime& rt, F f) {
    auto& cams = liveCameras();
    std::erase_if(cams, [](const Ref<Camera>& r) { return !r; });
    for (const Ref<Camera>& r : cams)
        if (Camera* c = r.get(); &c->runtime() == &rt) f(c);
}

}  // namespace

void Camera::OnEnable() { liveCameras().emplace_back(this); }

void Camera::OnDisable() {
    auto& cams = liveCameras();
    std::erase_if(cams, [this](const Ref<Camera>& r) { return r.get() == this || !r; });
}

Camera* Camera::main(Runtime& rt) {
    Camera* best = nullptr;
    forEachLive(rt, [&](Camera* c) {
        GameObject& o = c->gameObject();
        if (o.tag != "MainCamera" || o.GetComponent<Camera>() != c) return;
        if (!best || before(&o, &best->gameObject())) best = c;
    });
    return best;
}

Camera* Camera::current(Runtime& rt) {
    Camera* best = nullptr;
    forEachLive(rt, [&](Camera* c) {
        if (!best || c->depth > best->depth ||
            (c->depth == best->depth && before(&c->gameObject(), &best->gameObject())))
            best = c;
    });
    return best;
}

bool Camera::mainViewShown(Runtime& rt) {
    const Camera* cam = current(rt);
    const Camera* eyes = main(rt);
    if (!cam || !eyes) return false;
    for (const GameObject* o = &cam->gameObject(); o; o = o->parent())
        if (o == &eyes->gameObject()) return true;
    return false;
}

}  // namespace scope
