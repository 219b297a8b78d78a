#pragma once
// Draws 2D shapes and text in screen pixels (origin bottom left): rounded rectangles with
// horizontal, vertical or radial fills, outlines, and text from the font atlases. Quads are
// batched into instanced draws and flushed when the atlas changes or at end(). It is also
// the painter overlays get. Needs a current OpenGL 3.3 core context.
#include <map>
#include <memory>
#include <string>

#include "app/desktop/FontAtlas.h"
#include "app/desktop/OverlayPainter.h"
#include "app/desktop/OverlayTaps.h"
#include "platform/ui/Image.h"

namespace scope {

class UiPainter final : public OverlayPainter {
public:
    UiPainter();
    ~UiPainter() override;
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    // Builds the shader and uploads the atlases of `font` (which must outlive the painter;
    // an empty atlas draws no text). False with `error` naming what failed.
    bool init(const FontAtlas* font, std::string& error);

    // Starts a frame of `width` x `height` pixels; overlay tap areas start empty.
    void begin(Runtime& rt, int width, int height);
    void end();

    void shape(const Rect& r, Color c, float cornerRadius, FillMethod fill = FillMethod::None, float amount = 1);
    void text(const Rect& r, std::string_view utf8, float pixelSize, Color c, TextAlign align, bool bold);
    // Pictures drawn from textures of their own, by the sprite name an Image gives (the kill
    // photo); a texture of 0 takes the name away.
    struct Picture {
        unsigned texture = 0;
        float aspect = 1;  // width over height
    };
    void setPicture(const std::string& name, unsigned texture, float aspect);
    const Picture* picture(const std::string& name) const;
    // The picture filling `r` (its middle, cut to the rectangle's shape), tinted by `tint`.
    void picture(const Rect& r, const Picture& pic, Color tint, float cornerRadius);
    // Width of one line of text in pixels (no wrapping).
    float measure(std::string_view utf8, float pixelSize) const;

    // OverlayPainter
    Runtime& runtime() override { return *rt_; }
    Vec2 screenSize() const override { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    float uiScale() const override;
    void fillRect(const Rect& r, Color c, float cornerRadius = 0) override { shape(r, c, cornerRadius); }
    void frameRect(const Rect& r, Color c, float thickness, float cornerRadius = 0) override;
    void text(const Rect& r, std::string_view utf8, float pixelSize, Color c, TextAlign align) override {
        text(r, utf8, pixelSize, c, align, false);
    }
    void tapArea(const Rect& r, std::function<void()> onTap) override;
    void captureAllTaps() override { taps_.captureAll = true; }

    // The tap areas overlays declared since begin().
    const OverlayTaps& taps() const { return taps_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Runtime* rt_ = nullptr;
    int width_ = 0, height_ = 0;
    OverlayTaps taps_;
    std::map<std::string, Picture> pictures_;
};

}  // namespace scope
