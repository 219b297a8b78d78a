/*
 * Loads a scene in the background behind a progress bar. Start launches loadLevel, which requests
 * the load and then polls it once per frame, copying its progress to the bar until it is done; the
 * Vexmoor operation is independent of this.
 */
#include "state/boot/loadingscene.h"

namespace scope {
SCOPE_REGISTER(loadingscene);

void loadingscene::describe(TypeBuilder<loadingscene>& t) {
    t.field("loadobj", &loadingscene::loadobj)
        .field("Loading", &loadingscene::Loading)
        .field("levelName", &loadingscene::levelName)
        .field("VexmoorURL", &loadingscene::VexmoorURL);
    t.op("Vexmoor", &loadingscene::Vexmoor);
}

void loadingscene::Start() { StartRoutine(loadLevel()); }

void loadingscene::Vexmoor() {
    if (!VexmoorURL.empty()) runtime().platform().OpenURL(VexmoorURL);
}

Routine loadingscene::loadLevel() {
    Image* bar = Loading.get();
    if (bar) bar->fillAmount += runtime().time().deltaTime / 2;
    std::shared_ptr<AsyncLoad> op = runtime().LoadSceneAsync(levelName);
    for (;;) {
        if (op->isDone) {
            runtime().log().Log("Loading complete");
            if (GameObject* o = loadobj.get()) o->SetActive(false);
            co_return;
        }
        // Fetched afresh on each pass, since the bar may disappear during a wait. Progress 0.5
        // fills half, while 0.85 already fills it completely.
        if ((bar = Loading.get()) != nullptr) bar->fillAmount = fillFor(op->progress);
        co_await nextFrame();
    }
}

}  // namespace scope
