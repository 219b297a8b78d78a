#pragma once
// On a level's music object: story mode has its own theme. When the level starts in story
// mode the object's audio source plays `storyClip` instead of its own clip (the level music).
#include "platform/Runtime.h"

namespace scope {

class ModeMusic : public Behaviour {
    SCOPE_COMPONENT(ModeMusic, Behaviour)
public:
    AudioClipRef storyClip;  // none: story mode keeps the level music

    static void describe(TypeBuilder<ModeMusic>& t) { t.field("storyClip", &ModeMusic::storyClip); }

    void Awake() override;
};

}  // namespace scope
