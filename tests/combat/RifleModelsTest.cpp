// Each rifle carried into a level is built like its model in the armoury: the same parts (a
// bipod as two legs in view, where the armoury shows one), and lengths in the same proportion,
// so the longest rifle on the rack is the longest in the hands. Both are data a designer
// edits; this catches one being changed without the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace scope::test {
namespace {

using json = nlohmann::json;

json load(const std::string& file) {
    std::ifstream in(std::string(SCOPELINE_DATA_DIR) + "/" + file);
    EXPECT_TRUE(in) << file;
    return json::parse(in, nullptr, false);
}

const json* find(const json& o, const std::string& name) {
    if (!o.is_object()) return nullptr;
    if (o.value("name", "") == name) return &o;
    for (const char* list : {"children", "objects"})
        if (o.contains(list))
            for (const json& c : o[list])
                if (const json* r = find(c, name)) return r;
    return nullptr;
}

float axis(const json& part, const char* field, int i, float otherwise) {
    return part.contains(field) ? part[field][i].get<float>() : otherwise;
}

TEST(RifleModels, EachRifleInViewIsBuiltLikeItsArmouryModel) {
    const json rack = load("scenes/InAppPurchase.json");
    const json rifles = load("templates/rifles.json");
    ASSERT_FALSE(rack.is_discarded());
    ASSERT_FALSE(rifles.is_discarded());
    const char* names[] = {"RifleDragunov", "RifleMSR", "RifleUTR", "RifleDKS", "RifleBarrelSniper", "RifleVSS"};
    const json& carried = rifles["templates"]["SniperRifles"]["children"];
    float ratio[6] = {};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(names[i]);
        const json* shown = find(rack, "Rifle" + std::to_string(i));
        ASSERT_TRUE(shown);
        const json* armoury = find(*shown, "UndoY");
        auto held = std::find_if(carried.begin(), carried.end(), [&](const json& c) { return c.value("template", "") == names[i]; });
        ASSERT_NE(held, carried.end());
        const json* inView = find(*held, "Model");
        ASSERT_TRUE(armoury && inView);
        // The armoury's rifles lie along x, the carried ones along z; a cylinder's half
        // length is its y scale, a box's length its scale along the rifle.
        std::set<std::string> rackParts, viewParts;
        float rackLo = 1e9f, rackHi = -1e9f, viewLo = 1e9f, viewHi = -1e9f;
        for (const json& p : (*armoury)["children"]) {
            rackParts.insert(p["name"]);
            float half = axis(p, "scale", 0, 0) / 2;
            if (p.contains("components") && p["components"][0]["fields"].value("mesh", "") == "cylinder") half = axis(p, "scale", 1, 0);
            rackLo = std::min(rackLo, axis(p, "position", 0, 0) - half);
            rackHi = std::max(rackHi, axis(p, "position", 0, 0) + half);
        }
        for (const json& p : (*inView)["children"]) {
            std::string n = p["name"];
            if (n == "Muzzle") continue;  // a marker, not a part
            viewParts.insert(n.rfind("BipodLeg", 0) == 0 ? "Bipod" : n);
            bool along = p.contains("rotation") && axis(p, "rotation", 0, 0) == 90;
            float half = along ? axis(p, "scale", 1, 0) : axis(p, "scale", 2, 0) / 2;
            viewLo = std::min(viewLo, axis(p, "position", 2, 0) - half);
            viewHi = std::max(viewHi, axis(p, "position", 2, 0) + half);
        }
        EXPECT_EQ(viewParts, rackParts);
        ratio[i] = (viewHi - viewLo) / (rackHi - rackLo);
        EXPECT_GT(rackHi - rackLo, 0.8f);
    }
    for (int i = 1; i < 6; ++i) EXPECT_NEAR(ratio[i], ratio[0], ratio[0] * 0.05f) << names[i] << ": in view against the rack";
}

}  // namespace
}  // namespace scope::test
