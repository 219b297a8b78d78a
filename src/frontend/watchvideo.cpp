#include "frontend/watchvideo.h"

#include "ads/MaxSDKManager.h"
#include "state/stored_keys.h"

namespace scope {
SCOPE_REGISTER(watchvideo);

void watchvideo::describe(TypeBuilder<watchvideo>& t) {
    t.op("watchVideo", &watchvideo::watchVideo)
        .op("ifVideoWatched", &watchvideo::ifVideoWatched)
        .op("ifVideoNotWatched", &watchvideo::ifVideoNotWatched);
}

void watchvideo::Start() { levelname = runtime().activeScene(); }

void watchvideo::watchVideo() {
    runtime().settings().SetInt(keys::Skiplvl, 1);
    if (MaxSDKManager* ads = MaxSDKManager::instance.get()) ads->ShowRewardedAd();
}

void watchvideo::ifVideoWatched() {
    // The mission controller is reached by its type and operation names, so this offer does
    // not tie the front end to the mission code.
    const TypeInfo* type = TypeRegistry::instance().find("LevelManager");
    Component* manager = nullptr;
    if (type) {
        manager = gameObject().GetComponent(*type);
        if (!manager) manager = runtime().FindObjectOfType(*type);
    }
    const OpInfo* skip = manager ? manager->type().op("skipLevel") : nullptr;
    if (!skip || skip->kind != ArgKind::None) {
        runtime().log().Log("watchvideo.ifVideoWatched: no LevelManager with a skipLevel operation in this scene");
        return;
    }
    skip->call(manager, OpArg{});
}

void watchvideo::ifVideoNotWatched() { runtime().LoadScene("Loading"); }

}  // namespace scope
