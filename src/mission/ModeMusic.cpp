#include "mission/ModeMusic.h"

#include "platform/media/AudioSource.h"
#include "state/stored_keys.h"

namespace scope {
SCOPE_REGISTER(ModeMusic);

void ModeMusic::Awake() {
    if (storyClip.empty() || runtime().settings().GetInt(keys::StoryMode) != 1) return;
    auto* source = GetComponent<AudioSource>();
    if (!source || source->clip.name == storyClip.name) return;
    source->clip = storyClip;
    // Placed after the source, which already started on waking: the theme takes its place.
    if (source->isPlaying()) source->Play();
}

}  // namespace scope
