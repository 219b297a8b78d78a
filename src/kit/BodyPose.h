#pragma once
// A person's jointed body: joint angles (a Pose), the stances the animator's states stand for,
// the walking and running cycle, and the forward kinematics that turns angles into the
// placement of each drawn part and of each body-part collider. All placements are in the
// person's own frame: metres, the feet's ground at y = 0, facing +z, +x to the right.
//
// The drawn proportions are those of the hit colliders of the NPC templates: the head sphere
// (0.14 m radius) at 1.68 m, the neck at 1.49 m, the chest box (0.46 x 0.55 x 0.28 m) at
// 1.16 m and the legs' box (0.36 x 0.85 x 0.24 m) at 0.45 m when standing, so a shot at the
// drawn head is a shot at the head collider in every stance.
#include <array>
#include <cstdint>

#include "platform/Math.h"

namespace scope {

// Joint angles in degrees. Flexing is forward (towards +z) for hips, shoulders and the spine,
// backward for knees; elbows bend the forearm forward. Index 0 is the left side, 1 the right.
struct Pose {
    float lean = 0;       // the spine forward at the waist
    float twist = 0;      // the shoulders turned about the spine, towards the right
    float headPitch = 0;  // the head forward (down)
    std::array<float, 2> hip{}, legOut{}, knee{};
    std::array<float, 2> shoulder{}, armOut{}, elbow{};
    float lie = 0;        // 0 upright .. 90 lying on the back
    float seat = 0;       // metres the pelvis sits above the feet's ground; 0 stands on the feet

    static Pose lerp(const Pose& a, const Pose& b, float t);
};

enum class Stance : uint8_t {
    Idle,
    Walk,
    Run,
    Stance,     // the tutorial target's stance: arms folded
    Aim,        // a rifle raised to the shoulder
    Cower,      // crouched, arms over the head
    FearWalk,   // hunched, arms drawn in, hurrying
    Terrified,  // hands up, knees giving way
    Sit,        // seated, hands on the knees (a car's seat)
    Dead        // fallen, lying on the back
};
const char* stanceName(Stance s);

// The stance's pose at `phase` (0..1, one stride of both feet for Walk, Run and FearWalk;
// a slow breath otherwise). `stride` 0..1 scales the swing of a walking cycle (0 stands still).
Pose stancePose(Stance s, float phase, float stride = 1);

// Metres covered by one full cycle (two steps) at the stance's usual speed: the cycle's phase
// advances by distance over this, so the feet do not slide.
float strideLength(Stance s);

// The drawn parts of a body, each a box-like segment.
enum class BodyPart : uint8_t {
    Pelvis, Torso, Neck, Head,
    UpperArmL, ForearmL, HandL, UpperArmR, ForearmR, HandR,
    ThighL, ShinL, FootL, ThighR, ShinR, FootR,
};
inline constexpr int kBodyPartCount = 16;

struct Placement {
    Vec3 centre;
    Quat rotation;
    Vec3 size;  // metres along the part's own axes
};

// The hit colliders, placed as the body stands: their centres and rotations.
enum class HitZone : uint8_t { Head, Neck, Chest, Legs };
inline constexpr int kHitZoneCount = 4;

struct BodyLayout {
    std::array<Placement, kBodyPartCount> parts;
    std::array<Placement, kHitZoneCount> zones;  // size left zero: the colliders keep theirs
    Vec3 gripRight, gripLeft;                    // palms, for a held rifle
    Quat handRight;                              // the right hand's rotation
    const Placement& operator[](BodyPart p) const { return parts[static_cast<size_t>(p)]; }
    const Placement& zone(HitZone z) const { return zones[static_cast<size_t>(z)]; }
};

// Forward kinematics: the pose's parts, grounded so the lower foot stands on y = 0 (or the
// pelvis on its seat), then laid down by `lie`.
BodyLayout layoutOf(const Pose& pose);

}  // namespace scope
