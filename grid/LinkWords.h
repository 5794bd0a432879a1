#pragma once
// Chains of linked clues: several slots that share one clue, written once at
// the chain's head. Each slot's clue carries a link to the slot before and
// after it; these helpers walk those links.

#include <QPoint>
#include <QString>

namespace qlx {

class TGrid;
struct TLink;

// Follows a link back to the chain's first slot: pos and across become the
// head's start square and direction. pos.x() is 0 (and across unchanged)
// when the link is the head's own. A chain that loops or leaves the grid
// raises SimpleMessageException.
void FindLinkChainStart(const TGrid& grid, const TLink& link, bool& across, QPoint& pos);
// The slot at pos in direction across lies on the chain the link belongs to.
bool IsInLinkChain(const TGrid& grid, bool across, const TLink& link, const QPoint& pos);
// The number of slots before the link's own slot in its chain.
int LinkChainIndex(const TGrid& grid, const TLink& link);
// The hint shown when a chain's number text is not the one its slots give.
QString LinkNumberHintText();

} // namespace qlx
