/*
 * Flattens the UI object trees into a list of nodes in drawing order and answers hit tests from
 * that list. build picks and sorts the root canvases, and walk descends from each, passing down
 * the rectangle, opacity and tap flags. hitTest reads the list backwards, so what is drawn last is
 * reached first. Nodes hold plain pointers to objects and components, so the list must be rebuilt
 * once those change.
 */
#include "app/desktop/UiLayout.h"

#include <algorithm>

#include "platform/media/AnimationClips.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace scope {

namespace {
template <class T> T* enabledOn(const GameObject* o) {
    T* c = o->GetComponent<T>();
    return c && c->enabled() ? c : nullptr;
}
}  // namespace

// A 1280 x 720 reference on a 1920 x 1200 screen gives min(1.5, 1.67) = 1.5, so build lays the
// canvas out over 1280 x 800. An empty size gives 1, which keeps the later division valid.
float UiLayout::canvasScale(Vec2 ref, Vec2 screen) {
    if (!(ref.x > 0) || !(ref.y > 0) || !(screen.x > 0) || !(screen.y > 0)) return 1;
    return std::min(screen.x / ref.x, screen.y / ref.y);
}

void UiLayout::build(Runtime& rt, Vec2 screen) {
    nodes_.clear();
    screen_ = screen;
    // Root canvases only: a canvas inside another is drawn as part of its parent's tree.
    std::vector<Canvas*> canvases;
    for (Canvas* c : rt.FindObjectsOfType<Canvas>()) {
        if (!c->isActiveAndEnabled()) continue;
        bool nested = false;
        for (GameObject* p = c->gameObject().parent(); p && !nested; p = p->parent())
            nested = p->GetComponent<Canvas>() != nullptr;
        if (!nested) canvases.push_back(c);
    }
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (size_t i = 0; i < canvases.size(); ++i) {
        float s = canvasScale(canvases[i]->referenceResolution, screen);
        Rect root{0, 0, screen.x / s, screen.y / s};
        // The canvas object itself always spans the whole screen.
        GameObject& o = canvases[i]->gameObject();
        walk(&o, root, s, 1, true, true, static_cast<int>(i));
    }
}

void UiLayout::walk(GameObject* o, Rect parent, float scale, float alpha, bool taps, bool interactable, int canvas) {
    if (!o->activeInHierarchy()) return;
    Rect r = parent;
    // Rectangles stay in reference pixels on the way down and are scaled only when stored in the
    // node. An object without a UIRect, or one carrying a Canvas, takes its parent's rectangle
    // whole. The animation offset is added before the children are laid out, so they move along.
    if (auto* ui = o->GetComponent<UIRect>(); ui && !o->GetComponent<Canvas>()) {
        r = ui->layout(parent);
        if (auto* anim = o->GetComponent<AnimationClips>(); anim && anim->enabled()) {
            Vec3 off = anim->offset();
            r.x += off.x;
            r.y += off.y;
        }
    }
    if (auto* g = enabledOn<CanvasGroup>(o)) {
        alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
        taps = taps && g->blocksRaycasts;
        interactable = interactable && g->interactable;
    }
    UiNode n;
    n.object = o;
    n.rect = {r.x * scale, r.y * scale, r.w * scale, r.h * scale};
    n.scale = scale;
    n.alpha = alpha;
    n.receivesTaps = taps;
    n.groupInteractable = interactable;
    n.canvas = canvas;
    n.image = enabledOn<Image>(o);
    n.text = enabledOn<Text>(o);
    n.button = enabledOn<Button>(o);
    n.slider = enabledOn<Slider>(o);
    nodes_.push_back(n);
    for (GameObject* c : o->children()) walk(c, r, scale, alpha, taps, interactable, canvas);
}

// Searches linearly; the pointer leads into `nodes_` and is valid only until the next build.
const UiNode* UiLayout::find(const GameObject* object) const {
    for (const UiNode& n : nodes_)
        if (n.object == object) return &n;
    return nullptr;
}

UiLayout::Hit UiLayout::hitTest(Vec2 p) const {
    Hit h;
    // Text alone is no target, so a tap on a label falls through to the node drawn beneath it,
    // often the button that holds it.
    for (size_t k = nodes_.size(); k-- > 0;) {
        const UiNode& n = nodes_[k];
        if (!n.receivesTaps || !n.rect.contains(p)) continue;
        bool target = (n.image && n.image->raycastTarget) || n.button || n.slider;
        if (!target) continue;
        h.node = static_cast<int>(k);
        // The tap goes to the nearest control at or above the target, within its canvas.
        for (const GameObject* o = n.object; o; o = o->parent()) {
            // The climb ends at the first ancestor without a node, which lies above the root
            // canvas. When an object has both controls, the button wins.
            const UiNode* on = find(o);
            if (!on) break;
            if (on->button || on->slider) {
                h.button = on->button;
                h.slider = on->button ? nullptr : on->slider;
                h.controlRect = on->rect;
                break;
            }
        }
        return h;
    }
    return h;
}

}  // namespace scope
