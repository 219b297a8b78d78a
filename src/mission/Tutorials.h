#pragma once
// The tutorial panel of a level scene: its children are pages shown one at a time; each OK
// shows the next page, and the OK after the last page hides the panel and shows the MRec.
// The pause menu's HELP opens the pages from the first again each time (openHelp).
#include <cstdint>

#include "platform/Runtime.h"
#include "platform/ui/Image.h"

namespace scope {

class Tutorials : public Behaviour {
    SCOPE_COMPONENT(Tutorials, Behaviour)
public:
    static Ref<Tutorials> inst;  // the live panel, set on its first frame; nothing reads it

    Ref<Image> tutorialPanel;
    std::int32_t progress = 0;  // index of the next page to show

    static void describe(TypeBuilder<Tutorials>& t) {
        t.field("tutorialPanel", &Tutorials::tutorialPanel)
            .field("progress", &Tutorials::progress).atLeast(0);
        t.op("tutorialOk", &Tutorials::tutorialOk).op("openHelp", &Tutorials::openHelp);
    }

    void Start() override;
    void tutorialOk();
    void openHelp();
};

}  // namespace scope
