#include "mission/TargetPanelTab.h"

#include "platform/GameObject.h"
#include "platform/media/AnimationClips.h"
#include "platform/ui/Text.h"

namespace scope {

namespace {

// Slides the panel in (open) or out, and turns the arrow on its tab ("Tab" below the panel)
// to point the way the next tap slides it.
void slide(const Ref<Image>& panel, bool open) {
    Image* i = panel.get();
    if (!i) return;
    if (auto* clips = i->gameObject().GetComponent<AnimationClips>()) clips->Play(open ? "openTargetPanel" : "closeTargetPanel");
    if (Transform* tab = i->transform().Find("Tab"))
        if (auto* arrow = tab->gameObject().GetComponentInChildren<Text>(true)) arrow->text = open ? "<" : ">";
}

}  // namespace

void TargetPanelTab::toggle(const Ref<Image>& panel) {
    if (!allowInteraction) return;
    open = !open;
    slide(panel, open);
}

Routine TargetPanelTab::showOnStart(const Ref<Image>& panel) {
    slide(panel, true);
    co_await wait(kShowSeconds);
    slide(panel, false);
    co_await wait(kShowSeconds);
    allowInteraction = true;
}

}  // namespace scope
