#pragma once
// A sprite that always faces the main camera, its up axis pointing down (the sprite art is
// drawn for that orientation).
#include "platform/Runtime.h"

namespace scope {

class BillBoard : public Behaviour {
    SCOPE_COMPONENT(BillBoard, Behaviour)
public:
    void Update() override;
};

}  // namespace scope
