#pragma once
// An axis-aligned box in world space (metres): centre and half sizes.
#include "platform/Math.h"

namespace scope {

struct Bounds {
    Vec3 center;
    Vec3 extents;  // half sizes, >= 0 on every axis

    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
    bool Contains(Vec3 p) const {
        Vec3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    bool Intersects(const Bounds& o) const {
        Vec3 d = center - o.center, e = extents + o.extents;
        return std::abs(d.x) <= e.x && std::abs(d.y) <= e.y && std::abs(d.z) <= e.z;
    }
    bool operator==(const Bounds&) const = default;
};

}  // namespace scope
