#include "util/rng.h"

#include <ctime>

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
