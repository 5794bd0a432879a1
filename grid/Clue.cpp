/*
 * Copies clues, keeps their tags and splits a line of text into clue and enumeration. The split
 * has two stages: a search that accepts only a well-formed bracket at the end of the text, and a
 * check of its numbers against the answer's length. SetClueFromText uses both, while
 * EnumerationStart uses the search alone. Brackets that fail either stage remain part of the
 * clue's text.
 */
#include "grid/Clue.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace qlx {

TClue::TClue(const TClue& other)
{
    *this = other;
}

TClue& TClue::operator=(const TClue& other)
{
    if (this == &other)
        return *this;
    // The fields are copied by hand, so a new one must be added here or copies will silently lack
    // it.
    RTFClue = other.RTFClue;
    TextClue = other.TextClue;
    Format = other.Format;
    Citation = other.Citation;
    PlainText = other.PlainText;
    // The copy gets a link object of its own, so changing one clue's link leaves the other's
    // alone.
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
    // Counting starts at 1, so 0 is free to mean no clue.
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
    // Only the text that PlainText selects counts: a formatted clue with an empty RTFClue is no
    // clue, even if TextClue holds something.
    return clue->PlainText ? !clue->TextClue.isEmpty() : !clue->RTFClue.isEmpty();
}

void TClue::SetCommaTag(const QString& text)
{
    Tags.clear();
    if (text.isEmpty())
        return;
    const QString t = text.trimmed();
    // The parts are not trimmed one by one: "a, b" gives "a" and " b", and HasTag compares
    // exactly.
    if (t.contains(QLatin1Char(',')))
        Tags = t.split(QLatin1Char(','));
    else if (!t.isEmpty())
        Tags << t;
}

namespace {

bool IgnoredAtEnd(QChar c)
{
    // The closing bracket is punctuation too; without this exception the scan from the end would
    // run past the one it looks for.
    return c != QLatin1Char(')') && (c.isSpace() || c.isPunct() || c.unicode() == 0x00AD);
}

// Characters an enumeration may hold: digits and the separators.
bool IsFormatChar(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',') || c == QLatin1Char('-')
        || c == QLatin1Char('\'');
}

} // namespace

namespace {

// The enumeration at the end of text: where its "(" is, and its first
// number (0 when it starts with none); nullopt when the end reads as none.
std::optional<std::pair<qsizetype, int>> EnumerationAtEnd(const QString& s)
{
    const qsizetype a = s.lastIndexOf(QLatin1Char('('));
    const qsizetype b = s.lastIndexOf(QLatin1Char(')'));
    qsizetype end = s.size() - 1;
    while (end >= 0 && IgnoredAtEnd(s[end]))
        --end;
    // In "Gato (3,4)." the full stop is skipped, end meets the ")" at 9, and the result is the "("
    // at 5 with first number 3. Any other text after the bracket means no enumeration.
    if (!(a >= 0 && b >= 0 && a + 1 < b && end == b && b >= 2) || (a > 0 && s[a - 1] == QLatin1Char('\\')))
        return std::nullopt;
    const QString format = s.mid(a + 1, b - a - 1);
    if (!std::all_of(format.begin(), format.end(), IsFormatChar))
        return std::nullopt;
    int digits = 0;
    while (digits < format.size() && format[digits].isDigit())
        ++digits;
    // A number beyond int is no enumeration (and must not read as 0).
    bool inRange = false;
    const int n = digits > 0 ? format.left(digits).toInt(&inRange) : -1;
    // The limit keeps a year in the text: "Film (1999)" has no enumeration. A format that starts
    // with a separator, such as ",4", is refused as well.
    if (digits == 0 || !inRange || n >= 40)
        return std::nullopt;
    return std::make_pair(a, n);
}

} // namespace

qsizetype TClue::EnumerationStart(const QString& text)
{
    const auto at = EnumerationAtEnd(text);
    return at ? at->first : -1;
}

void TClue::SetClueFromText(const QString& text, const QString& gridString)
{
    PlainText = true;
    QString s = text;
    Format.clear();
    if (const auto at = EnumerationAtEnd(s)) {
        const auto [a, n] = *at;
        const qsizetype b = s.lastIndexOf(QLatin1Char(')'));
        const QString format = s.mid(a + 1, b - a - 1);
        bool valid = true;
        if (!gridString.isEmpty()) {
            const bool onlyDigits = std::all_of(format.begin(), format.end(), [](QChar c) { return c.isDigit(); });
            // Digits alone must match the length exactly, so "(5)" for six letters stays in the
            // text. With separators only the first number is checked: "3,4" passes for seven
            // letters because 7 >= 3. Without a grid string the enumeration is accepted unchecked.
            valid = onlyDigits ? n == gridString.size() : gridString.size() >= n;
        }
        if (valid) {
            Format = format;
            s = s.left(a);
        }
    }
    TextClue = s.trimmed();
    // An empty argument keeps the grid string the clue already had.
    if (!gridString.isEmpty())
        GridString = gridString;
}

} // namespace qlx
