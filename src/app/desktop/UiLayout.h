#pragma once
// The UI trees of the active canvases laid out in screen pixels (origin bottom left), in the
// order they are drawn: canvases by sortingOrder (ties in scene order), each tree depth first,
// parents before children. Built fresh for drawing and for hit tests, so both see the same
// rectangles.
//
// A canvas is laid out in reference pixels over a rectangle of (width, height) / scale, with
// scale = min(width / refWidth, height / refHeight): the reference resolution always fits,
// and anchored edges follow the window on the longer side.
#include <vector>

#include "platform/Runtime.h"
#include "platform/ui/UIRect.h"

namespace scope {

class Button;
class Image;
class Slider;
class Text;

struct UiNode {
    GameObject* object = nullptr;
    Rect rect;                    // pixels, origin bottom left
    float scale = 1;              // pixels per reference pixel
    float alpha = 1;              // product of the CanvasGroup alphas above (and on) it
    bool receivesTaps = true;     // no CanvasGroup on the way turns raycasts off
    bool groupInteractable = true;
    int canvas = 0;               // index of its canvas in drawing order
    Image* image = nullptr;       // enabled components on the object
    Text* text = nullptr;
    Button* button = nullptr;
    Slider* slider = nullptr;
};

class UiLayout {
public:
    void build(Runtime& rt, Vec2 screenPixels);
    const std::vector<UiNode>& nodes() const { return nodes_; }
    Vec2 screen() const { return screen_; }

    static float canvasScale(Vec2 referenceResolution, Vec2 screenPixels);

    // What a tap at `p` (pixels) reaches: the topmost raycast target under it (an image
    // with raycastTarget, a button or a slider, with no CanvasGroup above turning raycasts
    // off), and the button or slider on it or its nearest ancestor. A target without either
    // still swallows the tap (a panel over the buttons behind it).
    struct Hit {
        int node = -1;  // -1: nothing under the point
        Button* button = nullptr;
        Slider* slider = nullptr;
        Rect controlRect;  // the button's or slider's own rectangle
    };
    Hit hitTest(Vec2 p) const;
    // The laid-out node of `object`, or nullptr.
    const UiNode* find(const GameObject* object) const;

private:
    void walk(GameObject* o, Rect parentRef, float scale, float alpha, bool taps, bool interactable, int canvas);
    std::vector<UiNode> nodes_;
    Vec2 screen_;
};

}  // namespace scope
