#pragma once
// Builds scene objects from scene data (one JSON file per scene) and spawns templates.
//
// A scene file:
//   { "include": ["templates/npc.json"],          template libraries, relative to the data folder
//     "templates": { "Crate": OBJECT, ... },
//     "objects": [ OBJECT, ..., {"include": "scenes/level/zone1.json"}, ... ] }
// (an object include splices in the objects of another file: an array, or an object with
// "objects" and optionally its own "templates" and "include"; it may stand in "children" too)
// OBJECT:
//   { "name": "GameManager", "tag": "Player", "layer": 8, "active": true,
//     "position": [x, y, z], "rotation": [x, y, z] (degrees), "scale": [x, y, z],
//     "components": [ { "type": "LevelManager", "enabled": true, "fields": { ... } } ],
//     "children": [ OBJECT, ... ] }
// or a template instance with field overrides:
//   { "template": "Crate", "name": "Crate 3", "position": [...],
//     "set": { "Lid:Rigidbody.mass": 2, ":BreakableCoin.reward": 50 } }
// Every error names the file, the object path and the field.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Reflection.h"

namespace scope {

class Runtime;
class GameObject;
class Component;
class Prefab;

class SceneBuilder : public LoadContext {
public:
    SceneBuilder(Runtime& rt, std::filesystem::path file);
    ~SceneBuilder() override;

    // Reads the file and expands templates; throws SceneError.
    void parse();
    // Creates every object and sets every field, outside the live scene; on error nothing is
    // left behind and SceneError is thrown.
    void construct();
    // Hands the objects to the runtime and runs their creation and enabling moments.
    void commit();

    // Spawns a template copy (already parsed) under `parent`.
    GameObject* instantiate(const Prefab& prefab, GameObject* parent, Vec3 position, Quat rotation);

    // LoadContext
    GameObject* resolveObject(const std::string& path) override;
    Component* resolveComponent(const std::string& path, const TypeInfo& type) override;
    std::shared_ptr<const Prefab> resolvePrefab(const std::string& name) override;
    void checkAsset(std::string_view kind, const std::string& name) override;

private:
    struct Pending {
        Component* component;
        const json* fields;
        GameObject* instanceRoot;
        std::string objectPath;
    };
    json expand(json obj, const std::string& where, int depth);
    void loadLibrary(const json& doc, const std::string& from, int depth);
    void addObjects(json& list, const std::string& from, int depth, json& out, const std::string& parentPath,
                    int templateDepth);
    GameObject* create(const json& obj, GameObject* parent, GameObject* instanceRoot, const std::string& parentPath);
    void setFields();
    void discard();
    [[noreturn]] void fail(const std::string& where, const std::string& msg) const;

    Runtime& rt_;
    std::filesystem::path file_;
    std::string fileLabel_;
    json doc_;
    json objects_ = json::array();
    std::shared_ptr<json> library_ = std::make_shared<json>(json::object());
    std::map<std::string, std::string> libraryFile_;  // template name -> file it came from
    std::map<std::string, std::shared_ptr<const Prefab>> prefabs_;
    std::vector<GameObject*> newRoots_;
    std::vector<Pending> pending_;
    GameObject* currentRoot_ = nullptr;
    bool spawning_ = false;
    bool parsed_ = false;
};

}  // namespace scope
