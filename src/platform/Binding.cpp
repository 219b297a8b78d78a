/*
 * Loads bindings from scene data, writes them back, and runs them when a sender fires.
 * Codec<Binding>::read resolves the target and the operation once, at load, so that invoke needs
 * no name lookup and only has to check that the target still exists. A binding takes one of two
 * forms: setActive with an object, or a component with an OpInfo; invoke and write both test
 * setActive first to tell them apart. parseOpArg fills the same OpArg from script text, finding
 * paths through the running Runtime instead of a LoadContext.
 */
#include "platform/Binding.h"

#include "platform/Runtime.h"

namespace scope {

// Besides a target that is gone, a binding that was never filled in also returns false: its op is
// null. For example, a default Binding fails the component test and calls nothing.
bool Binding::invoke(Component* sender, std::optional<float> senderValue) const {
    if (setActive) {
        GameObject* o = object.get();
        if (!o) return false;
        o->SetActive(arg.b);
        return true;
    }
    Component* c = component.get();
    if (!c || !op) return false;
    // Works on a copy, since the sender's value belongs to this call alone and the stored argument
    // must stay as loaded. A slider at 0.7 bound to a float operation without "arg" calls it with
    // a.f = 0.7; with "arg": 2 the call gets 2 and the slider is ignored.
    OpArg a = arg;
    if (!hasArg) {
        if (op->kind == ArgKind::Float && senderValue) a.f = *senderValue;
        if (op->kind == ArgKind::Component) a.component = sender;
    }
    op->call(c, a);
    return true;
}

// Runs the bindings in list order and ignores their results, so one whose target is gone does not
// stop those after it. The operations called must not add to or remove from this same list, as
// that would invalidate the loop's iterators.
void invokeAll(const std::vector<Binding>& bindings, Component* sender, std::optional<float> senderValue) {
    for (const Binding& b : bindings) b.invoke(sender, senderValue);
}

namespace {
// Only the OpArg member that matches op.kind is set; the others keep their defaults. ctx is used
// just for the object and component kinds, which turn a path into a reference.
OpArg argFromJson(const OpInfo& op, const json& j, LoadContext* ctx) {
    OpArg a;
    switch (op.kind) {
        case ArgKind::None: throw FieldError("operation " + op.name + " takes no argument");
        case ArgKind::Int:
            // The limits passed to readInteger are those of int, so the cast cannot change the
            // value.
            a.i = static_cast<int>(readInteger(j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
            break;
        case ArgKind::Float:
            a.f = readFloat(j);
            break;
        case ArgKind::Bool:
            if (!j.is_boolean()) throwExpected("true or false", j);
            a.b = j.get<bool>();
            break;
        case ArgKind::String:
            if (!j.is_string()) throwExpected("a string argument", j);
            a.s = j.get<std::string>();
            break;
        case ArgKind::Object:
            if (!j.is_string()) throwExpected("an object path argument", j);
            a.object = ctx->resolveObject(j.get<std::string>());
            break;
        case ArgKind::Component:
            if (!j.is_string()) throwExpected("a component path argument", j);
            a.component = ctx->resolveComponent(j.get<std::string>(), *op.componentType);
            break;
        case ArgKind::IntFloat:
            if (!j.is_array() || j.size() != 2) throwExpected("[a whole number, a number]", j);
            a.i = static_cast<int>(readInteger(j[0], std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
            a.f = readFloat(j[1]);
            break;
    }
    return a;
}
}  // namespace

void Codec<Binding>::read(Binding& b, const json& j, LoadContext& ctx) {
    if (!j.is_object() || !j.contains("target") || !j["target"].is_string() || !j.contains("op") ||
        !j["op"].is_string())
        throw FieldError("a binding must be {\"target\": PATH, \"op\": NAME, \"arg\": VALUE}");
    // Unknown keys are refused so that a misspelt "arg" is reported instead of being taken for a
    // missing one.
    for (auto& [k, v] : j.items())
        if (k != "target" && k != "op" && k != "arg") throw FieldError("binding: unknown key \"" + k + "\"");
    std::string target = j["target"].get<std::string>();
    std::string op = j["op"].get<std::string>();
    // Clears whatever b held before, so that no old target, operation or argument survives into
    // the new binding.
    b = Binding{};
    // The colon decides the form: "/Door" is an object, "/GameManager:LevelManager" a component of
    // one.
    if (target.find(':') == std::string::npos) {
        b.object = ctx.resolveObject(target);
        if (op != "SetActive") throw FieldError("an object target only offers \"SetActive\", not \"" + op + "\"");
        if (!j.contains("arg") || !j["arg"].is_boolean()) throw FieldError("SetActive needs \"arg\": true or false");
        b.setActive = true;
        b.hasArg = true;
        b.arg.b = j["arg"].get<bool>();
        b.text = "SetActive";
        return;
    }
    Component* c = ctx.resolveComponent(target, Component::staticType());
    // The operation is looked up on the component's own type, not on the Component base that the
    // path was resolved with. The binding keeps the OpInfo pointer, so that entry must outlive it.
    const OpInfo* info = c->type().op(op);
    if (!info) throw FieldError(c->type().name + " has no operation \"" + op + "\"");
    b.component = c;
    b.op = info;
    b.text = c->type().name + "." + op;
    if (j.contains("arg")) {
        b.arg = argFromJson(*info, j["arg"], &ctx);
        // hasArg records that the scene gave a value, which stops invoke from putting the sender's
        // in its place. The kinds let through below without an "arg" are None, which needs
        // nothing, and Float and Component, which invoke can fill from the sender.
        b.hasArg = true;
    } else if (info->kind != ArgKind::None && info->kind != ArgKind::Float && info->kind != ArgKind::Component) {
        throw FieldError(b.text + " needs an \"arg\"");
    }
}

json Codec<Binding>::write(const Binding& b) {
    json j;
    if (b.setActive) {
        // This form has a null op, so the operation's name is written out literally.
        j["target"] = objectPath(b.object.get());
        j["op"] = "SetActive";
        j["arg"] = b.arg.b;
        return j;
    }
    j["target"] = componentPath(b.component.get());
    j["op"] = b.op ? b.op->name : "";
    return j;
}

OpArg parseOpArg(const OpInfo& op, const std::string& text, Runtime& rt) {
    OpArg a;
    // Always throws, so the code after a failed check is not reached; the lookups below rely on
    // this before they use a pointer.
    auto bad = [&](const char* what) { throw FieldError(op.name + " takes " + what + ", not \"" + text + "\""); };
    try {
        switch (op.kind) {
            case ArgKind::None:
                if (!text.empty()) bad("no argument");
                break;
            case ArgKind::Int: {
                size_t used = 0;
                a.i = std::stoi(text, &used);
                // std::stoi stops at the first character it cannot use, so the count it reports is
                // compared with the length: "3x" gives 3 with used = 1 of 2 and is refused.
                if (used != text.size()) bad("an integer");
                break;
            }
            case ArgKind::Float: {
                size_t used = 0;
                a.f = std::stof(text, &used);
                if (used != text.size()) bad("a number");
                break;
            }
            case ArgKind::Bool:
                if (text == "true" || text == "1") a.b = true;
                else if (text == "false" || text == "0") a.b = false;
                else bad("true or false");
                break;
            case ArgKind::String: a.s = text; break;
            case ArgKind::Object:
                a.object = rt.FindPath(text);
                if (!a.object) bad("an object path");
                break;
            case ArgKind::Component: {
                // The path is what stands before the last colon, and the component is picked by
                // the operation's componentType. Without a colon, rfind returns npos and substr
                // keeps the whole text as the path.
                size_t colon = text.rfind(':');
                GameObject* o = rt.FindPath(text.substr(0, colon));
                if (!o) bad("a component path");
                a.component = o->GetComponent(*op.componentType);
                if (!a.component) bad("a component path");
                break;
            }
            case ArgKind::IntFloat: {
                // "3,2.5": the two numbers of one argument, as in [3, 2.5] of scene data.
                const size_t comma = text.find(',');
                if (comma == std::string::npos) bad("a whole number and a number, as 3,2.5");
                size_t used = 0;
                // For "3,2.5" the comma is at 1 and stoi uses 1 character, then stof uses all 3 of
                // "2.5". Each half must be used up, so "3 ,2.5" fails here: used is 1 but the
                // comma is at 2.
                a.i = std::stoi(text.substr(0, comma), &used);
                if (used != comma) bad("a whole number and a number, as 3,2.5");
                const std::string rest = text.substr(comma + 1);
                a.f = std::stof(rest, &used);
                if (used != rest.size()) bad("a whole number and a number, as 3,2.5");
                break;
            }
        }
    } catch (const std::logic_error&) {
        // std::stoi and std::stof throw kinds of logic_error when the text holds no number or one
        // out of range; this turns them into the same message as the other misfits.
        bad(op.kind == ArgKind::Int        ? "an integer"
            : op.kind == ArgKind::IntFloat ? "a whole number and a number, as 3,2.5"
                                           : "a number");
    }
    return a;
}

}  // namespace scope
