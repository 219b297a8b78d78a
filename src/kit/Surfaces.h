#pragma once
// Which surface a shot met, for its impact effect, its sound and whether a hole stays.
#include "platform/colliders/RaycastHit.h"
#include "platform/colliders/SurfaceKind.h"

namespace scope {

class MeshRenderer;

// The hit's surface, never Auto. In this order:
//   1. the collider's own `surface`, when a scene set one;
//   2. a person: the "Flesh" body parts, anything under an NPC or the player → body;
//   3. the drawn part at the point (the hit object's mesh, or a child's whose box holds the
//      point): "glass" → glass; a "residential" or "office" wall → glass on one of the window
//      panes the renderer paints there, concrete between them and on the roof; "paving" →
//      concrete;
//   4. a collider people walk on, or an upward face at street level → ground;
//   5. otherwise concrete.
SurfaceKind surfaceOf(const RaycastHit& hit);

// Whether `point` (world, on an upright face with unit normal `normal`) falls on a window
// pane of a box drawn with a wall pattern ("residential" or "office").
bool onWindowPane(const MeshRenderer& wall, Vec3 point, Vec3 normal);

}  // namespace scope
