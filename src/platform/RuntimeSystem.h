#pragma once
// Services that plug into the frame (physics, navigation, the advert network, audio output).

namespace scope {

class Runtime;

class RuntimeSystem {
public:
    virtual ~RuntimeSystem() = default;
    // Frame step 2: deliver queued platform events on the main thread.
    virtual void pollEvents(Runtime&) {}
    // Frame step 4: one fixed physics step of `dt` game seconds.
    virtual void fixedStep(Runtime&, float dt) {}
    // After every-frame hooks (navigation agents move by the frame's game time).
    virtual void lateUpdate(Runtime&) {}
    // The current scene is about to be replaced.
    virtual void sceneUnloading(Runtime&) {}
    // A new scene has been built and its creation moments ran.
    virtual void sceneLoaded(Runtime&) {}
    // Something of this system's fills the screen over the game (a full-screen advert): a
    // phone suspends the game under it, so while any system says so game time stands still
    // whatever the time scale (real time goes on).
    virtual bool coversGame() const { return false; }
};

}  // namespace scope
