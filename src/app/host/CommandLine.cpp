/*
 * Turns the argument list into the fields of CommandLine in two stages: a loop reads the flags one
 * by one, then a few checks refuse combinations that do not go together. Since those checks wait
 * until all flags are read, the order of flags does not matter to them. The first problem ends
 * parsing with a message in `error`, and fields set before it keep their new values, so the result
 * should be used only after a true return.
 */
#include "app/host/CommandLine.h"

#include <charconv>
#include <cstdlib>

#include "platform/DeviceClock.h"

namespace scope {

namespace {
// Accepts the text only if all of it is a number within `min` and `max`, both included. "12x"
// fails because reading stops before the x, and empty text, leading spaces, a plus sign or an
// overflowing value fail too. `out` is written only on success, so a default survives bad input.
template <class T>
bool number(const std::string& s, T& out, T min, T max) {
    T v{};
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < min || v > max) return false;
    out = v;
    return true;
}
}  // namespace

const char* CommandLine::usage() {
    return "usage: scopeline [--headless] [--script FILE] [--profile DIR] [--data DIR] [--seed N]\n"
           "                 [--fps N] [--start-scene NAME] [--max-frames N] [--log FILE]\n"
           "                 [--clock-start YYYY-MM-DDTHH:MM:SSZ] [--no-record] [--sway]\n"
           "       scopeline --replay FILE [--headless] [--until-frame N] [--speed X] [--profile DIR] [--data DIR]\n"
           "                 [--screenshot FILE [--frames N] [--size WxH]] [--fullscreen]\n"
           "                 [--autoplay [--quest N | --story N]] [--list-types]\n";
}

// Expects the arguments without the program's name, since each entry is matched as a flag. A flag
// given twice takes its last value.
bool CommandLine::parse(const std::vector<std::string>& args, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the flag and moves `i` onto it, so the loop does not read it
        // again as a flag. It captures `i` by reference for that, and fails only when the list has
        // ended.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") headless = true;
        else if (a == "--help" || a == "-h") help = true;
        else if (a == "--list-types") listTypes = true;
        else if (a == "--fullscreen") fullscreen = true;
        else if (a == "--autoplay") autoplay = true;
        else if (a == "--no-record") noRecord = true;
        else if (a == "--sway") sway = true;
        else if (a == "--replay") { if (!value(v)) return false; replay = v; }
        else if (a == "--until-frame") {
            if (!value(v)) return false;
            // Parsed into a local first: the optional must stay unset unless the value is good,
            // because being set is what later says the flag was given.
            long long n = 0;
            if (!number<long long>(v, n, 0, 1LL << 40)) { error = "--until-frame needs a whole number, not \"" + v + "\""; return false; }
            untilFrame = n;
        } else if (a == "--speed") {
            if (!value(v)) return false;
            char* end = nullptr;
            speed = std::strtod(v.c_str(), &end);
            // Comparing `end` with the string's end refuses trailing text such as "2x". The range
            // is written as a negated "inside" test so that NaN, which fails every comparison, is
            // refused as well.
            if (v.empty() || end != v.c_str() + v.size() || !(speed >= 0.05 && speed <= 20)) {
                error = "--speed needs a number from 0.05 to 20, not \"" + v + "\"";
                return false;
            }
        }
        else if (a == "--script") { if (!value(v)) return false; script = v; }
        else if (a == "--profile") { if (!value(v)) return false; profile = v; }
        else if (a == "--data") { if (!value(v)) return false; data = v; }
        else if (a == "--log") { if (!value(v)) return false; log = v; }
        else if (a == "--start-scene") { if (!value(v)) return false; startScene = v; }
        else if (a == "--screenshot") { if (!value(v)) return false; screenshot = v; }
        else if (a == "--clock-start") {
            if (!value(v)) return false;
            clockStart = DeviceClock::parse(v);
            // An unset result means the text was no valid moment; it must not pass as if the flag
            // had been left out.
            if (!clockStart) {
                error = "--clock-start needs a moment such as 2026-01-05T09:00:00Z, not \"" + v + "\"";
                return false;
            }
        } else if (a == "--seed") {
            if (!value(v)) return false;
            // The full unsigned 64-bit range is allowed. A minus sign is refused, since from_chars
            // takes none for unsigned types.
            if (!number<uint64_t>(v, seed, 0, UINT64_MAX)) { error = "--seed needs a whole number, not \"" + v + "\""; return false; }
        } else if (a == "--fps") {
            if (!value(v)) return false;
            if (!number(v, fps, 1, 1000)) { error = "--fps needs a number from 1 to 1000, not \"" + v + "\""; return false; }
        } else if (a == "--max-frames") {
            if (!value(v)) return false;
            long long n = 0;
            if (!number<long long>(v, n, 0, 1LL << 40)) { error = "--max-frames needs a whole number, not \"" + v + "\""; return false; }
            maxFrames = n;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            if (!number(v, screenshotFrames, 1, 100000)) { error = "--frames needs a whole number, not \"" + v + "\""; return false; }
        } else if (a == "--quest") {
            if (!value(v)) return false;
            int n = 0;
            if (!number(v, n, 0, 11)) { error = "--quest needs a level from 0 to 11, not \"" + v + "\""; return false; }
            quest = n;
        } else if (a == "--story") {
            if (!value(v)) return false;
            int n = 0;
            if (!number(v, n, 0, 4)) { error = "--story needs a chapter from 0 to 4, not \"" + v + "\""; return false; }
            story = n;
        } else if (a == "--size") {
            if (!value(v)) return false;
            // Splits at the first x: "1920x1080" gives 1920 and 1080. Each side must be from 16 to
            // 8192, and a second x makes the height fail.
            size_t x = v.find('x');
            if (x == std::string::npos || !number(v.substr(0, x), width, 16, 8192) ||
                !number(v.substr(x + 1), height, 16, 8192)) {
                error = "--size needs WIDTHxHEIGHT, not \"" + v + "\"";
                return false;
            }
        } else {
            error = "unknown flag \"" + a + "\"";
            return false;
        }
    }
    // A recording supplies the whole run, so nothing else may drive it.
    if (!replay.empty() && (!script.empty() || autoplay)) { error = "--replay plays a recording: no --script or --autoplay with it"; return false; }
    // `speed` has no unset state, so its default of 1 stands for "not given".
    if ((untilFrame || speed != 1) && replay.empty()) { error = "--until-frame and --speed go with --replay"; return false; }
    // These test whether the optionals are set, not their values, so --quest 0 and --story 0 count
    // as given.
    if (quest && story) { error = "--quest and --story exclude each other"; return false; }
    if ((quest || story) && !autoplay) { error = "--quest and --story go with --autoplay"; return false; }
    return true;
}

}  // namespace scope
