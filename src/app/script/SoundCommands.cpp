// Script commands that check the sound log: which clips started since the script began or
// the last mark, and how loud the player heard them.
#include <cmath>
#include <cstdio>
#include <ostream>

#include "app/script/ScriptRunner.h"

namespace scope {

namespace {

// Registers, during static initialisation, commands that search the runtime's sound log for
// entries after audio().scriptMark. The mark hook moves that position to the current log count
// when the script starts and at each later mark, so older sounds drop out of view. The same search
// serves the expect and until commands, and their failure messages describe what was logged
// instead.
constexpr double kVolumeTolerance = 0.005;
constexpr double kDefaultTimeout = 30;  // unscaled seconds for until-sound


std::string describe(const SoundLogEntry& e) {
    // Holds only the numbers; clip and source names are appended as strings, so their length does
    // not matter here.
    char buf[64];
    std::snprintf(buf, sizeof buf, " at volume %.3g pitch %.3g, %.2f s", e.volume, e.pitch, e.time);
    std::string s = e.clip + buf;
    if (!e.source.empty()) s += " from " + e.source;
    return s;
}

std::string heardSince(ScriptRunner& r) {
    auto entries = r.runtime().audio().since(r.runtime().audio().scriptMark);
    if (entries.empty()) return "no sound since the mark";
    std::string s;
    for (const SoundLogEntry* e : entries) s += (s.empty() ? "" : "; ") + describe(*e);
    return s;
}

void add(const char* name, int minA, int maxA, const char* usage,
         std::function<void(ScriptRunner&, const ScriptLine&)> f) {
    ScriptRunner::addCommand({name, minA, maxA, usage, std::move(f)});
}

const bool registered = [] {
    ScriptRunner::addMarkHook([](ScriptRunner& r) { r.runtime().audio().scriptMark = r.runtime().audio().logged(); });

    // A start of CLIP since the mark; with VOLUME, one heard at that volume.
    auto heard = [](ScriptRunner& r, const ScriptLine& l) -> const SoundLogEntry* {
        bool checkVolume = l.args.size() > 2;
        double want = checkVolume ? r.number(l, l.args[2]) : 0;
        // Returns the first match. A wanted volume of 0.5 accepts 0.503 but not 0.51.
        for (const SoundLogEntry* e : r.runtime().audio().since(r.runtime().audio().scriptMark))
            if (e->clip == l.args[1] && (!checkVolume || std::fabs(e->volume - want) <= kVolumeTolerance)) return e;
        return nullptr;
    };
    auto what = [](const ScriptLine& l) { return l.args[1] + (l.args.size() > 2 ? " at volume " + l.args[2] : ""); };
    // Captures by copy, because the handler stays in the command table after this initialiser and
    // its locals are gone.
    add("expect-sound", 1, 2, "expect-sound CLIP [VOLUME]", [=](ScriptRunner& r, const ScriptLine& l) {
        if (!heard(r, l)) r.fail(l, "the sound " + what(l), heardSince(r));
    });
    add("expect-no-sound", 1, 2, "expect-no-sound CLIP [VOLUME]", [=](ScriptRunner& r, const ScriptLine& l) {
        // With a volume given, the same clip heard at another volume still passes.
        if (const SoundLogEntry* e = heard(r, l)) r.fail(l, "no sound " + what(l), describe(*e));
    });
    add("until-sound", 1, 2, "until-sound CLIP [SECONDS]", [=](ScriptRunner& r, const ScriptLine& l) {
        double timeout = l.args.size() > 2 ? r.seconds(l, l.args[2]) : kDefaultTimeout;
        // The search reads a third word as a volume, but here it is the time-out: without this
        // copy, "until-sound click 5" would wait for volume 5.
        ScriptLine clipOnly{l.number, l.text, {l.args[0], l.args[1]}};
        if (!r.stepUntil([&] { return heard(r, clipOnly) != nullptr; }, timeout))
            r.fail(l, "the sound " + l.args[1], "none in time: " + heardSince(r));
    });
    add("print-sounds", 0, 0, "print-sounds", [](ScriptRunner& r, const ScriptLine&) {
        for (const SoundLogEntry* e : r.runtime().audio().since(r.runtime().audio().scriptMark)) r.out() << describe(*e) << '\n';
    });
    ScriptRunner::setReplay(ScriptReplay::Check, {"expect-sound", "expect-no-sound", "until-sound", "print-sounds"});
    return true;
}();

}  // namespace

}  // namespace scope
