// People as drawn: the jointed figure of the game's NPC templates keeps the hit colliders on
// its drawn parts in every stance, follows the animator parameters the game sets, and
// dresses a crowd so that a briefing's description picks the target out.
#include <cmath>
#include <algorithm>
#include <functional>
#include <set>
#include <tuple>

#include "CombatFixture.h"
#include "kit/PersonFigure.h"
#include "platform/colliders/BoxCollider.h"
#include "platform/colliders/Physics.h"
#include "platform/media/Animator.h"
#include "platform/media/MeshRenderer.h"

namespace scope::test {
namespace {

class Figures : public CombatFixture {
protected:
    void playNpcs(json npcs) {
        useDataTemplates({"templates/npcs.json"});
        json objects = {gameManager(),
                        {{"name", "Ground"},
                         {"position", {0, -0.5, 0}},
                         {"components", {{{"type", "BoxCollider"}, {"fields", {{"size", {300, 1, 300}}}}}}}}};
        for (auto& n : npcs) objects.push_back(n);
        play(objects);
    }
    static json instance(const char* tmpl, const std::string& name, Vec3 at, json set = json::object()) {
        return {{"template", tmpl}, {"name", name}, {"position", {at.x, at.y, at.z}}, {"set", set}};
    }
    PersonFigure* figure(const std::string& name) { return at("/" + name)->GetComponent<PersonFigure>(); }
    Animator* animatorOf(const std::string& name) { return at("/" + name + "/Model")->GetComponent<Animator>(); }
    Transform& drawn(const std::string& name, BodyPart p) { return figure(name)->partObject(p)->transform(); }
    // Steps `seconds` of game time, walking the NPC along +z at `speed` m/s by hand.
    void walk(const std::string& name, float speed, double seconds) {
        double until = rt->time().time + seconds;
        while (rt->time().time < until - 1e-9) {
            at("/" + name)->transform().Translate({0, 0, speed / 60.0f});
            frames(1);
        }
    }
    // The name of the collider's object a ray from `from` through `to` meets first.
    std::string struck(Vec3 from, Vec3 to) {
        RaycastHit hit;
        if (!Physics::Raycast(*rt, from, (to - from).normalized(), hit, 200)) return "nothing";
        return hit.gameObject->name;
    }
};

struct StanceCase {
    const char* name;
    Stance stance;
    int animState;
    bool fear;
    float speed;  // m/s walked while posing
    // Metres a leg segment may stand out of the one box both legs share: a running stride
    // is wider than the box is deep.
    float legsTolerance;
};

const StanceCase kStances[] = {
    {"idle", Stance::Idle, 0, false, 0, 0.06f},
    {"walk", Stance::Walk, 1, false, 1.4f, 0.06f},
    {"run", Stance::Run, 2, false, 4.0f, 0.1f},
    {"cower", Stance::Cower, 0, true, 0, 0.06f},
};

TEST_F(Figures, AShotAtTheDrawnHeadHitsTheHeadColliderInEveryStance) {
    playNpcs({instance("NpcCivilian", "Walker", {0, 0, 0})});
    for (const StanceCase& c : kStances) {
        SCOPED_TRACE(c.name);
        Animator* a = animatorOf("Walker");
        a->SetInteger("AnimState", c.animState);
        a->SetBool("Fear", c.fear);
        // Through part of a cycle, stopped at an odd moment of it.
        walk("Walker", c.speed, 0.83);
        ASSERT_EQ(figure("Walker")->stance(), c.stance);
        frames(2);  // a physics step sees the colliders where the figure put them
        Vec3 head = drawn("Walker", BodyPart::Head).position();
        Vec3 base = at("/Walker")->transform().position();
        // From the front, the side and a rooftop behind.
        for (Vec3 from : {base + Vec3{0, 1.6f, 30}, base + Vec3{-25, 1.0f, 0}, base + Vec3{10, 20, -30}})
            EXPECT_EQ(struck(from, head), "Head") << "from " << from.x << " " << from.y << " " << from.z;
        // The drawn torso and legs lie inside their colliders.
        auto inside = [&](BodyPart p, const char* zone, float tolerance) {
            Transform& z = at("/Walker/" + std::string(zone))->transform();
            Vec3 local = z.rotation().inverse() * (drawn("Walker", p).position() - z.position());
            Vec3 half = at("/Walker/" + std::string(zone))->GetComponent<BoxCollider>()->size * 0.5f;
            EXPECT_LE(std::fabs(local.x), half.x + tolerance) << zone;
            EXPECT_LE(std::fabs(local.y), half.y + tolerance) << zone;
            EXPECT_LE(std::fabs(local.z), half.z + tolerance) << zone;
        };
        inside(BodyPart::Torso, "Chest", 0.06f);
        for (BodyPart p : {BodyPart::ThighL, BodyPart::ThighR, BodyPart::ShinL, BodyPart::ShinR}) inside(p, "Legs", c.legsTolerance);
        walk("Walker", 0, 0.5);
    }
}

TEST_F(Figures, AShotAtTheDrawnBodyOfAGunmanAimingSideOnStrikesHim) {
    // A gunman aiming along +x at a man across the road: seen side-on from a rooftop, the arms
    // raised to his rifle hide much of his chest, and the reticle lies on them as often as not.
    playNpcs({instance("NpcEnemy", "Gunman", {0, 0, 0}, {{":NpcController.huntPlayer", true}, {":NpcController.target", "/Victim"}}),
              instance("NpcCivilian", "Victim", {12, 0, 0})});
    at("/Gunman")->transform().setRotation(Quat::euler(0, 90, 0));
    gameSeconds(1.0);
    ASSERT_EQ(figure("Gunman")->stance(), Stance::Aim);
    frames(2);
    Vec3 base = at("/Gunman")->transform().position();
    struct View {
        const char* from;
        Vec3 eye;
    } views[] = {{"a rooftop 60 m off his left side", base + Vec3{0, 20, 60}},
                 {"the street on his left", base + Vec3{0, 1.6f, 25}},
                 {"a rooftop behind him", base + Vec3{-60, 20, 5}},
                 {"the street he aims down", base + Vec3{30, 1.6f, 2}}};
    struct Part {
        BodyPart part;
        const char* name;
        std::string zone;
    } parts[] = {{BodyPart::Torso, "torso", "Chest"}, {BodyPart::UpperArmL, "left upper arm", "Chest"},
                 {BodyPart::UpperArmR, "right upper arm", "Chest"}, {BodyPart::ForearmL, "left forearm", "Chest"},
                 {BodyPart::ForearmR, "right forearm", "Chest"}, {BodyPart::HandL, "left hand", "Chest"},
                 {BodyPart::Head, "head", "Head"}, {BodyPart::ShinL, "left shin", "Legs"}};
    for (const View& v : views)
        for (const Part& p : parts) {
            std::string hit = struck(v.eye, drawn("Gunman", p.part).position());
            EXPECT_EQ(hit, p.zone) << p.name << " from " << v.from;
        }
}

TEST_F(Figures, TheStanceFollowsTheAnimatorParametersTheGameSets) {
    playNpcs({instance("NpcCivilian", "Walker", {0, 0, 0})});
    Animator* a = animatorOf("Walker");
    struct Step {
        const char* what;
        std::function<void()> set;
        Stance expected;
    } steps[] = {
        {"AnimState 1", [&] { a->SetInteger("AnimState", 1); }, Stance::Walk},
        {"AnimState 2", [&] { a->SetInteger("AnimState", 2); }, Stance::Run},
        {"AnimState 3, the tutorial stance", [&] { a->SetInteger("AnimState", 3); }, Stance::Stance},
        {"AnimState 0", [&] { a->SetInteger("AnimState", 0); }, Stance::Idle},
        {"the state run of a runaway", [&] { a->Play("run"); }, Stance::Run},
        {"the state idle", [&] { a->Play("idle"); }, Stance::Idle},
        {"Fear standing", [&] { a->SetBool("Fear", true); }, Stance::Cower},
        {"Terified", [&] { a->SetBool("Terified", true); }, Stance::Terrified},
    };
    for (auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.set();
        frames(1);
        EXPECT_EQ(figure("Walker")->stance(), s.expected);
    }
    // A change blends: half-way through the quarter second the head is between the stances.
    a->SetBool("Terified", false);
    a->SetBool("Fear", false);
    gameSeconds(0.5);
    float standing = drawn("Walker", BodyPart::Head).position().y;
    a->SetBool("Fear", true);
    gameSeconds(0.12);
    float between = drawn("Walker", BodyPart::Head).position().y;
    gameSeconds(0.5);
    float cowering = drawn("Walker", BodyPart::Head).position().y;
    EXPECT_LT(cowering, standing - 0.5f);
    EXPECT_LT(between, standing - 0.1f);
    EXPECT_GT(between, cowering + 0.1f);
    // A disabled animator (the bullet camera's frozen target) holds the pose.
    a->setEnabled(false);
    a->SetBool("Fear", false);
    gameSeconds(0.5);
    EXPECT_FLOAT_EQ(drawn("Walker", BodyPart::Head).position().y, cowering);
}

TEST_F(Figures, AKillLaysTheBodyAndItsCollidersDownWhereItStood) {
    playNpcs({instance("NpcEnemy", "Guard", {0, 0, 0}), instance("NpcEnemyReplaced", "Courier", {4, 0, 0},
                                                                 {{":PersonFigure.jacket", {0.55, 0.56, 0.58, 1}}})});
    damageOf("Guard")->ApplyDamage(1000, {0, 0, 1}, {0, 1.6f, -30}, nullptr, true, false, nullptr, 0);
    frames(1);
    EXPECT_EQ(figure("Guard")->stance(), Stance::Dead);
    gameSeconds(1.5);
    EXPECT_LT(at("/Guard/Head")->transform().position().y, 0.4f) << "the head collider lies with the drawn head";
    EXPECT_LT(drawn("Guard", BodyPart::Head).position().y, 0.4f);
    EXPECT_LT(drawn("Guard", BodyPart::Torso).position().y, 0.4f);

    // A replaced NPC leaves a corpse that wears its clothes and falls the same way.
    damageOf("Courier")->ApplyDamage(1000, {0, 0, 1}, {4, 1.6f, -30}, nullptr, true, false, nullptr, 0);
    frames(1);
    PersonFigure* corpse = nullptr;
    for (GameObject* r : rt->roots())
        if (r->name == "Corpse") corpse = r->GetComponent<PersonFigure>();
    ASSERT_NE(corpse, nullptr);
    gameSeconds(1.5);
    EXPECT_EQ(corpse->stance(), Stance::Dead);
    EXPECT_EQ(corpse->partObject(BodyPart::Torso)->GetComponent<MeshRenderer>()->color, (Color{0.55f, 0.56f, 0.58f, 1}));
    EXPECT_LT(corpse->partObject(BodyPart::Head)->transform().position().y, 0.4f);
}

TEST_F(Figures, ACrowdIsVariedTheSameWayEveryRunAndNeverDressedLikeTheGreyJacketedTarget) {
    json npcs = json::array();
    for (int i = 0; i < 40; ++i) npcs.push_back(instance("NpcCivilian", "Civilian", {static_cast<float>(i % 8) * 2, 0, static_cast<float>(i / 8) * 2}));
    playNpcs(npcs);
    auto jackets = [&] {
        std::vector<Color> out;
        for (PersonFigure* f : rt->FindObjectsOfType<PersonFigure>())
            out.push_back(f->partObject(BodyPart::Torso)->GetComponent<MeshRenderer>()->color);
        return out;
    };
    std::vector<Color> first = jackets();
    ASSERT_EQ(first.size(), 40u);
    std::set<std::tuple<float, float, float>> distinct;
    for (const Color& c : first) {
        distinct.insert({c.r, c.g, c.b});
        // Grey: channels close together and mid-bright.
        float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
        EXPECT_FALSE(hi - lo < 0.08f && hi > 0.4f && hi < 0.7f) << c.r << " " << c.g << " " << c.b;
    }
    EXPECT_GE(distinct.size(), 6u);
    // A second run of the same scene dresses them alike.
    rt.reset();
    libraries = json::array();
    playNpcs(npcs);
    std::vector<Color> second = jackets();
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << i;
}

}  // namespace
}  // namespace scope::test
