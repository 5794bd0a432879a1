#include "base/PreferenceRanges.h"

#include <cmath>

namespace qlx {

const std::vector<TPreferenceRange>& PreferenceRanges()
{
    static const std::vector<TPreferenceRange> rows = {
        // The word-list history's settings page.
        {QStringLiteral("List backup max age"), 0.1, 1000, 6, true},
        {QStringLiteral("List backup max size"), 0.01, 1000, 1, true},
        // The review printout's options (a font size of 0: the text's own).
        {QStringLiteral("Review cites"), 0, 2, 0},
        {QStringLiteral("Review spacing"), 0, 1, 0},
        {QStringLiteral("Review fontsize"), 8, 24, 0},
        {QStringLiteral("Review tags"), 0, 1, 1},
        {QStringLiteral("Review answer pos"), 40, 80, 55},
        // The fill's custom numbers of tries.
        {QStringLiteral("Refill small"), 1, 1000, 10},
        {QStringLiteral("Refill large"), 1, 10000, 100},
        // The page set-up's margins, in thousandths of a centimetre.
        {QStringLiteral("Top Margin"), -10000, 10000, 2500},
        {QStringLiteral("Bottom Margin"), -10000, 10000, 2300},
        {QStringLiteral("Left Margin"), -10000, 10000, 2400},
        {QStringLiteral("Right Margin"), -10000, 10000, 2300},
        // The minutes between recovery files; 0 when they are off.
        {QStringLiteral("Auto Backup min"), 1, 999, 2, false, true},
        // The clue printout's proportions.
        {QStringLiteral("Clue Width"), 20, 80, 50},
        {QStringLiteral("Clue Gutter"), 1, 50, 5},
        {QStringLiteral("Column Space"), 1, 40, 6},
        // The grid checker's own limits.
        {QStringLiteral("GridInsight score"), 0, 100, 0},
        {QStringLiteral("GridInsight substring"), 0, 50, 0},
    };
    return rows;
}

const TPreferenceRange* PreferenceRangeOf(const QString& valueName)
{
    for (const TPreferenceRange& r : PreferenceRanges())
        if (r.Value.compare(valueName, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

double HeldToRange(const TPreferenceRange& range, double stored)
{
    if (stored == range.Default || (range.ZeroIsOff && stored == 0)
        || (std::isfinite(stored) && stored >= range.Min && stored <= range.Max))
        return stored;
    return range.Default;
}

double HeldToRange(const QString& valueName, double stored)
{
    const TPreferenceRange* r = PreferenceRangeOf(valueName);
    return r ? HeldToRange(*r, stored) : stored;
}

} // namespace qlx
