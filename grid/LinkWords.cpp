// Walks along chains of linked clues.

#include "grid/LinkWords.h"

#include "grid/Grid.h"
#include "grid/GridErrors.h"

namespace qlx {

namespace {

// The link of the slot at pos in a direction; a missing one means the chain
// is broken.
const TLink& LinkAt(const TGrid& grid, const QPoint& pos, bool across)
{
    const TClue* clue = grid.IsInGrid(pos) ? grid.SqAt(pos)->Clue(across) : nullptr;
    if (!clue || !clue->Links)
        throw SimpleMessageException(CorruptLinkMessage());
    return *clue->Links;
}

// More steps than slots in the grid means the chain loops.
void CountStep(const TGrid& grid, int& steps)
{
    // Each square has an across and a down slot, hence the factor 2.
    if (++steps > 2 * grid.xmaxymax())
        throw SimpleMessageException(CorruptLinkMessage());
}

} // namespace

// An x of 0 ends a chain, as squares count from 1. When link is itself the first, pos comes back
// as (0,0) and across is left as passed in; otherwise both name the first slot.
void FindLinkChainStart(const TGrid& grid, const TLink& link, bool& across, QPoint& pos)
{
    pos = QPoint(0, 0);
    const TLink* l = &link;
    int steps = 0;
    while (l->PreviousPos.x() != 0) {
        CountStep(grid, steps);
        pos = l->PreviousPos;
        across = l->PreviousDirec;
        l = &LinkAt(grid, pos, across);
    }
}

bool IsInLinkChain(const TGrid& grid, bool across, const TLink& link, const QPoint& pos)
{
    bool d = across;
    QPoint p;
    FindLinkChainStart(grid, link, d, p);
    // The first link does not hold its own square, so the walk begins at its successor and its own
    // slot is not compared. In a chain of three, the walk from the middle link covers all three
    // slots, from the first link the last two.
    if (link.PreviousPos.x() == 0) {
        p = link.NextPos;
        d = link.NextDirec;
    }
    int steps = 0;
    while (p.x() != 0) {
        if (p == pos && d == across)
            return true;
        CountStep(grid, steps);
        const TLink& l = LinkAt(grid, p, d);
        p = l.NextPos;
        d = l.NextDirec;
    }
    return false;
}

int LinkChainIndex(const TGrid& grid, const TLink& link)
{
    // n is both the loop guard and the result: 0 for the first link, 2 for the third.
    int n = 0;
    const TLink* l = &link;
    while (l->PreviousPos.x() != 0) {
        CountStep(grid, n);
        l = &LinkAt(grid, l->PreviousPos, l->PreviousDirec);
    }
    return n;
}

QString LinkNumberHintText()
{
    return QStringLiteral("Asegúrese de haber terminado el diseño de la grilla antes de vincular pistas.")
        + QStringLiteral("\r\r")
        + QStringLiteral("Si usted modifica la grilla después de vincular las pistas el texto del número de pistas "
                         "quizás ya no sea correcto.");
}

} // namespace qlx
