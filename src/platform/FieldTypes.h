/*
 * Maps C++ field types to readable text at compile time, through specialisations of FieldType.
 * Plain types get fixed text, while enums, references, assets, arrays and records build theirs on
 * request. Arrays and records ask their element or field types in turn, so nested types spell
 * themselves out.
 */
#pragma once
// The names of field types as the field reference and `--list-types` show them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Prefab.h"
#include "platform/Reflection.h"

namespace scope {

// The expansion ends without a semicolon, so each use supplies the one that closes the struct.
#define SCOPE_FIELD_TYPE(V, text) \
    template <>                   \
    struct FieldType<V> {         \
        static std::string name() { return text; } \
    }
SCOPE_FIELD_TYPE(int, "integer");
SCOPE_FIELD_TYPE(int64_t, "integer");
SCOPE_FIELD_TYPE(float, "number");
SCOPE_FIELD_TYPE(double, "number");
SCOPE_FIELD_TYPE(bool, "bool");
SCOPE_FIELD_TYPE(std::string, "string");
SCOPE_FIELD_TYPE(Vec3, "[x, y, z]");
SCOPE_FIELD_TYPE(Vec2, "[x, y]");
SCOPE_FIELD_TYPE(Quat, "Euler angles [x, y, z]");
SCOPE_FIELD_TYPE(Color, "colour");
SCOPE_FIELD_TYPE(Ref<GameObject>, "object path");
SCOPE_FIELD_TYPE(PrefabRef, "template name");
#undef SCOPE_FIELD_TYPE

template <NamedEnum E>
struct FieldType<E> {
    static std::string name() {
        std::string s = "one of ";
        bool first = true;
        // With names A and B this gives "one of A|B"; the separator goes before every name but the
        // first.
        for (auto& [n, e] : EnumNames<E>::names) {
            s += (first ? "" : "|") + std::string(n);
            first = false;
        }
        return s;
    }
};

template <class T>
    requires std::is_base_of_v<Component, T>
struct FieldType<Ref<T>> {
    // Matches component references only; Ref<GameObject> has its own entry above.
    static std::string name() { return T::staticType().name + " path"; }
};

template <const char* Kind>
struct FieldType<Asset<Kind>> {
    static std::string name() { return std::string(Kind) + " asset"; }
};

template <class T>
struct FieldType<std::vector<T>> {
    // A vector of vectors of int reads "array of array of integer".
    static std::string name() { return "array of " + FieldType<T>::name(); }
};

template <DescribedRecord R>
struct FieldType<R> {
    static std::string name() {
        std::string s = "record {";
        bool first = true;
        // Fields x (float) and on (bool) give "record {x: number, on: bool}".
        for (const FieldInfo& f : recordFields<R>()) {
            s += (first ? "" : ", ") + f.name + ": " + f.typeName();
            first = false;
        }
        return s + "}";
    }
};

}  // namespace scope
