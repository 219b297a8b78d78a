/*
 * Holds the emitter's settings, its live particles and a playing flag with its clock. Play and
 * Stop only change that flag and clock, and leave the particle list alone; Update and Emit are the
 * calls left to advance and add particles. Readers take the list through a const reference.
 */
#pragma once
// Billboard particles: emitted at a rate or in bursts, moving and ageing on game time.
#include <vector>

#include "platform/Runtime.h"

namespace scope {

struct Particle {
    Vec3 position, velocity;
    float age = 0, lifetime = 1;
};

class ParticleSystem : public Component {
    SCOPE_COMPONENT(ParticleSystem, Component)
public:
    float emissionRate = 10;  // particles per second while playing
    float startLifetime = 1;  // seconds
    float startSpeed = 2;     // metres per second
    float startSize = 0.3f;   // metres
    float duration = 1;       // seconds of emission when not looping
    bool loop = false;
    bool playOnAwake = true;
    Color color{1, 1, 1, 1};
    int maxParticles = 500;

    static void describe(TypeBuilder<ParticleSystem>& t) {
        t.field("emissionRate", &ParticleSystem::emissionRate).unit("1/s").atLeast(0)
            .field("startLifetime", &ParticleSystem::startLifetime).unit("s").atLeast(0);
        // startSpeed is the one number here declared without a lower bound, so a negative value is
        // not ruled out by its description.
        t
            .field("startSpeed", &ParticleSystem::startSpeed).unit("m/s")
            .field("startSize", &ParticleSystem::startSize).unit("m").atLeast(0);
        t.field("duration", &ParticleSystem::duration).unit("s").atLeast(0)
            .field("loop", &ParticleSystem::loop);
        t.field("playOnAwake", &ParticleSystem::playOnAwake).field("color", &ParticleSystem::color);
        t.field("maxParticles", &ParticleSystem::maxParticles).atLeast(0);
        t.op("Play", &ParticleSystem::Play).op("Stop", &ParticleSystem::Stop).op("Emit", &ParticleSystem::Emit);
    }

    // With playOnAwake, every enable restarts the emission clock, not just the first; without it,
    // playing_ stays as it was before.
    void OnEnable() override {
        if (playOnAwake) Play();
    }
    void Update() override;

    // Calling this while already playing starts duration over; particles already out and owed_ are
    // kept.
    void Play() { playing_ = true; elapsed_ = 0; }
    // Leaves particles_ filled, so isPlaying() can be false while particleCount() is above 0.
    void Stop() { playing_ = false; }
    void Emit(int n);
    bool isPlaying() const { return playing_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Refers to the live vector: don't hold iterators or element pointers across calls that add or
    // remove particles.
    const std::vector<Particle>& particles() const { return particles_; }

private:
    std::vector<Particle> particles_;
    bool playing_ = false;
    float elapsed_ = 0, owed_ = 0;
};

}  // namespace scope
