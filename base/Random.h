#pragma once
// The application's linear congruential generator:
// seed := seed * 0x08088405 + 1 (mod 2^32); a number below N is the high
// 32 bits of the 64-bit product seed * N. Engines that must repeat their
// results own an instance with their own seed; the rest share the global one.

#include <cstdint>

namespace qlx {

class TRandom {
public:
    explicit TRandom(uint32_t seed = 0)
        : m_seed(seed)
    {
    }

    uint32_t Seed() const { return m_seed; }
    void SetSeed(uint32_t seed) { m_seed = seed; }

    // Advances and returns the new seed.
    uint32_t Next()
    {
        m_seed = m_seed * 0x08088405u + 1u;
        return m_seed;
    }

    // A number in 0..n-1 (0 when n is 0).
    uint32_t Below(uint32_t n) { return uint32_t((uint64_t(Next()) * uint64_t(n)) >> 32); }

    // A number in [0, 1).
    double Unit() { return double(Next()) / 4294967296.0; }

private:
    uint32_t m_seed;
};

// The shared generator of the application (main thread only).
TRandom& GlobalRandom();
// Seeds the shared generator from the clock, as for randomised fills.
void Randomize();

// The fixed seed every fill engine starts from unless fills are randomised.
constexpr uint32_t kFillSeed = 0x0B63BF1E;

} // namespace qlx
