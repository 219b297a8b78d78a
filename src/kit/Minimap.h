#pragma once
// The HUD's round minimap: the player at its centre with the view straight up, and a dot in
// its marker's colour (red for the armed, blue for passers-by) for every NPC within `range`
// metres whose map marker is on; the nearest `mostDots` are drawn. The dots are this object's
// children, made as needed and hidden when unused.
#include <vector>

#include "platform/Runtime.h"

namespace scope {

class NpcRegistry;

class Minimap : public Behaviour {
    SCOPE_COMPONENT(Minimap, Behaviour)
public:
    Ref<GameObject> viewer;  // whose place and heading the map shows; the main camera if unset
    float range = 150;       // metres from the centre to the rim
    float dotSize = 9;       // reference pixels
    int mostDots = 40;       // the nearest this many are drawn

    static void describe(TypeBuilder<Minimap>& t);
    void Update() override;

    // Where a point of the world lies on the map: reference pixels from the centre, x to the
    // right of the view and y along it (the viewer's height ignored). False beyond the range.
    bool mapPoint(Vec3 world, Vec2& at) const;
    // Dots drawn in the last frame.
    int dotsShown() const { return shown_; }

private:
    GameObject* dot(size_t i);
    GameObject* viewerObject();
    Ref<NpcRegistry> registry_;  // the scene's, found once
    std::vector<Ref<GameObject>> dots_;
    int shown_ = 0;
};

}  // namespace scope
