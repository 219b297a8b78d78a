// Script commands of the desktop program: real window events put into the queue the game
// reads (mouse, wheel, keys by their SDL names), pictures of the frame, and checks of the
// laid-out screen (adverts clear of the controls and popups, every control on screen).
//
// Event commands step no frame: the events reach the game in the next frame stepped, all of
// them in that one frame, so `key-tap Space` then `frames 1` is a tap shorter than a frame.
// Pixel coordinates count from the top left of the drawn frame, as in a screenshot.
#include <SDL.h>

#include <cmath>
#include <sstream>

#include "app/desktop/AdOverlay.h"
#include "app/desktop/CameraView.h"
#include "app/desktop/DesktopApp.h"
#include "app/desktop/SceneRenderer.h"
#include "app/desktop/UiLayout.h"
#include "app/script/ScriptPath.h"
#include "app/script/ScriptRunner.h"
#include "platform/devices/ServicesSystem.h"
#include "platform/media/MeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace scope {

namespace {

DesktopApp& app(ScriptRunner& r, const ScriptLine& l) {
    DesktopApp* a = DesktopApp::running();
    if (!a) r.malformed(l, l.args[0] + " needs the desktop program (run without --headless)");
    return *a;
}

Vec2 frameSize(DesktopApp& a) {
    int w, h;
    a.frameSize(w, h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// Where the pointer is, in frame pixels from the top left; the middle of the frame at first.
struct Pointer {
    bool known = false;
    Vec2 at;
};
Pointer& pointer() {
    static Pointer p;
    return p;
}

Vec2 pointerAt(DesktopApp& a) {
    Pointer& p = pointer();
    if (!p.known) {
        Vec2 s = frameSize(a);
        p.at = {s.x * 0.5f, s.y * 0.5f};
        p.known = true;
    }
    return p.at;
}

Uint32 windowId() {
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    return w ? SDL_GetWindowID(w) : 0;
}

// Frame pixels to the window units that SDL events carry.
void toWindow(DesktopApp& a, Vec2 p, Sint32& x, Sint32& y) {
    Vec2 k = a.pixelsPerWindowUnit();
    x = static_cast<Sint32>(std::lround(p.x / std::max(k.x, 1e-6f)));
    y = static_cast<Sint32>(std::lround(p.y / std::max(k.y, 1e-6f)));
}

void push(ScriptRunner& r, const ScriptLine& l, SDL_Event& e) {
    if (SDL_PushEvent(&e) < 0) r.fail(l, "the event in the window's queue", std::string("SDL: ") + SDL_GetError());
}

void moveTo(ScriptRunner& r, const ScriptLine& l, DesktopApp& a, Vec2 p) {
    Vec2 from = pointerAt(a);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId();
    toWindow(a, p, e.motion.x, e.motion.y);
    Sint32 fx, fy;
    toWindow(a, from, fx, fy);
    e.motion.xrel = e.motion.x - fx;
    e.motion.yrel = e.motion.y - fy;
    pointer().at = p;
    push(r, l, e);
}

Uint8 buttonArg(ScriptRunner& r, const ScriptLine& l, const std::string& s) {
    if (s == "left") return SDL_BUTTON_LEFT;
    if (s == "right") return SDL_BUTTON_RIGHT;
    r.malformed(l, "the mouse button is left or right, not \"" + s + "\"");
}

void button(ScriptRunner& r, const ScriptLine& l, DesktopApp& a, Uint8 which, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = windowId();
    e.button.button = which;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    toWindow(a, pointerAt(a), e.button.x, e.button.y);
    push(r, l, e);
}

Vec2 pixelArgs(ScriptRunner& r, const ScriptLine& l, size_t first) {
    return {static_cast<float>(r.number(l, l.args[first])), static_cast<float>(r.number(l, l.args[first + 1]))};
}

// mouse-down / mouse-up BUTTON [X Y]
void pressCommand(ScriptRunner& r, const ScriptLine& l, bool down) {
    DesktopApp& a = app(r, l);
    Uint8 which = buttonArg(r, l, l.args[1]);
    if (l.args.size() == 3) r.malformed(l, "give both X and Y, or neither");
    if (l.args.size() == 4) moveTo(r, l, a, pixelArgs(r, l, 2));
    button(r, l, a, which, down);
}

SDL_Keycode keyArg(ScriptRunner& r, const ScriptLine& l) {
    SDL_Keycode k = SDL_GetKeyFromName(l.args[1].c_str());
    if (k == SDLK_UNKNOWN)
        r.malformed(l, "\"" + l.args[1] + "\" is not an SDL key name (Space, Escape, R, F11, Keypad 4, ...)");
    return k;
}

void key(ScriptRunner& r, const ScriptLine& l, SDL_Keycode k, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = windowId();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = k;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(k);
    push(r, l, e);
}

UiLayout freshLayout(ScriptRunner& r, DesktopApp& a) {
    UiLayout layout;
    layout.build(r.runtime(), frameSize(a));
    return layout;
}

// The node's rectangle in frame pixels from the top left.
Vec2 centreFromTop(const Rect& rect, Vec2 screen) { return {rect.x + rect.w * 0.5f, screen.y - (rect.y + rect.h * 0.5f)}; }

std::string rectText(const Rect& r, Vec2 screen) {
    // Written as a screenshot reader sees it: left, top, width, height.
    std::ostringstream s;
    s << "(" << std::lround(r.x) << ", " << std::lround(screen.y - r.y - r.h) << ", " << std::lround(r.w) << " x "
      << std::lround(r.h) << ")";
    return s.str();
}

bool overlap(const Rect& a, const Rect& b) {
    // Touching edges do not count; a pixel of shared area does.
    return std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x) >= 1 &&
           std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y) >= 1;
}

std::string pathOf(const GameObject* o) {
    std::string p;
    for (; o; o = o->parent()) p = "/" + o->name + p;
    return p;
}

bool isAncestor(const GameObject* a, const GameObject* b) {
    for (const GameObject* o = b ? b->parent() : nullptr; o; o = o->parent())
        if (o == a) return true;
    return false;
}

// What a player sees of a node: a visible image, a text or a control; a node that covers
// most of the screen is a backdrop (a dimming layer, a menu's background), not a control.
bool seenControl(const UiNode& n, Vec2 screen) {
    if (n.alpha <= 0.01f) return false;
    if (n.rect.w * n.rect.h >= 0.6f * screen.x * screen.y) return false;
    bool tappable = (n.button && n.button->interactable) || n.slider;
    bool drawn = (n.image && n.image->color.a > 0.05f) || (n.text && !n.text->text.empty());
    return (tappable || drawn) && n.rect.w >= 1 && n.rect.h >= 1;
}

// A control a tap can reach: shown, interactable, and the topmost target at its centre (a
// control under an opaque popup is out of reach, whatever it overlaps).
bool tappableButton(const UiLayout& layout, const UiNode& n) {
    if (!n.receivesTaps || n.alpha <= 0.01f || !((n.button && n.button->interactable) || n.slider)) return false;
    UiLayout::Hit hit = layout.hitTest({n.rect.x + n.rect.w * 0.5f, n.rect.y + n.rect.h * 0.5f});
    return (n.button && hit.button == n.button) || (n.slider && hit.slider == n.slider);
}

// Every problem of the laid-out screen, one line each.
std::vector<std::string> layoutProblems(Runtime& rt, const UiLayout& layout) {
    std::vector<std::string> problems;
    Vec2 screen = layout.screen();
    float scale = std::min(screen.x / 1280.0f, screen.y / 720.0f);
    if (auto* sys = rt.system<ServicesSystem>()) {
        for (const AdViewState& v : sys->localAds().views()) {
            if (!v.visible) continue;
            Rect ad = AdOverlay::viewRect(v.format, v.position, screen, scale);
            const char* what = v.format == AdFormat::MRec ? "the MRec" : "the banner";
            for (const UiNode& n : layout.nodes())
                if (seenControl(n, screen) && overlap(ad, n.rect))
                    problems.push_back(std::string(what) + " " + rectText(ad, screen) + " covers " + pathOf(n.object) +
                                       " " + rectText(n.rect, screen));
        }
    }
    const std::vector<UiNode>& nodes = layout.nodes();
    for (size_t i = 0; i < nodes.size(); ++i) {
        const UiNode& n = nodes[i];
        if (!tappableButton(layout, n)) continue;
        const Rect& r = n.rect;
        if (r.x < -0.5f || r.y < -0.5f || r.x + r.w > screen.x + 0.5f || r.y + r.h > screen.y + 0.5f)
            problems.push_back(pathOf(n.object) + " " + rectText(r, screen) + " is not all on the screen");
        for (size_t j = i + 1; j < nodes.size(); ++j) {
            const UiNode& m = nodes[j];
            if (m.canvas != n.canvas || !tappableButton(layout, m)) continue;
            if (isAncestor(n.object, m.object) || isAncestor(m.object, n.object)) continue;
            if (overlap(r, m.rect))
                problems.push_back(pathOf(n.object) + " " + rectText(r, screen) + " and " + pathOf(m.object) + " " +
                                   rectText(m.rect, screen) + " overlap");
        }
    }
    return problems;
}

// Every target marker in the view (the arrows over the mission's people) that is off the
// screen or under an opaque panel or an advert, one line each; a line too when none shows.
std::vector<std::string> markerProblems(Runtime& rt, const UiLayout& layout) {
    std::vector<std::string> problems;
    Vec2 screen = layout.screen();
    float scale = std::min(screen.x / 1280.0f, screen.y / 720.0f);
    std::vector<std::pair<Rect, std::string>> covers;
    for (const UiNode& n : layout.nodes())
        if (n.image && n.alpha * n.image->color.a >= 0.5f) covers.push_back({n.rect, pathOf(n.object)});
    if (auto* sys = rt.system<ServicesSystem>())
        for (const AdViewState& v : sys->localAds().views())
            if (v.visible)
                covers.push_back({AdOverlay::viewRect(v.format, v.position, screen, scale),
                                  v.format == AdFormat::MRec ? "the MRec" : "the banner"});
    CameraView view = CameraView::of(rt, screen.x / std::max(screen.y, 1.0f));
    // The arrow as the renderer draws it: its tip on the place, its body above.
    const float size = SceneRenderer::markerPixels(static_cast<int>(screen.y));
    int shown = 0;
    for (MeshRenderer* m : rt.FindObjectsOfType<MeshRenderer>()) {
        if (!m->isActiveAndEnabled() || m->material != "marker" || m->color.a <= 0) continue;
        Vec3 p = m->transform().position();
        Vec4 c = view.viewProjection * Vec4{p.x, p.y, p.z, 1};
        std::string what = pathOf(&m->gameObject());
        if (c.w <= 0) {
            problems.push_back(what + " is behind the camera");
            continue;
        }
        ++shown;
        Rect arrow{(c.x / c.w + 1) * 0.5f * screen.x - size * 0.5f, (c.y / c.w + 1) * 0.5f * screen.y, size, size};
        if (arrow.x < 0 || arrow.y < 0 || arrow.x + arrow.w > screen.x || arrow.y + arrow.h > screen.y)
            problems.push_back(what + " " + rectText(arrow, screen) + " is not all on the screen");
        for (const auto& [rect, by] : covers)
            if (overlap(arrow, rect)) problems.push_back(what + " " + rectText(arrow, screen) + " is under " + by + " " + rectText(rect, screen));
    }
    if (shown == 0) problems.push_back("no target marker shows");
    return problems;
}

// Fails the line with every problem `find` sees on the freshly laid-out screen, one a line.
void expectNoProblems(ScriptRunner& r, const ScriptLine& l,
                      std::vector<std::string> (*find)(Runtime&, const UiLayout&), const std::string& expected) {
    DesktopApp& a = app(r, l);
    UiLayout layout = freshLayout(r, a);
    std::vector<std::string> problems = find(r.runtime(), layout);
    if (problems.empty()) return;
    std::string found;
    for (const std::string& p : problems) found += (found.empty() ? "" : "\n            ") + p;
    r.fail(l, expected, found);
}

void add(const char* name, int minA, int maxA, const char* usage,
         std::function<void(ScriptRunner&, const ScriptLine&)> f) {
    ScriptRunner::addCommand({name, minA, maxA, usage, std::move(f)});
}

const bool registered = [] {
    add("mouse-move", 2, 2, "mouse-move X Y (frame pixels from the top left)", [](ScriptRunner& r, const ScriptLine& l) {
        DesktopApp& a = app(r, l);
        moveTo(r, l, a, pixelArgs(r, l, 1));
    });
    add("mouse-down", 1, 3, "mouse-down left|right [X Y]",
        [](ScriptRunner& r, const ScriptLine& l) { pressCommand(r, l, true); });
    add("mouse-up", 1, 3, "mouse-up left|right [X Y]",
        [](ScriptRunner& r, const ScriptLine& l) { pressCommand(r, l, false); });
    add("click", 1, 2, "click PATH | click X Y", [](ScriptRunner& r, const ScriptLine& l) {
        DesktopApp& a = app(r, l);
        Vec2 at;
        if (l.args.size() == 3) {
            at = pixelArgs(r, l, 1);
        } else {
            GameObject* o = r.object(l, l.args[1]);
            UiLayout layout = freshLayout(r, a);
            const UiNode* n = layout.find(o);
            if (!n) r.fail(l, "an element laid out on the screen at " + l.args[1], "it is not shown");
            at = centreFromTop(n->rect, layout.screen());
        }
        moveTo(r, l, a, at);
        button(r, l, a, SDL_BUTTON_LEFT, true);
        button(r, l, a, SDL_BUTTON_LEFT, false);
    });
    add("wheel", 1, 1, "wheel STEPS (positive: away from you)", [](ScriptRunner& r, const ScriptLine& l) {
        app(r, l);
        double steps = r.number(l, l.args[1]);
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = windowId();
        e.wheel.y = static_cast<Sint32>(std::lround(steps));
        e.wheel.preciseY = static_cast<float>(steps);
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        push(r, l, e);
    });
    add("key-down", 1, 1, "key-down NAME (an SDL key name: Space, Escape, R, \"Keypad 4\", F11)",
        [](ScriptRunner& r, const ScriptLine& l) {
            app(r, l);
            key(r, l, keyArg(r, l), true);
        });
    add("key-up", 1, 1, "key-up NAME", [](ScriptRunner& r, const ScriptLine& l) {
        app(r, l);
        key(r, l, keyArg(r, l), false);
    });
    add("key-tap", 1, 1, "key-tap NAME (down and up before the next frame)", [](ScriptRunner& r, const ScriptLine& l) {
        app(r, l);
        SDL_Keycode k = keyArg(r, l);
        key(r, l, k, true);
        key(r, l, k, false);
    });
    add("screenshot", 1, 1, "screenshot FILE.png", [](ScriptRunner& r, const ScriptLine& l) {
        DesktopApp& a = app(r, l);
        a.render();
        std::string error;
        if (!a.saveScreenshot(l.args[1], error)) r.fail(l, "a picture in " + l.args[1], error);
    });
    add("expect-fullscreen", 1, 1, "expect-fullscreen yes|no", [](ScriptRunner& r, const ScriptLine& l) {
        DesktopApp& a = app(r, l);
        const std::string& want = l.args[1];
        if (want != "yes" && want != "no") r.malformed(l, "expect-fullscreen takes yes or no");
        bool is = a.fullscreen();
        if (is != (want == "yes")) r.fail(l, want == "yes" ? "a full-screen window" : "a framed window",
                                          is ? "full screen" : "framed");
    });
    add("expect-frame-size", 1, 1, "expect-frame-size WxH|screen (the window's pixels, and the UI laid out for them)",
        [](ScriptRunner& r, const ScriptLine& l) {
            DesktopApp& a = app(r, l);
            int w = 0, h = 0;
            if (l.args[1] == "screen") {
                SDL_Rect bounds;
                SDL_Window* window = SDL_GL_GetCurrentWindow();
                if (!window || SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) != 0)
                    r.fail(l, "the window's display", SDL_GetError());
                Vec2 density = a.pixelsPerWindowUnit();
                w = static_cast<int>(std::lround(bounds.w * density.x));
                h = static_cast<int>(std::lround(bounds.h * density.y));
            } else {
                char x = 0, rest = 0;
                std::istringstream in(l.args[1]);
                if (!(in >> w >> x >> h) || x != 'x' || w <= 0 || h <= 0 || in >> rest)
                    r.malformed(l, "expect-frame-size takes WxH (e.g. 960x540) or screen");
            }
            auto text = [](Vec2 v) { return std::to_string(std::lround(v.x)) + "x" + std::to_string(std::lround(v.y)); };
            Vec2 want{static_cast<float>(w), static_cast<float>(h)}, frame = frameSize(a), laidOut = a.layout().screen();
            if (frame != want) r.fail(l, "a " + text(want) + " frame", text(frame));
            if (laidOut != want) r.fail(l, "the UI laid out for " + text(want), "laid out for " + text(laidOut));
        });
    add("expect-layout-clear", 0, 0, "expect-layout-clear", [](ScriptRunner& r, const ScriptLine& l) {
        expectNoProblems(r, l, layoutProblems, "adverts clear of every control and popup, every control on screen and on its own");
    });
    add("expect-markers-clear", 0, 0, "expect-markers-clear", [](ScriptRunner& r, const ScriptLine& l) {
        expectNoProblems(r, l, markerProblems, "every target marker on the screen, clear of panels and adverts");
    });
    // A replay has these events as the recorded input of their frames (and a tap on a button
    // as its `press`): sent again they would come twice. A picture changes nothing.
    ScriptRunner::setReplay(ScriptReplay::Skip, {"mouse-move", "mouse-down", "mouse-up", "click", "wheel", "key-down",
                                                 "key-up", "key-tap", "screenshot"});
    ScriptRunner::setReplay(ScriptReplay::Check, {"expect-fullscreen", "expect-frame-size", "expect-layout-clear", "expect-markers-clear"});
    return true;
}();

}  // namespace

}  // namespace scope
