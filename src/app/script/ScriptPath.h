#pragma once
// Script paths name objects:
//   "/GameManager/Child"            from the scene root
//   "$WeaponManager"                the first object carrying that behaviour (active first)
//   "...:LevelManager.InfoPopUp"    follows a reference field of that behaviour
//   "...:LevelManager.TutPNL[4]"    an array entry of it
//   ".../Child/Leaf"                child steps may follow any of these
#include <stdexcept>
#include <string>

#include "platform/Runtime.h"

namespace scope {

struct PathError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A path that is not written as a path (a bad index, a missing ":Type.field"): the script is
// malformed, not the game.
struct PathMalformed : PathError {
    using PathError::PathError;
};

// The object the path names; throws PathError saying which step named nothing, PathMalformed
// when the path cannot be read.
GameObject* resolveScriptPath(Runtime& rt, const std::string& path);

// "Type.field[1].inner": the component of that type on `o` and the field's value as JSON,
// stepped into records and arrays; throws PathError.
json readScriptField(GameObject* o, const std::string& typeDotField, Component** componentOut = nullptr);

// A LoadContext over the live scene (absolute paths only), for set-field.
class LiveLoadContext : public LoadContext {
public:
    explicit LiveLoadContext(Runtime& rt) : rt_(rt) {}
    GameObject* resolveObject(const std::string& path) override;
    Component* resolveComponent(const std::string& path, const TypeInfo& type) override;
    std::shared_ptr<const Prefab> resolvePrefab(const std::string& name) override;
    void checkAsset(std::string_view kind, const std::string& name) override;

private:
    Runtime& rt_;
};

// The "/Root/Child/Leaf" path of an object, as scripts write it.
std::string scriptPathOf(const GameObject& o);

}  // namespace scope
