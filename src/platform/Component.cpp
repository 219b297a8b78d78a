/*
 * Gives components their runtime side: the enabled switch, and routines that the runtime's
 * scheduler starts and stops. Delayed operation calls are built on the same routines, so one
 * mechanism handles both. The owning object must be set first, since runtime() is reached through
 * it.
 */
#include "platform/Component.h"

#include "platform/GameObject.h"
#include "platform/Runtime.h"

namespace scope {

const TypeInfo& Component::staticType() {
    static const TypeInfo info = [] {
        TypeInfo t;
        t.name = "Component";
        return t;
    }();
    return info;
}

SCOPE_REGISTER(Behaviour);

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    runtime().componentEnabledChanged(this);
}

RoutineHandle Component::StartRoutine(Routine r) {
    if (!object_->activeInHierarchy()) {
        runtime().log().Log("Routine not started: \"" + object_->name + "\" is inactive");
        return {};
    }
    return runtime().scheduler().start(std::move(r), this);
}

void Component::StopRoutine(RoutineHandle h) { runtime().scheduler().stop(h); }

void Component::StopAllRoutines() {
    // Loops over a copy, so the walk stays valid if stopping a routine changes routines_.
    auto copy = routines_;
    for (RoutineHandle h : copy) runtime().scheduler().stop(h);
}

namespace {
Routine invokeLater(Component* self, const OpInfo* op, double delay) {
    co_await wait(delay);
    op->call(self, OpArg{});
}
}  // namespace

void Component::Invoke(std::string_view opName, double delay) {
    const OpInfo* op = type().op(opName);
    // invokeLater passes an empty OpArg, so an operation that expects an argument is refused like
    // an unknown name.
    if (!op || op->kind != ArgKind::None) {
        runtime().log().Log("Invoke: " + type().name + " has no operation \"" + std::string(opName) + "\"");
        return;
    }
    StartRoutine(invokeLater(this, op, delay));
}

}  // namespace scope
