// "Watch the shot again" after a head shot that flew the bullet camera: the kept flight plays
// through the kill cam's own camera, with its sounds, slowed down (and pitched down) on asking,
// then a drag turns the camera about the impact; closing it brings the success popup back. Watching is only looking: every stored
// key and the analytics file stay as they were, and the victim is left in the pose the level
// left it in.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/host/GameHost.h"
#include "app/replay/RunRecording.h"
#include "app/script/ScriptRunner.h"
#include "combat/KillCam.h"
#include "kit/ImpactSounds.h"
#include "kit/WeaponController.h"
#include "platform/media/AudioSource.h"
#include "platform/devices/ServicesSystem.h"
#include "platform/media/Camera.h"
#include "support/FreshGame.h"

namespace scope::test {
namespace {

constexpr const char* kToSuccess = R"(frames 1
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
until-active /PopupCanvas/SuccessPopUp 30
frames 30
expect-active /PopupCanvas/SuccessPopUp/WatchShot yes
)";

class KillCamReplay : public FreshGame {
protected:
    void SetUp() override {
        FreshGame::SetUp();
        run(kToSuccess);
    }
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
