/*
 * Holds the shared generator, built on first use, and clock-seeds it.
 */
#include "base/Random.h"

#include <QDateTime>

namespace qlx {

TRandom& GlobalRandom()
{
    static TRandom g;
    return g;
}

void Randomize()
{
    GlobalRandom().SetSeed(uint32_t(QDateTime::currentMSecsSinceEpoch()));
}

} // namespace qlx
