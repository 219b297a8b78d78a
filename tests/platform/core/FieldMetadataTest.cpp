// Field metadata: the loader's out-of-range line and the generated field reference.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Codecs.h"
#include "platform/FieldReference.h"
#include "support/RuntimeFixture.h"

namespace scope::test {

// Declares one component with a bounded number, a bounded list, an integer with just a lower limit
// and a reference to its own type, then checks what that description produces. One test sends JSON
// values through a scene load and filters the runtime's log for lines about the type. The other
// searches the generated reference text for the row of each field. Both rest on the defaults and
// limits set in the class, so a change there must be matched in the expected strings.
class Gauge : public Behaviour {
    SCOPE_COMPONENT(Gauge, Behaviour)
public:
    float delay = 0.5f;  // s
    std::vector<float> levels;
    int count = 3;
    Ref<Gauge> twin;  // names its own type: the description must not need itself while built
    static void describe(TypeBuilder<Gauge>& t) {
        t.field("delay", &Gauge::delay).unit("s").range(0, 10);
        t.field("levels", &Gauge::levels).range(0, 1);
        t.field("count", &Gauge::count).atLeast(1);
        t.field("twin", &Gauge::twin);
    }
};
SCOPE_REGISTER(Gauge);

namespace {

class FieldMetadataTest : public RuntimeFixture {
protected:
    // Takes the whole fields object as JSON text and keeps just the log lines that contain
    // "Gauge.", so unrelated lines cannot upset the counts.
    std::vector<std::string> loadWith(const std::string& fields) {
        buildList({"S"});
        scene("S", R"({"objects": [{"name": "G", "components": [{"type": "Gauge", "fields": )" + fields + "}]}]}");
        start("S");
        std::vector<std::string> said;
        for (const std::string& l : rt->log().lines())
            if (l.find("Gauge.") != std::string::npos) said.push_back(l);
        return said;
    }
};

TEST_F(FieldMetadataTest, OutOfRangeValuesLoadWithALineNamingThePlace) {
    struct Case {
        const char* fields;
        const char* line;  // empty: nothing is said
    };
    const Case cases[] = {
        {R"({"delay": 2, "levels": [0, 1], "count": 1})", ""},
        {R"({"delay": 12.5})", "scenes/S.json: /G: Gauge.delay: 12.5 is above the maximum 10 s"},
        {R"({"delay": -1})", "scenes/S.json: /G: Gauge.delay: -1 is below the minimum 0 s"},
        {R"({"levels": [0.5, 1.5]})", "scenes/S.json: /G: Gauge.levels: [1] 1.5 is above the maximum 1"},
        {R"({"count": 0})", "scenes/S.json: /G: Gauge.count: 0 is below the minimum 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        std::vector<std::string> said = loadWith(c.fields);
        // The quiet row also shows that limits are inclusive: levels 0 and 1 and count 1 lie
        // exactly on them.
        if (*c.line == 0) {
            EXPECT_TRUE(said.empty()) << said.front();
        } else {
            ASSERT_EQ(said.size(), 1u);
            EXPECT_EQ(said[0], c.line);
        }
        ASSERT_NE(find("/G"), nullptr);  // the value still loads
    }
    // The last row left 0 here although the minimum is 1, so a value out of range is reported and
    // not clamped.
    EXPECT_EQ(at("/G")->GetComponent<Gauge>()->count, 0);
}

TEST(FieldReference, ListsTypeUnitRangeAndDefaultOfEachField) {
    const std::string ref = fieldReference();
    const size_t at = ref.find("\n## Gauge\n");
    ASSERT_NE(at, std::string::npos);
    // Cuts from this heading to the next. After the last heading find gives npos, and the huge
    // length that results makes substr run to the end.
    const std::string section = ref.substr(at, ref.find("\n## ", at + 1) - at);
    EXPECT_NE(section.find("| `delay` | number | s | 0 to 10 | `0.5` |"), std::string::npos) << section;
    EXPECT_NE(section.find("| `levels` | array of number |  | 0 to 1 | `[]` |"), std::string::npos) << section;
    EXPECT_NE(section.find("| `count` | integer |  | at least 1 | `3` |"), std::string::npos) << section;
    EXPECT_NE(section.find("| `twin` | Gauge path |  |  | `null` |"), std::string::npos) << section;
}

}  // namespace
}  // namespace scope::test
