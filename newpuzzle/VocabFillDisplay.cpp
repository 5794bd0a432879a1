// The main-thread side of the vocabulary engine: drawing each better layout
// into the grid and storing it, browsing the stored layouts, clearing the
// grid after a cancel, writing an accepted layout as one undoable edit with
// its clues, and the end of the fill. The engine reaches these only inside a
// synchronous call (it waits meanwhile), or the window calls them while the
// engine pauses.

#include "newpuzzle/VocabFiller.h"

#include "base/CodePages.h"
#include "base/LetterMaps.h"
#include "base/WordFormats.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/GridPorts.h"
#include "grid/History.h"

#include <QSet>

#include <algorithm>
#include <climits>
#include <optional>

namespace qlx {

namespace {

// The undo list records nothing while a layout is drawn: only the accepted
// one becomes an edit.
class TNoHistory {
public:
    explicit TNoHistory(TGrid* grid)
    {
        if (grid && grid->HistList())
            m_off.emplace(*grid->HistList());
    }

private:
    std::optional<THistOff> m_off;
};

} // namespace

QString TVocabFiller::GetFormattedWord(int Len, const char16_t* P)
{
    if (Len < 2 || Len > 50 || !m_wds[size_t(Len)] || !m_wds[size_t(Len)]->SList)
        return QString();
    return m_wds[size_t(Len)]->SList->FormattedWd(P);
}

void TVocabFiller::DrawChars(const QString& chars, bool pending)
{
    TGrid& g = *TheGrid;
    const int n = std::min<int>(int(chars.size()), g.xmaxymax());
    for (int i = 0; i < n; ++i) {
        const char16_t c = chars[i].unicode();
        TSquare* sq = g.Square(i);
        if (c == 0 || !sq)
            continue;
        if (c == kVocabEmpty) {
            if (pending) {
                if (!sq->IsBlank())
                    g.RestoreLetterOrBlock(QString(QChar(BlankLetter)), sq);
            } else if (UseVoids) {
                if (sq->BlockType() != TBlock::Void)
                    g.RestoreVoid(sq);
            } else if (!sq->IsBlock())
                g.RestoreLetterOrBlock(QStringLiteral(" "), sq);
        } else if (!sq->IsLet() || sq->IsRebus() || sq->WideLetter() != QChar(c)) {
            // Compared by its code: most squares keep their letter from one
            // layout to the next, and no string is made for them.
            g.RestoreLetterOrBlock(QString(QChar(c)), sq);
        }
    }
}

void TVocabFiller::ShowFill()
{
    if (!TheGrid)
        return;
    TGrid& g = *TheGrid;
    const TNoHistory noHistory(TheGrid);
    const bool latestShown = FillShowingNum.load() == int(m_fills.size());
    const bool pending = CommandPending();
    QString chars(g.xmaxymax(), QChar(0));
    LastNumLets = 0;
    for (int ey = 0; ey < ymax; ++ey) {
        for (int ex = 0; ex < xmax; ++ex) {
            const char16_t c = ChAt(Min.x() + ex, Min.y() + ey);
            const int col = DrawFlipped ? ey : ex;
            const int row = DrawFlipped ? ex : ey;
            if (col >= g.xmax() || row >= g.ymax())
                continue;
            QChar& out = chars[row * g.xmax() + col];
            if (c >= kVocabEmpty && c < kVocabShapeStop)
                out = QChar(kVocabEmpty);
            else if (IsLetter(c)) {
                out = QChar(c);
                ++LastNumLets;
            }
        }
    }
    if (latestShown)
        DrawChars(chars, pending);
    if (!m_fills.empty() && m_fills.back().Chars == chars)
        return;
    if (!(FillTry == LastFillTry && !m_fills.empty())) {
        m_fills.emplace_back();
        if (latestShown)
            FillShowingNum.store(int(m_fills.size()));
        // A new fill: "next" can show it.
        MaxFillNum.store(INT32_MAX);
    }
    TVocabPrevFill& f = m_fills.back();
    f.Chars = chars;
    f.NumFills = BestFill.NumWords;
    f.Fills = m_fixedWords;
    for (int d = 0; d < BestFill.NumWords && d < int(InsertedWords.size()); ++d) {
        TInsertedRec& r = InsertedWords[size_t(d)];
        if (!r.W)
            continue;
        int col = r.Pt.x() - Min.x();
        int row = r.Pt.y() - Min.y();
        bool across = r.Direc;
        if (DrawFlipped) {
            std::swap(col, row);
            across = !across;
        }
        f.Fills.push_back(TVocabPrevFill::Word{col + 1, row + 1, across, GetFormattedWord(r.L, r.W)});
        r.Tries = 0;
    }
    f.StatusText = QStringLiteral("Rellenar %u ")
        + QStringLiteral("(%1 de %2 palabras, %3 vínculos, %4 letras)")
              .arg(BestFill.NumWords)
              .arg(TotWords)
              .arg(BestFill.NumLinks)
              .arg(LastNumLets);
    const bool nowLatest = FillShowingNum.load() == int(m_fills.size());
    if (nowLatest) {
        StatusText = f.StatusText;
        if (Host && Host->FillWindowActive())
            Host->FillStatus(GetPanelStatusText());
    }
    if (UseVoids || pending)
        g.GetNewNumbers();
    else
        g.UpdateNumbers();
    if (IGridView* view = g.View())
        view->RedrawAll();
    if (nowLatest) {
        if (WantingQuit.load() != fcCancel)
            ShowWordsUsedNow(true);
        if (Host)
            Host->RefreshFillStats();
    }
    if (Host)
        Host->FillHistoryChanged();
    LastFillTry = FillTry;
}

void TVocabFiller::ChangeFillShown(bool Next)
{
    if (!TheGrid)
        return;
    const TVocabPrevFill* f = StepFillShown(m_fills, m_resetBest, Next);
    if (!f)
        return;
    {
        const TNoHistory noHistory(TheGrid);
        DrawChars(f->Chars, false);
    }
    StatusText = f->StatusText;
    if (Host && Host->FillWindowActive())
        Host->FillStatus(GetPanelStatusText());
    TheGrid->UpdateNumbers();
    if (IGridView* view = TheGrid->View())
        view->RedrawAll();
    ShowWordsUsedNow(true);
    if (Host) {
        Host->RefreshFillStats();
        Host->FillHistoryChanged();
    }
}

void TVocabFiller::DeleteShownFill()
{
    EraseShownFill(m_fills);
}

void TVocabFiller::FillStateChange(int code, bool ctrl)
{
    if (Finished())
        return;
    switch (code) {
    case fcAccept:
    case fcCancel: Command(code); break;
    case fcPrevious:
        if (FillShowingNum.load() <= 1)
            return;
        if (ctrl) {
            DeleteShownFill();
            FillShowingNum.store(FillShowingNum.load() + 1);
        }
        ChangeFillShown(false);
        break;
    case fcNext:
    case fcDeleteFill:
        if (code == fcNext && ctrl && FillShowingNum.load() != StoredFillCount())
            code = fcDeleteFill;
        if (code == fcDeleteFill)
            DeleteShownFill();
        ChangeFillShown(true);
        break;
    default:
        // The other commands carry no meaning for this engine.
        break;
    }
}

void TVocabFiller::ClearFill()
{
    if (!TheGrid)
        return;
    for (int ey = 0; ey < ymax; ++ey) {
        for (int ex = 0; ex < xmax; ++ex) {
            if (!InBoard(Min.x() + ex, Min.y() + ey))
                continue;
            const TFillSq& sq = Sq(Min.x() + ex, Min.y() + ey);
            char16_t& ch = Ch(Min.x() + ex, Min.y() + ey);
            if (sq.OrigCh != 0)
                ch = sq.OrigCh;
            else if (ch < kVocabShapeStop || ch >= kVocabFirstLetter)
                ch = kVocabEmpty;
        }
    }
    // The empty state: open squares become blank letter squares again.
    QString chars(TheGrid->xmaxymax(), QChar(0));
    for (int ey = 0; ey < ymax; ++ey) {
        for (int ex = 0; ex < xmax; ++ex) {
            const char16_t c = ChAt(Min.x() + ex, Min.y() + ey);
            const int col = DrawFlipped ? ey : ex;
            const int row = DrawFlipped ? ex : ey;
            if (col < TheGrid->xmax() && row < TheGrid->ymax() && (c == kVocabEmpty || IsLetter(c)))
                chars[row * TheGrid->xmax() + col] = QChar(c);
        }
    }
    {
        const TNoHistory noHistory(TheGrid);
        DrawChars(chars, true);
    }
    TheGrid->GetNewNumbers();
    if (IGridView* view = TheGrid->View())
        view->RedrawAll();
    if (Host)
        Host->FillStatus(QString());
}

void TVocabFiller::AcceptFill()
{
    if (!TheGrid)
        return;
    TGrid& g = *TheGrid;
    const int k = FillShowingNum.load();
    if (k < 1 || k > int(m_fills.size()))
        return;
    const TVocabPrevFill& shown = m_fills[size_t(k - 1)];
    // The layout changes blocks, voids, letters and clues that the undo list
    // cannot give back together: an undo after it would leave a grid no edit
    // of the user's made. The history before the fill goes with it.
    if (THistList* h = g.HistList()) {
        h->Clear();
        h->HistOn = true;
    }
    // A new layout: the clues of the old one mean nothing.
    if (!FixedShape) {
        for (int i = 0; i < g.xmaxymax(); ++i) {
            if (TSquare* sq = g.Square(i)) {
                sq->TakeClue(true);
                sq->TakeClue(false);
            }
        }
    }
    // The layout on show may have been drawn while this accept was on its
    // way, with its empty squares still open: the puzzle takes it as a
    // finished layout draws it.
    {
        const TNoHistory noHistory(TheGrid);
        DrawChars(shown.Chars, false);
    }
    g.GetNewNumbers();
    g.FixupSolutionWords(false, false);
    std::vector<TFillOutcome::Word> words;
    for (const TVocabPrevFill::Word& w : shown.Fills) {
        TSquare* sq = g.GetSq(w.Col, w.Row);
        if (!sq || !sq->IsLet())
            continue;
        const QString gs = g.GetGridString(QPoint(w.Col, w.Row), w.Across);
        if (TClue* old = sq->Clue(w.Across); old && old->GridString != gs)
            g.DetachClue(sq, w.Across);
        if (TClue* clue = sq->GetMakeClue(w.Across)) {
            clue->Solution = w.Form;
            clue->GridString = gs;
            const QString format = GetWordFormat(w.Form);
            clue->Format = format.isEmpty() ? QString::number(gs.size()) : format;
        }
        words.push_back(TFillOutcome::Word{w.Col, w.Row, w.Across, w.Form, false});
    }
    g.FixupSolutionWords(false, true);
    if (m_opts.IsDatabase) {
        if (m_opts.ClueDatabase)
            g.UseCluesFromDatabase(*m_opts.ClueDatabase, true, m_opts.UsedClues, m_opts.ClueDateOptions);
        else {
            QStringList lines = m_opts.Strings;
            lines.sort();
            FUsedClues = m_opts.UsedClues;
            AssignCluesFromList(g, words, lines);
        }
    }
    if (!m_opts.Lists.empty())
        g.Fill().LastFillList = m_opts.FirstListName;
    AddFilledWords();
    g.SetHasChanged(true);
}

void TVocabFiller::AddFilledWords()
{
    if (!m_opts.FilledWords || !TheGrid)
        return;
    for (const auto& entry : TheGrid->GetWordList(true)) {
        const QString w = UserUpperCase(StripSpaceAndPunctuation(entry.first));
        if (!w.isEmpty())
            m_opts.FilledWords->append(w);
    }
}

QStringList TVocabFiller::UsedWordForms() const
{
    QStringList used;
    const int k = FillShowingNum.load();
    if (k >= 1 && k <= int(m_fills.size())) {
        for (const TVocabPrevFill::Word& w : m_fills[size_t(k - 1)].Fills)
            used << w.Form;
    }
    used.sort(Qt::CaseInsensitive);
    return used;
}

void TVocabFiller::ShowWordsUsedNow(bool onlyIfVisible)
{
    // Every better fill refreshes the window: with the window hidden the
    // sorted lists would only be thrown away.
    if (!Host || (onlyIfVisible && !Host->WordsUsedWindowShown()))
        return;
    const QStringList used = UsedWordForms();
    if (TotWords >= 5000) {
        Host->ShowWordsUsedWindow(used, nullptr, onlyIfVisible);
        return;
    }
    // Shown with every better fill: a set, not a search of the list per word.
    const QSet<QString> usedSet(used.begin(), used.end());
    QStringList unused;
    for (int len = 2; len <= MaxDim; ++len) {
        const TWideAutoWordList* l = m_wds[size_t(len)].get();
        if (!l || !l->SList)
            continue;
        for (int i = 0; i < l->Count(); ++i) {
            const QString form = l->SList->Form(i);
            if (!usedSet.contains(form))
                unused << form;
        }
    }
    unused.sort(Qt::CaseInsensitive);
    Host->ShowWordsUsedWindow(used, &unused, onlyIfVisible);
}

void TVocabFiller::ShowWordsUsed()
{
    // The candidate lists are read only while the engine stands still.
    if (Finished() || EventSuspended())
        ShowWordsUsedNow(false);
    else
        m_wordsUsedWanted = true;
}

void TVocabFiller::EndFill()
{
    if (TheGrid && TheGrid->HistList())
        TheGrid->HistList()->SetEndOp(true);
    const int32_t q = WantingQuit.load();
    if (q > fcAccept)
        StatusText.clear();
    else {
        StatusText = QStringLiteral("Rompecabezas terminados: %1 de %2 palabras, %3 enlaces, %4 letras")
                         .arg(BestFill.NumWords)
                         .arg(TotWords)
                         .arg(BestFill.NumLinks)
                         .arg(LastNumLets);
        if (TheGrid)
            TheGrid->SetHasChanged(true);
    }
    if (Host) {
        Host->FreeFormFillEnded(q == fcCancel && !ChangingSize.load());
        if (Host->FillWindowActive() && !StatusText.isEmpty())
            Host->FillStatus(StatusText);
    }
}

} // namespace qlx
