/*
 * Works out which slots a clue review lists, in what order and under which numbers, and measures
 * the columns they are shown in. The grid's numbering method picks the path: by letter or without
 * numbers, a list from the grid becomes one pass of mixed directions; otherwise an across pass is
 * built before a down pass. Rows hold plain pointers to the grid's squares and are of use only
 * while those exist. The geometry functions keep no state and work from pixel widths.
 */
#include "clues/ReviewRows.h"

#include "base/LetterMaps.h"
#include "grid/Grid.h"
#include "grid/Squares.h"

#include <algorithm>
#include <cmath>

namespace qlx {

namespace {

TReviewRow MakeReviewRow(TSquare* sq, bool across, const QString& number)
{
    return TReviewRow{sq, sq->Pos(), across, number};
}

int ScaledPx(int px, double scale)
{
    return int(std::lround(px * scale));
}

// Integer proportion rounded to the nearest.
int ReviewRatio(int value, int num, int den)
{
    // The product is formed in double, so a large value times num cannot overflow int before the
    // division.
    return int(std::lround(double(value) * num / den));
}

// A square that starts both an across and a down clue counts once, as in the numbering of the
// lists.
int LargestClueNumber(const TGrid& grid)
{
    int count = 0;
    for (int i = 0; i < grid.xmaxymax(); ++i)
        if (grid.Square(i)->HasAClueStart())
            ++count;
    return count;
}

} // namespace

std::vector<TReviewPass> ReviewPasses(TGrid& grid)
{
    // In the two-direction methods both passes are returned even if one has no rows, so the result
    // has two entries there, one for the list methods and none without clue lists.
    std::vector<TReviewPass> passes;
    // A word search's words are marked in the grid and a sudoku has none,
    // an arrow word's clues stand in its clue squares and a coded puzzle's
    // numbers are letter codes: none of them has a clue list to write, so
    // their slots are no rows.
    if (!grid.HasClueLists())
        return passes;
    const TClueNumbering numbering = grid.ClueSettings().ClueProps.ClueNumbering;
    if (numbering == TClueNumbering::ClByLetter || numbering == TClueNumbering::ClNumberless) {
        TReviewPass pass;
        const auto items = numbering == TClueNumbering::ClByLetter ? grid.GetLetterClues(true, nullptr)
                                                                   : grid.GetUnnumberedClues(nullptr);
        for (const TGrid::TClueListItem& item : items) {
            // By letter, the first character of the item's text is its letter, which NumberString
            // turns into the shown form; otherwise the text is already the label.
            const QString number = numbering == TClueNumbering::ClByLetter
                ? item.Sq->NumberString(item.Across, item.Text.left(1))
                : item.Text;
            pass.Rows.push_back(MakeReviewRow(item.Sq, item.Across, number));
        }
        passes.push_back(std::move(pass));
        return passes;
    }
    for (bool across : {true, false}) {
        TReviewPass pass;
        pass.Across = across;
        pass.Headed = grid.GetNumClues(across, false) > 0;
        if (numbering == TClueNumbering::ClByPosition) {
            // A line is a row for across and a column for down, so l and k swap places in GetSq
            // below.
            const int lines = across ? grid.ymax() : grid.xmax();
            const int len = across ? grid.xmax() : grid.ymax();
            for (int l = 1; l <= lines; ++l) {
                bool first = true;
                for (int k = 1; k <= len; ++k) {
                    TSquare* sq = across ? grid.GetSq(k, l) : grid.GetSq(l, k);
                    if (!sq->HasClueStartDirec(across))
                        continue;
                    // Only the first slot of a row or column carries the side number; later ones
                    // on that line get an empty number. The flag drops when a slot is listed, not
                    // at the first square.
                    pass.Rows.push_back(MakeReviewRow(sq, across, first ? grid.SideNumber(!across, l) : QString()));
                    first = false;
                }
            }
        } else if (numbering == TClueNumbering::ClRandomByDirec) {
            for (const TGrid::TClueListItem& item : grid.GetUnnumberedClues(&across))
                pass.Rows.push_back(MakeReviewRow(item.Sq, item.Across, item.Text));
        } else {
            int count = 0;
            for (int i = 0; i < grid.xmaxymax(); ++i) {
                TSquare* sq = grid.Square(i);
                // Counts starts of either direction, so both passes agree on the numbers. If the
                // second starting square has only a down clue, it takes 2 there and the across
                // rows go from 1 to 3.
                if (sq->HasAClueStart())
                    ++count;
                if (sq->HasClueStartDirec(across))
                    pass.Rows.push_back(MakeReviewRow(sq, across, sq->NumberString(across, QString::number(count))));
            }
        }
        passes.push_back(std::move(pass));
    }
    return passes;
}

QString ReviewNumberSample(const TGrid& grid)
{
    const TClueNumbering numbering = grid.ClueSettings().ClueProps.ClueNumbering;
    const int largest = LargestClueNumber(grid);
    if (numbering == TClueNumbering::ClByPosition
        && (grid.Look().RowNumbering == TSideNumbering::SnRoman
            || grid.Look().ColumnNumbering == TSideNumbering::SnRoman))
        return QStringLiteral("XVII.");
    // Labels are letters here: with an alphabet of 26, a 27th clue needs two of them, hence the
    // wider sample.
    if (numbering == TClueNumbering::ClNumberless || numbering == TClueNumbering::ClRandomByDirec)
        return largest > grid.Kind().AlphabetW.size() ? QStringLiteral("AA.") : QStringLiteral("Z.");
    return largest > 99 ? QStringLiteral("100.") : QStringLiteral("10.");
}

bool ReviewWordComplete(const TGrid& grid, const QPoint& pos, bool across)
{
    const QString word = grid.GetWordFromW(pos, across, false);
    // An empty word counts as incomplete, as does one with a blank square or a "?".
    return !word.isEmpty() && !word.contains(QChar(BlankLetter)) && !word.contains(u'?');
}

bool ReviewAnswerDiffers(const QString& answer, const QString& gridWord)
{
    return !answer.contains(u'?') && !SameWordLoose(answer, gridWord);
}

TReviewColumns ReviewColumnGeometry(int width, int answerPercent, int scrollBar, double scale)
{
    TReviewColumns c;
    c.Right = ReviewRatio(width, answerPercent, 100);
    const int gap = ScaledPx(20, scale);
    // For width 561, 60 percent, a scroll bar of 17 and scale 1, Right is 337 and the gap 20, so
    // the answer starts at 357 and is 561 - 337 - 41 = 183 wide. A scroll bar of 20 lowers the
    // limit to 180. In a narrow box the width can fall below zero, which ReviewAnswerLines
    // accepts.
    c.AnswerWidth = width - c.Right - ReviewRatio(width, 41, 561);
    c.AnswerWidth = std::min(c.AnswerWidth, width - gap - c.Right - scrollBar - ScaledPx(4, scale));
    c.AnswerLeft = c.Right + gap;
    return c;
}

int ReviewAnswerLines(int textWidth, int answerWidth)
{
    if (answerWidth <= 0 || textWidth <= answerWidth)
        return 1;
    // Integer division drops the remainder, and the added line holds it: 250 pixels in a column of
    // 100 give 3 lines.
    return textWidth / answerWidth + 1;
}

int ReviewLeftPos(int sampleWidth, int numberGap, double scale)
{
    return sampleWidth + numberGap + ScaledPx(4, scale);
}

} // namespace qlx
