#include "base/Random.h"

#include <gtest/gtest.h>

using qlx::TRandom;

TEST(Random, FollowsTheGeneratorFormula)
{
    TRandom r(0);
    EXPECT_EQ(r.Next(), 1u);
    EXPECT_EQ(r.Next(), 0x08088406u);
    // 0x08088406 * 0x08088405 + 1 mod 2^32
    EXPECT_EQ(r.Next(), uint32_t(0x08088406ull * 0x08088405ull + 1ull));
}

TEST(Random, BelowTakesTheHighWordOfTheProduct)
{
    TRandom r(0xFFFFFFFEu);
    // next seed: 0xFFFFFFFE * 0x08088405 + 1 mod 2^32
    const uint32_t next = uint32_t(0xFFFFFFFEull * 0x08088405ull + 1ull);
    EXPECT_EQ(r.Below(100), uint32_t((uint64_t(next) * 100u) >> 32));
    for (uint32_t n : {1u, 2u, 7u, 1000u, 0xFFFFFFFFu}) {
        for (int i = 0; i < 100; ++i)
            EXPECT_LT(r.Below(n), n);
    }
    EXPECT_EQ(r.Below(0), 0u);
}

TEST(Random, SameSeedRepeats)
{
    TRandom a(qlx::kFillSeed), b(qlx::kFillSeed);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(a.Below(1000), b.Below(1000));
}
