#include "util/rng.h"

#include <ctime>

namespace {

// The finaliser maps 0, and 0 alone, to 0, and xorshift128+ from a state of
// two zero words draws 0 for ever: a clock that reads 0 (one never set, or a
// test's) would give a game whose level generator never finds a free cell.
// That one seed takes this fixed state word instead (the fractional part of
// the golden ratio, a common non-zero constant); every other seed gives the
// stream of the seeding table, untouched.
constexpr uint64_t ZERO_SEED_STATE = 0x9e3779b97f4a7c15ULL;

} // namespace

uint64_t fmix64(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ULL;
    k ^= k >> 33;
    return k;
}

void seed_from_value(Rng& rng, uint64_t seconds) {
    rng.s0 = fmix64(seconds);
    if (rng.s0 == 0)
        rng.s0 = ZERO_SEED_STATE;
    rng.s1 = fmix64(rng.s0); // chained from the new s0, not from the time
}

void seed_from_time(Rng& rng) {
    // time() rather than a finer clock: whole seconds are the seed, and a test
    // can replace this one call to fix every board it will see.
    seed_from_value(rng, uint64_t(int64_t(time(nullptr))));
}

uint64_t next_u64(Rng& rng) {
    uint64_t x = rng.s0;
    const uint64_t y = rng.s1;
    rng.s0 = y;
    x ^= x << 23;
    rng.s1 = x ^ y ^ (x >> 17) ^ (y >> 26);
    return rng.s1 + y;
}

uint32_t next_below(Rng& rng, int32_t n) {
    return uint32_t(next_u64(rng) % uint64_t(n));
}
