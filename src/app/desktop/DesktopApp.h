#pragma once
// The desktop game: window, renderer, UI, sound and input around one GameHost.
//
// Each frame: window events go to the input (UI taps call Button::click and
// Slider::SetValue), the game runs one frame of the measured time (at most 1/3 s), the
// scene, the UI and the overlays are drawn, and the frame's sounds are played.
//
// With --script the scenario runs first, stepping fixed frames of 1/fps seconds like the
// headless runner (drawn as it goes unless a screenshot was asked for). With --screenshot
// the game then runs --frames more fixed frames, drawn into an off-screen frame of --size,
// and the last one is written as a PNG; the program exits with the script's code (0 without
// one). Without a screenshot the game goes on interactively until it quits.
//
// With --replay the window plays a recording instead (RunReplay): the recorded frames and
// input, drawn as they go and paced by the wall clock at --speed times the recorded pace; the
// window's own input is not fed to the game, and closing the window ends the replay. With
// --screenshot the last frame replayed (--until-frame, or the recording's end) is written.
#include <filesystem>
#include <memory>
#include <string>

#include "app/host/CommandLine.h"
#include "app/host/GameHost.h"

namespace scope {

class SceneRenderer;
class UiLayout;

class DesktopApp {
public:
    explicit DesktopApp(CommandLine cl);
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    // The whole program; returns the exit code.
    int run();

    // ---- pieces, for tests and benchmarks ----
    // Window, renderers, sound and the game host (not booted yet); false with `error`. A
    // replay gives the host's options from its recording, and the run is not recorded.
    bool start(std::string& error, const HostOptions* replayed = nullptr);
    bool boot(std::string& error);
    GameHost& host();
    // The 3D renderer (after start()).
    SceneRenderer& sceneRenderer();
    void pumpEvents();
    void step(float seconds);
    void render();
    void present();
    // Waits for the graphics driver to finish the frame (so timings include drawing).
    void finishDrawing();
    bool saveScreenshot(const std::filesystem::path& file, std::string& error);
    // Size in pixels of what is drawn: the screenshot size, else the window's.
    void frameSize(int& width, int& height) const;
    // The UI as laid out by the last render().
    const UiLayout& layout() const;
    // Frame pixels per window unit: events carry window units, the game sees pixels.
    Vec2 pixelsPerWindowUnit() const;
    bool fullscreen() const;
    // The desktop game that is running its script, if any (for the desktop script commands).
    static DesktopApp* running();

private:
    class ReplayWindow;
    int replay();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The desktop entry point the program's main() reaches through FrontEnd::runDesktop.
int runDesktopGame(const CommandLine& cl);

}  // namespace scope
