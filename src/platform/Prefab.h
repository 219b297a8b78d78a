#pragma once
// A template: an object tree from scene data that can be spawned any number of times.
// References inside it that start with "./" point into each copy.
#include <memory>
#include <string>

#include "platform/Reflection.h"

namespace scope {

class Prefab {
public:
    Prefab(std::string name, json tree, std::string file, std::shared_ptr<const json> library)
        : name_(std::move(name)), tree_(std::move(tree)), file_(std::move(file)), library_(std::move(library)) {}
    const std::string& name() const { return name_; }
    const json& tree() const { return tree_; }
    const std::string& file() const { return file_; }
    // The template library it came from, for templates it names in turn.
    const std::shared_ptr<const json>& library() const { return library_; }

private:
    std::string name_;
    json tree_;
    std::string file_;
    std::shared_ptr<const json> library_;
};

// A scene-set field naming a template.
struct PrefabRef {
    std::shared_ptr<const Prefab> prefab;
    explicit operator bool() const { return prefab != nullptr; }
};

}  // namespace scope
