/*
 * Spawns, moves and expires particles in one vector, which timed emission and direct Emit bursts
 * share, so both fall under maxParticles.
 */
#include "platform/media/ParticleSystem.h"

namespace scope {
SCOPE_REGISTER(ParticleSystem);

void ParticleSystem::Emit(int n) {
    Random& rnd = runtime().random();
    Vec3 origin = transform().position();
    for (int i = 0; i < n && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        Vec3 dir{rnd.Range(-1.0f, 1.0f), rnd.Range(0.2f, 1.0f), rnd.Range(-1.0f, 1.0f)};
        particles_.push_back({origin, dir.normalized() * startSpeed, 0, startLifetime});
    }
}

void ParticleSystem::Update() {
    float dt = runtime().time().deltaTime;
    for (Particle& p : particles_) {
        p.age += dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!playing_) return;
    elapsed_ += dt;
    // Carries fractions of a particle between frames: at rate 10 and 0.016 s steps, the seventh
    // frame reaches 1.12, emits one and keeps 0.12.
    owed_ += emissionRate * dt;
    int n = static_cast<int>(owed_);
    owed_ -= static_cast<float>(n);
    Emit(n);
    if (!loop && elapsed_ >= duration) playing_ = false;
}

}  // namespace scope
