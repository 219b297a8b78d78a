#include "app/desktop/DesktopWindow.h"

#include <SDL.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <string_view>
#include <vector>
#endif

namespace scope {

namespace {

// The sanitizer build's leak check runs at exit, after the GL driver has been unloaded: the
// memory the driver keeps for the life of the process would then read as leaks in an
// unnamed library. Kept loaded, the driver still refers to that memory and nothing is
// reported; a leak in the game's own code still is.
void keepGlDriverLoadedForTheLeakCheck() {
#if defined(__SANITIZE_ADDRESS__)
    std::vector<std::string> driver;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/dri/") != std::string_view::npos || name.find("libgallium") != std::string_view::npos ||
                name.find("libLLVM") != std::string_view::npos)
                static_cast<std::vector<std::string>*>(out)->emplace_back(name);
            return 0;
        },
        &driver);
    for (const std::string& lib : driver) dlopen(lib.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

}  // namespace

DesktopWindow::~DesktopWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool DesktopWindow::open(const Options& o, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return false;
    }
    videoInit_ = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // A full-screen start opens the framed window first and then switches, as F11 does: made
    // full-screen from the start, the window keeps its framed size on a display without a
    // window manager while the game believes it fills the screen and lays out for that.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!window_) {
        error = std::string("cannot open a ") + std::to_string(o.width) + "x" + std::to_string(o.height) +
                " window with OpenGL: " + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 320, 180);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("cannot get an OpenGL 3.3 core context: ") + SDL_GetError();
        return false;
    }
    keepGlDriverLoadedForTheLeakCheck();
    // Adaptive vsync first (tears rather than stutters when late), then plain vsync.
    vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    if (o.fullscreen) toggleFullscreen();
    return true;
}

void DesktopWindow::swap() { SDL_GL_SwapWindow(window_); }

bool DesktopWindow::fullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void DesktopWindow::toggleFullscreen() {
    if (fullscreen()) {
        SDL_SetWindowFullscreen(window_, 0);
        // Back to the framed window as it was before, not to the screen-sized one below.
        SDL_SetWindowSize(window_, framed_.w, framed_.h);
        SDL_SetWindowPosition(window_, framed_.x, framed_.y);
        return;
    }
    SDL_GetWindowPosition(window_, &framed_.x, &framed_.y);
    SDL_GetWindowSize(window_, &framed_.w, &framed_.h);
    // The window is first made as large as its display: a display without a window manager
    // (a kiosk, a bare X server) does not resize a window for full screen, and the game would
    // then lay itself out for a screen-sized frame shown in the old, smaller window.
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &screen) == 0) {
        SDL_SetWindowPosition(window_, screen.x, screen.y);
        SDL_SetWindowSize(window_, screen.w, screen.h);
    }
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void DesktopWindow::drawableSize(int& w, int& h) const {
    SDL_GL_GetDrawableSize(window_, &w, &h);
    w = std::max(w, 1);
    h = std::max(h, 1);
}

Vec2 DesktopWindow::pixelRatio() const {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    return {ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f,
            wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.0f};
}

}  // namespace scope
