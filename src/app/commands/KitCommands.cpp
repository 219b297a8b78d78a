// The kit's scenario commands: aiming the player's view, the scope, firing and reloading.
#include <string>

#include "app/script/ScriptRunner.h"
#include "kit/InputState.h"
#include "kit/LookController.h"
#include "kit/PlayerController.h"
#include "kit/WeaponController.h"

namespace scope {

namespace {

// minA and maxA count the words after the command's own name, so a handler finds its first
// argument in l.args[1], and args[0] is the name itself.
void add(const char* name, int minA, int maxA, const char* usage,
         std::function<void(ScriptRunner&, const ScriptLine&)> f) {
    ScriptRunner::addCommand({name, minA, maxA, usage, std::move(f)});
}

// The dereference after the check relies on r.fail() not returning. weapon() and the null checks
// in the handlers below rest on the same rule.
LookController& look(ScriptRunner& r, const ScriptLine& l) {
    auto* c = r.runtime().FindObjectOfType<LookController>();
    if (!c) r.fail(l, "an active look controller in the scene", "none");
    return *c;
}

// Goes through the static instance instead of a scene search, and turns down a controller that
// exists but is disabled or inactive.
WeaponController& weapon(ScriptRunner& r, const ScriptLine& l) {
    WeaponController* w = WeaponController::instance.get();
    if (!w || !w->isActiveAndEnabled()) r.fail(l, "an active weapon controller", "none");
    return *w;
}

void aimAt(ScriptRunner& r, const ScriptLine& l, Vec3 p) {
    if (!look(r, l).aimAt(p))
        r.fail(l, "the view turned onto the point", "the look limits (or the camera's own position) kept it away");
}

// Initialising this constant runs the lambda, which registers the commands without a call from
// anywhere; the returned true only gives it a value.
const bool registered = [] {
    add("aim", 1, 1, "aim PATH", [](ScriptRunner& r, const ScriptLine& l) {
        GameObject* o = r.object(l, l.args[1]);
        aimAt(r, l, o->transform().position());
    });
    add("aim-at", 3, 3, "aim-at X Y Z", [](ScriptRunner& r, const ScriptLine& l) {
        Vec3 p{static_cast<float>(r.number(l, l.args[1])), static_cast<float>(r.number(l, l.args[2])),
               static_cast<float>(r.number(l, l.args[3]))};
        aimAt(r, l, p);
    });
    add("zoom", 1, 1, "zoom in|out", [](ScriptRunner& r, const ScriptLine& l) {
        // The word is checked before the scene is searched, so a misspelt one is reported as
        // malformed even where there is no player controller.
        if (l.args[1] != "in" && l.args[1] != "out") r.malformed(l, "zoom takes in or out");
        auto* p = r.runtime().FindObjectOfType<PlayerController>();
        if (!p) r.fail(l, "an active player controller", "none");
        if (l.args[1] == "in") p->ScopeIn();
        else p->ScopeOut();
    });
    add("fire", 0, 0, "fire", [](ScriptRunner& r, const ScriptLine& l) {
        weapon(r, l).Fire();
        // fire steps a frame itself; the other commands here leave stepping to later script lines.
        r.step();
    });
    add("hold-fire", 1, 1, "hold-fire on|off", [](ScriptRunner& r, const ScriptLine& l) {
        if (l.args[1] != "on" && l.args[1] != "off") r.malformed(l, "hold-fire takes on or off");
        auto* in = r.runtime().FindObjectOfType<InputState>();
        if (!in) r.fail(l, "an active input state", "none");
        // Only sets the flag, so it can take effect no sooner than the next frame stepped.
        in->fireHold = l.args[1] == "on";
    });
    add("reload", 0, 0, "reload", [](ScriptRunner& r, const ScriptLine& l) { weapon(r, l).Reload(); });
    return true;
}();

}  // namespace

}  // namespace scope
