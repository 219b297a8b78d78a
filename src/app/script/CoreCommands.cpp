// The runtime's own script commands: frames and waits, scenes, buttons and sliders, stored
// settings, fields, texts, the log and the device state.
#include <chrono>
#include <cmath>
#include <limits>
#include <ostream>

#include "app/script/ScriptPath.h"
#include "app/script/ScriptRunner.h"
#include "platform/media/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace scope {

namespace {

// Fills the runner's static command table while static variables are initialised. A handler turns
// its words into values with the runner's parsing helpers, finds objects by script path, and acts
// on the live game through runtime(). Bad spelling goes to malformed() and an unmet expectation to
// fail(); both throw, so the lines after a check can rely on it. Game time passes only through
// step() and stepUntil(), which is what lets a replay take the frames over. The replay modes come
// last, since setReplay() needs the commands to be in the table.
constexpr double kDefaultTimeout = 30;  // unscaled seconds for until-* commands
constexpr int kMaxClockHours = 1000000;  // a jump of 114 years, far beyond any reward timer

// Parsing without exceptions, so text that is not JSON becomes a plain string: 5 is a number, true
// a boolean, Main the string Main. Object paths and empty text end up as strings the same way.
json parseValue(const std::string& text) {
    json v = json::parse(text, nullptr, false);
    return v.is_discarded() ? json(text) : v;
}

// Numbers match within 1e-4 of the expected size, but never tighter than 1e-4 itself: 1000 accepts
// 1000.05, and 0.5 accepts 0.50005.
bool sameValue(const json& expected, const json& found) {
    if (expected.is_number() && found.is_number()) {
        double a = expected.get<double>(), b = found.get<double>();
        return std::fabs(a - b) <= 1e-4 * std::max(1.0, std::fabs(a));
    }
    if (expected.is_number() && found.is_boolean()) return false;
    if (expected == found) return true;
    // "5" written in a script against the string "5", and the like.
    std::string e = expected.is_string() ? expected.get<std::string>() : expected.dump();
    // dump() puts quotes round a string, so strings are taken raw; only then does the number 5
    // equal the string 5. This last comparison has no tolerance.
    std::string f = found.is_string() ? found.get<std::string>() : found.dump();
    return e == f;
}

std::string storedText(const StoredValue& v) {
    if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&v)) {
        // Through JSON a float keeps its full precision, where std::to_string would cut it to six
        // decimals. The float is widened to double first, so 0.1f reads 0.10000000149011612.
        json j = *f;
        return j.dump();
    }
    return std::get<std::string>(v);
}

// The index counts the command's own name as 0, so the optional seconds of "until-scene NAME
// SECONDS" are at 2.
double timeoutArg(ScriptRunner& r, const ScriptLine& l, size_t index) {
    return l.args.size() > index ? r.seconds(l, l.args[index]) : kDefaultTimeout;
}

// An object that does not exist counts as inactive, which lets until-active wait for one that is
// created later.
bool activeAt(Runtime& rt, const std::string& path) {
    try {
        GameObject* o = resolveScriptPath(rt, path);
        return o && o->activeInHierarchy();
    } catch (const PathMalformed&) {
        // PathMalformed derives from PathError, so this handler must stay first; otherwise a badly
        // written path would look like an inactive object and run into the time-out.
        throw;
    } catch (const PathError&) {
        return false;
    }
}

// The replay mode is left at its default, Act. A command that steps frames or only looks also
// needs an entry in the setReplay() lists at the end.
void add(const char* name, int minA, int maxA, const char* usage,
         std::function<void(ScriptRunner&, const ScriptLine&)> f) {
    ScriptRunner::addCommand({name, minA, maxA, usage, std::move(f)});
}

const bool registered = [] {
    add("frames", 1, 1, "frames N", [](ScriptRunner& r, const ScriptLine& l) {
        // integer() has already limited the value to 0 up to the largest int, so the cast cannot
        // overflow.
        r.step(static_cast<int>(r.integer(l, l.args[1], 0, std::numeric_limits<int>::max())));
    });
    add("wait", 1, 1, "wait SECONDS (unscaled)", [](ScriptRunner& r, const ScriptLine& l) {
        double s = r.seconds(l, l.args[1]);
        // Rounds to the nearest whole frame: with frames of 0.02 s, 1 s steps 50 frames and 0.005
        // s steps none.
        r.step(static_cast<int>(std::llround(s / r.frameSeconds())));
    });
    // Must stay a Skip command: in a replay step() does nothing, so neither clock would move
    // inside this loop and it would not end.
    add("wait-game", 1, 1, "wait-game SECONDS (game time)", [](ScriptRunner& r, const ScriptLine& l) {
        double s = r.seconds(l, l.args[1]);
        Runtime& rt = r.runtime();
        // The small slack keeps a rounding error in the summed frame times from costing one more
        // frame.
        double target = rt.time().time + s - 1e-9;
        // The unscaled time at which game time last moved. At time scale 0 the target is never
        // reached, so the loop fails after 60 unscaled seconds without progress; each advance of
        // game time restarts that count.
        double frozenSince = rt.time().unscaledTime;
        double last = rt.time().time;
        while (rt.time().time < target && !r.quit()) {
            r.step();
            if (rt.time().time > last) {
                last = rt.time().time;
                frozenSince = rt.time().unscaledTime;
            } else if (rt.time().unscaledTime - frozenSince >= 60) {
                r.fail(l, "game time to pass", "time frozen (time scale " + std::to_string(rt.time().timeScale()) +
                                                   ") for 60 s");
            }
        }
    });
    add("until-scene", 1, 2, "until-scene NAME [SECONDS]", [](ScriptRunner& r, const ScriptLine& l) {
        Runtime& rt = r.runtime();
        if (!r.stepUntil([&] { return rt.activeScene() == l.args[1]; }, timeoutArg(r, l, 2)))
            r.fail(l, "scene \"" + l.args[1] + "\"", "scene \"" + rt.activeScene() + "\"");
    });
    add("until-log", 1, 2, "until-log TEXT [SECONDS]", [](ScriptRunner& r, const ScriptLine& l) {
        Runtime& rt = r.runtime();
        // Only lines from the log mark on count, so a match logged before the last mark does not
        // end the wait.
        if (!r.stepUntil([&] { return rt.log().containsSince(r.logMark(), l.args[1]); }, timeoutArg(r, l, 2)))
            r.fail(l, "a log line containing \"" + l.args[1] + "\"", "none in time");
    });
    add("until-active", 1, 2, "until-active PATH [SECONDS]", [](ScriptRunner& r, const ScriptLine& l) {
        // The path is resolved again at each look, so the object may appear or be replaced during
        // the wait.
        if (!r.stepUntil([&] { return activeAt(r.runtime(), l.args[1]); }, timeoutArg(r, l, 2)))
            r.fail(l, l.args[1] + " active", "not active in time");
    });
    add("load", 1, 1, "load NAME", [](ScriptRunner& r, const ScriptLine& l) { r.runtime().LoadScene(l.args[1]); });
    add("print", 2, 2, "print PATH TYPE.FIELD", [](ScriptRunner& r, const ScriptLine& l) {
        GameObject* o = r.object(l, l.args[1]);
        r.out() << readScriptField(o, l.args[2]).dump() << '\n';
    });
    add("press", 1, 1, "press PATH", [](ScriptRunner& r, const ScriptLine& l) {
        GameObject* o = r.object(l, l.args[1]);
        Button* b = o->GetComponent<Button>();
        // The path may also name a parent of the button.
        if (!b) b = o->GetComponentInChildren<Button>(true);
        if (!b) r.fail(l, "a button at " + l.args[1], "no button");
        // The reason is chosen in order: inactive first, then not interactable; whatever else
        // tappable() refuses is reported as locked.
        if (!b->tappable())
            r.fail(l, "an active, interactable button",
                   !b->gameObject().activeInHierarchy() ? "inactive" : (!b->interactable ? "not interactable" : "locked"));
        b->click();
    });
    add("call", 2, 3, "call PATH TYPE.OPERATION [ARG]", [](ScriptRunner& r, const ScriptLine& l) {
        GameObject* o = r.object(l, l.args[1]);
        const std::string& spec = l.args[2];
        // Splits at the first dot: "Door.Open" gives the type Door and the operation Open.
        size_t dot = spec.find('.');
        if (dot == std::string::npos) r.malformed(l, "expected TYPE.OPERATION, found \"" + spec + "\"");
        const TypeInfo* t = TypeRegistry::instance().find(spec.substr(0, dot));
        if (!t) r.fail(l, "a type " + spec.substr(0, dot), "no such type");
        Component* c = o->GetComponent(*t);
        if (!c) r.fail(l, l.args[1] + " carrying " + t->name, "no such component");
        // Looked up in the type the component itself reports, not in the type the script named.
        const OpInfo* op = c->type().op(spec.substr(dot + 1));
        if (!op) r.fail(l, "an operation " + spec, "no such operation");
        OpArg arg;
        try {
            // A missing ARG is passed as empty text, and parseOpArg() decides whether the
            // operation accepts that. Its refusal is a malformed script (exit 2), while a missing
            // type, component or operation is a failed expectation (exit 1).
            arg = parseOpArg(*op, l.args.size() > 3 ? l.args[3] : std::string{}, r.runtime());
        } catch (const FieldError& e) {
            r.malformed(l, e.what());
        }
        op->call(c, arg);
    });
    add("slide", 2, 2, "slide PATH VALUE", [](ScriptRunner& r, const ScriptLine& l) {
        GameObject* o = r.object(l, l.args[1]);
        Slider* s = o->GetComponent<Slider>();
        if (!s) s = o->GetComponentInChildren<Slider>(true);
        if (!s) r.fail(l, "a slider at " + l.args[1], "no slider");
        if (!s->isActiveAndEnabled() || !s->interactable) r.fail(l, "an active, interactable slider", "not usable");
        s->SetValue(static_cast<float>(r.number(l, l.args[2])));
    });
    add("set-key", 3, 3, "set-key KEY int|float|string VALUE", [](ScriptRunner& r, const ScriptLine& l) {
        StoredSettings& s = r.runtime().settings();
        const std::string& kind = l.args[2];
        if (kind == "int") {
            double v = r.number(l, l.args[3]);
            // Accepts 1e3 but not 2.5. The size check comes before the cast, which would be
            // undefined for a value outside int.
            if (v != std::floor(v) || std::fabs(v) > 2147483647.0) r.malformed(l, "not an integer: " + l.args[3]);
            s.SetInt(l.args[1], static_cast<int>(v));
        } else if (kind == "float") {
            s.SetFloat(l.args[1], static_cast<float>(r.number(l, l.args[3])));
        } else if (kind == "string") {
            // Stored as written, without parseValue(), so 5 stays the text 5.
            s.SetString(l.args[1], l.args[3]);
        } else {
            r.malformed(l, "the kind must be int, float or string, not \"" + kind + "\"");
        }
    });
    add("delete-key", 1, 1, "delete-key KEY", [](ScriptRunner& r, const ScriptLine& l) {
        r.runtime().settings().DeleteKey(l.args[1]);
    });
    add("expect-key", 2, 2, "expect-key KEY VALUE|absent", [](ScriptRunner& r, const ScriptLine& l) {
        auto v = r.runtime().settings().Get(l.args[1]);
        // The word is a keyword here: it asks for a missing key and is not compared with a stored
        // text.
        if (l.args[2] == "absent") {
            if (v) r.fail(l, l.args[1] + " absent", storedText(*v));
            return;
        }
        if (!v) r.fail(l, l.args[1] + " = " + l.args[2], "absent");
        std::string found = storedText(*v);
        bool same = found == l.args[2];
        // Stored strings must match exactly; numbers get a second chance with tolerance, so a
        // stored 0.1f matches a written 0.1.
        if (!same && !std::holds_alternative<std::string>(*v)) same = sameValue(parseValue(l.args[2]), parseValue(found));
        if (!same) r.fail(l, l.args[1] + " = " + l.args[2], found);
    });
    add("set-field", 3, 3, "set-field PATH TYPE.FIELD VALUE", [](ScriptRunner& r, const ScriptLine& l) {
        GameObject* o = r.object(l, l.args[1]);
        const std::string& spec = l.args[2];
        size_t dot = spec.find('.');
        if (dot == std::string::npos) r.malformed(l, "expected TYPE.FIELD");
        const TypeInfo* t = TypeRegistry::instance().find(spec.substr(0, dot));
        // An unknown type also leaves the component null, so the one check below covers both
        // cases.
        Component* c = t ? o->GetComponent(*t) : nullptr;
        if (!c) r.fail(l, l.args[1] + " carrying " + spec.substr(0, dot), "no such component");
        const FieldInfo* f = c->type().field(spec.substr(dot + 1));
        if (!f) r.fail(l, "a field " + spec, "no such field");
        LiveLoadContext ctx(r.runtime());
        try {
            // The context lets a value that names an object be resolved in the live scene.
            f->set(c, parseValue(l.args[3]), ctx);
        } catch (const FieldError& e) {
            r.malformed(l, spec + e.where + ": " + e.what());
        }
    });
    add("expect-scene", 1, 1, "expect-scene NAME", [](ScriptRunner& r, const ScriptLine& l) {
        if (r.runtime().activeScene() != l.args[1])
            r.fail(l, "scene \"" + l.args[1] + "\"", "scene \"" + r.runtime().activeScene() + "\"");
    });
    add("expect-active", 2, 2, "expect-active PATH yes|no", [](ScriptRunner& r, const ScriptLine& l) {
        if (l.args[2] != "yes" && l.args[2] != "no") r.malformed(l, "expect-active takes yes or no");
        bool want = l.args[2] == "yes";
        if (want) r.object(l, l.args[1]);  // a path that names nothing fails with its reason
        // With "no", a path that names nothing passes, because activeAt() calls it inactive.
        bool is = activeAt(r.runtime(), l.args[1]);
        if (is != want) r.fail(l, l.args[1] + (want ? " active" : " inactive"), is ? "active" : "inactive");
    });
    add("expect-text", 2, 2, "expect-text PATH TEXT", [](ScriptRunner& r, const ScriptLine& l) {
        GameObject* o = r.object(l, l.args[1]);
        Text* t = o->GetComponentInChildren<Text>(true);
        if (!t) r.fail(l, "a text label at or below " + l.args[1], "none");
        if (t->text != l.args[2]) r.fail(l, "\"" + l.args[2] + "\"", "\"" + t->text + "\"");
    });
    add("expect-field", 3, 3, "expect-field PATH TYPE.FIELD VALUE", [](ScriptRunner& r, const ScriptLine& l) {
        GameObject* o = r.object(l, l.args[1]);
        json found = readScriptField(o, l.args[2]);
        if (!sameValue(parseValue(l.args[3]), found)) r.fail(l, l.args[2] + " = " + l.args[3], found.dump());
    });
    add("expect-view", 1, 1, "expect-view PATH", [](ScriptRunner& r, const ScriptLine& l) {
        GameObject* want = r.object(l, l.args[1]);
        Camera* cam = Camera::current(r.runtime());
        if (!cam) r.fail(l, "the view drawn by the camera at " + l.args[1], "no camera draws");
        // Climbs from the drawing camera to its root, so the path may name the camera's object or
        // any ancestor of it.
        for (const GameObject* o = &cam->gameObject(); o; o = o->parent())
            if (o == want) return;
        r.fail(l, "the view drawn by the camera at " + l.args[1], "drawn by " + scriptPathOf(cam->gameObject()));
    });
    add("expect-time-scale", 1, 1, "expect-time-scale VALUE", [](ScriptRunner& r, const ScriptLine& l) {
        double want = r.number(l, l.args[1]);
        float is = r.runtime().time().timeScale();
        // The scale is a float and the wanted value a double, so even 0.1 differs slightly between
        // them; the tolerance absorbs that.
        if (std::fabs(is - want) > 1e-5) r.fail(l, "time scale " + l.args[1], json(is).dump());
    });
    add("expect-log", 1, 1, "expect-log TEXT", [](ScriptRunner& r, const ScriptLine& l) {
        if (!r.runtime().log().containsSince(r.logMark(), l.args[1]))
            r.fail(l, "a log line containing \"" + l.args[1] + "\"", "none since the mark");
    });
    add("expect-no-log", 1, 1, "expect-no-log TEXT", [](ScriptRunner& r, const ScriptLine& l) {
        if (r.runtime().log().containsSince(r.logMark(), l.args[1]))
            r.fail(l, "no log line containing \"" + l.args[1] + "\"", "one since the mark");
    });
    // The line count is the index of the next line, so everything logged so far falls before the
    // mark. setLogMark() also runs the hooks that move the subsystems' own marks.
    add("mark", 0, 0, "mark", [](ScriptRunner& r, const ScriptLine&) { r.setLogMark(r.runtime().log().lines().size()); });
    add("network", 1, 1, "network on|off", [](ScriptRunner& r, const ScriptLine& l) {
        if (l.args[1] != "on" && l.args[1] != "off") r.malformed(l, "network takes on or off");
        r.runtime().platform().networkReachable = l.args[1] == "on";
    });
    add("clock", 1, 1, "clock +HOURS", [](ScriptRunner& r, const ScriptLine& l) {
        const std::string& a = l.args[1];
        if (a.empty() || a[0] != '+') r.malformed(l, "clock takes +HOURS");
        double h = r.number(l, a.substr(1));
        // Checked on both sides, because the number after the plus may itself be negative.
        if (std::fabs(h) > kMaxClockHours) r.malformed(l, "clock moves at most " + std::to_string(kMaxClockHours) + " hours");
        // Rounded to whole seconds: +1.5 gives 5400. The largest jump is 3.6 billion seconds, too
        // many for a 32-bit int.
        r.runtime().platform().advanceClock(std::chrono::seconds(static_cast<long long>(std::llround(h * 3600))));
    });
    add("key", 1, 1, "key NAME", [](ScriptRunner& r, const ScriptLine& l) {
        // The tap is queued before the step, so the frame stepped here is the one that can see it.
        r.runtime().input().keyTap(l.args[1]);
        r.step();
    });
    add("touch-button", 2, 2, "touch-button NAME down|up", [](ScriptRunner& r, const ScriptLine& l) {
        if (l.args[2] != "down" && l.args[2] != "up") r.malformed(l, "touch-button takes down or up");
        // Steps no frame, so a script must step some between down and up for the game to run while
        // the button is held.
        r.runtime().input().setTouchButton(l.args[1], l.args[2] == "down");
    });
    add("drag", 2, 2, "drag DX DY (pixels)", [](ScriptRunner& r, const ScriptLine& l) {
        Input& in = r.runtime().input();
        Vec2 c = in.screenSize * 0.5f;
        // Both numbers are parsed before the first touch, so a malformed one leaves no finger
        // down.
        Vec2 d{static_cast<float>(r.number(l, l.args[1])), static_cast<float>(r.number(l, l.args[2]))};
        // One finger, id 0, starts at the screen centre, and each phase gets a frame of its own.
        // On a 1000 by 500 screen "drag 100 0" goes from 500,250 to 600,250 in the middle frame;
        // the last touch has no delta, so the distance is not counted twice.
        in.addTouch({0, c, {}, TouchPhase::Began});
        r.step();
        in.addTouch({0, c + d, d, TouchPhase::Moved});
        r.step();
        in.addTouch({0, c + d, {}, TouchPhase::Ended});
        r.step();
    });
    // A replay steps the frames and feeds the recorded input itself; it looks again where the
    // recorded run looked.
    ScriptRunner::setReplay(ScriptReplay::Skip, {"frames", "wait", "wait-game", "key", "touch-button", "drag"});
    // The until commands belong here because their condition is due only after the frames they
    // waited for; in a replay stepUntil() just looks. A command in neither list stays Act.
    ScriptRunner::setReplay(ScriptReplay::Check,
                            {"until-scene", "until-log", "until-active", "print", "expect-key", "expect-scene",
                             "expect-active", "expect-text", "expect-field", "expect-time-scale", "expect-log",
                             "expect-no-log", "mark"});
    return true;
}();

}  // namespace

}  // namespace scope
