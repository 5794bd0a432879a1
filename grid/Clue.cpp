#include "grid/Clue.h"

#include <algorithm>

namespace qlx {

TClue::TClue(const TClue& other)
{
    *this = other;
}

TClue& TClue::operator=(const TClue& other)
{
    if (this == &other)
        return *this;
    RTFClue = other.RTFClue;
    TextClue = other.TextClue;
    Format = other.Format;
    Citation = other.Citation;
    PlainText = other.PlainText;
    Links = other.Links ? std::make_unique<TLink>(*other.Links) : nullptr;
    Solution = other.Solution;
    GridString = other.GridString;
    CustomNumber = other.CustomNumber;
    IsTheme = other.IsTheme;
    Tags = other.Tags;
    DefaultNumber = other.DefaultNumber;
    OrphanedAt = other.OrphanedAt;
    OrphanedAcross = other.OrphanedAcross;
    return *this;
}

quint64 TClue::NextSerial()
{
    static quint64 next = 0;
    return ++next;
}

void TClue::Clear()
{
    TextClue.clear();
    RTFClue.clear();
    Citation.clear();
    CustomNumber.clear();
    PlainText = true;
    Links.reset();
}

bool TClue::HasClue(const TClue* clue)
{
    if (!clue)
        return false;
    return clue->PlainText ? !clue->TextClue.isEmpty() : !clue->RTFClue.isEmpty();
}

void TClue::SetCommaTag(const QString& text)
{
    Tags.clear();
    if (text.isEmpty())
        return;
    const QString t = text.trimmed();
    if (t.contains(QLatin1Char(',')))
        Tags = t.split(QLatin1Char(','));
    else if (!t.isEmpty())
        Tags << t;
}

namespace {

bool IgnoredAtEnd(QChar c)
{
    return c != QLatin1Char(')') && (c.isSpace() || c.isPunct() || c.unicode() == 0x00AD);
}

// Characters an enumeration may hold: digits and the separators.
bool IsFormatChar(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',') || c == QLatin1Char('-')
        || c == QLatin1Char('\'');
}

} // namespace

void TClue::SetClueFromText(const QString& text, const QString& gridString)
{
    PlainText = true;
    QString s = text;
    Format.clear();
    const int a = int(s.lastIndexOf(QLatin1Char('(')));
    const int b = int(s.lastIndexOf(QLatin1Char(')')));
    int end = int(s.size()) - 1;
    while (end >= 0 && IgnoredAtEnd(s[end]))
        --end;
    const bool recognised = a >= 0 && b >= 0 && a + 1 < b && end == b && b >= 2;
    if (recognised) {
        const QString format = s.mid(a + 1, b - a - 1);
        bool valid = std::all_of(format.begin(), format.end(), IsFormatChar);
        int digits = 0;
        while (digits < format.size() && format[digits].isDigit())
            ++digits;
        // A number beyond int is no enumeration (and must not read as 0).
        bool inRange = false;
        const int n = digits > 0 ? format.left(digits).toInt(&inRange) : -1;
        if (digits > 0 && !inRange)
            valid = false;
        if (valid && (digits == 0 || n >= 40))
            valid = false;
        if (valid && !gridString.isEmpty()) {
            const bool onlyDigits = digits == format.size();
            valid = onlyDigits ? n == gridString.size() : gridString.size() >= n;
        }
        if (valid) {
            Format = format;
            s = s.left(a);
        }
    }
    TextClue = s.trimmed();
    if (!gridString.isEmpty())
        GridString = gridString;
}

} // namespace qlx
