#include "app/desktop/OcclusionBuffer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace scope {

namespace {
constexpr float kNone = std::numeric_limits<float>::infinity();

float cross(OcclusionBuffer::Point o, OcclusionBuffer::Point a, OcclusionBuffer::Point b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Counter-clockwise convex hull of the points (monotone chain); `hull` gets up to n + 1
// points, the last repeating the first.
int convexHull(OcclusionBuffer::Point* p, int n, OcclusionBuffer::Point* hull) {
    for (int i = 1; i < n; ++i)  // insertion sort: eight points at most
        for (int j = i; j > 0 && (p[j].x < p[j - 1].x || (p[j].x == p[j - 1].x && p[j].y < p[j - 1].y)); --j)
            std::swap(p[j], p[j - 1]);
    int k = 0;
    for (int i = 0; i < n; ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
        hull[k++] = p[i];
    }
    for (int i = n - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
        hull[k++] = p[i];
    }
    return k - 1;
}

struct ClipPoint {
    float x, y, w;
};

// Keeps the part of the convex polygon `in` (n points) where sign * (w - limit) >= 0.
int clipW(const ClipPoint* in, int n, float limit, float sign, ClipPoint* out) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const ClipPoint &a = in[i], &b = in[(i + 1) % n];
        float da = sign * (a.w - limit), db = sign * (b.w - limit);
        if (da >= 0) out[m++] = a;
        if ((da >= 0) != (db >= 0)) {
            float t = da / (da - db);
            out[m++] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.w + (b.w - a.w) * t};
        }
    }
    return m;
}
}  // namespace

void OcclusionBuffer::begin(const Mat4& vp, int width, int height, float nearClip, float farClip, int cellPixels) {
    viewProjection_ = vp;
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    cell_ = std::max(cellPixels, 1);
    cellsX_ = (width_ + cell_ - 1) / cell_;
    cellsY_ = (height_ + cell_ - 1) / cell_;
    near_ = nearClip;
    far_ = farClip;
    depth_.assign(static_cast<size_t>(cellsX_) * static_cast<size_t>(cellsY_), kOpen);
    stats_ = {};
}

bool OcclusionBuffer::admit(const Mat4& m, Vec3 h, bool solid) {
    ++stats_.tested;
    // The corners in clip space: the centre plus or minus the three half axes, each carried
    // through view and projection once.
    Mat4 mvp = viewProjection_ * m;
    auto column = [&](int c, float k) { return ClipPoint{mvp.at(0, c) * k, mvp.at(1, c) * k, mvp.at(3, c) * k}; };
    ClipPoint centre = column(3, 1), axes[3] = {column(0, h.x), column(1, h.y), column(2, h.z)};
    auto corner = [&](float s0, float s1, float s2) {
        return ClipPoint{centre.x + s0 * axes[0].x + s1 * axes[1].x + s2 * axes[2].x,
                         centre.y + s0 * axes[0].y + s1 * axes[1].y + s2 * axes[2].y,
                         centre.w + s0 * axes[0].w + s1 * axes[1].w + s2 * axes[2].w};
    };
    // A box with no thickness is its one face, which can hide what is behind it even when
    // the camera's near or far plane cuts it (a ground plane running under the camera).
    int flat = -1;
    for (int a = 0; a < 3; ++a)
        if (axes[a].x == 0 && axes[a].y == 0 && axes[a].w == 0) flat = a;

    Point px[8];
    float wMin = kNone, wMax = -kNone;
    float x0 = kNone, y0 = kNone, x1 = -kNone, y1 = -kNone;
    for (int i = 0; i < 8; ++i) {
        ClipPoint c = corner((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
        // A corner at or behind the near plane: the box's outline on screen is unbounded, so
        // it cannot be judged. NaN lands here too.
        if (!(c.w > near_ * 0.999f)) {
            if (solid && flat >= 0) hideBehindFace(corner, flat);
            return true;
        }
        px[i] = toScreen(c.x, c.y, c.w);
        wMin = std::min(wMin, c.w);
        wMax = std::max(wMax, c.w);
        x0 = std::min(x0, px[i].x);
        x1 = std::max(x1, px[i].x);
        y0 = std::min(y0, px[i].y);
        y1 = std::max(y1, px[i].y);
    }
    if (!std::isfinite(x0 + x1 + y0 + y1)) return true;
    if (x1 < 0 || y1 < 0 || x0 > static_cast<float>(width_) || y0 > static_cast<float>(height_)) {
        ++stats_.hidden;  // wholly off screen
        return false;
    }
    // Hidden when every cell its outline might touch (a pixel of slack for the rasteriser's
    // rounding) already has something nearer than its nearest corner.
    auto cellOf = [&](float v, int count) {
        return std::clamp(static_cast<int>(std::floor(v / static_cast<float>(cell_))), 0, count - 1);
    };
    int cx0 = cellOf(x0 - 1, cellsX_), cx1 = cellOf(x1 + 1, cellsX_);
    int cy0 = cellOf(y0 - 1, cellsY_), cy1 = cellOf(y1 + 1, cellsY_);
    bool hidden = true;
    for (int y = cy0; y <= cy1 && hidden; ++y) {
        const float* row = &depth_[static_cast<size_t>(y) * static_cast<size_t>(cellsX_)];
        int open = 0;  // counted without branching, so the row is scanned in vector steps
        for (int x = cx0; x <= cx1; ++x) open += row[x] >= wMin;
        hidden = open == 0;
    }
    if (hidden) {
        ++stats_.hidden;
        return false;
    }
    if (!solid) return true;
    if (flat >= 0) hideBehindFace(corner, flat);
    else if (wMax < far_ * 0.999f) fill(px, 8, wMax);  // past the far plane it is cut open
    return true;
}

template <class Corner>
void OcclusionBuffer::hideBehindFace(const Corner& corner, int flat) {
    // The face's corners in order round it, then only the part between the near and far
    // planes, which is what the rasteriser draws; a little inside them, so rounding can
    // only make the hidden part smaller.
    ClipPoint a[8], b[8];
    float s[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        float k[3];
        for (int j = 0, u = 0; j < 3; ++j) k[j] = j == flat ? 0 : s[i][u++];
        a[i] = corner(k[0], k[1], k[2]);
    }
    int n = clipW(a, 4, near_ * 1.01f, 1, b);
    n = clipW(b, n, far_ * 0.999f, -1, a);
    if (n < 3) return;
    Point px[8];
    float wMax = -kNone;
    for (int i = 0; i < n; ++i) {
        px[i] = toScreen(a[i].x, a[i].y, a[i].w);
        wMax = std::max(wMax, a[i].w);
    }
    fill(px, n, wMax);
}

OcclusionBuffer::Point OcclusionBuffer::toScreen(float x, float y, float w) const {
    float inv = 1.0f / w;
    return {(x * inv + 1) * 0.5f * static_cast<float>(width_), (y * inv + 1) * 0.5f * static_cast<float>(height_)};
}

void OcclusionBuffer::fill(Point* pts, int count, float wMax) {
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(pts[i].x) || !std::isfinite(pts[i].y)) return;
    Point hull[9];
    int n = convexHull(pts, count, hull);
    if (n < 3) return;
    float y0 = kNone, y1 = -kNone;
    // Solved for x, each edge a x + b y + c >= 0 (inside, as the hull runs counter-clockwise)
    // bounds a row's cells on the left (a > 0) or right (a < 0).
    float ea[8], eb[8], ec[8], inva[8];
    for (int i = 0; i < n; ++i) {
        Point p = hull[i], q = hull[i + 1];
        ea[i] = -(q.y - p.y);
        eb[i] = q.x - p.x;
        ec[i] = -(ea[i] * p.x + eb[i] * p.y);
        inva[i] = ea[i] != 0 ? 1 / ea[i] : 0;
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    // Cells wholly inside the outline: every pixel centre in them shows this box or
    // something nearer, so nothing beyond its farthest corner can show there. Row by row,
    // each edge bounds the cells at the row's worse end.
    bool covered = false;
    int iy0 = std::max(static_cast<int>(std::ceil(y0 / static_cast<float>(cell_))), 0);
    int iy1 = std::min(static_cast<int>(std::floor(y1 / static_cast<float>(cell_))), cellsY_ - 1);
    for (int y = iy0; y <= iy1; ++y) {
        float fy = static_cast<float>(y * cell_), fh = static_cast<float>(std::min(cell_, height_ - y * cell_));
        float left = 0, right = static_cast<float>(width_);
        bool empty = false;
        for (int i = 0; i < n; ++i) {
            float k = ec[i] + eb[i] * fy + std::min(0.0f, eb[i] * fh);
            if (ea[i] > 0) left = std::max(left, -k * inva[i]);
            else if (ea[i] < 0) right = std::min(right, -k * inva[i]);
            else if (k < 0) empty = true;
        }
        if (empty) continue;
        int ix0 = static_cast<int>(std::ceil(left / static_cast<float>(cell_)));
        // A last, narrower column counts when the outline reaches the screen's edge.
        int ix1 = right >= static_cast<float>(width_) ? cellsX_ - 1
                                                      : static_cast<int>(std::floor(right / static_cast<float>(cell_))) - 1;
        if (ix0 > ix1) continue;
        float* row = &depth_[static_cast<size_t>(y) * static_cast<size_t>(cellsX_)];
        for (int x = ix0; x <= ix1; ++x) row[x] = std::min(row[x], wMax);
        covered = true;
    }
    if (covered) ++stats_.occluders;
}

}  // namespace scope
