#pragma once

namespace scope {

// Kinematic bodies are moved by the caller (setTransform) and push dynamic bodies with the
// velocity implied by that motion; dynamic bodies are moved by the simulation.
enum class BodyType { Kinematic, Dynamic };

}  // namespace scope
