#pragma once
// The tab of the in-level target panel, shared by both in-level interface controllers. The
// panel is an image whose object plays the clips "openTargetPanel" and "closeTargetPanel". At
// level start it shows itself (open for 3 s, then shut for 3 s); only after that does the tab
// take taps, each of which slides the panel the other way.
#include "platform/Routine.h"
#include "platform/ui/Image.h"

namespace scope {

class TargetPanelTab {
public:
    // Seconds of game time the panel stays open, then shut, at level start.
    static constexpr double kShowSeconds = 3.0;

    // A tap on the tab: ignored until the start show is over.
    void toggle(const Ref<Image>& panel);
    // The start show; the owner runs it as its routine. `panel` is the owner's field, read
    // again at each step.
    Routine showOnStart(const Ref<Image>& panel);
    bool enabled() const { return allowInteraction; }

private:
    bool open = false;
    bool allowInteraction = false;
};

}  // namespace scope
