// The state hash a replay compares: it sees every change of what it covers, on any object and
// any name length, and only those; the same scene in another runtime hashes the same (nothing
// of a process, such as an address, goes in). Between its full hashes a run hashes only the
// objects that may move, so a change there is seen every second and a stationary building's
// is not.
#include <gtest/gtest.h>

#include <functional>

#include "app/replay/RunRecording.h"
#include "platform/media/MeshRenderer.h"
#include "support/RuntimeFixture.h"

namespace scope::test {
namespace {

class StateHash : public RuntimeFixture {
public:
    void SetUp() override {
        buildList({"Level"});
        scene("Level", R"({"objects": [
            {"name": "City", "children": [
                {"name": "Tower", "position": [4, 0, 9], "components": [
                    {"type": "MeshRenderer", "fields": {"stationary": true}}]},
                {"name": "Lamp", "position": [1, 0, 2], "components": [{"type": "MeshRenderer"}]}]},
            {"name": "Walker", "position": [0, 0, 5], "components": [{"type": "MeshRenderer"}]},
            {"name": "Hidden", "active": false}]})");
        start("Level");
    }
    GameObject& find(const char* path) {
        GameObject* o = rt->FindPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    void destroy(const char* path) { rt->Destroy(&find(path)); }
};

TEST_F(StateHash, SeesEachChangeItCovers) {
    struct Case {
        const char* what;
        std::function<void(StateHash&)> change;
        bool moving;  // whether the hash of the moving objects sees it too
    } cases[] = {
        {"a walker moved", [](StateHash& t) { t.find("/Walker").transform().localPosition.x += 0.001f; }, true},
        {"a walker turned", [](StateHash& t) { t.find("/Walker").transform().Rotate({0, 1, 0}); }, true},
        {"a walker grew", [](StateHash& t) { t.find("/Walker").transform().localScale.z = 2; }, true},
        {"a lamp's mesh switched off",
         [](StateHash& t) { t.find("/City/Lamp").GetComponent<MeshRenderer>()->setEnabled(false); }, true},
        {"a walker hidden", [](StateHash& t) { t.find("/Walker").SetActive(false); }, true},
        {"a walker destroyed", [](StateHash& t) { t.destroy("/Walker"); }, true},
        {"a walker renamed at its last letter", [](StateHash& t) { t.find("/Walker").name = "Walkes"; }, true},
        {"an object shown", [](StateHash& t) { t.find("/Hidden").SetActive(true); }, false},
        {"a tower hidden", [](StateHash& t) { t.find("/City/Tower").SetActive(false); }, false},
        // A stationary mesh promises not to move: only the full hash looks.
        {"a tower moved", [](StateHash& t) { t.find("/City/Tower").transform().localPosition.y = 1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start("Level");
        replay::StateHasher hasher;
        const std::string full = hasher.full(*rt), moving = hasher.moving(*rt);
        ASSERT_EQ(hasher.moving(*rt), moving) << "the same state hashes the same";
        c.change(*this);
        rt->frame(0);
        const std::string movingAfter = hasher.moving(*rt);
        const std::string fullAfter = replay::StateHasher().full(*rt);
        // The frame count is in every hash: compare the objects' part alone.
        auto objects = [](const std::string& h) { return h.substr(17, 16); };
        EXPECT_NE(objects(fullAfter), objects(full));
        EXPECT_EQ(objects(movingAfter) != objects(moving), c.moving);
        EXPECT_EQ(replay::stateDifference(fullAfter, full).find("scene objects") != std::string::npos, true)
            << replay::stateDifference(fullAfter, full);
    }
}

// Names of every length up to three words, changed at each letter in turn: the words a name
// is read as (whole ones and the last few bytes) miss none of them.
TEST_F(StateHash, SeesEveryLetterOfAName) {
    GameObject& walker = find("/Walker");
    for (size_t length = 1; length <= 24; ++length) {
        std::string name(length, 'a');
        walker.name = name;
        const std::string before = replay::stateHash(*rt);
        for (size_t i = 0; i < length; ++i) {
            walker.name = name;
            walker.name[i] = 'b';
            EXPECT_NE(replay::stateHash(*rt), before) << "length " << length << ", letter " << i;
        }
        walker.name = name + "a";
        EXPECT_NE(replay::stateHash(*rt), before) << "length " << length << " and one more";
    }
}

TEST_F(StateHash, TheSameSceneInAnotherRuntimeHashesTheSame) {
    replay::StateHasher first;
    const std::string full = first.full(*rt), moving = first.moving(*rt);
    auto other = std::move(rt);
    start("Level");  // a second runtime while the first still stands: other addresses
    replay::StateHasher second;
    EXPECT_EQ(second.full(*rt), full);
    EXPECT_EQ(second.moving(*rt), moving);
}

}  // namespace
}  // namespace scope::test
