#pragma once
// The first-launch loading bar: the same bar as LaodingTheImage, shown only until it has
// run to the end once per install ("FirstTime" is then present, written as 0, until a reset
// deletes it).
#include "state/boot/LaodingTheImage.h"

namespace scope {

class LaodingTheImage1 : public LaodingTheImage {
    SCOPE_COMPONENT(LaodingTheImage1, LaodingTheImage)
public:
    void Awake() override;

protected:
    void onFull() override;
};

}  // namespace scope
