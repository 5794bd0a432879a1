/*
 * Walks a grid and turns its clues into flat records ready for storing. Slot clues are read square
 * by square, clue-square clues come from a list the grid supplies, and the combined collector puts
 * the first before the second; a last step adds the date and citation. Rich clue text goes through
 * a converter installed by the caller, held in a global behind a mutex, or through the built-in
 * RTF readers when none is set.
 */
#include "clues/PuzzleClues.h"

#include "base/CodePages.h"
#include "richtext/RTFToHTML.h"
#include "richtext/RichDocument.h"
#include "grid/Grid.h"

#include <mutex>

namespace qlx {

namespace {

std::mutex g_converterMutex;
TClueRtfConverter g_converter;

} // namespace

void SetClueRtfConverter(TClueRtfConverter converter)
{
    std::lock_guard lock(g_converterMutex);
    g_converter = std::move(converter);
}

QString PlainTextOfRtf(const QByteArray& rtf)
{
    QString text = RTFToPlainText(CharsetToString(rtf, kCharsetAnsi));
    text.replace(u'\n', u' ');
    return text.simplified();
}

std::vector<TPuzzleClue> CollectPuzzleClues(const TGrid& grid, bool plainText)
{
    TClueRtfConverter converter;
    {
        // The converter is copied under the lock and called after its release, so a long
        // conversion does not hold the mutex, and one installed meanwhile takes effect from the
        // next collection.
        std::lock_guard lock(g_converterMutex);
        converter = g_converter;
    }
    std::vector<TPuzzleClue> out;
    for (int y = 1; y <= grid.ymax(); ++y) {
        for (int x = 1; x <= grid.xmax(); ++x) {
            const TSquare* sq = grid.GetSq(x, y);
            for (bool across : {true, false}) {
                const TClue* clue = sq->Clue(across);
                // The clue pointer is dereferenced only after HasClue has accepted it, so the
                // order of these tests matters.
                if (!TClue::HasClue(clue) || clue->IsContinuation() || !sq->HasStart(across))
                    continue;
                QString word;
                bool blank = false;
                for (const TSquare* s : grid.GetWordSquares(QPoint(x, y), across, true)) {
                    if (s->IsBlank())
                        blank = true;
                    // A rebus square adds its whole letter text, so the word can be longer than
                    // the slot has squares.
                    word += s->IsRebus() ? s->LetterText() : QString(QChar(s->WideLetter()));
                }
                if (blank || word.isEmpty())
                    continue;
                TPuzzleClue c;
                c.Pos = QPoint(x, y);
                c.Across = across;
                // The answer as the puzzle prints it: its printed form, else
                // the letters in small letters shaped by the word format.
                const auto row = grid.ClueToClueData(word, *clue, true, QDateTime());
                c.Word = row ? row->Word : word;
                // Plain clues, and clues without RTF, take TextClue as it stands; an installed
                // converter comes before both built-in conversions. For plain text the grid's
                // start RTF supplies the head, and the fragment is joined to it without its first
                // character.
                if (clue->PlainText || clue->RTFClue.isEmpty())
                    c.Clue = clue->TextClue;
                else if (converter)
                    c.Clue = converter(clue->RTFClue, grid.ClueSettings().ClueStartRTF, plainText);
                else if (plainText)
                    c.Clue = PlainTextOfRtf(StringToCharset(grid.ClueSettings().ClueStartRTF, kCharsetAnsi)
                                            + clue->RTFClue.mid(1));
                else
                    c.Clue = RTFToTaggedText(CharsetToString(clue->RTFClue, kCharsetAnsi),
                                             grid.ClueSettings().ClueStartRTF, false);
                c.Clue = c.Clue.trimmed();
                c.Citation = clue->Citation;
                out.push_back(std::move(c));
            }
        }
    }
    return out;
}

std::vector<TPuzzleClue> CollectClueSquareClues(TGrid& grid)
{
    std::vector<TPuzzleClue> out;
    for (const TClueRow& row : grid.GetClueSquareClues()) {
        TPuzzleClue c;
        c.Word = row.Word;
        c.Clue = row.Clue;
        c.ClueSquare = true;
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<TPuzzleClue> CollectAllPuzzleClues(TGrid& grid, bool plainText)
{
    std::vector<TPuzzleClue> out = CollectPuzzleClues(grid, plainText);
    // The range-for keeps the returned vector alive for the whole loop, so its elements can be
    // moved out.
    for (TPuzzleClue& c : CollectClueSquareClues(grid))
        out.push_back(std::move(c));
    return out;
}

TClueDataList PuzzleClueRecords(const std::vector<TPuzzleClue>& clues, const QDate& date, bool setCitation,
                                const QString& citationValue)
{
    TClueDataList list;
    for (const TPuzzleClue& c : clues) {
        auto r = std::make_unique<TClueData>();
        r->Word = c.Word;
        r->Clue = c.Clue;
        r->Date = date;
        // With setCitation the clue's own citation is dropped even when citationValue is blank.
        r->Citation = setCitation ? citationValue.trimmed() : c.Citation;
        list.push_back(std::move(r));
    }
    return list;
}

} // namespace qlx
