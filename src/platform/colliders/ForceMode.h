#pragma once
// How Rigidbody::AddForce and friends read their vector.
//   Force:          newtons, spread over the next physics step (mass matters)
//   Acceleration:   metres per second^2 over the next step (mass ignored)
//   Impulse:        newton-seconds, applied at once (velocity changes by J / mass)
//   VelocityChange: metres per second, applied at once (mass ignored)
// Torques read the same way, with degrees where a velocity is meant.

namespace scope {

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

}  // namespace scope
