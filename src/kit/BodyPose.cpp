#include "kit/BodyPose.h"

#include <algorithm>
#include <cmath>

namespace scope {

namespace {

constexpr float kTau = 6.28318530718f;

// The skeleton, metres. Standing, the waist is at 0.91 m, the shoulders at 1.40 m, the neck's
// root at 1.44 m and the ankles 3 cm above the ground.
constexpr float kWaist = 0.91f;
constexpr float kHipDrop = 0.05f, kHipSide = 0.09f;
constexpr float kThigh = 0.42f, kShin = 0.41f, kAnkle = 0.03f;
constexpr float kShoulderUp = 0.49f, kShoulderSide = 0.22f;
constexpr float kUpperArm = 0.29f, kForearm = 0.26f;
constexpr float kNeckUp = 0.53f;
constexpr float kChestUp = 0.25f;  // the chest collider's centre above the waist
constexpr float kNeckCentre = 0.05f, kHeadCentre = 0.24f;

Quat aboutX(float deg) { return Quat::angleAxis(deg, Vec3::right()); }
Quat aboutY(float deg) { return Quat::angleAxis(deg, Vec3::up()); }
Quat aboutZ(float deg) { return Quat::angleAxis(deg, Vec3::forward()); }

// The shortest rotation taking +y onto `d`.
Quat upTo(Vec3 d) {
    d = d.normalized();
    Vec3 axis = cross(Vec3::up(), d);
    float s = axis.length();
    float c = dot(Vec3::up(), d);
    if (s < 1e-6f) return c > 0 ? Quat{} : aboutX(180);
    return Quat::angleAxis(std::atan2(s, c) * kRadToDeg, axis);
}

}  // namespace

Pose Pose::lerp(const Pose& a, const Pose& b, float t) {
    auto mix = [t](float x, float y) { return x + (y - x) * t; };
    auto mix2 = [&](const std::array<float, 2>& x, const std::array<float, 2>& y) {
        return std::array<float, 2>{mix(x[0], y[0]), mix(x[1], y[1])};
    };
    Pose p;
    p.lean = mix(a.lean, b.lean);
    p.twist = mix(a.twist, b.twist);
    p.headPitch = mix(a.headPitch, b.headPitch);
    p.hip = mix2(a.hip, b.hip);
    p.legOut = mix2(a.legOut, b.legOut);
    p.knee = mix2(a.knee, b.knee);
    p.shoulder = mix2(a.shoulder, b.shoulder);
    p.armOut = mix2(a.armOut, b.armOut);
    p.elbow = mix2(a.elbow, b.elbow);
    p.lie = mix(a.lie, b.lie);
    p.seat = mix(a.seat, b.seat);
    return p;
}

const char* stanceName(Stance s) {
    switch (s) {
        case Stance::Idle: return "idle";
        case Stance::Walk: return "walk";
        case Stance::Run: return "run";
        case Stance::Stance: return "stance";
        case Stance::Aim: return "aim";
        case Stance::Cower: return "cower";
        case Stance::FearWalk: return "fear walk";
        case Stance::Terrified: return "terrified";
        case Stance::Sit: return "sit";
        case Stance::Dead: return "dead";
    }
    return "?";
}

float strideLength(Stance s) {
    switch (s) {
        case Stance::Run: return 2.6f;       // at about 4 m/s, 1.5 cycles a second
        case Stance::FearWalk: return 1.5f;  // hurried short steps
        default: return 1.4f;                // at 1.4 m/s, one cycle a second
    }
}

Pose stancePose(Stance s, float phase, float stride) {
    Pose p;
    const float a = phase * kTau;
    // Arms hang a little away from the body.
    p.armOut = {5, 5};
    p.elbow = {8, 8};
    // A walking cycle: legs swing opposite, the knee bent while the leg swings forward,
    // arms opposite the legs. `hipSwing` degrees each way.
    auto cycle = [&](float hipSwing, float kneeSwing, float kneeBase, float armSwing) {
        float sw = std::sin(a), cw = std::cos(a);
        p.hip = {hipSwing * sw * stride, -hipSwing * sw * stride};
        p.knee = {kneeBase + kneeSwing * std::max(0.0f, cw) * stride, kneeBase + kneeSwing * std::max(0.0f, -cw) * stride};
        p.shoulder[0] += -armSwing * sw * stride;
        p.shoulder[1] += armSwing * sw * stride;
    };
    switch (s) {
        case Stance::Idle:
            // Breathing: a slow sway of the shoulders.
            p.lean = 1 + std::sin(a) * 1.0f;
            p.knee = {3, 3};
            break;
        case Stance::Walk:
            p.lean = 3;
            cycle(24, 38, 4, 18);
            break;
        case Stance::Run:
            p.lean = 12;
            p.headPitch = -8;
            p.elbow = {85, 85};
            cycle(38, 80, 15, 40);
            break;
        case Stance::FearWalk:
            p.lean = 22;
            p.headPitch = 12;
            p.shoulder = {45, 45};
            p.elbow = {115, 115};
            p.armOut = {12, 12};
            cycle(20, 35, 12, 0);
            break;
        case Stance::Stance:
            // On the telephone: the right hand at the ear, the left on the hip.
            p.shoulder = {-8, 25};
            p.armOut = {30, 18};
            p.elbow = {60, 145};
            p.headPitch = 8 + std::sin(a) * 2;
            p.hip = {4, -2};
            p.legOut = {4, 2};
            break;
        case Stance::Aim:
            // Rifle at the right shoulder, the left hand under the fore-end.
            p.twist = -10;
            p.shoulder = {80, 70};
            p.armOut = {-8, 28};
            p.elbow = {20, 95};
            p.headPitch = 6;
            p.hip = {12, -6};
            p.knee = {10, 6};
            p.legOut = {6, 4};
            break;
        case Stance::Cower:
            // Crouched low, arms wrapped over the head, trembling.
            p.lean = 38 + std::sin(a * 6) * 1.5f;
            p.headPitch = 30;
            p.hip = {105, 95};
            p.knee = {135, 130};
            p.legOut = {8, 8};
            p.shoulder = {155, 150};
            p.armOut = {20, 20};
            p.elbow = {125, 125};
            break;
        case Stance::Terrified:
            // Hands up, knees giving way, shaking.
            p.lean = -4;
            p.headPitch = -6;
            p.shoulder = {165, 165};
            p.armOut = {28 + std::sin(a * 7) * 3, 28 - std::sin(a * 7) * 3};
            p.elbow = {25, 25};
            p.hip = {20, 16};
            p.knee = {28, 24};
            break;
        case Stance::Sit:
            p.seat = 0.46f;
            p.lean = -6;
            p.hip = {88, 88};
            p.knee = {88, 88};
            p.legOut = {4, 4};
            p.shoulder = {45, 45};
            p.elbow = {40, 40};
            break;
        case Stance::Dead:
            p.lie = 90;
            p.headPitch = -10;
            p.armOut = {70, 40};
            p.shoulder = {-10, 20};
            p.elbow = {30, 60};
            p.hip = {10, 30};
            p.knee = {10, 45};
            p.legOut = {10, 6};
            break;
    }
    return p;
}

BodyLayout layoutOf(const Pose& pose) {
    BodyLayout out;
    auto& parts = out.parts;
    auto put = [&](BodyPart part, Vec3 centre, Quat rot, Vec3 size) {
        parts[static_cast<size_t>(part)] = {centre, rot, size};
    };
    const Vec3 waist{0, kWaist, 0};
    const Quat torso = aboutX(pose.lean) * aboutY(pose.twist);

    // Legs first: they decide how far the body sinks.
    Vec3 hipJoint[2], ankle[2];
    Quat thighRot[2], shinRot[2];
    for (int i = 0; i < 2; ++i) {
        float side = i == 0 ? -1.0f : 1.0f;
        hipJoint[i] = waist + Vec3{side * kHipSide, -kHipDrop, 0};
        thighRot[i] = aboutX(-pose.hip[i]) * aboutZ(side * pose.legOut[i]);
        Vec3 knee = hipJoint[i] + thighRot[i] * Vec3{0, -kThigh, 0};
        shinRot[i] = thighRot[i] * aboutX(pose.knee[i]);
        ankle[i] = knee + shinRot[i] * Vec3{0, -kShin, 0};
    }
    // Standing, the lower ankle is kAnkle above the ground; seated, the hips are on the seat.
    float shift = pose.seat > 0 ? pose.seat + 0.07f - hipJoint[0].y : kAnkle - std::min(ankle[0].y, ankle[1].y);
    const Vec3 down{0, shift, 0};

    put(BodyPart::Pelvis, waist + down + Vec3{0, -0.06f, 0}, Quat{}, {0.34f, 0.18f, 0.22f});
    BodyPart thighs[2] = {BodyPart::ThighL, BodyPart::ThighR}, shins[2] = {BodyPart::ShinL, BodyPart::ShinR},
             feet[2] = {BodyPart::FootL, BodyPart::FootR};
    for (int i = 0; i < 2; ++i) {
        Vec3 h = hipJoint[i] + down;
        put(thighs[i], h + thighRot[i] * Vec3{0, -kThigh * 0.5f, 0}, thighRot[i], {0.14f, kThigh + 0.04f, 0.15f});
        Vec3 k = h + thighRot[i] * Vec3{0, -kThigh, 0};
        put(shins[i], k + shinRot[i] * Vec3{0, -kShin * 0.5f, 0}, shinRot[i], {0.11f, kShin + 0.02f, 0.12f});
        // The foot stays flat unless the shin points it down.
        Vec3 a = ankle[i] + down;
        Quat footRot = pose.seat > 0 ? Quat{} : aboutX(std::clamp(pose.hip[i] - pose.knee[i], -25.0f, 25.0f) * 0.5f);
        put(feet[i], a + footRot * Vec3{0, -0.005f, 0.05f}, footRot, {0.10f, 0.07f, 0.26f});
        ankle[i] = a;
        hipJoint[i] = h;
    }

    const Vec3 w = waist + down;
    put(BodyPart::Torso, w + torso * Vec3{0, 0.26f, 0}, torso, {0.36f, 0.52f, 0.22f});
    Vec3 neck = w + torso * Vec3{0, kNeckUp, 0};
    Quat head = torso * aboutX(pose.headPitch);
    put(BodyPart::Neck, neck + head * Vec3{0, kNeckCentre, 0}, head, {0.10f, 0.12f, 0.10f});
    put(BodyPart::Head, neck + head * Vec3{0, kHeadCentre, 0}, head, {0.22f, 0.26f, 0.25f});

    BodyPart upper[2] = {BodyPart::UpperArmL, BodyPart::UpperArmR},
             fore[2] = {BodyPart::ForearmL, BodyPart::ForearmR}, hands[2] = {BodyPart::HandL, BodyPart::HandR};
    Vec3 grip[2];
    Quat handRot[2];
    for (int i = 0; i < 2; ++i) {
        float side = i == 0 ? -1.0f : 1.0f;
        Vec3 shoulder = w + torso * Vec3{side * kShoulderSide, kShoulderUp, 0};
        Quat u = torso * aboutX(-pose.shoulder[i]) * aboutZ(side * pose.armOut[i]);
        put(upper[i], shoulder + u * Vec3{0, -kUpperArm * 0.5f, 0}, u, {0.10f, kUpperArm + 0.04f, 0.10f});
        Vec3 elbow = shoulder + u * Vec3{0, -kUpperArm, 0};
        Quat f = u * aboutX(-pose.elbow[i]);
        put(fore[i], elbow + f * Vec3{0, -kForearm * 0.5f, 0}, f, {0.085f, kForearm + 0.02f, 0.085f});
        Vec3 wrist = elbow + f * Vec3{0, -kForearm, 0};
        grip[i] = wrist + f * Vec3{0, -0.05f, 0};
        handRot[i] = f;
        put(hands[i], grip[i], f, {0.07f, 0.10f, 0.045f});
    }

    out.zones[static_cast<size_t>(HitZone::Head)] = {parts[static_cast<size_t>(BodyPart::Head)].centre, head, {}};
    out.zones[static_cast<size_t>(HitZone::Neck)] = {parts[static_cast<size_t>(BodyPart::Neck)].centre, head, {}};
    out.zones[static_cast<size_t>(HitZone::Chest)] = {w + torso * Vec3{0, kChestUp, 0}, torso, {}};
    Vec3 hips = (hipJoint[0] + hipJoint[1]) * 0.5f, feetMid = (ankle[0] + ankle[1]) * 0.5f;
    // At the middle of the four leg segments: folded legs reach forward of the hips.
    Vec3 legsCentre = Vec3{0, 0.01f, 0};
    for (BodyPart p : {BodyPart::ThighL, BodyPart::ThighR, BodyPart::ShinL, BodyPart::ShinR})
        legsCentre += parts[static_cast<size_t>(p)].centre * 0.25f;
    Vec3 legsAxis = hips - feetMid;
    // Standing the box is upright; folded legs lean it along the line from feet to hips.
    out.zones[static_cast<size_t>(HitZone::Legs)] = {legsCentre, legsAxis.y > 0.6f ? Quat{} : upTo(legsAxis), {}};

    // Laid down: the whole body turns backwards about the feet and rests on its back.
    if (pose.lie > 0) {
        Quat lay = aboutX(-pose.lie);
        Vec3 lift{0, 0.12f * std::sin(pose.lie * kDegToRad), 0};
        auto layDown = [&](Placement& pl) {
            pl.centre = lay * pl.centre + lift;
            pl.rotation = lay * pl.rotation;
        };
        for (Placement& pl : parts) layDown(pl);
        for (Placement& pl : out.zones) layDown(pl);
        for (Vec3& g : grip) g = lay * g + lift;
        for (Quat& q : handRot) q = lay * q;
    }
    out.gripLeft = grip[0];
    out.gripRight = grip[1];
    out.handRight = handRot[1];
    return out;
}

}  // namespace scope
