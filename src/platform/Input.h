#pragma once
// Input state of the current frame. Front ends (desktop events, scenario scripts) feed it
// between frames; the runtime clears the one-frame edges after each frame.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace scope {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;       // pixels, origin bottom left
    Vec2 deltaPosition;  // pixels moved since the last frame
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }

    // Keys by name ("space", "r", "escape", "keypad4", ...).
    bool GetKey(std::string_view k) const { return held_.count(std::string(k)) > 0; }
    bool GetKeyDown(std::string_view k) const { return down_.count(std::string(k)) > 0; }
    bool GetKeyUp(std::string_view k) const { return up_.count(std::string(k)) > 0; }

    // Named on-screen touch buttons that are held right now.
    bool touchButtonHeld(std::string_view name) const { return buttons_.count(std::string(name)) > 0; }

    Vec2 screenSize{1280, 720};
    float scrollDelta = 0;

    // ---- feeding ----
    void addTouch(const Touch& t) { touches_.push_back(t); }
    void keyDown(const std::string& k) {
        if (held_.insert(k).second) down_.insert(k);
    }
    void keyUp(const std::string& k) {
        if (held_.erase(k)) up_.insert(k);
    }
    // A key pressed and released within one frame.
    void keyTap(const std::string& k) {
        down_.insert(k);
        up_.insert(k);
    }
    void setTouchButton(const std::string& name, bool held) {
        if (held) buttons_.insert(name);
        else buttons_.erase(name);
    }
    // What was fed for a frame, as a run's recording keeps it and a replay puts it back.
    struct Fed {
        std::vector<Touch> touches;
        std::set<std::string, std::less<>> held, down, up, buttons;
        Vec2 screenSize;
        float scrollDelta = 0;
    };
    Fed fed() const { return {touches_, held_, down_, up_, buttons_, screenSize, scrollDelta}; }
    void restore(const Fed& f) {
        touches_ = f.touches;
        held_ = f.held;
        down_ = f.down;
        up_ = f.up;
        buttons_ = f.buttons;
        screenSize = f.screenSize;
        scrollDelta = f.scrollDelta;
    }

    // After a frame: one-frame edges end, finished touches go.
    void endFrame() {
        down_.clear();
        up_.clear();
        touches_.clear();
        scrollDelta = 0;
    }

private:
    std::vector<Touch> touches_;
    std::set<std::string, std::less<>> held_, down_, up_;
    std::set<std::string, std::less<>> buttons_;
};

}  // namespace scope
