#pragma once
// A bound operation: what a button tap, a slider change or a timeline's end calls.
// Scene data: {"target": "/GameManager:LevelManager", "op": "Pause", "arg": 3}
// A target without ":Type" is the object itself, whose only operation is "SetActive".
// With no "arg", an operation taking a float gets the sender's value (a slider's), and one
// taking a component gets the sender.
#include <optional>
#include <string>
#include <vector>

#include "platform/Codecs.h"

namespace scope {

struct Binding {
    Ref<GameObject> object;     // target object (for SetActive)
    Ref<Component> component;   // target component
    const OpInfo* op = nullptr;
    bool setActive = false;
    bool hasArg = false;
    OpArg arg;
    std::string text;  // "Type.Op" for messages and scripts

    // Calls it; returns false when the target is gone.
    bool invoke(Component* sender = nullptr, std::optional<float> senderValue = std::nullopt) const;
};

void invokeAll(const std::vector<Binding>& bindings, Component* sender = nullptr,
               std::optional<float> senderValue = std::nullopt);

// Parses an operation argument from script text for `kind`; throws FieldError when it does not fit.
OpArg parseOpArg(const OpInfo& op, const std::string& text, Runtime& rt);

template <>
struct Codec<Binding> {
    static void read(Binding& b, const json& j, LoadContext& ctx);
    static json write(const Binding& b);
};
template <>
struct FieldType<Binding> {
    static std::string name() { return "binding {target, op, arg}"; }
};

}  // namespace scope
