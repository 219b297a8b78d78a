#pragma once
// A coarse picture of how far away the nearest solid box is across the screen, built on the
// game's thread from the boxes already sent, so that boxes wholly behind them are never sent
// at all. The software rasteriser has no early rejection of hidden areas: every triangle
// sent is scanned and depth-tested pixel by pixel, and in a city seen from a hillside four
// to five layers of towers stand behind each visible one.
//
// It only ever leaves out what cannot show: a cell of the grid counts as hidden only where
// one box's outline covers it whole, and then only beyond that box's farthest corner.
#include <vector>

#include "app/desktop/Mat4.h"

namespace scope {

class OcclusionBuffer {
public:
    struct Stats {
        int tested = 0;
        int hidden = 0;     // found wholly behind boxes added earlier, or off screen
        int occluders = 0;  // boxes that covered at least one cell
    };

    // Starts a frame seen through `viewProjection` on `width` x `height` pixels, whose clip w
    // (the distance ahead of the camera, metres) runs from `nearClip` to `farClip`, with
    // square cells of `cellPixels` pixels.
    void begin(const Mat4& viewProjection, int width, int height, float nearClip, float farClip, int cellPixels);

    // True when some of the box `model` x [-halfExtent, +halfExtent] may show past the boxes
    // added so far. When it may and `solid` says the box is drawn closed and opaque, it then
    // hides what lies behind it. A box with no thickness (a plane seen from its drawn side)
    // hides even when the near or far plane cuts it, by the part between them. Boxes should
    // come nearest first: a far box added before a near one still works, it just hides less.
    bool admit(const Mat4& model, Vec3 halfExtent, bool solid);

    const Stats& stats() const { return stats_; }
    int cellsX() const { return cellsX_; }
    int cellsY() const { return cellsY_; }
    int cellPixels() const { return cell_; }
    // Whether an added box covers every pixel of cell (x, y), counted from the bottom left;
    // false outside the grid.
    bool covered(int x, int y) const {
        if (x < 0 || y < 0 || x >= cellsX_ || y >= cellsY_) return false;
        return depth_[static_cast<size_t>(y) * static_cast<size_t>(cellsX_) + static_cast<size_t>(x)] < kOpen;
    }

    struct Point {
        float x, y;  // pixels from the bottom left
    };

private:
    Point toScreen(float x, float y, float w) const;
    // Marks the cells wholly inside the convex outline of `pts` as hidden beyond `wMax`.
    void fill(Point* pts, int count, float wMax);
    template <class Corner>
    void hideBehindFace(const Corner& corner, int flatAxis);

    static constexpr float kOpen = 3.0e38f;  // depth of a cell nothing covers yet
    Mat4 viewProjection_;
    int width_ = 0, height_ = 0, cell_ = 8, cellsX_ = 0, cellsY_ = 0;
    float near_ = 0.1f, far_ = 1000;
    std::vector<float> depth_;  // per cell: clip w beyond which everything is hidden
    Stats stats_;
};

}  // namespace scope
