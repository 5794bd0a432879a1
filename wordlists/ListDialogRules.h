#pragma once
// What the small list dialogs decide themselves: the text form of a letter
// map and back, the names a new or renamed list may take, and the figures
// and bar lengths of the list statistics.

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace qlx {

// The lines "sources=target" of a map over `size` codes (256 or 65,536),
// from code 33 up; chr gives the character shown for a code (the list's
// character set for a single-byte map). In a wide map an entry 0 counts as
// the code itself.
QString LetMapText(const std::vector<char16_t>& map, bool wide, const std::function<QChar(int)>& chr);

// Reads map text back into a map of `size` entries, which starts as the
// identity. code gives the code of a character, -1 when the list's
// character set has none. false with the message to show (error holds it)
// for a line that is not "sources = one character", or for a character the
// list cannot hold (named).
bool ParseLetMapText(const QString& text, int size, const std::function<int(QChar)>& code, std::vector<char16_t>& map,
                     QString& error);
extern const char* const kBadLetMapText;

// A name for a new list (renaming: the list's old name, else empty): at
// least two characters, a plain file name (no folder, no leading dot, no
// control character), and no other list's name without regard to case.
bool ListNameAcceptable(const QString& name, const QStringList& names, const QString& renaming);

// One row of a statistics bar chart.
struct TChartRow {
    QString Label;
    int64_t Count = 0;
};
struct TListChartStat {
    std::vector<TChartRow> Rows;
    int64_t MaxValue = 0;
    int MaxLabel = 0;
};

// Rows for every score with words, and for every length from 1 to the
// longest with words.
TListChartStat ScoreChart(const std::array<int, 101>& tally);
TListChartStat LengthChart(const std::array<int, 51>& counts);
// Lists over this many words show "Cargando..." while their letters are
// counted.
constexpr int kStatsWaitWords = 200000;

// The letters of a list from its per-code counts (index = UTF-16 code):
// punctuation and white space by count, largest first; the mapped letters;
// the tally of each letter others map to; the letters that are their own
// and no other's.
struct TLetterCharts {
    TListChartStat Punct, Letters, EquivLetters, UnmappedLets;
};
TLetterCharts LetterCharts(const std::vector<int64_t>& counts, const std::vector<char16_t>& wideMap);

// The length of a bar in a row: the room after the label and before the
// widest count, in proportion to the largest count, 95 % at most.
int BarLength(int rowWidth, int barStart, int maxValueWidth, int64_t count, int64_t maxValue);

} // namespace qlx
