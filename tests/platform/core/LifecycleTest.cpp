// The moments and frame rules that behaviours rely on.
#include "Probe.h"
#include "support/RuntimeFixture.h"

namespace scope::test {
namespace {

// Drives a runtime through small JSON scenes and checks the order of lifecycle calls, the
// every-frame list, routine lifetimes, deferred destruction, scene replacement and template
// copies. Probes append their moments to one shared journal, and tests compare it whole, so a call
// too many fails as surely as a missing one. The journal is static and outlives each test, which
// is why it is emptied before each one and again midway to isolate a step. A test lists and writes
// its scenes first and then starts one: starting wakes active objects, while their first-frame
// calls wait for frames().
class Lifecycle : public RuntimeFixture {
protected:
    void SetUp() override { journal().clear(); }
    Probe* probe(const std::string& path) { return at(path)->GetComponent<Probe>(); }
};

TEST_F(Lifecycle, SceneLoadWakesEverythingBeforeAnyFirstFrameAndHonoursExecutionOrder) {
    buildList({"S"});
    scene("S", R"({"objects": [
        {"name": "A", "components": [{"type": "Probe", "fields": {"label": "A"}}]},
        {"name": "B", "components": [{"type": "EarlyProbe", "fields": {"label": "B"}}],
         "children": [{"name": "C", "components": [{"type": "Probe", "fields": {"label": "C"}}]}]},
        {"name": "Off", "active": false, "components": [{"type": "Probe", "fields": {"label": "Off"}}]}]})");
    start("S");
    // B leads although A is written first, because EarlyProbe's order of -100 puts it ahead; A and
    // C then keep file order. Each component gets awake and enable as a pair, not in two passes
    // over the scene.
    EXPECT_EQ(journal(), (std::vector<std::string>{"B:awake", "B:enable", "A:awake", "A:enable", "C:awake", "C:enable"}));
    journal().clear();
    frames(1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"B:start", "A:start", "C:start"}));
    EXPECT_EQ(probe("/A")->updates, 1) << "first frame runs before the first every-frame call, same frame";
    EXPECT_EQ(probe("/Off")->updates, 0);
}

TEST_F(Lifecycle, InactiveObjectWakesWhenFirstActivatedAndHookLessTypesNeverJoinTheFrameList) {
    buildList({"S"});
    scene("S", R"({"objects": [{"name": "Off", "active": false, "components": [
        {"type": "Probe", "fields": {"label": "P"}}, {"type": "Counter"}]},
        {"name": "Plain", "components": [{"type": "Behaviour"}]}]})");
    start("S");
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(rt->updateListSize(), 0u);
    at("/Off")->SetActive(true);
    EXPECT_EQ(journal(), (std::vector<std::string>{"P:awake", "P:enable"}));
    frames(1);
    EXPECT_EQ(rt->updateListSize(), 2u) << "Probe and Counter; the plain behaviour has no every-frame hook";
    at("/Off")->SetActive(false);
    at("/Off")->SetActive(true);
    // No frame runs between the two switches, yet both are in the journal, so SetActive makes the
    // disable and enable calls itself and does not leave them to the next frame.
    EXPECT_EQ(journal(), (std::vector<std::string>{"P:awake", "P:enable", "P:start", "P:disable", "P:enable"}))
        << "created and first frame happen once; enable/disable every time";
}

TEST_F(Lifecycle, DisabledBehaviourSkipsFramesButKeepsItsObjectsRoutines) {
    buildList({"S"});
    scene("S", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"label": "A"}}]}]})");
    start("S");
    frames(1);
    Probe* p = probe("/A");
    int steps = 0;
    // The counter is passed as an argument because the coroutine keeps its parameters, whereas a
    // capture would belong to this temporary lambda and dangle after the first suspension.
    p->StartRoutine([](int& n) -> Routine {
        for (;;) {
            ++n;
            co_await nextFrame();
        }
    }(steps));
    p->setEnabled(false);
    frames(3);
    EXPECT_EQ(p->updates, 1);
    // One step runs when the routine is started and one in each of the three frames, which makes
    // 4.
    EXPECT_EQ(steps, 4) << "disabling the behaviour alone does not stop its routines";
    at("/A")->SetActive(false);
    frames(3);
    EXPECT_EQ(steps, 4) << "deactivating its object ends them";
    EXPECT_EQ(rt->scheduler().liveCount(), 0u);
}

TEST_F(Lifecycle, DestroyIsDeferredToTheFrameEndAndOldHandlesReadAsNone) {
    buildList({"S"});
    scene("S", R"({"objects": [
        {"name": "A", "components": [{"type": "Probe", "fields": {"label": "A", "other": "/B"}}]},
        {"name": "B", "components": [{"type": "Probe", "fields": {"label": "B"}}],
         "children": [{"name": "Kid", "components": [{"type": "Probe", "fields": {"label": "Kid"}}]}]}]})");
    start("S");
    frames(1);
    Probe* a = probe("/A");
    // Taken before the destroy, since a path lookup afterwards finds nothing and could not show
    // what an old handle reads as.
    Ref<Probe> kid(probe("/B/Kid"));
    ASSERT_TRUE(a->other);
    rt->Destroy(at("/B"));
    EXPECT_TRUE(a->other) << "still there until the end of the frame";
    frames(1);
    EXPECT_FALSE(a->other);
    EXPECT_TRUE(a->other == nullptr);
    EXPECT_FALSE(kid) << "children go with their parent";
    EXPECT_EQ(find("/B"), nullptr);
}

TEST_F(Lifecycle, DelayedDestroyWaitsGameSeconds) {
    buildList({"S"});
    scene("S", R"({"objects": [{"name": "A"}]})");
    start("S");
    rt->Destroy(at("/A"), 0.5);
    frames(29);  // 29/60 s < 0.5 s
    EXPECT_NE(find("/A"), nullptr);
    // The thirtieth frame brings the time to 30/60 = 0.5 s, and reaching the delay is enough.
    frames(1);
    EXPECT_EQ(find("/A"), nullptr);
}

TEST_F(Lifecycle, LoadsReplaceTheSceneOnTheNextFrameAndSurvivorsStay) {
    buildList({"One", "Two"});
    scene("One", R"({"objects": [{"name": "Keep", "components": [{"type": "Probe", "fields": {"label": "K"}}]},
                                 {"name": "Gone", "components": [{"type": "Probe", "fields": {"label": "G"}}]}]})");
    scene("Two", R"({"objects": [{"name": "New"}]})");
    start("One");
    frames(1);
    rt->DontDestroyOnLoad(at("/Keep"));
    Probe* keep = probe("/Keep");
    int ticks = 0;
    keep->StartRoutine([](int& n) -> Routine {
        for (;;) { ++n; co_await nextFrame(); }
    }(ticks));
    rt->LoadScene("Two");
    // The request waits for the next frame, so code that runs after LoadScene in the same frame
    // still sees the old scene and its objects.
    EXPECT_EQ(rt->activeScene(), "One");
    EXPECT_NE(find("/Gone"), nullptr);
    journal().clear();
    frames(1);
    EXPECT_EQ(rt->activeScene(), "Two");
    EXPECT_EQ(find("/Gone"), nullptr);
    EXPECT_NE(find("/New"), nullptr);
    EXPECT_EQ(probe("/Keep"), keep);
    // Keep has no entry at all: it is neither disabled for the load nor woken again after it.
    EXPECT_EQ(journal(), (std::vector<std::string>{"G:disable", "G:destroy"}));
    int before = ticks;
    frames(2);
    EXPECT_EQ(ticks, before + 2) << "a survivor's routines outlive the load";
}

TEST_F(Lifecycle, ObjectsShownJustBeforeALoadAreSafelyDropped) {
    // An object activated between frames queues its first-frame calls; the load that follows
    // destroys it before they run.
    buildList({"One", "Two"});
    scene("One", R"({"objects": [{"name": "Panel", "active": false, "components": [
        {"type": "Probe", "fields": {"label": "P"}}, {"type": "Counter"}]}]})");
    scene("Two", R"({"objects": [{"name": "Next", "components": [{"type": "Probe", "fields": {"label": "N"}}]}]})");
    start("One");
    frames(1);
    at("/Panel")->SetActive(true);
    rt->LoadScene("Two");
    frames(2);
    EXPECT_EQ(rt->activeScene(), "Two");
    // Two frames give two updates, so the scene is swapped in early enough in the first frame for
    // its objects to take part in that same frame.
    EXPECT_EQ(at("/Next")->GetComponent<Probe>()->updates, 2);
}

TEST_F(Lifecycle, UnknownSceneNameIsLoggedAndIgnored) {
    buildList({"One"});
    scene("One", R"({"objects": [{"name": "Here"}]})");
    start("One");
    rt->LoadScene("Nowhere");
    frames(2);
    EXPECT_EQ(rt->activeScene(), "One");
    EXPECT_NE(find("/Here"), nullptr);
    EXPECT_TRUE(rt->log().containsSince(0, "\"Nowhere\""));
}

TEST_F(Lifecycle, AsynchronousLoadReportsProgressAndTakesAtLeastAFrame) {
    buildList({"One", "Two"});
    scene("One", R"({"objects": [{"name": "Here"}]})");
    scene("Two", R"({"objects": [{"name": "There"}]})");
    start("One");
    auto op = rt->LoadSceneAsync("Two");
    EXPECT_FALSE(op->isDone);
    // The first frame leaves the load unfinished with progress held at 0.9 or less; the scene
    // change and isDone arrive together in the second.
    frames(1);
    EXPECT_FALSE(op->isDone);
    EXPECT_GT(op->progress, 0.0f);
    EXPECT_LE(op->progress, 0.9f);
    EXPECT_EQ(rt->activeScene(), "One");
    frames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(rt->activeScene(), "Two");
}

TEST_F(Lifecycle, TemplateCopiesPointAtTheirOwnParts) {
    buildList({"S"});
    // "./Part" is resolved from the object that holds the component, so each copy finds its own
    // child. In the override key ":Probe.label" the path before the colon is empty, which means
    // the copy's root.
    scene("S", R"({"templates": {"Pair": {"name": "Pair", "components": [
                       {"type": "Probe", "fields": {"label": "root", "other": "./Part"}}],
                       "children": [{"name": "Part"}]}},
                   "objects": [{"name": "Spawner", "components": [{"type": "Probe", "fields": {"spawn": "Pair"}}]},
                               {"template": "Pair", "name": "Placed", "set": {":Probe.label": "placed"}}]})");
    start("S");
    Probe* placed = probe("/Placed");
    EXPECT_EQ(placed->label, "placed");
    EXPECT_EQ(placed->other.get(), at("/Placed/Part"));
    journal().clear();
    GameObject* a = rt->Instantiate(probe("/Spawner")->spawn, {1, 2, 3}, Quat::euler(0, 90, 0));
    GameObject* b = rt->Instantiate(probe("/Spawner")->spawn, {4, 5, 6}, {});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->transform().position(), (Vec3{1, 2, 3}));
    EXPECT_EQ(a->GetComponent<Probe>()->other.get(), a->transform().Find("Part") ? &a->transform().Find("Part")->gameObject() : nullptr);
    // A reference resolved once for the template and then copied would make these two equal.
    EXPECT_NE(a->GetComponent<Probe>()->other.get(), b->GetComponent<Probe>()->other.get());
    EXPECT_EQ(journal(), (std::vector<std::string>{"root:awake", "root:enable", "root:awake", "root:enable"}))
        << "a spawned copy is created and enabled at once";
}

}  // namespace
}  // namespace scope::test
