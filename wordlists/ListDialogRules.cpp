/*
 * Converts letter maps to editable "sources=target" lines and back, checks the name of a new or
 * renamed list, and works out the rows and bar lengths of the statistics charts. The functions
 * keep no state and touch no files. Character sets come in through the chr and code callbacks, so
 * one routine serves both single-byte and wide maps.
 */
#include "wordlists/ListDialogRules.h"

#include "base/GeneralProcs.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace qlx {

const char* const kBadLetMapText = "Mapa de letra no es válido. Cada línea debe tener la forma ABC = D.";

// Groups the codes by their target in a QMap, so the lines come out in ascending order of target
// code and the sources in each line likewise. With a and b both mapped to C, the single line is
// "ab=C". Codes that map to themselves are left out, and ParseLetMapText restores them from its
// identity start.
QString LetMapText(const std::vector<char16_t>& map, bool wide, const std::function<QChar(int)>& chr)
{
    QMap<int, QString> groups;
    for (int c = 33; c < int(map.size()); ++c) {
        int e = map[size_t(c)];
        if (wide && e == 0)
            e = c;
        if (e != c && e != 0)
            groups[e] += chr(c);
    }
    QStringList lines;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        lines << it.value() + u'=' + chr(it.key());
    return lines.join(u'\n');
}

// Builds the result in a local map and moves it into map only after the last line has passed, so a
// refused text leaves the caller's map as it was.
bool ParseLetMapText(const QString& text, int size, const std::function<int(QChar)>& code, std::vector<char16_t>& map,
                     QString& error)
{
    std::vector<char16_t> out(static_cast<size_t>(size));
    for (int c = 0; c < size; ++c)
        out[size_t(c)] = char16_t(c);
    error.clear();
    const QStringList lines = text.split(u'\n');
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        // The first equals sign splits the line, so "A==" maps A to the equals sign itself.
        const qsizetype eq = line.indexOf(u'=');
        const QString target = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
        if (eq < 0 || target.size() != 1) {
            error = QString::fromUtf8(kBadLetMapText);
            return false;
        }
        const QString sources = line.left(eq).trimmed();
        // A character the list's set lacks would silently become another:
        // it is refused by name.
        for (QChar ch : sources + target) {
            // Sources and target are all checked before anything is stored, which keeps the
            // indexing below within out. A source named on two lines takes the target of the later
            // one.
            const int k = code(ch);
            if (k < 0 || k >= size) {
                error = QStringLiteral("El carácter \"%1\" no existe en el juego de caracteres de la lista.").arg(ch);
                return false;
            }
        }
        const char16_t to = char16_t(code(target[0]));
        for (QChar ch : sources)
            out[size_t(code(ch))] = to;
    }
    map = std::move(out);
    return true;
}

bool ListNameAcceptable(const QString& name, const QStringList& names, const QString& renaming)
{
    if (name.size() < 2 || name.startsWith(u'.') || !IsValidFileName(name))
        return false;
    // Format characters are invisible, so two names could look the same and still differ.
    for (QChar c : name)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    // Must come before the search for duplicates, since names may still hold the old name.
    // Renaming "casa" to "Casa" passes; an unchanged name does not.
    if (!renaming.isEmpty() && name.compare(renaming, Qt::CaseInsensitive) == 0)
        return name != renaming;
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

TListChartStat ScoreChart(const std::array<int, 101>& tally)
{
    TListChartStat s;
    s.MaxLabel = 3;
    for (int k = 0; k <= 100; ++k)
        if (tally[size_t(k)] > 0) {
            s.Rows.push_back({QString::number(k), tally[size_t(k)]});
            s.MaxValue = std::max<int64_t>(s.MaxValue, tally[size_t(k)]);
        }
    return s;
}

// Unlike ScoreChart, keeps empty rows below the longest length: words of 3 and 5 letters only give
// rows 1 to 5, with 1, 2 and 4 at zero.
TListChartStat LengthChart(const std::array<int, 51>& counts)
{
    TListChartStat s;
    s.MaxLabel = 2;
    int longest = 0;
    for (int k = 1; k <= 50; ++k)
        if (counts[size_t(k)] > 0)
            longest = k;
    for (int k = 1; k <= longest; ++k) {
        s.Rows.push_back({QString::number(k), counts[size_t(k)]});
        s.MaxValue = std::max<int64_t>(s.MaxValue, counts[size_t(k)]);
    }
    return s;
}

TLetterCharts LetterCharts(const std::vector<int64_t>& counts, const std::vector<char16_t>& wideMap)
{
    TLetterCharts out;
    out.Punct.MaxLabel = out.Letters.MaxLabel = out.EquivLetters.MaxLabel = 2;
    std::vector<int64_t> tally(65536, 0);
    std::vector<bool> self(65536, false), target(65536, false);
    const auto add = [](TListChartStat& s, QChar c, int64_t n) {
        s.Rows.push_back({QString(c), n});
        s.MaxValue = std::max(s.MaxValue, n);
    };
    for (int c = 0x20; c < int(counts.size()) && c < 65536; ++c) {
        const int64_t n = counts[size_t(c)];
        if (n <= 0)
            continue;
        const QChar ch = QChar(char16_t(c));
        if (ch.isPunct() || ch.isSpace() || ch.isSymbol()) {
            add(out.Punct, ch, n);
            continue;
        }
        // A code beyond the map or with entry 0 is no letter here and enters no chart.
        const char16_t to = size_t(c) < wideMap.size() ? wideMap[size_t(c)] : 0;
        if (to == 0)
            continue;
        add(out.Letters, ch, n);
        tally[to] += n;
        if (to == c)
            self[size_t(c)] = true;
        else
            target[to] = true;
    }
    // The stable sort leaves characters with equal counts in code order.
    std::stable_sort(out.Punct.Rows.begin(), out.Punct.Rows.end(),
                     [](const TChartRow& a, const TChartRow& b) { return a.Count > b.Count; });
    for (int c = 0; c < 65536; ++c) {
        if (tally[size_t(c)] > 0)
            add(out.EquivLetters, QChar(char16_t(c)), tally[size_t(c)]);
        // Only codes that occur in the list set self and target, so a mapping from an unused
        // letter does not count.
        if (self[size_t(c)] && !target[size_t(c)])
            out.UnmappedLets.Rows.push_back({QString(QChar(char16_t(c))), 0});
    }
    return out;
}

int BarLength(int rowWidth, int barStart, int maxValueWidth, int64_t count, int64_t maxValue)
{
    if (count <= 0 || maxValue <= 0)
        return 0;
    const double room = double(rowWidth - barStart - maxValueWidth);
    // With a row of 300, a bar start of 40 and a value width of 60, the room is 200: the largest
    // count gets 190, half of it 95. A negative room gives 0.
    return std::max(0, int(std::lround(room * double(count) * 95.0 / (double(maxValue) * 100.0))));
}

} // namespace qlx
