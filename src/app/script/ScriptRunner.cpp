/*
 * Loads a scenario script, checks it, and plays it line by line through a command table shared by
 * all runners. load() rejects unknown commands and wrong argument counts up front, so execute()
 * can look a command up without reporting a missing one. Handlers get the runner back and use its
 * helpers to step frames, read arguments and fail. Failures travel as exceptions, which run()
 * turns into exit codes. Commands must be in the table before load() is called.
 */
#include "app/script/ScriptRunner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>
#include <sstream>

#include "app/script/CommandJournal.h"
#include "app/script/ScriptPath.h"

namespace scope {

// Built on first use, so static initialisers in other source files can register commands whatever
// order they run in.
std::map<std::string, ScriptCommand>& ScriptRunner::table() {
    static std::map<std::string, ScriptCommand> t;
    return t;
}

void ScriptRunner::addCommand(ScriptCommand c) {
    std::string name = c.name;
    // A command added under an existing name replaces the old entry, replay mode included.
    table()[name] = std::move(c);
}

const std::map<std::string, ScriptCommand>& ScriptRunner::commands() { return table(); }

void ScriptRunner::setReplay(ScriptReplay replay, std::initializer_list<const char*> names) {
    // at() throws std::out_of_range for a name that has not been added yet.
    for (const char* n : names) table().at(n).replay = replay;
}

void CommandJournal::note(Runtime& rt, std::vector<std::string> args) {
    CommandJournal* j = of(rt);
    if (!j || args.empty()) return;
    ScriptLine line;
    // Joined before the args are moved out, and without quotes: {"a", "b c"} gives the text "a b
    // c", while line.args keeps the exact split.
    for (const std::string& a : args) line.text += (line.text.empty() ? "" : " ") + a;
    line.args = std::move(args);
    j->commandStarting(line, ScriptReplay::Act, "desktop");
    j->commandEnded(line, ScriptReplay::Act, nullptr);
}

void ScriptRunner::execute(const ScriptLine& l) {
    const ScriptCommand& c = table().at(l.args[0]);
    CommandJournal* journal = CommandJournal::of(rt_);
    if (journal) journal->commandStarting(l, c.replay, label_);
    try {
        c.run(*this, l);
    } catch (const std::exception& e) {
        // The journal hears the end on failure too, so a started command is not left open. The
        // bare rethrow keeps the exception's own type, which run() needs to choose the exit code.
        if (journal) {
            const std::string why = failureText(l, e);
            journal->commandEnded(l, c.replay, &why);
        }
        throw;
    }
    if (journal) journal->commandEnded(l, c.replay, nullptr);
}

std::string ScriptRunner::failureText(const ScriptLine& l, const std::exception& e) const {
    // A PathError knows only the step that failed, so the place in the script is added here.
    // fail() and malformed() have already put it in their messages.
    if (dynamic_cast<const PathError*>(&e))
        return label_ + ":" + std::to_string(l.number) + ": " + l.text + "\n  " + e.what();
    return e.what();
}

namespace {
std::vector<std::function<void(ScriptRunner&)>>& markHooks() {
    static std::vector<std::function<void(ScriptRunner&)>> hooks;
    return hooks;
}
}  // namespace

void ScriptRunner::addMarkHook(std::function<void(ScriptRunner&)> hook) { markHooks().push_back(std::move(hook)); }

void ScriptRunner::setLogMark(size_t m) {
    logMark_ = m;
    // Mark and serial are updated before the hooks run, so a hook reads the new values.
    ++markSerial_;
    for (auto& hook : markHooks()) hook(*this);
}

ScriptRunner::ScriptRunner(Runtime& rt, float frameSeconds, std::function<void()> stepFrame)
    : rt_(rt), frameSeconds_(frameSeconds), stepFrame_(std::move(stepFrame)) {}

std::vector<std::string> splitScriptLine(const std::string& line, std::string& error) {
    // Blank lines, comment lines and errors all give an empty list, so the caller must look at
    // `error` to tell them apart.
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size()) break;
        // A '#' starts a comment only where a token could start: "a #b" gives a, but "a#b" stays
        // one token.
        if (line[i] == '#') break;
        std::string tok;
        // Quotes count only at the start of a token. To pass KEY=VALUE with a space, quote the
        // whole argument: "x=a b" in quotes is one token, while quoting just the value splits it.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    tok += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    tok += c;
                }
            }
            if (!closed) {
                error = "unclosed double quote";
                return {};
            }
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) tok += line[i++];
        }
        out.push_back(std::move(tok));
    }
    return out;
}

bool ScriptRunner::load(const std::string& text, const std::string& label, std::string& error) {
    label_ = label;
    // Lines accepted before an error stay in lines_, so run() must not follow a load() that
    // returned false.
    lines_.clear();
    std::istringstream in(text);
    std::string raw;
    int n = 0;
    while (std::getline(in, raw)) {
        ++n;
        // The tokeniser skips a trailing carriage return as whitespace, but the raw text kept for
        // messages would still carry it.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string why;
        auto args = splitScriptLine(raw, why);
        if (!why.empty()) {
            error = label + ":" + std::to_string(n) + ": " + why;
            return false;
        }
        if (args.empty()) continue;
        auto it = table().find(args[0]);
        if (it == table().end()) {
            error = label + ":" + std::to_string(n) + ": unknown command \"" + args[0] + "\"";
            return false;
        }
        const ScriptCommand& c = it->second;
        // The command itself is not counted: "ad-fill banner" has two tokens but a count of 1,
        // below that command's minimum of 2.
        int count = static_cast<int>(args.size()) - 1;
        if (count < c.minArgs || (c.maxArgs >= 0 && count > c.maxArgs)) {
            error = label + ":" + std::to_string(n) + ": usage: " + c.usage;
            return false;
        }
        lines_.push_back({n, raw, std::move(args)});
    }
    return true;
}

int ScriptRunner::run(std::ostream& out, std::ostream& err) {
    out_ = &out;
    logMark_ = rt_.log().lines().size();
    // The starting mark runs the hooks directly, so markSerial_ counts only later marks.
    for (auto& hook : markHooks()) hook(*this);
    for (const ScriptLine& l : lines_) {
        // Checked before each line, so a quit ends the script with success, provided the lines
        // before it passed.
        if (quit()) {
            out << label_ << ":" << l.number << ": the game quit; the rest of the script is skipped\n";
            return 0;
        }
        try {
            execute(l);
        } catch (const ScriptFailure& f) {
            err << f.what() << '\n';
            return 1;
        } catch (const ScriptMalformed& m) {
            err << m.what() << '\n';
            return 2;
        } catch (const PathMalformed& p) {
            // Caught ahead of its base PathError; in the other order an unreadable path would
            // return 1 instead of 2.
            err << label_ << ":" << l.number << ": " << l.text << "\n  " << p.what() << '\n';
            return 2;
        } catch (const PathError& p) {
            err << label_ << ":" << l.number << ": " << l.text << "\n  " << p.what() << '\n';
            return 1;
        }
    }
    return 0;
}

void ScriptRunner::step(int frames) {
    if (replaying_) return;
    for (int i = 0; i < frames && !quit(); ++i) stepFrame_();
}

bool ScriptRunner::stepUntil(const std::function<bool()>& done, double seconds) {
    if (replaying_) return done();
    // Callers pass at most kMaxSeconds, so the frame count fits.
    auto limit = static_cast<long long>(std::ceil(std::clamp(seconds, 0.0, kMaxSeconds) / frameSeconds_));
    // One more look than steps, so the last frame's result is seen. With 1 second and 0.25 s
    // frames, limit is 4: up to four steps and five looks. With 0 seconds it looks once and steps
    // nothing.
    for (long long i = 0; i <= limit; ++i) {
        if (done()) return true;
        if (quit()) return false;
        if (i < limit) stepFrame_();
    }
    return false;
}

void ScriptRunner::fail(const ScriptLine& l, const std::string& expected, const std::string& found) const {
    throw ScriptFailure(label_ + ":" + std::to_string(l.number) + ": " + l.text + "\n  expected: " + expected +
                        "\n  found:    " + found);
}

void ScriptRunner::malformed(const ScriptLine& l, const std::string& why) const {
    throw ScriptMalformed(label_ + ":" + std::to_string(l.number) + ": " + why);
}

GameObject* ScriptRunner::object(const ScriptLine& l, const std::string& path) const {
    try {
        return resolveScriptPath(rt_, path);
    } catch (const PathMalformed&) {
        // Passed on unchanged to keep exit code 2; a path that merely names nothing becomes a
        // failed expectation, exit code 1.
        throw;
    } catch (const PathError& e) {
        fail(l, "an object at " + path, e.what());
    }
}

namespace {
// The whole of `text` as a number; false when there is anything else or it overflows a double.
template <class T>
bool parseWhole(const std::string& text, T& v) {
    // from_chars stops at the first character it cannot use, so the end check is what rejects
    // "5s".
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc() && end == text.data() + text.size();
}
}  // namespace

double ScriptRunner::number(const ScriptLine& l, const std::string& text) const {
    // from_chars also accepts "nan" and "inf". The negated comparison below turns both away, since
    // NaN fails every ordered comparison.
    double v = 0;
    // Within float range, so that handlers may narrow it without an undefined conversion.
    if (!parseWhole(text, v) || !(std::fabs(v) <= std::numeric_limits<float>::max()))
        malformed(l, "\"" + text + "\" is not a number");
    return v;
}

long long ScriptRunner::integer(const ScriptLine& l, const std::string& text, long long min, long long max) const {
    long long v = 0;
    // Parsed as an integer from the start, so "2.0" and "1e3" are refused even though number()
    // takes them.
    if (!parseWhole(text, v) || v < min || v > max)
        malformed(l, "\"" + text + "\" is not a number: expected a whole number from " + std::to_string(min) + " to " +
                         std::to_string(max));
    return v;
}

double ScriptRunner::seconds(const ScriptLine& l, const std::string& text) const {
    double v = 0;
    // Negated so that NaN is refused as well.
    if (!parseWhole(text, v) || !(v >= 0 && v <= kMaxSeconds))
        malformed(l, "\"" + text + "\" is not a time from 0 to " + std::to_string(static_cast<long long>(kMaxSeconds)) +
                         " seconds");
    return v;
}

bool ScriptRunner::readFile(const std::filesystem::path& file, std::string& text, std::string& error) {
    std::error_code ec;
    // Checked before opening, because on some platforms a folder opens as a stream and fails only
    // when read.
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "the script " + file.string() +
                (std::filesystem::is_directory(file, ec) ? " is a folder, not a file" : " does not exist");
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the script " + file.string();
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read the script " + file.string();
        return false;
    }
    return true;
}

}  // namespace scope
