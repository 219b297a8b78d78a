#pragma once
// The game window with its OpenGL 3.3 core context (vsync when the driver offers it).
// Works on a display and on the offscreen video driver (SDL_VIDEODRIVER=offscreen), which
// gives a context without any window system.
#include <string>

#include "platform/Math.h"

struct SDL_Window;

namespace scope {

class DesktopWindow {
public:
    struct Options {
        int width = 1280, height = 720;  // window size in screen units
        bool fullscreen = false;
        bool hidden = false;  // for screenshot runs that draw off screen
        std::string title = "Scopeline";
    };

    DesktopWindow() = default;
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Starts the video subsystem, makes the window and its context; false with `error`.
    bool open(const Options& o, std::string& error);
    void swap();
    void toggleFullscreen();
    bool fullscreen() const;
    bool vsync() const { return vsync_; }
    // Pixels of the default framebuffer.
    void drawableSize(int& w, int& h) const;
    // Drawable pixels per window unit (2 on a doubled-density display).
    Vec2 pixelRatio() const;
    SDL_Window* handle() const { return window_; }

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool videoInit_ = false;
    bool vsync_ = false;
    struct {
        int x = 0, y = 0, w = 1280, h = 720;
    } framed_;  // the framed window's place, kept while full screen
};

}  // namespace scope
