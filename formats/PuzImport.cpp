/*
 * Carries a loaded puzzle into a grid in passes that build on one another. The squares come first,
 * because the rebus pass writes only on letter squares and the clue pass walks the slots that the
 * finished squares give. Rebus letters go in before the clue pass, which reads whole words back
 * from the grid. The slots counted there then feed the closing report on clues and slots that
 * found no partner.
 */
#include "formats/PuzImport.h"

#include "base/CodePages.h"
#include "base/GeneralProcs.h"
#include "formats/PuzFile.h"
#include "grid/Grid.h"
#include "grid/History.h"

namespace qlx {

QStringList PuzzleToGrid(TPuzzle& puzzle, TGrid& grid, bool EmptyGrid, bool LengthsAsFormats)
{
    QStringList notHeld;
    const int w = puzzle.width, h = puzzle.height;
    // A size mismatch leaves the grid untouched and returns an empty list, which looks the same as
    // an import with nothing to report.
    if (grid.xmax() != w || grid.ymax() != h)
        return notHeld;
    const bool locked = (puzzle.solution_state & (2 | 4)) != 0;
    {
        // The guard lives only to the end of this block; the texts, circles, rebus letters and
        // clues are written after it is gone.
        THistOff off(*grid.HistList());
        // The solution bytes are single letters in code page 1252 for every
        // version of the format.
        const QString sol = CharsetToString(puzzle.solution, ANSI_CHARSET);
        for (int y = 1; y <= h; ++y)
            for (int x = 1; x <= w; ++x) {
                // Squares are numbered from 0 row by row: in a grid 15 wide, x = 3 and y = 2 give
                // 1 * 15 + 2 = 17. Where the solution is too short, the square stays as it was.
                const int i = (y - 1) * w + (x - 1);
                if (i >= sol.size())
                    continue;
                TSquare* sq = grid.GetSq(x, y);
                const QChar c = sol[i];
                // Blocks and removed squares are tested before the hiding of letters, so a locked
                // or emptied puzzle still gets its shape.
                if (c == QLatin1Char('.'))
                    grid.PutChar(QStringLiteral(" "), sq);
                else if (c == QLatin1Char(':'))
                    grid.RemoveSquare(sq);
                else if (locked || EmptyGrid)
                    grid.PutChar(QStringLiteral("?"), sq);
                else if (c == QLatin1Char('-') || IsInvisibleMark(c.unicode()) || IsWordJoiner(c.unicode()))
                    grid.PutChar(QString(QChar(BlankLetter)), sq); // a letter the file leaves open or hides
                else
                    grid.PutChar(QString(c), sq);
            }
    }

    // The file's texts enter the puzzle without what a reader cannot see.
    // The file keeps them as they are: its checksums cover them.
    const auto text = [&](const QByteArray& bytes) {
        return WithoutInvisibleMarks(puzzle.Decode(bytes));
    };
    QString title = text(puzzle.title);
    // "Lunes Note: Lee esto" becomes the title "Lunes" and the instructions "Lee esto". Without
    // the marker the instructions keep what they held.
    const qsizetype note = title.indexOf(QLatin1String("Note:"));
    if (note >= 0) {
        grid.Texts().Instructions = title.mid(note + 5).trimmed();
        title = title.left(note).trimmed();
    }
    grid.Texts().TitleText = title;
    grid.Texts().AuthorText = text(puzzle.author);
    grid.Texts().CopyText = text(puzzle.copyright);
    grid.Texts().DescriptText = text(puzzle.notes);

    if (puzzle.has_markup()) {
        const TMarkup& m = puzzle.markup();
        for (int i = 0; i < w * h; ++i)
            if (i < m.markup.size() && (uint8_t(m.markup[i]) & 0x80))
                grid.Square(i)->SetBackgroundShape(TBackgroundShape::shpCircle);
    }

    if (puzzle.has_rebus()) {
        const TRebus& r = puzzle.rebus();
        for (int i = 0; i < w * h; ++i) {
            if (!r.is_rebus_square(i) || !grid.Square(i)->IsLet())
                continue;
            // A key the table lacks leaves the square's letter as it is.
            const QString letters = WithoutInvisibleMarks(r.get_rebus_solution(i), true);
            if (!letters.isEmpty())
                grid.Square(i)->SetLetterText(letters);
        }
    }

    // Clues carry no position here: they are dealt out in order, row by row, the across slot
    // before the down slot of the same square. slotCount goes on rising after the clues run out,
    // because the report needs the full total: with 3 clues and 5 slots, the first three slots are
    // served and 2 are reported.
    int next = 0, slotCount = 0;
    for (int i = 0; i < w * h; ++i) {
        TSquare* sq = grid.Square(i);
        for (const bool across : {true, false}) {
            if (!sq->HasStart(across))
                continue;
            if (++slotCount > puzzle.clues.size())
                continue;
            const QString gs = grid.GetGridString(sq->Pos(), across);
            auto clue = std::make_unique<TClue>();
            clue->SetClueFromText(WithoutInvisibleMarks(puzzle.clues[next++]), gs);
            clue->GridString = gs;
            // SetClueFromText has just reset Format and filled it only from an enumeration that
            // fits gs, so the clue's own enumeration wins over the plain length.
            if (LengthsAsFormats && clue->Format.isEmpty())
                clue->Format = QString::number(gs.size());
            // Solution is filled only when the word's length differs from the number of squares,
            // as when one square holds several letters; otherwise it stays empty.
            const QString word = grid.GetRebusWordFrom(sq->Pos(), across, false);
            if (word.size() != grid.GetSlotLen(sq->Pos(), across))
                clue->Solution = word;
            sq->SetClue(across, std::move(clue));
        }
    }

    // What the file holds that a puzzle here does not, named for the user.
    if (puzzle.puzzletype == 0x0401)
        notHeld << QStringLiteral("el tipo de crucigrama sin diagrama: se abre como un crucigrama con sus casillas "
                                  "negras a la vista");
    bool solverFill = false;
    for (const char c : puzzle.fill)
        if (c != '-' && c != '.' && c != ':')
            solverFill = true;
    if (puzzle.extensions.count("RUSR"))
        solverFill = true;
    // The 0x80 bit is the circle copied above, so it is masked out: 0x80 alone reports nothing,
    // while 0x90 leaves 0x10 and counts as a solver's mark.
    if (puzzle.has_markup())
        for (const char m : puzzle.markup().markup)
            if (uint8_t(m) & 0x7F)
                solverFill = true;
    if (solverFill)
        notHeld << QStringLiteral("las letras y marcas que ha puesto quien lo resuelve");
    if (puzzle.extensions.count("LTIM"))
        notHeld << QStringLiteral("el reloj de quien lo resuelve");
    if (puzzle.clues.size() > slotCount)
        notHeld << QStringLiteral("%1 pista(s) de más, sin palabra de la grilla que les corresponda")
                       .arg(puzzle.clues.size() - slotCount);
    else if (puzzle.clues.size() < slotCount)
        notHeld << QStringLiteral("pistas para %1 palabra(s) de la grilla, que el archivo no trae: quedan sin pista")
                       .arg(slotCount - puzzle.clues.size());
    return notHeld;
}

} // namespace qlx
