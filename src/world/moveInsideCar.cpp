/*
 * Puts its object back on the seat point in any frame that finds it off.
 */
#include "world/moveInsideCar.h"

namespace scope {
SCOPE_REGISTER(moveInsideCar);

void moveInsideCar::Update() {
    if ((transform().position() - kSeat).sqrLength() >= kTolerance * kTolerance) transform().setPosition(kSeat);
}

}  // namespace scope
