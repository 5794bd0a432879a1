/*
 * Keeps the limits and defaults of the numeric preferences in one table and holds stored numbers
 * to them. A lookup walks the table by subkey and value name, and the row it finds decides whether
 * a stored number stands or gives way to the default. The table is built on the first call and
 * stays unchanged, so the row pointers handed out remain valid while the program runs.
 */
#include "base/PreferenceRanges.h"

#include <cmath>

namespace qlx {

const std::vector<TPreferenceRange>& PreferenceRanges()
{
    // Rows are filled by position, so one with a subkey must spell out both flags before it. "Clue
    // Gutter" and "Clue gutter" differ only in case, and the subkey alone tells them apart.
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
        // The web applet's export options.
        {QStringLiteral("Clue gutter"), 1, 100, 5, false, false, QStringLiteral("JavaExport")},
        {QStringLiteral("Max cheats"), 0, 1000, 0, false, false, QStringLiteral("JavaExport")},
        {QStringLiteral("Scroll heigth"), 80, 2000, 500, false, false, QStringLiteral("JavaExport")},
        {QStringLiteral("Scroll width"), 80, 2000, 600, false, false, QStringLiteral("JavaExport")},
        // The vocabulary fill's numbers.
        {QStringLiteral("Min Length"), 2, 5, 2, false, false, QStringLiteral("Vocab Fill")},
        {QStringLiteral("Min Score"), 0, 100, 5, false, false, QStringLiteral("Vocab Fill")},
        {QStringLiteral("Vocab Substring"), 2, 10, 4, false, false, QStringLiteral("Vocab Fill")},
        {QStringLiteral("WS Substring"), 2, 10, 4, false, false, QStringLiteral("Vocab Fill")},
        {QStringLiteral("Max words"), 1, 1000, 100, false, false, QStringLiteral("Vocab Fill")},
        {QStringLiteral("Accidental score"), 1, 100, 10, false, false, QStringLiteral("Vocab Fill")},
    };
    return rows;
}

const TPreferenceRange* PreferenceRangeOf(const QString& valueName)
{
    return PreferenceRangeOf(QString(), valueName);
}

const TPreferenceRange* PreferenceRangeOf(const QString& key, const QString& valueName)
{
    for (const TPreferenceRange& r : PreferenceRanges())
        if (r.Key.compare(key, Qt::CaseInsensitive) == 0 && r.Value.compare(valueName, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

double HeldToRange(const TPreferenceRange& range, double stored)
{
    // The default is tested before the range because it may lie outside it: "Review fontsize"
    // takes 8 to 24 but defaults to 0, so 0 stays 0, 12 stays 12 and 7 becomes 0. For "Auto Backup
    // min", 0 stays as off, while 1000 becomes 2. NaN fails every comparison and ends at the
    // default.
    if (stored == range.Default || (range.ZeroIsOff && stored == 0)
        || (std::isfinite(stored) && stored >= range.Min && stored <= range.Max))
        return stored;
    return range.Default;
}

double HeldToRange(const QString& valueName, double stored)
{
    const TPreferenceRange* r = PreferenceRangeOf(valueName);
    // Only rows without a subkey are found here; a name with no such row returns its number
    // unchecked.
    return r ? HeldToRange(*r, stored) : stored;
}

} // namespace qlx
