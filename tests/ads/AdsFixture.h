#pragma once
// A runtime with its own services system, and a scene "Ads" whose root object "Ads" carries
// an ad manager with test ids. Frames are a quarter second by default: every wait and
// latency used here is a whole number of them, so times compare exactly.
#include <memory>
#include <string>
#include <vector>

#include "ads/MaxSDKManager.h"
#include "platform/devices/ServicesSystem.h"
#include "support/RuntimeFixture.h"

namespace scope::test {

// Scene JSON for one root object `name` carrying an ad manager whose ids end in `suffix`.
inline std::string managerObject(const std::string& name, const std::string& suffix) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "MaxSDKManager", "fields": {
        "MaxSdkKey": "key-)" + suffix + R"(", "InterstitialAdUnitId": "inter-)" + suffix +
           R"(", "RewardedAdUnitId": "rewarded-)" + suffix + R"(", "BannerAdUnitId": "banner-)" + suffix +
           R"(", "MRecAdUnitId": "mrec-)" + suffix + R"("}}]})";
}

class AdsFixture : public RuntimeFixture {
protected:
    static constexpr int kFramesPerSecond = 4;
    static constexpr float kFrame = 1.0f / kFramesPerSecond;
    ServicesSystem* svc = nullptr;  // owned by rt

    ~AdsFixture() override { rt.reset(); }  // scene objects go before the services they use

    // The default build: "Ads" (the manager), "Menu" (a second manager with other ids) and
    // the level select, which a level skip asks for.
    void defaultScenes() {
        buildList({"Ads", "Menu", "VirirLevelScene"});
        scene("Ads", R"({"objects": [)" + managerObject("Ads", "1") + "]}");
        scene("Menu", R"({"objects": [)" + managerObject("Ads2", "2") + "]}");
        scene("VirirLevelScene", R"({"objects": []})");
    }
    // Like start(), with a fresh services system installed before the scene is built. May be
    // called again for a fresh run.
    void startWithServices(const std::string& sceneName) {
        rt.reset();
        rt = std::make_unique<Runtime>(Runtime::Config{dir.path(), 7}, std::make_unique<MemorySettings>());
        svc = &rt->addSystem(std::make_unique<ServicesSystem>(*rt));
        rt->loadBuildList();
        rt->loadSceneNow(sceneName);
    }
    void run(double s) { seconds(s, kFramesPerSecond); }
    // Past initialisation (0.2 s) and the first loads (0.5 s) of every format.
    void runUntilLoaded() { run(1.0); }

    MaxSDKManager* manager() { return MaxSDKManager::instance.get(); }
    LocalAdNetwork& ads() { return svc->localAds(); }
    StoredSettings& store() { return rt->settings(); }
    const std::vector<AnalyticsRecord>& events() { return svc->analyticsLog().events(); }
    bool logContains(const std::string& text) { return rt->log().containsSince(0, text); }
};

}  // namespace scope::test
