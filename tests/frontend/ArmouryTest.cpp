// The armoury's stat bars and the play button on browsing.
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
        "lockPanel": "/Lock"}}]},
    {"name": "A"}, {"name": "B"}, {"name": "C"},
    {"name": "Fire", "components": [{"type": "Image"}], "children": [{"name": "L", "components": [{"type": "Text"}]}]},
    {"name": "Range", "components": [{"type": "Image"}], "children": [{"name": "L", "components": [{"type": "Text"}]}]},
    {"name": "Mag", "components": [{"type": "Image"}], "children": [{"name": "L", "components": [{"type": "Text"}]}]},
    {"name": "Name", "components": [{"type": "Text"}]},
    {"name": "Play", "components": [{"type": "Button"}]}, {"name": "Buy", "components": [{"type": "Button"}]},
    {"name": "Unlock"}, {"name": "Lock"}]})";

// Builds an armoury of three rifles, steps through them and checks the stat bars, the model shown
// and the state of the play and buy buttons. SetUp loads the scene and runs one frame, so each
// test begins with the first rifle ready. The helpers look components up by path each time, which
// means they report what the player would see now. What the play button does for a locked rifle
// depends on the direction of browsing, so the order of steps in the tests matters.
class Armoury : public FrontendFixture {
protected:
    void SetUp() override {
        // The base fixture has to be set up first, since the build list, the scene and the start
        // below rely on it.
        FrontendFixture::SetUp();
        buildList({"InAppPurchase"});
        scene("InAppPurchase", kArmoury);
        start("InAppPurchase");
        frames(1);
    }
    WeaponManager* wm() { return comp<WeaponManager>("/Armoury"); }
    // Each bar keeps its text in a child called "L", beside the fill image on the bar itself.
    std::string label(const std::string& bar) { return comp<Text>(bar + "/L")->text; }
    float fill(const std::string& bar) { return comp<Image>(bar)->fillAmount; }
};

TEST_F(Armoury, StatLabelsShowTheTableMaximum) {
    struct Case {
        int count;
        // Labels read value/largest in the table, and the range fill is the same ratio: rifle A
        // has 650 of 900, about 0.72, and B holds the maximum and fills the bar.
        const char *fire, *range, *mag;
        float rangeFill;
    } cases[] = {{0, "5/7", "650/900", "10/30", 650.0f / 900}, {1, "7/7", "900/900", "5/30", 1},
                 {2, "2/7", "300/900", "30/30", 300.0f / 900}};
    for (const Case& c : cases) {
        wm()->ChooseWeapon(c.count);
        EXPECT_EQ(label("/Fire"), c.fire);
        EXPECT_EQ(label("/Range"), c.range);
        EXPECT_EQ(label("/Mag"), c.mag);
        EXPECT_FLOAT_EQ(fill("/Range"), c.rangeFill);
        // Indexing the string literal gives a single letter, so position 1 becomes the path "/B".
        EXPECT_TRUE(active(std::string("/") + "ABC"[c.count])) << "only the shown rifle's model";
    }
    wm()->ChooseWeapon(7);  // no such rifle: said so, nothing changes
    // The count stays at 2, where the last case of the loop left it.
    EXPECT_EQ(wm()->count, 2);
    EXPECT_TRUE(logged("no rifle at position 7"));
}

TEST_F(Armoury, LockedRifleGreysPlayWhenBrowsedForwardAndHidesItOtherwise) {
    EXPECT_EQ(store().GetInt("Dragunov"), 1);
    EXPECT_TRUE(wm()->weapons[0].Unlocked);
    // A costs nothing and starts unlocked, while B has a price of 100 and starts locked, which the
    // browsing below depends on.
    EXPECT_FALSE(wm()->weapons[1].Unlocked);
    // The pointer can be kept because the button is only hidden and shown, and interactable can be
    // read in both states.
    Button* play = comp<Button>("/Play");

    wm()->NextWeapon();  // onto locked B
    EXPECT_TRUE(active("/Play"));
    EXPECT_FALSE(play->interactable);
    EXPECT_TRUE(active("/Buy"));
    EXPECT_TRUE(active("/Lock"));

    // Going on to C and coming back reaches the same locked B from the other side: the play button
    // was shown greyed before, and now it is hidden.
    wm()->NextWeapon();  // C, locked
    wm()->PreviousWeapon();  // back onto locked B
    EXPECT_FALSE(active("/Play"));

    wm()->PreviousWeapon();  // A, owned
    EXPECT_TRUE(active("/Play"));
    EXPECT_TRUE(play->interactable);
    EXPECT_FALSE(active("/Buy"));
    EXPECT_FALSE(active("/Lock"));

    // One step back from position 0 lands on 2, the last rifle. It is locked and was reached
    // backwards, so play is hidden again.
    wm()->PreviousWeapon();  // wraps to C
    EXPECT_EQ(wm()->count, 2);
    EXPECT_FALSE(active("/Play"));
}

}  // namespace
}  // namespace scope::test
