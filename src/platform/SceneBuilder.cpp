/*
 * Turns scene files into live game objects and spawns further copies of templates at run time.
 * Text is parsed into a JSON tree, where includes are spliced in and template uses are replaced by
 * full copies, so the building passes see plain objects. Building takes two passes: create() makes
 * objects and components and queues their field data, then setFields() fills it in, because a
 * field may refer to an object that comes later. For a scene, construct() must come before
 * commit(), which hands the finished roots to the runtime; instantiate() does both steps for one
 * template copy. Until that hand-over the builder owns what it made, and a failed build deletes
 * it.
 */
#include "platform/SceneBuilder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string_view>

#include <simdjson.h>

#include "platform/Runtime.h"

namespace scope {

namespace {
constexpr int kMaxLibraryDepth = 16;  // template libraries including libraries
// Child levels, includes and template uses add one each to the same count, so a file or template
// that contains itself ends in a load error instead of endless recursion.
constexpr int kMaxNesting = 64;       // object levels; shipped scenes use at most 8
constexpr int kMaxJsonDepth = 256;    // brackets in one file, checked before parsing
// expand() refuses keys outside this set. A new key must also be read in create(), and added to
// the copy list in expand() if a template instance may override it.
const std::set<std::string, std::less<>> kObjectKeys = {
    "name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children",
    "template", "set"};
// Marks the root of a template copy in the expanded tree ("./" references start there).
// Scene data cannot write it: it is not among the keys above.
constexpr const char* kInstanceRoot = "$root";

// The deepest bracket nesting of a JSON text (strings skipped), so that a hostile file is
// turned away before anything recursive walks it; and whether anything but white space
// follows the first top-level object or array.
struct Brackets {
    int deepest = 0;
    bool trailingText = false;
};
// One pass without recursion. For the text [{"a":"]"}] x it gives deepest 2, since the bracket in
// the string does not count, and trailingText true because of the x.
Brackets scanBrackets(std::string_view text) {
    Brackets b;
    int depth = 0;
    bool inString = false, closed = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (closed) {
            if (!std::isspace(static_cast<unsigned char>(c))) b.trailingText = true;
        } else if (inString) {
            // Skips the escaped character, so that \" does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            b.deepest = std::max(b.deepest, ++depth);
        } else if (c == ']' || c == '}') {
            // Once the outermost bracket closes, the first branch takes over for the rest of the
            // text and brackets there are no longer counted.
            closed = --depth == 0;
        }
    }
    return b;
}

// Compares path components, not characters, so /data2/x is not within /data. A root written with a
// trailing slash ends in an empty component, which the second test lets pass.
bool within(const std::filesystem::path& p, const std::filesystem::path& root) {
    auto [r, q] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
    return r == root.end() || (std::next(r) == root.end() && r->empty());
}

// The "name" of an object in scene data, or "" when it has none (or not as a string).
std::string_view nameOf(const json& o, const char* key = "name") {
    if (!o.is_object()) return {};
    auto it = o.find(key);
    // The view points into the JSON value, so it must be used or copied before that value changes.
    return it != o.end() && it->is_string() ? std::string_view(it->get_ref<const std::string&>()) : std::string_view();
}
}  // namespace

namespace {
std::string readText(const std::filesystem::path& file, const std::string& label) {
    std::error_code ec;
    // On some platforms a folder can be opened like a file and fails only when read, so it is
    // caught first to give a clear message.
    if (std::filesystem::is_directory(file, ec)) throw SceneError(label + ": is a folder, not a file");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SceneError(label + ": cannot open the file");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw SceneError(label + ": cannot read the file");
    return text;
}

// Scene text is read with simdjson's on-demand parser, straight into the value tree the
// builder expands: no second tree is built and dropped. Its checks (UTF-8, syntax, numbers)
// run as the walk reaches each value, so every value is visited.
namespace od = simdjson::ondemand;

// Thrown from inside the recursive walk, which knows neither the file label nor the whole text;
// parseSceneText() catches it and adds both.
struct Malformed {
    std::string why;
    const char* at = nullptr;  // where in the text, when known
};

void check(simdjson::error_code e) {
    if (e) throw Malformed{simdjson::error_message(e)};
}

// " at line L, column C" of `at` in `text`.
std::string locate(std::string_view text, const char* at) {
    // A position outside the text gives no location, and the message goes out without one.
    if (!at || at < text.data() || at > text.data() + text.size()) return {};
    auto offset = static_cast<size_t>(at - text.data());
    auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n');
    size_t lineStart = offset == 0 ? std::string_view::npos : text.rfind('\n', offset - 1);
    size_t column = offset - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    return " at line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Keeps integers exact where 64 bits can hold them: 9223372036854775808 is one too large for
// int64_t and is stored as uint64_t. A number like 1e400 fits no finite double and is reported as
// out of range.
json numberValue(od::value& v) {
    std::string_view raw = v.raw_json_token();
    while (!raw.empty() && std::isspace(static_cast<unsigned char>(raw.back()))) raw.remove_suffix(1);
    od::number_type type;
    if (!v.get_number_type().get(type)) {
        if (type == od::number_type::signed_integer) {
            int64_t i;
            if (!v.get_int64().get(i)) return i;
        } else if (type == od::number_type::unsigned_integer) {
            uint64_t u;
            if (!v.get_uint64().get(u)) return u;
        }
    }
    double d;  // integers beyond 64 bits become doubles, as in any JSON reader
    if (!v.get_double().get(d) && std::isfinite(d)) return d;
    // The token's own address is passed on, so the message points at the number itself and not at
    // where the parser stands.
    throw Malformed{"number " + std::string(raw) + " is out of range", raw.data()};
}

// Recursion goes one level deeper per bracket, so the depth check in parseSceneText() must have
// run before. Values have to be taken in document order, because the on-demand parser moves
// forward through the text.
json toJson(od::value v) {
    od::json_type type;
    check(v.type().get(type));
    switch (type) {
        case od::json_type::object: {
            json out = json::object();
            od::object obj;
            check(v.get_object().get(obj));
            for (auto field : obj) {
                std::string_view key;
                check(field.unescaped_key().get(key));
                od::value inner;
                check(field.value().get(inner));
                out[std::string(key)] = toJson(inner);  // a repeated key: the last one holds
            }
            return out;
        }
        case od::json_type::array: {
            json out = json::array();
            od::array arr;
            check(v.get_array().get(arr));
            for (auto element : arr) {
                od::value inner;
                check(element.get(inner));
                out.push_back(toJson(inner));
            }
            return out;
        }
        case od::json_type::number: return numberValue(v);
        case od::json_type::string: {
            std::string_view str;
            check(v.get_string().get(str));
            // Copied, because the view lies in the parser's buffer, which the next file parsed on
            // this thread reuses.
            return std::string(str);
        }
        case od::json_type::boolean: {
            bool b;
            check(v.get_bool().get(b));
            return b;
        }
        case od::json_type::null: {
            bool isNull = false;
            check(v.is_null().get(isNull));
            if (!isNull) throw Malformed{"expected null"};
            return nullptr;
        }
    }
    throw Malformed{"unknown kind of value"};
}

// The steps depend on their order: the bracket scan limits the recursion of toJson(), and trailing
// text is reported only after the value itself proved well formed, so that an earlier syntax error
// is named first.
json parseSceneText(const std::string& text, const std::string& label) {
    Brackets brackets = scanBrackets(text);
    if (brackets.deepest > kMaxJsonDepth)
        throw SceneError(label + ": nests deeper than " + std::to_string(kMaxJsonDepth) + " brackets");
    // A parser can serve one document at a time. That is enough here, since the result owns its
    // data and included files are read only after this call has returned.
    thread_local od::parser parser;  // keeps its buffers between files
    simdjson::padded_string padded(text);
    od::document doc;
    bool iterating = false;  // the document may tell its position only once it iterates
    try {
        check(parser.iterate(padded).get(doc));
        iterating = true;
        od::value root;
        // Scene data is always an object or an array; a bare number or string is not.
        if (doc.get_value().get(root)) throw Malformed{"expected an object or an array"};
        json out = toJson(root);
        if (brackets.trailingText) throw Malformed{"more text after the end of the value"};
        return out;
    } catch (const Malformed& m) {
        const char* at = m.at;
        // A position carried by the error wins; otherwise the parser is asked for its current one,
        // and if it has none the message goes out without a place.
        if (!at && (!iterating || doc.current_location().get(at))) at = nullptr;
        // Positions are in the padded copy; translate them back to the text.
        if (at) at = text.data() + (at - padded.data());
        throw SceneError(label + ": malformed JSON" + locate(text, at) + ": " + m.why);
    }
}
}  // namespace

// Gives the caller a fresh tree of its own, which matters because addObjects() moves the objects
// out of it. Template libraries are shared and const instead.
json readSceneData(const std::filesystem::path& file, const std::string& label) {
    return parseSceneText(readText(file, label), label);
}

// The file is read on every call and parsed again only if its text differs from the cached one, so
// an edited library is picked up without a restart. Holders of the older document keep it alive
// through their shared_ptr, and the template pointers into it stay valid.
std::shared_ptr<const json> readTemplateLibrary(const std::filesystem::path& file, const std::string& label) {
    struct Parsed {
        std::string text;
        std::shared_ptr<const json> doc;
    };
    static std::mutex guard;
    static std::map<std::string, Parsed> cache;  // by the path as named
    std::string text = readText(file, label);
    // Held during parsing too, so two threads asking for the same library do not both parse it.
    std::lock_guard lock(guard);
    Parsed& p = cache[file.string()];
    if (!p.doc || p.text != text) {
        // Parsed before the text is stored: if this throws, the entry keeps its old pair of text
        // and document, and the next call tries again.
        p.doc = std::make_shared<const json>(parseSceneText(text, label));
        p.text = std::move(text);
    }
    return p.doc;
}

// Turns a name written in scene data into a path under dataDir. An empty name, an absolute path or
// one with a ".." part is refused, even one like "a/../b" that would stay inside; "from" says in
// the error who named it.
std::filesystem::path dataFile(const std::filesystem::path& dataDir, const std::string& name, const std::string& from) {
    namespace fs = std::filesystem;
    fs::path rel(name);
    // On Windows "C:x" counts as relative yet names a drive, hence the separate root name test.
    bool lexicallyInside = !name.empty() && rel.is_relative() && !rel.has_root_name();
    for (const fs::path& part : rel)
        if (part == "..") lexicallyInside = false;
    if (!lexicallyInside) throw SceneError(from + ": \"" + name + "\" must be a path inside the data folder");
    fs::path file = dataDir / rel;
    // A symbolic link inside the folder may still point out of it.
    std::error_code ec1, ec2;
    // The weak form accepts a path whose last parts do not exist, so a missing file passes here
    // and is reported by readText() as one that cannot be opened.
    fs::path real = fs::weakly_canonical(file, ec1), root = fs::weakly_canonical(dataDir, ec2);
    if (ec1 || ec2 || !within(real, root))
        throw SceneError(from + ": \"" + name + "\" leads outside the data folder");
    return file;
}

SceneBuilder::SceneBuilder(Runtime& rt, std::filesystem::path file) : rt_(rt), file_(std::move(file)) {
    std::error_code ec;
    auto rel = std::filesystem::relative(file_, rt_.config().dataDir, ec);
    // Messages use the path relative to the data folder, such as scenes/a.json. A relative path
    // starting with a dot, as "../a.json" does, is replaced by the full path.
    fileLabel_ = (!ec && !rel.empty() && rel.native()[0] != '.') ? rel.string() : file_.string();
}

// Deletes objects that were constructed but not committed; after commit() or instantiate() the
// list of new roots is empty and nothing is deleted.
SceneBuilder::~SceneBuilder() { discard(); }

void SceneBuilder::fail(const std::string& where, const std::string& msg) const { failIn(fileLabel_, where, msg); }

// Builds "file: /House/Lamp: message", dropping the middle part when "where" is empty. Data from
// an included file or a template passes that file's label, so the message names the place to edit.
void SceneBuilder::failIn(const std::string& file, const std::string& where, const std::string& msg) const {
    throw SceneError(file + ": " + (where.empty() ? "" : where + ": ") + msg);
}

// Collects templates into library_, going depth first through the includes. "owner" is the
// document that "doc" belongs to, since the library stores pointers into it rather than copies.
// Libraries that include each other in a circle end at the depth limit.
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
            // A later entry of the same name replaces the earlier one. Includes were loaded above,
            // so a file's own "Door" wins over a "Door" from a library it includes.
            library_->templates[k] = {&v, from};
        }
        // Keeps the document alive for as long as the library, because the entries just stored
        // point into it.
        library_->documents.push_back(owner);
    }
}

// Reads and expands the file without creating any game object. Repeated calls return at once, so a
// caller may parse ahead and construct() can still call it.
void SceneBuilder::parse() {
    if (parsed_) return;
    try {
        doc_ = std::make_shared<json>(readSceneData(file_, fileLabel_));
        json& doc = *doc_;
        if (!doc.is_object()) fail("", "expected an object with \"objects\"");
        for (auto& [k, v] : doc.items())
            if (k != "objects" && k != "templates" && k != "include") fail("", "unknown key \"" + k + "\"");
        // Must come before the objects, whose expansion looks templates up in the library.
        loadLibrary(doc, doc_, fileLabel_, 0);
        if (!doc.contains("objects") || !doc["objects"].is_array()) fail("", "\"objects\" must be an array");
        addObjects(doc["objects"], fileLabel_, objects_, "", 0);
    } catch (const json::exception& e) {
        // Every shape is checked above; this stays as the last guard so that data the checks
        // missed still gives a load error instead of ending the program.
        fail("", std::string("unexpected data: ") + e.what());
    }
    // The objects have been moved out into objects_; what stays is held by the library when
    // the file has templates of its own.
    doc_.reset();
    parsed_ = true;
}

// Expands the entries of "list" into "out" in file order, moving them from the list, which is used
// up afterwards. Objects from an included file land at the place of the include and keep
// parentPath, so the split does not show in object paths.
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
            // An entry with "include" and further keys does not get here; expand() rejects it, as
            // "include" is not an object key.
            if (!o["include"].is_string()) throw SceneError(from + ": an object include must name a file");
            std::string name = o["include"].get<std::string>();
            auto partDoc = std::make_shared<json>(readSceneData(dataFile(rt_.config().dataDir, name, from + ": include"), name));
            json& part = *partDoc;
            if (part.is_object()) {
                for (auto& [k, v] : part.items())
                    if (k != "objects" && k != "templates" && k != "include")
                        throw SceneError(name + ": unknown key \"" + k + "\"");
                // Templates of the part go into the same shared library, so objects expanded after
                // this point can use them too, including those of the file that includes the part.
                loadLibrary(part, partDoc, name, 1);
                if (!part.contains("objects") || !part["objects"].is_array())
                    throw SceneError(name + ": \"objects\" must be an array");
                addObjects(part["objects"], name, out, parentPath, depth + 1);
            } else if (part.is_array()) {
                addObjects(part, name, out, parentPath, depth + 1);
            } else {
                throw SceneError(name + ": expected an array of objects or {\"objects\": [...]}");
            }
            continue;
        }
        out.push_back(expand(std::move(o), from, parentPath, depth));
    }
}

// Takes the object by value: scene objects are moved through, so each is copied at most
// once (templates are copied from the library for every instance).
json SceneBuilder::expand(json obj, const std::string& from, const std::string& parentPath, int depth) {
    // Hides the member of the same name, so that errors name the file this object came from and
    // not the scene being built.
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
        // The template is expanded first, with its own file for messages, and the instance's keys
        // are laid over the result. A copy of the library's tree is passed, so moving children out
        // of it leaves the library as it was.
        json out = expand(*t->tree, t->file, parentPath, depth + 1);
        out[kInstanceRoot] = true;
        // These replace the template's value whole: a "position" on the instance is not added to
        // the one in the template.
        for (const char* k : {"name", "tag", "layer", "active", "position", "rotation", "scale"})
            if (obj.contains(k)) out[k] = obj[k];
        if (obj.contains("components"))
            for (const json& c : obj["components"]) out["components"].push_back(c);
        // Applied after the instance's own components were appended and before its children are,
        // so an override can reach those components but not those children, which can be written
        // out in full where they stand.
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
        // A separate array, since an include entry can turn into several objects or none, and the
        // list being read must not grow meanwhile.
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
    // For "Door/Handle:Light.range" the colon is at 11 and the dot at 17, giving path
    // "Door/Handle", type "Light" (17 - 11 - 1 = 5 characters) and field "range". The dot is
    // searched from the colon on, so child names may contain dots.
    size_t colon = key.find(':');
    size_t dot = key.find('.', colon == std::string::npos ? 0 : colon);
    if (colon == std::string::npos || dot == std::string::npos)
        fail(here, "override \"" + key + "\" must read \"Child/Path:Type.field\"");
    std::string childPath = key.substr(0, colon);
    std::string type = key.substr(colon + 1, dot - colon - 1);
    std::string field = key.substr(dot + 1);
    // An empty child path, as in ":Light.range", leaves the target at the root of the instance.
    json* target = &instance;
    size_t pos = 0;
    while (pos < childPath.size()) {
        size_t slash = childPath.find('/', pos);
        std::string part = childPath.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        pos = slash == std::string::npos ? childPath.size() : slash + 1;
        // Doubled slashes are ignored. An empty part also must not be compared, as it would match
        // a child without a name.
        if (part.empty()) continue;
        json* next = nullptr;
        if (target->contains("children"))  // expanded: an array of objects
            for (json& c : (*target)["children"])
                if (nameOf(c) == part) { next = &c; break; }
        if (!next) fail(here, "override \"" + key + "\": no child \"" + part + "\" in template \"" + tname + "\"");
        target = next;
    }
    // The first component of that type is taken; with several of one type, the later ones cannot
    // be reached by an override.
    json* comp = nullptr;
    if (target->contains("components"))  // expanded: an array
        for (json& c : (*target)["components"])
            if (c.is_object() && nameOf(c, "type") == type) { comp = &c; break; }
    if (!comp) fail(here, "override \"" + key + "\": no " + type + " component there");
    // A missing "fields" is created here as null and becomes an object at the assignment below.
    // Whether the field exists and accepts the value is checked later, in setFields().
    json& fields = (*comp)["fields"];
    if (!fields.is_null() && !fields.is_object())
        fail(here, "override \"" + key + "\": the " + type + " component's \"fields\" must be an object");
    fields[field] = value;
}

// Creates the object and its subtree from expanded data. instanceRoot is where "./" references of
// its components start. Fields are queued instead of set, because the objects they name may not
// exist yet.
GameObject* SceneBuilder::create(const json& obj, GameObject* parent, GameObject* instanceRoot,
                                 const std::string& parentPath) {
    std::string name = "Object";
    if (obj.contains("name")) {
        if (!obj["name"].is_string()) fail(parentPath + "/?", "\"name\" must be a string");
        name = obj["name"].get<std::string>();
    }
    std::string here = parentPath + "/" + name;
    auto* o = new GameObject(rt_, name);
    // Linked to its parent or to newRoots_ before anything below can fail, so discard() finds the
    // half-built object through its root.
    o->parent_ = parent;
    if (parent)
        parent->children_.push_back(o);
    else
        newRoots_.push_back(o);
    // In a plain object House with a template copy Lamp below it, references inside Lamp start at
    // Lamp and the others at House. Without any template the topmost object is the start.
    if (obj.contains(kInstanceRoot) || !instanceRoot) instanceRoot = o;

    // The keys read here hold plain values and no references, so the context handed to the codecs
    // resolves nothing.
    struct Dummy : LoadContext {
        GameObject* resolveObject(const std::string&) override { return nullptr; }
        Component* resolveComponent(const std::string&, const TypeInfo&) override { return nullptr; }
        std::shared_ptr<const Prefab> resolvePrefab(const std::string&) override { return nullptr; }
        void checkAsset(std::string_view, const std::string&) override {}
    } plain;
    // A missing key leaves the member at its default. The member's type picks the codec, and a
    // codec's error gains the file, object path and key here.
    auto read = [&](const char* key, auto& into) {
        if (!obj.contains(key)) return;
        try {
            Codec<std::decay_t<decltype(into)>>::read(into, obj[key], plain);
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
        const json& comps = obj["components"];
        if (!comps.is_array()) fail(here, "\"components\" must be an array");
        for (const json& c : comps) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                fail(here, "a component must be {\"type\": NAME, \"fields\": {...}}");
            std::string tname = c["type"].get<std::string>();
            for (auto& [k, v] : c.items())
                if (k != "type" && k != "fields" && k != "enabled") fail(here, tname + ": unknown key \"" + k + "\"");
            const TypeInfo* t = TypeRegistry::instance().find(tname);
            if (!t) fail(here, "unknown component type \"" + tname + "\"");
            if (!t->create) fail(here, "component type \"" + tname + "\" cannot be placed in a scene");
            o->components_.push_back(t->create());
            Component* comp = o->components_.back().get();
            comp->object_ = o;
            rt_.componentAdded(comp);
            if (c.contains("enabled")) {
                if (!c["enabled"].is_boolean()) fail(here, tname + ": \"enabled\" must be true or false");
                comp->enabled_ = c["enabled"].get<bool>();
            }
            if (c.contains("fields")) {
                if (!c["fields"].is_object()) fail(here, tname + ": \"fields\" must be an object");
                // Points into the JSON tree instead of copying, so the tree must stay alive and
                // unchanged until setFields() has run.
                pending_.push_back({comp, &c["fields"], instanceRoot, here});
            }
        }
    }
    if (obj.contains("children"))
        for (const json& ch : obj["children"]) create(ch, o, instanceRoot, here);
    return o;
}

// Second pass, run once the whole tree exists. Each setter receives this builder as its context
// and calls back into the resolve functions below to turn names into pointers.
void SceneBuilder::setFields() {
    for (const Pending& p : pending_) {
        // Must be set before the setters run, since resolveObject() starts "./" paths from it.
        currentRoot_ = p.instanceRoot;
        const TypeInfo& t = p.component->type();
        for (auto& [key, value] : p.fields->items()) {
            const FieldInfo* f = t.field(key);
            if (!f) fail(p.objectPath, t.name + "." + key + ": unknown field");
            try {
                f->set(p.component, value, *this);
                // Out of range is allowed (a designer may try an extreme) but said.
                if (std::string why = rangeProblem(*f, value); !why.empty())
                    rt_.log().Log(fileLabel_ + ": " + p.objectPath + ": " + t.name + "." + key + ": " + why);
            } catch (const FieldError& e) {
                // The codec knows only what is wrong with the value; file, object path, type and
                // field are added here.
                fail(p.objectPath, t.name + "." + key + e.where + ": " + e.what());
            } catch (const SceneError&) {
                throw;  // from a template the field names, already placed
            } catch (const std::exception& e) {
                fail(p.objectPath, t.name + "." + key + ": " + e.what());
            }
        }
    }
    pending_.clear();
}

void SceneBuilder::construct() {
    // Done before the build flag is raised, so a file that cannot be read leaves the runtime
    // untouched.
    parse();
    // The old value is put back rather than false, so a build started inside another one does not
    // end the outer build's state.
    bool wasBuilding = rt_.inBuild_;
    rt_.inBuild_ = true;
    try {
        for (const json& o : objects_) create(o, nullptr, nullptr, "");
        setFields();
    } catch (...) {
        rt_.inBuild_ = wasBuilding;
        discard();
        throw;
    }
    rt_.inBuild_ = wasBuilding;
}

// Drops what was built and not handed over. pending_ is cleared too, as its entries point to
// components that are now deleted. With nothing built it does nothing.
void SceneBuilder::discard() {
    for (GameObject* r : newRoots_) rt_.deleteTree(r);
    newRoots_.clear();
    pending_.clear();
}

// Hands the built roots to the runtime. They are all registered and their active state is settled
// before the first creation moment runs, so startup code can find any object of the scene.
void SceneBuilder::commit() {
    std::vector<Component*> comps;
    for (GameObject* r : newRoots_) {
        rt_.roots_.push_back(r);
        r->refreshActive(true);
        rt_.collect(r, comps, true);
    }
    // From here the runtime owns the objects; clearing the list keeps discard() from deleting them
    // if activation throws.
    newRoots_.clear();
    // Creation moments in execution order, scene order within a type's order.
    std::stable_sort(comps.begin(), comps.end(), [](Component* a, Component* b) {
        return a->type().executionOrder < b->type().executionOrder;
    });
    rt_.activateBatch(comps);
}

// Builds one copy of a prefab and activates it before returning. Position and rotation replace
// those stored in the template root, while its scale is kept.
GameObject* SceneBuilder::instantiate(const Prefab& prefab, GameObject* parent, Vec3 position, Quat rotation) {
    spawning_ = true;
    // Spawning only reads the library (templates naming templates), never adds to it.
    if (prefab.library()) library_ = std::const_pointer_cast<TemplateLibrary>(prefab.library());
    bool wasBuilding = rt_.inBuild_;
    rt_.inBuild_ = true;
    GameObject* o = nullptr;
    try {
        // A copy, since the prefab is shared and the root mark has to be added. It must live until
        // setFields() is done, because the pending entries point into it.
        json tree = prefab.tree();
        tree[kInstanceRoot] = true;
        // Built as a root even when a parent is given: a failed spawn is then removed by discard()
        // alone, and the parent's child list is not touched until the copy is complete.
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
    // The parent link is in place before the position setters run; a root needs no more than the
    // local values written above.
    if (parent) {
        parent->children_.push_back(o);
        o->transform_.setPosition(position);
        o->transform_.setRotation(rotation);
    } else {
        rt_.roots_.push_back(o);
    }
    // Under an inactive parent the copy starts inactive as well, whatever its own "active" says.
    o->refreshActive(!parent || parent->activeInHierarchy_);
    std::vector<Component*> comps;
    rt_.collect(o, comps, true);
    rt_.activateBatch(comps);
    return o;
}

// ---- references ---------------------------------------------------------------------------

GameObject* SceneBuilder::resolveObject(const std::string& path) {
    // "." is the template root itself and "./Door/Handle" is searched below it.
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
    // For "/House/Lamp" the first part "House" selects the root and "Lamp" is searched below it.
    // If several roots are called House, the next one is tried when the search below the first
    // finds nothing.
    auto search = [&](const std::vector<GameObject*>& roots) -> GameObject* {
        for (GameObject* r : roots) {
            if (r->name != first) continue;
            if (slash == std::string_view::npos) return r;
            if (Transform* t = r->transform().Find(rest.substr(slash + 1))) return &t->gameObject();
        }
        return nullptr;
    };
    // Objects being built come first, so a spawned copy prefers its own tree over a runtime object
    // with the same path.
    if (GameObject* g = search(newRoots_)) return g;
    // While a scene is loading there is no fallback to the runtime, so a reference cannot latch on
    // to an object of a scene that is about to be replaced.
    if (spawning_)
        if (GameObject* g = rt_.FindPath(path)) return g;
    throw FieldError("\"" + path + "\" names no object");
}

// Accepts "/House/Lamp", which takes a component of the field's own type, or "/House/Lamp:Light",
// which names the type. A named type must be the field's type or derive from it, so the result
// fits the field.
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

// Expands a template once per builder and shares the result among the fields that name it. Fields
// inside the template are not resolved here, so a template with a field naming itself does not
// recurse.
std::shared_ptr<const Prefab> SceneBuilder::resolvePrefab(const std::string& name) {
    if (auto it = prefabs_.find(name); it != prefabs_.end()) return it->second;
    const TemplateLibrary::Entry* t = library_->find(name);
    if (!t) throw FieldError("unknown template \"" + name + "\"");
    json tree = expand(*t->tree, t->file, "", 0);
    // The prefab shares the library, so it can outlive this builder and still resolve the
    // templates its own fields name when it is spawned.
    auto p = std::make_shared<const Prefab>(name, std::move(tree), file_.string(), library_);
    prefabs_[name] = p;
    return p;
}

// Checks the name while loading, so that a misspelt asset is reported with its object and field
// through the handler in setFields().
void SceneBuilder::checkAsset(std::string_view kind, const std::string& name) {
    if (!rt_.assets().known(kind, name))
        throw FieldError("no " + std::string(kind) + " asset named \"" + name + "\"");
}

}  // namespace scope
