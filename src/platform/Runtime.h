#pragma once
// The runtime: owns the scene objects, runs the frame in the fixed order, keeps game time,
// the scheduler, the stored settings, the debug log and the device services.
//
// One frame:
//   1. a scene load requested in the previous frame replaces the scene;
//   2. time advances, input is sampled (buttons and sliders call their operations);
//   3. pending first-frame calls;
//   4. physics steps (0.02 s of game time each, none while the time scale is 0);
//   5. every-frame hooks;
//   6. routines whose waits ended resume;
//   7. deferred destroys, then stored settings are committed.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AssetCatalogue.h"
#include "platform/AudioMixer.h"
#include "platform/DebugLog.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/PlatformServices.h"
#include "platform/Prefab.h"
#include "platform/Random.h"
#include "platform/RuntimeSystem.h"
#include "platform/Scheduler.h"
#include "platform/StoredSettings.h"
#include "platform/Time.h"

namespace scope {

class SceneBuilder;

// Progress of an asynchronous scene load: [0, 0.9] while preparing, done once replaced.
struct AsyncLoad {
    float progress = 0;
    bool isDone = false;
};

struct SceneError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Runtime {
public:
    struct Config {
        // Tests and tools give the data folder and the seed; the game host gives all four.
        Config(std::filesystem::path data = {}, uint64_t seed = 1, std::filesystem::path cache = {}, bool sway = false)
            : dataDir(std::move(data)), seed(seed), cacheDir(std::move(cache)), sway(sway) {}
        std::filesystem::path dataDir;  // holds build.json and scenes/
        uint64_t seed;
        std::filesystem::path cacheDir;  // files the game can make again (meshes); empty: none
        // The scope drifts with the shooter's breath (see ScopeSway). Off for scripted and
        // headless runs, so their aim stays exact, unless asked for.
        bool sway;
    };
    Runtime(Config config, std::unique_ptr<StoredSettings> settings);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // ---- services ----
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    StoredSettings& settings() { return *settings_; }
    DebugLog& log() { return log_; }
    Random& random() { return random_; }
    Input& input() { return input_; }
    PlatformServices& platform() { return platform_; }
    Scheduler& scheduler() { return scheduler_; }
    AssetCatalogue& assets() { return assets_; }
    AudioMixer& audio() { return audio_; }
    const Config& config() const { return config_; }
    // Which game of this process this is (1 for the first): what a process-wide value that
    // lasts "for the run" is kept against, so a second game in the same process starts fresh.
    uint64_t launchSerial() const { return launchSerial_; }
    // Takes the system over: it is called at the frame's fixed points and lives as long as
    // the runtime, going after every scene object.
    template <class T> T& addSystem(std::unique_ptr<T> s) {
        T& r = *s;
        systems_.push_back(s.get());
        ownedSystems_.push_back(std::move(s));
        return r;
    }
    template <class T> T* system() const {
        for (auto* s : systems_)
            if (auto* t = dynamic_cast<T*>(s)) return t;
        return nullptr;
    }

    // ---- scenes ----
    // Reads build.json: {"start": NAME, "scenes": {NAME: "scenes/file.json", ...},
    //                   "assets": {KIND: [NAME, ...]}}.
    void loadBuildList();
    const std::map<std::string, std::filesystem::path, std::less<>>& buildList() const { return build_; }
    const std::string& startSceneName() const { return startScene_; }
    bool hasScene(std::string_view name) const { return build_.count(name) > 0; }
    // Builds the named scene now (boot and tests); throws SceneError with a clear message.
    void loadSceneNow(std::string_view name);
    // Builds a scene from a file outside the build list (tests, tools).
    void loadSceneFile(const std::filesystem::path& file, std::string name);
    // The game's load by name: replaces the scene at the start of the next frame. A name
    // not in the build list is logged and ignored.
    void LoadScene(std::string_view name);
    std::shared_ptr<AsyncLoad> LoadSceneAsync(std::string_view name);
    const std::string& activeScene() const { return sceneName_; }
    uint64_t sceneLoads() const { return sceneLoads_; }

    // ---- the frame ----
    void frame(float unscaledDt);

    // ---- objects ----
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    GameObject* Instantiate(const Prefab& prefab, Vec3 position, Quat rotation, GameObject* parent = nullptr);
    GameObject* Instantiate(const PrefabRef& p, Vec3 position, Quat rotation, GameObject* parent = nullptr) {
        return p.prefab ? Instantiate(*p.prefab, position, rotation, parent) : nullptr;
    }
    void Destroy(GameObject* o, double delay = 0);
    void Destroy(Component* c, double delay = 0);
    void DontDestroyOnLoad(GameObject* o);

    const std::vector<GameObject*>& roots() const { return roots_; }
    GameObject* Find(std::string_view name) const;  // first active object of that name
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    // "/Root/Child/Leaf" (active or not).
    GameObject* FindPath(std::string_view path) const;
    Component* FindObjectOfType(const TypeInfo& type, bool includeInactive = false) const;
    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        return static_cast<T*>(FindObjectOfType(T::staticType(), includeInactive));
    }
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        findFirst(!includeInactive, [&](GameObject* o) {
            o->GetComponents(out);
            return false;
        });
        return out;
    }
    // Calls f on every object, depth first in scene order (parents before their children).
    template <class F> void forEachObject(F&& f) const {
        findFirst(false, [&](GameObject* o) {
            f(o);
            return false;
        });
    }
    // The first object in scene order that pred accepts. With activeOnly, objects not active
    // in the hierarchy are passed over together with their subtrees (all inactive too).
    template <class P> GameObject* findFirst(bool activeOnly, P&& pred) const {
        std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());  // a loop, no recursion
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            if (activeOnly && !o->activeInHierarchy()) continue;
            if (pred(o)) return o;
            stack.insert(stack.end(), o->children().rbegin(), o->children().rend());
        }
        return nullptr;
    }

    // ---- used by scene objects and components ----
    void objectActivated(GameObject* root);    // subtree became active in the hierarchy
    void objectDeactivated(GameObject* root);  // subtree stopped being active
    void componentEnabledChanged(Component* c);
    void componentAdded(Component* c);
    size_t updateListSize() const { return updateCount_; }
    // Counts the components made and the objects moved under another parent so far: a
    // look-up that keeps a list of the scene's components of some type, in scene order, walks
    // the scene again only when this has moved.
    uint64_t sceneEdits() const { return sceneEdits_; }

private:
    friend class SceneBuilder;
    friend class Transform;
    void replaceScene(std::string_view name, const std::filesystem::path& file);
    void unloadScene();
    void activateBatch(std::vector<Component*>& comps);
    void wake(Component* c);
    void goLive(Component* c);
    void goDead(Component* c);
    void runPendingStarts();
    void runUpdates();
    void processDestroys();
    void destroyNow(GameObject* o);
    void destroyComponentNow(Component* c);
    void deleteTree(GameObject* o);
    void collect(GameObject* o, std::vector<Component*>& out, bool onlyActive) const;

    Config config_;
    uint64_t launchSerial_ = 0;
    std::unique_ptr<StoredSettings> settings_;
    DebugLog log_;
    bool ownsStoreLog_ = false;  // settings_ logs into log_
    Time time_;
    Random random_;
    Input input_;
    PlatformServices platform_;
    Scheduler scheduler_;
    AssetCatalogue assets_;
    AudioMixer audio_;
    std::vector<std::unique_ptr<RuntimeSystem>> ownedSystems_;
    std::vector<RuntimeSystem*> systems_;  // the same, in the order they are called

    std::map<std::string, std::filesystem::path, std::less<>> build_;
    std::string startScene_;
    std::string sceneName_;
    uint64_t sceneLoads_ = 0;
    struct PendingLoad {
        std::string name;
        std::shared_ptr<AsyncLoad> async;
        std::unique_ptr<SceneBuilder> prepared;
    };
    std::unique_ptr<PendingLoad> pendingLoad_;

    std::vector<GameObject*> roots_;
    std::vector<Component*> updateList_;
    size_t updateCount_ = 0;
    bool updateListDirty_ = false;
    std::vector<Component*> pendingStarts_;
    std::vector<Ref<Object>> destroyQueue_;
    struct DelayedDestroy {
        double at;
        uint64_t seq;
        Ref<Object> target;
        bool operator>(const DelayedDestroy& o) const { return at != o.at ? at > o.at : seq > o.seq; }
    };
    std::priority_queue<DelayedDestroy, std::vector<DelayedDestroy>, std::greater<>> delayedDestroys_;
    uint64_t seq_ = 0;
    uint64_t componentSeq_ = 0;
    uint64_t sceneEdits_ = 0;
    double physicsAccumulator_ = 0;
    bool inFrame_ = false;
    bool inBuild_ = false;  // the scene builder activates its objects in one batch
};

}  // namespace scope
