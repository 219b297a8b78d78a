// The UI style file and the advert overlay.
#include <gtest/gtest.h>

#include <SDL.h>

#include "DesktopTestSupport.h"
#include "app/desktop/AdOverlay.h"
#include "app/desktop/OverlayTaps.h"
#include "app/desktop/UiStyle.h"
#include "support/RuntimeFixture.h"

namespace scope::test {
namespace {

// Passes only if the shipped file produces no warnings at all. The streamed w.front() is evaluated
// only when the expectation fails, so it never reads an empty list.
TEST(UiStyle, ShippedStyleReadsCleanly) {
    std::vector<std::string> w;
    UiStyle s = UiStyle::load(std::filesystem::path(SCOPELINE_DATA_DIR) / "ui/style.json", w);
    EXPECT_TRUE(w.empty()) << w.front();
    EXPECT_EQ(s.font, "DejaVuSans.ttf");
    EXPECT_FALSE(s.fontSizes.empty());
}

// One document mixes bad and good fields, so the test shows that a bad field costs only itself:
// its neighbours, even within the same object, still apply.
TEST(UiStyle, BadFieldsAreNamedAndKeepTheirDefaults) {
    std::vector<std::string> w;
    UiStyle s = UiStyle::parse(R"({"cornerRadius": "big", "fontSizes": [20, 400], "button": {"pressedDarken": 0.5},
                                   "slider": {"fill": [1, 0], "knob": [0, 0, 1]}, "advert": 3})",
                               "style.json", w);
    // A default-built style is the yardstick, so changing a default does not break this test.
    UiStyle d;
    EXPECT_EQ(s.cornerRadius, d.cornerRadius);
    // One unacceptable entry drops the whole list: the 20 is not kept on its own.
    EXPECT_EQ(s.fontSizes, d.fontSizes);
    EXPECT_FLOAT_EQ(s.pressedDarken, 0.5f);  // good fields still apply
    // Three numbers are enough for a colour and alpha becomes 1, while the two given for the fill
    // are too few.
    EXPECT_EQ(s.sliderKnob, (Color{0, 0, 1, 1}));
    EXPECT_EQ(s.sliderFill, d.sliderFill);
    // Exactly one warning per bad field; the good pressedDarken and knob add none.
    ASSERT_EQ(w.size(), 4u);
    for (const char* field : {"cornerRadius", "fontSizes", "slider.fill", "advert"}) {
        bool named = false;
        // The line has to start with the file name and the dotted path. The space after the path
        // stops a longer field name from matching.
        for (auto& line : w) named |= line.find(std::string("style.json: ") + field + " ") == 0;
        EXPECT_TRUE(named) << field;
    }
    w.clear();
    // Text that does not parse at all gives a single warning, carrying the name passed in.
    UiStyle::parse("{not json", "x.json", w);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NE(w[0].find("x.json"), std::string::npos);
}

// Records what the overlay paints.
class RecordingPainter : public OverlayPainter {
public:
    explicit RecordingPainter(Runtime& rt) : rt_(rt) {}
    Runtime& runtime() override { return rt_; }
    // Fixed size and a scale of 1, so expected rectangles can be worked out by hand in pixels.
    Vec2 screenSize() const override { return {1280, 720}; }
    float uiScale() const override { return 1; }
    void fillRect(const Rect&, Color, float) override { ++fills; }
    void frameRect(const Rect& r, Color, float, float) override { frames.push_back(r); }
    // Stores a copy, since the view may not outlive the call.
    void text(const Rect&, std::string_view s, float, Color, TextAlign) override { texts.emplace_back(s); }
    // Areas stay in the order they were painted, which lets a test take the last one as the
    // topmost.
    void tapArea(const Rect& r, std::function<void()> f) override { taps.areas.push_back({r, std::move(f)}); }
    void captureAllTaps() override { taps.captureAll = true; }
    bool saidSomething(const std::string& part) const {
        for (auto& t : texts)
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
    Runtime& rt_;
    int fills = 0;
    std::vector<Rect> frames;
    std::vector<std::string> texts;
    OverlayTaps taps;
};

class AdOverlayTest : public RuntimeFixture {
protected:
    void SetUp() override {
        buildList({"S"});
        scene("S", R"({"objects": []})");
        start("S");
        ads.setSdkKey("key");
        ads.initialize();
        advance(1);
        AdEventHandlers h;
        h.receivedReward = [this](const std::string&, const AdInfo&, const AdReward&) { ++rewards; };
        h.hidden = [this](const std::string&, const AdInfo&) { ++hidden; };
        h.clicked = [this](const std::string&, const AdInfo&) { ++clicks; };
        ads.setEventHandlers(AdFormat::Rewarded, h);
    }
    // Takes an absolute time, not a step: callers wanting a delay pass now + delay.
    void advance(double to) {
        now = to;
        ads.update(now);
    }
    // Leaves a rewarded advert on screen. The clock moves 3 s between load and show so that the
    // load can complete. A failed ASSERT here leaves only this helper, not the calling test.
    void showRewarded() {
        ads.load(AdFormat::Rewarded, "r");
        advance(now + 3);
        ASSERT_TRUE(ads.isReady(AdFormat::Rewarded, "r"));
        ads.show(AdFormat::Rewarded, "r");
        ASSERT_TRUE(ads.shownFormat());
    }
    LocalAdNetwork ads;
    double now = 0;
    int rewards = 0, hidden = 0, clicks = 0;
    UiStyle style;
};

TEST_F(AdOverlayTest, ViewsSitWhereTheGameAskedAtTheirStandardSizes) {
    struct Case {
        AdFormat f;
        AdPosition p;
        Rect r;
    };
    // y grows upwards: at the top a banner starts at 720 - 50 = 670, at the bottom at 0. Centring
    // halves what is left over: (1280 - 320) / 2 = 480 and (720 - 250) / 2 = 235.
    const Case cases[] = {
        {AdFormat::Banner, AdPosition::TopCenter, {480, 670, 320, 50}},
        {AdFormat::Banner, AdPosition::BottomRight, {960, 0, 320, 50}},
        {AdFormat::MRec, AdPosition::CenterLeft, {0, 235, 300, 250}},
        {AdFormat::MRec, AdPosition::Centered, {490, 235, 300, 250}},
    };
    for (const Case& c : cases) {
        Rect r = AdOverlay::viewRect(c.f, c.p, {1280, 720}, 1);
        EXPECT_EQ(r.x, c.r.x);
        EXPECT_EQ(r.y, c.r.y);
        EXPECT_EQ(r.w, c.r.w);
        EXPECT_EQ(r.h, c.r.h);
    }
    ads.createBanner("b", AdPosition::TopCenter);
    ads.showBanner("b");
    RecordingPainter p(*rt);
    AdOverlay::paint(p, ads, now, style);
    ASSERT_EQ(p.frames.size(), 1u);
    EXPECT_EQ(p.frames[0].y, 670);
    EXPECT_FALSE(p.taps.captureAll) << "a banner does not block the game";
}

TEST_F(AdOverlayTest, FullScreenAdCountsDownAndClosesAsSkippedOrWatched) {
    for (bool waitToTheEnd : {false, true}) {
        SCOPED_TRACE(waitToTheEnd ? "watched" : "skipped");
        // Both passes share one ad network and its handlers, so the counts start again for each.
        rewards = hidden = 0;
        showRewarded();
        // Just past the watch time counts as watched; 1.2 s in is a skip.
        if (waitToTheEnd) advance(now + ads.watchSeconds() + 0.1);
        else advance(now + 1.2);
        RecordingPainter p(*rt);
        AdOverlay::paint(p, ads, now, style);
        EXPECT_TRUE(p.taps.captureAll);
        EXPECT_TRUE(p.saidSomething("Advert"));
        // The remaining time is rounded up to whole seconds: with 3.8 s left the text reads "4 s".
        if (waitToTheEnd) EXPECT_TRUE(p.saidSomething("Finished"));
        else EXPECT_TRUE(p.saidSomething(std::to_string(static_cast<int>(std::ceil(ads.watchSeconds() - 1.2))) + " s"));
        // The close button over the advert, which is a click anywhere else.
        ASSERT_EQ(p.taps.areas.size(), 2u) << "the advert and its close button";
        const Rect& close = p.taps.areas.back().rect;
        EXPECT_GT(close.x, 640);
        EXPECT_GT(close.y, 360);  // top right
        clicks = 0;
        // Left of the middle, so clear of the close button checked above: the tap lands on the
        // advert itself.
        p.taps.at({200, 200})->onTap();
        // The handlers' counts are read only after another update of the network.
        advance(now + 0.1);
        EXPECT_EQ(clicks, 1);
        EXPECT_TRUE(ads.shownFormat()) << "a click leaves the advert on screen";
        // Just inside the button's corner, where the advert lies underneath. The click count
        // staying at 1 shows that the button alone takes the tap.
        p.taps.at({close.x + 1, close.y + 1})->onTap();
        advance(now + 0.1);
        EXPECT_EQ(clicks, 1);
        EXPECT_FALSE(ads.shownFormat());
        EXPECT_EQ(hidden, 1);
        // Closing reports hidden either way, but the reward comes only after the full watch time.
        EXPECT_EQ(rewards, waitToTheEnd ? 1 : 0);
    }
}

}  // namespace
}  // namespace scope::test
