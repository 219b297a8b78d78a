#pragma once
// A person drawn as a jointed low-poly body (see BodyPose), dressed from data, posed every
// frame from the animator's states and parameters that the game sets, and keeping the
// body-part colliders ("Head", "Neck", "Chest", "Legs", direct children of its object) where
// the drawn parts are, so a shot at the drawn head hits the head collider in every stance.
//
// The animator read is `animator`, else the NPC controller's, else the first below this object.
// Its states choose the stance: "Dead" or "AnimState" 4 dead; "Terified" terrified; "Fear"
// cowering (or a hunched hurry while moving); "AnimState" 2, the bool "run" or the state
// "run" running; "AnimState" 1, "walk" or "walk" walking; "AnimState" 3 the tutorial
// target's stance; a controller hunting its target aims; moved by anything else (a path
// mover, a script) it walks, or runs above 2.5 m/s. A disabled animator freezes the
// pose (the bullet camera's frozen target) until it dies. Changes blend over the animator's
// cross-fade, or a quarter second. The walking cycle advances with the distance the object
// moved, so the feet do not slide.
//
// Once its colliders' rigid bodies are no longer kinematic (ragdoll physics), the parts
// follow those bodies instead. On a corpse (a dead stance over a loose "Chest" body) the fall
// is played where the body lies.
//
// Colours left at their defaults are chosen by a seeded choice when `varied` is set, so a
// crowd differs from person to person and run to run alike.
#include <array>
#include <vector>

#include "kit/BodyPose.h"
#include "platform/Runtime.h"
#include "platform/Signal.h"

namespace scope {

class Animator;
class BoxCollider;
struct Impact;
class MeshRenderer;
class NpcAttack;
class NpcController;
class Rigidbody;

class PersonFigure : public Behaviour {
    SCOPE_COMPONENT(PersonFigure, Behaviour)
public:
    enum class Outfit { casual, tshirt, suit, uniform, vest };
    enum class Headwear { none, cap, hat, beanie, helmet };
    enum class Bag { none, backpack, shoulder, briefcase, newspaper };
    // What poses it: the animator, or a fixed stance (a seated passenger, a corpse).
    enum class Hold { animator, idle, sit, cower, terrified, dead };

    Color skin{0.86f, 0.68f, 0.55f, 1};
    Color hair{0.22f, 0.16f, 0.11f, 1};
    Color jacket{0.3f, 0.32f, 0.36f, 1};
    Color shirt{0.9f, 0.9f, 0.88f, 1};
    Color trousers{0.2f, 0.2f, 0.24f, 1};
    Color shoes{0.1f, 0.08f, 0.07f, 1};
    Outfit outfit = Outfit::casual;
    Color accent{0.6f, 0.1f, 0.1f, 1};  // the suit's tie, the uniform's belt, the vest
    Headwear hat = Headwear::none;
    Color hatColor{0.15f, 0.15f, 0.17f, 1};
    Bag bag = Bag::none;
    Color bagColor{0.35f, 0.25f, 0.15f, 1};
    bool varied = false;  // civilians: colours, hats and bags by a seeded choice
    Hold hold = Hold::animator;
    Ref<Animator> animator;

    static void describe(TypeBuilder<PersonFigure>& t);

    void OnEnable() override;  // listens for the shots that strike it
    void OnDisable() override;
    void Start() override;
    void Update() override;

    // The stance the animator's states stand for, as described above.
    static Stance stanceFor(const Animator& a, float speed, bool aiming);

    Stance stance() const { return stance_; }
    const Pose& pose() const { return pose_; }
    // Where the parts are, in this object's frame, as last placed.
    const BodyLayout& layout() const { return layout_; }
    // The drawn part's object (a child of the figure), null before the first frame.
    GameObject* partObject(BodyPart p) const;
    // Takes this figure's clothes (and its seeded choice) onto `other`: a corpse replacing it.
    void dressLike(PersonFigure& other) const;

private:
    struct Piece {
        Ref<GameObject> object;
        BodyPart anchor;
        Vec3 offset, size;  // in the anchor's frame; size in the mesh's units
    };
    void build();
    void chooseVariety();
    Animator* source();
    void placeParts();
    void placeColliders();
    void fitChestBox(bool overArms);
    void struck(const Impact& impact);
    void flinch(Pose& target) const;
    bool ragdolling();
    void followBodies();
    void addPiece(BodyPart anchor, const char* mesh, Color c, Vec3 offset, Vec3 size);
    void holdBodies(bool still);

    std::array<Ref<GameObject>, kBodyPartCount> parts_;
    std::vector<Piece> pieces_;
    std::array<Ref<GameObject>, kHitZoneCount> zones_;
    std::array<Ref<Rigidbody>, kHitZoneCount> bodies_;
    Ref<GameObject> holder_, gun_;
    Ref<BoxCollider> chestBox_;
    Vec3 chestSize_, chestCentre_;  // the chest box as the template made it
    Ref<NpcController> controller_;
    Ref<NpcAttack> attack_;
    Stance stance_ = Stance::Idle;
    Pose pose_, from_;
    BodyLayout layout_;
    float phase_ = 0, stride_ = 0, blend_ = 1, blendTime_ = 0.25f, dyingTime_ = 0, kick_ = 0;
    int shotsSeen_ = 0;
    // A shot that struck and did not kill: the body jerks away from it and recovers.
    Subscriptions hooks_;
    float flinchAge_ = -1;   // game seconds since the strike; below zero none
    Vec3 flinchPush_;        // the bullet's way in this object's frame, level
    HitZone flinchZone_ = HitZone::Chest;
    Vec3 lastPosition_;
    bool built_ = false, hasLast_ = false, chosen_ = false;
    bool laidOut_ = false;  // layout_ is layoutOf(pose_)
    // Ragdoll: each part's placement in its body's frame, caught when the bodies went loose.
    std::array<Placement, kBodyPartCount> inBody_{};
    std::array<int, kBodyPartCount> bodyOf_{};
    bool loose_ = false;
    // A corpse's bodies held still while its fall waits, and the speeds they go on with.
    std::array<Vec3, kHitZoneCount> heldVelocity_{}, heldSpin_{};
    unsigned heldBodies_ = 0;  // a bit for each zone held
    bool holdingBodies_ = false;
};

}  // namespace scope

SCOPE_ENUM_NAMES(scope::PersonFigure::Outfit, {"casual", scope::PersonFigure::Outfit::casual},
                 {"tshirt", scope::PersonFigure::Outfit::tshirt}, {"suit", scope::PersonFigure::Outfit::suit},
                 {"uniform", scope::PersonFigure::Outfit::uniform}, {"vest", scope::PersonFigure::Outfit::vest});
SCOPE_ENUM_NAMES(scope::PersonFigure::Headwear, {"none", scope::PersonFigure::Headwear::none},
                 {"cap", scope::PersonFigure::Headwear::cap}, {"hat", scope::PersonFigure::Headwear::hat},
                 {"beanie", scope::PersonFigure::Headwear::beanie}, {"helmet", scope::PersonFigure::Headwear::helmet});
SCOPE_ENUM_NAMES(scope::PersonFigure::Bag, {"none", scope::PersonFigure::Bag::none},
                 {"backpack", scope::PersonFigure::Bag::backpack}, {"shoulder", scope::PersonFigure::Bag::shoulder},
                 {"briefcase", scope::PersonFigure::Bag::briefcase},
                 {"newspaper", scope::PersonFigure::Bag::newspaper});
SCOPE_ENUM_NAMES(scope::PersonFigure::Hold, {"animator", scope::PersonFigure::Hold::animator},
                 {"idle", scope::PersonFigure::Hold::idle}, {"sit", scope::PersonFigure::Hold::sit},
                 {"cower", scope::PersonFigure::Hold::cower}, {"terrified", scope::PersonFigure::Hold::terrified},
                 {"dead", scope::PersonFigure::Hold::dead});
