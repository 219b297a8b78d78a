/*
 * Drives the game: reads the build list, swaps scenes, wakes and retires components, and runs the
 * frame in a fixed order. A component reaches the frame in stages: activateBatch wakes it, goLive
 * queues it in pendingStarts_, runPendingStarts gives it its first call and moves it to
 * updateList_, and runUpdates walks that list. goDead takes it out again by leaving a null hole
 * that the next runUpdates closes. LoadScene and Destroy only record a request, which frame()
 * carries out at a set point. SceneBuilder makes the objects of scenes and prefabs and hands them
 * over through the same activation path.
 */
#include "platform/Runtime.h"

#include <algorithm>
#include <atomic>
#include <fstream>

#include "platform/SceneBuilder.h"

namespace scope {

Runtime::Runtime(Config config, std::unique_ptr<StoredSettings> settings)
    : config_(std::move(config)),
      settings_(std::move(settings)),
      random_(config_.seed),
      scheduler_([this](const std::string& e) { log_.Log(e); }) {
    // Shared by all runtimes of the process, hence atomic. The increment comes before the read, so
    // the first game gets 1 and 0 is not handed out.
    static std::atomic<uint64_t> launches{0};
    launchSerial_ = ++launches;
    // A store given no sink of its own tells the debug log about values it could not use.
    if (settings_ && !settings_->hasLog()) {
        settings_->setLog([this](const std::string& l) { log_.Log(l); });
        ownsStoreLog_ = true;
    }
}

// deleteTree calls neither OnDisable nor OnDestroy, so ending the game runs none of those hooks.
// The last commit of the settings comes after the objects are gone.
Runtime::~Runtime() {
    // Objects go before the scheduler: their routines die with them.
    for (GameObject* r : roots_) deleteTree(r);
    roots_.clear();
    if (settings_) settings_->commit();
    if (ownsStoreLog_) settings_->setLog({});  // the store outlives the log by a moment
}

// ---- scenes ----------------------------------------------------------------------------------

void Runtime::loadBuildList() {
    const std::string label = (config_.dataDir / "build.json").string();
    json j = readSceneData(config_.dataDir / "build.json", label);
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_object())
        throw SceneError(label + ": expected {\"start\": NAME, \"scenes\": {NAME: FILE}}");
    if (j.contains("start") && !j["start"].is_string()) throw SceneError(label + ": \"start\" must name a scene");
    build_.clear();
    for (auto& [name, path] : j["scenes"].items()) {
        if (!path.is_string()) throw SceneError(label + ": scene \"" + name + "\" must name a file");
        build_[name] = dataFile(config_.dataDir, path.get<std::string>(), label + ": scene \"" + name + "\"");
    }
    if (j.contains("assets")) {
        if (!j["assets"].is_object()) throw SceneError(label + ": \"assets\" must map kinds to name lists");
        for (auto& [kind, names] : j["assets"].items()) {
            if (!names.is_array()) throw SceneError(label + ": assets \"" + kind + "\" must be a list of names");
            for (auto& n : names) {
                if (!n.is_string()) throw SceneError(label + ": assets \"" + kind + "\" must be a list of names");
                assets_.add(kind, n.get<std::string>());
            }
        }
    }
    // A missing "start" leaves the name empty and passes. A given one must be among the scenes
    // read above, so this check has to follow that loop.
    startScene_ = j.value("start", std::string{});
    if (!startScene_.empty() && !hasScene(startScene_))
        throw SceneError(label + ": start scene \"" + startScene_ + "\" is not in the list");
}

void Runtime::loadSceneNow(std::string_view name) {
    auto it = build_.find(name);
    if (it == build_.end()) throw SceneError("Scene \"" + std::string(name) + "\" is not in the build list");
    replaceScene(name, it->second);
}

void Runtime::loadSceneFile(const std::filesystem::path& file, std::string name) { replaceScene(name, file); }

void Runtime::LoadScene(std::string_view name) {
    if (!hasScene(name)) {
        log_.Log("Scene \"" + std::string(name) + "\" couldn't be loaded: it is not in the build list");
        return;
    }
    // The slot holds one request, so a newer one replaces an older one that has not been served.
    // The swap waits for frame() because the caller may itself belong to the scene that goes.
    pendingLoad_ = std::make_unique<PendingLoad>();
    pendingLoad_->name = name;
}

// The returned handle is shared with the pending request, and frame() writes the progress into it.
// If another load takes the slot first, or the file cannot be built, isDone stays false.
std::shared_ptr<AsyncLoad> Runtime::LoadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncLoad>();
    if (!hasScene(name)) {
        log_.Log("Scene \"" + std::string(name) + "\" couldn't be loaded: it is not in the build list");
        return op;  // never completes, like a load that names nothing
    }
    pendingLoad_ = std::make_unique<PendingLoad>();
    pendingLoad_->name = name;
    pendingLoad_->async = op;
    return op;
}

void Runtime::unloadScene() {
    for (auto* s : systems_) s->sceneUnloading(*this);
    // The roots to go are gathered first because destroyNow erases each one from roots_, which
    // would break a loop over that vector.
    std::vector<GameObject*> doomed;
    for (GameObject* r : roots_)
        if (!r->survivor_) doomed.push_back(r);
    for (GameObject* r : doomed) destroyNow(r);
}

void Runtime::replaceScene(std::string_view name, const std::filesystem::path& file) {
    // Parse and check everything before the old scene goes, so a bad file leaves it running.
    auto builder = std::make_unique<SceneBuilder>(*this, file);
    builder->construct();
    // construct() kept the new objects out of roots_, so unloadScene does not touch them. commit()
    // adds them only now, so the old scene's OnDestroy hooks finish before the first new Awake.
    unloadScene();
    sceneName_ = name;
    ++sceneLoads_;
    builder->commit();
    for (auto* s : systems_) s->sceneLoaded(*this);
}

// ---- lifecycle --------------------------------------------------------------------------------

void Runtime::collect(GameObject* o, std::vector<Component*>& out, bool onlyActive) const {
    // Returning at an inactive object also skips its subtree, which cannot be active under it.
    // Parents come before children, so callers get scene order from this walk.
    if (onlyActive && !o->activeInHierarchy_) return;
    for (auto& c : o->components_) out.push_back(c.get());
    for (GameObject* ch : o->children_) collect(ch, out, onlyActive);
}

// The flag is set before the hook, so Awake runs once even if it toggles its own component and
// ends up here again. enabled_ plays no part: activateBatch wakes disabled components on active
// objects too.
void Runtime::wake(Component* c) {
    if (c->awoken_) return;
    c->awoken_ = true;
    if (c->type().hooks.awake) c->Awake();
}

void Runtime::goLive(Component* c) {
    if (c->live_ || !c->enabled_ || !c->object_->activeInHierarchy_ || c->object_->destroyPending_) return;
    c->live_ = true;
    if (c->type().hooks.onEnable) c->OnEnable();
    const HookFlags& h = c->type().hooks;
    // OnEnable may have switched the component off again, so live_ is read anew. A component that
    // has already started is queued as well, which is how its Update resumes after a pause.
    // pendingStart_ prevents a second entry when it is toggled repeatedly before the queue runs.
    if (c->live_ && (h.start || h.update) && !c->pendingStart_) {
        c->pendingStart_ = true;
        pendingStarts_.push_back(c);
    }
}

void Runtime::goDead(Component* c) {
    if (!c->live_) return;
    c->live_ = false;
    if (c->updateIndex_ >= 0) {
        // The slot is nulled, not erased, because runUpdates may be walking the list at this
        // moment, and erasing would shift later entries away from their updateIndex_.
        updateList_[c->updateIndex_] = nullptr;
        c->updateIndex_ = -1;
        --updateCount_;
        updateListDirty_ = true;
    }
    if (c->type().hooks.onDisable) c->OnDisable();
}

void Runtime::activateBatch(std::vector<Component*>& comps) {
    // Handles, because an early creation moment may destroy or deactivate later objects.
    std::vector<Ref<Component>> refs(comps.begin(), comps.end());
    for (auto& r : refs) {
        Component* c = r.get();
        // An earlier Awake in the batch may have switched this object off. It then stays unwoken
        // until its next activation.
        if (!c || !c->object_->activeInHierarchy_) continue;
        wake(c);
        if ((c = r.get()) != nullptr) goLive(c);
    }
}

void Runtime::objectActivated(GameObject* root) {
    std::vector<Component*> comps;
    collect(root, comps, true);
    activateBatch(comps);
}

void Runtime::objectDeactivated(GameObject* root) {
    std::vector<Component*> comps;
    // Only objects whose activeInHierarchy_ still reads true are collected, so this must run
    // before the flags of the subtree are cleared.
    collect(root, comps, true);
    std::vector<Ref<Component>> refs(comps.begin(), comps.end());
    for (auto& r : refs)
        if (Component* c = r.get()) {
            goDead(c);
            // Deactivating an object ends its routines, whereas disabling a single component in
            // componentEnabledChanged leaves them alone.
            if ((c = r.get()) != nullptr) c->StopAllRoutines();
        }
}

void Runtime::componentEnabledChanged(Component* c) {
    if (!c->object_->activeInHierarchy_) return;
    if (c->enabled_) {
        wake(c);
        goLive(c);
    } else {
        goDead(c);
    }
}

void Runtime::componentAdded(Component* c) {
    // object_ must be set before this call. seq_ rises with each component and breaks ties between
    // equal execution orders. Under inBuild_ nothing wakes here, because the fields are not set
    // yet; SceneBuilder activates the objects afterwards.
    c->seq_ = ++componentSeq_;
    ++sceneEdits_;
    if (c->object_->activeInHierarchy_ && !inBuild_) {
        wake(c);
        goLive(c);
    }
}

void Runtime::runPendingStarts() {
    if (pendingStarts_.empty()) return;
    // First-frame calls in execution order, then scene order.
    std::vector<Component*> batch;
    // The swap leaves an empty queue for components that go live during this pass, so those get
    // their first call in the next frame.
    batch.swap(pendingStarts_);
    // Entries of components destroyed since they were queued are null.
    std::erase(batch, nullptr);
    std::stable_sort(batch.begin(), batch.end(), [](Component* a, Component* b) {
        int oa = a->type().executionOrder, ob = b->type().executionOrder;
        return oa != ob ? oa < ob : a->seq_ < b->seq_;
    });
    std::vector<Ref<Component>> refs(batch.begin(), batch.end());
    for (auto& r : refs) {
        Component* c = r.get();
        if (!c) continue;
        // Cleared before the live_ test, so a component found switched off here can be queued
        // again by goLive, with its Start still owed.
        c->pendingStart_ = false;
        if (!c->live_) continue;
        if (!c->started_) {
            c->started_ = true;
            if (c->type().hooks.start) c->Start();
            c = r.get();
            if (!c || !c->live_) continue;
        }
        // A component that was already started arrives here without a second Start. The dirty flag
        // makes runUpdates sort the appended entry into place, so Start and the first Update fall
        // in the same frame.
        if (c->type().hooks.update && c->updateIndex_ < 0) {
            c->updateIndex_ = static_cast<int32_t>(updateList_.size());
            updateList_.push_back(c);
            ++updateCount_;
            updateListDirty_ = true;
        }
    }
}

void Runtime::runUpdates() {
    if (updateListDirty_) {
        // Compact the holes left by disabled components and restore the order.
        std::erase(updateList_, nullptr);
        std::stable_sort(updateList_.begin(), updateList_.end(), [](Component* a, Component* b) {
            int oa = a->type().executionOrder, ob = b->type().executionOrder;
            return oa != ob ? oa < ob : a->seq_ < b->seq_;
        });
        // goDead finds its slot through updateIndex_, so the indexes must match again after
        // sorting. From [A, null, B], where B held index 2, the list becomes [A, B] and B gets
        // index 1.
        for (size_t i = 0; i < updateList_.size(); ++i) updateList_[i]->updateIndex_ = static_cast<int32_t>(i);
        updateListDirty_ = false;
    }
    // Components that join during this pass wait for the next frame (they go through the
    // first-frame list); components that leave null their entry.
    // Behaviours live beside their scene objects, far apart in memory: fetching a few
    // entries ahead keeps the walk from waiting on each one.
    constexpr size_t kAhead = 8;
    const size_t n = updateList_.size();
    // The pointer holds for the whole loop because entries are appended only in runPendingStarts;
    // a hook that disables components just nulls slots.
    Component* const* list = updateList_.data();
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n && list[i + kAhead]) __builtin_prefetch(list[i + kAhead]);
        if (Component* c = list[i]) c->Update();
    }
}

// ---- objects --------------------------------------------------------------------------------

GameObject* Runtime::CreateObject(std::string name, GameObject* parent) {
    auto* o = new GameObject(*this, std::move(name));
    o->parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(o);
    o->activeInHierarchy_ = !parent || parent->activeInHierarchy_;
    return o;
}

GameObject* Runtime::Instantiate(const Prefab& prefab, Vec3 position, Quat rotation, GameObject* parent) {
    SceneBuilder b(*this, prefab.file());
    GameObject* o = nullptr;
    try {
        o = b.instantiate(prefab, parent, position, rotation);
    } catch (const SceneError& e) {
        // The builder has already deleted its half-made objects, so a bad prefab costs a log line
        // and callers have to expect null.
        log_.Log(e.what());
        return nullptr;
    }
    return o;
}

void Runtime::Destroy(GameObject* o, double delay) {
    if (!o) return;
    if (delay > 0) {
        // The delay counts game time, so it stands still while the time scale is 0: at time 10 a
        // delay of 2 is due once time_.time reaches 12. seq_ keeps equal due times in the order of
        // the calls.
        delayedDestroys_.push({time_.time + delay, seq_++, Ref<Object>(o)});
        return;
    }
    destroyQueue_.emplace_back(o);
}

void Runtime::Destroy(Component* c, double delay) {
    if (!c) return;
    if (delay > 0) {
        delayedDestroys_.push({time_.time + delay, seq_++, Ref<Object>(c)});
        return;
    }
    destroyQueue_.emplace_back(c);
}

void Runtime::DontDestroyOnLoad(GameObject* o) {
    if (!o) return;
    // unloadScene reads the flag on roots only, so marking a child has to mark the root, and with
    // it the whole tree survives.
    GameObject* r = o->root();
    r->survivor_ = true;
}

void Runtime::processDestroys() {
    while (!delayedDestroys_.empty() && delayedDestroys_.top().at <= time_.time) {
        destroyQueue_.push_back(delayedDestroys_.top().target);
        delayedDestroys_.pop();
    }
    // A destroy moment may queue more destroys; they are done in the same pass.
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {
        // Read by index, since hooks may push onto the queue and move its storage. A target queued
        // twice, or deleted earlier with its parent, gives null here and is skipped.
        Object* target = destroyQueue_[i].get();
        if (!target) continue;
        if (auto* o = dynamic_cast<GameObject*>(target)) destroyNow(o);
        else if (auto* c = dynamic_cast<Component*>(target)) destroyComponentNow(c);
    }
    destroyQueue_.clear();
}

void Runtime::destroyComponentNow(Component* c) {
    goDead(c);
    c->StopAllRoutines();
    if (c->awoken_ && c->type().hooks.onDestroy) c->OnDestroy();
    auto& v = c->object_->components_;
    auto it = std::find_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; });
    if (it != v.end()) v.erase(it);
}

void Runtime::destroyNow(GameObject* o) {
    if (o->destroyPending_) return;
    std::vector<Component*> comps;
    collect(o, comps, false);
    std::vector<Ref<Component>> refs(comps.begin(), comps.end());
    // The whole subtree is marked before a hook runs, so goLive refuses to revive a component in
    // it and a second destroyNow on it returns at once.
    for (std::vector<GameObject*> stack{o}; !stack.empty();) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->destroyPending_ = true;
        stack.insert(stack.end(), g->children_.begin(), g->children_.end());
    }
    // Separate passes: OnDisable runs for the whole tree, then the routines stop, then OnDestroy
    // runs, and only afterwards is anything deleted. A hook can therefore still reach the other
    // objects of the tree.
    for (auto& r : refs)
        if (Component* c = r.get()) goDead(c);
    for (auto& r : refs)
        if (Component* c = r.get()) c->StopAllRoutines();
    for (auto& r : refs)
        if (Component* c = r.get(); c && c->awoken_ && c->type().hooks.onDestroy) c->OnDestroy();
    auto& from = o->parent_ ? o->parent_->children_ : roots_;
    from.erase(std::remove(from.begin(), from.end(), o), from.end());
    deleteTree(o);
}

// Frees a subtree without hooks; the destructor and SceneBuilder::discard call it directly,
// without goDead, so it clears the raw pointers in both lists itself. The caller must drop its own
// pointer to the object.
void Runtime::deleteTree(GameObject* o) {
    for (GameObject* c : o->children_) deleteTree(c);
    for (auto& c : o->components_) {
        if (c->pendingStart_) std::replace(pendingStarts_.begin(), pendingStarts_.end(), c.get(), (Component*)nullptr);
        if (c->updateIndex_ >= 0) {
            updateList_[c->updateIndex_] = nullptr;
            --updateCount_;
            updateListDirty_ = true;
        }
        c->StopAllRoutines();
    }
    o->components_.clear();
    delete o;
}

GameObject* Runtime::Find(std::string_view name) const {
    return findFirst(true, [&](GameObject* o) { return o->name == name; });
}

GameObject* Runtime::FindWithTag(std::string_view tag) const {
    return findFirst(true, [&](GameObject* o) { return o->tag == tag; });
}

std::vector<GameObject*> Runtime::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    findFirst(true, [&](GameObject* o) {
        if (o->tag == tag) out.push_back(o);
        return false;
    });
    return out;
}

GameObject* Runtime::FindPath(std::string_view path) const {
    if (path.empty() || path[0] != '/') return nullptr;
    path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (GameObject* r : roots_) {
        if (r->name != first) continue;
        if (slash == std::string_view::npos) return r;
        // For "/Root/Child/Leaf" the root is matched by "Root" and "Child/Leaf" is looked up below
        // it. Roots may share a name, so a miss goes on to the next one.
        if (Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

Component* Runtime::FindObjectOfType(const TypeInfo& type, bool includeInactive) const {
    Component* found = nullptr;
    findFirst(!includeInactive, [&](GameObject* o) { return (found = o->GetComponent(type)) != nullptr; });
    return found;
}

// ---- the frame ------------------------------------------------------------------------------

void Runtime::frame(float unscaledDt) {
    inFrame_ = true;
    // The frame's clock moves first, so that anything started during this frame (also by
    // the creation moments of a freshly loaded scene) measures its waits from this frame.
    bool covered = false;
    for (auto* s : systems_) covered = covered || s->coversGame();
    const float scale = covered ? 0.0f : time_.timeScale();
    time_.unscaledDeltaTime = unscaledDt;
    // With a step of 0.02 s and a time scale of 0.5, game time gains 0.01 and real time 0.02;
    // under a covering system game time gains 0.
    time_.deltaTime = unscaledDt * scale;
    time_.unscaledTime += unscaledDt;
    time_.time += static_cast<double>(unscaledDt) * scale;
    ++time_.frameCount;
    audio_.now = time_.unscaledTime;
    scheduler_.gameTime = time_.time;
    scheduler_.realTime = time_.unscaledTime;
    scheduler_.frame = time_.frameCount;

    // 1. A load asked for in an earlier frame replaces the scene (an asynchronous one first
    //    spends a frame preparing).
    if (pendingLoad_) {
        // Moved out first, so a hook that asks for another load during the swap fills an empty
        // slot, which is served in the next frame.
        auto pl = std::move(pendingLoad_);
        auto file = build_.find(pl->name)->second;
        if (pl->async && !pl->prepared) {
            try {
                // The first frame of an asynchronous load only parses, then puts the request back
                // unless a newer one has taken the slot. The next frame finds the builder prepared
                // and goes straight to creating objects. If parsing fails, the request is dropped
                // and the current scene runs on.
                pl->prepared = std::make_unique<SceneBuilder>(*this, file);
                pl->prepared->parse();
                pl->async->progress = 0.9f;
                if (!pendingLoad_) pendingLoad_ = std::move(pl);
            } catch (const SceneError& e) {
                log_.Log(e.what());
            }
        } else {
            try {
                std::unique_ptr<SceneBuilder> b = pl->prepared ? std::move(pl->prepared)
                                                               : std::make_unique<SceneBuilder>(*this, file);
                b->construct();
                unloadScene();
                sceneName_ = pl->name;
                ++sceneLoads_;
                b->commit();
                for (auto* s : systems_) s->sceneLoaded(*this);
                if (pl->async) {
                    pl->async->progress = 1.0f;
                    pl->async->isDone = true;
                }
            } catch (const SceneError& e) {
                log_.Log(e.what());
            }
        }
    }

    // 2. Input and platform events (time already moved on above).
    for (auto* s : systems_) s->pollEvents(*this);

    // 3. First-frame calls.
    runPendingStarts();

    // 4. Physics on fixed steps of game time.
    if (time_.timeScale() > 0) {
        physicsAccumulator_ += time_.deltaTime;
        int steps = 0;
        // The small tolerance keeps a rounding error from putting off a step that is due. At 0.02
        // s per step, a frame of 0.5 s runs ten steps (0.2 s) and the other 0.3 s are dropped
        // below.
        while (physicsAccumulator_ >= Time::fixedDeltaTime - 1e-9 && steps < 10) {
            physicsAccumulator_ -= Time::fixedDeltaTime;
            for (auto* s : systems_) s->fixedStep(*this, Time::fixedDeltaTime);
            ++steps;
        }
        if (steps == 10) physicsAccumulator_ = 0;  // never spiral behind after a long frame
    }

    // 5. Every-frame hooks, then systems that follow them.
    runUpdates();
    for (auto* s : systems_) s->lateUpdate(*this);

    // 6. Routines.
    scheduler_.resumeDue(time_.time, time_.unscaledTime, time_.frameCount);

    // 7. Destroys and the commit of stored settings.
    processDestroys();
    // After the destroys, so values that OnDisable and OnDestroy store are part of this frame's
    // commit.
    if (settings_) settings_->commit();
    input_.endFrame();
    inFrame_ = false;
}

}  // namespace scope
