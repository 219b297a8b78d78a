/*
 * Turns the positions of registered NPCs into dots on a UI rectangle, afresh each frame. Update
 * settles the viewer, collects the markers that mapPoint places within range, sorts them by
 * distance and writes the nearest into a pool of dot objects. A dot belongs to a rank in that
 * order, not to an NPC, so its position and colour are rewritten on each use.
 */
#include "kit/Minimap.h"

#include <algorithm>
#include <cmath>

#include "kit/MapMarker.h"
#include "kit/NpcController.h"
#include "kit/NpcRegistry.h"
#include "platform/media/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIRect.h"

namespace scope {
SCOPE_REGISTER(Minimap);

void Minimap::describe(TypeBuilder<Minimap>& t) {
    t.field("viewer", &Minimap::viewer);
    t.field("range", &Minimap::range).unit("m").atLeast(1);
    t.field("dotSize", &Minimap::dotSize).unit("px").atLeast(1);
    t.field("mostDots", &Minimap::mostDots).atLeast(0);
}

GameObject* Minimap::viewerObject() {
    if (GameObject* v = viewer.get()) return v;
    Camera* c = Camera::main(runtime());
    return c ? &c->gameObject() : nullptr;
}

bool Minimap::mapPoint(Vec3 world, Vec2& at) const {
    at = {};
    const GameObject* v = viewer.get();
    const auto* rect = GetComponent<UIRect>();
    if (!v || !rect) return false;
    const Transform& t = v->transform();
    const Vec3 d = world - t.position();
    // The heading: the view's forward on the ground (its up when it looks straight down).
    Vec3 f = t.rotation() * Vec3{0, 0, 1};
    // Looking straight down or up, forward has no ground direction to normalise, but the view's up
    // vector then lies flat and gives the heading.
    if (f.x * f.x + f.z * f.z < 1e-8f) f = t.rotation() * Vec3{0, 1, 0};
    const float flat = std::sqrt(f.x * f.x + f.z * f.z);
    if (flat < 1e-4f) return false;
    const float fx = f.x / flat, fz = f.z / flat;  // right of the view is (fz, -fx)
    // Facing +x (fx 1, fz 0), a point 10 m along +z gives (-10, 0): left of the viewer.
    const Vec2 m{d.x * fz - d.z * fx, d.x * fx + d.z * fz};
    if (m.x * m.x + m.y * m.y > range * range) return false;
    // Half a dot is taken off so that one at full range stays inside the rim: a 200 px square with
    // 9 px dots leaves 95.5 px, and 75 m of 150 lands at 47.75.
    const float radius = 0.5f * std::min(rect->size.x, rect->size.y) - 0.5f * dotSize;
    at = {m.x * radius / range, m.y * radius / range};
    return true;
}

GameObject* Minimap::dot(size_t i) {
    while (dots_.size() <= i) {
        GameObject* o = runtime().CreateObject("Dot", &gameObject());
        auto* r = o->AddComponent<UIRect>();
        r->size = {dotSize, dotSize};
        auto* img = o->AddComponent<Image>();
        img->raycastTarget = false;
        img->cornerRadius = 0.5f * dotSize;
        dots_.emplace_back(o);
    }
    return dots_[i].get();
}

void Minimap::Update() {
    GameObject* v = viewerObject();
    // mapPoint reads only this field, so the camera fallback must be stored before the loop below.
    viewer = v;
    struct Blip {
        Vec2 at;
        Color color;
        float metres;
    };
    std::vector<Blip> blips;
    if (!registry_) registry_ = NpcRegistry::find(runtime());
    if (NpcRegistry* reg = v ? registry_.get() : nullptr) {
        const Vec3 eye = v->transform().position();
        for (NpcController* npc : reg->npcs()) {
            const auto* marker = npc->GetComponent<MapMarker>();
            if (!marker || !marker->active || !npc->gameObject().activeInHierarchy()) continue;
            const Vec3 p = npc->transform().position();
            Vec2 at;
            if (mapPoint(p, at)) blips.push_back({at, marker->color, distance(p, eye)});
        }
    }
    std::sort(blips.begin(), blips.end(), [](const Blip& a, const Blip& b) { return a.metres < b.metres; });
    // A negative mostDots counts as 0; cast directly to size_t it would become a huge limit.
    const size_t n = std::min(blips.size(), static_cast<size_t>(std::max(0, mostDots)));
    for (size_t i = 0; i < n; ++i) {
        GameObject* o = dot(i);
        o->GetComponent<UIRect>()->position = blips[i].at;
        o->GetComponent<Image>()->color = blips[i].color;
        o->SetActive(true);
    }
    // Without a viewer or registry n is 0, so this hides the whole pool.
    for (size_t i = n; i < dots_.size(); ++i)
        if (GameObject* o = dots_[i].get()) o->SetActive(false);
    shown_ = static_cast<int>(n);
}

}  // namespace scope
