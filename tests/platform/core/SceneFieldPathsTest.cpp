// A field is read in two ways: straight from a scene file's values, and from a template copy
// (a tree, since overrides rewrite it). Both must take and refuse the same values with the
// same words, and a value taken must come out the same.
#include "platform/Binding.h"
#include "platform/Codecs.h"
#include "support/RuntimeFixture.h"

namespace scope::test {
namespace {

// Puts a table of field values through two scenes, one with the component written on an object and
// one with it placed by a template, and compares the outcomes as text. An outcome is either the
// loader's message with the file name masked or the component's fields written back as JSON, so
// accepted and refused values go through the same comparison. The table therefore pins agreement
// between the two readers, not what each value should become. A second test holds the parsed
// document against the general JSON library and checks its lookup, size and iteration.
enum class Gait { Walk, Run };

// Serves as an array element with named members. Its description knows "at" and "what", so the
// "when" in the table is an unknown key inside a list.
struct Stop {
    float at = 0;  // s
    std::string what;
    static void describeRecord(RecordBuilder<Stop>& r) { r.field("at", &Stop::at).field("what", &Stop::what); }
};

}  // namespace
}  // namespace scope::test

// Written at global scope with full names, which is why the namespaces are closed and reopened
// around it. It comes before Kinds, whose gait field is read and written by these names.
SCOPE_ENUM_NAMES(scope::test::Gait, {"Walk", scope::test::Gait::Walk}, {"Run", scope::test::Gait::Run});

namespace scope::test {
namespace {

class Kinds : public Behaviour {
    SCOPE_COMPONENT(Kinds, Behaviour)
public:
    int count = 0;
    int64_t big = 0;
    float speed = 0;
    double precise = 0;
    bool flag = false;
    std::string label;
    Vec2 size;
    Vec3 offset;
    Quat turn;
    Color tint;
    Gait gait = Gait::Walk;
    Ref<GameObject> other;
    std::vector<Vec3> route;
    std::vector<Stop> stops;
    std::vector<Binding> onHit;
    static void describe(TypeBuilder<Kinds>& t) {
        // Of all the fields just count has a range, so 12 and -3 try values that load with a
        // remark, beside others that are refused.
        t.field("count", &Kinds::count).range(0, 10).field("big", &Kinds::big).field("speed", &Kinds::speed);
        t.field("precise", &Kinds::precise).field("flag", &Kinds::flag).field("label", &Kinds::label);
        t.field("size", &Kinds::size).field("offset", &Kinds::offset).field("turn", &Kinds::turn);
        t.field("tint", &Kinds::tint).field("gait", &Kinds::gait).field("other", &Kinds::other);
        t.field("route", &Kinds::route).field("stops", &Kinds::stops).field("onHit", &Kinds::onHit);
    }
};
SCOPE_REGISTER(Kinds);

class SceneFieldPaths : public RuntimeFixture {
protected:
    void SetUp() override {
        buildList({"Good", "Direct", "Copied"});
        scene("Good", R"({"objects": []})");
        start("Good");
    }
    // What loading `scene` gives: the error with the file name taken out, or every field of
    // the Kinds component on /A as written back.
    std::string outcome(const std::string& name, const std::string& text) {
        scene(name, text);
        try {
            rt->loadSceneNow(name);
        } catch (const SceneError& e) {
            std::string m = e.what();
            const std::string file = "scenes/" + name + ".json";
            // The two scenes have different file names, so an unmasked message could not compare
            // equal. Each occurrence is replaced, and the loop ends because FILE does not contain
            // the path searched for.
            for (size_t at; (at = m.find(file)) != std::string::npos;) m.replace(at, file.size(), "FILE");
            return "error: " + m;
        }
        GameObject* a = at("/A");
        if (!a || !a->GetComponent<Kinds>()) return "no /A with its Kinds";
        // Writing back all described fields, not just the one under test, also catches a value
        // that lands in the wrong place.
        return writeFields(a->GetComponent<Kinds>(), Kinds::staticType().fields).dump();
    }
};

TEST_F(SceneFieldPaths, AFieldReadsTheSameFromAFileAsFromATemplateCopy) {
    // Each value is raw JSON text. Several stand at a limit: 2147483648 is one more than a 32-bit
    // int holds, 9223372036854775807 is the largest int64 with its successor on the next row, and
    // 1e39 is beyond a float, which ends near 3.4e38.
    const char* cases[][2] = {
        {"count", "5"},
        {"count", "12"},  // beyond its range: taken, and said
        {"count", "-3"},
        {"count", "2147483648"},
        {"count", "1.5"},
        {"count", "\"5\""},
        {"count", "18446744073709551616"},
        {"big", "9223372036854775807"},
        {"big", "9223372036854775808"},
        {"big", "-9223372036854775808"},
        {"speed", "0.1"},
        {"speed", "3"},
        {"speed", "1e39"},
        {"speed", "true"},
        {"precise", "-2.5e-300"},
        {"flag", "true"},
        {"flag", "1"},
        {"label", R"("a\"b\u00e9\n")"},
        {"label", "null"},
        {"size", "[1, 2]"},
        {"size", "[1, 2, 3]"},
        {"offset", "[1, 2, 3]"},
        {"offset", R"([1, "x", 3])"},
        {"offset", "{}"},
        {"turn", "[0, 90, 0]"},
        {"tint", R"("#ff8000")"},
        {"tint", R"("#ff80")"},
        {"tint", "[1, 0, 0]"},
        {"tint", "[1, 0, 0, 1, 1]"},
        {"gait", R"("Run")"},
        {"gait", R"("Sideways")"},
        {"other", R"("/A")"},
        {"other", R"("/Nowhere")"},
        {"other", "null"},
        {"route", "[[0, 0, 0], [1, 2, 3]]"},
        {"route", "[[0, 0, 0], [1]]"},
        {"route", "[]"},
        {"stops", R"([{"at": 1, "what": "x"}, {"at": 2.5}])"},
        {"stops", R"([{"at": "soon"}])"},
        {"stops", R"([{"when": 1}])"},
        {"onHit", "[]"},
        {"onHit", R"([{"target": "/A:Kinds", "op": "Nope"}])"},
        {"nofield", "1"},
    };
    for (const auto& [field, value] : cases) {
        const std::string fields = std::string(R"({")") + field + R"(": )" + value + "}";
        const std::string component = R"({"type": "Kinds", "fields": )" + fields + "}";
        const std::string direct = outcome("Direct", R"({"objects": [{"name": "A", "components": [)" + component + "]}]}");
        // The instance gives no name of its own and takes A from the template, so outcome finds
        // the component at /A in both scenes.
        const std::string copied =
            outcome("Copied", R"({"templates": {"T": {"name": "A", "components": [)" + component +
                                  R"(]}}, "objects": [{"template": "T"}]})");
        EXPECT_EQ(direct, copied) << field << " = " << value;
    }
}

// The document's own shape: a key written twice counts once, its last value; strings keep
// their escapes; the members of an object stay in the order written.
TEST(SceneValue, ReadsAsTheGeneralLibraryReadsTheSameText) {
    // The last text has the largest unsigned 64-bit number, the smallest signed one, and a number
    // one past the unsigned range that no 64-bit integer can hold.
    const std::string texts[] = {
        R"({"a": 1, "b": [true, false, null], "a": "again"})",
        R"([{"x": -0.0, "y": 1e-7, "z": 123456789012}, "t\u00e9\t\"", []])",
        R"({"deep": {"deeper": {"deepest": [[[1]]]}}, "empty": {}})",
        R"([18446744073709551615, -9223372036854775808, 18446744073709551616])",
    };
    for (const std::string& text : texts) {
        auto doc = SceneDoc::parse(text, "t.json", 256);
        EXPECT_EQ(doc->root().toJson(), json::parse(text)) << text;
    }
    auto doc = SceneDoc::parse(R"({"k": 1, "m": [1, 2, 3], "k": 2})", "t.json", 256);
    const SceneValue root = doc->root();
    // k, m and k again count as 3 here, although toJson merges the repeat into one member.
    EXPECT_EQ(root.size(), 3u) << "each member as written";
    EXPECT_EQ(root["k"].get<int64_t>(), 2) << "the last of a repeated key holds";
    EXPECT_FALSE(root["missing"].exists());
    EXPECT_EQ(root["m"].size(), 3u);
    int64_t sum = 0;
    for (SceneValue v : root["m"]) sum += v.get<int64_t>();
    EXPECT_EQ(sum, 6);
}

}  // namespace
}  // namespace scope::test
