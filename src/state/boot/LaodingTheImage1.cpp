#include "state/boot/LaodingTheImage1.h"

#include "state/stored_keys.h"

namespace scope {
SCOPE_REGISTER(LaodingTheImage1);

void LaodingTheImage1::Awake() {
    if (!runtime().settings().HasKey(keys::FirstTime)) return;
    // Every launch after the first skips the bar.
    if (GameObject* o = MainCanvas.get()) o->SetActive(true);
    gameObject().SetActive(false);
}

void LaodingTheImage1::onFull() { runtime().settings().SetInt(keys::FirstTime, 0); }

}  // namespace scope
