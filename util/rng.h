// The game's one pseudo-random generator: xorshift128+ seeded through the
// MurmurHash3 64-bit finaliser.
//
// A game owns its Rng by value and seeds it once, from the calendar clock
// (seed_from_time) or, in tests, from a given seconds count (seed_from_value).
// Every draw goes through next_below, which consumes exactly one step, so the
// number and order of calls fix the whole stream.
#pragma once

#include <cstdint>

struct Rng {
    uint64_t s0;
    uint64_t s1;
};

uint64_t fmix64(uint64_t k);

// Seeds from time(), whole seconds since the Unix epoch. Tests fix that clock
// by preloading a tiny library that replaces time(). The state is never all
// zero: the seconds count 0 gets a fixed non-zero state of its own.
void seed_from_time(Rng& rng);
void seed_from_value(Rng& rng, uint64_t seconds);

uint64_t next_u64(Rng& rng);

// next_u64() mod n, for n >= 1. No rejection against modulo bias: the stream
// must stay exactly one step per call.
uint32_t next_below(Rng& rng, int32_t n);
