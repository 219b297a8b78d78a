#pragma once
// Type descriptions for components: the scene-set fields a type reads from scene data and the
// operations buttons, sliders and scripts may call by name. A type writes them once, in its
// static describe(TypeBuilder<T>&).
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/SceneValue.h"

namespace scope {

using json = nlohmann::json;
class Component;
class GameObject;
struct TypeInfo;
class Prefab;
namespace detail {
template <class T>
TypeInfo buildType(const char* name);
}

// A field value that cannot be taken; `where` grows as the error travels outwards
// ("[2].Damage" and so on) so the final message names the exact place.
struct FieldError : std::runtime_error {
    std::string where;
    FieldError(std::string msg, std::string where_ = {})
        : std::runtime_error(std::move(msg)), where(std::move(where_)) {}
};

// What a field reader may ask of the scene being loaded.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // Object path: "/Root/Child" from the scene root, "./Child" or "." from the root of the
    // template instance being built. Throws FieldError when it names nothing.
    virtual GameObject* resolveObject(const std::string& path) = 0;
    virtual Component* resolveComponent(const std::string& path, const TypeInfo& type) = 0;
    virtual std::shared_ptr<const Prefab> resolvePrefab(const std::string& name) = 0;
    virtual void checkAsset(std::string_view kind, const std::string& name) = 0;
};

// Text form of a reference, for scripts and tools.
std::string objectPath(const GameObject* o);
std::string componentPath(const Component* c);

// ---- enums by name -------------------------------------------------------------------
template <class E>
struct EnumNames;  // specialise with SCOPE_ENUM_NAMES

#define SCOPE_ENUM_NAMES(E, ...)                                                 \
    template <>                                                                  \
    struct scope::EnumNames<E> {                                                 \
        static constexpr std::pair<std::string_view, E> names[] = {__VA_ARGS__}; \
    }

template <class T>
concept NamedEnum = std::is_enum_v<T> && requires { EnumNames<T>::names; };

// ---- assets ----------------------------------------------------------------------------
// A named asset of a kind ("audio", "sprite", "mesh", "font"); the renderer and the audio
// back end resolve the names. Kept as a name so scenes stay data.
template <const char* Kind>
struct Asset {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const Asset&) const = default;
};
inline constexpr char kAudioKind[] = "audio";
inline constexpr char kSpriteKind[] = "sprite";
inline constexpr char kMeshKind[] = "mesh";
using AudioClipRef = Asset<kAudioKind>;
using SpriteRef = Asset<kSpriteKind>;
using MeshRef = Asset<kMeshKind>;

// ---- fields ---------------------------------------------------------------------------
struct FieldInfo {
    std::string name;
    std::function<void(void* self, const json& value, LoadContext& ctx)> set;
    // The same from a value of a scene file as it was read (no tree is built for those).
    std::function<void(void* self, const SceneValue& value, LoadContext& ctx)> read;
    std::function<json(const void* self)> get;
    // For people writing scene data: what the value is, in what unit, within what range. The
    // default is what a freshly created component holds.
    // "number", "array of object path", ...; asked when listed, since a field may name the
    // very type being described.
    std::string (*typeName)() = nullptr;
    std::string unit;  // "s", "m", "m/s", "degrees", ...; empty when the value has none
    std::optional<double> min, max;
};

template <class T>
struct Codec;  // static void read(T&, const json&, LoadContext&); static json write(const T&);
// A codec may also read a SceneValue (the built-in ones do, as a template on the value's type);
// one that does not gets the value as a tree.
template <class V>
void readValue(V& v, const json& j, LoadContext& ctx) {
    Codec<V>::read(v, j, ctx);
}
template <class V>
void readValue(V& v, const SceneValue& j, LoadContext& ctx) {
    if constexpr (requires { Codec<V>::read(v, j, ctx); })
        Codec<V>::read(v, j, ctx);
    else
        Codec<V>::read(v, j.toJson(), ctx);
}

// The name scene writers see for a field of type V; Codecs.h names the built-in field types.
template <class V, class = void>
struct FieldType {
    static std::string name() { return "value"; }
};

// A message naming how `value` leaves the field's range ("12 is above the maximum 10"), or
// empty when it keeps to it (or is not a number). Arrays are checked element by element.
std::string rangeProblem(const FieldInfo& f, const json& value);
std::string rangeProblem(const FieldInfo& f, const SceneValue& value);

template <class Owner>
class FieldList {
public:
    explicit FieldList(std::vector<FieldInfo>& out) : fields_(out) {}
    template <class V>
    FieldList& field(std::string name, V Owner::*member) {
        fields_.push_back(FieldInfo{
            std::move(name),
            [member](void* self, const json& v, LoadContext& ctx) {
                readValue(static_cast<Owner*>(self)->*member, v, ctx);
            },
            [member](void* self, const SceneValue& v, LoadContext& ctx) {
                readValue(static_cast<Owner*>(self)->*member, v, ctx);
            },
            [member](const void* self) { return Codec<V>::write(static_cast<const Owner*>(self)->*member); },
            &FieldType<V>::name,
            {},  // unit, range: set by unit(), range() and atLeast() after the field
            {},
            {}});
        return *this;
    }
    // Beside a field: the unit and the range of the field just declared.
    FieldList& unit(std::string u) {
        fields_.back().unit = std::move(u);
        return *this;
    }
    FieldList& range(double lo, double hi) {
        fields_.back().min = lo;
        fields_.back().max = hi;
        return *this;
    }
    FieldList& atLeast(double lo) {
        fields_.back().min = lo;
        return *this;
    }
    std::vector<FieldInfo>& fields() { return fields_; }

protected:
    std::vector<FieldInfo>& fields_;
};

// Plain serialisable records declare `static void describeRecord(RecordBuilder<R>&)`.
template <class R>
class RecordBuilder : public FieldList<R> {
public:
    RecordBuilder() : FieldList<R>(own_) {}

private:
    std::vector<FieldInfo> own_;
};

template <class R>
concept DescribedRecord = requires(RecordBuilder<R>& b) { R::describeRecord(b); };

template <class R>
const std::vector<FieldInfo>& recordFields() {
    static const std::vector<FieldInfo> fields = [] {
        RecordBuilder<R> b;
        R::describeRecord(b);
        return std::move(b.fields());
    }();
    return fields;
}

const FieldInfo* findField(const std::vector<FieldInfo>& fields, std::string_view name);
// Reads every key of `value` (an object) into the fields; unknown keys are errors.
void readFields(void* self, const std::vector<FieldInfo>& fields, const json& value, LoadContext& ctx);
void readFields(void* self, const std::vector<FieldInfo>& fields, const SceneValue& value, LoadContext& ctx);
json writeFields(const void* self, const std::vector<FieldInfo>& fields);

// ---- operations ---------------------------------------------------------------------------
// IntFloat: a whole number and a number, [3, 2.5] in scene data (a mission and a duration).
enum class ArgKind { None, Int, Float, Bool, String, Object, Component, IntFloat };

struct OpArg {
    int i = 0;
    float f = 0;
    bool b = false;
    std::string s;
    GameObject* object = nullptr;
    Component* component = nullptr;
};

struct OpInfo {
    std::string name;
    ArgKind kind = ArgKind::None;
    const TypeInfo* componentType = nullptr;  // for ArgKind::Component
    std::function<void(void* self, const OpArg& arg)> call;
};

// ---- type descriptions -------------------------------------------------------------------
struct HookFlags {
    bool awake = false, onEnable = false, onDisable = false, start = false, update = false;
    bool triggerEnter = false, triggerExit = false, collisionEnter = false, onDestroy = false;
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    int executionOrder = 0;  // lower runs first; ties fall back to scene order
    HookFlags hooks;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;  // own and inherited, inherited first
    std::vector<OpInfo> ops;        // own and inherited

    const FieldInfo* field(std::string_view n) const { return findField(fields, n); }
    const OpInfo* op(std::string_view n) const;
    bool isA(const TypeInfo& other) const;
};

class TypeRegistry {
public:
    static TypeRegistry& instance();
    void add(const TypeInfo* t);
    const TypeInfo* find(std::string_view name) const;
    const std::vector<const TypeInfo*>& all() const { return types_; }

private:
    std::vector<const TypeInfo*> types_;
};

template <class T>
class TypeBuilder : public FieldList<T> {
public:
    explicit TypeBuilder(TypeInfo& info) : FieldList<T>(info.fields), info_(info) {}
    TypeBuilder& order(int executionOrder) {
        info_.executionOrder = executionOrder;
        return *this;
    }
    template <class V>
    TypeBuilder& field(std::string name, V T::*member) {
        FieldList<T>::field(std::move(name), member);
        return *this;
    }
    TypeBuilder& unit(std::string u) {
        FieldList<T>::unit(std::move(u));
        return *this;
    }
    TypeBuilder& range(double lo, double hi) {
        FieldList<T>::range(lo, hi);
        return *this;
    }
    TypeBuilder& atLeast(double lo) {
        FieldList<T>::atLeast(lo);
        return *this;
    }
    TypeBuilder& op(std::string name, void (T::*fn)()) {
        return add(std::move(name), ArgKind::None, nullptr,
                   [fn](void* s, const OpArg&) { (static_cast<T*>(s)->*fn)(); });
    }
    TypeBuilder& op(std::string name, void (T::*fn)(int)) {
        return add(std::move(name), ArgKind::Int, nullptr,
                   [fn](void* s, const OpArg& a) { (static_cast<T*>(s)->*fn)(a.i); });
    }
    TypeBuilder& op(std::string name, void (T::*fn)(float)) {
        return add(std::move(name), ArgKind::Float, nullptr,
                   [fn](void* s, const OpArg& a) { (static_cast<T*>(s)->*fn)(a.f); });
    }
    TypeBuilder& op(std::string name, void (T::*fn)(int, float)) {
        return add(std::move(name), ArgKind::IntFloat, nullptr,
                   [fn](void* s, const OpArg& a) { (static_cast<T*>(s)->*fn)(a.i, a.f); });
    }
    TypeBuilder& op(std::string name, void (T::*fn)(bool)) {
        return add(std::move(name), ArgKind::Bool, nullptr,
                   [fn](void* s, const OpArg& a) { (static_cast<T*>(s)->*fn)(a.b); });
    }
    TypeBuilder& op(std::string name, void (T::*fn)(std::string)) {
        return add(std::move(name), ArgKind::String, nullptr,
                   [fn](void* s, const OpArg& a) { (static_cast<T*>(s)->*fn)(a.s); });
    }
    TypeBuilder& op(std::string name, void (T::*fn)(const std::string&)) {
        return add(std::move(name), ArgKind::String, nullptr,
                   [fn](void* s, const OpArg& a) { (static_cast<T*>(s)->*fn)(a.s); });
    }
    TypeBuilder& op(std::string name, void (T::*fn)(GameObject*)) {
        return add(std::move(name), ArgKind::Object, nullptr,
                   [fn](void* s, const OpArg& a) { (static_cast<T*>(s)->*fn)(a.object); });
    }
    template <class C>
        requires std::is_base_of_v<Component, C>
    TypeBuilder& op(std::string name, void (T::*fn)(C*)) {
        return add(std::move(name), ArgKind::Component, &C::staticType(),
                   [fn](void* s, const OpArg& a) {
                       (static_cast<T*>(s)->*fn)(dynamic_cast<C*>(a.component));
                   });
    }
    TypeInfo& info() { return info_; }

private:
    TypeBuilder& add(std::string name, ArgKind k, const TypeInfo* ct,
                     std::function<void(void*, const OpArg&)> f) {
        info_.ops.push_back(OpInfo{std::move(name), k, ct, std::move(f)});
        return *this;
    }
    TypeInfo& info_;
};

// Inside a component class: names it, its base and its description hook.
#define SCOPE_COMPONENT(T, Base)                                          \
public:                                                                   \
    using BaseType = Base;                                                \
    static const ::scope::TypeInfo& staticType();                         \
    const ::scope::TypeInfo& type() const override { return staticType(); } \
    friend class ::scope::TypeBuilder<T>;                                 \
    template <class U>                                                    \
    friend ::scope::TypeInfo scope::detail::buildType(const char*);       \
                                                                          \
private:

// In the component's .cpp: builds the description once and registers it at start-up.
#define SCOPE_REGISTER(T)                                                            \
    const ::scope::TypeInfo& T::staticType() {                                       \
        static const ::scope::TypeInfo info = ::scope::detail::buildType<T>(#T);     \
        return info;                                                                 \
    }                                                                                \
    static const bool scope_registered_##T = [] {                                    \
        ::scope::TypeRegistry::instance().add(&T::staticType());                     \
        return true;                                                                 \
    }()

}  // namespace scope
