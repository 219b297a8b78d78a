/*
 * Turns scene files and templates into game objects in phases. parse() reads the files, fills the
 * template library, and checks and expands the objects; construct() creates them in newRoots_,
 * apart from the running scene, and then sets their fields; commit() hands them to the runtime and
 * activates them. instantiate() goes a shorter way, from a prefab whose tree is already expanded.
 * A template copy is held either as a json tree or as an Expanded read in place, and the two must
 * lead to the same objects and messages. Until the hand-over the builder owns what it made, and
 * discard() deletes it.
 */
#include "platform/SceneBuilder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>

#include "platform/Runtime.h"

namespace scope {

namespace {
constexpr int kMaxLibraryDepth = 16;  // template libraries including libraries
constexpr int kMaxNesting = 64;       // object levels; shipped scenes use at most 8
constexpr int kMaxJsonDepth = 256;    // brackets in one file, checked before parsing
// Both forms of expansion check against this set. A new key that a template instance may lay over
// its template must also join the list in the json expand(); Layered finds it without a change.
// std::less<> allows look-ups by string_view without building a string.
const std::set<std::string, std::less<>> kObjectKeys = {
    "name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children",
    "template", "set"};
// Marks the root of a template copy in the expanded tree ("./" references start there).
// Scene data cannot write it: it is not among the keys above.
constexpr const char* kInstanceRoot = "$root";

// Compares whole path parts, so "/data" contains "/data/scenes/a.json" but not "/database/a.json".
// A root written with a trailing slash ends in an empty part, which the second test accepts.
bool within(const std::filesystem::path& p, const std::filesystem::path& root) {
    auto [r, q] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
    return r == root.end() || (std::next(r) == root.end() && r->empty());
}

// The "name" of an object in scene data, or "" when it has none (or not as a string).
std::string_view nameOf(const json& o, const char* key = "name") {
    if (!o.is_object()) return {};
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? std::string_view(it->get_ref<const std::string&>()) : std::string_view();
}
std::string_view nameOf(const SceneValue& o, const char* key = "name") {
    SceneValue v = o.find(key);
    return v.is_string() ? v.str() : std::string_view();
}

// "Child/Path:Type.field" read apart: the children on the way (empty parts left out), the
// component type and the field; nothing when the key has no ':' or no '.' after it.
struct OverrideKey {
    std::vector<std::string> path;
    std::string type, field;
};
std::optional<OverrideKey> readOverrideKey(const std::string& key) {
    size_t colon = key.find(':');
    // The dot is searched from the colon on, so child names may contain dots, and the field keeps
    // any further ones. "Arm/Hand:Light.range" gives the path {Arm, Hand}, the type Light and the
    // field range; ":Light.range" gives an empty path, meaning the instance's root.
    size_t dot = key.find('.', colon == std::string::npos ? 0 : colon);
    if (colon == std::string::npos || dot == std::string::npos) return std::nullopt;
    OverrideKey k{{}, key.substr(colon + 1, dot - colon - 1), key.substr(dot + 1)};
    const std::string childPath = key.substr(0, colon);
    size_t pos = 0;
    while (pos < childPath.size()) {
        size_t slash = childPath.find('/', pos);
        std::string part = childPath.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        pos = slash == std::string::npos ? childPath.size() : slash + 1;
        if (!part.empty()) k.path.push_back(std::move(part));
    }
    return k;
}

// The first key of `obj`, in name order as a tree holds them, that `known` does not accept;
// empty when there is none.
template <class Known> std::string firstUnknownKey(const SceneValue& obj, Known&& known) {
    // A json tree yields its keys sorted, while the values read in place come in another order.
    // Taking the smallest unknown key makes both forms report the same one.
    std::string_view first;
    bool any = false;
    for (const SceneValue::Member& m : obj.items())
        if (!known(m.keyView()) && (!any || m.keyView() < first)) {
            first = m.keyView();
            any = true;
        }
    return std::string(first);
}
}  // namespace

namespace {
std::string readText(const std::filesystem::path& file, const std::string& label) {
    std::error_code ec;
    // On some systems a folder opens like a file and fails only when read, so it is ruled out
    // first to give a clear message.
    if (std::filesystem::is_directory(file, ec)) throw SceneError(label + ": is a folder, not a file");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SceneError(label + ": cannot open the file");
    // In blocks rather than character by character: a level's files are a few megabytes.
    std::string text;
    // The last block is usually short: read() then fails but gcount() is above zero, so its bytes
    // are still appended. A file of 70,000 bytes comes in as 65,536 and then 4,464; the next read
    // gives 0 and ends the loop.
    char block[1 << 16];
    while (in.read(block, sizeof block) || in.gcount() > 0) text.append(block, static_cast<size_t>(in.gcount()));
    if (in.bad()) throw SceneError(label + ": cannot read the file");
    return text;
}

}  // namespace

std::unique_ptr<SceneDoc> readSceneDoc(const std::filesystem::path& file, const std::string& label) {
    return SceneDoc::parse(readText(file, label), label, kMaxJsonDepth);
}

json readSceneData(const std::filesystem::path& file, const std::string& label) {
    return readSceneDoc(file, label)->root().toJson();
}

// Keeps each library parsed across scene loads. The file is read on every call and its text
// compared, so an edited file is parsed again without any time stamps. Callers share ownership of
// the result, so replacing a cache entry does not pull the tree from under a builder or prefab
// that still uses it.
TemplateLibraryFile readTemplateLibrary(const std::filesystem::path& file, const std::string& label) {
    struct Parsed {
        std::string text;
        TemplateLibraryFile file;
    };
    static std::mutex guard;
    static std::map<std::string, Parsed> cache;  // by the path as named
    std::string text = readText(file, label);
    // Taken after the file is read, so slow disk access does not hold others up, but kept during
    // parsing, so two threads do not parse the same entry at once.
    std::lock_guard lock(guard);
    Parsed& p = cache[file.string()];
    if (!p.file.tree || p.text != text) {
        // p is changed only after both forms are complete. If parsing throws, the entry keeps its
        // former state and the next call tries again.
        std::shared_ptr<const SceneDoc> flat = SceneDoc::parse(text, label, kMaxJsonDepth);
        p.file = {flat, std::make_shared<const json>(flat->root().toJson())};
        p.text = std::move(text);
    }
    return p.file;
}

// Resolves a file name written in game data and throws SceneError when it leaves the data folder.
// The from text says where the name was written, for the message. The file itself need not exist;
// opening it is left to the caller.
std::filesystem::path dataFile(const std::filesystem::path& dataDir, const std::string& name, const std::string& from) {
    namespace fs = std::filesystem;
    fs::path rel(name);
    bool lexicallyInside = !name.empty() && rel.is_relative() && !rel.has_root_name();
    // Any ".." is refused, even in a name such as "a/../b" that would end up inside the folder.
    // "scenes/a.json" passes; an empty or absolute name does not.
    for (const fs::path& part : rel)
        if (part == "..") lexicallyInside = false;
    if (!lexicallyInside) throw SceneError(from + ": \"" + name + "\" must be a path inside the data folder");
    fs::path file = dataDir / rel;
    // A symbolic link inside the folder may still point out of it. Without one on the way
    // (the usual case: one lstat per part of the name) the lexical check above suffices.
    bool linked = false;
    fs::path at = dataDir;
    for (const fs::path& part : rel) {
        at /= part;
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(at, ec);
        if (ec || !fs::exists(st)) break;  // the rest does not exist: nothing to follow
        if (fs::is_symlink(st)) {
            linked = true;
            break;
        }
    }
    if (!linked) return file;
    std::error_code ec1, ec2;
    // Both sides are resolved, so a data folder that is itself reached through a link still
    // contains its own files. The path returned stays the one as named, not the resolved one.
    fs::path real = fs::weakly_canonical(file, ec1), root = fs::weakly_canonical(dataDir, ec2);
    if (ec1 || ec2 || !within(real, root))
        throw SceneError(from + ": \"" + name + "\" leads outside the data folder");
    return file;
}

SceneBuilder::SceneBuilder(Runtime& rt, std::filesystem::path file) : rt_(rt), file_(std::move(file)) {
    std::error_code ec;
    auto rel = std::filesystem::relative(file_, rt_.config().dataDir, ec);
    // A relative path starting with "." is taken to lead out of the data folder, and messages then
    // show the full path instead.
    fileLabel_ = (!ec && !rel.empty() && rel.native()[0] != '.') ? rel.string() : file_.string();
}

// After commit() or instantiate() newRoots_ is empty, so this deletes only objects that were not
// handed over.
SceneBuilder::~SceneBuilder() { discard(); }

void SceneBuilder::fail(const std::string& where, const std::string& msg) const { failIn(fileLabel_, where, msg); }

void SceneBuilder::failIn(const std::string& file, const std::string& where, const std::string& msg) const {
    throw SceneError(file + ": " + (where.empty() ? "" : where + ": ") + msg);
}

// Adds a document's templates to library_, its includes first. Entries are assigned by name, so a
// file's own template replaces an included one of the same name, and a later include replaces an
// earlier one. flat is null for a scene's own templates, which then have no form to be read in
// place.
void SceneBuilder::loadLibrary(const json& doc, const std::shared_ptr<const json>& owner, const std::string& from,
                               int depth, const std::shared_ptr<const SceneDoc>& flat) {
    // This also ends a library that includes itself: the depth rises with each include, and the
    // seventeenth level throws.
    if (depth > kMaxLibraryDepth) throw SceneError(from + ": includes nest too deeply");
    if (doc.contains("include")) {
        const json& inc = doc["include"];
        if (!inc.is_array()) throw SceneError(from + ": \"include\" must be an array of file names");
        for (const json& f : inc) {
            if (!f.is_string()) throw SceneError(from + ": \"include\" entries must be file names");
            std::string name = f.get<std::string>();
            const TemplateLibraryFile lib =
                readTemplateLibrary(dataFile(rt_.config().dataDir, name, from + ": include"), name);
            if (!lib.tree->is_object()) throw SceneError(name + ": expected an object with \"templates\"");
            for (auto& [k, v] : lib.tree->items())
                if (k != "templates" && k != "include") throw SceneError(name + ": unknown key \"" + k + "\"");
            loadLibrary(*lib.tree, lib.tree, name, depth + 1, lib.flat);
        }
    }
    if (doc.contains("templates")) {
        const json& t = doc["templates"];
        if (!t.is_object()) throw SceneError(from + ": \"templates\" must be an object");
        const SceneValue flatTemplates = flat ? flat->root().find("templates") : SceneValue();
        for (auto& [k, v] : t.items()) {
            if (!v.is_object()) throw SceneError(from + ": template \"" + k + "\" must be an object");
            // The entry points into the document's tree and does not copy it. The owner is
            // therefore stored in the library below, and so is the flat document that the
            // SceneValue reads from.
            library_->templates[k] = {&v, from, flatTemplates.find(k)};
        }
        library_->documents.push_back(owner);
        if (flat) library_->flatDocuments.push_back(flat);
    }
}

// A scene file's own templates and includes, as the tree the library keeps.
void SceneBuilder::loadLibrary(const SceneValue& doc, const std::string& from, int depth) {
    const SceneValue include = doc.find("include"), templates = doc.find("templates");
    if (!include.exists() && !templates.exists()) return;
    // Only the two library keys are converted to a tree, so a scene's object list, usually the
    // large part, is not copied. The new tree is its own owner, which the library keeps as long as
    // entries point into it.
    auto owner = std::make_shared<json>(json::object());
    if (include.exists()) (*owner)["include"] = include.toJson();
    if (templates.exists()) (*owner)["templates"] = templates.toJson();
    loadLibrary(*owner, owner, from, depth);
}

// Touches no game objects, so frame() can call it one frame ahead of construct() for an
// asynchronous load. The second call from construct() returns at once.
void SceneBuilder::parse() {
    if (parsed_) return;
    try {
        // The document stays in docs_ because the expanded objects only refer to values inside it;
        // construct() lets go of it after the fields are set.
        docs_.push_back(readSceneDoc(file_, fileLabel_));
        const SceneValue doc = docs_.back()->root();
        if (!doc.is_object()) fail("", "expected an object with \"objects\"");
        for (const SceneValue::Member& m : doc.items())
            if (m.keyView() != "objects" && m.keyView() != "templates" && m.keyView() != "include")
                fail("", "unknown key \"" + m.key() + "\"");
        // The library must be filled before the objects are expanded, because expansion looks
        // templates up by name at once.
        loadLibrary(doc, fileLabel_, 0);
        if (!doc["objects"].is_array()) fail("", "\"objects\" must be an array");
        addObjects(doc["objects"], fileLabel_, objects_, "", 0);
    } catch (const json::exception& e) {
        // Every shape is checked above; this stays as the last guard so that data the checks
        // missed still gives a load error instead of ending the program.
        fail("", std::string("unexpected data: ") + e.what());
    }
    parsed_ = true;
}

// The objects of the file an object include names (kept while the scene is built), after
// its own templates and libraries join the library.
SceneValue SceneBuilder::includedObjects(const std::string& name, const std::string& from) {
    docs_.push_back(readSceneDoc(dataFile(rt_.config().dataDir, name, from + ": include"), name));
    const SceneValue part = docs_.back()->root();
    // A part file may be a bare array, which has no room for templates, or an object with
    // "objects" and the same optional library keys as a scene.
    if (part.is_array()) return part;
    if (!part.is_object()) throw SceneError(name + ": expected an array of objects or {\"objects\": [...]}");
    for (const SceneValue::Member& m : part.items())
        if (m.keyView() != "objects" && m.keyView() != "templates" && m.keyView() != "include")
            throw SceneError(name + ": unknown key \"" + m.key() + "\"");
    // The templates join the same library the scene uses, so objects expanded after this point can
    // name them, also outside the included file. One with a name already in use replaces the
    // earlier entry.
    loadLibrary(part, name, 1);
    if (!part["objects"].is_array()) throw SceneError(name + ": \"objects\" must be an array");
    return part["objects"];
}

void SceneBuilder::addObjects(const SceneValue& list, const std::string& from, std::vector<Expanded>& out,
                              const std::string& parentPath, int depth, bool inCopy) {
    // Children, includes and templates all add to the same depth, so a file that includes itself
    // stops here with a message instead of using up the stack.
    if (depth > kMaxNesting)
        throw SceneError(from + ": " + (parentPath.empty() ? "/" : parentPath) + ": objects nest too deeply (more than " +
                         std::to_string(kMaxNesting) +
                         " levels of children, includes and templates: a template or file that contains itself?)");
    out.reserve(out.size() + list.size());
    for (const SceneValue o : list) {
        // {"include": "scenes/part.json"} splices the objects of another file in here, so
        // that a large level can be kept in several files.
        if (o.is_object() && o.size() == 1 && o.contains("include")) {
            if (!o["include"].is_string()) throw SceneError(from + ": an object include must name a file");
            const std::string name = o["include"].get<std::string>();
            // The included objects go into the same list with the same parent path, so they become
            // siblings of the objects around the include. Only the depth and the file named in
            // messages change.
            addObjects(includedObjects(name, from), name, out, parentPath, depth + 1, inCopy);
            continue;
        }
        out.push_back(inCopy ? expandCopy(o, from, parentPath, depth) : expand(o, from, parentPath, depth));
    }
}

// An object as its file writes it: checked here, read in place when it is created. A
// template copy is expanded as a tree, with the instance's own keys laid over it.
SceneBuilder::Expanded SceneBuilder::expand(const SceneValue& obj, const std::string& from,
                                            const std::string& parentPath, int depth) {
    auto fail = [&](const std::string& where, const std::string& msg) { failIn(from, where, msg); };
    std::string_view name = nameOf(obj);
    // An object without a usable name appears as "?" in messages, so a path such as "/Level/?"
    // still tells where to look.
    std::string here = parentPath + "/" + std::string(name.empty() ? "?" : name);
    if (!obj.is_object()) fail(parentPath.empty() ? "/" : parentPath, "an object must be a JSON object, found " + describeJson(obj));
    if (obj.contains("template")) {
        try {
            // Tried in place first, since that copies no template. NotInPlace may come from deep
            // inside, when a library template names one without a flat form; the whole copy is
            // then expanded again as a tree.
            return expandCopy(obj, from, parentPath, depth);
        } catch (const NotInPlace&) {
            // A template of the scene's own file: the copy is expanded as a tree.
            copies_.push_back(expand(obj.toJson(), from, parentPath, depth));
            Expanded e;
            // Points into copies_, so that container must leave its elements where they are as it
            // grows, and it has to outlive setFields().
            e.tree = &copies_.back();
            return e;
        }
    }
    if (depth > kMaxNesting)
        fail(here, "objects nest too deeply (more than " + std::to_string(kMaxNesting) +
                       " levels of children, includes and templates: a template that contains itself?)");
    for (const SceneValue::Member& m : obj.items())
        if (!kObjectKeys.count(m.keyView())) fail(here, "unknown key \"" + m.key() + "\"");
    if (obj.contains("name") && !obj["name"].is_string()) fail(here, "\"name\" must be a string");
    if (obj.contains("components") && !obj["components"].is_array()) fail(here, "\"components\" must be an array");
    const SceneValue children = obj.find("children");
    if (children.exists() && !children.is_array()) fail(here, "\"children\" must be an array");
    if (obj.contains("set")) fail(here, "\"set\" overrides fields of a template instance; this object has no \"template\"");
    // The object is not copied: src refers to the parsed document, and only the children get a
    // list of their own, since includes and templates among them have to be resolved.
    Expanded e;
    e.src = obj;
    if (children.exists()) addObjects(children, from, e.children, here, depth + 1);
    return e;
}

// The checks of an object of a template copy, in the order a tree's keys come (by name);
// returns the object's path.
template <class J>
std::string SceneBuilder::checkCopyObject(const J& obj, const std::string& from, const std::string& parentPath, int depth) {
    auto fail = [&](const std::string& where, const std::string& msg) { failIn(from, where, msg); };
    std::string_view name = nameOf(obj);
    std::string here = parentPath + "/" + std::string(name.empty() ? "?" : name);
    if (!obj.is_object()) fail(parentPath.empty() ? "/" : parentPath, "an object must be a JSON object, found " + describeJson(obj));
    if (depth > kMaxNesting)
        fail(here, "objects nest too deeply (more than " + std::to_string(kMaxNesting) +
                       " levels of children, includes and templates: a template that contains itself?)");
    // items() of a json tree already goes by name; the other branch picks the first unknown key by
    // name to match it.
    if constexpr (std::is_same_v<J, json>) {
        for (auto& [k, v] : obj.items())
            if (!kObjectKeys.count(k)) fail(here, "unknown key \"" + k + "\"");
    } else if (std::string k = firstUnknownKey(obj, [](std::string_view k) { return kObjectKeys.count(k) > 0; });
               !k.empty()) {
        fail(here, "unknown key \"" + k + "\"");
    }
    if (obj.contains("name") && !obj["name"].is_string()) fail(here, "\"name\" must be a string");
    if (obj.contains("components") && !obj["components"].is_array()) fail(here, "\"components\" must be an array");
    if (obj.contains("children") && !obj["children"].is_array()) fail(here, "\"children\" must be an array");
    if (obj.contains("template")) {
        if (!obj["template"].is_string()) fail(here, "\"template\" must name a template");
        const std::string tname = obj["template"].template get<std::string>();
        // Both forms of expansion use the result of their own look-up without testing it, so this
        // check has to come before them.
        if (!library_->find(tname)) fail(here, "unknown template \"" + tname + "\"");
    }
    return here;
}

// The same steps and the same messages as the tree's expansion below, on the values as read.
SceneBuilder::Expanded SceneBuilder::expandCopy(const SceneValue& obj, const std::string& from,
                                                const std::string& parentPath, int depth) {
    auto fail = [&](const std::string& where, const std::string& msg) { failIn(from, where, msg); };
    const std::string here = checkCopyObject(obj, from, parentPath, depth);
    const SceneValue children = obj.find("children");
    if (obj.contains("template")) {
        const std::string tname = obj["template"].get<std::string>();
        const TemplateLibrary::Entry* t = library_->find(tname);
        // Caught in expand(const SceneValue&), which then falls back to a tree. It is a signal
        // between these methods, not an error in the data.
        if (!t->flat.exists()) throw NotInPlace{};
        // The template is expanded first and the instance laid over it. The depth rises by one, so
        // a template that names itself ends at the nesting limit.
        Expanded out = expandCopy(t->flat, t->file, parentPath, depth + 1);
        out.copyRoot = true;
        // Inner instances are added before outer ones. If B is a template made from A and an
        // object uses B, the layers are [B, object], and Layered asks the object first.
        out.layers.push_back(obj);
        for (const SceneValue c : obj.find("components")) out.moreComponents.push_back(c);
        if (obj.contains("set")) {
            const SceneValue set = obj["set"];
            if (!set.is_object()) fail(here, "\"set\" must be an object of \"Child/Path:Type.field\": value");
            // In name order, a repeated key once with its last value, as a tree holds them.
            std::map<std::string_view, SceneValue> overrides;
            for (const SceneValue::Member& m : set.items()) overrides[m.keyView()] = m.val;
            // Applied after the instance's own components are added and before its children are,
            // so an override can reach those components but only the children that come from the
            // template. The json form keeps the same order.
            for (const auto& [key, value] : overrides) applyOverride(out, std::string(key), value, from, here, tname);
        }
        // Appended after the template's children, so an instance adds to them and cannot take one
        // away. They are read as part of the copy.
        if (children.exists()) addObjects(children, from, out.children, here, depth + 1, true);
        return out;
    }
    if (obj.contains("set")) fail(here, "\"set\" overrides fields of a template instance; this object has no \"template\"");
    Expanded e;
    e.src = obj;
    e.inCopy = true;
    if (children.exists()) addObjects(children, from, e.children, here, depth + 1, true);
    return e;
}

void SceneBuilder::addObjects(json& list, const std::string& from, json& out, const std::string& parentPath,
                              int depth) {
    if (depth > kMaxNesting)
        throw SceneError(from + ": " + (parentPath.empty() ? "/" : parentPath) + ": objects nest too deeply (more than " +
                         std::to_string(kMaxNesting) +
                         " levels of children, includes and templates: a template or file that contains itself?)");
    for (json& o : list) {
        // {"include": "scenes/part.json"} splices the objects of another file in here, so
        // that a large level can be kept in several files.
        if (o.is_object() && o.size() == 1 && o.contains("include")) {
            if (!o["include"].is_string()) throw SceneError(from + ": an object include must name a file");
            const std::string name = o["include"].get<std::string>();
            // The part is turned into a tree because this overload builds json. It is a local
            // copy, so expand() may move objects out of it.
            json part = includedObjects(name, from).toJson();
            addObjects(part, name, out, parentPath, depth + 1);
            continue;
        }
        out.push_back(expand(std::move(o), from, parentPath, depth));
    }
}

// Takes the object by value: scene objects are moved through, so each is copied at most
// once (templates are copied from the library for every instance).
json SceneBuilder::expand(json obj, const std::string& from, const std::string& parentPath, int depth) {
    auto fail = [&](const std::string& where, const std::string& msg) { failIn(from, where, msg); };
    const std::string here = checkCopyObject(obj, from, parentPath, depth);
    if (obj.contains("template")) {
        std::string tname = obj["template"].get<std::string>();
        const TemplateLibrary::Entry* t = library_->find(tname);
        // The template is passed by value, so the library's tree stays untouched and each instance
        // gets its own copy to change.
        json out = expand(*t->tree, t->file, parentPath, depth + 1);
        out[kInstanceRoot] = true;
        for (const char* k : {"name", "tag", "layer", "active", "position", "rotation", "scale"})
            if (obj.contains(k)) out[k] = obj[k];
        // Components are added to the template's, not merged by type: a template with a Light and
        // an instance that lists another Light give two. Changing the template's one takes a "set"
        // override.
        if (obj.contains("components"))
            for (const json& c : obj["components"]) out["components"].push_back(c);
        if (obj.contains("set")) {
            const json& set = obj["set"];
            if (!set.is_object()) fail(here, "\"set\" must be an object of \"Child/Path:Type.field\": value");
            for (auto& [key, value] : set.items()) applyOverride(out, key, value, from, here, tname);
        }
        if (obj.contains("children")) addObjects(obj["children"], from, out["children"], here, depth + 1);
        return out;
    }
    if (obj.contains("set")) fail(here, "\"set\" overrides fields of a template instance; this object has no \"template\"");
    if (obj.contains("children")) {
        // Collected in a new array because an include can turn one entry into several, or into
        // none.
        json kids = json::array();
        addObjects(obj["children"], from, kids, here, depth + 1);
        obj["children"] = std::move(kids);
    }
    return obj;
}

// "Child/Path:Type.field": value, on an expanded template copy.
void SceneBuilder::applyOverride(json& instance, const std::string& key, const json& value, const std::string& from,
                                 const std::string& here, const std::string& tname) {
    auto fail = [&](const std::string& where, const std::string& msg) { failIn(from, where, msg); };
    const std::optional<OverrideKey> k = readOverrideKey(key);
    if (!k) fail(here, "override \"" + key + "\" must read \"Child/Path:Type.field\"");
    json* target = &instance;
    for (const std::string& part : k->path) {
        json* next = nullptr;
        if (target->contains("children"))  // expanded: an array of objects
            for (json& c : (*target)["children"])
                if (nameOf(c) == part) { next = &c; break; }
        if (!next) fail(here, "override \"" + key + "\": no child \"" + part + "\" in template \"" + tname + "\"");
        target = next;
    }
    json* comp = nullptr;
    if (target->contains("components"))  // expanded: an array
        for (json& c : (*target)["components"])
            if (c.is_object() && nameOf(c, "type") == k->type) { comp = &c; break; }
    if (!comp) fail(here, "override \"" + key + "\": no " + k->type + " component there");
    // A component without "fields" gets a null here, which json turns into an object on the first
    // assignment. Other values are refused, since a field could not be stored in them.
    json& fields = (*comp)["fields"];
    if (!fields.is_null() && !fields.is_object())
        fail(here, "override \"" + key + "\": the " + k->type + " component's \"fields\" must be an object");
    fields[k->field] = value;
}

// An object of a template copy read in place, asked for its keys as a tree would be.
struct SceneBuilder::Layered {
    const Expanded& e;
    SceneValue find(std::string_view key) const {
        // From the last layer to the first, so the outermost instance decides, then the template
        // itself. With a template tag "prop" and an instance tag "door", find("tag") gives "door";
        // a key that is in neither gives a value that does not exist.
        for (auto it = e.layers.rbegin(); it != e.layers.rend(); ++it)
            if (SceneValue v = it->find(key); v.exists()) return v;
        return e.src.find(key);
    }
    bool contains(std::string_view key) const { return find(key).exists(); }
    SceneValue operator[](std::string_view key) const { return find(key); }
    // The template's components, then the instances' own.
    std::vector<SceneValue> components() const {
        // The order matters: overrides name a component by its position in this list. Later
        // instances only append, so a position recorded earlier stays right.
        std::vector<SceneValue> out;
        for (const SceneValue c : e.src.find("components")) out.push_back(c);
        out.insert(out.end(), e.moreComponents.begin(), e.moreComponents.end());
        return out;
    }
    std::string_view name() const {
        SceneValue v = find("name");
        return v.is_string() ? v.str() : std::string_view();
    }
};

// "Child/Path:Type.field": value, on a template copy read in place.
void SceneBuilder::applyOverride(Expanded& instance, const std::string& key, SceneValue value, const std::string& from,
                                 const std::string& here, const std::string& tname) {
    auto fail = [&](const std::string& where, const std::string& msg) { failIn(from, where, msg); };
    const std::optional<OverrideKey> k = readOverrideKey(key);
    if (!k) fail(here, "override \"" + key + "\" must read \"Child/Path:Type.field\"");
    Expanded* target = &instance;
    for (const std::string& part : k->path) {
        Expanded* next = nullptr;
        for (Expanded& c : target->children)
            if (Layered{c}.name() == part) { next = &c; break; }
        if (!next) fail(here, "override \"" + key + "\": no child \"" + part + "\" in template \"" + tname + "\"");
        target = next;
    }
    const std::vector<SceneValue> comps = Layered{*target}.components();
    size_t index = comps.size();
    // The loop ends at the first component of the type, as index then differs from comps.size().
    // If the second of three matches, index becomes 1; if none does, it stays 3 and the check
    // below fails.
    for (size_t i = 0; i < comps.size() && index == comps.size(); ++i)
        if (comps[i].is_object() && nameOf(comps[i], "type") == k->type) index = i;
    if (index == comps.size()) fail(here, "override \"" + key + "\": no " + k->type + " component there");
    const SceneValue fields = comps[index].find("fields");
    if (fields.exists() && !fields.is_null() && !fields.is_object())
        fail(here, "override \"" + key + "\": the " + k->type + " component's \"fields\" must be an object");
    // Only recorded, because the values in the document are read in place and not changed.
    // createObject lays them over the written fields, later ones last, so an outer instance's
    // override beats an inner one's.
    target->overrides.push_back({index, k->field, value});
}

template <class J>
GameObject* SceneBuilder::createObject(const J& obj, GameObject* parent, GameObject*& instanceRoot,
                                       const std::string& parentPath, std::string& here) {
    constexpr bool isTree = std::is_same_v<J, json>;
    constexpr bool inCopy = std::is_same_v<J, Layered>;
    std::string name = "Object";
    if (obj.contains("name")) {
        if (!obj["name"].is_string()) fail(parentPath + "/?", "\"name\" must be a string");
        name = obj["name"].template get<std::string>();
    }
    here = parentPath + "/" + name;
    auto* o = new GameObject(rt_, name);
    // Linked to its parent or to newRoots_ before the checks that follow, so that discard() finds
    // and deletes it when one of them throws.
    o->parent_ = parent;
    if (parent)
        parent->children_.push_back(o);
    else
        newRoots_.push_back(o);
    // Only a template copy carries the mark; a scene file cannot write it.
    if (!instanceRoot) instanceRoot = o;
    if constexpr (isTree)
        if (obj.contains(kInstanceRoot)) instanceRoot = o;
    if constexpr (inCopy)
        if (obj.e.copyRoot) instanceRoot = o;

    // The keys read here are plain values that name no objects, prefabs or assets, so a context
    // that resolves nothing is enough. Component fields are read later with the builder itself as
    // context.
    struct Dummy : LoadContext {
        GameObject* resolveObject(const std::string&) override { return nullptr; }
        Component* resolveComponent(const std::string&, const TypeInfo&) override { return nullptr; }
        std::shared_ptr<const Prefab> resolvePrefab(const std::string&) override { return nullptr; }
        void checkAsset(std::string_view, const std::string&) override {}
    } plain;
    auto read = [&](const char* key, auto& into) {
        if (!obj.contains(key)) return;
        try {
            readValue(into, obj[key], plain);
        } catch (const FieldError& e) {
            fail(here, std::string("\"") + key + "\": " + e.what());
        }
    };
    read("tag", o->tag);
    read("layer", o->layer);
    if (o->layer < 0 || o->layer > 31) fail(here, "\"layer\" must be 0..31");
    // Sets only the object's own switch. Whether it is active in the hierarchy is worked out by
    // refreshActive() once the tree is complete.
    read("active", o->activeSelf_);
    read("position", o->transform_.localPosition);
    read("rotation", o->transform_.localRotation);
    read("scale", o->transform_.localScale);

    // The component numbered `index` (a template copy's overrides name it so) from `c`.
    auto place = [&](const auto& c, size_t index) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
            fail(here, "a component must be {\"type\": NAME, \"fields\": {...}}");
        std::string tname = c["type"].template get<std::string>();
        if constexpr (inCopy) {
            auto known = [](std::string_view k) { return k == "type" || k == "fields" || k == "enabled"; };
            if (std::string k = firstUnknownKey(c, known); !k.empty()) fail(here, tname + ": unknown key \"" + k + "\"");
        } else {
            for (const auto& m : c.items())
                if (m.key() != "type" && m.key() != "fields" && m.key() != "enabled")
                    fail(here, tname + ": unknown key \"" + std::string(m.key()) + "\"");
        }
        const TypeInfo* t = TypeRegistry::instance().find(tname);
        if (!t) fail(here, "unknown component type \"" + tname + "\"");
        if (!t->create) fail(here, "component type \"" + tname + "\" cannot be placed in a scene");
        o->components_.push_back(t->create());
        Component* comp = o->components_.back().get();
        // Must come before componentAdded, which reads the object. That call numbers the component
        // in creation order; inBuild_ is set by the callers, so no hook runs on a component whose
        // fields are still missing.
        comp->object_ = o;
        rt_.componentAdded(comp);
        if (c.contains("enabled")) {
            if (!c["enabled"].is_boolean()) fail(here, tname + ": \"enabled\" must be true or false");
            comp->enabled_ = c["enabled"].template get<bool>();
        }
        if constexpr (inCopy) {
            // The fields by name, a repeated one once with its last value, the overrides over them.
            std::vector<CopyField> fields;
            // Written fields go in first and overrides after them, each replacing an earlier value
            // of the same name: range 3, then range 4, then an override of 9 leave a single entry
            // with 9.
            auto setField = [&](std::string_view key, SceneValue value) {
                for (CopyField& f : fields)
                    if (f.first == key) {
                        f.second = value;
                        return;
                    }
                fields.emplace_back(key, value);
            };
            bool overridden = false;
            for (const Override& ov : obj.e.overrides) overridden = overridden || ov.component == index;
            const SceneValue written = c.find("fields");
            // With nothing written and nothing overridden the component keeps its defaults and
            // needs no pending entry.
            if (!written.exists() && !overridden) return;
            // An override gives a component written with "fields": null its fields.
            if (written.exists() && !written.is_object() && !(written.is_null() && overridden))
                fail(here, tname + ": \"fields\" must be an object");
            for (const SceneValue::Member& m : written.items()) setField(m.keyView(), m.val);
            for (const Override& ov : obj.e.overrides)
                if (ov.component == index) setField(ov.field, ov.value);
            // By name, the order in which a json tree would give them, so fields are set in the
            // same sequence in both forms.
            std::sort(fields.begin(), fields.end(), [](const CopyField& a, const CopyField& b) { return a.first < b.first; });
            Pending p;
            p.component = comp;
            // The keys are views into the document and into the overrides of the Expanded, so both
            // must live until setFields() has run.
            p.copyFields = std::move(fields);
            p.instanceRoot = instanceRoot;
            p.objectPath = here;
            pending_.push_back(std::move(p));
        } else if (c.contains("fields")) {
            if (!c["fields"].is_object()) fail(here, tname + ": \"fields\" must be an object");
            Pending p;
            p.component = comp;
            if constexpr (isTree)
                p.fields = &c["fields"];
            else
                p.sceneFields = c["fields"];
            p.instanceRoot = instanceRoot;
            p.objectPath = here;
            pending_.push_back(std::move(p));
        }
    };
    if constexpr (inCopy) {
        size_t index = 0;
        for (const SceneValue& c : obj.components()) place(c, index++);
    } else if (obj.contains("components")) {
        const auto& comps = obj["components"];
        if (!comps.is_array()) fail(here, "\"components\" must be an array");
        // Only template copies have overrides, so the position is of no use here and 0 is passed
        // for each.
        for (const auto& c : comps) place(c, 0);
    }
    return o;
}

GameObject* SceneBuilder::create(const json& obj, GameObject* parent, GameObject* instanceRoot,
                                 const std::string& parentPath) {
    std::string here;
    GameObject* o = createObject(obj, parent, instanceRoot, parentPath, here);
    // createObject has updated instanceRoot by now, so the children inherit the root that applies
    // to this object. The parameter is a copy, so siblings are not affected.
    if (obj.contains("children"))
        for (const json& ch : obj["children"]) create(ch, o, instanceRoot, here);
    return o;
}

GameObject* SceneBuilder::create(const Expanded& obj, GameObject* parent, GameObject* instanceRoot,
                                 const std::string& parentPath) {
    // A copy that could not be read in place has its children in the tree as well, so the json
    // overload takes over for the whole subtree.
    if (obj.tree) return create(*obj.tree, parent, instanceRoot, parentPath);
    std::string here;
    GameObject* o = obj.inCopy ? createObject(Layered{obj}, parent, instanceRoot, parentPath, here)
                               : createObject(obj.src, parent, instanceRoot, parentPath, here);
    for (const Expanded& ch : obj.children) create(ch, o, instanceRoot, here);
    return o;
}

void SceneBuilder::setFields() {
    for (const Pending& p : pending_) {
        // resolveObject starts "." and "./" paths here, so it has to be set anew for every
        // component before its fields are read.
        currentRoot_ = p.instanceRoot;
        const TypeInfo& t = p.component->type();
        auto set = [&](std::string_view key, const auto& value) {
            const FieldInfo* f = t.field(key);
            if (!f) fail(p.objectPath, t.name + "." + std::string(key) + ": unknown field");
            try {
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, json>)
                    f->set(p.component, value, *this);
                else
                    f->read(p.component, value, *this);
                // Out of range is allowed (a designer may try an extreme) but said.
                if (std::string why = rangeProblem(*f, value); !why.empty())
                    rt_.log().Log(fileLabel_ + ": " + p.objectPath + ": " + t.name + "." + std::string(key) + ": " + why);
            } catch (const FieldError& e) {
                fail(p.objectPath, t.name + "." + std::string(key) + e.where + ": " + e.what());
            } catch (const SceneError&) {
                // A prefab field may expand its template on the spot, and an error from there
                // already names its file and place. Without this handler the next one would wrap
                // it in a second location.
                throw;  // from a template the field names, already placed
            } catch (const std::exception& e) {
                fail(p.objectPath, t.name + "." + std::string(key) + ": " + e.what());
            }
        };
        if (p.fields)
            for (auto& [key, value] : p.fields->items()) set(key, value);
        else if (!p.copyFields.empty())
            for (const CopyField& f : p.copyFields) set(f.first, f.second);
        else
            for (const SceneValue::Member& m : p.sceneFields.items()) set(m.keyView(), m.val);
    }
    pending_.clear();
}

void SceneBuilder::construct() {
    parse();
    // The former value is put back instead of false, so a build that runs within another does not
    // end the outer one's hold on the hooks.
    bool wasBuilding = rt_.inBuild_;
    rt_.inBuild_ = true;
    try {
        for (const Expanded& o : objects_) create(o, nullptr, nullptr, "");
        // Runs after all objects exist, so a field may refer to an object that comes later in the
        // file.
        setFields();
    } catch (...) {
        rt_.inBuild_ = wasBuilding;
        // The builder deletes only its own objects. They have not joined the runtime's roots, so
        // the running scene is left as it was.
        discard();
        throw;
    }
    rt_.inBuild_ = wasBuilding;
    // The objects hold all they need: the files and the copies can go.
    objects_.clear();
    copies_.clear();
    docs_.clear();
}

void SceneBuilder::discard() {
    // No hook has run on these objects yet, so deleting them without OnDisable or OnDestroy is in
    // order. The pending entries go too, since they point at the deleted components.
    for (GameObject* r : newRoots_) rt_.deleteTree(r);
    newRoots_.clear();
    pending_.clear();
}

void SceneBuilder::commit() {
    std::vector<Component*> comps;
    for (GameObject* r : newRoots_) {
        // All roots join the scene and get their active state before the first hook runs, so an
        // Awake can find any object of the new scene, also one further down the file.
        rt_.roots_.push_back(r);
        r->refreshActive(true);
        rt_.collect(r, comps, true);
    }
    // Ownership has passed to the runtime. Without this the destructor would delete the live
    // scene.
    newRoots_.clear();
    // Creation moments in execution order, scene order within a type's order.
    std::stable_sort(comps.begin(), comps.end(), [](Component* a, Component* b) {
        return a->type().executionOrder < b->type().executionOrder;
    });
    rt_.activateBatch(comps);
}

GameObject* SceneBuilder::instantiate(const Prefab& prefab, GameObject* parent, Vec3 position, Quat rotation) {
    // Lets resolveObject() look in the running scene as well, since a spawned copy may refer to
    // objects already there.
    spawning_ = true;
    // Spawning only reads the library (templates naming templates), never adds to it.
    if (prefab.library()) library_ = std::const_pointer_cast<TemplateLibrary>(prefab.library());
    bool wasBuilding = rt_.inBuild_;
    rt_.inBuild_ = true;
    GameObject* o = nullptr;
    try {
        // A copy, because the mark is written into it and the prefab is shared by all its
        // instances.
        json tree = prefab.tree();
        tree[kInstanceRoot] = true;
        // Created without a parent and attached only below, after the fields are set, so a failure
        // leaves the parent's list of children untouched.
        o = create(tree, nullptr, nullptr, "");
        setFields();
    } catch (...) {
        rt_.inBuild_ = wasBuilding;
        discard();
        throw;
    }
    rt_.inBuild_ = wasBuilding;
    // From here the object belongs to the scene and discard() must no longer reach it.
    newRoots_.clear();
    o->transform_.localPosition = position;
    o->transform_.localRotation = rotation;
    o->parent_ = parent;
    if (parent) {
        parent->children_.push_back(o);
        // The position and rotation asked for are in world space, so under a parent they are set
        // again through the transform once the link exists. Without a parent the local values
        // already are the world ones.
        o->transform_.setPosition(position);
        o->transform_.setRotation(rotation);
    } else {
        rt_.roots_.push_back(o);
    }
    // Under an inactive parent the copy is inactive too: nothing is collected below, and its hooks
    // wait until it is activated.
    o->refreshActive(!parent || parent->activeInHierarchy_);
    std::vector<Component*> comps;
    rt_.collect(o, comps, true);
    rt_.activateBatch(comps);
    return o;
}

// ---- references ---------------------------------------------------------------------------

GameObject* SceneBuilder::resolveObject(const std::string& path) {
    // rfind with position 0 tests only the start of the string, so a "./" further on does not make
    // a path relative.
    if (path == "." || path.rfind("./", 0) == 0) {
        if (!currentRoot_) throw FieldError("\"" + path + "\" is relative but there is no template root");
        if (path == ".") return currentRoot_;
        if (Transform* t = currentRoot_->transform().Find(path.substr(2))) return &t->gameObject();
        throw FieldError("\"" + path + "\" names no object inside the template");
    }
    if (path.empty() || path[0] != '/') throw FieldError("object path \"" + path + "\" must start with \"/\" or \"./\"");
    std::string_view rest(path);
    rest.remove_prefix(1);
    size_t slash = rest.find('/');
    std::string_view first = rest.substr(0, slash);
    auto search = [&](const std::vector<GameObject*>& roots) -> GameObject* {
        for (GameObject* r : roots) {
            if (r->name != first) continue;
            if (slash == std::string_view::npos) return r;
            // For "/Gate/Hinge/Door" the root is Gate and "Hinge/Door" is looked up below it. If
            // one root named Gate lacks that path, the next one of the name is tried.
            if (Transform* t = r->transform().Find(rest.substr(slash + 1))) return &t->gameObject();
        }
        return nullptr;
    };
    // The builder's own objects come first. The running scene is searched only when spawning:
    // during a scene load the old scene is still there, and a reference into it would point at
    // objects about to be destroyed.
    if (GameObject* g = search(newRoots_)) return g;
    if (spawning_)
        if (GameObject* g = rt_.FindPath(path)) return g;
    throw FieldError("\"" + path + "\" names no object");
}

Component* SceneBuilder::resolveComponent(const std::string& path, const TypeInfo& type) {
    // The part after the last colon names the type: "./Arm:Light" means the Light on Arm. Without
    // a colon the field's own type is looked for on the object.
    size_t colon = path.rfind(':');
    std::string objPath = colon == std::string::npos ? path : path.substr(0, colon);
    GameObject* o = resolveObject(objPath);
    const TypeInfo* want = &type;
    if (colon != std::string::npos) {
        std::string tname = path.substr(colon + 1);
        want = TypeRegistry::instance().find(tname);
        if (!want) throw FieldError("unknown component type \"" + tname + "\" in \"" + path + "\"");
        // A named type may be more special than the field's type but not unrelated to it, so the
        // pointer handed back fits the field.
        if (!want->isA(type)) throw FieldError("\"" + path + "\" is not a " + type.name);
    }
    if (Component* c = o->GetComponent(*want)) return c;
    throw FieldError("\"" + objPath + "\" has no " + want->name + " component");
}

std::shared_ptr<const Prefab> SceneBuilder::resolvePrefab(const std::string& name) {
    // Each template is expanded once per builder, so all fields that name it share one prefab.
    if (auto it = prefabs_.find(name); it != prefabs_.end()) return it->second;
    const TemplateLibrary::Entry* t = library_->find(name);
    if (!t) throw FieldError("unknown template \"" + name + "\"");
    // Expands objects only and reads no component fields. A template may therefore name itself in
    // a prefab field without endless expansion; that field is resolved when the prefab is
    // instantiated.
    json tree = expand(*t->tree, t->file, "", 0);
    // The prefab shares the library, which keeps the template documents alive after this builder
    // is gone, so later spawns can still resolve the templates their fields name.
    auto p = std::make_shared<const Prefab>(name, std::move(tree), file_.string(), library_);
    prefabs_[name] = p;
    return p;
}

// loadBuildList puts the names listed in build.json into this catalogue, so a misspelt asset is
// reported while the scene is built, with the object and field that name it.
void SceneBuilder::checkAsset(std::string_view kind, const std::string& name) {
    if (!rt_.assets().known(kind, name))
        throw FieldError("no " + std::string(kind) + " asset named \"" + name + "\"");
}

}  // namespace scope
