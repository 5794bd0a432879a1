#include "formats/TextPuzzleFile.h"

#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "gridio/FileHeader.h"
#include "gridio/PlainText.h"

#include <algorithm>
#include <cstdlib>

namespace qlx {

namespace {

// A "|" counts with its text as one square only when another "|" closes it.
std::vector<TTextCell> Cells(const QString& line)
{
    std::vector<TTextCell> cells;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        TTextCell cell;
        if (c == QLatin1Char('|')) {
            const qsizetype close = line.indexOf(QLatin1Char('|'), i + 1);
            if (close > i) {
                cell.text = line.mid(i + 1, close - i - 1);
                cell.kind = cell.text.isEmpty() ? TTextCell::Empty : TTextCell::Letters;
                i = close;
                cells.push_back(cell);
                continue;
            }
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('?')) {
            cell.kind = TTextCell::Empty;
        } else if (QStringLiteral("#$%*.;~").contains(c)) {
            cell.kind = TTextCell::Block;
        } else if (c == QLatin1Char(':')) {
            cell.kind = TTextCell::Void;
        } else {
            cell.kind = TTextCell::Letters;
            cell.text = QString(c);
        }
        cells.push_back(cell);
    }
    return cells;
}

// A keyword line ("<TITLE>", "<GRID>", ...) marks a section: never a row
// of the grid, whatever its width.
bool IsKeywordLine(const QString& line)
{
    const QString t = line.trimmed();
    if (t.size() < 3 || t.front() != QLatin1Char('<') || t.back() != QLatin1Char('>'))
        return false;
    return std::all_of(t.begin() + 1, t.end() - 1, [](QChar c) { return c.isLetter(); });
}

} // namespace

QString TextPuzzleBadMessage()
{
    return QStringLiteral("Formato de texto no válido.");
}

TTextPuzzle ParseTextPuzzle(const QStringList& fileLines)
{
    // What a reader cannot see never enters the puzzle: not in a cell, a
    // title or a clue.
    QStringList lines;
    lines.reserve(fileLines.size());
    for (const QString& line : fileLines)
        lines << WithoutInvisibleMarks(line);
    TTextPuzzle p;
    // The line after a section keyword; a keyword on the last line gives
    // an empty section. The last of each section wins.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString key = lines[i].trimmed();
        QString* target = key == QLatin1String("<TITLE>") ? &p.title
            : key == QLatin1String("<AUTHOR>")            ? &p.author
            : key == QLatin1String("<COPYRIGHT>")         ? &p.copyright
                                                          : nullptr;
        if (target)
            *target = i + 1 < lines.size() ? lines[i + 1].trimmed() : QString();
    }
    if (p.author.startsWith(QLatin1String("By ")))
        p.author.remove(0, 3);

    std::vector<qsizetype> widths;
    widths.reserve(size_t(lines.size()));
    for (const QString& line : lines)
        widths.push_back(IsKeywordLine(line) ? 0 : qsizetype(Cells(line).size()));
    // Runs of empty lines have width 0 too; they are no grid.
    qsizetype first = -1;
    for (qsizetype n = 0; n + 2 < lines.size(); ++n)
        if (widths[size_t(n)] > 0 && widths[size_t(n)] == widths[size_t(n + 1)]
            && widths[size_t(n)] == widths[size_t(n + 2)]) {
            first = n;
            break;
        }
    if (first < 0)
        throw SimpleMessageException(TextPuzzleBadMessage());
    const qsizetype width = widths[size_t(first)];
    qsizetype end = first;
    while (end < lines.size() && widths[size_t(end)] == width)
        ++end;
    if (width > kMaxGridSide || end - first > kMaxGridSide)
        throw SimpleMessageException(TextPuzzleBadMessage());
    // A line right beside the grid that looks like one of its rows but has
    // another width (a character the file's encoding split in two, a
    // square too many) would be lost without a word: the file is refused,
    // naming the line.
    auto isSection = [&](qsizetype i) {
        auto keyword = [&](qsizetype k) {
            const QString t = lines[k].trimmed();
            return t == QLatin1String("<TITLE>") || t == QLatin1String("<AUTHOR>") || t == QLatin1String("<COPYRIGHT>");
        };
        return IsKeywordLine(lines[i]) || keyword(i) || (i > 0 && keyword(i - 1));
    };
    auto looksLikeRow = [&](qsizetype i) {
        if (i < 0 || i >= lines.size() || lines[i].trimmed().isEmpty() || isSection(i))
            return false;
        const QString upper = lines[i].toUpper();
        if (upper.contains(QLatin1String("ACROSS")) || upper.contains(QLatin1String("DOWN")))
            return false;
        for (const QChar c : lines[i])
            if (c.isDigit())
                return false;
        return std::abs(widths[size_t(i)] - width) <= std::max<qsizetype>(1, width / 4);
    };
    for (const qsizetype i : {first - 1, end})
        if (looksLikeRow(i))
            throw SimpleMessageException(
                QStringLiteral("La línea %1 parece una fila de la cuadrícula, pero tiene %2 casillas en lugar de %3.")
                    .arg(i + 1)
                    .arg(widths[size_t(i)])
                    .arg(width));
    p.width = int(width);
    p.height = int(end - first);
    for (qsizetype i = first; i < end; ++i)
        p.rows.push_back(Cells(lines[i]));
    p.after = lines.mid(end);
    return p;
}

void TextPuzzleToGrid(const TTextPuzzle& puzzle, TGrid& grid)
{
    if (grid.xmax() != puzzle.width || grid.ymax() != puzzle.height)
        return;
    THistOff off(*grid.HistList());
    if (!puzzle.title.isEmpty() || !puzzle.author.isEmpty() || !puzzle.copyright.isEmpty()) {
        grid.Texts().TitleText = puzzle.title;
        grid.Texts().AuthorText = puzzle.author;
        grid.Texts().CopyText = puzzle.copyright;
    }
    for (int y = 1; y <= puzzle.height; ++y) {
        const std::vector<TTextCell>& row = puzzle.rows[size_t(y - 1)];
        for (int x = 1; x <= puzzle.width && x <= int(row.size()); ++x) {
            const TTextCell& c = row[size_t(x - 1)];
            TSquare* sq = grid.GetSq(x, y);
            switch (c.kind) {
            case TTextCell::Empty: break;
            case TTextCell::Block: grid.PutChar(QStringLiteral(" "), sq); break;
            case TTextCell::Void: grid.RemoveSquare(sq); break;
            case TTextCell::Letters: grid.PutChar(c.text, sq); break;
            }
        }
    }
    grid.GetNewNumbers();

    qsizetype heading = -1;
    for (qsizetype i = 0; i < puzzle.after.size() && heading < 0; ++i)
        if (IsHeadingLine(puzzle.after[i], QStringLiteral("ACROSS"), grid.ClueSettings().ClueProps.AcrossText))
            heading = i;
    if (heading < 0)
        return;
    try {
        grid.ImportClues(puzzle.after.mid(heading));
    } catch (const EAbort&) {
        // The clue import has shown its message; the grid is kept.
    }
}

} // namespace qlx
