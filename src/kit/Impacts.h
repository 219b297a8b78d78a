#pragma once
// What the player sees of the shots that strike: a short burst at each impact (dust, sparks,
// glass, splinters, dirt or blood mist by surface), bullet holes that stay a while, and the
// moment the kill photo is taken. The game reports impacts here; the renderer draws from it.
// It lives on an object of its own in the scene, made at the first report, so each scene
// starts with none.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "kit/Impact.h"
#include "platform/Runtime.h"

namespace scope {

// The newest `N` items; a new one past the cap takes the oldest one's place.
template <class T, size_t N>
class Ring {
public:
    void push(T item) {
        items_[next_] = std::move(item);
        next_ = (next_ + 1) % N;
        if (size_ < N) ++size_;
    }
    size_t size() const { return size_; }
    static constexpr size_t capacity() { return N; }
    // Oldest first.
    const T& operator[](size_t i) const { return items_[(next_ + N - size_ + i) % N]; }
    void clear() { size_ = next_ = 0; }

private:
    std::array<T, N> items_{};
    size_t next_ = 0, size_ = 0;
};

class ImpactRecord final : public Component {
    SCOPE_COMPONENT(ImpactRecord, Component)
public:
    static constexpr size_t kMaxHoles = 64;
    static constexpr float kBurstSeconds = 1.5f;  // game seconds an impact's burst lasts
    static constexpr float kBlastSeconds = 9.5f;  // game seconds a blast's smoke lasts
    static constexpr float kScorchWidth = 3.2f;   // metres across, the burn a blast leaves
    static constexpr float kHoleSeconds = 60;     // game seconds a hole stays, its last kHoleFade fading
    static constexpr float kHoleFade = 5;

    struct Burst {
        Vec3 point, normal;
        SurfaceKind surface;
        double born;    // game seconds
        uint32_t seed;  // scatters its particles, the same on every run
        bool blast = false;  // an explosion: fireball, smoke and debris, not a bullet's burst
        float seconds() const { return blast ? kBlastSeconds : kBurstSeconds; }
    };
    struct Hole {
        Ref<GameObject> on;       // the struck object, when `attached`
        bool attached = false;
        Vec3 point, normal;       // in the struck object's frame (world without one)
        SurfaceKind surface = SurfaceKind::Concrete;
        float width = 0;          // metres across, the broken ring included
        bool scorch = false;      // a blast's burn on the ground, not a bullet's hole
        double born = 0;
        uint32_t seed = 0;
    };
    // How wide (metres) a hole is drawn on each surface, larger than life so it reads through
    // the scope; glass cracks reach furthest.
    static float holeWidth(SurfaceKind kind);
    // A hole narrower than this share of its kind's width is not left at all: at a box's very
    // edge it would be a speck.
    static constexpr float kNarrowestHole = 0.3f;

    static void describe(TypeBuilder<ImpactRecord>&) {}
    // The record of `rt`'s scene, made the first time it is asked for; find() does not make one.
    static ImpactRecord& of(Runtime& rt);
    static ImpactRecord* find(Runtime& rt);

    // A shot struck: KitHooks::impact hears of it, its burst starts and, on anything but a
    // person, a hole stays, no wider than fits on the struck face of a box collider.
    void report(Runtime& rt, const Impact& impact);
    // An explosion at `point`: its fireball, smoke and debris, and a scorch on the ground at
    // `ground` that stays like a hole. It is not a shot's impact: KitHooks::impact does not
    // hear of it (the explosion has its own sound).
    void reportBlast(Runtime& rt, Vec3 point, std::optional<Vec3> ground);
    // The impact beat of a bullet-camera kill: for `seconds` of real time the picture of the
    // strike is held on the screen while the kill's burst blooms slowly over it; the kill
    // photo is taken from it. startBeat asks for the photo (once per kill), beatAt tells how
    // far in it is, endBeat ends it.
    struct Beat {
        bool on = false;
        float shown = 0, length = 0;  // real seconds
        std::optional<Burst> burst;   // the kill's own, when it bled or blew up
    };
    // The burst's pace during the beat: blood blooms slowly; a blast goes faster, so the held
    // frame (and the photo) shows its fireball rather than only its flash.
    static constexpr float kBeatSlowdown = 0.15f, kBeatBlastPace = 0.7f;
    static float beatPace(const Burst& b) { return b.blast ? kBeatBlastPace : kBeatSlowdown; }
    void startBeat(double now, float seconds);  // `now`: game seconds
    void beatAt(float shown) { beat_.shown = shown; }
    void endBeat() { beat_.on = false; }
    const Beat& beat() const { return beat_; }
    // Whether `rt`'s scene shows a beat now: a kill's fall waits for it to end, so the fall
    // camera that follows sees the body go down.
    static bool beatShown(Runtime& rt) {
        const ImpactRecord* r = find(rt);
        return r && r->beat_.on;
    }

    // Bursts still under way at game time `now`.
    std::vector<Burst> bursts(double now) const;
    const Ring<Hole, kMaxHoles>& holes() const { return holes_; }
    // The hole's place and facing now, and how opaque it is at `now` (0 once it has gone or its
    // object is hidden or destroyed).
    struct Placed {
        Vec3 point, normal;
        float alpha;
    };
    Placed place(const Hole& h, double now) const;
    // Photos asked for in this scene: one per bullet-camera kill.
    uint32_t killPhotos() const { return killPhotos_; }

private:
    std::vector<Burst> bursts_;
    Beat beat_;
    Ring<Hole, kMaxHoles> holes_;
    uint32_t killPhotos_ = 0, serial_ = 0;

    void addBurst(Burst b);
};

}  // namespace scope
