#pragma once
// The asynchronous loading screen: loads `levelName` in the background and shows the
// progress on its bar, showing a full bar once the progress passes 0.8 (the last stretch of
// a load reports little). It also carries a button to a sibling game's store page.
#include <memory>
#include <string>

#include "platform/Runtime.h"
#include "platform/ui/Image.h"

namespace scope {

class loadingscene : public Behaviour {
    SCOPE_COMPONENT(loadingscene, Behaviour)
public:
    static constexpr float kShowFullAbove = 0.8f;

    Ref<GameObject> loadobj;                  // hidden when the load completes
    Ref<Image> Loading;                       // the bar, fill 0..1
    std::string levelName = "Enter Scene Name";
    std::string VexmoorURL;                   // store page of the sibling game

    static void describe(TypeBuilder<loadingscene>& t);

    void Start() override;
    void Vexmoor();

    // The bar's fill for a load progress in 0..1.
    static float fillFor(float progress) { return progress > kShowFullAbove ? 1.0f : progress; }

private:
    Routine loadLevel();
};

}  // namespace scope
