// The seeded generator batchgen draws its batches from and schedsim its
// lottery draws: SplitMix64 seeding xoshiro256**, specified to the bit, so
// that a seed gives the same numbers on every machine and with every build.
#pragma once

#include <cstdint>

namespace seeded {

// SplitMix64: a 64-bit counter stepped by the golden gamma, each value
// mixed by two xor-shift-multiplies.
class splitmix64 {
public:
    explicit splitmix64(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15U);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9U;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebU;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t state_;
};

// xoshiro256**: 256 bits of state, its four words the next four values of
// `seeder`.
class xoshiro256 {
public:
    explicit xoshiro256(splitmix64& seeder) : s_{seeder.next(), seeder.next(), seeder.next(), seeder.next()} {}
    std::uint64_t next()
    {
        const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t s_[4];
};

} // namespace seeded
