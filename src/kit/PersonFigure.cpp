#include "kit/PersonFigure.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "kit/Impacts.h"
#include "kit/KitHooks.h"
#include "kit/NpcAttack.h"
#include "kit/NpcController.h"
#include "platform/colliders/BoxCollider.h"
#include "platform/colliders/Rigidbody.h"
#include "platform/media/Animator.h"
#include "platform/media/MeshRenderer.h"

namespace scope {
SCOPE_REGISTER(PersonFigure);

namespace {

constexpr const char* kZoneNames[kHitZoneCount] = {"Head", "Neck", "Chest", "Legs"};
constexpr const char* kPartNames[kBodyPartCount] = {
    "Pelvis", "Torso", "NeckSkin", "Face", "UpperArmL", "ForearmL", "HandL", "UpperArmR",
    "ForearmR", "HandR", "ThighL", "ShinL", "FootL", "ThighR", "ShinR", "FootR"};

// Seconds a stance change blends over when the animator gives no cross-fade.
constexpr float kBlendSeconds = 0.25f;
// Seconds from the fatal hit to lying still.
constexpr float kFallSeconds = 0.8f;
// Metres a second of movement below which a walker counts as standing.
constexpr float kStandingSpeed = 0.15f;
// Metres a second above which a person moved without a state that says how runs.
constexpr float kRunningSpeed = 2.5f;

// Seeded choices for a varied crowd. No grey jackets and no red caps: those are kept for
// the targets the briefings describe.
constexpr Color kJackets[] = {{0.22f, 0.36f, 0.62f, 1}, {0.55f, 0.42f, 0.25f, 1}, {0.2f, 0.42f, 0.3f, 1},
                              {0.62f, 0.55f, 0.4f, 1},  {0.35f, 0.22f, 0.4f, 1},  {0.12f, 0.16f, 0.28f, 1},
                              {0.7f, 0.62f, 0.2f, 1},   {0.45f, 0.2f, 0.15f, 1},  {0.3f, 0.5f, 0.55f, 1}};
constexpr Color kTrousers[] = {{0.15f, 0.18f, 0.3f, 1}, {0.3f, 0.26f, 0.2f, 1}, {0.12f, 0.12f, 0.13f, 1},
                               {0.45f, 0.4f, 0.32f, 1}, {0.22f, 0.3f, 0.42f, 1}};
constexpr Color kSkins[] = {{0.93f, 0.76f, 0.62f, 1}, {0.86f, 0.68f, 0.55f, 1}, {0.7f, 0.52f, 0.38f, 1},
                            {0.5f, 0.35f, 0.24f, 1},  {0.36f, 0.25f, 0.18f, 1}};
constexpr Color kHair[] = {{0.1f, 0.08f, 0.06f, 1}, {0.3f, 0.2f, 0.1f, 1}, {0.6f, 0.45f, 0.25f, 1},
                           {0.55f, 0.55f, 0.55f, 1}, {0.2f, 0.14f, 0.1f, 1}};
constexpr Color kBagColours[] = {{0.35f, 0.25f, 0.15f, 1}, {0.1f, 0.1f, 0.1f, 1}, {0.2f, 0.3f, 0.45f, 1}};

template <class T, size_t N> const T& pick(const T (&list)[N], uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return list[(seed >> 16) % N];
}

// Mesh scale for a part `size` metres on its axes: boxes and spheres are 1 m, rods 2 m tall.
Vec3 meshScale(std::string_view mesh, Vec3 size) { return mesh == "rod" ? Vec3{size.x, size.y * 0.5f, size.z} : size; }

bool isLimb(BodyPart p) {
    switch (p) {
        case BodyPart::UpperArmL: case BodyPart::ForearmL: case BodyPart::UpperArmR: case BodyPart::ForearmR:
        case BodyPart::ThighL: case BodyPart::ShinL: case BodyPart::ThighR: case BodyPart::ShinR: return true;
        default: return false;
    }
}

// The mesh a body part is drawn with: limbs are rods, the head a ball, the rest boxes.
const char* partMesh(BodyPart p) { return p == BodyPart::Head ? "ball" : isLimb(p) ? "rod" : "box"; }

Quat aboutX(float deg) { return Quat::angleAxis(deg, Vec3::right()); }

}  // namespace

void PersonFigure::describe(TypeBuilder<PersonFigure>& t) {
    t.field("skin", &PersonFigure::skin).field("hair", &PersonFigure::hair);
    t.field("jacket", &PersonFigure::jacket).field("shirt", &PersonFigure::shirt);
    t.field("trousers", &PersonFigure::trousers).field("shoes", &PersonFigure::shoes);
    t.field("outfit", &PersonFigure::outfit).field("accent", &PersonFigure::accent);
    t.field("hat", &PersonFigure::hat).field("hatColor", &PersonFigure::hatColor);
    t.field("bag", &PersonFigure::bag).field("bagColor", &PersonFigure::bagColor);
    t.field("varied", &PersonFigure::varied).field("hold", &PersonFigure::hold);
    t.field("animator", &PersonFigure::animator);
}

GameObject* PersonFigure::partObject(BodyPart p) const { return parts_[static_cast<size_t>(p)].get(); }

void PersonFigure::dressLike(PersonFigure& o) const {
    for (Color PersonFigure::*c : {&PersonFigure::skin, &PersonFigure::hair, &PersonFigure::jacket, &PersonFigure::shirt,
                                   &PersonFigure::trousers, &PersonFigure::shoes, &PersonFigure::accent,
                                   &PersonFigure::hatColor, &PersonFigure::bagColor})
        o.*c = this->*c;
    o.outfit = outfit;
    o.hat = hat;
    o.bag = bag;
    o.varied = false;  // already chosen here
}

void PersonFigure::chooseVariety() {
    if (!varied || chosen_) return;
    chosen_ = true;
    // Seeded by the name and the place it was put: the same crowd on every run.
    Vec3 p = transform().position();
    uint32_t seed = static_cast<uint32_t>(std::hash<std::string>{}(gameObject().name));
    seed ^= static_cast<uint32_t>(std::lround(p.x * 10)) * 73856093u ^ static_cast<uint32_t>(std::lround(p.z * 10)) * 83492791u;
    const PersonFigure defaults;
    if (jacket == defaults.jacket) jacket = pick(kJackets, seed);
    if (trousers == defaults.trousers) trousers = pick(kTrousers, seed);
    if (skin == defaults.skin) skin = pick(kSkins, seed);
    if (hair == defaults.hair) hair = pick(kHair, seed);
    if (outfit == defaults.outfit) {
        static constexpr Outfit kOutfits[] = {Outfit::casual, Outfit::casual, Outfit::tshirt, Outfit::suit};
        outfit = pick(kOutfits, seed);
    }
    if (hat == defaults.hat) {
        static constexpr Headwear kHats[] = {Headwear::none, Headwear::none, Headwear::none, Headwear::hat, Headwear::beanie};
        hat = pick(kHats, seed);
        static constexpr Color kHatColours[] = {{0.15f, 0.15f, 0.17f, 1}, {0.3f, 0.22f, 0.15f, 1}, {0.2f, 0.25f, 0.4f, 1}};
        hatColor = pick(kHatColours, seed);
    }
    if (bag == defaults.bag) {
        static constexpr Bag kBags[] = {Bag::none, Bag::none, Bag::backpack, Bag::shoulder, Bag::briefcase};
        bag = pick(kBags, seed);
        bagColor = pick(kBagColours, seed);
    }
}

void PersonFigure::addPiece(BodyPart anchor, const char* mesh, Color c, Vec3 offset, Vec3 size) {
    GameObject* o = runtime().CreateObject("Wear", holder_.get());
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh.name = mesh;
    r->color = c;
    o->transform().localScale = meshScale(mesh, size);
    pieces_.push_back({o, anchor, offset, size});
}

void PersonFigure::build() {
    built_ = true;
    chooseVariety();
    GameObject& self = gameObject();
    // The body-part colliders, and the old placeholder looks below them, which this replaces.
    for (GameObject* child : self.children()) {
        GameObject& c = *child;
        for (int z = 0; z < kHitZoneCount; ++z)
            if (c.name == kZoneNames[z]) {
                zones_[static_cast<size_t>(z)] = &c;
                bodies_[static_cast<size_t>(z)] = c.GetComponent<Rigidbody>();
            }
    }
    if (GameObject* chest = zones_[static_cast<size_t>(HitZone::Chest)].get())
        if (auto* box = chest->GetComponent<BoxCollider>()) {
            chestBox_ = box;
            chestSize_ = box->size;
            chestCentre_ = box->center;
        }
    std::vector<MeshRenderer*> looks;
    self.GetComponentsInChildren(looks, true);
    for (MeshRenderer* r : looks)
        if (r->gameObject().name == "Look") r->setEnabled(false);
    controller_ = GetComponent<NpcController>();
    if (NpcController* ai = controller_.get()) {
        attack_ = ai->attack.get();
        if (NpcAttack* a = attack_.get()) gun_ = &a->gameObject();
    }

    holder_ = runtime().CreateObject("Figure", &self);
    const bool tee = outfit == Outfit::tshirt;
    for (int i = 0; i < kBodyPartCount; ++i) {
        auto part = static_cast<BodyPart>(i);
        Color c = jacket;
        switch (part) {
            case BodyPart::Head: case BodyPart::Neck: case BodyPart::HandL: case BodyPart::HandR: c = skin; break;
            case BodyPart::ForearmL: case BodyPart::ForearmR: c = tee ? skin : jacket; break;
            case BodyPart::Pelvis: case BodyPart::ThighL: case BodyPart::ThighR: case BodyPart::ShinL:
            case BodyPart::ShinR: c = trousers; break;
            case BodyPart::FootL: case BodyPart::FootR: c = shoes; break;
            default: break;
        }
        GameObject* o = runtime().CreateObject(kPartNames[i], holder_.get());
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh.name = partMesh(part);
        r->color = c;
        parts_[static_cast<size_t>(i)] = o;
    }
    // Offsets in the anchor part's frame, metres; the head is 0.26 m tall, the torso 0.52 m.
    switch (hat) {
        case Headwear::none: addPiece(BodyPart::Head, "ball", hair, {0, 0.045f, -0.018f}, {0.235f, 0.21f, 0.255f}); break;
        case Headwear::cap:
            addPiece(BodyPart::Head, "box", hatColor, {0, 0.1f, -0.005f}, {0.24f, 0.09f, 0.265f});
            addPiece(BodyPart::Head, "box", hatColor, {0, 0.065f, 0.17f}, {0.2f, 0.018f, 0.12f});
            break;
        case Headwear::hat:
            addPiece(BodyPart::Head, "cylinder", hatColor, {0, 0.09f, 0}, {0.4f, 0.016f, 0.42f});
            addPiece(BodyPart::Head, "cylinder", hatColor, {0, 0.15f, 0}, {0.23f, 0.12f, 0.25f});
            break;
        case Headwear::beanie: addPiece(BodyPart::Head, "ball", hatColor, {0, 0.07f, -0.01f}, {0.25f, 0.2f, 0.27f}); break;
        case Headwear::helmet: addPiece(BodyPart::Head, "ball", hatColor, {0, 0.06f, -0.005f}, {0.29f, 0.24f, 0.31f}); break;
    }
    switch (outfit) {
        case Outfit::suit:
            addPiece(BodyPart::Torso, "box", shirt, {0, 0.16f, 0.106f}, {0.12f, 0.18f, 0.02f});
            addPiece(BodyPart::Torso, "box", accent, {0, 0.12f, 0.114f}, {0.04f, 0.22f, 0.012f});
            break;
        case Outfit::uniform:
            addPiece(BodyPart::Torso, "box", accent, {0, -0.22f, 0}, {0.38f, 0.06f, 0.24f});
            addPiece(BodyPart::Torso, "box", accent, {-0.16f, 0.255f, 0}, {0.08f, 0.02f, 0.14f});
            addPiece(BodyPart::Torso, "box", accent, {0.16f, 0.255f, 0}, {0.08f, 0.02f, 0.14f});
            break;
        case Outfit::vest: addPiece(BodyPart::Torso, "box", accent, {0, 0.02f, 0}, {0.38f, 0.44f, 0.24f}); break;
        case Outfit::tshirt: case Outfit::casual: break;
    }
    switch (bag) {
        case Bag::none: break;
        case Bag::backpack: addPiece(BodyPart::Torso, "box", bagColor, {0, 0.04f, -0.18f}, {0.3f, 0.36f, 0.15f}); break;
        case Bag::shoulder:
            addPiece(BodyPart::Pelvis, "box", bagColor, {0.23f, 0.04f, 0.02f}, {0.08f, 0.22f, 0.27f});
            addPiece(BodyPart::Torso, "box", bagColor, {0, 0.06f, 0.112f}, {0.04f, 0.5f, 0.01f});
            break;
        case Bag::briefcase: addPiece(BodyPart::HandL, "box", bagColor, {0, -0.17f, 0}, {0.1f, 0.3f, 0.4f}); break;
        case Bag::newspaper: addPiece(BodyPart::HandL, "box", {0.88f, 0.87f, 0.8f, 1}, {0, -0.09f, 0.04f}, {0.03f, 0.3f, 0.22f}); break;
    }
}

void PersonFigure::OnEnable() {
    hooks_.add(KitHooks::impact, [this](const Impact& impact) { struck(impact); });
}

void PersonFigure::OnDisable() { hooks_.dropAll(); }

void PersonFigure::struck(const Impact& impact) {
    if (impact.surface != SurfaceKind::Body || !impact.object || stance_ == Stance::Dead) return;
    for (int z = 0; z < kHitZoneCount; ++z)
        if (zones_[static_cast<size_t>(z)].get() == impact.object) {
            Vec3 push = transform().rotation().inverse() * (impact.normal * -1.0f);
            push.y = 0;
            // Struck from straight above: he doubles back as from the front.
            flinchPush_ = push.length() > 0.2f ? push.normalized() : Vec3{0, 0, -1};
            flinchZone_ = static_cast<HitZone>(z);
            flinchAge_ = 0;
            return;
        }
}

void PersonFigure::flinch(Pose& target) const {
    if (flinchAge_ < 0) return;
    // Jolted within a few hundredths of a second, then easing back over half a second.
    constexpr float kJolt = 0.06f, kRecover = 0.5f;
    float f = flinchAge_ < kJolt ? flinchAge_ / kJolt : 1 - (flinchAge_ - kJolt) / kRecover;
    f = std::clamp(f, 0.0f, 1.0f);
    f *= f * (3 - 2 * f);
    // The bullet's way along his facing bends him back (or forward, struck from behind);
    // across it, it turns his shoulders; a leg gives at the knee; a head snaps back.
    const float along = flinchPush_.z, across = flinchPush_.x;
    target.lean += 22 * along * f;
    target.twist += 28 * across * f;
    target.shoulder[0] -= 25 * f;
    target.shoulder[1] -= 25 * f;
    target.armOut[0] += 20 * f;
    target.armOut[1] += 20 * f;
    if (flinchZone_ == HitZone::Head || flinchZone_ == HitZone::Neck) target.headPitch += 35 * along * f;
    if (flinchZone_ == HitZone::Legs) {
        // Both knees give, the struck side more: the body sinks on the lower foot.
        target.hip[0] += 30 * f;
        target.knee[0] += 55 * f;
        target.hip[1] += 20 * f;
        target.knee[1] += 40 * f;
    }
}

void PersonFigure::Start() {
    if (!built_) build();
    lastPosition_ = transform().position();
    hasLast_ = true;
    Update();
}

Animator* PersonFigure::source() {
    if (Animator* a = animator.get()) return a;
    if (NpcController* ai = controller_.get()) {
        if (Animator* a = ai->animator.get()) return a;
        if (GameObject* m = ai->animatedModel.get())
            if (auto* a = m->GetComponentInChildren<Animator>(true)) return a;
    }
    return GetComponentInChildren<Animator>(true);
}

Stance PersonFigure::stanceFor(const Animator& a, float speed, bool aiming) {
    const bool moving = speed > kStandingSpeed;
    const std::string& st = a.state();
    int anim = a.GetInteger("AnimState");
    if (a.GetBool("Dead") || anim == 4) return Stance::Dead;
    if (a.GetBool("Terified")) return Stance::Terrified;
    if (a.GetBool("Fear")) return moving ? Stance::FearWalk : Stance::Cower;
    if (st == "run" || a.GetBool("run") || anim == 2) return Stance::Run;
    if (st == "walk" || a.GetBool("walk") || anim == 1) return Stance::Walk;
    if (st == "sit" || st == "Sit") return Stance::Sit;
    if (anim == 3) return Stance::Stance;
    if (aiming) return Stance::Aim;
    if (moving) return speed > kRunningSpeed ? Stance::Run : Stance::Walk;
    return Stance::Idle;
}

bool PersonFigure::ragdolling() {
    for (auto& b : bodies_)
        if (Rigidbody* rb = b.get(); rb && !rb->isKinematic) return true;
    return false;
}

void PersonFigure::Update() {
    if (!built_) return;
    const float dt = runtime().time().deltaTime;
    Vec3 here = transform().position();
    Vec3 moved = here - lastPosition_;
    moved.y = 0;
    lastPosition_ = here;
    float speed = dt > 0 ? moved.length() / dt : 0;

    Animator* an = source();
    Stance next = stance_;
    switch (hold) {
        case Hold::animator: {
            // A disabled animator holds its pose: the bullet camera's frozen target.
            if (an && !an->isActiveAndEnabled()) return;
            NpcController* ai = controller_.get();
            bool aiming = ai && ai->isActiveAndEnabled() && attack_ && ai->target && (ai->huntPlayer || ai->damaged);
            next = an ? stanceFor(*an, speed, aiming) : speed > kRunningSpeed ? Stance::Run
                                                  : speed > kStandingSpeed ? Stance::Walk : Stance::Idle;
            break;
        }
        case Hold::idle: next = Stance::Idle; break;
        case Hold::sit: next = Stance::Sit; break;
        case Hold::cower: next = Stance::Cower; break;
        case Hold::terrified: next = Stance::Terrified; break;
        case Hold::dead: next = Stance::Dead; break;
    }
    if (next != stance_) {
        from_ = pose_;
        blend_ = 0;
        blendTime_ = next == Stance::Dead ? kFallSeconds : an && an->crossFadeSeconds() > 0 ? an->crossFadeSeconds() : kBlendSeconds;
        stance_ = next;
    }

    // The cycle advances with the ground covered; standing cycles breathe slowly.
    bool cyclic = stance_ == Stance::Walk || stance_ == Stance::Run || stance_ == Stance::FearWalk;
    float usual = stance_ == Stance::Run ? 4.0f : 1.4f;
    stride_ += (std::clamp(speed / usual, 0.0f, 1.2f) - stride_) * std::min(1.0f, dt * 8);
    phase_ += cyclic ? moved.length() / strideLength(stance_) : dt * 0.25f;
    phase_ -= std::floor(phase_);

    Pose target = stancePose(stance_, phase_, cyclic ? stride_ : 1);
    // Armed and not aiming: the rifle carried across the body.
    if (gun_ && (stance_ == Stance::Idle || stance_ == Stance::Walk || stance_ == Stance::Run)) {
        target.shoulder = {40, 25};
        target.armOut = {-5, 10};
        target.elbow = {60, 75};
    }
    // Recoil of the NPC's own shots: the shoulders kicked back, recovering in a fifth of a second.
    if (NpcAttack* a = attack_.get(); a && a->shotsFired() != shotsSeen_) {
        shotsSeen_ = a->shotsFired();
        kick_ = 1;
    }
    kick_ = std::max(0.0f, kick_ - dt * 5);
    target.lean -= 6 * kick_;
    target.shoulder[1] += 10 * kick_;
    if (flinchAge_ >= 0) {
        flinchAge_ += dt;
        if (stance_ == Stance::Dead || flinchAge_ > 1) flinchAge_ = -1;
        else flinch(target);
    }

    // A fall waits while the bullet camera holds the strike's picture: the fall camera then
    // shows it from the start, not a body already lying.
    bool fallWaits = stance_ == Stance::Dead && blend_ < 1 && ImpactRecord::beatShown(runtime());
    if (!fallWaits) blend_ = std::min(1.0f, blend_ + (blendTime_ > 0 ? dt / blendTime_ : 1));
    // Falling accelerates; other changes ease in and out.
    float w = stance_ == Stance::Dead ? blend_ * blend_ : blend_ * blend_ * (3 - 2 * blend_);
    const Pose posed = Pose::lerp(from_, target, w);
    // A held stance (aiming, seated, lying still) gives the same pose frame after frame.
    static_assert(sizeof(Pose) == 17 * sizeof(float), "compared byte for byte: no padding");
    if (!laidOut_ || std::memcmp(&posed, &pose_, sizeof(Pose)) != 0) {
        pose_ = posed;
        layout_ = layoutOf(pose_);
        laidOut_ = true;
    }

    if (hold == Hold::dead) holdBodies(fallWaits);
    if (ragdolling()) {
        fitChestBox(false);  // a falling body is its torso alone
        if (hold == Hold::dead && zones_[2]) {
            // A corpse: the fall is played where its loose chest body went.
            placeParts();
            Vec3 chest = zones_[2]->transform().position();
            holder_->transform().setPosition({chest.x, here.y, chest.z});
            return;
        }
        followBodies();
        return;
    }
    loose_ = false;
    placeParts();
    placeColliders();
}

void PersonFigure::holdBodies(bool still) {
    // A corpse's push waits with its drawn fall: still while the strike is held, then on at
    // the speeds its bodies had, so the fall camera sees it go down where the person stood.
    if (still == holdingBodies_) return;
    holdingBodies_ = still;
    for (size_t z = 0; z < kHitZoneCount; ++z) {
        Rigidbody* rb = bodies_[z].get();
        if (!rb) continue;
        if (still && !rb->isKinematic) {
            heldVelocity_[z] = rb->velocity();
            heldSpin_[z] = rb->angularVelocity();
            rb->setKinematic(true);
            heldBodies_ |= 1u << z;
        } else if (!still && (heldBodies_ & (1u << z))) {
            rb->setKinematic(false);
            rb->setVelocity(heldVelocity_[z]);
            rb->setAngularVelocity(heldSpin_[z]);
        }
    }
    if (!still) heldBodies_ = 0;
}

void PersonFigure::placeParts() {
    Transform& h = holder_->transform();
    h.localPosition = {};
    h.localRotation = {};
    for (int i = 0; i < kBodyPartCount; ++i) {
        GameObject* o = parts_[static_cast<size_t>(i)].get();
        if (!o) continue;
        const Placement& p = layout_.parts[static_cast<size_t>(i)];
        Transform& t = o->transform();
        t.localPosition = p.centre;
        t.localRotation = p.rotation;
        t.localScale = meshScale(partMesh(static_cast<BodyPart>(i)), p.size);
    }
    for (Piece& piece : pieces_) {
        GameObject* o = piece.object.get();
        if (!o) continue;
        const Placement& a = layout_[piece.anchor];
        o->transform().localPosition = a.centre + a.rotation * piece.offset;
        o->transform().localRotation = a.rotation;
    }
    if (GameObject* gun = gun_.get()) {
        // The rifle from the right hand towards the left, or along the right forearm.
        Vec3 along = layout_.gripLeft - layout_.gripRight;
        Quat rot = along.sqrLength() > 0.01f && stance_ != Stance::Dead
                       ? Quat::lookRotation(along)
                       : layout_.handRight * aboutX(90);
        Transform& t = gun->transform();
        if (Transform* parent = t.parent(); parent && parent != &transform()) {
            // Below the model object: placed in this object's frame all the same.
            t.setPosition(transform().TransformPoint(layout_.gripRight + rot * Vec3{0, 0, 0.12f}));
            t.setRotation(transform().rotation() * rot);
        } else {
            t.localPosition = layout_.gripRight + rot * Vec3{0, 0, 0.12f};
            t.localRotation = rot;
        }
    }
}

void PersonFigure::placeColliders() {
    for (int z = 0; z < kHitZoneCount; ++z) {
        GameObject* o = zones_[static_cast<size_t>(z)].get();
        if (!o) continue;
        const Placement& p = layout_.zones[static_cast<size_t>(z)];
        o->transform().localPosition = p.centre;
        o->transform().localRotation = p.rotation;
    }
    fitChestBox(stance_ == Stance::Aim);
}

void PersonFigure::fitChestBox(bool overArms) {
    BoxCollider* box = chestBox_.get();
    if (!box) return;
    Vec3 centre = chestCentre_, size = chestSize_;
    if (overArms) {
        // Aiming, the arms come up in front of the chest to the rifle: seen side-on they are
        // most of what shows of him, so the chest box grows over them and a shot at them
        // strikes the body.
        const Placement& zone = layout_.zone(HitZone::Chest);
        const Quat toZone = zone.rotation.inverse();
        Vec3 lo = centre - size * 0.5f, hi = centre + size * 0.5f;
        for (BodyPart p : {BodyPart::UpperArmL, BodyPart::ForearmL, BodyPart::HandL, BodyPart::UpperArmR,
                           BodyPart::ForearmR, BodyPart::HandR}) {
            const Placement& part = layout_[p];
            for (int corner = 0; corner < 8; ++corner) {
                Vec3 c{(corner & 1 ? 0.5f : -0.5f) * part.size.x, (corner & 2 ? 0.5f : -0.5f) * part.size.y,
                       (corner & 4 ? 0.5f : -0.5f) * part.size.z};
                Vec3 local = toZone * (part.centre + part.rotation * c - zone.centre);
                lo = {std::min(lo.x, local.x), std::min(lo.y, local.y), std::min(lo.z, local.z)};
                hi = {std::max(hi.x, local.x), std::max(hi.y, local.y), std::max(hi.z, local.z)};
            }
        }
        // No higher than the chest's own top: the neck and head keep their own colliders.
        hi.y = centre.y + size.y * 0.5f;
        centre = (lo + hi) * 0.5f;
        size = hi - lo;
    }
    // Only a change reshapes the collider: a held aim keeps its box.
    if (!(box->center == centre) || !(box->size == size)) {
        box->center = centre;
        box->size = size;
    }
}

void PersonFigure::followBodies() {
    Transform& self = transform();
    auto bodyTransform = [&](int z) -> Transform* {
        GameObject* o = zones_[static_cast<size_t>(z)].get();
        return o ? &o->transform() : nullptr;
    };
    if (!loose_) {
        // Each part keeps to the body it belongs to, as it was placed when they went loose.
        loose_ = true;
        placeParts();
        for (int i = 0; i < kBodyPartCount; ++i) {
            auto part = static_cast<BodyPart>(i);
            int z = part == BodyPart::Head ? 0 : part == BodyPart::Neck ? 1
                    : (part >= BodyPart::ThighL) ? 3 : 2;
            if (!bodies_[static_cast<size_t>(z)]) z = 2;
            if (!bodyTransform(z)) {
                for (z = 0; z < kHitZoneCount && !bodyTransform(z); ++z) {
                }
                if (z == kHitZoneCount) return;
            }
            bodyOf_[static_cast<size_t>(i)] = z;
            Transform* b = bodyTransform(z);
            GameObject* o = parts_[static_cast<size_t>(i)].get();
            if (!o) continue;
            Quat inv = b->rotation().inverse();
            inBody_[static_cast<size_t>(i)] = {inv * (o->transform().position() - b->position()),
                                               inv * o->transform().rotation(), {}};
        }
    }
    (void)self;
    for (int i = 0; i < kBodyPartCount; ++i) {
        GameObject* o = parts_[static_cast<size_t>(i)].get();
        Transform* b = bodyTransform(bodyOf_[static_cast<size_t>(i)]);
        if (!o || !b) continue;
        const Placement& rel = inBody_[static_cast<size_t>(i)];
        o->transform().setPosition(b->position() + b->rotation() * rel.centre);
        o->transform().setRotation(b->rotation() * rel.rotation);
    }
    // Worn pieces follow their anchors.
    for (Piece& piece : pieces_) {
        GameObject* o = piece.object.get();
        GameObject* a = parts_[static_cast<size_t>(piece.anchor)].get();
        if (!o || !a) continue;
        o->transform().setPosition(a->transform().position() + a->transform().rotation() * piece.offset);
        o->transform().setRotation(a->transform().rotation());
    }
}

}  // namespace scope
