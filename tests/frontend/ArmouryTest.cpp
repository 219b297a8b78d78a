// The armoury's stat bars and the play button on browsing.
#include <functional>
#include <vector>

#include "FrontendFixture.h"
#include "frontend/WeaponManager.h"
#include "state/stored_keys.h"

namespace scope::test {
namespace {

// Three rifles; the largest range is 900, the largest fire rate 7, the largest magazine 30.
constexpr const char* kArmoury = R"({"objects": [
    {"name": "Armoury", "components": [{"type": "WeaponManager", "fields": {
        "weapons": [
            {"name": "A", "firerate": 5, "range": 650, "MagazineSize": 10, "Model": "/A", "price": 0},
            {"name": "B", "firerate": 7, "range": 900, "MagazineSize": 5, "Model": "/B", "price": 100},
            {"name": "C", "firerate": 2, "range": 300, "MagazineSize": 30, "Model": "/C", "price": 200}],
        "FireRateImg": "/Fire", "RangeImg": "/Range", "MagazineImg": "/Mag",
        "NameTxt": "/Name:Text", "playBtn": "/Play:Button", "buyBtn": "/Buy:Button", "unlockBtn": "/Unlock",
        "lockPanel": "/Lock", "SelectedGun": ["/TabA", "/TabB", "/TabC"]}}]},
    {"name": "A"}, {"name": "B"}, {"name": "C"}, {"name": "TabA"}, {"name": "TabB"}, {"name": "TabC"},
    {"name": "Fire", "components": [{"type": "Image"}], "children": [{"name": "L", "components": [{"type": "Text"}]}]},
    {"name": "Range", "components": [{"type": "Image"}], "children": [{"name": "L", "components": [{"type": "Text"}]}]},
    {"name": "Mag", "components": [{"type": "Image"}], "children": [{"name": "L", "components": [{"type": "Text"}]}]},
    {"name": "Name", "components": [{"type": "Text"}]},
    {"name": "Play", "components": [{"type": "Button"}]}, {"name": "Buy", "components": [{"type": "Button"}]},
    {"name": "Unlock"}, {"name": "Lock"}]})";

// Each test starts from the same loaded scene with one frame already run, so its body can drive
// the WeaponManager directly and read the results back from scene objects. The helpers look
// objects up by path on every call, so a renamed object in the scene text must be renamed here
// too.
class Armoury : public FrontendFixture {
protected:
    // The base SetUp comes first because it clears the static isShow flag, which would otherwise
    // carry over from an earlier test. The build list and scene text are supplied before start,
    // which names that scene.
    void SetUp() override {
        FrontendFixture::SetUp();
        buildList({"InAppPurchase"});
        scene("InAppPurchase", kArmoury);
        start("InAppPurchase");
        frames(1);
    }
    WeaponManager* wm() { return comp<WeaponManager>("/Armoury"); }
    // Every bar object in the scene has a child L holding its text, so "/Fire" reads the label at
    // "/Fire/L".
    std::string label(const std::string& bar) { return comp<Text>(bar + "/L")->text; }
    float fill(const std::string& bar) { return comp<Image>(bar)->fillAmount; }
};

// The maxima come from different rifles: B has the top fire rate and range, C the top magazine.
// The right-hand numbers therefore stay at 7, 900 and 30 whichever rifle is shown.
TEST_F(Armoury, StatLabelsShowTheTableMaximum) {
    struct Case {
        int count;
        const char *fire, *range, *mag;
        // Expected share of the longest range: A gives 650/900, about 0.72, and B gives 1. The
        // float literals keep the division from truncating to 0.
        float rangeFill;
    } cases[] = {{0, "5/7", "650/900", "10/30", 650.0f / 900}, {1, "7/7", "900/900", "5/30", 1},
                 {2, "2/7", "300/900", "30/30", 300.0f / 900}};
    for (const Case& c : cases) {
        wm()->ChooseWeapon(c.count);
        EXPECT_EQ(label("/Fire"), c.fire);
        EXPECT_EQ(label("/Range"), c.range);
        EXPECT_EQ(label("/Mag"), c.mag);
        EXPECT_FLOAT_EQ(fill("/Range"), c.rangeFill);
        // Indexing the literal turns the position into a model name, so 1 gives "/B".
        EXPECT_TRUE(active(std::string("/") + "ABC"[c.count])) << "only the shown rifle's model";
    }
    wm()->ChooseWeapon(7);  // no such rifle: said so, nothing changes
    // The loop ended on rifle C, so 2 is the position that must survive the rejected call.
    EXPECT_EQ(wm()->count, 2);
    EXPECT_TRUE(logged("no rifle at position 7"));
}

TEST_F(Armoury, LockedRifleHidesPlayHoweverItIsReachedAndTheTabFollowsTheRifle) {
    EXPECT_EQ(store().GetInt("Dragunov"), 1);
    EXPECT_TRUE(wm()->weapons[0].Unlocked);
    EXPECT_FALSE(wm()->weapons[1].Unlocked);
    Button* play = comp<Button>("/Play");
    // Reads the tabs afresh on each call, in rifle order, so the result can be compared by
    // position.
    auto tabs = [&] { return std::vector<bool>{active("/TabA"), active("/TabB"), active("/TabC")}; };

    struct Step {
        const char* what;
        std::function<void()> go;
        int shown;
        bool playShown;
    };
    // The steps build on one another: starting at A, the position runs 1, 2, 1, 0, 2, 0, 1. Moving
    // or removing a step changes what the later ones should show.
    const std::vector<Step> steps = {
        {"next onto locked B", [&] { wm()->NextWeapon(); }, 1, false},
        {"next onto locked C", [&] { wm()->NextWeapon(); }, 2, false},
        {"previous back onto B", [&] { wm()->PreviousWeapon(); }, 1, false},
        {"previous onto owned A", [&] { wm()->PreviousWeapon(); }, 0, true},
        {"previous wraps to C", [&] { wm()->PreviousWeapon(); }, 2, false},
        {"next wraps to A", [&] { wm()->NextWeapon(); }, 0, true},
        {"tab onto locked B", [&] { wm()->ChooseWeapon(1); }, 1, false},
    };
    for (const Step& step : steps) {
        step.go();
        EXPECT_EQ(wm()->count, step.shown) << step.what;
        EXPECT_EQ(active("/Play"), step.playShown) << step.what;
        // Being hidden and being non-interactable are separate states, so both are checked.
        EXPECT_EQ(play->interactable, step.playShown) << step.what;
        EXPECT_EQ(active("/Buy"), !step.playShown) << step.what;
        EXPECT_EQ(active("/Lock"), !step.playShown) << step.what;
        // Comparing all three tabs also catches an old tab left on: for B the expected value is
        // false, true, false.
        std::vector<bool> underlined(3, false);
        underlined[static_cast<size_t>(step.shown)] = true;
        EXPECT_EQ(tabs(), underlined) << step.what;
    }
}

}  // namespace
}  // namespace scope::test
