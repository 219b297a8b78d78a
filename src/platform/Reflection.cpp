/*
 * Moves values between scene data and described fields, and looks up fields, operations and types
 * by name. A read goes from readFields to the matching field's own reader, which for built-in
 * values ends in the integer, float and colour readers below. Those throw FieldError with only a
 * message, and readFields adds the place as the error passes outwards. The readers accept either a
 * json tree or a SceneValue, mostly through one shared template, so both forms obey the same rules
 * and give the same messages.
 */
#include "platform/Reflection.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Codecs.h"
#include "platform/GameObject.h"

namespace scope {

const FieldInfo* findField(const std::vector<FieldInfo>& fields, std::string_view name) {
    for (const FieldInfo& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

// Visits the keys present in the data, so a field the data leaves out keeps its current value.
// Nothing is rolled back: when a key fails, fields read before it stay changed.
void readFields(void* self, const std::vector<FieldInfo>& fields, const json& value, LoadContext& ctx) {
    for (auto& [key, v] : value.items()) {
        const FieldInfo* f = findField(fields, key);
        if (!f) throw FieldError("unknown field", "." + key);
        try {
            f->set(self, v, ctx);
        } catch (FieldError& e) {
            // Each level puts its key in front of what the inner levels recorded: an inner
            // "[2].Damage" under the key "Waves" becomes ".Waves[2].Damage". The bare throw then
            // passes on this same object, which is why it is caught by reference.
            e.where = "." + key + e.where;
            throw;
        }
    }
}

void readFields(void* self, const std::vector<FieldInfo>& fields, const SceneValue& value, LoadContext& ctx) {
    for (const SceneValue::Member& m : value.items()) {
        const FieldInfo* f = findField(fields, m.keyView());
        if (!f) throw FieldError("unknown field", "." + m.key());
        try {
            f->read(self, m.val, ctx);
        } catch (FieldError& e) {
            e.where = "." + m.key() + e.where;
            throw;
        }
    }
}

namespace {
std::string number(double v) {
    json j = v;
    // Whole values print without a fraction, so 12.0 reads "12". The size limit keeps the cast
    // within int64_t and leaves infinities to the plain form.
    if (v == std::floor(v) && std::fabs(v) < 1e15) j = static_cast<int64_t>(v);
    return j.dump();
}
}  // namespace

// Reports only the first problem and calls itself for nested arrays. With a maximum of 10, [1, [5,
// 12]] gives "[1] [1] 12 is above the maximum 10".
template <class J>
std::string rangeProblemOf(const FieldInfo& f, const J& value) {
    if (!f.min && !f.max) return {};
    if (value.is_array()) {
        size_t i = 0;
        for (const auto& element : value) {
            if (std::string p = rangeProblemOf(f, element); !p.empty()) return "[" + std::to_string(i) + "] " + p;
            ++i;
        }
        return {};
    }
    // A value of another kind has no range to break; the field's reader is what rejects a wrong
    // kind.
    if (!value.is_number()) return {};
    const double v = value.template get<double>();
    const std::string unit = f.unit.empty() ? "" : " " + f.unit;
    if (f.min && v < *f.min) return number(v) + " is below the minimum " + number(*f.min) + unit;
    if (f.max && v > *f.max) return number(v) + " is above the maximum " + number(*f.max) + unit;
    return {};
}

std::string rangeProblem(const FieldInfo& f, const json& value) { return rangeProblemOf(f, value); }
std::string rangeProblem(const FieldInfo& f, const SceneValue& value) { return rangeProblemOf(f, value); }

json writeFields(const void* self, const std::vector<FieldInfo>& fields) {
    json o = json::object();
    for (const FieldInfo& f : fields) o[f.name] = f.get(self);
    return o;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
    // Later entries are the most derived: they win.
    for (auto it = ops.rbegin(); it != ops.rend(); ++it)
        if (it->name == n) return &*it;
    return nullptr;
}

bool TypeInfo::isA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    // Every type counts as a Component, even when its base chain ends without reaching that
    // description.
    return &other == &Component::staticType();
}

TypeRegistry& TypeRegistry::instance() {
    // Built on first use, because SCOPE_REGISTER adds types during static initialisation, whose
    // order across source files is not fixed.
    static TypeRegistry r;
    return r;
}

// Only the same pointer is a duplicate. Two descriptions sharing a name are both kept, and find
// returns the one added first.
void TypeRegistry::add(const TypeInfo* t) {
    if (std::find(types_.begin(), types_.end(), t) == types_.end()) types_.push_back(t);
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    for (const TypeInfo* t : types_)
        if (t->name == name) return t;
    return nullptr;
}

std::string objectPath(const GameObject* o) {
    if (!o) return {};
    std::string p;
    // Walks from the object up to its root, putting each name in front, so a Child under Root
    // gives "/Root/Child".
    for (const GameObject* g = o; g; g = g->parent()) p = "/" + g->name + p;
    return p;
}

std::string componentPath(const Component* c) {
    if (!c) return {};
    return objectPath(&c->gameObject()) + ":" + c->type().name;
}

// ---- codecs ---------------------------------------------------------------------------------

std::string describeJson(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return j.get<bool>() ? "true" : "false";
        case json::value_t::string: {
            std::string s = j.get<std::string>();
            if (s.size() > 40) s = s.substr(0, 40) + "...";
            return "the string \"" + s + "\"";
        }
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "the integer " + j.dump();
        case json::value_t::number_float: return "the number " + j.dump();
        case json::value_t::array: return "an array of " + std::to_string(j.size());
        case json::value_t::object: return "an object";
        default: return "a value of another kind";
    }
}

std::string describeJson(const SceneValue& j) {
    using K = SceneValue::Kind;
    switch (j.kind()) {
        case K::Array: return "an array of " + std::to_string(j.size());
        case K::Object: return "an object";
        default: return describeJson(j.toJson());  // a scalar: cheap to copy
    }
}

// Never returns normally, so callers use it as a guard and carry on below without a return.
void throwExpected(const char* what, const json& j) {
    throw FieldError(std::string("expected ") + what + ", found " + describeJson(j));
}
void throwExpected(const char* what, const SceneValue& j) {
    throw FieldError(std::string("expected ") + what + ", found " + describeJson(j));
}

namespace {
template <class J>
int64_t integerOf(const J& j, int64_t min, int64_t max) {
    if (!j.is_number_integer()) throwExpected("an integer", j);
    // The library keeps every non-negative integer unsigned: compare it as such, so that
    // values above INT64_MAX are not wrapped to negative ones.
    bool inRange = j.is_number_unsigned()
                       ? j.template get<uint64_t>() <= static_cast<uint64_t>(std::max<int64_t>(max, 0)) && max >= 0
                       : j.template get<int64_t>() >= min && j.template get<int64_t>() <= max;
    if (!inRange)
        throw FieldError("integer " + j.dump() + " is out of range (" + std::to_string(min) + " to " +
                         std::to_string(max) + ")");
    return j.template get<int64_t>();
}

template <class J>
float floatOf(const J& j) {
    if (!j.is_number()) throwExpected("a number", j);
    double d = j.template get<double>();
    // Written as a negated "within limits" so that NaN, which fails every comparison, is refused
    // too. The check must come before the cast, which is undefined for doubles beyond float's
    // range.
    if (!(std::fabs(d) <= std::numeric_limits<float>::max())) throw FieldError("number " + j.dump() + " is out of range");
    return static_cast<float>(d);
}

// Takes minN to n numbers and writes only as many as the array holds, so the caller's defaults
// stay in the remaining places.
template <class J>
void floatsOf(float* out, size_t n, size_t minN, const J& j, const char* what) {
    if (!j.is_array() || j.size() < minN || j.size() > n) throwExpected(what, j);
    size_t i = 0;
    for (const auto& element : j) {
        // Checked here as well as in floatOf so that the message describes the whole expected
        // array, not a single number.
        if (!element.is_number()) throwExpected(what, j);
        out[i++] = floatOf(element);
    }
}

template <class J>
void colourOf(Color& v, const J& j) {
    if (j.is_string()) {
        std::string s = j.template get<std::string>();
        // Turns the two hex digits at a position into 0 to 1. It must run only after the check
        // below, since std::stoi throws its own exceptions on text that is not a number.
        auto hex = [&](size_t at) -> float {
            int x = std::stoi(s.substr(at, 2), nullptr, 16);
            return static_cast<float>(x) / 255.0f;
        };
        // The length is tested first, so s[0] is never read from an empty string. "#ff8000" passes
        // and becomes about (1, 0.502, 0), with alpha 1 because no fourth pair is given.
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                  std::all_of(s.begin() + 1, s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
        if (!ok) throwExpected("a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]", j);
        v = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
        return;
    }
    // Alpha starts at 1 for arrays of three. Components are not clamped, and the target colour
    // changes only once the whole array has been read.
    float c[4] = {1, 1, 1, 1};
    floatsOf(c, 4, 3, j, "a colour [r, g, b] or [r, g, b, a]");
    v = {c[0], c[1], c[2], c[3]};
}
}  // namespace

// The templates are private to this source file; these overloads offer them for the two value
// types that scene data comes in.
int64_t readInteger(const json& j, int64_t min, int64_t max) { return integerOf(j, min, max); }
int64_t readInteger(const SceneValue& j, int64_t min, int64_t max) { return integerOf(j, min, max); }
float readFloat(const json& j) { return floatOf(j); }
float readFloat(const SceneValue& j) { return floatOf(j); }
void readFloats(float* out, size_t n, size_t minN, const json& j, const char* what) { floatsOf(out, n, minN, j, what); }
void readFloats(float* out, size_t n, size_t minN, const SceneValue& j, const char* what) {
    floatsOf(out, n, minN, j, what);
}
void Codec<Color>::read(Color& v, const json& j, LoadContext&) { colourOf(v, j); }
void Codec<Color>::read(Color& v, const SceneValue& j, LoadContext&) { colourOf(v, j); }

}  // namespace scope
