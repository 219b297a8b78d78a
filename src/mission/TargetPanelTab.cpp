#include "mission/TargetPanelTab.h"

#include "platform/GameObject.h"
#include "platform/media/AnimationClips.h"

namespace scope {

namespace {

void play(const Ref<Image>& panel, const char* clip) {
    if (Image* i = panel.get())
        if (auto* clips = i->gameObject().GetComponent<AnimationClips>()) clips->Play(clip);
}

}  // namespace

void TargetPanelTab::toggle(const Ref<Image>& panel) {
    if (!allowInteraction) return;
    play(panel, open ? "closeTargetPanel" : "openTargetPanel");
    open = !open;
}

Routine TargetPanelTab::showOnStart(const Ref<Image>& panel) {
    play(panel, "openTargetPanel");
    co_await wait(kShowSeconds);
    play(panel, "closeTargetPanel");
    co_await wait(kShowSeconds);
    allowInteraction = true;
}

}  // namespace scope
