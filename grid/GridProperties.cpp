/*
 * Turns picture cell sizes into dialog text and back, and clue-square line counts into list
 * entries and back. Sizes stay whole hundredths throughout, so no floating-point rounding enters
 * in either direction. The list, its index formula and the entry reader share one scheme,
 * half-line steps from 1 to 10, and must change together.
 */
#include "grid/GridProperties.h"

#include <algorithm>

namespace qlx {

QString PictureCellSizeText(int hundredthsMm)
{
    const int v = std::clamp(hundredthsMm, 0, 9999);
    return QStringLiteral("%1.%2 mm").arg(v / 100, 2, 10, QLatin1Char('0')).arg(v % 100, 2, 10, QLatin1Char('0'));
}

std::optional<int> ParsePictureCellSize(const QString& masked)
{
    // The mask keeps two places before the point and two after; a blank
    // place is a 0.
    const int point = masked.indexOf(QLatin1Char('.'));
    QString digits;
    auto take = [&digits](const QString& part) {
        for (QChar c : part) {
            if (c.isDigit())
                digits += c;
            else if (c == QLatin1Char(' '))
                digits += QLatin1Char('0');
        }
    };
    if (point < 0) {
        take(masked.trimmed());
        digits += QStringLiteral("00");
    } else {
        take(masked.left(point));
        QString frac;
        for (QChar c : masked.mid(point + 1)) {
            if (c.isDigit())
                frac += c;
            else if (c == QLatin1Char(' ') && frac.size() < 2)
                frac += QLatin1Char('0');
            else
                break;
        }
        // Padding and then cutting gives exactly two places, so the joined digits read as
        // hundredths: " 7.5 mm" gives "07" and "50", hence 750.
        digits += (frac + QStringLiteral("00")).left(2);
    }
    bool anyDigit = std::any_of(masked.begin(), masked.end(), [](QChar c) { return c.isDigit(); });
    bool ok = false;
    const int v = digits.toInt(&ok);
    if (!anyDigit || !ok || v < kMinPictureCellSize)
        return std::nullopt;
    return v;
}

QStringList ClueSqLineEntries()
{
    QStringList l;
    for (int i = 2; i <= 20; ++i)
        l << (i % 2 ? QStringLiteral("%1.5").arg(i / 2) : QString::number(i / 2));
    return l;
}

int ClueSqLinesIndex(int lines, bool halfLine)
{
    // Outside 1 to 10 the nearest entry is shown (and stored on OK).
    if (lines < 1)
        return 0;
    // The list ends at "10", so a half line on top of 10 is dropped.
    if (lines >= 10)
        return 18;
    // Entry "1" has index 0 and each half line adds one: 3 lines and a half give 6 + 1 - 2 = 5,
    // the entry "3.5".
    return 2 * lines + (halfLine ? 1 : 0) - 2;
}

TClueSqLines ClueSqLinesOfEntry(const QString& entry)
{
    TClueSqLines r;
    r.half = entry.contains(QLatin1Char('.'));
    r.lines = entry.section(QLatin1Char('.'), 0, 0).toInt();
    return r;
}

} // namespace qlx
