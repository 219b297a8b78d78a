// Cutscene camera work from scene data: the camera glides and zooms between a shot's two
// poses, eased, always looking at its subject (a walking one stays in frame when the shot
// follows him); subtitles show between their times and nothing shows between them; a named
// clock drives both, so jumping it (a skip button) jumps the camera work.
#include <gtest/gtest.h>

#include "kit/PathMover.h"
#include "platform/media/Camera.h"
#include "platform/media/TimelinePlayer.h"
#include "platform/ui/Text.h"
#include "world/CameraTrack.h"
#include "WorldFixture.h"

namespace scope::test {
namespace {

class CutsceneTrack : public WorldFixture {
protected:
    // A cutscene object with a camera and a caption; a walker 20 m away heading +x at 2 m/s.
    void build(bool withClock) {
        json track = {{"camera", "/Cut/Cam:Camera"},
                      {"caption", "/Cut/Caption:Text"},
                      {"shots", json::array({json{{"start", 0}, {"duration", 2}, {"from", {0, 10, 0}}, {"to", {10, 10, 0}},
                                                  {"lookAt", {5, 0, 30}}, {"fovFrom", 60}, {"fovTo", 40}},
                                             json{{"start", 4}, {"duration", 0}, {"from", {0, 1.6, -3}}, {"to", {0, 1.6, -3}},
                                                  {"subject", "/Walker"}, {"follow", true}, {"fovFrom", 30}, {"fovTo", 30}}})},
                      {"subtitles", json::array({json{{"start", 0.5}, {"end", 1.5}, {"text", "first"}},
                                                 json{{"start", 4}, {"end", 5}, {"text", "second"}}})}};
        if (withClock) track["clock"] = "/Cut:TimelinePlayer";
        json comps = json::array({component("CameraTrack", track)});
        if (withClock) comps.push_back(component("TimelinePlayer", {{"duration", 10}}));
        json cut = object("Cut", {}, comps);
        cut["active"] = false;
        cut["children"] = json::array({object("Cam", {}, json::array({component("Camera")})),
                                       object("Caption", {}, json::array({component("Text", {{"text", ""}})}))});
        json walker = object("Walker", {0, 0, 20},
                             json::array({component("PathMover", {{"waypoints", json::array({"/Far"})}, {"speed", 2},
                                                                   {"moveOnStart", true}})}));
        play(json::array({cut, walker, object("Far", {100, 0, 20})}));
        at("/Cut")->SetActive(true);
    }
    Vec3 camPos() { return pos("/Cut/Cam"); }
    float fov() { return comp<Camera>("/Cut/Cam")->fieldOfView; }
    bool captionShown() { return at("/Cut/Caption")->activeSelf(); }
    std::string caption() { return comp<Text>("/Cut/Caption")->text; }
    // The angle in degrees between the camera's view and the line to `p`.
    float offAxis(Vec3 p) {
        const Transform& cam = at("/Cut/Cam")->transform();
        const Vec3 to = (p - cam.position()).normalized();
        return std::acos(std::clamp(dot(cam.forward(), to), -1.0f, 1.0f)) * 57.29578f;
    }
};

TEST_F(CutsceneTrack, GlidesEasedAndZoomsLookingAtItsPointThenFollowsItsSubject) {
    build(false);
    const double t0 = now();
    EXPECT_NEAR(distance(camPos(), Vec3{0, 10, 0}), 0, 0.05) << "the first frame already shows the opening shot";
    EXPECT_FALSE(captionShown());
    gameSecondsSince(t0, 0.5);
    EXPECT_LT(camPos().x, 2.0f) << "eased: slower than a straight glide (2.5 m) out of the start";
    EXPECT_TRUE(captionShown());
    EXPECT_EQ(caption(), "first");
    gameSecondsSince(t0, 1.0);
    EXPECT_NEAR(camPos().x, 5, 0.3) << "half way at half time";
    EXPECT_NEAR(fov(), 50, 1.0);
    EXPECT_LT(offAxis({5, 0, 30}), 0.5f);
    gameSecondsSince(t0, 3.0);
    EXPECT_FALSE(captionShown()) << "nothing between two subtitles";
    EXPECT_NEAR(distance(camPos(), Vec3{10, 10, 0}), 0, 1e-3) << "held at the end of the glide";
    EXPECT_NEAR(fov(), 40, 1e-3);
    EXPECT_LT(offAxis({5, 0, 30}), 0.5f);

    // The close-up keeps 3 m behind the walker, on his face, wherever he has got to.
    for (double t : {4.2, 4.8}) {
        gameSecondsSince(t0, t);
        const Vec3 w = pos("/Walker");
        EXPECT_GT(w.x, 7) << "he is walking";
        EXPECT_NEAR(distance(camPos(), w + Vec3{0, 1.6f, -3}), 0, 0.1);
        EXPECT_LT(offAxis(w + Vec3{0, 1.55f, 0}), 1.0f);
        EXPECT_FLOAT_EQ(fov(), 30);
        EXPECT_EQ(caption(), "second");
    }
    gameSecondsSince(t0, 5.2);
    EXPECT_FALSE(captionShown());
}

TEST_F(CutsceneTrack, AJumpOfItsClockJumpsTheCameraAndTheSubtitles) {
    build(true);
    frames(2);
    EXPECT_LT(camPos().x, 1);
    comp<TimelinePlayer>("/Cut")->SetTime(4.5f);
    frames(1);
    EXPECT_NEAR(distance(camPos(), pos("/Walker") + Vec3{0, 1.6f, -3}), 0, 0.1);
    EXPECT_EQ(caption(), "second");
    comp<TimelinePlayer>("/Cut")->SetTime(1.0f);
    frames(1);
    EXPECT_NEAR(camPos().x, 5, 0.3) << "back to the first glide";
    EXPECT_EQ(caption(), "first");
}

}  // namespace
}  // namespace scope::test
