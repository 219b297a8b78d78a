/*
 * Turns the paths written in scripts into live objects and field values. A path starts at a root
 * object or at the first carrier of a type, then may hop through fields that hold the path of
 * another object. Each hop reads its field with the same reader that print and expect-field use.
 * PathMalformed marks broken syntax such as a missing bracket and PathError a lookup that finds
 * nothing, a difference on which waiting commands rely. LiveLoadContext does the matching lookups
 * when a script sets a field, and reports through FieldError.
 */
#include "app/script/ScriptPath.h"

#include <charconv>
#include <string_view>

namespace scope {

namespace {

// Prefers an active object and falls back to inactive ones only when there is none, so $Type can
// also reach a hidden panel.
GameObject* firstWithType(Runtime& rt, const TypeInfo& type) {
    if (Component* c = rt.FindObjectOfType(type, false)) return &c->gameObject();
    if (Component* c = rt.FindObjectOfType(type, true)) return &c->gameObject();
    return nullptr;
}

const TypeInfo& typeNamed(const std::string& name, const std::string& path) {
    const TypeInfo* t = TypeRegistry::instance().find(name);
    if (!t) throw PathError("\"" + path + "\": unknown type \"" + name + "\"");
    return *t;
}

// "12" as an array index; -1 when it is not plain digits or too large for one.
int parseIndex(std::string_view digits) {
    int v = -1;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // from_chars would read "-0" as 0, hence the test for a minus sign. Comparing end refuses
    // trailing text such as "3x".
    if (digits.empty() || digits[0] == '-' || ec != std::errc() || end != digits.data() + digits.size()) return -1;
    return v;
}

// Splits "name[3]" into name and index (-1 when absent).
std::pair<std::string, int> splitIndex(const std::string& s, const std::string& path) {
    size_t b = s.find('[');
    if (b == std::string::npos) return {s, -1};
    if (s.back() != ']') throw PathMalformed("\"" + path + "\": malformed index in \"" + s + "\"");
    // Takes everything between the first '[' and the final ']', so only one index fits here:
    // a[1][2] leaves "1][2", which is refused.
    int index = parseIndex(s.substr(b + 1, s.size() - b - 2));
    if (index < 0) throw PathMalformed("\"" + path + "\": malformed index in \"" + s + "\"");
    return {s.substr(0, b), index};
}

// rest comes without its leading slash. An empty rest returns the object itself, so a trailing
// slash does no harm.
GameObject* childSteps(GameObject* o, const std::string& rest, const std::string& path) {
    if (rest.empty()) return o;
    Transform* t = o->transform().Find(rest);
    if (!t) throw PathError("\"" + path + "\": \"" + objectPath(o) + "\" has no child \"" + rest + "\"");
    return &t->gameObject();
}

}  // namespace

// Never returns null, as each lookup that finds nothing throws. For "$Shop:Panel.items[1]/Buy" it
// takes the first object carrying Shop, reads items from its Panel, finds the object named by
// entry 1 and steps down to its child Buy.
GameObject* resolveScriptPath(Runtime& rt, const std::string& path) {
    if (path.empty()) throw PathError("empty path");
    size_t pos = 0;
    // Start: "/Root/..." up to the first ':' or "$Type".
    auto nextStop = [&](size_t from) {
        size_t c = path.find(':', from);
        return c == std::string::npos ? path.size() : c;
    };
    GameObject* cur = nullptr;
    if (path[0] == '/') {
        // Slashes belong to the object path here, so only a ':' ends it. After $Type a '/' ends
        // the type name too, and the child steps are handled separately.
        size_t end = nextStop(0);
        std::string p = path.substr(0, end);
        cur = rt.FindPath(p);
        if (!cur) throw PathError("\"" + p + "\" names no object");
        pos = end;
    } else if (path[0] == '$') {
        size_t end = path.find_first_of(":/", 1);
        if (end == std::string::npos) end = path.size();
        std::string tname = path.substr(1, end - 1);
        cur = firstWithType(rt, typeNamed(tname, path));
        if (!cur) throw PathError("\"" + path + "\": no object carries " + tname);
        pos = end;
        if (pos < path.size() && path[pos] == '/') {
            size_t stop = nextStop(pos);
            cur = childSteps(cur, path.substr(pos + 1, stop - pos - 1), path);
            pos = stop;
        }
    } else {
        throw PathMalformed("path \"" + path + "\" must start with \"/\" or \"$\"");
    }
    // At the top of each pass pos stands on a ':', because every part above and below stops at one
    // or at the end of the path.
    while (pos < path.size()) {
        // ":Type.field[i]" then optional "/Child/Steps"
        size_t dot = path.find('.', pos);
        if (path[pos] != ':' || dot == std::string::npos)
            throw PathMalformed("\"" + path + "\": expected \":Type.field\" at \"" + path.substr(pos) + "\"");
        std::string tname = path.substr(pos + 1, dot - pos - 1);
        size_t end = path.find_first_of(":/", dot);
        if (end == std::string::npos) end = path.size();
        // Only the index is split off. The field may still hold inner steps: for a.b[2],
        // readScriptField reads a.b and entry 2 is picked here.
        auto [field, index] = splitIndex(path.substr(dot + 1, end - dot - 1), path);
        json v = readScriptField(cur, tname + "." + field);
        if (index >= 0) {
            if (!v.is_array() || index >= static_cast<int>(v.size()))
                throw PathError("\"" + path + "\": " + tname + "." + field + " has no entry [" + std::to_string(index) + "]");
            v = v[index];
        }
        if (!v.is_string() || v.get<std::string>().empty())
            throw PathError("\"" + path + "\": " + tname + "." + field + " does not name an object (" + v.dump() + ")");
        std::string target = v.get<std::string>();
        // A reference to a component is written as the object's path, ':' and the type. Cutting at
        // the last ':' turns "/UI/Shop:Button" into "/UI/Shop".
        size_t colon = target.rfind(':');
        cur = rt.FindPath(colon == std::string::npos ? target : target.substr(0, colon));
        if (!cur) throw PathError("\"" + path + "\": " + target + " is gone");
        pos = end;
        if (pos < path.size() && path[pos] == '/') {
            size_t stop = nextStop(pos);
            cur = childSteps(cur, path.substr(pos + 1, stop - pos - 1), path);
            pos = stop;
        }
    }
    return cur;
}

json readScriptField(GameObject* o, const std::string& spec, Component** componentOut) {
    size_t dot = spec.find('.');
    if (dot == std::string::npos) throw PathMalformed("\"" + spec + "\" must read TYPE.FIELD");
    std::string tname = spec.substr(0, dot);
    const TypeInfo& t = typeNamed(tname, spec);
    Component* c = o->GetComponent(t);
    if (!c) throw PathError(objectPath(o) + " has no " + tname);
    // Set before the field is read, so the caller has the component even if a later step throws.
    if (componentOut) *componentOut = c;
    // Steps: field, [i], .inner ...
    std::string rest = spec.substr(dot + 1);
    size_t i = 0;
    auto readName = [&]() {
        size_t s = i;
        while (i < rest.size() && rest[i] != '.' && rest[i] != '[') ++i;
        return rest.substr(s, i - s);
    };
    std::string first = readName();
    // Looked up on the type the spec names, so a field that only a derived type has must be read
    // under that type's name.
    const FieldInfo* f = t.field(first);
    if (!f) throw PathError(tname + " has no field \"" + first + "\"");
    json v = f->get(c);
    // Each pass narrows v by one step. For items[2].price, v is first the whole array, then its
    // entry 2, then that entry's price.
    while (i < rest.size()) {
        if (rest[i] == '[') {
            size_t close = rest.find(']', i);
            if (close == std::string::npos) throw PathMalformed("\"" + spec + "\": malformed index");
            std::string digits = rest.substr(i + 1, close - i - 1);
            int idx = parseIndex(digits);
            if (idx < 0) throw PathMalformed("\"" + spec + "\": malformed index [" + digits + "]");
            if (!v.is_array() || idx >= static_cast<int>(v.size()))
                throw PathError("\"" + spec + "\": no entry [" + digits + "]");
            v = v[idx];
            i = close + 1;
        } else if (rest[i] == '.') {
            ++i;
            std::string name = readName();
            if (!v.is_object() || !v.contains(name)) throw PathError("\"" + spec + "\": no field \"" + name + "\"");
            v = v[name];
        } else {
            // Reached when something other than '[' or '.' follows a closing bracket, as in
            // items[2]x.
            throw PathMalformed("\"" + spec + "\": malformed field path");
        }
    }
    return v;
}

GameObject* LiveLoadContext::resolveObject(const std::string& path) {
    if (GameObject* o = rt_.FindPath(path)) return o;
    throw FieldError("\"" + path + "\" names no object");
}

// Accepts a bare object path, or one with ":Type" to choose the component. The named type must be
// the field's type or derive from it, so a field never receives a component of an unrelated type.
Component* LiveLoadContext::resolveComponent(const std::string& path, const TypeInfo& type) {
    size_t colon = path.rfind(':');
    GameObject* o = resolveObject(colon == std::string::npos ? path : path.substr(0, colon));
    const TypeInfo* want = &type;
    if (colon != std::string::npos) {
        want = TypeRegistry::instance().find(path.substr(colon + 1));
        if (!want || !want->isA(type)) throw FieldError("\"" + path + "\" is not a " + type.name);
    }
    if (Component* c = o->GetComponent(*want)) return c;
    throw FieldError("\"" + path + "\" has no " + want->name);
}

std::shared_ptr<const Prefab> LiveLoadContext::resolvePrefab(const std::string& name) {
    throw FieldError("templates cannot be set from a script (\"" + name + "\")");
}

void LiveLoadContext::checkAsset(std::string_view kind, const std::string& name) {
    if (!rt_.assets().known(kind, name)) throw FieldError("no " + std::string(kind) + " asset named \"" + name + "\"");
}

// Walks up through the parents, putting each name in front: Buy below Panel below UI gives
// "/UI/Panel/Buy". The leading slash makes the result a valid start for resolveScriptPath.
std::string scriptPathOf(const GameObject& o) {
    std::string path;
    for (const GameObject* g = &o; g; g = g->parent()) path = "/" + g->name + path;
    return path;
}

}  // namespace scope
