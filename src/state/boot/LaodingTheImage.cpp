#include "state/boot/LaodingTheImage.h"

#include <algorithm>

namespace scope {
SCOPE_REGISTER(LaodingTheImage);

namespace {
void show(const Ref<GameObject>& o, bool on) {
    if (GameObject* g = o.get()) g->SetActive(on);
}
}  // namespace

void LaodingTheImage::describe(TypeBuilder<LaodingTheImage>& t) {
    t.field("MainCanvas", &LaodingTheImage::MainCanvas)
        .field("ThisCanvas", &LaodingTheImage::ThisCanvas)
        .field("fill", &LaodingTheImage::fill);
}

void LaodingTheImage::Start() {
    show(MainCanvas, false);
    show(ThisCanvas, true);
    runtime().time().setTimeScale(1, "loading screen");  // a level may have left the game frozen
    progress_ = 0;
    finished_ = false;
    if (Image* bar = fill.get()) bar->fillAmount = 0;
}

void LaodingTheImage::Update() {
    if (finished_) return;
    if (progress_ < 1) {
        // Two hundred single-precision steps of 0.005 land a hair off 1; within half a step
        // counts as full so the bar never needs a 201st frame.
        progress_ = std::min(1.0f, progress_ + kStep);
        if (progress_ > 1 - kStep / 2) progress_ = 1;
        if (Image* bar = fill.get()) bar->fillAmount = progress_;
    }
    if (progress_ < 1) return;
    finished_ = true;
    show(ThisCanvas, false);
    onFull();
    show(MainCanvas, true);
}

}  // namespace scope
