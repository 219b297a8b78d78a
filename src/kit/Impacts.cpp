#include "kit/Impacts.h"

#include <algorithm>

#include "kit/KitHooks.h"

namespace scope {

namespace {
// Game seconds: the kill's burst is reported on the frame of the hit, the beat starts a frame
// or two later.
constexpr double kBeatFindsBurst = 0.25;
}  // namespace

SCOPE_REGISTER(ImpactRecord);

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
    std::erase_if(bursts_, [now](const Burst& b) { return now - b.born > kBurstSeconds; });
    bursts_.push_back({impact.point, impact.normal, impact.surface, now, seed});
    if (impact.surface == SurfaceKind::Body) return;
    Hole h;
    h.surface = impact.surface;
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

std::vector<ImpactRecord::Burst> ImpactRecord::bursts(double now) const {
    std::vector<Burst> out;
    for (const Burst& b : bursts_)
        if (now >= b.born && now - b.born <= kBurstSeconds) out.push_back(b);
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
        if (b->surface == SurfaceKind::Body && now - b->born < kBeatFindsBurst) {
            beat_.burst = *b;
            break;
        }
    ++killPhotos_;
}

}  // namespace scope
