#pragma once
// The rows of the review window as data: which slots are listed, in the
// order and with the numbers of the printed clue list, and the geometry of
// the clue and answer columns. The window (clues/ui/ReviewDi) lays its
// controls out from these.

#include <QPoint>
#include <QString>

#include <vector>

namespace qlx {

class TGrid;
class TSquare;

struct TReviewRow {
    TSquare* Sq = nullptr;
    QPoint SqPos;
    bool Across = true;
    QString Number; // empty: the row shows no number
};

// One block of rows under an optional heading.
struct TReviewPass {
    bool Across = true;
    bool Headed = false; // the direction's heading stands above the rows
    std::vector<TReviewRow> Rows;
};

// The passes of the grid's numbering method: one unheaded pass for
// numbering by letter and numberless clues, else across then down.
std::vector<TReviewPass> ReviewPasses(TGrid& grid);

// The text measured to size the number column.
QString ReviewNumberSample(const TGrid& grid);

// The slot's grid word has no unknown letter.
bool ReviewWordComplete(const TGrid& grid, const QPoint& pos, bool across);

// The answer differs from the grid word beyond case, spaces and
// punctuation (an answer holding "?" is never shown as a difference).
bool ReviewAnswerDiffers(const QString& answer, const QString& gridWord);

// Column geometry for a scroll box W pixels wide. Pixel sizes are given at
// the screen's resolution.
struct TReviewColumns {
    int Right = 0; // right end of the clue column
    int AnswerLeft = 0;
    int AnswerWidth = 0;
};
TReviewColumns ReviewColumnGeometry(int width, int answerPercent, int scrollBar, double scale = 1.0);

// Lines an answer of textWidth pixels takes in a column answerWidth wide
// (one line when the column has no width left).
int ReviewAnswerLines(int textWidth, int answerWidth);

// Where the clue column starts after a number sample sampleWidth wide.
int ReviewLeftPos(int sampleWidth, int numberGap, double scale = 1.0);

} // namespace qlx
