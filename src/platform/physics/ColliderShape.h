#pragma once
// Geometry of a collider, in the collider's local frame (metres).
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/Math.h"

namespace scope {

struct ColliderShape {
    enum class Type { Box, Sphere, Capsule, TriangleMesh };

    Type type = Type::Box;
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // Box
    float radius = 0.5f;                 // Sphere, Capsule
    float height = 2.0f;                 // Capsule: total height along local Y, caps included
    std::vector<Vec3> vertices;          // TriangleMesh (static level geometry only)
    std::vector<uint32_t> indices;       // TriangleMesh: three per triangle

    static ColliderShape box(Vec3 halfExtents) {
        ColliderShape s;
        s.type = Type::Box;
        s.halfExtents = halfExtents;
        return s;
    }
    static ColliderShape sphere(float radius) {
        ColliderShape s;
        s.type = Type::Sphere;
        s.radius = radius;
        return s;
    }
    // A capsule shorter than its diameter is treated as a sphere of that radius.
    static ColliderShape capsule(float radius, float height) {
        ColliderShape s;
        s.type = Type::Capsule;
        s.radius = radius;
        s.height = height;
        return s;
    }
    static ColliderShape triangleMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
        ColliderShape s;
        s.type = Type::TriangleMesh;
        s.vertices = std::move(vertices);
        s.indices = std::move(indices);
        return s;
    }
};

}  // namespace scope
