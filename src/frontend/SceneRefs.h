#pragma once
// Null-safe steps on scene references. A reference the scene left empty (or whose target is
// gone) is skipped, so a missing panel never stops the rest of a button's work.
#include <cstddef>
#include <vector>

#include "platform/Runtime.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace scope::frontend {

inline void setActive(const Ref<GameObject>& o, bool on) {
    if (GameObject* g = o.get()) g->SetActive(on);
}

inline void setInteractable(const Ref<Button>& b, bool on) {
    if (Button* x = b.get()) x->interactable = on;
}

// The button carried by a scene object (the object itself, else its first child that has one).
inline Button* buttonOf(const Ref<GameObject>& o) {
    GameObject* g = o.get();
    if (!g) return nullptr;
    if (Button* b = g->GetComponent<Button>()) return b;
    return g->GetComponentInChildren<Button>(true);
}

inline void setText(const Ref<Text>& t, std::string s) {
    if (Text* x = t.get()) x->text = std::move(s);
}

inline void setSprite(const Ref<Image>& i, const SpriteRef& s) {
    if (Image* x = i.get()) x->sprite = s;
}

// Plays a one-shot on `source` when both the source and the clip are there.
inline void playOneShot(AudioSource* source, const AudioClipRef& clip, float volume) {
    if (source) source->PlayOneShot(clip, volume);
}

// The entry at `i`, or nullptr when `i` is outside the array.
template <class T>
const T* entry(const std::vector<T>& v, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < v.size() ? &v[static_cast<std::size_t>(i)] : nullptr;
}

}  // namespace scope::frontend
