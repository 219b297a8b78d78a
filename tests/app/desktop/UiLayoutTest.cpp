// Laying the UI out in pixels and deciding what a tap reaches.
#include <gtest/gtest.h>

#include "app/desktop/UiLayout.h"
#include "platform/media/AnimationClips.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "support/RuntimeFixture.h"

namespace scope::test {
namespace {

// Two canvases: "Back" (sortingOrder 0) comes later in the scene than "Front" (order 5).
// Back holds a button under a panel image, a button inside a group that lets raycasts
// through, and a locked group; Front holds a small button over Back's Open button.
const char* kScene = R"({"objects": [
  {"name": "Front", "components": [{"type": "Canvas", "fields": {"sortingOrder": 5}}], "children": [
    {"name": "Cover", "components": [
      {"type": "UIRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "position": [0, 0], "size": [50, 50]}},
      {"type": "Button"}]}
  ]},
  {"name": "Back", "components": [{"type": "Canvas", "fields": {"referenceResolution": [1280, 720]}}], "children": [
    {"name": "Open", "components": [
      {"type": "UIRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "position": [0, 0], "size": [200, 100]}},
      {"type": "Image"}, {"type": "Button"}], "children": [
      {"name": "Icon", "components": [
        {"type": "UIRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-20, -20]}},
        {"type": "Image"}]}
    ]},
    {"name": "Ghost", "components": [{"type": "CanvasGroup", "fields": {"blocksRaycasts": false, "alpha": 0.5}}], "children": [
      {"name": "Glass", "components": [
        {"type": "UIRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}},
        {"type": "Image", "fields": {"color": [1, 1, 1, 0.2]}}]}
    ]},
    {"name": "Hidden", "active": false, "components": [
      {"type": "UIRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}},
      {"type": "Image"}]},
    {"name": "Top", "components": [
      {"type": "UIRect", "fields": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "position": [0, -10], "size": [300, 60]}},
      {"type": "AnimationClips", "fields": {"clips": [{"name": "In", "length": 1, "fromOffset": [-400, 0, 0], "toOffset": [0, 0, 0]}]}}]},
    {"name": "Locked", "components": [{"type": "CanvasGroup", "fields": {"interactable": false}}], "children": [
      {"name": "Buy", "components": [
        {"type": "UIRect", "fields": {"anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "size": [100, 100]}},
        {"type": "Image"}, {"type": "Button"}]},
      {"name": "Volume", "components": [
        {"type": "UIRect", "fields": {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "size": [200, 40]}},
        {"type": "Slider"}]}
    ]},
    {"name": "Panel", "components": [
      {"type": "UIRect", "fields": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "size": [400, 400]}},
      {"type": "Image"}]},
    {"name": "Under", "components": [
      {"type": "UIRect", "fields": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "size": [100, 100]}},
      {"type": "Image", "fields": {"raycastTarget": false}}]}
  ]}
]})";

class UiLayoutTest : public RuntimeFixture {
protected:
    void SetUp() override {
        buildList({"Ui"});
        scene("Ui", kScene);
        start("Ui");
        frames(1);
    }
    const UiNode& node(const UiLayout& l, const std::string& path) {
        const UiNode* n = l.find(at(path));
        EXPECT_NE(n, nullptr) << path;
        static UiNode none;
        return n ? *n : none;
    }
    std::string hitName(const UiLayout& l, Vec2 p) {
        auto h = l.hitTest(p);
        if (h.node < 0) return "nothing";
        std::string target = l.nodes()[static_cast<size_t>(h.node)].object->name;
        if (h.button) return target + " -> " + h.button->gameObject().name;
        if (h.slider) return target + " -> slider " + h.slider->gameObject().name;
        return target;
    }
};

TEST_F(UiLayoutTest, CanvasScalesByTheSmallerRatioAndAnchorsFollowTheScreen) {
    struct Case {
        Vec2 screen;
        float scale;
        Rect top;  // "Top", anchored to the top centre
    };
    const Case cases[] = {
        {{1280, 720}, 1, {490, 650, 300, 60}},
        {{2560, 1440}, 2, {980, 1300, 600, 120}},
        {{640, 720}, 0.5f, {245, 685, 150, 30}},  // narrow: fits the width, top stays at the top
        {{1280, 1024}, 1, {490, 954, 300, 60}},   // tall: more reference height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.x) + "x" + std::to_string(c.screen.y));
        UiLayout l;
        l.build(*rt, c.screen);
        const UiNode& top = node(l, "/Back/Top");
        EXPECT_FLOAT_EQ(top.scale, c.scale);
        EXPECT_NEAR(top.rect.x, c.top.x, 1e-3);
        EXPECT_NEAR(top.rect.y, c.top.y, 1e-3);
        EXPECT_NEAR(top.rect.w, c.top.w, 1e-3);
        EXPECT_NEAR(top.rect.h, c.top.h, 1e-3);
        // A stretched child follows its parent with the size delta on both sides.
        const UiNode& icon = node(l, "/Back/Open/Icon");
        EXPECT_NEAR(icon.rect.w, 180 * c.scale, 1e-3);
        EXPECT_NEAR(icon.rect.x, 10 * c.scale, 1e-3);
    }
}

TEST_F(UiLayoutTest, DrawOrderFollowsSortingOrderAndSkipsInactiveObjects) {
    UiLayout l;
    l.build(*rt, {1280, 720});
    std::vector<std::string> names;
    for (const UiNode& n : l.nodes()) names.push_back(n.object->name);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "Back");  // order 0 first, though later in the scene
    EXPECT_EQ(names.back(), "Cover");
    EXPECT_EQ(std::count(names.begin(), names.end(), "Hidden"), 0);
    EXPECT_FLOAT_EQ(node(l, "/Back/Ghost/Glass").alpha, 0.5f);
}

TEST_F(UiLayoutTest, TapsReachTheTopmostTargetAndItsControl) {
    UiLayout l;
    l.build(*rt, {1280, 720});
    struct Case {
        Vec2 p;
        const char* reaches;
    };
    const Case cases[] = {
        {{25, 25}, "Cover -> Cover"},           // the higher canvas wins
        {{100, 50}, "Icon -> Open"},            // a child image hands the tap to its button
        {{5, 95}, "Open -> Open"},              // the button's own image outside the icon
        {{640, 360}, "Panel"},                  // the panel swallows taps, the image with no raycasts does not count
        {{640, 100}, "nothing"},                // the see-through group lets taps fall to the game
        {{1230, 50}, "Buy -> Buy"},             // found, though its group locks it
        {{1180, 700}, "Volume -> slider Volume"},
    };
    for (const Case& c : cases) EXPECT_EQ(hitName(l, c.p), c.reaches) << c.p.x << "," << c.p.y;
    auto locked = l.hitTest({1230, 50});
    ASSERT_NE(locked.button, nullptr);
    EXPECT_FALSE(locked.button->tappable());
    EXPECT_NEAR(l.hitTest({100, 50}).controlRect.w, 200, 1e-3);
}

TEST_F(UiLayoutTest, SlidingPanelsAreOffsetByTheirClip) {
    auto* clips = at("/Back/Top")->GetComponent<AnimationClips>();
    ASSERT_TRUE(clips->Play("In"));
    UiLayout l;
    frames(1);  // a 60th of the 1 s clip: nearly all of the -400 offset left
    l.build(*rt, {1280, 720});
    EXPECT_NEAR(node(l, "/Back/Top").rect.x, 490 - 400 * (1 - 1.0f / 60), 0.5);
    frames(60);
    l.build(*rt, {1280, 720});
    EXPECT_NEAR(node(l, "/Back/Top").rect.x, 490, 1e-3);
}

}  // namespace
}  // namespace scope::test
