/*
 * Picks, at compile time and from a field's C++ type, the code that converts it to and from scene
 * data. Each specialisation of Codec pairs a read, which checks the kind of value before taking it
 * and throws on a misfit, with a write that returns json. Vectors and records hand their parts on
 * to the codecs of the parts' types, so nested data needs no code of its own. References to
 * objects, components, assets and prefabs go through the LoadContext, which the plain value codecs
 * ignore.
 */
#pragma once
// How each field type is read from and written to scene data.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/FieldTypes.h"
#include "platform/GameObject.h"
#include "platform/Prefab.h"
#include "platform/Reflection.h"
#include "platform/SceneValue.h"

namespace scope {

// Every reader takes scene data either as the general JSON library's value or as a SceneValue
// read from a scene file (J below), with the same checks and the same messages.
std::string describeJson(const json& j);  // "a string \"abc\"", "an array of 2", ...
std::string describeJson(const SceneValue& j);
// Being [[noreturn]], it lets a codec state its type check as a single line: the get after it runs
// only for a value of the right kind.
[[noreturn]] void throwExpected(const char* what, const json& j);
[[noreturn]] void throwExpected(const char* what, const SceneValue& j);
// Numbers from scene data, range-checked so that no conversion is out of range; throw
// FieldError naming the value.
int64_t readInteger(const json& j, int64_t min, int64_t max);
int64_t readInteger(const SceneValue& j, int64_t min, int64_t max);
float readFloat(const json& j);
float readFloat(const SceneValue& j);

template <>
struct Codec<int> {
    template <class J>
    static void read(int& v, const J& j, LoadContext&) {
        // readInteger has already held the value within int's limits, so the cast is exact.
        v = static_cast<int>(readInteger(j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    static json write(int v) { return v; }
};

template <>
struct Codec<int64_t> {
    template <class J>
    static void read(int64_t& v, const J& j, LoadContext&) {
        v = readInteger(j, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    }
    static json write(int64_t v) { return v; }
};

template <>
struct Codec<float> {
    template <class J>
    static void read(float& v, const J& j, LoadContext&) {
        v = readFloat(j);
    }
    // The float widens to double inside json, so 0.1f is stored as about 0.100000001; it narrows
    // back to the same float.
    static json write(float v) { return v; }
};

template <>
struct Codec<double> {
    template <class J>
    static void read(double& v, const J& j, LoadContext&) {
        if (!j.is_number()) throwExpected("a number", j);
        // The template keyword is needed because J is a template parameter; without it the < after
        // get would parse as less-than.
        v = j.template get<double>();
    }
    static json write(double v) { return v; }
};

template <>
struct Codec<bool> {
    template <class J>
    static void read(bool& v, const J& j, LoadContext&) {
        // Only a real boolean passes: 0, 1 and "true" are refused.
        if (!j.is_boolean()) throwExpected("true or false", j);
        v = j.template get<bool>();
    }
    static json write(bool v) { return v; }
};

template <>
struct Codec<std::string> {
    template <class J>
    static void read(std::string& v, const J& j, LoadContext&) {
        if (!j.is_string()) throwExpected("a string", j);
        v = j.template get<std::string>();
    }
    static json write(const std::string& v) { return v; }
};

// out must have room for n floats. The vector and rotation codecs pass the same number for n and
// minN, as none of their components is optional.
void readFloats(float* out, size_t n, size_t minN, const json& j, const char* what);
void readFloats(float* out, size_t n, size_t minN, const SceneValue& j, const char* what);

template <>
struct Codec<Vec3> {
    // Passing &v.x with a count of 3 relies on x, y and z being adjacent floats in that order, so
    // Vec3's layout must not be rearranged. Vec2 relies on the same for x and y.
    template <class J>
    static void read(Vec3& v, const J& j, LoadContext&) { readFloats(&v.x, 3, 3, j, "[x, y, z]"); }
    static json write(Vec3 v) { return json::array({v.x, v.y, v.z}); }
};

template <>
struct Codec<Vec2> {
    template <class J>
    static void read(Vec2& v, const J& j, LoadContext&) { readFloats(&v.x, 2, 2, j, "[x, y]"); }
    static json write(Vec2 v) { return json::array({v.x, v.y}); }
};

// Rotations are written as Euler angles in degrees.
template <>
struct Codec<Quat> {
    template <class J>
    static void read(Quat& v, const J& j, LoadContext&) {
        // The angles are read into a temporary, so v changes only once all three have been
        // accepted.
        Vec3 e;
        readFloats(&e.x, 3, 3, j, "Euler angles [x, y, z] in degrees");
        v = Quat::euler(e);
    }
    static json write(Quat q) {
        // Several Euler triples describe one rotation, so the angles written can differ from those
        // once read, although they mean the same turn.
        Vec3 e = q.eulerAngles();
        return json::array({e.x, e.y, e.z});
    }
};

// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct Codec<Color> {
    static void read(Color& v, const json& j, LoadContext&);
    static void read(Color& v, const SceneValue& j, LoadContext&);
    static json write(Color c) { return json::array({c.r, c.g, c.b, c.a}); }
};

// Serves every enum that has an EnumNames table; the NamedEnum constraint keeps other types away
// from it.
template <NamedEnum E>
struct Codec<E> {
    template <class J>
    static void read(E& v, const J& j, LoadContext&) {
        if (!j.is_string()) throwExpected("a name", j);
        auto s = j.template get<std::string>();
        // Names must match exactly, including case. The list of options is built only after the
        // search has failed, so a good name costs no more than the scan.
        for (auto& [n, e] : EnumNames<E>::names)
            if (n == s) { v = e; return; }
        std::string options;
        for (auto& [n, e] : EnumNames<E>::names) options += (options.empty() ? "" : ", ") + std::string(n);
        throw FieldError("unknown name \"" + s + "\" (expected one of: " + options + ")");
    }
    static json write(E v) {
        // If two names share a value, the one earlier in the table is written. A value without a
        // name falls through to its number.
        for (auto& [n, e] : EnumNames<E>::names)
            if (e == v) return std::string(n);
        return static_cast<int>(v);
    }
};

template <>
struct Codec<Ref<GameObject>> {
    template <class J>
    static void read(Ref<GameObject>& v, const J& j, LoadContext& ctx) {
        // Null is a valid value that means no object, so it clears the reference rather than
        // leaving the old one in place.
        if (j.is_null()) { v = nullptr; return; }
        if (!j.is_string()) throwExpected("an object path or null", j);
        v = ctx.resolveObject(j.template get<std::string>());
    }
    static json write(const Ref<GameObject>& v) { return v ? json(objectPath(v.get())) : json(nullptr); }
};

template <class T>
    requires std::is_base_of_v<Component, T>
struct Codec<Ref<T>> {
    template <class J>
    static void read(Ref<T>& v, const J& j, LoadContext& ctx) {
        if (j.is_null()) { v = nullptr; return; }
        if (!j.is_string()) throwExpected("a component path or null", j);
        // resolveComponent is told which type to find but returns a plain Component, so the cast
        // recovers T; a component that is not a T would leave the reference null.
        v = dynamic_cast<T*>(ctx.resolveComponent(j.template get<std::string>(), T::staticType()));
    }
    static json write(const Ref<T>& v) { return v ? json(componentPath(v.get())) : json(nullptr); }
};

template <const char* Kind>
struct Codec<Asset<Kind>> {
    template <class J>
    static void read(Asset<Kind>& v, const J& j, LoadContext& ctx) {
        if (j.is_null()) { v.name.clear(); return; }
        if (!j.is_string()) throwExpected("an asset name or null", j);
        v.name = j.template get<std::string>();
        // An empty name means no asset, just as null does, so there is nothing to check; write
        // turns it into null.
        if (!v.name.empty()) ctx.checkAsset(Kind, v.name);
    }
    static json write(const Asset<Kind>& v) { return v.name.empty() ? json(nullptr) : json(v.name); }
};

template <>
struct Codec<PrefabRef> {
    template <class J>
    static void read(PrefabRef& v, const J& j, LoadContext& ctx) {
        if (j.is_null()) { v.prefab = nullptr; return; }
        if (!j.is_string()) throwExpected("a template name or null", j);
        // The field holds the prefab itself, not its name; write asks the prefab for the name
        // again.
        v.prefab = ctx.resolvePrefab(j.template get<std::string>());
    }
    static json write(const PrefabRef& v) { return v.prefab ? json(v.prefab->name()) : json(nullptr); }
};

template <class T>
struct Codec<std::vector<T>> {
    template <class J>
    static void read(std::vector<T>& v, const J& j, LoadContext& ctx) {
        if (!j.is_array()) throwExpected("an array", j);
        // Elements are read into a new vector that replaces v only at the end, so a bad element
        // leaves v as it was. An empty array gives an empty vector, never the old contents.
        std::vector<T> out(j.size());
        size_t i = 0;
        for (const auto& element : j) {
            try {
                readValue(out[i], element, ctx);
            } catch (FieldError& e) {
                // Each level puts its index in front of what the inner level recorded. In a vector
                // of vectors, a bad first element of the second row is "[0]" inside and becomes
                // "[1][0]" here. The exception is caught by reference and rethrown with a bare
                // throw, so the same object, with its longer path, travels on.
                e.where = "[" + std::to_string(i) + "]" + e.where;
                throw;
            }
            ++i;
        }
        v = std::move(out);
    }
    static json write(const std::vector<T>& v) {
        json a = json::array();
        for (const T& x : v) a.push_back(Codec<T>::write(x));
        return a;
    }
};

template <DescribedRecord R>
struct Codec<R> {
    template <class J>
    static void read(R& v, const J& j, LoadContext& ctx) {
        if (!j.is_object()) throwExpected("an object of fields", j);
        // recordFields<R>() describes the members, and readFields fills them in through the
        // record's address, so a struct only has to be described to become readable, alone or as a
        // vector's element.
        readFields(&v, recordFields<R>(), j, ctx);
    }
    static json write(const R& v) { return writeFields(&v, recordFields<R>()); }
};

}  // namespace scope
