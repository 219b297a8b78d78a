#pragma once
// A template: an object tree from scene data that can be spawned any number of times.
// References inside it that start with "./" point into each copy.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Reflection.h"

namespace scope {

// The templates a scene can name, from its own file and the libraries it includes. The trees
// point into the parsed files, which are kept (and shared with later loads of the same files).
// A library file's templates are also kept as read (`flat`): a scene's copies are built from
// those values in place, while spawning at play time copies the tree.
struct TemplateLibrary {
    struct Entry {
        const json* tree;
        std::string file;  // where it is written, for error messages
        SceneValue flat;   // the same template as read from a library file; none for a scene's own
    };
    std::map<std::string, Entry, std::less<>> templates;
    std::vector<std::shared_ptr<const json>> documents;
    std::vector<std::shared_ptr<const SceneDoc>> flatDocuments;
    const Entry* find(std::string_view name) const {
        auto it = templates.find(name);
        return it == templates.end() ? nullptr : &it->second;
    }
};

class Prefab {
public:
    Prefab(std::string name, json tree, std::string file, std::shared_ptr<const TemplateLibrary> library)
        : name_(std::move(name)), tree_(std::move(tree)), file_(std::move(file)), library_(std::move(library)) {}
    const std::string& name() const { return name_; }
    const json& tree() const { return tree_; }
    const std::string& file() const { return file_; }
    // The template library it came from, for templates it names in turn.
    const std::shared_ptr<const TemplateLibrary>& library() const { return library_; }

private:
    std::string name_;
    json tree_;
    std::string file_;
    std::shared_ptr<const TemplateLibrary> library_;
};

// A scene-set field naming a template.
struct PrefabRef {
    std::shared_ptr<const Prefab> prefab;
    explicit operator bool() const { return prefab != nullptr; }
};

}  // namespace scope
