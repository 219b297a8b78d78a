// The HUD's health label and hit flash, and the minimap's dots.
#include "KitFixture.h"
#include "kit/HealthDisplay.h"
#include "kit/MapMarker.h"
#include "kit/Minimap.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

namespace scope::test {
namespace {

// A HUD beside the range: the health label over a clear flash layer, and a 200 px map of
// 100 m shown from the player's eye. Two extra people: a passer-by 30 m to the right of the
// player, a gunman 150 m ahead (out of the map's range).
const char* const kHud = R"(
  {"name": "Hud", "children": [
    {"name": "Flash", "components": [{"type": "UIRect"}, {"type": "Image", "fields": {"color": [0.9, 0.05, 0.05, 0]}}]},
    {"name": "Health", "components": [
      {"type": "UIRect"}, {"type": "Text", "fields": {"text": "HEALTH 100", "color": [1, 1, 1, 1]}},
      {"type": "HealthDisplay", "fields": {"flash": "/Hud/Flash:Image", "flashSeconds": 0.5, "flashAlpha": 0.4}}]},
    {"name": "Map", "components": [
      {"type": "UIRect", "fields": {"size": [200, 200]}}, {"type": "Image"},
      {"type": "Minimap", "fields": {"viewer": "/Player/FPSCamera", "range": 100, "dotSize": 10}}]}]},
  {"name": "Walker", "position": [30, 0, 0],
   "components": [{"type": "NpcController"}, {"type": "MapMarker", "fields": {"color": [0.3, 0.6, 1, 1]}}]},
  {"name": "Far", "position": [0, 0, 150],
   "components": [{"type": "NpcController"}, {"type": "MapMarker"}]})";

class HudHealthAndMap : public KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        boot(rangeObjects("", kHud));
    }
    Text* label() { return comp<Text>("/Hud/Health"); }
    float flash() { return comp<Image>("/Hud/Flash")->color.a; }
    Minimap* map() { return comp<Minimap>("/Hud/Map"); }
    // The map's shown dots, as (position, colour).
    std::vector<std::pair<Vec2, Color>> dots() {
        std::vector<std::pair<Vec2, Color>> out;
        for (GameObject* c : at("/Hud/Map")->children())
            if (c->name == "Dot" && c->activeSelf())
                out.emplace_back(c->GetComponent<UIRect>()->position, c->GetComponent<Image>()->color);
        return out;
    }
};

TEST_F(HudHealthAndMap, EveryHitShowsOnTheLabelAndFlashesTheScreen) {
    frames(1);
    EXPECT_EQ(label()->text, "HEALTH 100");
    EXPECT_EQ(flash(), 0);
    struct Hit {
        float damage;
        const char* reads;
        bool redAtRest;  // low health keeps the label red
    };
    const Hit hits[] = {{21, "HEALTH 79", false}, {28.5f, "HEALTH 51", false}, {30, "HEALTH 21", true},
                        {40, "HEALTH 0", true}};
    for (const Hit& h : hits) {
        SCOPED_TRACE(h.reads);
        player()->ApplyDamage(h.damage);
        frames(1);
        EXPECT_EQ(label()->text, h.reads);
        EXPECT_GT(flash(), 0.3f) << "a hit flashes at once";
        EXPECT_LT(label()->color.g, 0.5f) << "and turns the label red";
        seconds(0.6);
        EXPECT_EQ(flash(), 0) << "the flash is gone after its time";
        EXPECT_EQ(label()->color.g < 0.5f, h.redAtRest);
    }
    // The dead take no more damage, and nothing flashes again.
    player()->ApplyDamage(10);
    frames(1);
    EXPECT_EQ(label()->text, "HEALTH 0");
    EXPECT_EQ(flash(), 0);
}

TEST_F(HudHealthAndMap, TheMapTurnsWithTheViewAndDropsTheFarAndTheDead) {
    frames(1);
    // Facing +z: the range's NPC (no marker) is not drawn, the passer-by 30 m right is at
    // 30% of the 95 px radius (the rim less half a dot) to the right, the far gunman is off it.
    auto seen = dots();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen[0].first.x, 28.5f, 0.5f);
    EXPECT_NEAR(seen[0].first.y, 0, 0.5f);
    EXPECT_EQ(seen[0].second, (Color{0.3f, 0.6f, 1, 1}));

    // Turned to face +x, the passer-by is straight ahead: up on the map. The view's pitch
    // changes nothing.
    look()->baseRotation = Quat::euler(-20, 90, 0);
    frames(2);
    seen = dots();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen[0].first.x, 0, 0.5f);
    EXPECT_NEAR(seen[0].first.y, 28.5f, 0.5f);

    // His marker switched off (as at his death): the map is empty.
    comp<MapMarker>("/Walker")->active = false;
    frames(1);
    EXPECT_TRUE(dots().empty());
    EXPECT_EQ(map()->dotsShown(), 0);
}

}  // namespace
}  // namespace scope::test
