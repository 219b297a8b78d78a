#pragma once
// Scene-data form of an array held by shared pointer (the objective arrays that the mission
// catalogue and the in-level controller hold together): a plain JSON array, none = [].
#include <memory>
#include <vector>

#include "platform/Codecs.h"

namespace scope {

template <class V>
struct Codec<std::shared_ptr<std::vector<V>>> {
    template <class J>
    static void read(std::shared_ptr<std::vector<V>>& v, const J& j, LoadContext& ctx) {
        auto fresh = std::make_shared<std::vector<V>>();
        Codec<std::vector<V>>::read(*fresh, j, ctx);
        v = std::move(fresh);
    }
    static json write(const std::shared_ptr<std::vector<V>>& v) {
        return v ? Codec<std::vector<V>>::write(*v) : json::array();
    }
};

template <class V>
struct FieldType<std::shared_ptr<std::vector<V>>> {
    static std::string name() { return FieldType<std::vector<V>>::name(); }
};

}  // namespace scope
