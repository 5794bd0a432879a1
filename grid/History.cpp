/*
 * Keeps the undo list of a grid and plays it back. Editing code calls AddItem, directly or through
 * the Change and Keep methods, before it alters a square, and SetEndOp or JoinSince marks where an
 * operation closes. m_histPos is the index of the newest entry not yet undone, -1 when none is
 * left; entries above it are leftovers that later edits overwrite. Undo walks down from there to
 * the previous closed entry, with HistOn off so that restoring records nothing. m_savedPos uses
 * the same numbering and decides whether the grid counts as changed.
 */
#include "grid/History.h"

#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/GridPorts.h"

#include <algorithm>

namespace qlx {

THistList::THistList(TGrid* grid)
    : m_grid(grid)
{
    m_items.reserve(128);
}

void THistList::AddItem(int x, int y, const QString& code, std::shared_ptr<const TSquare> kept, const TSquare* replaced)
{
    if (!HistOn)
        return;
    // An edit after undoing past the saved position writes over the way
    // back to it.
    if (m_savedPos > m_histPos)
        m_savedReachable = false;
    m_grid->SetChangedMark(true);
    // With the newest entry closed, or none there, this entry opens an operation, and only an
    // opening entry stores a clue arrangement.
    const bool opens = EndOp();
    if (opens)
        SettleClues();
    if (m_histPos == int(m_items.size()) - 1) {
        // At 12001 entries the 300 oldest go at once, and both positions shift with them. A saved
        // position of 299 becomes -1, reached by undoing all that remains; 298 becomes -2, which
        // no undo can reach.
        if (int(m_items.size()) > MaxEntries) {
            m_items.erase(m_items.begin(), m_items.begin() + TrimCount);
            m_histPos = int(m_items.size()) - 1;
            m_savedPos -= TrimCount;
            if (m_savedPos < -1)
                m_savedReachable = false;
        }
        m_items.emplace_back();
    }
    ++m_histPos;
    // The slot is either the one just appended or a leftover of an undone edit; assigning a whole
    // new THist clears the old closing mark, clues and kept copies along with the code.
    m_items[size_t(m_histPos)] = THist{code, uint16_t(x), uint16_t(y), false, std::move(kept), replaced, {}};
    if (opens)
        m_items[size_t(m_histPos)].Clues = m_pendingClues ? std::move(m_pendingClues) : m_grid->CluesForUndo();
    m_pendingClues.reset();
    if (m_histPos == 0)
        EmptinessChanged();
}

void THistList::NoteClues()
{
    // The first call before an operation counts: a second could note clues already moved, and
    // inside an open operation the opening entry has taken its arrangement.
    if (HistOn && EndOp() && !m_pendingClues)
        m_pendingClues = m_grid->CluesForUndo();
}

void THistList::SettleClues()
{
    // Finds the operation's first entry: with entries 0 to 4 closed at 1 and 4, the walk from 4
    // stops at 2.
    int first = m_histPos;
    while (first > 0 && !m_items[size_t(first - 1)].EndOp)
        --first;
    if (first < 0)
        return;
    THist& opening = m_items[size_t(first)];
    if (opening.Clues && m_grid->CluesStandAs(*opening.Clues))
        opening.Clues.reset();
}

void THistList::EmptinessChanged()
{
    if (IGridHost* host = m_grid->Host())
        host->UndoListChanged();
}

void THistList::ChangeTBar(const TSquare& sq)
{
    AddItem(sq.X(), sq.Y(), QString(QChar(HistTopBar)));
}

void THistList::ChangeLBar(const TSquare& sq)
{
    AddItem(sq.X(), sq.Y(), QString(QChar(HistLeftBar)));
}

void THistList::ChangeArrows(const TSquare& sq, uint16_t previousArrows)
{
    QString code{QChar(HistArrows)};
    code += QChar(previousArrows);
    AddItem(sq.X(), sq.Y(), code);
}

void THistList::KeepClue(const TSquare& sq, bool across)
{
    // AddItem records nothing while recording is off, so without this return the clue copy below
    // would land on an older entry, or on index -1 of an empty list.
    if (!HistOn)
        return;
    const TClue* clue = sq.Clue(across);
    QString code{QChar(HistClue)};
    code += QChar(across ? u'A' : u'D');
    AddItem(sq.X(), sq.Y(), code);
    if (clue)
        m_items[size_t(m_histPos)].ClueKept = std::make_shared<const TClue>(*clue);
}

bool THistList::EndOp() const
{
    return m_histPos < 0 || m_items[size_t(m_histPos)].EndOp;
}

void THistList::SetEndOp(bool on)
{
    // A clue arrangement noted for an operation that recorded nothing.
    if (on)
        m_pendingClues.reset();
    if (m_histPos >= 0)
        m_items[size_t(m_histPos)].EndOp = on;
}

void THistList::JoinSince(int since)
{
    if (m_histPos <= since)
        return;
    // With since 3 and the newest entry at 7, entries 4 to 6 lose their marks and 7 gets one, so
    // Undo runs from 7 down to 4.
    for (int i = std::max(since + 1, 0); i < m_histPos; ++i)
        m_items[size_t(i)].EndOp = false;
    m_items[size_t(m_histPos)].EndOp = true;
}

void THistList::Clear()
{
    const bool had = m_histPos >= 0;
    ++m_clearCount;
    m_items.clear();
    m_histPos = -1;
    m_pendingClues.reset();
    // With nothing left to undo, the saved file is at hand only if the
    // puzzle is as saved now.
    m_savedPos = -1;
    m_savedReachable = !m_grid->HasChanged();
    if (had)
        EmptinessChanged();
}

void THistList::MarkSaved()
{
    m_savedPos = m_histPos;
    m_savedReachable = true;
}

void THistList::LoseSaved()
{
    m_savedReachable = false;
}

bool THistList::NewestOnlyRules() const
{
    if (m_histPos < 0)
        return false;
    for (int i = m_histPos; i >= 0; --i) {
        const THist& e = m_items[size_t(i)];
        if (i < m_histPos && e.EndOp)
            break;
        if (e.Ch.size() != 3 || e.Ch[0].unicode() != HistRules)
            return false;
    }
    return true;
}

void THistList::UndoEntry(const THist& entry)
{
    // An entry whose position gives the edge square restores nothing, even one for grid-wide state
    // such as the rules or the code.
    TSquare* sq = m_grid->GetSq(entry.X, entry.Y);
    if (sq == m_grid->EdgeSq())
        return;
    const QString& ch = entry.Ch;
    if (ch.size() == 1 && ch[0].unicode() == HistWholeSquare && entry.Kept)
        m_grid->RestoreWholeSquare(sq, *entry.Kept);
    else if (ch.size() == 2 && ch[0].unicode() == HistArrows)
        m_grid->RestoreArrows(sq, ch[1].unicode());
    else if (ch.size() == 2 && ch[0].unicode() == HistClue)
        m_grid->RestoreClueFields(sq, ch[1] == u'A', entry.ClueKept.get());
    else if (ch.size() == 3 && ch[0].unicode() == HistRules)
        m_grid->RestoreRules(ch[1].unicode(), ch[2].unicode());
    else if (ch.size() == 1 && ch[0].unicode() == HistThinBorder)
        m_grid->RestoreThinBorder();
    else if (!ch.isEmpty() && ch[0].unicode() == HistCode)
        m_grid->RestoreCode(ch.mid(1));
    else if (ch.size() == 1 && ch[0].unicode() == HistClueSquare)
        m_grid->InsertClueSqUndo(sq, entry.Replaced);
    else if (ch.size() == 1 && ch[0].unicode() == HistVoid)
        m_grid->RestoreVoid(sq);
    else if (ch.size() == 1 && ch[0].unicode() == HistTopBar)
        m_grid->ToggleBarForUndo(sq, true);
    else if (ch.size() == 1 && ch[0].unicode() == HistLeftBar)
        m_grid->ToggleBarForUndo(sq, false);
    else
        m_grid->RestoreLetterOrBlock(ch, sq); // letters, blank, block, filled square
    m_grid->SquareRedraw(QPoint(entry.X, entry.Y));
}

void THistList::Undo()
{
    if (m_histPos < 0)
        return;
    HistOn = false;
    const THist& newest = m_items[size_t(m_histPos)];
    const QPoint newestPos(newest.X, newest.Y);
    if (newest.EndOp && m_grid->CursorPos() != newestPos) {
        // The first Undo after an operation shows where it took place.
        m_grid->SetCursorPos(newestPos);
        HistOn = true;
        return;
    }
    QPoint last = newestPos;
    try {
        do {
            // The position steps down before the restoring, so an entry that throws counts as
            // undone and the next Undo goes on below it.
            const THist entry = m_items[size_t(m_histPos)];
            last = QPoint(entry.X, entry.Y);
            --m_histPos;
            UndoEntry(entry);
            if (entry.Clues)
                m_grid->RestoreClues(*entry.Clues);
        } while (m_histPos >= 0 && !m_items[size_t(m_histPos)].EndOp);
    } catch (...) {
        HistOn = true;
        m_grid->SetHasChanged(true);
        throw;
    }
    m_grid->SetCursorPos(last);
    HistOn = true;
    // Back at the saved position the puzzle is the saved file again, unless
    // a change the list does not hold came between; anywhere else it differs.
    m_grid->SetChangedMark(!AtSaved());
    if (m_histPos < 0)
        EmptinessChanged();
}

} // namespace qlx
