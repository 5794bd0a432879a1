/*
 * Pins the generator to exact values, so sequences drawn from a stored seed stay reproducible.
 */
#include "base/Random.h"

#include <gtest/gtest.h>

using qlx::TRandom;

TEST(Random, FollowsTheGeneratorFormula)
{
    TRandom r(0);
    // Seed 0 leaves only the increment, 1; the next value is then the multiplier plus that 1.
    EXPECT_EQ(r.Next(), 1u);
    EXPECT_EQ(r.Next(), 0x08088406u);
    EXPECT_EQ(r.Next(), 0xDC6DAC1Fu);
    EXPECT_EQ(r.Next(), 0x33DC589Cu);
}

TEST(Random, BelowTakesTheHighWordOfTheProduct)
{
    TRandom r(0xFFFFFFFEu);
    // The next seed is 0xEFEEF7F7: 93 is the high word of 0xEFEEF7F7 * 100.
    EXPECT_EQ(r.Below(100), 93u);
    EXPECT_EQ(r.Seed(), 0xEFEEF7F7u);
    for (uint32_t n : {1u, 2u, 7u, 1000u, 0xFFFFFFFFu}) {
        for (int i = 0; i < 100; ++i)
            EXPECT_LT(r.Below(n), n);
    }
    // A range of zero yields 0.
    EXPECT_EQ(r.Below(0), 0u);
}

TEST(Random, SameSeedRepeats)
{
    TRandom a(qlx::kFillSeed), b(qlx::kFillSeed);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(a.Below(1000), b.Below(1000));
}
