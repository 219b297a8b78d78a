#pragma once
// A logo that fades in by opacity steps of 0.01 per frame (100 frames), then loads the scene
// named by `sceneName`.
#include <string>

#include "platform/Runtime.h"
#include "platform/ui/Image.h"

namespace scope {

class SplashScreen : public Behaviour {
    SCOPE_COMPONENT(SplashScreen, Behaviour)
public:
    static constexpr float kStep = 0.01f;  // opacity per frame

    Ref<Image> splashImage;  // the logo
    std::string sceneName;   // loaded once the logo is fully opaque

    static void describe(TypeBuilder<SplashScreen>& t);

    void Start() override;

private:
    Routine fadeIn();
};

}  // namespace scope
