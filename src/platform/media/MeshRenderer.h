#pragma once
// What to draw for an object: a mesh (a primitive or a composed model from the data folder),
// a colour, a surface pattern and named material floats (such as "_Emission" for shining
// crates).
#include <map>
#include <string>

#include "platform/Runtime.h"

namespace scope {

class MeshRenderer : public Component {
    SCOPE_COMPONENT(MeshRenderer, Component)
public:
    MeshRef mesh{"box"};  // "box", "sphere", "ball", "capsule", "cylinder", "rod", "plane" or a model
    Color color{0.8f, 0.8f, 0.8f, 1};
    float emission = 0;  // 0..1, added glow
    bool castShadows = true;
    // The surface drawn over the colour: "" plain; "residential" and "office" walls with
    // window grids, floor bands and shop fronts at street level (the top face a roof);
    // "glass"; "paving" slabs; "marker", a small arrow facing the screen at the object's place
    // instead of the mesh; "lamplight", at night a pool of light in the colour on the ground at
    // the object's place, the object's x scale across, its emission the strength (at 1 its
    // middle adds 0.4 of the colour to the ground's; nothing by day).
    // Other names draw plain (the renderer names them once in its log).
    std::string material;
    // The object never moves, turns or changes colour while its scene is loaded: the renderer
    // merges it with its stationary neighbours into one mesh per city block, placed once.
    // Shown, hidden or destroyed, the blocks are merged again; a move or a change of colour is
    // not seen until then.
    bool stationary = false;

    static void describe(TypeBuilder<MeshRenderer>& t) {
        t.field("mesh", &MeshRenderer::mesh).field("color", &MeshRenderer::color);
        t.field("emission", &MeshRenderer::emission).range(0, 1).field("castShadows", &MeshRenderer::castShadows);
        t.field("material", &MeshRenderer::material).field("stationary", &MeshRenderer::stationary);
    }

    // Material float properties by name; "_Emission" is the renderer's own glow.
    void SetFloat(const std::string& name, float v) {
        if (name == "_Emission") emission = v;
        else floats_[name] = v;
    }
    float GetFloat(const std::string& name) const {
        if (name == "_Emission") return emission;
        auto it = floats_.find(name);
        return it == floats_.end() ? 0.0f : it->second;
    }

private:
    std::map<std::string, float> floats_;
};

}  // namespace scope
