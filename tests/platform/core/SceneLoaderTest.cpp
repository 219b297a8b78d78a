// Scene files that are wrong in every way a designer can get them wrong: each is rejected
// with a message naming the file, the object path and the field, and the running scene stays.
#include "Probe.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "support/RuntimeFixture.h"

namespace scope::test {
namespace {

class SceneLoader : public RuntimeFixture {
protected:
    void SetUp() override {
        buildList({"Good", "Bad"});
        scene("Good", R"({"objects": [{"name": "Alive", "components": [{"type": "Probe"}]}]})");
        start("Good");
    }
    // Loads "Bad" with `json` and returns the error text (empty when it loaded).
    std::string tryLoad(const std::string& json) {
        scene("Bad", json);
        try {
            rt->loadSceneNow("Bad");
        } catch (const SceneError& e) {
            return e.what();
        }
        return {};
    }
};

struct BadScene {
    const char* what;
    const char* json;
    std::vector<const char*> mustMention;
};

TEST_F(SceneLoader, RejectsBadFilesWithThePlaceNamed) {
    const BadScene cases[] = {
        {"malformed JSON", R"({"objects": [ {"name": "A", }]})", {"scenes/Bad.json", "malformed JSON"}},
        {"not an object", R"([1, 2])", {"scenes/Bad.json", "expected an object"}},
        {"unknown top-level key", R"({"objects": [], "extra": 1})", {"unknown key \"extra\""}},
        {"unknown object key", R"({"objects": [{"name": "A", "colour": 1}]})", {"/A", "unknown key \"colour\""}},
        {"unknown type", R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
         {"/A/B", "unknown component type \"Nope\""}},
        {"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"lable": "x"}}]}]})",
         {"/A", "Probe.lable", "unknown field"}},
        {"wrong value type", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"label": 5}}]}]})",
         {"/A", "Probe.label", "expected a string", "integer 5"}},
        {"reference naming nothing",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"other": "/Missing"}}]}]})",
         {"/A", "Probe.other", "\"/Missing\" names no object"}},
        {"wrong element in an array",
         R"({"objects": [{"name": "A", "components": [{"type": "Button", "fields": {"onClick": [
             {"target": "/A:Probe", "op": "Ping"}, {"target": "/A:Probe", "op": "Nope"}]}}, {"type": "Probe"}]}]})",
         {"/A", "Button.onClick[1]", "no operation \"Nope\""}},
        {"bad enum name",
         R"({"objects": [{"name": "A", "components": [{"type": "Image", "fields": {"fillMethod": "Sideways"}}]}]})",
         {"/A", "Image.fillMethod", "Sideways", "Horizontal"}},
        {"bad vector", R"({"objects": [{"name": "A", "position": [1, 2]}]})", {"/A", "position", "[x, y, z]"}},
        {"unknown template", R"({"objects": [{"template": "Ghost", "name": "G"}]})", {"/G", "unknown template \"Ghost\""}},
        {"override of a missing child",
         R"({"templates": {"T": {"name": "T", "components": [{"type": "Probe"}]}},
             "objects": [{"template": "T", "name": "I", "set": {"Arm:Probe.label": "x"}}]})",
         {"/I", "no child \"Arm\""}},
        {"template that contains itself",
         R"({"templates": {"Loop": {"name": "L", "children": [{"template": "Loop"}]}}, "objects": [{"template": "Loop"}]})",
         {"nest too deeply"}},
        {"include outside the data folder", R"({"include": ["../../etc/passwd"], "objects": []})",
         {"inside the data folder"}},
        {"layer out of range", R"({"objects": [{"name": "A", "layer": 40}]})", {"/A", "layer"}},
    };
    for (const BadScene& c : cases) {
        std::string err = tryLoad(c.json);
        ASSERT_FALSE(err.empty()) << c.what << ": loaded although it is wrong";
        for (const char* m : c.mustMention) EXPECT_NE(err.find(m), std::string::npos) << c.what << ": " << err;
        EXPECT_EQ(rt->activeScene(), "Good") << c.what;
        EXPECT_NE(at("/Alive"), nullptr) << c.what << ": the running scene must stay";
    }
}

TEST_F(SceneLoader, ABadSceneAskedForByTheGameIsLoggedAndTheSceneStays) {
    scene("Bad", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
    rt->LoadScene("Bad");
    frames(2);
    EXPECT_EQ(rt->activeScene(), "Good");
    EXPECT_TRUE(rt->log().containsSince(0, "unknown component type \"Nope\""));
}

TEST_F(SceneLoader, FieldsOfEveryKindAreSetByName) {
    scene("Bad", R"({"objects": [{"name": "A", "position": [1, 2, 3], "rotation": [0, 90, 0], "tag": "Player",
        "components": [{"type": "Image", "fields": {"color": "#ff000080", "fillAmount": 0.25, "fillMethod": "Radial",
                        "sprite": "crosshair"}},
                       {"type": "Button", "enabled": false, "fields": {"onClick": [
                           {"target": "/B", "op": "SetActive", "arg": false},
                           {"target": "/B:Probe", "op": "SetLabel", "arg": "pressed"}]}}]},
        {"name": "B", "components": [{"type": "Probe"}]}]})");
    rt->loadSceneNow("Bad");
    auto* img = at("/A")->GetComponent<Image>();
    EXPECT_NEAR(img->color.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(img->fillMethod, FillMethod::Radial);
    EXPECT_EQ(img->sprite.name, "crosshair");
    EXPECT_NEAR(at("/A")->transform().forward().x, 1.0f, 1e-5) << "90 degrees of yaw faces +x";
    auto* btn = at("/A")->GetComponent<Button>();
    EXPECT_FALSE(btn->enabled());
    btn->click();
    EXPECT_EQ(at("/B")->GetComponent<Probe>()->label, "pressed");
    EXPECT_FALSE(at("/B")->activeSelf());
}

TEST_F(SceneLoader, TemplatesFromAnIncludedLibraryKeepTheirOwnOverrides) {
    dir.write("templates/lib.json", R"({"templates": {"Guard": {"name": "Guard", "tag": "Flesh",
        "components": [{"type": "Probe", "fields": {"label": "guard"}}],
        "children": [{"name": "Head", "components": [{"type": "Probe", "fields": {"label": "head"}}]}]}}})");
    std::string objects;
    for (int i = 0; i < 300; ++i)
        objects += std::string(i ? "," : "") + R"({"template": "Guard", "name": "G)" + std::to_string(i) +
                   R"(", "position": [)" + std::to_string(i) + R"(, 0, 0], "set": {"Head:Probe.label": "h)" +
                   std::to_string(i) + "\"}}";
    scene("Bad", R"({"include": ["templates/lib.json"], "objects": [)" + objects + "]}");
    rt->loadSceneNow("Bad");
    EXPECT_EQ(at("/G7/Head")->GetComponent<Probe>()->label, "h7");
    EXPECT_EQ(at("/G7")->GetComponent<Probe>()->label, "guard");
    EXPECT_EQ(at("/G299")->transform().position().x, 299.0f);
    EXPECT_EQ(at("/G0")->tag, "Flesh");
}

TEST_F(SceneLoader, ObjectIncludesSpliceOtherFilesInPlace) {
    dir.write("parts/zone.json", R"({"templates": {"Crate": {"name": "Crate", "components": [{"type": "Probe"}]}},
        "objects": [{"template": "Crate", "name": "C1"}, {"name": "Marker"}]})");
    dir.write("parts/more.json", R"([{"name": "Last"}])");
    scene("Bad", R"({"objects": [{"name": "First"}, {"include": "parts/zone.json"}, {"include": "parts/more.json"},
        {"name": "Group", "children": [{"include": "parts/more.json"}]}]})");
    rt->loadSceneNow("Bad");
    std::vector<std::string> names;
    for (GameObject* r : rt->roots()) names.push_back(r->name);
    EXPECT_EQ(names, (std::vector<std::string>{"First", "C1", "Marker", "Last", "Group"}));
    EXPECT_NE(at("/Group/Last"), nullptr);
    EXPECT_NE(tryLoad(R"({"objects": [{"include": "parts/missing.json"}]})").find("parts/missing.json"), std::string::npos);
}

}  // namespace
}  // namespace scope::test
