#pragma once
// Small null-safe steps on scene references, shared by the mission controllers. A reference
// the scene data left empty (or whose object is gone) is skipped, so a scene that lacks an
// optional piece plays on instead of crashing.
#include <string>
#include <vector>

#include "platform/Runtime.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace scope::sceneops {

inline void setActive(const Ref<GameObject>& o, bool on) {
    if (GameObject* g = o.get()) g->SetActive(on);
}

// UI images stand for their whole popup or panel object.
inline void setActive(const Ref<Image>& image, bool on) {
    if (Image* i = image.get()) i->gameObject().SetActive(on);
}

inline GameObject* objectOf(const Ref<Image>& image) {
    Image* i = image.get();
    return i ? &i->gameObject() : nullptr;
}

// The first text label on `o` or below it (inactive ones included), or nullptr.
inline Text* firstText(GameObject* o) { return o ? o->GetComponentInChildren<Text>(true) : nullptr; }

inline void setText(GameObject* o, const std::string& s) {
    if (Text* t = firstText(o)) t->text = s;
}

inline void setText(const Ref<Text>& label, const std::string& s) {
    if (Text* t = label.get()) t->text = s;
}

// The HUD canvas is switched by its Canvas component, not by its object.
inline void setCanvasEnabled(const Ref<GameObject>& o, bool on) {
    if (GameObject* g = o.get())
        if (auto* c = g->GetComponent<Canvas>()) c->setEnabled(on);
}

}  // namespace scope::sceneops
