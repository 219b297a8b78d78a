// "Watch the shot again" after a head shot that flew the bullet camera: the kept flight plays
// through the kill cam's own camera, with its sounds, slowed down (and pitched down) on asking,
// then a drag turns the camera about the impact; closing it brings the success popup back. Watching is only looking: every stored
// key and the analytics file stay as they were, and the victim is left in the pose the level
// left it in. While the replayed bullet flies, a stand-in stands where the victim stood; his
// corpse shows once it strikes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "app/autoplay/AutoplayBot.h"
#include "app/host/GameHost.h"
#include "app/replay/RunRecording.h"
#include "app/script/ScriptRunner.h"
#include "combat/KillCam.h"
#include "combat/BulletCamShot.h"
#include "combat/CharacterDamage.h"
#include "kit/ImpactSounds.h"
#include "kit/NpcController.h"
#include "kit/PersonFigure.h"
#include "kit/WeaponController.h"
#include "platform/media/AudioSource.h"
#include "platform/devices/ServicesSystem.h"
#include "platform/media/Camera.h"
#include "platform/media/MeshRenderer.h"
#include "support/FreshGame.h"

namespace scope::test {
namespace {

constexpr const char* kToShot = R"(frames 1
set-key LevelMode int 1
set-key StoryMode int 0
set-key Quest int 0
load MainScene
until-scene MainScene 5
frames 2
press /PopupCanvas/InfoPopUp/OkButton
press /PopupCanvas/AfterOKPanel/StartButton
until-active /HUDCanvas/TouchControls 10
zoom in
aim /Courier/Head
fire
)";
constexpr const char* kToSuccess = R"(until-active /PopupCanvas/SuccessPopUp 30
frames 30
expect-active /PopupCanvas/SuccessPopUp/WatchShot yes
)";

class KillCamReplay : public FreshGame {
protected:
    void SetUp() override {
        FreshGame::SetUp();
        run(kToShot);
        // Where the courier's face and feet were while the bullet flew to him (he is held
        // still for it).
        auto* shot = rt().FindObjectOfType<BulletCamShot>();
        ASSERT_NE(shot, nullptr);
        for (int i = 0; i < 600 && !shot->flying(); ++i) frames(1);
        ASSERT_TRUE(shot->flying());
        frames(2);
        for (const char* part : {"Face", "FootL"}) {
            GameObject* p = rt().FindPath(std::string("/Courier/Figure/") + part);
            ASSERT_NE(p, nullptr) << part;
            stood[part] = p->transform().position();
            courier = p->root();
        }
        run(kToSuccess);
    }
    std::map<std::string, Vec3> stood;
    Ref<GameObject> courier;  // the one shot
    Runtime& rt() { return host->runtime(); }
    void run(const std::string& script) {
        const float dt = host->fixedStep();
        ScriptRunner runner(rt(), dt, [&] { host->frame(dt); });
        std::string error;
        ASSERT_TRUE(runner.load(script, "kill cam", error)) << error;
        std::ostringstream out, err;
        ASSERT_EQ(runner.run(out, err), 0) << err.str();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) host->frame(host->fixedStep());
    }
    std::string analyticsFile() {
        std::ifstream in(profile.path() / "analytics.jsonl", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    KillCam& killCam() {
        auto* k = rt().FindObjectOfType<KillCam>();
        EXPECT_NE(k, nullptr);
        return *k;
    }
    // Local poses of every part of the courier.
    std::vector<float> victimPose() {
        std::vector<float> out;
        rt().forEachObject([&](GameObject* o) {
            for (GameObject* p = o; p; p = p->parent())
                if (p->name == "Courier") {
                    const Transform& t = o->transform();
                    out.insert(out.end(), {t.localPosition.x, t.localPosition.y, t.localPosition.z, t.localRotation.x,
                                           t.localRotation.y, t.localRotation.z, t.localRotation.w});
                    break;
                }
        });
        return out;
    }
};

TEST_F(KillCamReplay, PlaysTheKeptFlightThenOrbitsTheImpactAndChangesNothing) {
    KillCam& kc = killCam();
    ASSERT_TRUE(kc.hasShot());
    EXPECT_GT(kc.keptFrames(), 10u) << "the flight is kept frame by frame";
    const nlohmann::json keys = replay::settingsJson(rt().settings());
    const size_t events = services(rt()).analyticsLog().events().size();
    const std::string analytics = analyticsFile();
    const std::vector<float> pose = victimPose();
    ASSERT_FALSE(pose.empty());
    Camera* levelCamera = Camera::current(rt());

    run("press /PopupCanvas/SuccessPopUp/WatchShot\n"
        "expect-active /PopupCanvas/SuccessPopUp no\n"
        "expect-active /PopupCanvas/KillCamPanel yes\n");
    ASSERT_TRUE(kc.watching());
    Camera* view = Camera::current(rt());
    ASSERT_NE(view, levelCamera) << "the kill cam's own camera is drawn";
    const Vec3 start = view->transform().position();
    frames(5);
    EXPECT_NE(view->transform().position().x, start.x) << "the camera moves with the kept flight";

    // Slowed down, the same flight takes about four times as many frames.
    run("press /PopupCanvas/KillCamPanel/Slow");
    int slow = 0;
    while (!kc.orbiting() && slow < 40000) {
        frames(1);
        ++slow;
    }
    ASSERT_TRUE(kc.orbiting());
    EXPECT_GE(slow, static_cast<int>(kc.keptFrames()) * 3);
    run("press /PopupCanvas/KillCamPanel/Normal");
    int normal = 0;
    while (!kc.orbiting() && normal < 40000) {
        frames(1);
        ++normal;
    }
    EXPECT_LE(normal, static_cast<int>(kc.keptFrames()) + 2);

    // A drag turns the orbit about the victim, at the same distance.
    const Vec3 before = Camera::current(rt())->transform().position();
    run("drag 120 0");
    const Vec3 after = Camera::current(rt())->transform().position();
    EXPECT_GT(distance(before, after), 0.5f);
    EXPECT_NEAR(distance(after, kc.orbitCentre()), kc.orbitDistance, 0.01f);

    run("press /PopupCanvas/KillCamPanel/Done\n"
        "frames 2\n"
        "expect-active /PopupCanvas/SuccessPopUp yes\n"
        "expect-active /PopupCanvas/KillCamPanel no\n");
    EXPECT_FALSE(kc.watching());
    EXPECT_EQ(Camera::current(rt()), levelCamera);
    EXPECT_EQ(replay::settingsJson(rt().settings()), keys);
    EXPECT_EQ(services(rt()).analyticsLog().events().size(), events) << "no level events";
    EXPECT_EQ(analyticsFile(), analytics);
    EXPECT_EQ(victimPose(), pose);
}

// Drawn parts (enabled renderers on active objects) under `o`.
int drawnParts(const GameObject& o) {
    std::vector<MeshRenderer*> rs;
    o.GetComponentsInChildren(rs);
    return static_cast<int>(std::count_if(rs.begin(), rs.end(), [](MeshRenderer* r) { return r->isActiveAndEnabled(); }));
}

// The courier lies dead by the time the shot is watched: his body has been switched for a
// corpse. The replay's stand-in, wearing his look, stands where he stood while the bullet
// flies, with the corpse hidden; from the strike on, the corpse lies there as the level has it.
TEST_F(KillCamReplay, AStandInStandsWhereTheVictimStoodUntilTheBulletStrikes) {
    KillCam& kc = killCam();
    ASSERT_FALSE(courier) << "the courier was switched for his corpse";
    GameObject* corpse = nullptr;
    for (PersonFigure* f : rt().FindObjectsOfType<PersonFigure>())
        if (f->hold == PersonFigure::Hold::dead && distance(f->transform().position(), stood["FootL"]) < 3)
            corpse = &f->gameObject();
    ASSERT_NE(corpse, nullptr) << "his corpse lies where he stood";
    const int corpseParts = drawnParts(*corpse);
    ASSERT_GT(corpseParts, 10);

    run("press /PopupCanvas/SuccessPopUp/WatchShot");
    frames(5);
    GameObject* standIn = kc.standIn();
    ASSERT_NE(standIn, nullptr);
    ASSERT_TRUE(standIn->activeInHierarchy()) << "the bullet is on its way";
    EXPECT_GE(drawnParts(*standIn), corpseParts) << "he is drawn whole";
    EXPECT_EQ(drawnParts(*corpse), 0) << "nobody lies there yet";
    for (const auto& [part, at] : stood) {
        Transform* p = standIn->transform().Find(part);
        ASSERT_NE(p, nullptr) << part;
        EXPECT_LT(distance(p->position(), at), 0.02f) << part << " is where the courier's was";
    }
    EXPECT_GT(stood["Face"].y - stood["FootL"].y, 1.3f) << "standing up";
    // Dressed as he was: his corpse wears his clothes too.
    for (const char* part : {"Torso", "ThighL", "Face"}) {
        Transform* worn = standIn->transform().Find(part);
        Transform* dead = corpse->transform().Find(std::string("Figure/") + part);
        ASSERT_TRUE(worn && dead) << part;
        EXPECT_EQ(worn->gameObject().GetComponent<MeshRenderer>()->color, dead->gameObject().GetComponent<MeshRenderer>()->color)
            << part;
    }

    while (!kc.orbiting() && kc.watching()) frames(1);
    ASSERT_TRUE(kc.orbiting());
    EXPECT_FALSE(standIn->activeInHierarchy()) << "struck: the stand-in goes";
    EXPECT_EQ(drawnParts(*corpse), corpseParts) << "and the corpse lies there";

    run("press /PopupCanvas/KillCamPanel/Done\nframes 2");
    EXPECT_EQ(kc.standIn(), nullptr);
    EXPECT_EQ(rt().FindPath("/KillCamVictim"), nullptr);
    EXPECT_EQ(drawnParts(*corpse), corpseParts);
}

// A kill that switches in no corpse: the victim's own body goes loose and lies where it fell
// (the bodyguard the bot shoots last in the twelfth mission). While the replayed bullet flies, the stand-in stands and
// the body is not drawn; from the strike on the body lies there again.
class LooseBodyKill : public FreshGame {};

TEST_F(LooseBodyKill, TheStandInStandsAndTheFallenBodyWaitsForTheStrike) {
    Runtime& rt = host->runtime();
    const float dt = host->fixedStep();
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) host->frame(dt);
    };
    AutoplayBot bot(rt, dt, [&] { frames(1); });
    const MissionReport report = bot.play(MissionId::quest(11));
    ASSERT_TRUE(report.won()) << report.line();
    auto* kc = rt.FindObjectOfType<KillCam>(true);
    ASSERT_TRUE(kc && kc->hasShot());
    GameObject* victim = nullptr;
    for (CharacterDamage* d : rt.FindObjectsOfType<CharacterDamage>())
        if (d->isDead() && !d->corpse() && distance(d->transform().position(), kc->orbitCentre()) < 1)
            victim = &d->gameObject();
    ASSERT_NE(victim, nullptr) << "the victim stays, no corpse for him";
    const int parts = drawnParts(*victim);
    ASSERT_GT(parts, 10);
    auto height = [](GameObject& figure, const char* part) {
        Transform* p = figure.transform().Find(part);
        return p ? p->position().y : -1.0f;
    };
    EXPECT_LT(height(*victim, "Figure/Face"), 0.6f) << "he lies on the ground";

    kc->watchShot();
    frames(5);
    GameObject* standIn = kc->standIn();
    ASSERT_TRUE(standIn && standIn->activeInHierarchy());
    EXPECT_GT(height(*standIn, "Face") - height(*standIn, "FootL"), 1.3f) << "the stand-in stands";
    EXPECT_EQ(drawnParts(*victim), 0) << "his body is not drawn while the bullet flies";

    while (!kc->orbiting() && kc->watching()) frames(1);
    ASSERT_TRUE(kc->orbiting());
    EXPECT_FALSE(standIn->activeInHierarchy());
    EXPECT_EQ(drawnParts(*victim), parts) << "struck: his body lies there";
    kc->closeShot();
    frames(2);
    EXPECT_EQ(kc->standIn(), nullptr);
    EXPECT_EQ(drawnParts(*victim), parts);
}

// The replay is heard as the flight was: the rifle's shot, the bullet's flyby (a loop on the
// replay's bullet, silent once it has struck) and the impact, each played again at the
// replay's pace: the same sounds in the same order a quarter as fast, two octaves down.
TEST_F(KillCamReplay, PlaysTheFlightsSoundsAtItsPace) {
    KillCam& kc = killCam();
    const auto* weapon = rt().FindObjectOfType<WeaponController>(true);
    const auto* impacts = rt().FindObjectOfType<ImpactSounds>(true);
    ASSERT_TRUE(weapon && impacts);
    struct Played {
        std::string clip, source;
        float pitch;
    };
    // Plays the flight at the pace a button sets, to the orbit: the sounds it started.
    auto watch = [&](const char* button) {
        const uint64_t mark = rt().audio().logged();
        run(std::string("press ") + button);
        bool flyby = false;
        for (int i = 0; i < 40000 && !kc.orbiting(); ++i) {
            frames(1);
            if (GameObject* b = rt().FindPath("/KillCamBullet"))
                flyby |= b->activeInHierarchy() && b->GetComponent<AudioSource>()->isPlaying();
        }
        EXPECT_TRUE(flyby) << button << ": the bullet's loop plays while it flies";
        EXPECT_FALSE(rt().FindPath("/KillCamBullet")->GetComponent<AudioSource>()->isPlaying()) << "stopped in the orbit";
        std::vector<Played> out;
        for (const SoundLogEntry* e : rt().audio().since(mark))
            if (e->source == kc.gameObject().name || e->source == "KillCamBullet")  // not the button's click
                out.push_back({e->clip, e->source, e->pitch});
        return out;
    };
    const std::vector<Played> normal = watch("/PopupCanvas/SuccessPopUp/WatchShot");
    auto has = [&](const std::string& clip) {
        return std::any_of(normal.begin(), normal.end(), [&](const Played& p) { return p.clip == clip; });
    };
    EXPECT_TRUE(has(weapon->fireSound.name)) << "the shot";
    EXPECT_TRUE(has(impacts->clipFor(SurfaceKind::Body).name)) << "the impact on the head";
    EXPECT_TRUE(std::any_of(normal.begin(), normal.end(), [](const Played& p) { return p.source == "KillCamBullet"; }))
        << "the flyby, from the replay's bullet";

    const std::vector<Played> slow = watch("/PopupCanvas/KillCamPanel/Slow");
    ASSERT_EQ(slow.size(), normal.size());
    for (size_t i = 0; i < slow.size(); ++i) {
        EXPECT_EQ(slow[i].clip, normal[i].clip);
        EXPECT_FLOAT_EQ(slow[i].pitch, normal[i].pitch * KillCam::kSlowRate) << slow[i].clip;
    }
}

}  // namespace
}  // namespace scope::test
