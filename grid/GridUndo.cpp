// The grid's side of the undo list: recording square states and putting
// them back, including clue squares that were replaced.

#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/History.h"

#include <unordered_map>

namespace qlx {

// Records the state of squares, edit rules and clues for the undo list and puts those states back.
// Recording sends a position with a short code, or a full copy of the square, to m_histList. The
// restoring methods first check that the square is still placed, then change it and refresh
// attributes and drawing. Clues are handled as one arrangement and matched by Serial, so a clue
// that still exists is moved back rather than rebuilt. Clue squares that were replaced wait in
// m_deletedSquares, from which InsertClueSqUndo can return the same object.
void TGrid::AddHist(const TSquare& sq)
{
    QString code;
    switch (sq.BlockType()) {
    case TBlock::Block: code = QStringLiteral(" "); break;
    case TBlock::Void:
    case TBlock::PictureVoid: code = QString(QChar(HistVoid)); break;
    case TBlock::ClueBlock: code = QString(QChar(HistClueSquare)); break;
    case TBlock::NonBlock: code = sq.LetterText(); break;
    }
    m_histList->AddItem(sq.X(), sq.Y(), code, {}, sq.IsClueSquare() ? &sq : nullptr);
}

void TGrid::AddHistFilledSq(const TSquare& sq)
{
    m_histList->AddItem(sq.X(), sq.Y(), QString(QChar(HistFilledSq)));
}

// Keeps a separate copy of the square, so later edits to the live one do not reach the undo entry.
// A clue square needs SetSame as well as SetEqual, since a plain TSquare copy would lose what only
// TClueSquare holds.
void TGrid::AddHistWholeSquare(const TSquare& sq)
{
    // Tested before the copy is built, so no square is allocated while HistOn is off.
    if (!m_histList->HistOn)
        return;
    std::shared_ptr<TSquare> copy;
    if (sq.IsClueSquare()) {
        auto cs = std::make_shared<TClueSquare>(this, Layout().CellSize, sq.Y(), sq.X());
        cs->SetEqual(sq);
        cs->SetSame(static_cast<const TClueSquare&>(sq));
        copy = cs;
    } else {
        copy = std::make_shared<TSquare>(this, Layout().CellSize, sq.Y(), sq.X());
        copy->SetEqual(sq);
    }
    m_histList->AddItem(sq.X(), sq.Y(), QString(QChar(HistWholeSquare)), std::move(copy));
}

// Writes the kept state into the standing square instead of swapping objects, so pointers to sq
// remain valid.
void TGrid::RestoreWholeSquare(TSquare* sq, const TSquare& kept)
{
    if (!sq || !IsPlaced(*sq))
        return;
    PauseBackgroundFiller();
    sq->SetEqual(kept);
    // Both sides must be clue squares before the casts; if only one is, just the common part is
    // restored.
    if (sq->IsClueSquare() && kept.IsClueSquare()) {
        static_cast<TClueSquare*>(sq)->SetSame(static_cast<const TClueSquare&>(kept));
        GetWordSlotsForClueSquares();
    }
    UpdateAttribs(sq->Pos());
    RedrawAround(sq->Pos());
}

void TGrid::AddHistRules()
{
    const TGridEditRules& r = EditRules();
    // Three locks share one character: a locked grid with locked bars gives 1 | 4 = 5.
    // RestoreRules tests the same bits, so the two must change together.
    const char16_t bits = char16_t((r.LockedGrid ? 1 : 0) | (r.LockedGridPattern ? 2 : 0) | (r.LockedBars ? 4 : 0));
    QString code{QChar(HistRules)};
    code += QChar(bits);
    code += QChar(char16_t(r.Sym));
    m_histList->AddItem(CPos.x(), CPos.y(), code);
}

void TGrid::RestoreRules(char16_t locks, char16_t symmetry)
{
    EditRules().LockedGrid = (locks & 1) != 0;
    EditRules().LockedGridPattern = (locks & 2) != 0;
    EditRules().LockedBars = (locks & 4) != 0;
    SetSymmetry(TSymmetry(symmetry));
    UpdateLockedIcon();
}

void TGrid::RestoreThinBorder()
{
    Look().ThickBorder = false;
    if (m_view) {
        m_view->ApplyZoom();
        m_view->RedrawAll();
    }
}

// A null kept means the slot had no clue then, so the present one is taken out, and it joins the
// orphans if HasClue accepts it.
void TGrid::RestoreClueFields(TSquare* sq, bool across, const TClue* kept)
{
    if (!sq || !IsPlaced(*sq))
        return;
    TClue* clue = sq->Clue(across);
    if (!kept) {
        if (!clue)
            return;
        std::unique_ptr<TClue> made = sq->TakeClue(across);
        if (TClue::HasClue(made.get()))
            m_orphanClues.push_back(std::move(made));
        return;
    }
    if (!clue) {
        sq->SetClue(across, std::make_unique<TClue>(*kept));
        return;
    }
    // Only these five fields go back on an existing clue; the others, TextClue among them, stay as
    // they are now.
    clue->Solution = kept->Solution;
    clue->IsTheme = kept->IsTheme;
    clue->Format = kept->Format;
    clue->GridString = kept->GridString;
    clue->Tags = kept->Tags;
}

namespace {

// Every clue of the grid where it stands, in one order: the slots square by
// square, then the orphans.
template <typename Visit>
void ForEachCluePlace(const std::vector<std::unique_ptr<TSquare>>& squares,
                      const std::vector<std::unique_ptr<TClue>>& orphans, Visit visit)
{
    for (const auto& sq : squares)
        for (bool across : {false, true})
            if (const TClue* clue = sq->Clue(across))
                visit(sq->Pos(), across, *clue);
    // Orphans are reported at column 0, which no square uses because columns start at 1.
    // RestoreClues relies on this to tell them from slots.
    for (const auto& clue : orphans)
        visit(QPoint(0, 0), false, *clue);
}

} // namespace

std::shared_ptr<const TClueArrangement> TGrid::CluesForUndo() const
{
    auto kept = std::make_shared<TClueArrangement>();
    ForEachCluePlace(m_squares, m_orphanClues, [&kept](QPoint at, bool across, const TClue& clue) {
        kept->Places.push_back({at, across, clue.Serial, std::make_shared<const TClue>(clue)});
    });
    return kept;
}

// Compares place, direction and Serial in visiting order, not the clues' contents, so an edited
// text still counts as standing the same.
bool TGrid::CluesStandAs(const TClueArrangement& kept) const
{
    size_t i = 0;
    bool same = true;
    ForEachCluePlace(m_squares, m_orphanClues, [&](QPoint at, bool across, const TClue& clue) {
        if (i >= kept.Places.size())
            same = false;
        else if (same) {
            const auto& place = kept.Places[i];
            same = place.At == at && place.Across == across && place.Serial == clue.Serial;
        }
        ++i;
    });
    // The count catches a grid with fewer clues: with three kept and two visited, same is still
    // true but i is 2.
    return same && i == kept.Places.size();
}

// Takes every clue off the grid into a map by Serial, then deals them out again following the kept
// places.
void TGrid::RestoreClues(const TClueArrangement& kept)
{
    std::unordered_map<quint64, std::unique_ptr<TClue>> held;
    for (const auto& sq : m_squares)
        for (bool across : {false, true})
            if (sq->Clue(across))
                if (std::unique_ptr<TClue> clue = sq->TakeClue(across)) {
                    const quint64 serial = clue->Serial;
                    held.emplace(serial, std::move(clue));
                }
    for (auto& clue : m_orphanClues) {
        const quint64 serial = clue->Serial;
        held.emplace(serial, std::move(clue));
    }
    // The moves left null pointers here; they must go before restored orphans are added.
    m_orphanClues.clear();
    for (const auto& place : kept.Places) {
        std::unique_ptr<TClue> clue;
        if (auto it = held.find(place.Serial); it != held.end()) {
            clue = std::move(it->second);
            held.erase(it);
            // What the clue's place spelt and where it waits as an orphan
            // are the place's, as they were.
            clue->GridString = place.Copy->GridString;
            clue->OrphanedAt = place.Copy->OrphanedAt;
            clue->OrphanedAcross = place.Copy->OrphanedAcross;
        } else {
            // The clue itself no longer exists, so a new one is made from the copy.
            clue = std::make_unique<TClue>(*place.Copy);
        }
        if (place.At.x() == 0)
            m_orphanClues.push_back(std::move(clue));
        else
            GetSq(place.At.x(), place.At.y())->SetClue(place.Across, std::move(clue));
    }
    // A clue made since, for a word the operation made, waits among the
    // orphans when it holds a text or an answer.
    for (auto& [serial, clue] : held)
        if (TClue::HasClue(clue.get()) || !clue->Solution.isEmpty())
            m_orphanClues.push_back(std::move(clue));
}

// Returns the clue square now in the grid. When a plain square was replaced, callers must go on
// with the result and not with sq.
TClueSquare* TGrid::MakeClueSquare(TSquare* sq)
{
    if (!sq || !IsPlaced(*sq))
        return nullptr;
    if (sq->IsClueSquare())
        return static_cast<TClueSquare*>(sq);
    PauseBackgroundFiller();
    auto cs = std::make_unique<TClueSquare>(this, Layout().CellSize, sq->Y(), sq->X());
    cs->SetEqual(*sq);
    KeepBars(*cs, *sq);
    cs->SetDrawRect(sq->DrawRect());
    sq->FSelected = false;
    return static_cast<TClueSquare*>(ReplaceSquare(std::move(cs)));
}

void TGrid::InsertClueSq(TSquare* sq)
{
    if (!sq || !IsPlaced(*sq))
        return;
    AddHist(*sq);
    if (sq->IsClueSquare())
        return;
    if (sq->BlockType() == TBlock::Void || sq->BlockType() == TBlock::PictureVoid) {
        PauseBackgroundFiller();
        sq->SetBlockType(TBlock::NonBlock);
        UnRemoveSquare(sq);
        if (m_view)
            m_view->RedrawAll();
    } else {
        PauseBackgroundFiller();
    }
    TClueSquare* cs = MakeClueSquare(sq);
    UpdateAttribs(cs->Pos());
    SquareRedraw(cs->Pos());
}

void TGrid::InsertClueSqUndo(TSquare* sq, const TSquare* replaced)
{
    if (!sq || !IsPlaced(*sq))
        return;
    // Searches from the newest entry back. A given address must match exactly; without one, the
    // latest clue square from the same position is taken.
    auto kept = m_deletedSquares.end();
    for (auto it = m_deletedSquares.rbegin(); it != m_deletedSquares.rend(); ++it)
        if (replaced ? it->get() == replaced : (*it)->IsClueSquare() && (*it)->Pos() == sq->Pos()) {
            // Turns the reverse iterator into a forward one to the same element, as base() alone
            // points one past it.
            kept = std::next(it).base();
            break;
        }
    if (kept == m_deletedSquares.end()) {
        InsertClueSq(sq);
        return;
    }
    PauseBackgroundFiller();
    if (sq->BlockType() == TBlock::Void || sq->BlockType() == TBlock::PictureVoid) {
        sq->SetBlockType(TBlock::NonBlock);
        UnRemoveSquare(sq);
        if (m_view)
            m_view->RedrawAll();
    }
    // The very clue square comes back; the square it replaces is kept, not
    // freed, since its slot ids may still be held elsewhere.
    std::unique_ptr<TSquare> clueSq = std::move(*kept);
    // The emptied entry is erased before the push_back below, which could invalidate kept.
    m_deletedSquares.erase(kept);
    const QPoint pos = clueSq->Pos();
    m_deletedSquares.push_back(PlaceSquare(std::move(clueSq)));
    GetWordSlotsForClueSquares();
    UpdateAttribs(pos);
    RedrawAround(pos);
}

void TGrid::RestoreLetterOrBlock(const QString& text, TSquare* sq)
{
    PutCharUnchecked(text, sq);
}

void TGrid::RestoreVoid(TSquare* sq)
{
    if (!sq || !IsPlaced(*sq))
        return;
    // A clue square becomes a plain one first, and sq must follow to the new object.
    if (sq->IsClueSquare())
        sq = MakePlainSquare(sq);
    PauseBackgroundFiller();
    // A void holds no letter: the one typed into it goes with the undo.
    sq->SetLetterText(QString());
    sq->SetBlockType(TBlock::Void);
    // The void meets its void neighbours without gaps, as when it was made.
    ApplyVoidGeometry(sq);
    UpdateAttribs(sq->Pos());
    if (!Look().DontDrawLines)
        RedrawAround(sq->Pos());
}

// Flipping is its own inverse, so a second call brings back the first state.
void TGrid::ToggleBarForUndo(TSquare* sq, bool top)
{
    if (!sq || !IsPlaced(*sq))
        return;
    if (top)
        sq->SetTopBar(!sq->TopBar());
    else
        sq->SetLeftBar(!sq->LeftBar());
    UpdateAttribs(sq->Pos());
    RedrawAround(sq->Pos());
}

} // namespace qlx
