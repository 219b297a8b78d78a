#pragma once
// The bullet camera's impact beat and the kill photo, on the screen side. When the game asks
// for a kill photo (ImpactRecord::startBeat), the next frame drawn is kept; for the beat that
// frame stays on the screen, closing in a little, while the kill's burst blooms over it at a
// fraction of its pace. Part way through, the picture on the screen becomes the kill photo,
// which the success popup shows (UiPainter's "killphoto" picture). Needs a current OpenGL 3.3
// core context; uses nothing OpenGL ES 3.0 lacks.
#include <string>

#include "app/desktop/CameraView.h"
#include "app/desktop/GlProgram.h"
#include "platform/Runtime.h"

namespace scope {

class ImpactPainter;

class KillPhoto {
public:
    // How far into the beat the photo is taken, as a share of it.
    static constexpr float kPhotoAt = 0.6f;
    static constexpr float kCloseIn = 0.06f;  // the held frame grows by this share over the beat

    KillPhoto() = default;
    ~KillPhoto();
    KillPhoto(const KillPhoto&) = delete;
    KillPhoto& operator=(const KillPhoto&) = delete;

    bool init(std::string& error);
    // Once the 3D view is on the bound framebuffer (`width` x `height`): keeps the frame the
    // game asked for and, during the beat, draws the held frame and the burst over it. Returns
    // the draw calls made.
    int afterScene(Runtime& rt, const CameraView& view, int width, int height, ImpactPainter& impacts);
    // Whether a frame must be drawn now for the beat or the photo (runs that draw only for
    // screenshots draw it anyway).
    bool wantsFrame(Runtime& rt) const;

    // The photo of this scene's last kill: its texture (0 when there is none) and its shape.
    unsigned photo(Runtime& rt) const;
    float photoAspect() const { return photoH_ > 0 ? static_cast<float>(photoW_) / static_cast<float>(photoH_) : 1; }

private:
    void copyScreen(unsigned& texture, int& w, int& h, int width, int height);
    void keepFrameAsPhoto(Runtime& rt);
    void tookPhoto(Runtime& rt);

    GlProgram held_;
    unsigned vao_ = 0, frame_ = 0, photo_ = 0;
    int frameW_ = 0, frameH_ = 0, photoW_ = 0, photoH_ = 0;
    uint32_t keptFor_ = 0, photoFor_ = 0;  // the kill (ImpactRecord::killPhotos) each belongs to
    uint64_t scene_ = 0, game_ = 0;        // where the photo was taken
    CameraView frameView_;                 // the view the kept frame was drawn from
    float keptAge_ = 0;                    // game seconds the kill's burst had run when kept
};

}  // namespace scope
