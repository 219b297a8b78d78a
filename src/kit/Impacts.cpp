#include "kit/Impacts.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kit/KitHooks.h"
#include "platform/colliders/BoxCollider.h"

namespace scope {

namespace {
// Game seconds: the kill's burst is reported on the frame of the hit, the beat starts a frame
// or two later.
constexpr double kBeatFindsBurst = 0.25;
// Metres: a hit this far off a box's face is not on that box.
constexpr float kOnFace = 0.05f;

// How wide a hole `width` across can be at `point` on the face of `o`'s box collider facing
// `normal` (world) so it lies wholly on that face: twice the way to the face's nearest edge.
// `width` itself where no box of the object has the point on a face.
float fitOnFace(const GameObject& o, Vec3 point, Vec3 normal, float width) {
    std::vector<BoxCollider*> boxes;
    o.GetComponents(boxes);
    const Transform& t = o.transform();
    Vec3 scale = t.lossyScale();
    Vec3 n = t.rotation().inverse() * normal;
    float metres[3] = {std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)};
    for (const BoxCollider* box : boxes) {
        Vec3 p = t.InverseTransformPoint(point) - box->center;
        float at[3] = {p.x, p.y, p.z}, half[3] = {box->size.x * 0.5f, box->size.y * 0.5f, box->size.z * 0.5f};
        float along[3] = {std::abs(n.x), std::abs(n.y), std::abs(n.z)};
        int face = along[0] >= along[1] && along[0] >= along[2] ? 0 : along[1] >= along[2] ? 1 : 2;
        if (std::abs(std::abs(at[face]) - half[face]) * metres[face] > kOnFace) continue;
        float room = width * 0.5f;
        for (int i = 0; i < 3; ++i)
            if (i != face) room = std::min(room, (half[i] - std::abs(at[i])) * metres[i]);
        return std::max(room, 0.0f) * 2;
    }
    return width;
}

}  // namespace

SCOPE_REGISTER(ImpactRecord);

float ImpactRecord::holeWidth(SurfaceKind kind) {
    switch (kind) {
        case SurfaceKind::Glass: return 0.5f;
        case SurfaceKind::Metal: return 0.12f;
        case SurfaceKind::Wood: return 0.16f;
        case SurfaceKind::Ground: return 0.22f;
        default: return 0.18f;
    }
}

namespace {
// The last record looked up, for the game and scene it was looked up in: the renderer asks
// every frame.
struct Found {
    uint64_t game = 0, scene = 0;
    Ref<ImpactRecord> record;
};
Found& found() {
    static Found f;
    return f;
}
}  // namespace

ImpactRecord* ImpactRecord::find(Runtime& rt) {
    Found& f = found();
    if (f.game != rt.launchSerial() || f.scene != rt.sceneLoads())
        f = {rt.launchSerial(), rt.sceneLoads(), rt.FindObjectOfType<ImpactRecord>(true)};
    return f.record.get();
}

ImpactRecord& ImpactRecord::of(Runtime& rt) {
    if (ImpactRecord* r = find(rt)) return *r;
    auto* r = rt.CreateObject("ImpactRecord")->AddComponent<ImpactRecord>();
    found().record = r;
    return *r;
}

void ImpactRecord::report(Runtime& rt, const Impact& impact) {
    KitHooks::impact.emit(impact);
    double now = rt.time().time;
    uint32_t seed = ++serial_ * 2654435761u;
    addBurst({impact.point, impact.normal, impact.surface, now, seed});
    if (impact.surface == SurfaceKind::Body) return;
    Hole h;
    h.surface = impact.surface;
    h.width = holeWidth(impact.surface);
    if (impact.object) h.width = fitOnFace(*impact.object, impact.point, impact.normal, h.width);
    if (h.width < kNarrowestHole * holeWidth(impact.surface)) return;
    h.born = now;
    h.seed = seed;
    if (impact.object) {
        const Transform& t = impact.object->transform();
        h.on = impact.object;
        h.attached = true;
        h.point = t.InverseTransformPoint(impact.point);
        h.normal = t.rotation().inverse() * impact.normal;
    } else {
        h.point = impact.point;
        h.normal = impact.normal;
    }
    holes_.push(std::move(h));
}

void ImpactRecord::addBurst(Burst b) {
    std::erase_if(bursts_, [now = b.born](const Burst& old) { return now - old.born > old.seconds(); });
    bursts_.push_back(b);
}

void ImpactRecord::reportBlast(Runtime& rt, Vec3 point, std::optional<Vec3> ground) {
    double now = rt.time().time;
    uint32_t seed = ++serial_ * 2654435761u;
    addBurst({point, Vec3::up(), SurfaceKind::Ground, now, seed, true});
    if (!ground) return;
    Hole h;
    h.surface = SurfaceKind::Ground;
    h.scorch = true;
    h.width = kScorchWidth;
    h.point = *ground;
    h.normal = Vec3::up();
    h.born = now;
    h.seed = seed;
    holes_.push(std::move(h));
}

std::vector<ImpactRecord::Burst> ImpactRecord::bursts(double now) const {
    std::vector<Burst> out;
    for (const Burst& b : bursts_)
        if (now >= b.born && now - b.born <= b.seconds()) out.push_back(b);
    return out;
}

ImpactRecord::Placed ImpactRecord::place(const Hole& h, double now) const {
    double age = now - h.born;
    float alpha = std::clamp(static_cast<float>((kHoleSeconds - age) / kHoleFade), 0.0f, 1.0f);
    if (age < 0) alpha = 0;
    if (!h.attached) return {h.point, h.normal, alpha};
    GameObject* o = h.on.get();
    if (!o || !o->activeInHierarchy()) return {{}, {}, 0};
    const Transform& t = o->transform();
    return {t.TransformPoint(h.point), (t.rotation() * h.normal).normalized(), alpha};
}

void ImpactRecord::startBeat(double now, float seconds) {
    beat_ = {true, 0, seconds, std::nullopt};
    for (auto b = bursts_.rbegin(); b != bursts_.rend(); ++b)
        if ((b->surface == SurfaceKind::Body || b->blast) && now - b->born < kBeatFindsBurst) {
            beat_.burst = *b;
            break;
        }
    ++killPhotos_;
}

}  // namespace scope
