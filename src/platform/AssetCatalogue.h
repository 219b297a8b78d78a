#pragma once
// Names of the assets the data folder provides, by kind ("audio", "sprite", "mesh"). Scene
// references to assets are checked against it; a kind the catalogue does not list is not
// checked (tests and tools that bring no assets).
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace scope {

class AssetCatalogue {
public:
    void add(std::string_view kind, std::string name) { kinds_[std::string(kind)].insert(std::move(name)); }
    bool known(std::string_view kind, std::string_view name) const {
        auto it = kinds_.find(kind);
        return it == kinds_.end() || it->second.count(name) > 0;
    }
    bool hasKind(std::string_view kind) const { return kinds_.find(kind) != kinds_.end(); }
    const std::set<std::string, std::less<>>* names(std::string_view kind) const {
        auto it = kinds_.find(kind);
        return it == kinds_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, std::set<std::string, std::less<>>, std::less<>> kinds_;
};

}  // namespace scope
