#pragma once
// Test behaviours that write each moment they see into one shared journal.
#include <string>
#include <vector>

#include "platform/Runtime.h"

namespace scope::test {

inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

class Probe : public Behaviour {
    SCOPE_COMPONENT(Probe, Behaviour)
public:
    std::string label;
    Ref<GameObject> other;
    PrefabRef spawn;
    static void describe(TypeBuilder<Probe>& t) {
        t.field("label", &Probe::label).field("other", &Probe::other).field("spawn", &Probe::spawn);
        t.op("Ping", &Probe::Ping).op("SetLabel", &Probe::SetLabel).op("Pair", &Probe::Pair);
    }
    void Awake() override { note("awake"); }
    void OnEnable() override { note("enable"); }
    void OnDisable() override { note("disable"); }
    void Start() override { note("start"); }
    void Update() override { ++updates; }
    void OnDestroy() override { note("destroy"); }
    void Ping() { note("ping"); }
    void SetLabel(std::string s) { label = std::move(s); }
    void Pair(int i, float f) { label = std::to_string(i) + "/" + std::to_string(f); }
    void note(const std::string& m) { journal().push_back(label + ":" + m); }
    int updates = 0;
};

// Runs first: its type's execution order is lower than Probe's.
class EarlyProbe : public Probe {
    SCOPE_COMPONENT(EarlyProbe, Probe)
public:
    static void describe(TypeBuilder<EarlyProbe>& t) { t.order(-100); }
};

// Only an every-frame hook; no other moment is written.
class Counter : public Behaviour {
    SCOPE_COMPONENT(Counter, Behaviour)
public:
    void Update() override { ++count; }
    int count = 0;
};

}  // namespace scope::test
