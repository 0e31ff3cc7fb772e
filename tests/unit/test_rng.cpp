#include "util/rng.h"

#include <gtest/gtest.h>

TEST(Rng, StepFromSmallStateMatchesKnownOutputs) {
    Rng rng{1, 2};
    EXPECT_EQ(next_u64(rng), 0x800045ULL);
    EXPECT_EQ(next_u64(rng), 0x2000104ULL);
    EXPECT_EQ(next_u64(rng), 0x4000020010c3ULL);
}

TEST(Rng, SeedingChainsTheFinaliserThroughS0) {
    Rng rng;
    seed_from_value(rng, 1500000000ULL);
    EXPECT_EQ(rng.s0, 0x0032e3cdf20ea63fULL);
    EXPECT_EQ(rng.s1, 0x2b17424b7b48543cULL);
    EXPECT_EQ(next_u64(rng), 0xf8f418061ca16a56ULL);
}

TEST(Rng, NextBelowTakesOneStepPerCall) {
    Rng rng;
    seed_from_value(rng, 1500000000ULL);
    const int32_t moduli[] = {9, 6, 9, 6, 9, 6};
    const uint32_t expected[] = {6, 2, 8, 5, 4, 2};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(next_below(rng, moduli[i]), expected[i]) << "draw " << i;
}

TEST(Rng, FinaliserMapsOnlyZeroToZero) {
    EXPECT_EQ(fmix64(0), 0u);
    for (uint64_t t : {1ULL, 2ULL, 1500000000ULL, ~0ULL})
        EXPECT_NE(fmix64(t), 0u) << t;
}

// The finaliser maps 0 to 0, and a state of two zero words draws 0 for ever.
// A clock that reads 0 gets a fixed non-zero state; every other seconds count
// keeps the seeding of the table (s0 = fmix64(t), s1 = fmix64(s0)).
TEST(Rng, SeedZeroGetsAStateThatDraws) {
    Rng rng;
    seed_from_value(rng, 0);
    ASSERT_NE(rng.s0, 0u);
    ASSERT_NE(rng.s1, 0u);
    EXPECT_EQ(rng.s1, fmix64(rng.s0));
    int zeros = 0;
    for (int i = 0; i < 64; ++i)
        zeros += next_u64(rng) == 0 ? 1 : 0;
    EXPECT_EQ(zeros, 0);
}

TEST(Rng, EveryOtherSeedIsSeededAsTheTableSays) {
    for (uint64_t t : {1ULL, 2ULL, 1500000000ULL, 1765843200ULL, ~0ULL}) {
        Rng rng;
        seed_from_value(rng, t);
        EXPECT_EQ(rng.s0, fmix64(t)) << t;
        EXPECT_EQ(rng.s1, fmix64(fmix64(t))) << t;
    }
}
