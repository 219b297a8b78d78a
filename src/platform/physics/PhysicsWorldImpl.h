/*
 * Ties a Bullet world to slot arrays of colliders and bodies, and derives enter, exit and moved
 * records by comparing each step with the one before. A collider slot owns its collision object,
 * shape and mesh, while the object carries the slot index and layer, so that the pair filter, the
 * hits and the collectors can get from Bullet's pointers back to the slot. The filter group is
 * fixed when an object is added, so a change of trigger flag or body type needs a removal and a
 * new add. The collectors must run after the world has stepped.
 */
#pragma once
// PhysicsWorld's state: the library's world, the collider and body slots with their free
// lists, layer and pair filters, and the step that turns the library's contacts into this
// frame's trigger, collision and moved-body events.
#include "platform/physics/BulletGlue.h"

namespace scope {

using namespace physics_glue;

struct PhysicsWorld::Impl {
    // Bullet keeps a raw pointer to this callback, and the callback keeps one to the Impl, so an
    // Impl must stay at the address where it was built.
    struct PairFilter : btOverlapFilterCallback {
        const Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            return impl->pairAllowed(p0, p1);
        }
    };

    // Bullet's default pools hold 4096 contact manifolds and collision algorithms (about 4 MB,
    // cleared when the world is made, at every start of the game). A level has a few hundred
    // touching pairs at most; past the pools Bullet allocates from the heap.
    static btDefaultCollisionConstructionInfo poolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 512;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
        return info;
    }
    // Members are built in this order and destroyed in reverse. The world takes pointers to the
    // four objects before it, so they must exist first and outlive it.
    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;

    // Ids and Bullet objects refer to slots by index. Growth may move the slots, so no reference
    // into this vector may be held across an addition.
    std::vector<ColliderSlot> colliders;
    std::vector<uint32_t> freeColliders;
    std::vector<BodySlot> bodies;
    std::vector<uint32_t> freeBodies;
    size_t liveColliders = 0;

    uint32_t layerMatrix[kLayerCount];
    std::unordered_set<uint64_t> ignored;  // pairKey of collider slot indices

    // Per-step lists, kept between steps so their capacity is reused.
    std::vector<TriggerRecord> prevTriggers, curTriggers;
    // The prev lists are sorted because each is the last step's sorted cur list, swapped in;
    // wasTouching and the comparison of the lists rely on that.
    std::vector<ContactRecord> prevContacts, curContacts;
    std::vector<TriggerEvent> triggerEvents;
    std::vector<CollisionEvent> collisionEvents;
    std::vector<MovedBody> moved;
    OverlapProbe probe;
    // Candidate list of raycast(), kept so a query allocates nothing once it has grown. Queries
    // on one world are therefore not reentrant, like the library's own broadphase ray stack.
    std::vector<RayCandidate> rayCandidates;

    Impl() {
        std::fill(std::begin(layerMatrix), std::end(layerMatrix), kAllLayers);
        filter.impl = this;
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        dispatcher.setNearCallback(&nearCallback);
        world.setGravity(btVector3(0, -9.81f, 0));
        // Only active objects get their bounds refreshed each step; static colliders refresh
        // theirs when the caller moves them.
        world.setForceUpdateAllAabbs(false);
    }

    // The colliders are declared after the world and so are destroyed before it. Objects still
    // registered would leave the world's destructor with dangling pointers, so they are taken out
    // here.
    ~Impl() {
        for (auto& c : colliders)
            if (c.inWorld) world.removeCollisionObject(c.object.get());
    }

    bool pairAllowed(const btBroadphaseProxy* p0, const btBroadphaseProxy* p1) const {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        // One direction is enough because setLayerCollision keeps the matrix symmetric. For layers
        // 2 and 5, row 2 is shifted right by 5 and its lowest bit tested.
        if (!((layerMatrix[o0->getUserIndex2()] >> o1->getUserIndex2()) & 1u)) return false;
        if (!ignored.empty() &&
            ignored.count(pairKey(uint32_t(o0->getUserIndex()), uint32_t(o1->getUserIndex()))))
            return false;
        return true;
    }

    // Gives null for an index past the array, a freed slot or an id of an earlier occupant. The
    // pointer should not be kept, since adding a collider may move the slots.
    ColliderSlot* find(ColliderId id) {
        if (id.index >= colliders.size()) return nullptr;
        ColliderSlot& c = colliders[id.index];
        return c.alive && c.generation == id.generation ? &c : nullptr;
    }
    const ColliderSlot* find(ColliderId id) const { return const_cast<Impl*>(this)->find(id); }
    BodySlot* find(BodyId id) {
        if (id.index >= bodies.size()) return nullptr;
        BodySlot& b = bodies[id.index];
        return b.alive && b.generation == id.generation ? &b : nullptr;
    }
    const BodySlot* find(BodyId id) const { return const_cast<Impl*>(this)->find(id); }

    ColliderId idOf(uint32_t index) const { return {index, colliders[index].generation}; }
    BodyId bodyIdOf(const ColliderSlot& c) const {
        return c.body == kNone ? BodyId{} : BodyId{c.body, bodies[c.body].generation};
    }
    btRigidBody* rigid(const BodySlot& b) {
        return btRigidBody::upcast(colliders[b.collider].object.get());
    }
    const btRigidBody* rigid(const BodySlot& b) const {
        return btRigidBody::upcast(colliders[b.collider].object.get());
    }

    // No body means static, and a body type other than Kinematic counts as dynamic.
    // collectTriggers reads the group back from the proxies to tell triggers from solids.
    int groupOf(const ColliderSlot& c) const {
        if (c.body == kNone) return c.trigger ? kStaticTrigger : kStaticSolid;
        if (bodies[c.body].type == BodyType::Kinematic)
            return c.trigger ? kKinematicTrigger : kKinematicSolid;
        return c.trigger ? kDynamicTrigger : kDynamicSolid;
    }

    void addToWorld(ColliderSlot& c) {
        if (!c.enabled || c.inWorld) return;
        int group = groupOf(c);
        // The upcast gives null for anything but a rigid body. Rigid bodies need addRigidBody, or
        // the dynamics step would not simulate them.
        if (auto* rb = btRigidBody::upcast(c.object.get()))
            world.addRigidBody(rb, group, maskFor(group));
        else
            world.addCollisionObject(c.object.get(), group, maskFor(group));
        c.inWorld = true;
    }
    void removeFromWorld(ColliderSlot& c) {
        if (!c.inWorld) return;
        // Fits rigid bodies too: the dynamics world recognises them here and passes them on to
        // removeRigidBody.
        world.removeCollisionObject(c.object.get());
        c.inWorld = false;
    }
    // Re-adding an object makes the broadphase re-run the pair filter for all its neighbours,
    // which is how filter changes (layers, ignores, trigger flag) take effect.
    void relink(ColliderSlot& c) {
        if (!c.inWorld) return;
        removeFromWorld(c);
        addToWorld(c);
    }

    static btTransform colliderTransform(const ColliderSlot& c, Vec3 position, Quat rotation) {
        // The object sits at the shape's centre, not at the owner's origin, so the local centre is
        // rotated and added. With centre (0, 1, 0), position (5, 0, 0) and no rotation it lands at
        // (5, 1, 0).
        return btTransform(toBt(rotation), toBt(position + rotation * c.centre));
    }
    static PhysicsPose ownerPose(const ColliderSlot& c) {
        const btTransform& t = c.object->getWorldTransform();
        Quat r = fromBt(t.getRotation());
        // Undoes colliderTransform: (5, 1, 0) minus the rotated centre (0, 1, 0) gives back the
        // owner's (5, 0, 0).
        return {fromBt(t.getOrigin()) - r * c.centre, r};
    }

    std::unique_ptr<btCollisionShape> makeShape(const ColliderShape& s, ColliderSlot& c) {
        const char* call = "addCollider";
        switch (s.type) {
            case ColliderShape::Type::Box: {
                Vec3 h = s.halfExtents;
                require(isFinite(h) && h.x > 0 && h.y > 0 && h.z > 0, call,
                        "box half extents must be finite and > 0");
                auto box = std::make_unique<btBoxShape>(toBt(h));
                float thinnest = std::min({h.x, h.y, h.z});
                // The margin is held to a fifth of the thinnest half extent so that it cannot
                // swallow a thin box: 0.05 gives a limit of 0.01. setMargin keeps the outer size
                // and adjusts the core inside it.
                box->setMargin(std::min(kDefaultBoxMargin, 0.2f * thinnest));
                return box;
            }
            case ColliderShape::Type::Sphere:
                require(isFinite(s.radius) && s.radius > 0, call,
                        "sphere radius must be finite and > 0");
                return std::make_unique<btSphereShape>(s.radius);
            case ColliderShape::Type::Capsule: {
                require(isFinite(s.radius) && s.radius > 0, call,
                        "capsule radius must be finite and > 0");
                require(isFinite(s.height) && s.height >= 0, call,
                        "capsule height must be finite and >= 0");
                // The library's capsule height is the distance between the cap centres.
                float between = std::max(0.0f, s.height - 2.0f * s.radius);
                // Height 2 with radius 0.5 leaves 1 between the centres. Height 0.6 would give
                // -0.4 and is clamped to 0, which makes the capsule a sphere of that radius.
                return std::make_unique<btCapsuleShape>(s.radius, between);
            }
            case ColliderShape::Type::TriangleMesh: {
                require(!s.indices.empty() && s.indices.size() % 3 == 0, call,
                        "triangle mesh needs a non-empty index list whose size is a multiple of 3");
                require(s.vertices.size() < size_t(1) << 31, call, "triangle mesh has too many vertices");
                auto mesh = std::make_unique<MeshData>();
                mesh->vertices.reserve(s.vertices.size() * 3);
                for (Vec3 v : s.vertices) {
                    require(isFinite(v), call, "triangle mesh vertex is not finite");
                    mesh->vertices.insert(mesh->vertices.end(), {v.x, v.y, v.z});
                }
                mesh->indices.reserve(s.indices.size());
                for (uint32_t i : s.indices) {
                    if (i >= s.vertices.size())
                        fail(call, "triangle mesh index " + std::to_string(i) +
                                       " is past the vertex count " +
                                       std::to_string(s.vertices.size()));
                    mesh->indices.push_back(int(i));
                }
                // The array stores the raw data pointers, so both vectors must be complete by now
                // and must not be resized later. Six indices make 2 triangles, and each stride
                // spans three values.
                mesh->array = std::make_unique<btTriangleIndexVertexArray>(
                    int(mesh->indices.size() / 3), mesh->indices.data(), int(3 * sizeof(int)),
                    int(s.vertices.size()), mesh->vertices.data(), int(3 * sizeof(btScalar)));
                auto shape = std::make_unique<btBvhTriangleMeshShape>(mesh->array.get(), true, true);
                // The shape points into these buffers, so they must live as long as it does.
                // MeshData is on the heap, so passing the pointer on to the slot leaves the
                // addresses unchanged.
                c.mesh = std::move(mesh);
                return shape;
            }
        }
        fail(call, "unknown shape type");
    }

    // A collider without a body: a plain static object, or a ghost object when it is a trigger.
    std::unique_ptr<btCollisionObject> makeStaticObject(uint32_t index, const btTransform& t) {
        ColliderSlot& c = colliders[index];
        std::unique_ptr<btCollisionObject> o;
        if (c.trigger)
            o = std::make_unique<btGhostObject>();
        else
            o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(c.shape.get());
        o->setWorldTransform(t);
        o->setInterpolationWorldTransform(t);
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        o->setCollisionFlags(flags);
        setCommon(*o, index);
        // Static objects never need the narrowphase against sleeping bodies.
        o->forceActivationState(ISLAND_SLEEPING);
        return o;
    }

    // The first user index leads from a Bullet object back to its slot, the second holds the layer
    // for the pair filter. These are copies, so a later change in the slot has to be written to
    // the object as well.
    void setCommon(btCollisionObject& o, uint32_t index) {
        const ColliderSlot& c = colliders[index];
        o.setUserIndex(int(index));
        o.setUserIndex2(int(c.layer));
        o.setFriction(c.friction);
        o.setRestitution(c.restitution);
    }

    // Puts a body's mass, flags, damping and gravity into its rigid body, with velocities
    // zeroed. The body must be out of the world: the library caches static/kinematic status
    // when a body is added.
    void applyBodyState(ColliderSlot& c, const BodySlot& b) {
        btRigidBody* rb = btRigidBody::upcast(c.object.get());
        const btVector3 zero(0, 0, 0);
        if (b.type == BodyType::Kinematic) {
            // Mass 0 gives the body an infinite mass for the solver, so forces and contacts cannot
            // move it.
            rb->setMassProps(0, zero);
        } else {
            btVector3 inertia(0, 0, 0);
            c.shape->calculateLocalInertia(b.mass, inertia);
            rb->setMassProps(b.mass, inertia);
        }
        // setMassProps(0) marks the body static; a kinematic one must not be.
        int flags = rb->getCollisionFlags() &
                    ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                      btCollisionObject::CF_NO_CONTACT_RESPONSE);
        if (b.type == BodyType::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        rb->setCollisionFlags(flags);
        rb->updateInertiaTensor();
        rb->setDamping(dampingFor(b.linearDrag), dampingFor(b.angularDrag));
        applyGravity(*rb, b);
        rb->setLinearVelocity(zero);
        rb->setAngularVelocity(zero);
        rb->clearForces();
        rb->setInterpolationWorldTransform(rb->getWorldTransform());
        rb->setInterpolationLinearVelocity(zero);
        rb->setInterpolationAngularVelocity(zero);
        if (b.type == BodyType::Kinematic) {
            // A kinematic body is kept awake so that each step goes on refreshing its bounds and
            // deriving its velocity.
            rb->forceActivationState(DISABLE_DEACTIVATION);
        } else {
            // Forced because setActivationState will not leave DISABLE_DEACTIVATION, the state a
            // body brings along if it was kinematic before.
            rb->forceActivationState(ACTIVE_TAG);
            rb->setDeactivationTime(0);
        }
    }

    void applyGravity(btRigidBody& rb, const BodySlot& b) {
        int f = rb.getFlags();
        if (b.type == BodyType::Dynamic && b.useGravity) {
            rb.setFlags(f & ~BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(world.getGravity());
        } else {
            // The flag stops Bullet from handing the world's gravity back when the body is added
            // or the world's gravity is set.
            rb.setFlags(f | BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(btVector3(0, 0, 0));
        }
    }

    bool place(ColliderId id, Vec3 position, Quat rotation, bool teleport, const char* call) {
        // Arguments are checked before the id is looked up, so bad numbers throw even with a stale
        // handle.
        requireVec(position, call, "position");
        rotation = requireRotation(rotation, call);
        ColliderSlot* c = find(id);
        if (!c) return false;
        btTransform t = colliderTransform(*c, position, rotation);
        if (c->body == kNone) {
            c->object->setWorldTransform(t);
            c->object->setInterpolationWorldTransform(t);
            if (c->inWorld) world.updateSingleAabb(c->object.get());
            return true;
        }
        btRigidBody* rb = btRigidBody::upcast(c->object.get());
        if (bodies[c->body].type == BodyType::Kinematic) {
            // The step derives the kinematic velocity from the previous to this transform.
            rb->setWorldTransform(t);
            if (teleport) {
                // With the previous transform equal to the new one there is no difference to turn
                // into a velocity. Without this, a move of 0.5 m in a step of 0.02 s implies 25
                // m/s.
                rb->setInterpolationWorldTransform(t);
                rb->setInterpolationLinearVelocity(btVector3(0, 0, 0));
                rb->setInterpolationAngularVelocity(btVector3(0, 0, 0));
            }
        } else {
            rb->setCenterOfMassTransform(t);
            // A body left asleep would hang at its new pose without falling, and the step would
            // not refresh its bounds.
            rb->activate(true);
        }
        return true;
    }

    PhysicsHit makeHit(const btCollisionObject* o, const btVector3& point, btVector3 normal,
                       float fraction, float length) const {
        uint32_t index = uint32_t(o->getUserIndex());
        const ColliderSlot& c = colliders[index];
        // A zero normal is left alone, since normalizing it would divide by zero. The distance
        // below is the hit fraction of the cast length: 0.25 of 40 m is 10 m.
        if (normal.length2() > 0) normal.normalize();
        return {fromBt(point), fromBt(normal), fraction * length, idOf(index), bodyIdOf(c),
                c.userData};
    }

    // Exact overlap test of a trigger pair at the current poses. Convex pairs only need a yes
    // or no, which a distance query between the shapes' cores answers without the costly
    // penetration depth a contact query computes; anything else goes through a contact query.
    bool overlapping(btCollisionObject* o0, btCollisionObject* o1) {
        const btCollisionShape* s0 = o0->getCollisionShape();
        const btCollisionShape* s1 = o1->getCollisionShape();
        if (s0->isConvex() && s1->isConvex()) {
            auto* c0 = static_cast<const btConvexShape*>(s0);
            auto* c1 = static_cast<const btConvexShape*>(s1);
            const btTransform& t0 = o0->getWorldTransform();
            const btTransform& t1 = o1->getWorldTransform();
            btVector3 guess = t0.getOrigin() - t1.getOrigin();
            // The guess is the direction the search starts from, so it must not be zero when the
            // two origins coincide.
            if (guess.fuzzyZero()) guess.setValue(1, 0, 0);
            btGjkEpaSolver2::sResults r;
            // Distance leaves out the margins, so the shapes overlap once their cores are no
            // further apart than both margins together. A sphere's core is its centre and its
            // margin the radius: radii 1 and 0.5 overlap with centres 1.4 apart, as 1.4 <= 1.5.
            if (btGjkEpaSolver2::Distance(c0, t0, c1, t1, guess, r))
                return r.distance <= c0->getMargin() + c1->getMargin();
            // Intersecting cores have no distance but settle the answer. Other failures fall
            // through to the contact query.
            if (r.status == btGjkEpaSolver2::sResults::Penetrating) return true;
        }
        // The probe is shared by all pairs, so a hit from an earlier pair must be cleared.
        probe.hit = false;
        world.contactPairTest(o0, o1, probe);
        return probe.hit;
    }

    void collectTriggers() {
        curTriggers.clear();
        btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            btBroadphasePair& p = pairs[i];
            int g0 = p.m_pProxy0->m_collisionFilterGroup, g1 = p.m_pProxy1->m_collisionFilterGroup;
            if (!((g0 | g1) & kTriggers)) continue;
            auto* o0 = static_cast<btCollisionObject*>(p.m_pProxy0->m_clientObject);
            auto* o1 = static_cast<btCollisionObject*>(p.m_pProxy1->m_clientObject);
            if (!overlapping(o0, o1)) continue;
            uint32_t i0 = uint32_t(o0->getUserIndex()), i1 = uint32_t(o1->getUserIndex());
            // The trigger side goes first; two triggers are ordered by slot.
            bool firstIsTrigger = (g0 & kTriggers) && (!(g1 & kTriggers) || i0 < i1);
            // Trigger slot 7 against solid slot 2 stays 7, 2, while triggers 7 and 2 become 2, 7.
            // The fixed order keeps a pair's key the same from step to step; otherwise a lasting
            // overlap could look like an exit and a new enter.
            if (!firstIsTrigger) std::swap(i0, i1);
            curTriggers.push_back(
                {idOf(i0), idOf(i1), colliders[i0].userData, colliders[i1].userData});
        }
        sortUnique(curTriggers);
        // Records found only in the new list are enters, those only in the old one exits. Ids and
        // user values come from the record, because the collider of an exit may already be
        // removed.
        diffSorted(prevTriggers, curTriggers, [&](const TriggerRecord& r, bool enter) {
            triggerEvents.push_back({enter ? TriggerEvent::Phase::Enter : TriggerEvent::Phase::Exit,
                                     r.trigger, r.other, r.triggerUser, r.otherUser});
        });
        prevTriggers.swap(curTriggers);
    }

    bool wasTouching(const ContactRecord& r) const {
        auto it = std::lower_bound(prevContacts.begin(), prevContacts.end(), r);
        return it != prevContacts.end() && it->sameKey(r);
    }

    void collectContacts() {
        curContacts.clear();
        int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            int points = m->getNumContacts();
            if (points == 0) continue;
            const btCollisionObject* o0 = m->getBody0();
            const btCollisionObject* o1 = m->getBody1();
            // Triggers have no contact response, so they are left out here and reported by
            // collectTriggers alone.
            if (!o0->hasContactResponse() || !o1->hasContactResponse()) continue;
            int deepest = 0;
            float impulse = 0;
            for (int k = 0; k < points; ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                // Penetration is a negative distance, so the smallest value is the deepest: of
                // 0.01, -0.03 and -0.02 the second point wins. The impulse is summed over all the
                // points instead.
                if (pt.getDistance() < m->getContactPoint(deepest).getDistance()) deepest = k;
                impulse += pt.getAppliedImpulse();
            }
            const btManifoldPoint& pt = m->getContactPoint(deepest);
            uint32_t i0 = uint32_t(o0->getUserIndex()), i1 = uint32_t(o1->getUserIndex());
            btVector3 normal = pt.m_normalWorldOnB;  // on body 1, pointing towards body 0
            if (i0 > i1) {
                std::swap(i0, i1);
                // The normal must point from the second collider towards the first, so it turns
                // round together with the ids.
                normal = -normal;
            }
            const ColliderSlot& c0 = colliders[i0];
            const ColliderSlot& c1 = colliders[i1];
            ContactRecord r{idOf(i0), idOf(i1), bodyIdOf(c0), bodyIdOf(c1), c0.userData,
                            c1.userData,
                            fromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f),
                            fromBt(normal), impulse};
            // A contact starts only within kTouchDistance, but a pair that was touching counts for
            // as long as its manifold has points. This keeps a pair hovering about the limit from
            // flickering between enter and exit.
            if (pt.getDistance() <= kTouchDistance || wasTouching(r)) curContacts.push_back(r);
        }
        sortUnique(curContacts);
        diffSorted(prevContacts, curContacts, [&](const ContactRecord& r, bool enter) {
            CollisionEvent e;
            e.phase = enter ? CollisionEvent::Phase::Enter : CollisionEvent::Phase::Exit;
            e.a = r.a;
            e.b = r.b;
            e.bodyA = r.bodyA;
            e.bodyB = r.bodyB;
            e.userDataA = r.userA;
            e.userDataB = r.userB;
            // An exit keeps the event's default point, normal and impulse, as this step has no
            // contact to take them from.
            if (enter) {
                e.point = r.point;
                e.normal = r.normal;
                e.impulse = r.impulse;
            }
            collisionEvents.push_back(e);
        });
        prevContacts.swap(curContacts);
    }

    void collectMoved() {
        moved.clear();
        for (uint32_t i = 0; i < bodies.size(); ++i) {
            BodySlot& b = bodies[i];
            if (!b.alive || b.type != BodyType::Dynamic) continue;
            ColliderSlot& c = colliders[b.collider];
            if (!c.inWorld) continue;
            bool active = c.object->isActive();
            // The first step asleep is reported as well, so the caller receives the resting pose:
            // active, active, asleep, asleep gives entries for the first three steps.
            if (active || b.wasActive)
                moved.push_back({BodyId{i, b.generation}, idOf(b.collider), c.userData, ownerPose(c)});
            b.wasActive = active;
        }
    }

    void eraseIgnores(uint32_t index) {
        for (auto it = ignored.begin(); it != ignored.end();) {
            // Each half of a key holds one slot index: 0x0000000300000007 stands for slots 3 and
            // 7, and erasing for slot 3 lowers the count of slot 7.
            uint32_t a = uint32_t(*it >> 32), b = uint32_t(*it);
            if (a == index || b == index) {
                uint32_t other = a == index ? b : a;
                if (other != index) --colliders[other].ignoreCount;
                it = ignored.erase(it);
            } else {
                ++it;
            }
        }
        colliders[index].ignoreCount = 0;
    }

    // Releases the body slot only and makes its old ids stale. The collider still holds the body
    // index and the rigid body object, so the caller must reset those itself.
    void freeBody(uint32_t index) {
        BodySlot& b = bodies[index];
        b.alive = false;
        ++b.generation;
        b.collider = kNone;
        freeBodies.push_back(index);
    }
};

}  // namespace scope
