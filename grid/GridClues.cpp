// Clues of the grid: creation, linked chains and re-attachment to slots.

#include "grid/Grid.h"
#include "grid/GridErrors.h"

namespace qlx {

std::unique_ptr<TClue> TGrid::CreateClue(const TSquare& sq, bool across) const
{
    auto clue = std::make_unique<TClue>();
    clue->GridString = GetGridString(sq.Pos(), across);
    clue->Format = QString::number(clue->GridString.size());
    return clue;
}

void TGrid::ClearClueLinks(TSquare* sq, bool across)
{
    TClue* clue = sq ? sq->Clue(across) : nullptr;
    if (!clue || !clue->Links)
        return;
    TWordSlotIds chain;
    try {
        chain = sq->GetLinkedSlots(across);
    } catch (const SimpleMessageException&) {
        // A broken chain: free what can be reached from this slot.
        chain = {sq->SlotId(across)};
    }
    for (TWordSlotId* id : chain) {
        if (TClue* c = id->Sq()->Clue(id->Direc())) {
            c->Links.reset();
            c->Solution.clear();
        }
    }
    clue->Links.reset();
    clue->Solution.clear();
}

void TGrid::FixupSolutionWords(bool noAdd, bool newNumbers)
{
    const bool noOrphaning = m_host && m_host->NoOrphaning();
    // Detach clues whose slot no longer holds their answer.
    for (auto& owned : m_squares) {
        TSquare* sq = owned.get();
        for (bool across : {false, true}) {
            TClue* clue = sq->Clue(across);
            if (!clue)
                continue;
            if (noOrphaning && TClue::HasClue(clue))
                continue;
            if (sq->HasStart(across) && GetGridString(sq->Pos(), across) == clue->GridString)
                continue;
            DetachClue(sq, across);
        }
    }
    // A keyword whose letters changed no longer carries its typed word.
    for (const auto& k : KeyWords) {
        if (k->KWord.isEmpty() || KeyWordString(*k, true) == k->GridString)
            continue;
        k->KWord.clear();
        k->GridString.clear();
    }
    if (noOrphaning)
        return;
    // Re-attach orphans to empty slots whose letters match.
    if (!m_orphanClues.empty() && !noAdd) {
        for (auto& owned : m_squares) {
            TSquare* sq = owned.get();
            for (bool across : {false, true}) {
                if (!sq->HasStart(across))
                    continue;
                const TClue* clue = sq->Clue(across);
                if (clue && (TClue::HasClue(clue) || clue->Links))
                    continue;
                const QString gs = GetGridString(sq->Pos(), across);
                if (gs.contains(QChar(BlankLetter)))
                    continue;
                for (auto it = m_orphanClues.rbegin(); it != m_orphanClues.rend(); ++it) {
                    if ((*it)->GridString != gs)
                        continue;
                    sq->SetClue(across, std::move(*it));
                    m_orphanClues.erase(std::next(it).base());
                    break;
                }
            }
        }
    }
    if (newNumbers)
        GetNewNumbers();
}

} // namespace qlx
