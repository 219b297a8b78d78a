#include "app/desktop/DesktopInput.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "app/script/CommandJournal.h"
#include "app/script/ScriptPath.h"

#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"

namespace scope {

namespace {
// A tap may wander this share of the screen's shorter side (about 22 pixels at 720p, a
// fingertip's wobble) between press and release; further, it is a drag.
constexpr float kTapReach = 0.03f;
}  // namespace

std::vector<std::string> DesktopInput::keyNames(int k) {
    switch (k) {
        case SDLK_SPACE: return {"fire", "space"};
        case SDLK_r: return {"reload", "r"};
        case SDLK_ESCAPE: return {"escape"};
        case SDLK_RETURN: return {"return"};
        case SDLK_KP_ENTER: return {"enter"};
        case SDLK_TAB: return {"tab"};
        case SDLK_BACKSPACE: return {"backspace"};
        case SDLK_LEFT: return {"left"};
        case SDLK_RIGHT: return {"right"};
        case SDLK_UP: return {"up"};
        case SDLK_DOWN: return {"down"};
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return {"shift"};
        case SDLK_KP_0: return {"keypad0"};
        default: break;
    }
    // Keypad 1 to 9 have consecutive codes, so the offset gives the digit: SDLK_KP_4 is 3 past
    // SDLK_KP_1, plus 1 makes "keypad4". Keypad 0 comes after 9 in SDL's numbering and needs its
    // own case above.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return {"keypad" + std::to_string(k - SDLK_KP_1 + 1)};
    // SDL's letter and digit codes equal their ASCII characters. R never gets here: the switch has
    // already returned its two names.
    if (k >= SDLK_a && k <= SDLK_z) return {std::string(1, static_cast<char>(k))};
    if (k >= SDLK_0 && k <= SDLK_9) return {std::string(1, static_cast<char>(k))};
    return {};
}

void DesktopInput::slideTo(Vec2 p) {
    Slider* s = slider_.get();
    if (!s || !s->interactable || !s->isActiveAndEnabled()) return;
    const Rect& r = controlRect_;
    bool vertical = r.h > r.w;
    // Fraction along the longer side, from the left or from the bottom; a side of zero length
    // gives 0. With x 100, width 200 and the pointer at 150, t is 0.25, which on a 0 to 10 slider
    // asks for 2.5.
    float t = vertical ? (r.h > 0 ? (p.y - r.y) / r.h : 0) : (r.w > 0 ? (p.x - r.x) / r.w : 0);
    t = std::clamp(t, 0.0f, 1.0f);
    const float before = s->value;
    s->SetValue(s->minValue + (s->maxValue - s->minValue) * t);
    // The value is read back after SetValue, so a drag that leaves it unchanged adds no journal
    // line. Nine significant digits are enough to restore the same float.
    if (s->value != before) {
        char value[32];
        std::snprintf(value, sizeof value, "%.9g", static_cast<double>(s->value));
        CommandJournal::note(s->runtime(), {"slide", scriptPathOf(s->gameObject()), value});
    }
}

void DesktopInput::endTap() {
    if (Button* b = tapHeld_.get()) b->pressedLook = false;
    tapHeld_ = nullptr;
    tapShown_ = false;
}

void DesktopInput::press(Vec2 p, Runtime& rt, const OverlayTaps& overlay, Vec2 screen) {
    endTap();
    held_ = true;
    pos_ = p;
    button_ = nullptr;
    slider_ = nullptr;
    overlayPress_ = false;
    panelPress_ = false;
    if (const OverlayTaps::Area* a = overlay.at(p)) {
        overlayPress_ = true;
        overlayArea_ = *a;
        return;
    }
    if (overlay.captureAll) return;  // under a full-screen overlay nothing else reacts
    layout_.build(rt, screen);
    UiLayout::Hit hit = layout_.hitTest(p);
    if (hit.node < 0) {
        gameTouch_ = true;
        began_ = true;
        ended_ = false;
        beganPos_ = p;
        delta_ = {};
        return;
    }
    controlRect_ = hit.controlRect;
    if (hit.button) {
        button_ = hit.button;
        pressPos_ = p;
        tapReach_ = kTapReach * std::min(screen.x, screen.y);
        hit.button->pressedLook = hit.button->tappable();
        pressSeen_ = false;
    } else if (hit.slider) {
        slider_ = hit.slider;
        // Groups above can lock a slider just as they lock buttons.
        const UiNode* n = layout_.find(&hit.slider->gameObject());
        if (n && !n->groupInteractable) slider_ = nullptr;
        slideTo(p);
    } else {
        panelPress_ = true;
        pressPos_ = p;
    }
}

void DesktopInput::regrip(Runtime& rt, Vec2 screen) {
    layout_.build(rt, screen);
    if (layout_.hitTest(pressPos_).node >= 0) return;  // the panel is still there: its press
    panelPress_ = false;
    gameTouch_ = true;
    began_ = true;
    ended_ = false;
    beganPos_ = pressPos_;
    delta_ = pos_ - pressPos_;
}

void DesktopInput::drag(Vec2 p) {
    if (gameTouch_) delta_ = delta_ + (p - pos_);
    pos_ = p;
    if (Button* b = button_.get()) {
        const Vec2 moved = p - pressPos_;
        if (moved.x * moved.x + moved.y * moved.y > tapReach_ * tapReach_) {
            // A drag, not a tap: this press clicks nothing. It is the UI's like a press on a
            // panel, so it turns the view once the button goes (a popup closing under it).
            b->pressedLook = false;
            button_ = nullptr;
            panelPress_ = true;
        } else {
            b->pressedLook = controlRect_.contains(p) && b->tappable();
        }
    }
    if (slider_) slideTo(p);
}

void DesktopInput::release(Vec2 p) {
    if (!held_) return;
    drag(p);
    held_ = false;
    panelPress_ = false;
    if (gameTouch_) ended_ = true;
    if (overlayPress_) {
        overlayPress_ = false;
        if (overlayArea_.rect.contains(p) && overlayArea_.onTap) overlayArea_.onTap();
    }
    if (Button* b = button_.get()) {
        b->pressedLook = false;
        if (controlRect_.contains(p) && b->tappable()) {
            if (!pressSeen_) {
                b->pressedLook = true;
                tapHeld_ = b;
            }
            // Written down as the script line that does the same, for the run's recording.
            CommandJournal::note(b->runtime(), {"press", scriptPathOf(b->gameObject())});
            b->click();
        }
    }
    button_ = nullptr;
    slider_ = nullptr;
}

void DesktopInput::handle(const SDL_Event& e, Runtime& rt, const OverlayTaps& overlay, Vec2 screen, Vec2 ratio,
                          Actions& out) {
    Input& in = rt.input();
    // Window units, origin top left -> frame pixels, origin bottom left.
    auto toPixels = [&](int x, int y) {
        return Vec2{static_cast<float>(x) * ratio.x, screen.y - static_cast<float>(y) * ratio.y};
    };
    switch (e.type) {
        case SDL_QUIT: out.quit = true; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) out.quit = true;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll(in);
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_F11) {
                out.toggleFullscreen = true;
                break;
            }
            for (const std::string& n : keyNames(e.key.keysym.sym)) {
                in.keyDown(n);
                heldKeys_.insert(n);
            }
            break;
        case SDL_KEYUP:
            for (const std::string& n : keyNames(e.key.keysym.sym)) {
                in.keyUp(n);
                heldKeys_.erase(n);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) {
                auto before = [](std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) < 0; };
                // Made before this screen was on show, or the second click of a double click
                // whose first one ended the screen before: meant for the screen that is gone.
                if (before(e.button.timestamp, pressesFrom_)) break;
                if (e.button.clicks >= 2 && before(lastPressAt_, pressesFrom_)) break;
                lastPressAt_ = e.button.timestamp;
            }
            if (e.button.button == SDL_BUTTON_LEFT) press(toPixels(e.button.x, e.button.y), rt, overlay, screen);
            else if (e.button.button == SDL_BUTTON_RIGHT) {
                in.keyDown("zoom");
                heldKeys_.insert("zoom");
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) release(toPixels(e.button.x, e.button.y));
            else if (e.button.button == SDL_BUTTON_RIGHT) {
                in.keyUp("zoom");
                heldKeys_.erase("zoom");
            }
            break;
        case SDL_MOUSEMOTION:
            if (held_) drag(toPixels(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEWHEEL: {
            float y = e.wheel.preciseY != 0 ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            if (y == 0) break;
            in.scrollDelta += y;
            break;
        }
        default: break;
    }
}

void DesktopInput::feedFrame(Runtime& rt, Vec2 screen) {
    Input& in = rt.input();
    in.screenSize = screen;
    pressSeen_ = true;
    if (tapShown_) endTap();
    else if (tapHeld_) tapShown_ = true;
    if (held_ && panelPress_) regrip(rt, screen);
    if (!gameTouch_) return;
    Touch t;
    t.fingerId = 0;
    t.position = pos_;
    if (began_) {
        // A press and release inside one frame still gives Began, then Ended next frame.
        began_ = false;
        t.phase = TouchPhase::Began;
        t.position = beganPos_;
        in.addTouch(t);
        return;  // movement since the press stays in delta_ for the next frame
    }
    t.deltaPosition = delta_;
    if (ended_ && (delta_.x != 0 || delta_.y != 0)) {
        // A quick flick (press, move and lift between two frames) still turns the view: the
        // movement arrives as a move of its own, the lift on the next frame.
        t.phase = TouchPhase::Moved;
    } else if (ended_) {
        t.phase = TouchPhase::Ended;
        ended_ = false;
        gameTouch_ = false;
    } else {
        t.phase = (delta_.x != 0 || delta_.y != 0) ? TouchPhase::Moved : TouchPhase::Stationary;
    }
    delta_ = {};
    in.addTouch(t);
}

void DesktopInput::releaseAll(Input& in) {
    endTap();
    for (const std::string& k : heldKeys_) in.keyUp(k);
    heldKeys_.clear();
    // The pointer is let go without a click: the press did not end over anything on purpose.
    if (!held_) return;
    held_ = false;
    panelPress_ = false;
    if (gameTouch_) ended_ = true;
    overlayPress_ = false;
    if (Button* b = button_.get()) b->pressedLook = false;
    button_ = nullptr;
    slider_ = nullptr;
}

}  // namespace scope
