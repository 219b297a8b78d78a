#pragma once
// Entry points that optional modules provide: the desktop front end and the autoplay bot.
// Without them the program says so and exits with 2.
#include <functional>
#include <optional>

namespace scope {

struct CommandLine;
class GameHost;

class FrontEnd {
public:
    using DesktopFn = std::function<int(const CommandLine&)>;
    using AutoplayFn = std::function<int(GameHost&, std::optional<int> quest, std::optional<int> story, float dt)>;

    static void provideDesktop(DesktopFn f) { desktop() = std::move(f); }
    static void provideAutoplay(AutoplayFn f) { autoplay() = std::move(f); }
    static bool hasDesktop() { return static_cast<bool>(desktop()); }
    static int runDesktop(const CommandLine& cl);
    static int runAutoplay(GameHost& host, std::optional<int> quest, std::optional<int> story, float dt);

private:
    static DesktopFn& desktop();
    static AutoplayFn& autoplay();
};

}  // namespace scope
