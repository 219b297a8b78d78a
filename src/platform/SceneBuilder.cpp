#include "platform/SceneBuilder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string_view>

#include "platform/Runtime.h"

namespace scope {

namespace {
constexpr int kMaxLibraryDepth = 16;  // template libraries including libraries
constexpr int kMaxNesting = 64;       // object levels; shipped scenes use at most 8
constexpr int kMaxJsonDepth = 256;    // brackets in one file, checked before parsing
const std::set<std::string, std::less<>> kObjectKeys = {
    "name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children",
    "template", "set"};
// Marks the root of a template copy in the expanded tree ("./" references start there).
// Scene data cannot write it: it is not among the keys above.
constexpr const char* kInstanceRoot = "$root";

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
}  // namespace

namespace {
std::string readText(const std::filesystem::path& file, const std::string& label) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) throw SceneError(label + ": is a folder, not a file");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SceneError(label + ": cannot open the file");
    // In blocks rather than character by character: a level's files are a few megabytes.
    std::string text;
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

std::shared_ptr<const json> readTemplateLibrary(const std::filesystem::path& file, const std::string& label) {
    struct Parsed {
        std::string text;
        std::shared_ptr<const json> doc;
    };
    static std::mutex guard;
    static std::map<std::string, Parsed> cache;  // by the path as named
    std::string text = readText(file, label);
    std::lock_guard lock(guard);
    Parsed& p = cache[file.string()];
    if (!p.doc || p.text != text) {
        p.doc = std::make_shared<const json>(SceneDoc::parse(text, label, kMaxJsonDepth)->root().toJson());
        p.text = std::move(text);
    }
    return p.doc;
}

std::filesystem::path dataFile(const std::filesystem::path& dataDir, const std::string& name, const std::string& from) {
    namespace fs = std::filesystem;
    fs::path rel(name);
    bool lexicallyInside = !name.empty() && rel.is_relative() && !rel.has_root_name();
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
    fs::path real = fs::weakly_canonical(file, ec1), root = fs::weakly_canonical(dataDir, ec2);
    if (ec1 || ec2 || !within(real, root))
        throw SceneError(from + ": \"" + name + "\" leads outside the data folder");
    return file;
}

SceneBuilder::SceneBuilder(Runtime& rt, std::filesystem::path file) : rt_(rt), file_(std::move(file)) {
    std::error_code ec;
    auto rel = std::filesystem::relative(file_, rt_.config().dataDir, ec);
    fileLabel_ = (!ec && !rel.empty() && rel.native()[0] != '.') ? rel.string() : file_.string();
}

SceneBuilder::~SceneBuilder() { discard(); }

void SceneBuilder::fail(const std::string& where, const std::string& msg) const { failIn(fileLabel_, where, msg); }

void SceneBuilder::failIn(const std::string& file, const std::string& where, const std::string& msg) const {
    throw SceneError(file + ": " + (where.empty() ? "" : where + ": ") + msg);
}

void SceneBuilder::loadLibrary(const json& doc, const std::shared_ptr<const json>& owner, const std::string& from,
                               int depth) {
    if (depth > kMaxLibraryDepth) throw SceneError(from + ": includes nest too deeply");
    if (doc.contains("include")) {
        const json& inc = doc["include"];
        if (!inc.is_array()) throw SceneError(from + ": \"include\" must be an array of file names");
        for (const json& f : inc) {
            if (!f.is_string()) throw SceneError(from + ": \"include\" entries must be file names");
            std::string name = f.get<std::string>();
            auto lib = readTemplateLibrary(dataFile(rt_.config().dataDir, name, from + ": include"), name);
            if (!lib->is_object()) throw SceneError(name + ": expected an object with \"templates\"");
            for (auto& [k, v] : lib->items())
                if (k != "templates" && k != "include") throw SceneError(name + ": unknown key \"" + k + "\"");
            loadLibrary(*lib, lib, name, depth + 1);
        }
    }
    if (doc.contains("templates")) {
        const json& t = doc["templates"];
        if (!t.is_object()) throw SceneError(from + ": \"templates\" must be an object");
        for (auto& [k, v] : t.items()) {
            if (!v.is_object()) throw SceneError(from + ": template \"" + k + "\" must be an object");
            library_->templates[k] = {&v, from};
        }
        library_->documents.push_back(owner);
    }
}

// A scene file's own templates and includes, as the tree the library keeps.
void SceneBuilder::loadLibrary(const SceneValue& doc, const std::string& from, int depth) {
    const SceneValue include = doc.find("include"), templates = doc.find("templates");
    if (!include.exists() && !templates.exists()) return;
    auto owner = std::make_shared<json>(json::object());
    if (include.exists()) (*owner)["include"] = include.toJson();
    if (templates.exists()) (*owner)["templates"] = templates.toJson();
    loadLibrary(*owner, owner, from, depth);
}

void SceneBuilder::parse() {
    if (parsed_) return;
    try {
        docs_.push_back(readSceneDoc(file_, fileLabel_));
        const SceneValue doc = docs_.back()->root();
        if (!doc.is_object()) fail("", "expected an object with \"objects\"");
        for (const SceneValue::Member& m : doc.items())
            if (m.keyView() != "objects" && m.keyView() != "templates" && m.keyView() != "include")
                fail("", "unknown key \"" + m.key() + "\"");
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
    if (part.is_array()) return part;
    if (!part.is_object()) throw SceneError(name + ": expected an array of objects or {\"objects\": [...]}");
    for (const SceneValue::Member& m : part.items())
        if (m.keyView() != "objects" && m.keyView() != "templates" && m.keyView() != "include")
            throw SceneError(name + ": unknown key \"" + m.key() + "\"");
    loadLibrary(part, name, 1);
    if (!part["objects"].is_array()) throw SceneError(name + ": \"objects\" must be an array");
    return part["objects"];
}

void SceneBuilder::addObjects(const SceneValue& list, const std::string& from, std::vector<Expanded>& out,
                              const std::string& parentPath, int depth) {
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
            addObjects(includedObjects(name, from), name, out, parentPath, depth + 1);
            continue;
        }
        out.push_back(expand(o, from, parentPath, depth));
    }
}

// An object as its file writes it: checked here, read in place when it is created. A
// template copy is expanded as a tree, with the instance's own keys laid over it.
SceneBuilder::Expanded SceneBuilder::expand(const SceneValue& obj, const std::string& from,
                                            const std::string& parentPath, int depth) {
    auto fail = [&](const std::string& where, const std::string& msg) { failIn(from, where, msg); };
    std::string_view name = nameOf(obj);
    std::string here = parentPath + "/" + std::string(name.empty() ? "?" : name);
    if (!obj.is_object()) fail(parentPath.empty() ? "/" : parentPath, "an object must be a JSON object, found " + describeJson(obj));
    if (obj.contains("template")) {
        copies_.push_back(expand(obj.toJson(), from, parentPath, depth));
        return Expanded{{}, &copies_.back(), {}};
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
    Expanded e{obj, nullptr, {}};
    if (children.exists()) addObjects(children, from, e.children, here, depth + 1);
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
    std::string_view name = nameOf(obj);
    std::string here = parentPath + "/" + std::string(name.empty() ? "?" : name);
    if (!obj.is_object()) fail(parentPath.empty() ? "/" : parentPath, "an object must be a JSON object, found " + describeJson(obj));
    if (depth > kMaxNesting)
        fail(here, "objects nest too deeply (more than " + std::to_string(kMaxNesting) +
                       " levels of children, includes and templates: a template that contains itself?)");
    for (auto& [k, v] : obj.items())
        if (!kObjectKeys.count(k)) fail(here, "unknown key \"" + k + "\"");
    if (obj.contains("name") && !obj["name"].is_string()) fail(here, "\"name\" must be a string");
    if (obj.contains("components") && !obj["components"].is_array()) fail(here, "\"components\" must be an array");
    if (obj.contains("children") && !obj["children"].is_array()) fail(here, "\"children\" must be an array");
    if (obj.contains("template")) {
        if (!obj["template"].is_string()) fail(here, "\"template\" must name a template");
        std::string tname = obj["template"].get<std::string>();
        const TemplateLibrary::Entry* t = library_->find(tname);
        if (!t) fail(here, "unknown template \"" + tname + "\"");
        json out = expand(*t->tree, t->file, parentPath, depth + 1);
        out[kInstanceRoot] = true;
        for (const char* k : {"name", "tag", "layer", "active", "position", "rotation", "scale"})
            if (obj.contains(k)) out[k] = obj[k];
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
    size_t colon = key.find(':');
    size_t dot = key.find('.', colon == std::string::npos ? 0 : colon);
    if (colon == std::string::npos || dot == std::string::npos)
        fail(here, "override \"" + key + "\" must read \"Child/Path:Type.field\"");
    std::string childPath = key.substr(0, colon);
    std::string type = key.substr(colon + 1, dot - colon - 1);
    std::string field = key.substr(dot + 1);
    json* target = &instance;
    size_t pos = 0;
    while (pos < childPath.size()) {
        size_t slash = childPath.find('/', pos);
        std::string part = childPath.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        pos = slash == std::string::npos ? childPath.size() : slash + 1;
        if (part.empty()) continue;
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
            if (c.is_object() && nameOf(c, "type") == type) { comp = &c; break; }
    if (!comp) fail(here, "override \"" + key + "\": no " + type + " component there");
    json& fields = (*comp)["fields"];
    if (!fields.is_null() && !fields.is_object())
        fail(here, "override \"" + key + "\": the " + type + " component's \"fields\" must be an object");
    fields[field] = value;
}

template <class J>
GameObject* SceneBuilder::createObject(const J& obj, GameObject* parent, GameObject*& instanceRoot,
                                       const std::string& parentPath, std::string& here) {
    constexpr bool isTree = std::is_same_v<J, json>;
    std::string name = "Object";
    if (obj.contains("name")) {
        if (!obj["name"].is_string()) fail(parentPath + "/?", "\"name\" must be a string");
        name = obj["name"].template get<std::string>();
    }
    here = parentPath + "/" + name;
    auto* o = new GameObject(rt_, name);
    o->parent_ = parent;
    if (parent)
        parent->children_.push_back(o);
    else
        newRoots_.push_back(o);
    // Only a template copy carries the mark; a scene file cannot write it.
    if (!instanceRoot) instanceRoot = o;
    if constexpr (isTree)
        if (obj.contains(kInstanceRoot)) instanceRoot = o;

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
    read("active", o->activeSelf_);
    read("position", o->transform_.localPosition);
    read("rotation", o->transform_.localRotation);
    read("scale", o->transform_.localScale);

    if (obj.contains("components")) {
        const auto& comps = obj["components"];
        if (!comps.is_array()) fail(here, "\"components\" must be an array");
        for (const auto& c : comps) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                fail(here, "a component must be {\"type\": NAME, \"fields\": {...}}");
            std::string tname = c["type"].template get<std::string>();
            for (const auto& m : c.items())
                if (m.key() != "type" && m.key() != "fields" && m.key() != "enabled")
                    fail(here, tname + ": unknown key \"" + std::string(m.key()) + "\"");
            const TypeInfo* t = TypeRegistry::instance().find(tname);
            if (!t) fail(here, "unknown component type \"" + tname + "\"");
            if (!t->create) fail(here, "component type \"" + tname + "\" cannot be placed in a scene");
            o->components_.push_back(t->create());
            Component* comp = o->components_.back().get();
            comp->object_ = o;
            rt_.componentAdded(comp);
            if (c.contains("enabled")) {
                if (!c["enabled"].is_boolean()) fail(here, tname + ": \"enabled\" must be true or false");
                comp->enabled_ = c["enabled"].template get<bool>();
            }
            if (c.contains("fields")) {
                if (!c["fields"].is_object()) fail(here, tname + ": \"fields\" must be an object");
                if constexpr (isTree)
                    pending_.push_back({comp, &c["fields"], {}, instanceRoot, here});
                else
                    pending_.push_back({comp, nullptr, c["fields"], instanceRoot, here});
            }
        }
    }
    return o;
}

GameObject* SceneBuilder::create(const json& obj, GameObject* parent, GameObject* instanceRoot,
                                 const std::string& parentPath) {
    std::string here;
    GameObject* o = createObject(obj, parent, instanceRoot, parentPath, here);
    if (obj.contains("children"))
        for (const json& ch : obj["children"]) create(ch, o, instanceRoot, here);
    return o;
}

GameObject* SceneBuilder::create(const Expanded& obj, GameObject* parent, GameObject* instanceRoot,
                                 const std::string& parentPath) {
    if (obj.tree) return create(*obj.tree, parent, instanceRoot, parentPath);
    std::string here;
    GameObject* o = createObject(obj.src, parent, instanceRoot, parentPath, here);
    for (const Expanded& ch : obj.children) create(ch, o, instanceRoot, here);
    return o;
}

void SceneBuilder::setFields() {
    for (const Pending& p : pending_) {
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
                throw;  // from a template the field names, already placed
            } catch (const std::exception& e) {
                fail(p.objectPath, t.name + "." + std::string(key) + ": " + e.what());
            }
        };
        if (p.fields)
            for (auto& [key, value] : p.fields->items()) set(key, value);
        else
            for (const SceneValue::Member& m : p.sceneFields.items()) set(m.keyView(), m.val);
    }
    pending_.clear();
}

void SceneBuilder::construct() {
    parse();
    bool wasBuilding = rt_.inBuild_;
    rt_.inBuild_ = true;
    try {
        for (const Expanded& o : objects_) create(o, nullptr, nullptr, "");
        setFields();
    } catch (...) {
        rt_.inBuild_ = wasBuilding;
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
    for (GameObject* r : newRoots_) rt_.deleteTree(r);
    newRoots_.clear();
    pending_.clear();
}

void SceneBuilder::commit() {
    std::vector<Component*> comps;
    for (GameObject* r : newRoots_) {
        rt_.roots_.push_back(r);
        r->refreshActive(true);
        rt_.collect(r, comps, true);
    }
    newRoots_.clear();
    // Creation moments in execution order, scene order within a type's order.
    std::stable_sort(comps.begin(), comps.end(), [](Component* a, Component* b) {
        return a->type().executionOrder < b->type().executionOrder;
    });
    rt_.activateBatch(comps);
}

GameObject* SceneBuilder::instantiate(const Prefab& prefab, GameObject* parent, Vec3 position, Quat rotation) {
    spawning_ = true;
    // Spawning only reads the library (templates naming templates), never adds to it.
    if (prefab.library()) library_ = std::const_pointer_cast<TemplateLibrary>(prefab.library());
    bool wasBuilding = rt_.inBuild_;
    rt_.inBuild_ = true;
    GameObject* o = nullptr;
    try {
        json tree = prefab.tree();
        tree[kInstanceRoot] = true;
        o = create(tree, nullptr, nullptr, "");
        setFields();
    } catch (...) {
        rt_.inBuild_ = wasBuilding;
        discard();
        throw;
    }
    rt_.inBuild_ = wasBuilding;
    newRoots_.clear();
    o->transform_.localPosition = position;
    o->transform_.localRotation = rotation;
    o->parent_ = parent;
    if (parent) {
        parent->children_.push_back(o);
        o->transform_.setPosition(position);
        o->transform_.setRotation(rotation);
    } else {
        rt_.roots_.push_back(o);
    }
    o->refreshActive(!parent || parent->activeInHierarchy_);
    std::vector<Component*> comps;
    rt_.collect(o, comps, true);
    rt_.activateBatch(comps);
    return o;
}

// ---- references ---------------------------------------------------------------------------

GameObject* SceneBuilder::resolveObject(const std::string& path) {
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
            if (Transform* t = r->transform().Find(rest.substr(slash + 1))) return &t->gameObject();
        }
        return nullptr;
    };
    if (GameObject* g = search(newRoots_)) return g;
    if (spawning_)
        if (GameObject* g = rt_.FindPath(path)) return g;
    throw FieldError("\"" + path + "\" names no object");
}

Component* SceneBuilder::resolveComponent(const std::string& path, const TypeInfo& type) {
    size_t colon = path.rfind(':');
    std::string objPath = colon == std::string::npos ? path : path.substr(0, colon);
    GameObject* o = resolveObject(objPath);
    const TypeInfo* want = &type;
    if (colon != std::string::npos) {
        std::string tname = path.substr(colon + 1);
        want = TypeRegistry::instance().find(tname);
        if (!want) throw FieldError("unknown component type \"" + tname + "\" in \"" + path + "\"");
        if (!want->isA(type)) throw FieldError("\"" + path + "\" is not a " + type.name);
    }
    if (Component* c = o->GetComponent(*want)) return c;
    throw FieldError("\"" + objPath + "\" has no " + want->name + " component");
}

std::shared_ptr<const Prefab> SceneBuilder::resolvePrefab(const std::string& name) {
    if (auto it = prefabs_.find(name); it != prefabs_.end()) return it->second;
    const TemplateLibrary::Entry* t = library_->find(name);
    if (!t) throw FieldError("unknown template \"" + name + "\"");
    json tree = expand(*t->tree, t->file, "", 0);
    auto p = std::make_shared<const Prefab>(name, std::move(tree), file_.string(), library_);
    prefabs_[name] = p;
    return p;
}

void SceneBuilder::checkAsset(std::string_view kind, const std::string& name) {
    if (!rt_.assets().known(kind, name))
        throw FieldError("no " + std::string(kind) + " asset named \"" + name + "\"");
}

}  // namespace scope
