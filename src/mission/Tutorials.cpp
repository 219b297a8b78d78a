/*
 * Pages through the tutorial panel's children: tutorialOk shows page `progress`, hides the one
 * before and moves `progress` on, and openHelp rewinds to page 0 and calls it once.
 */
#include "mission/Tutorials.h"

#include "ads/MaxSDKManager.h"
#include "state/stored_keys.h"

namespace scope {
SCOPE_REGISTER(Tutorials);

Ref<Tutorials> Tutorials::inst;

void Tutorials::Start() { inst = this; }

void Tutorials::tutorialOk() {
    runtime().settings().SetInt(keys::Tutorial, 1);
    Image* panel = tutorialPanel.get();
    if (!panel) return;  // a scene without pages has nothing to page through
    GameObject& pages = panel->gameObject();
    const auto n = static_cast<std::int32_t>(pages.children().size());
    if (progress > n - 1) {
        pages.SetActive(false);
        if (MaxSDKManager* ads = MaxSDKManager::instance.get()) ads->ToggleMRecVisibilityShow();
        return;
    }
    pages.SetActive(true);
    pages.children()[static_cast<size_t>(progress)]->SetActive(true);
    if (progress > 0) pages.children()[static_cast<size_t>(progress - 1)]->SetActive(false);
    progress += 1;
}

void Tutorials::openHelp() {
    Image* panel = tutorialPanel.get();
    if (!panel) return;
    // tutorialOk hides just the page before the one it shows, so a page left open by an earlier
    // run must be switched off here.
    for (GameObject* page : panel->gameObject().children()) page->SetActive(false);
    progress = 0;
    tutorialOk();
}

}  // namespace scope
