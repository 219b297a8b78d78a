// Scene files that are wrong in every way a designer can get them wrong: each is rejected
// with a message naming the file, the object path and the field, and the running scene stays.
#include "Probe.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "support/RuntimeFixture.h"

namespace scope::test {
namespace {

// Loads broken and valid scene text into a running runtime and checks the wording of the error,
// the scene that remains and the objects a good load builds. Good is started before each fixture
// test so that there is a live scene to lose; the text under test then goes into Bad's file and is
// loaded at once. The tables look for fragments of the resulting message, so those wordings are
// pinned and must change together with the loader's. Later tests cover bindings, includes and kept
// libraries, and the last compares templates from a scene with the same templates from a library.
class SceneLoader : public RuntimeFixture {
protected:
    // Bad is listed up front so that a test can load it by name as soon as it has written the
    // file.
    void SetUp() override {
        buildList({"Good", "Bad"});
        scene("Good", R"({"objects": [{"name": "Alive", "components": [{"type": "Probe"}]}]})");
        start("Good");
    }
    // Loads "Bad" with `json` and returns the error text (empty when it loaded).
    std::string tryLoad(const std::string& json) {
        // The file is overwritten on each call, so one test can try many texts in a row. Just
        // SceneError is caught: an exception of an unrelated type, such as the JSON library's own,
        // escapes and fails the test, which is intended to hold the loader to a single kind of
        // error.
        scene("Bad", json);
        try {
            rt->loadSceneNow("Bad");
        } catch (const SceneError& e) {
            return e.what();
        }
        // Empty text also means that Bad has replaced Good, so /Alive is no longer there for later
        // checks.
        return {};
    }
};

// A table row. The first member labels the row in failure output, and each fragment in the last
// must occur somewhere in the message, in no particular order.
struct BadScene {
    const char* what;
    std::string json;
    std::vector<const char*> mustMention;
};

TEST_F(SceneLoader, RejectsBadFilesWithThePlaceNamed) {
    // Places are given as an object path, then type and field, then an index for list elements:
    // the second onClick entry is the wrong one, so its message must say [1]. The enum row also
    // asks for "Horizontal", a valid name, so the message has to offer what could be written
    // instead.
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
        // Stops the whole table and not just this row, because a scene that loaded has replaced
        // Good and the rows after it would then fail for a reason that is not theirs.
        ASSERT_FALSE(err.empty()) << c.what << ": loaded although it is wrong";
        for (const char* m : c.mustMention) EXPECT_NE(err.find(m), std::string::npos) << c.what << ": " << err;
        // The name and a live object are both checked, which catches a load that starts tearing
        // down the old scene before the new one has been read to its end.
        EXPECT_EQ(rt->activeScene(), "Good") << c.what;
        EXPECT_NE(find("/Alive"), nullptr) << c.what << ": the running scene must stay";
    }
}

// Data of the right syntax but the wrong shape or size, which the JSON library would reject
// with its own exceptions (or convert without a word) if the loader did not check it first.
TEST_F(SceneLoader, DataOfTheWrongShapeOrSizeIsALoadErrorWithItsPlace) {
    // Builds a scene with one template and one instance named I, so rows differ in just the
    // template body and the overrides. An override key is a child path, a colon, the component
    // type, a dot and the field; an empty path means the instance itself.
    auto withTemplate = [](const std::string& tmpl, const std::string& set) {
        return R"({"templates": {"T": )" + tmpl + R"(}, "objects": [{"template": "T", "name": "I", "set": )" + set + "}]}";
    };
    // Numbers fail at the width that cannot hold them. 1e400 is too large for a double and is
    // refused as malformed text, while 1e39 is a good double and fails later, at the float it is
    // meant for. 4294967297 is 2^32 + 1: cut to 32 bits it would become 1 and pass as an ordinary
    // layer, so the check has to come before the conversion.
    const BadScene cases[] = {
        {"override through a child whose name is a number",
         withTemplate(R"({"name": "T", "children": [{"name": 5}]})", R"({"Arm:Probe.label": "x"})"),
         {"scenes/Bad.json", "\"name\" must be a string"}},
        {"override into fields that are not an object",
         withTemplate(R"({"name": "T", "components": [{"type": "Probe", "fields": [1]}]})", R"({":Probe.label": "x"})"),
         {"/I", ":Probe.label", "\"fields\" must be an object"}},
        {"override next to a component that is a number",
         withTemplate(R"({"name": "T", "components": [5]})", R"({":Probe.label": "x"})"),
         {"/I", "no Probe component"}},
        {"template components that are not an array",
         withTemplate(R"({"name": "T", "components": {"type": "Probe"}})", "{}"),
         {"/T", "\"components\" must be an array"}},
        {"the loader's own instance mark written in a file", R"({"objects": [{"name": "A", "$root": "yes"}]})",
         {"/A", "unknown key \"$root\""}},
        {"overrides on an object that is no template instance", R"({"objects": [{"name": "A", "set": {":Probe.label": 1}}]})",
         {"/A", "\"set\""}},
        {"a number beyond a double", R"({"objects": [{"name": "A", "position": [1e400, 0, 0]}]})",
         {"scenes/Bad.json", "malformed JSON", "1e400"}},
        {"a number beyond a float", R"({"objects": [{"name": "A", "position": [1e39, 0, 0]}]})",
         {"/A", "position", "out of range"}},
        {"a field number beyond a float",
         R"({"objects": [{"name": "A", "components": [{"type": "Image", "fields": {"fillAmount": -1e300}}]}]})",
         {"/A", "Image.fillAmount", "out of range"}},
        {"an integer beyond int64",
         R"({"objects": [{"name": "A", "components": [{"type": "Canvas", "fields": {"sortingOrder": 18446744073709551615}}]}]})",
         {"/A", "Canvas.sortingOrder", "out of range"}},
        {"an integer beyond int", R"({"objects": [{"name": "A", "layer": 4294967297}]})", {"/A", "layer", "out of range"}},
    };
    for (const BadScene& c : cases) {
        std::string err = tryLoad(c.json);
        ASSERT_FALSE(err.empty()) << c.what << ": loaded although it is wrong";
        for (const char* m : c.mustMention) EXPECT_NE(err.find(m), std::string::npos) << c.what << ": " << err;
        EXPECT_NE(find("/Alive"), nullptr) << c.what << ": the running scene must stay";
    }
}

// The reader says where malformed text goes wrong, and turns away text after the value.
TEST_F(SceneLoader, MalformedTextIsPlacedByLine) {
    const BadScene cases[] = {
        {"a stray comma", "{\"objects\": [\n  {\"name\": \"A\",}]}", {"scenes/Bad.json: malformed JSON at line 2"}},
        {"text after the value", R"({"objects": []} {"objects": []})", {"malformed JSON", "after the end"}},
        {"a bare number", "5", {"malformed JSON", "an object or an array"}},
        {"an unclosed string", R"({"objects": [{"name": "A}]})", {"malformed JSON"}},
        {"bytes that are not UTF-8", "{\"objects\": [{\"name\": \"\xff\xfe\"}]}", {"malformed JSON"}},
    };
    for (const BadScene& c : cases) {
        std::string err = tryLoad(c.json);
        ASSERT_FALSE(err.empty()) << c.what << ": loaded although it is wrong";
        for (const char* m : c.mustMention) EXPECT_NE(err.find(m), std::string::npos) << c.what << ": " << err;
    }
}

// Nesting that would run the loader out of stack: a file of thousands of levels, and levels
// that pile up through object includes (each file shallow, the whole unbounded).
TEST_F(SceneLoader, NestingBeyondTheLimitIsRejectedWherePiledUp) {
    // Each pass wraps one more parent around the text. A level costs an object and a children
    // array, so JSON nesting grows twice as fast as object depth. This text has to be refused
    // while it is being read, before anything recurses over the objects, and the expected message
    // therefore names the file and no object path.
    std::string deep = R"({"name": "L"})";
    for (int i = 0; i < 6000; ++i) deep = R"({"name": "L", "children": [)" + deep + "]}";
    std::string err = tryLoad(R"({"objects": [)" + deep + "]}");
    EXPECT_NE(err.find("scenes/Bad.json"), std::string::npos) << err;
    EXPECT_NE(err.find("nests deeper"), std::string::npos) << err;

    // Seventy wraps get past the reader and are stopped by the count of object levels, whose
    // message differs and can name a path. With the sixty wraps below, the test brackets that
    // limit: 61 nested objects load and 71 do not.
    std::string seventy = R"({"name": "L"})";
    for (int i = 0; i < 70; ++i) seventy = R"({"name": "L", "children": [)" + seventy + "]}";
    err = tryLoad(R"({"objects": [)" + seventy + "]}");
    EXPECT_NE(err.find("/L/L/L"), std::string::npos) << err;
    EXPECT_NE(err.find("nest too deeply"), std::string::npos) << err;

    // The file includes itself as a child, so each reading adds a level although the text is
    // shallow. Just a depth carried across includes can end this; a limit applied to each file
    // alone would let it recurse without bound.
    dir.write("parts/loop.json", R"([{"name": "B", "children": [{"include": "parts/loop.json"}]}])");
    err = tryLoad(R"({"objects": [{"name": "A", "children": [{"include": "parts/loop.json"}]}]})");
    EXPECT_NE(err.find("parts/loop.json"), std::string::npos) << err;
    EXPECT_NE(err.find("nest too deeply"), std::string::npos) << err;

    std::string sixty = R"({"name": "L"})";
    for (int i = 0; i < 60; ++i) sixty = R"({"name": "L", "children": [)" + sixty + "]}";
    EXPECT_EQ(tryLoad(R"({"objects": [)" + sixty + "]}"), "") << "60 levels are still a scene";
}

// Every file that scene data names stays inside the data folder, symbolic links included.
TEST_F(SceneLoader, FilesOutsideTheDataFolderAreNeverRead) {
    // The files out here are well formed, so a loader that followed the links would succeed, and a
    // rejection can come just from where they lead.
    TempDir outside;
    outside.write("lib.json", R"({"templates": {"Stolen": {"name": "S"}}})");
    outside.write("x.json", R"({"objects": [{"name": "Outside"}]})");
    std::filesystem::create_directories(dir.path() / "templates");
    // As text this path looks like any other inside the folder, so the loader must resolve it
    // before it judges. The second link is a directory, which puts the way out in the middle of a
    // path and not at its last part.
    std::filesystem::create_symlink(outside.path() / "lib.json", dir.path() / "templates/link.json");
    std::filesystem::create_symlink(outside.path(), dir.path() / "elsewhere");
    // Two wordings are expected: links are reported as leading outside once they are resolved,
    // while the absolute path is already refused as it is written.
    const BadScene cases[] = {
        {"a symbolic link as a library", R"({"include": ["templates/link.json"], "objects": []})",
         {"templates/link.json", "outside the data folder"}},
        {"a symbolic link as an object include", R"({"objects": [{"include": "elsewhere/x.json"}]})",
         {"elsewhere/x.json", "outside the data folder"}},
        {"an absolute object include", R"({"objects": [{"include": ")" + (outside.path() / "x.json").string() + R"("}]})",
         {"inside the data folder"}},
    };
    for (const BadScene& c : cases) {
        std::string err = tryLoad(c.json);
        ASSERT_FALSE(err.empty()) << c.what << ": loaded although it is outside";
        for (const char* m : c.mustMention) EXPECT_NE(err.find(m), std::string::npos) << c.what << ": " << err;
    }
}

// Works without the fixture, since these errors arise before a scene can start. Each row writes
// its own build.json and reads it with a fresh runtime, so no row sees what an earlier one left
// behind.
TEST(BuildList, BadEntriesAreNamed) {
    TempDir d, outside;
    outside.write("x.json", R"({"objects": []})");
    std::filesystem::create_symlink(outside.path() / "x.json", d.path() / "linked.json");
    // In the row with 1e400 the scene entry has nothing wrong with it; the number sits under the
    // assets. A fault anywhere in the file thus rejects the whole list.
    const struct {
        const char* buildJson;
        const char* mention;
    } cases[] = {
        {R"({"start": 5, "scenes": {"S": "scenes/S.json"}})", "\"start\" must name a scene"},
        {R"({"scenes": {"S": "../outside/x.json"}})", "scene \"S\": \"../outside/x.json\" must be a path inside"},
        {R"({"scenes": {"S": "/etc/passwd"}})", "must be a path inside"},
        {R"({"scenes": {"S": "linked.json"}})", "leads outside the data folder"},
        {R"({"scenes": {"S": "scenes/S.json"}, "assets": {"audio": [1e400]}})", "malformed JSON"},
        {R"({"scenes": {"S": 5}})", "scene \"S\" must name a file"},
    };
    for (const auto& c : cases) {
        d.write("build.json", c.buildJson);
        Runtime rt(Runtime::Config{d.path(), 1}, std::make_unique<MemorySettings>());
        try {
            rt.loadBuildList();
            // Reached when nothing was thrown. It records the failure without leaving the loop, so
            // the remaining rows still run.
            ADD_FAILURE() << c.buildJson << ": accepted";
        } catch (const SceneError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mention), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("build.json"), std::string::npos) << e.what();
        }
    }
}

TEST_F(SceneLoader, ABadSceneAskedForByTheGameIsLoggedAndTheSceneStays) {
    scene("Bad", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
    // Unlike loadSceneNow, this call does its work in a later frame, where the code that asked is
    // no longer there to catch an exception. The error has to end in the log, and the frames after
    // it must run as before.
    rt->LoadScene("Bad");
    frames(2);
    EXPECT_EQ(rt->activeScene(), "Good");
    EXPECT_TRUE(rt->log().containsSince(0, "unknown component type \"Nope\""));
}

TEST_F(SceneLoader, FieldsOfEveryKindAreSetByName) {
    // A target is either an object, as in "/B", or a component on it, as in "/B:Probe". B is
    // written after A, so references can point forward and cannot be resolved while objects are
    // still being read in order.
    scene("Bad", R"({"objects": [{"name": "A", "position": [1, 2, 3], "rotation": [0, 90, 0], "tag": "Player",
        "components": [{"type": "Image", "fields": {"color": "#ff000080", "fillAmount": 0.25, "fillMethod": "Radial",
                        "sprite": "crosshair"}},
                       {"type": "Button", "enabled": false, "fields": {"onClick": [
                           {"target": "/B", "op": "SetActive", "arg": false},
                           {"target": "/B:Probe", "op": "SetLabel", "arg": "pressed"}]}}]},
        {"name": "B", "components": [{"type": "Probe"}]}]})");
    rt->loadSceneNow("Bad");
    auto* img = at("/A")->GetComponent<Image>();
    // The last two digits of the colour are its alpha: hex 80 is 128, and 128 / 255 is about
    // 0.502.
    EXPECT_NEAR(img->color.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(img->fillMethod, FillMethod::Radial);
    EXPECT_EQ(img->sprite.name, "crosshair");
    EXPECT_NEAR(at("/A")->transform().forward().x, 1.0f, 1e-5) << "90 degrees of yaw faces +x";
    auto* btn = at("/A")->GetComponent<Button>();
    EXPECT_FALSE(btn->enabled());
    // click() runs the bindings although the button is disabled. The first binding deactivates B
    // and the second still sets the label on B's Probe, so an inactive target keeps taking
    // operations.
    btn->click();
    EXPECT_EQ(at("/B")->GetComponent<Probe>()->label, "pressed");
    EXPECT_FALSE(at("/B")->activeSelf());
}

TEST_F(SceneLoader, ABindingCarriesBothArgumentsOfATwoArgumentOperation) {
    // The argument is pasted in as raw JSON, so a caller can pass a list, a bare number or a list
    // with a quoted string without a change to the scene around it.
    auto sceneWith = [](const std::string& arg) {
        return R"({"objects": [{"name": "A", "components": [{"type": "Button", "fields": {"onClick": [
                   {"target": "/B:Probe", "op": "Pair", "arg": )" + arg + R"(}]}}]},
                   {"name": "B", "components": [{"type": "Probe"}]}]})";
    };
    scene("Bad", sceneWith("[3, 2.5]"));
    rt->loadSceneNow("Bad");
    at("/A")->GetComponent<Button>()->click();
    // Pair joins its arguments with std::to_string, which prints a float with six decimals, so 2.5
    // becomes 2.500000.
    EXPECT_EQ(at("/B")->GetComponent<Probe>()->label, "3/2.500000");
    // The first three rows have the wrong form or count and get the full signature in reply. The
    // last two have the right count, so the complaint is about the element itself; 1.5 is refused
    // and not cut to 1.
    const std::pair<const char*, const char*> bad[] = {{"3", "[a whole number, a number]"},
                                                       {"[3]", "[a whole number, a number]"},
                                                       {"[3, 2.5, 1]", "[a whole number, a number]"},
                                                       {"[\"3\", 2.5]", "expected an integer, found the string"},
                                                       {"[1.5, 2]", "expected an integer, found the number 1.5"}};
    for (const auto& [arg, says] : bad) {
        const std::string error = tryLoad(sceneWith(arg));
        EXPECT_NE(error.find(says), std::string::npos) << arg << ": " << error;
        EXPECT_NE(error.find("Button.onClick[0]"), std::string::npos) << arg << ": " << error;
    }
    // With the argument left out there is no value to describe, so the message names the operation
    // that needs one.
    EXPECT_NE(tryLoad(R"({"objects": [{"name": "A", "components": [{"type": "Button", "fields": {"onClick": [
                   {"target": "/A:Probe", "op": "Pair"}]}}, {"type": "Probe"}]}]})")
                  .find("Probe.Pair needs an \"arg\""),
              std::string::npos);
}

TEST_F(SceneLoader, TemplatesFromAnIncludedLibraryKeepTheirOwnOverrides) {
    dir.write("templates/lib.json", R"({"templates": {"Guard": {"name": "Guard", "tag": "Flesh",
        "components": [{"type": "Probe", "fields": {"label": "guard"}}],
        "children": [{"name": "Head", "components": [{"type": "Probe", "fields": {"label": "head"}}]}]}}})");
    std::string objects;
    // Each of the 300 instances has its own position and its own override on the child. If copies
    // shared one body, the last override would show in all of them, and G7's head would read h299
    // instead of h7.
    for (int i = 0; i < 300; ++i)
        objects += std::string(i ? "," : "") + R"({"template": "Guard", "name": "G)" + std::to_string(i) +
                   R"(", "position": [)" + std::to_string(i) + R"(, 0, 0], "set": {"Head:Probe.label": "h)" +
                   std::to_string(i) + "\"}}";
    scene("Bad", R"({"include": ["templates/lib.json"], "objects": [)" + objects + "]}");
    rt->loadSceneNow("Bad");
    EXPECT_EQ(at("/G7/Head")->GetComponent<Probe>()->label, "h7");
    // The root has a Probe too, and the override addressed Head's, so this label must still be the
    // library's.
    EXPECT_EQ(at("/G7")->GetComponent<Probe>()->label, "guard");
    EXPECT_EQ(at("/G299")->transform().position().x, 299.0f);
    EXPECT_EQ(at("/G0")->tag, "Flesh");
}

// Libraries are parsed once and kept, but an edited library is read afresh on the next load,
// and a kept one is never changed by the overrides of the scenes that use it.
TEST_F(SceneLoader, AnEditedLibraryIsReadAfreshAndAKeptOneStaysUntouched) {
    // Writes the library again under the same path, which is the kind of edit the loader has to
    // notice. The label goes in unescaped, and the last step below makes use of that.
    auto lib = [&](const char* label) {
        dir.write("templates/kept.json", std::string(R"({"templates": {"Sign": {"name": "Sign",
            "components": [{"type": "Probe", "fields": {"label": ")") + label + R"("}}]}}})");
    };
    lib("first");
    scene("Bad", R"({"include": ["templates/kept.json"], "objects": [{"template": "Sign", "name": "S"},
        {"template": "Sign", "name": "T", "set": {":Probe.label": "changed"}}]})");
    rt->loadSceneNow("Bad");
    EXPECT_EQ(at("/T")->GetComponent<Probe>()->label, "changed");
    // Loads again with the library unchanged, so a kept copy may be used. S has no override and
    // would read "changed" if T's had been written into the shared template.
    rt->loadSceneNow("Bad");
    EXPECT_EQ(at("/S")->GetComponent<Probe>()->label, "first") << "another scene's override leaked into the library";
    lib("second");
    rt->loadSceneNow("Bad");
    EXPECT_EQ(at("/S")->GetComponent<Probe>()->label, "second");
    // The extra quote ends the string early and breaks the library's syntax. The scene that
    // includes it is well formed, so the error has to name the library's file and not the scene's.
    lib("broken\"");
    EXPECT_NE(tryLoad(R"({"include": ["templates/kept.json"], "objects": []})").find("templates/kept.json: malformed JSON"),
              std::string::npos);
}

TEST_F(SceneLoader, ObjectIncludesSpliceOtherFilesInPlace) {
    // An included file may be an object with templates and objects of its own, as here, or a bare
    // array, as in more.json. Crate is defined and used in this same file, so its templates are
    // known by the time its objects are built.
    dir.write("parts/zone.json", R"({"templates": {"Crate": {"name": "Crate", "components": [{"type": "Probe"}]}},
        "objects": [{"template": "Crate", "name": "C1"}, {"name": "Marker"}]})");
    dir.write("parts/more.json", R"([{"name": "Last"}])");
    scene("Bad", R"({"objects": [{"name": "First"}, {"include": "parts/zone.json"}, {"include": "parts/more.json"},
        {"name": "Group", "children": [{"include": "parts/more.json"}]}]})");
    rt->loadSceneNow("Bad");
    std::vector<std::string> names;
    for (GameObject* r : rt->roots()) names.push_back(r->name);
    // The include entry leaves no object behind: C1 and Marker stand exactly where it stood,
    // between First and Last. The list is compared with its order, so appending them at the end
    // would fail.
    EXPECT_EQ(names, (std::vector<std::string>{"First", "C1", "Marker", "Last", "Group"}));
    EXPECT_NE(find("/Group/Last"), nullptr);
    EXPECT_NE(tryLoad(R"({"objects": [{"include": "parts/missing.json"}]})").find("parts/missing.json"), std::string::npos);
}

// A scene's own templates are copied as trees; a library's are built from the values as read.
// The two must agree: the same objects, or the same message (the template's file aside).
TEST_F(SceneLoader, LibraryTemplatesAreCopiedAsTheScenesOwnAre) {
    // Holds fragments and not whole documents, so that the same template text can be set into a
    // scene or into a library file.
    struct Case {
        const char* what;
        std::string templates;  // the members of a "templates" object
        std::string objects;    // the scene's objects
    };
    const std::string probe = R"({"type": "Probe", "fields": {"label": "base"}})";
    // Several rows turn on order. "Arm:Probe.label" and "Arm/:Probe.label" address the same field,
    // so whichever is applied last decides the label. With the unknown keys zeta and alpha, a
    // reader that sorts its keys meets alpha first and one that follows the text meets zeta, yet
    // both routes have to report the same one.
    const Case cases[] = {
        {"a copy with its own keys, components, children and overrides",
         R"("T": {"name": "T", "tag": "Flesh", "layer": 3, "components": [)" + probe + R"(],
                  "children": [{"name": "Arm", "position": [1, 0, 0], "components": [)" + probe + R"(, {"type": "Counter"}]}]})",
         R"({"template": "T", "name": "I", "position": [0, 2, 0], "active": false,
             "components": [{"type": "EarlyProbe", "fields": {"other": "./Arm"}}], "children": [{"name": "Extra"}],
             "set": {":Probe.other": "./Arm", "Arm:Probe.label": "arm", "Arm/:Probe.label": "arm again",
                     ":EarlyProbe.label": "early"}})"},
        {"a template naming a template, each with overrides",
         R"("Base": {"name": "Base", "components": [)" + probe + R"(], "children": [{"name": "Lid", "components": [)" + probe +
             R"(]}]},
            "Crate": {"template": "Base", "name": "Crate", "set": {"Lid:Probe.label": "crate", ":Probe.label": "crate"}})",
         R"({"template": "Crate", "set": {"Lid:Probe.label": "mine"}}, {"template": "Crate", "name": "Second"})"},
        {"a copy holding copies, overridden from outside",
         R"("Guard": {"name": "Guard", "children": [{"name": "Head", "components": [)" + probe + R"(]}]},
            "Squad": {"name": "Squad", "children": [{"template": "Guard", "name": "G1"}, {"template": "Guard"}]})",
         R"({"template": "Squad", "set": {"G1/Head:Probe.label": "one", "Guard/Head:Probe.other": "./Head"}})"},
        {"fields written as null, given by an override",
         R"("T": {"name": "T", "components": [{"type": "Probe", "fields": null}]})",
         R"({"template": "T", "set": {":Probe.label": "set"}})"},
        {"fields written as null, left alone", R"("T": {"name": "T", "components": [{"type": "Probe", "fields": null}]})",
         R"({"template": "T"})"},
        {"a key written twice", R"("T": {"name": "T", "components": [{"type": "Probe", "fields": {"label": "a", "label": "b"}}]})",
         R"({"template": "T", "name": "X", "name": "Y"})"},
        {"two unknown keys in a template", R"("T": {"name": "T", "zeta": 1, "alpha": 2})", R"({"template": "T"})"},
        {"two unknown keys in an instance", R"("T": {"name": "T"})", R"({"template": "T", "zeta": 1, "alpha": 2})"},
        {"two unknown keys in a component", R"("T": {"name": "T", "components": [{"type": "Probe", "zeta": 1, "alpha": 2}]})",
         R"({"template": "T"})"},
        {"a missing child", R"("T": {"name": "T"})", R"({"template": "T", "set": {"Arm:Probe.label": "x"}})"},
        {"a missing component", R"("T": {"name": "T"})", R"({"template": "T", "set": {":Probe.label": "x"}})"},
        {"an override without a field", R"("T": {"name": "T"})", R"({"template": "T", "set": {"Probe": "x"}})"},
        {"overrides that are no object", R"("T": {"name": "T"})", R"({"template": "T", "set": [1]})"},
        {"fields that are no object", R"("T": {"name": "T", "components": [{"type": "Probe", "fields": [1]}]})",
         R"({"template": "T", "set": {":Probe.label": "x"}})"},
        {"an unknown field set", R"("T": {"name": "T", "components": [)" + probe + R"(]})",
         R"({"template": "T", "set": {":Probe.lable": "x"}})"},
        {"a value of the wrong type set", R"("T": {"name": "T", "components": [)" + probe + R"(]})",
         R"({"template": "T", "set": {":Probe.label": 5}})"},
        {"a reference outside the copy", R"("T": {"name": "T", "components": [{"type": "Probe", "fields": {"other": "./Nope"}}]})",
         R"({"template": "T"})"},
        {"an unknown template in a template", R"("T": {"name": "T", "children": [{"template": "Ghost"}]})", R"({"template": "T"})"},
        {"a template that contains itself", R"("Loop": {"name": "L", "children": [{"template": "Loop"}]})",
         R"({"template": "Loop"})"},
        {"a child name that is a number", R"("T": {"name": "T", "children": [{"name": 5}]})", R"({"template": "T"})"},
    };
    // Every object of the scene with what a template sets on it.
    auto built = [&] {
        // The scene is turned into text because the objects of the first load are gone once the
        // second has run. Parents and references are written by name, since pointers would differ
        // between the two loads even when the scenes agree.
        std::string out;
        rt->forEachObject([&](GameObject* o) {
            Vec3 p = o->transform().localPosition;
            out += o->transform().parent() ? o->transform().parent()->gameObject().name + "/" : "/";
            out += o->name + " " + o->tag + " " + std::to_string(o->layer) + (o->activeSelf() ? " on" : " off") + " " +
                   std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
            for (const auto& c : o->components()) {
                out += " " + c->type().name + (c->enabled() ? "" : "(off)");
                // EarlyProbe derives from Probe, so the cast succeeds for it as well and its label
                // and reference are compared too. An unset reference prints as "-".
                if (auto* probe = dynamic_cast<Probe*>(c.get()))
                    out += "[" + probe->label + " " + (probe->other ? probe->other->name : "-") + "]";
            }
            out += "\n";
        });
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string asTree = tryLoad(R"({"templates": {)" + c.templates + R"(}, "objects": [)" + c.objects + "]}");
        // Has to be taken before the second load replaces these objects. After a refusal the scene
        // from an earlier load is still standing, so the text stays empty instead of describing
        // that one.
        const std::string treeBuilt = asTree.empty() ? built() : "";
        // Each row rewrites the same library file, so the comparison also depends on an edited
        // library being read afresh.
        dir.write("templates/lib.json", R"({"templates": {)" + c.templates + "}}");
        std::string inPlace = tryLoad(R"({"include": ["templates/lib.json"], "objects": [)" + c.objects + "]}");
        // A message about a template names the file the template is in. The library's path is
        // exchanged for the scene's so that this expected difference does not count; the new text
        // does not contain the old path, so the loop ends.
        for (size_t at; (at = inPlace.find("templates/lib.json")) != std::string::npos;)
            inPlace.replace(at, std::string("templates/lib.json").size(), "scenes/Bad.json");
        // This also fails when just one route loads, because an empty text is then compared with a
        // message.
        EXPECT_EQ(inPlace, asTree);
        // The objects can be compared just when both routes loaded: otherwise the runtime still
        // holds a scene that has nothing to do with this row.
        if (asTree.empty() && inPlace.empty()) {
            EXPECT_EQ(built(), treeBuilt);
        }
    }
}

}  // namespace
}  // namespace scope::test
