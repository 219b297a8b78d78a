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
// Every error names the file, the object path and the field. Files nest at most 256 brackets
// deep, and objects at most 64 levels (children, object includes and template instances
// counted together); every file named in scene data lies inside the data folder.
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Prefab.h"
#include "platform/Reflection.h"

namespace scope {

class Runtime;
class GameObject;
class Component;
class Prefab;

// Reads one JSON file of scene data; throws SceneError naming `label` when it cannot be read,
// is malformed (numbers out of range included) or nests too deeply.
std::unique_ptr<SceneDoc> readSceneDoc(const std::filesystem::path& file, const std::string& label);
// The same as the general JSON library's tree.
json readSceneData(const std::filesystem::path& file, const std::string& label);
// A template library file, parsed once and kept while its text stays the same: each use reads
// the file again and compares, so an edited library is parsed afresh. Throws like readSceneData.
// The file's values as read, and the same as a tree.
struct TemplateLibraryFile {
    std::shared_ptr<const SceneDoc> flat;
    std::shared_ptr<const json> tree;
};
TemplateLibraryFile readTemplateLibrary(const std::filesystem::path& file, const std::string& label);
// The file a scene-data path (relative to the data folder) names. Throws SceneError, naming the
// file `from` that holds the path, when the path or a symbolic link on it leads outside.
std::filesystem::path dataFile(const std::filesystem::path& dataDir, const std::string& name, const std::string& from);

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
    // A field's value for a component of a template copy read in place.
    using CopyField = std::pair<std::string_view, SceneValue>;
    struct Pending {
        Component* component = nullptr;
        const json* fields = nullptr;  // of a template copy expanded as a tree, or
        SceneValue sceneFields;        // as written in a scene file, or
        std::vector<CopyField> copyFields;  // of a template copy read in place, by name
        GameObject* instanceRoot = nullptr;
        std::string objectPath;
    };
    // A "set" override of a template copy read in place: the field of the object's
    // component number `component` (the template's components, then its instances' own).
    struct Override {
        size_t component;
        std::string field;
        SceneValue value;
    };
    // An object ready to be created: read in place from its file, with its children (includes
    // spliced in) expanded likewise; or a template copy expanded as a tree. An object of a
    // template copy read in place (`inCopy`) takes each key from the last of its `layers` (the
    // instances laid over the template) that has it, else from `src`; its components are
    // those of `src`, then those of the layers; their fields are set in name order, as a tree
    // orders them, with the overrides written over them.
    struct Expanded {
        SceneValue src;
        const json* tree = nullptr;
        std::vector<Expanded> children;
        bool inCopy = false;
        bool copyRoot = false;  // roots a template copy: its "./" references start here
        std::vector<SceneValue> layers, moreComponents;
        std::vector<Override> overrides;
    };
    // The key of an object of a template copy, through its layers.
    struct Layered;
    // `depth` counts object levels from the scene root: children, includes and templates.
    json expand(json obj, const std::string& from, const std::string& parentPath, int depth);
    Expanded expand(const SceneValue& obj, const std::string& from, const std::string& parentPath, int depth);
    // A template instance and everything in it, read in place from the template library;
    // throws NotInPlace when a template it names was written in a scene file (kept as a tree).
    Expanded expandCopy(const SceneValue& obj, const std::string& from, const std::string& parentPath, int depth);
    struct NotInPlace {};
    template <class J>
    std::string checkCopyObject(const J& obj, const std::string& from, const std::string& parentPath, int depth);
    // Adds the templates of `doc` (kept alive by `owner`) and of the libraries it includes.
    void loadLibrary(const json& doc, const std::shared_ptr<const json>& owner, const std::string& from, int depth,
                     const std::shared_ptr<const SceneDoc>& flat = nullptr);
    void loadLibrary(const SceneValue& doc, const std::string& from, int depth);
    void addObjects(json& list, const std::string& from, json& out, const std::string& parentPath, int depth);
    SceneValue includedObjects(const std::string& name, const std::string& from);
    void addObjects(const SceneValue& list, const std::string& from, std::vector<Expanded>& out,
                    const std::string& parentPath, int depth, bool inCopy = false);
    void applyOverride(json& instance, const std::string& key, const json& value, const std::string& from,
                       const std::string& here, const std::string& tname);
    void applyOverride(Expanded& instance, const std::string& key, SceneValue value, const std::string& from,
                       const std::string& here, const std::string& tname);
    GameObject* create(const json& obj, GameObject* parent, GameObject* instanceRoot, const std::string& parentPath);
    GameObject* create(const Expanded& obj, GameObject* parent, GameObject* instanceRoot, const std::string& parentPath);
    // The object itself, its transform and components, without its children; `here` is set to
    // its path, and `instanceRoot` to it when it roots a template copy.
    template <class J>
    GameObject* createObject(const J& obj, GameObject* parent, GameObject*& instanceRoot, const std::string& parentPath,
                             std::string& here);
    void setFields();
    void discard();
    [[noreturn]] void fail(const std::string& where, const std::string& msg) const;
    [[noreturn]] void failIn(const std::string& file, const std::string& where, const std::string& msg) const;

    Runtime& rt_;
    std::filesystem::path file_;
    std::string fileLabel_;
    std::vector<std::unique_ptr<SceneDoc>> docs_;  // the files read, while objects are built
    std::deque<json> copies_;                      // the template copies they place
    std::vector<Expanded> objects_;
    std::shared_ptr<TemplateLibrary> library_ = std::make_shared<TemplateLibrary>();
    std::map<std::string, std::shared_ptr<const Prefab>> prefabs_;
    std::vector<GameObject*> newRoots_;
    std::vector<Pending> pending_;
    GameObject* currentRoot_ = nullptr;
    bool spawning_ = false;
    bool parsed_ = false;
};

}  // namespace scope
