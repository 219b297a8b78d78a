#include "kit/Surfaces.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kit/NpcController.h"
#include "kit/PlayerController.h"
#include "platform/GameObject.h"
#include "platform/colliders/Collider.h"
#include "platform/media/MeshRenderer.h"

namespace scope {

namespace {

// The window grid of a wall, as the renderer paints it: bays `bay` metres wide and high,
// measured along the face from its middle and up from its foot; a pane fills [lo, hi] of its
// cell. The lowest floor is a shop front.
struct WindowGrid {
    Vec2 bay, lo, hi;
};
constexpr WindowGrid kResidential{{2.6f, 3.1f}, {0.25f, 0.3f}, {0.75f, 0.82f}};
constexpr WindowGrid kOffice{{1.8f, 3.6f}, {0.05f, 0.2f}, {0.95f, 0.93f}};
constexpr WindowGrid kShopFront{{0, 0}, {0.06f, 0.06f}, {0.94f, 0.7f}};

// A point this close (metres) to a drawn box still counts as on it: a ray stops on the
// collider, which may stand a little proud of the part it wraps (a car's glass cabin).
constexpr float kOnBox = 0.08f;
// Metres: an upward face below this is the ground the city stands on.
constexpr float kStreetLevel = 0.25f;

bool isPerson(const GameObject& o) {
    return o.CompareTag("Flesh") || o.GetComponentInParent<NpcController>() || o.GetComponentInParent<PlayerController>();
}

// The box mesh of `o` or of a child that holds `point`, the object's own first.
const MeshRenderer* drawnPartAt(const GameObject& o, Vec3 point) {
    const MeshRenderer* own = o.GetComponent<MeshRenderer>();
    auto holds = [point](const MeshRenderer& r) {
        if (r.mesh.name != "box") return false;
        const Transform& t = r.transform();
        Vec3 local = t.InverseTransformPoint(point);  // the unit box spans ±0.5
        Vec3 s = t.lossyScale();
        auto within = [](float v, float size) { return std::abs(v) <= 0.5f + kOnBox / std::max(std::abs(size), 1e-4f); };
        return within(local.x, s.x) && within(local.y, s.y) && within(local.z, s.z);
    };
    if (own && own->isActiveAndEnabled() && holds(*own)) return own;
    std::vector<MeshRenderer*> parts;
    o.GetComponentsInChildren(parts);
    for (const MeshRenderer* r : parts)
        if (r != own && holds(*r)) return r;
    return own;
}

}  // namespace

bool onWindowPane(const MeshRenderer& wall, Vec3 point, Vec3 normal) {
    bool office = wall.material == "office";
    if (!office && wall.material != "residential") return false;
    if (std::abs(normal.y) >= 0.5f) return false;  // the roof
    const Transform& t = wall.transform();
    Vec3 centre = t.position();
    float height = (t.rotation() * Vec3{0, t.lossyScale().y, 0}).length();
    float foot = centre.y - 0.5f * height;
    float flat = std::sqrt(normal.x * normal.x + normal.z * normal.z);
    Vec2 along{normal.z / flat, -normal.x / flat};
    float x = (point.x - centre.x) * along.x + (point.z - centre.z) * along.y;
    float y = point.y - foot;
    const WindowGrid& g = office ? kOffice : kResidential;
    float cx = x / g.bay.x + 0.5f, cy = y / g.bay.y;
    float fx = cx - std::floor(cx), fy = cy - std::floor(cy);
    const WindowGrid& pane = std::floor(cy) < 0.5f ? kShopFront : g;
    return fx >= pane.lo.x && fx <= pane.hi.x && fy >= pane.lo.y && fy <= pane.hi.y;
}

SurfaceKind surfaceOf(const RaycastHit& hit) {
    if (hit.collider && hit.collider->surface != SurfaceKind::Auto) return hit.collider->surface;
    const GameObject* o = hit.gameObject;
    if (!o) return SurfaceKind::Concrete;
    if (isPerson(*o)) return SurfaceKind::Body;
    if (const MeshRenderer* part = drawnPartAt(*o, hit.point)) {
        if (part->material == "glass") return SurfaceKind::Glass;
        if (part->material == "residential" || part->material == "office")
            return onWindowPane(*part, hit.point, hit.normal) ? SurfaceKind::Glass : SurfaceKind::Concrete;
        if (part->material == "paving") return SurfaceKind::Concrete;
    }
    bool streetLevel = hit.normal.y > 0.7f && hit.point.y < kStreetLevel;
    if (hit.collider && (hit.collider->walkable || streetLevel)) return SurfaceKind::Ground;
    return SurfaceKind::Concrete;
}

}  // namespace scope
