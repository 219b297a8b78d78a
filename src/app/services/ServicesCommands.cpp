// Scenario-script commands for the device services: stage the ad network (fill, closing the
// shown ad) and check advert visibility and the analytics events sent.
//
// Analytics expectations read the events since the script start or the last mark, in order:
// each expect-event moves past the event it matched, so consecutive expect-events also check
// the order in which the events were sent.
#include <charconv>
#include <string>
#include <vector>

#include "app/script/ScriptRunner.h"
#include "platform/devices/ServicesSystem.h"

namespace scope {

namespace {

// Only these two words are accepted, in exact case. Nothing is returned after malformed(), so this
// relies on that call not coming back, as formatArg does too.
AnalyticsServiceId serviceArg(ScriptRunner& r, const ScriptLine& l, const std::string& text) {
    if (text == "analytics") return AnalyticsServiceId::Analytics;
    if (text == "second") return AnalyticsServiceId::Second;
    r.malformed(l, "the service must be analytics or second, not \"" + text + "\"");
}

// Script names use hyphens: interstitial, rewarded, rewarded-interstitial, banner, mrec.
AdFormat formatArg(ScriptRunner& r, const ScriptLine& l, const std::string& text) {
    std::string name = text;
    // "rewarded-interstitial" becomes "rewarded_interstitial" for parseAdFormat. Only the copy
    // changes, so the error can still quote the word as the script wrote it.
    for (char& c : name)
        if (c == '-') c = '_';
    if (auto f = parseAdFormat(name)) return *f;
    r.malformed(l, "unknown ad format \"" + text +
                       "\"; expected interstitial, rewarded, rewarded-interstitial, banner or mrec");
}

// The value stays text because the event's own parameter decides whether it is compared as a
// string or as a number.
struct ParamCheck {
    std::string key;
    std::string value;
};

std::vector<ParamCheck> paramArgs(ScriptRunner& r, const ScriptLine& l, size_t first) {
    std::vector<ParamCheck> out;
    for (size_t i = first; i < l.args.size(); ++i) {
        const std::string& a = l.args[i];
        size_t eq = a.find('=');
        // The first = splits the argument: "a=b=c" gives key "a" and value "b=c", and "a=" gives
        // an empty value. An argument without = or with an empty key is rejected.
        if (eq == std::string::npos || eq == 0) r.malformed(l, "expected KEY=VALUE, found \"" + a + "\"");
        out.push_back({a.substr(0, eq), a.substr(eq + 1)});
    }
    return out;
}

bool sameValue(const AnalyticsValue& v, const std::string& text) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s == text;
    std::int64_t want = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, want);
    // The whole text has to be an integer: "12x" yields 12 but stops before the x, so p is not end
    // and the values differ. Empty or out-of-range text sets ec. "007" equals the number 7 here,
    // though not the string "7".
    return ec == std::errc() && p == end && want == std::get<std::int64_t>(v);
}

// Parameters the script does not name are ignored; a named one that the event lacks makes the
// match fail.
bool matches(const AnalyticsRecord& e, AnalyticsServiceId service, const std::string& name,
             const std::vector<ParamCheck>& params) {
    if (e.service != service || e.name != name) return false;
    for (const ParamCheck& p : params) {
        const AnalyticsValue* v = e.param(p.key);
        if (!v || !sameValue(*v, p.value)) return false;
    }
    return true;
}

// Strings are quoted and integers are not, so a failure report tells level=3 from level="3".
std::string describe(const AnalyticsRecord& e) {
    std::string s = std::string(toString(e.service)) + " " + e.name;
    for (const auto& [key, value] : e.params) {
        s += " " + key + "=";
        if (const auto* i = std::get_if<std::int64_t>(&value))
            s += std::to_string(*i);
        else
            s += "\"" + std::get<std::string>(value) + "\"";
    }
    return s;
}

std::string unread(const std::vector<AnalyticsRecord>& events, size_t from) {
    if (from >= events.size()) return "no events since the mark";
    std::string s;
    for (size_t i = from; i < events.size(); ++i) s += (i > from ? "; " : "") + describe(events[i]);
    return s;
}

// minA and maxA leave out the command word, so handlers find their first argument at args[1]. A
// maxA of -1 sets no upper limit.
void add(const char* name, int minA, int maxA, const char* usage,
         std::function<void(ScriptRunner&, const ScriptLine&)> f) {
    ScriptRunner::addCommand({name, minA, maxA, usage, std::move(f)});
}

// Initialising this constant runs the lambda, which registers the mark hook and the commands
// without a call from elsewhere.
const bool registered = [] {
    ScriptRunner::addMarkHook([](ScriptRunner& r) {
        ServicesSystem& s = services(r.runtime());
        // The cursor is an index into the log; set to its size, it hides everything sent so far
        // from the expectations that follow.
        s.scriptCursor = s.analyticsLog().events().size();
    });

    add("expect-event", 2, -1, "expect-event analytics|second NAME [KEY=VALUE ...]",
        [](ScriptRunner& r, const ScriptLine& l) {
            AnalyticsServiceId service = serviceArg(r, l, l.args[1]);
            std::vector<ParamCheck> params = paramArgs(r, l, 3);
            ServicesSystem& s = services(r.runtime());
            const auto& events = s.analyticsLog().events();
            for (size_t i = s.scriptCursor; i < events.size(); ++i) {
                if (matches(events[i], service, l.args[2], params)) {
                    // With the cursor at 4 and a match at 6, it moves to 7: events 4 and 5 are
                    // passed over and later lines cannot match them. Without a match it stays put,
                    // so the failure report lists every unread event.
                    s.scriptCursor = i + 1;
                    return;
                }
            }
            std::string want = l.args[1] + " " + l.args[2];
            for (const ParamCheck& p : params) want += " " + p.key + "=" + p.value;
            r.fail(l, want + " after the events already matched", unread(events, s.scriptCursor));
        });
    add("expect-no-event", 2, 2, "expect-no-event analytics|second NAME", [](ScriptRunner& r, const ScriptLine& l) {
        AnalyticsServiceId service = serviceArg(r, l, l.args[1]);
        ServicesSystem& s = services(r.runtime());
        const auto& events = s.analyticsLog().events();
        // Covers the events from the cursor to the present end of the log. The cursor does not
        // move, so a later expect-event can still match what was scanned here.
        for (size_t i = s.scriptCursor; i < events.size(); ++i)
            if (matches(events[i], service, l.args[2], {}))
                r.fail(l, "no " + l.args[1] + " event " + l.args[2], describe(events[i]));
    });
    add("ad-fill", 2, 2, "ad-fill FORMAT always|never|P", [](ScriptRunner& r, const ScriptLine& l) {
        AdFormat format = formatArg(r, l, l.args[1]);
        std::string why;
        if (!services(r.runtime()).localAds().setFill(format, l.args[2], &why)) r.malformed(l, why);
    });
    // Closing queues the reward (when watched to the end) and the hidden event; one frame is
    // stepped so the game has handled them when the next line runs.
    auto close = [](bool watchedToEnd) {
        // The flag is captured by value because the returned handler outlives this call.
        return [watchedToEnd](ScriptRunner& r, const ScriptLine& l) {
            LocalAdNetwork& ads = services(r.runtime()).localAds();
            if (!ads.shownFormat()) r.fail(l, "a full-screen ad on screen", "none");
            ads.closeShown(watchedToEnd);
            r.step();
        };
    };
    add("ad-close", 0, 0, "ad-close (the shown ad, watched to the end; steps one frame)", close(true));
    add("ad-close-early", 0, 0, "ad-close-early (the shown ad, before its end; steps one frame)", close(false));
    // A tap on an advert: the visible banner or MRec of the format, or the full-screen ad
    // on screen. The game hears a clicked event; nothing else changes.
    add("ad-click", 1, 1, "ad-click FORMAT (the visible view, or the shown full-screen ad)",
        [](ScriptRunner& r, const ScriptLine& l) {
            AdFormat format = formatArg(r, l, l.args[1]);
            LocalAdNetwork& ads = services(r.runtime()).localAds();
            if (format == AdFormat::Banner || format == AdFormat::MRec) {
                // Views are tried in turn; if clickView refuses one, the search goes on, and the
                // line fails only when none accepts the click.
                for (const AdViewState& v : ads.views())
                    if (v.format == format && v.visible && v.loaded && ads.clickView(format, v.adUnit)) return;
                r.fail(l, l.args[1] + " shown with an ad in it", "none");
            }
            // The format is compared first, so an ad of another format on screen is reported as a
            // failure without being clicked.
            if (ads.shownFormat() != format || !ads.clickShown()) r.fail(l, "a " + l.args[1] + " ad on screen", "none");
        });
    add("expect-ad", 2, 2, "expect-ad FORMAT shown|hidden", [](ScriptRunner& r, const ScriptLine& l) {
        AdFormat format = formatArg(r, l, l.args[1]);
        if (l.args[2] != "shown" && l.args[2] != "hidden") r.malformed(l, "expect-ad takes shown or hidden");
        const bool want = l.args[2] == "shown";
        LocalAdNetwork& ads = services(r.runtime()).localAds();
        // For full-screen formats only the one on screen counts: "expect-ad interstitial hidden"
        // holds while a rewarded ad is shown.
        bool is = false;
        if (format == AdFormat::Banner)
            is = ads.bannerVisible();
        else if (format == AdFormat::MRec)
            is = ads.mrecVisible();
        else
            is = ads.shownFormat() == format;
        if (is != want) r.fail(l, l.args[1] + " " + l.args[2], is ? "shown" : "hidden");
    });
    // The commands listed test state; the ad-* commands, which act on the ad network, are not
    // among them.
    ScriptRunner::setReplay(ScriptReplay::Check, {"expect-event", "expect-no-event", "expect-ad"});
    return true;
}();

}  // namespace

}  // namespace scope
