#pragma once
// Stepping and look-up for tests that run the game: the one set every fixture shares. A
// fixture says how to reach its runtime and how it steps one frame (a bare runtime, or a game
// host with its systems); frames, seconds, bounded waits and look-ups are the same everywhere.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/Runtime.h"

namespace scope::test {

class GameSteps {
public:
    static constexpr float kFrame = 1.0f / 60;  // seconds of one test frame

    virtual ~GameSteps() = default;

    void frames(int n = 1, float dt = kFrame) {
        for (int i = 0; i < n; ++i) stepFrame(dt);
    }
    // Frames covering `s` seconds of unscaled time, `perSecond` frames to the second.
    void seconds(double s, int perSecond = 60) {
        frames(static_cast<int>(s * perSecond + 0.5), 1.0f / static_cast<float>(perSecond));
    }
    // Frames of `dt` until `s` more seconds of game time (stretched by the time scale) have
    // passed; a test fails when the game clock stands still.
    void gameSeconds(double s, float dt = kFrame) {
        const double until = steppedRuntime().time().time + s;
        EXPECT_TRUE(stepUntil([&] { return steppedRuntime().time().time >= until - 1e-9; }, s + 1.0,
                              std::to_string(s) + " s of game time", dt));
    }
    // Frames of `dt` until `s` seconds of game time have passed since the game time `since`.
    void gameSecondsSince(double since, double s, float dt = kFrame) {
        EXPECT_TRUE(stepUntil([&] { return now() - since >= s; }, since + s - now() + 1.0,
                              std::to_string(s) + " s of game time since " + std::to_string(since), dt));
    }
    double now() { return steppedRuntime().time().time; }  // game seconds since the start

    // Steps frames of `dt` until `done()` holds (it is asked before the first frame too), for at
    // most `limit` seconds of game time. A frozen game clock (time scale 0) never reaches a limit
    // in game time, so the wait also ends after 100 x `limit` seconds of unscaled time. The
    // failure names `what` and the game time waited.
    ::testing::AssertionResult stepUntil(const std::function<bool()>& done, double limit, const std::string& what,
                                         float dt = kFrame) {
        const Time& t = steppedRuntime().time();
        const double gameStart = t.time, realStart = t.unscaledTime;
        while (!done()) {
            if (t.time - gameStart >= limit || t.unscaledTime - realStart >= 100 * limit)
                return ::testing::AssertionFailure()
                       << "waited " << t.time - gameStart << " s of game time (" << t.unscaledTime - realStart
                       << " s unscaled, limit " << limit << " s) for " << what;
            stepFrame(dt);
        }
        return ::testing::AssertionSuccess();
    }

    // The object at `path`, or nullptr: for tests that check an object is gone.
    GameObject* find(const std::string& path) { return steppedRuntime().FindPath(path); }
    // The object at `path`; the test fails when there is none.
    GameObject* at(const std::string& path) {
        GameObject* o = find(path);
        EXPECT_NE(o, nullptr) << "no object at " << path;
        return o;
    }
    // The T on the object at `path`; the test fails when either is missing.
    template <class T>
    T* comp(const std::string& path) {
        GameObject* o = at(path);
        T* c = o ? o->GetComponent<T>() : nullptr;
        EXPECT_TRUE(!o || c) << path << " carries no " << T::staticType().name;
        return c;
    }

    // Whether a line of the debug log holds `text`.
    bool logged(const std::string& text) {
        for (const std::string& l : steppedRuntime().log().lines())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    // Whether a line of the debug log is exactly `line`.
    bool loggedLine(const std::string& line) { return countLogged(line) > 0; }
    // How many lines of the debug log are exactly `line`.
    int countLogged(const std::string& line) {
        int n = 0;
        for (const std::string& l : steppedRuntime().log().lines()) n += l == line;
        return n;
    }

protected:
    virtual Runtime& steppedRuntime() = 0;
    virtual void stepFrame(float dt) = 0;
};

}  // namespace scope::test
