// The puzzle window's side of the clue review window: opening it, keeping
// it on the working puzzle, and the settings it reads from the main window.

#include "clues/ui/ReviewDi.h"
#include "clues/ui/ClueAssist.h"
#include "shell/AssistantHost.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "grid/Squares.h"
#include "platform/MsgBox.h"
#include "shell/CWWin.h"
#include "clues/ui/CharMapDi.h"
#include "shell/Main.h"

#include <QApplication>

namespace qlx {

namespace {

// The review window's view of the main window's settings; each change is
// written to the hive at once.
class TMainReviewHost : public IReviewHost {
public:
    // Built on the first call that finds a main window, then reused. The caller borrows the
    // pointer; this object keeps ownership.
    IAssistantHost* Assistant() override
    {
        TMain* m = MainForm();
        if (!m)
            return nullptr;
        if (!m_assistant)
            m_assistant = MakeAssistantHost(*m);
        return m_assistant.get();
    }
    // Without a main window the caller gets a default-constructed TReviewSettings, not an error.
    TReviewSettings Settings() const override
    {
        TReviewSettings r;
        const TMain* m = MainForm();
        if (!m)
            return r;
        const TMainSettings& s = m->S;
        r.Citations = s.ReviewCitations;
        r.CitationColor = s.ReviewCitationColor;
        r.Tags = s.ReviewTags != 0;
        r.TagColor = s.ReviewTagColor;
        r.Spacing = s.ReviewSpacing;
        r.FontSize = s.ReviewFontSize;
        r.AnswerPos = s.ReviewClueAnswerSpacing;
        // The enum value is a bit number, not a mask: a value of 3 would test 1u << 3, which is 8.
        r.UpperAnswers = s.UppercaseAnswers & (1u << unsigned(TUpperCaseAnswer::UpperReview));
        r.ThemeFillCol = s.ThemeFillCol;
        return r;
    }
    // All the listed fields go to the in-memory settings, but only the one named by valueName is
    // written to the registry; an unknown name writes nothing. UpperAnswers and ThemeFillCol are
    // not copied back, so through this interface they can only be read.
    void SetSettings(const TReviewSettings& r, const QString& valueName) override
    {
        TMain* m = MainForm();
        if (!m)
            return;
        TMainSettings& s = m->S;
        s.ReviewCitations = r.Citations;
        s.ReviewCitationColor = r.CitationColor;
        s.ReviewTags = r.Tags ? 1 : 0;
        s.ReviewTagColor = r.TagColor;
        s.ReviewSpacing = r.Spacing;
        s.ReviewFontSize = r.FontSize;
        s.ReviewClueAnswerSpacing = r.AnswerPos;
        // With no registry the change still holds in memory for this run.
        const std::unique_ptr<TRegistry> reg = m->Registry();
        if (!reg)
            return;
        if (valueName == QLatin1String("Review tags"))
            reg->WriteBool(valueName, r.Tags);
        else if (valueName == QLatin1String("Review cites"))
            reg->WriteInteger(valueName, r.Citations);
        else if (valueName == QLatin1String("Review cite color"))
            reg->WriteInteger(valueName, int32_t(r.CitationColor));
        else if (valueName == QLatin1String("Review tag color"))
            reg->WriteInteger(valueName, int32_t(r.TagColor));
        else if (valueName == QLatin1String("Review spacing"))
            reg->WriteInteger(valueName, r.Spacing);
        else if (valueName == QLatin1String("Review fontsize"))
            reg->WriteInteger(valueName, r.FontSize);
        else if (valueName == QLatin1String("Review answer pos"))
            reg->WriteInteger(valueName, r.AnswerPos);
    }
    bool CanSpell() const override { return MainForm() != nullptr; }
    // Looks the spelling list up among the lists already loaded. A negative index means it is not
    // loaded, and the caller must then cope with null.
    TWordList* SpellWordList() override
    {
        TMain* m = MainForm();
        if (!m)
            return nullptr;
        const int i = m->LoadedLists.IndexOf(m->S.SpellList);
        return i < 0 ? nullptr : m->LoadedLists.GetList(i);
    }
    TSpellRec SpellSettings() const override { return MainForm() ? MainForm()->S.SpellRec : TSpellRec(); }
    QString SpellLocale() const override { return MainForm() ? MainForm()->S.SpellLocale : QString(); }
    bool SpellOptions(TGrid& grid) override { return grid.ChangeListUsage(5); }
    bool CanLookUp() const override { return MainForm() && MainForm()->DictLib.Loaded(); }
    void LookUp(const QString& word) override
    {
        if (TMain* m = MainForm())
            m->DictLib.LookupInVantrel(word, false);
    }
    QStringList UsedTags() const override { return MainForm() ? MainForm()->S.UsedTagList : QStringList(); }
    void SetUsedTags(const QStringList& tags) override
    {
        if (TMain* m = MainForm())
            m->S.UsedTagList = tags;
    }

private:
    std::unique_ptr<IAssistantHost> m_assistant;
};

// One host serves the review window whichever puzzle window opens it. Being static, it outlives
// that window, which is given its address.
TMainReviewHost& ReviewHost()
{
    static TMainReviewHost host;
    return host;
}

} // namespace

// Refreshes a review window that already exists; an edit never opens one.
void TCWWin::ReviewChanged(TGrid& grid)
{
    if (TReviewDi* review = ReviewWindow())
        review->DoUpdate(&grid);
}

// A request for a grid other than this window's own is ignored.
void TCWWin::ShowReview(TGrid& grid)
{
    if (&grid == TheGrid)
        ReviewCluesMenuClick();
}

// Coded puzzles and grids with clue squares are turned away before the review window is touched;
// the latter go to the clue square's own editor when there is one to edit.
void TCWWin::ReviewCluesMenuClick(QAction*)
{
    // CheckEditView tells the user and answers True outside the edit view.
    if (!TheGrid || TheGrid->CheckEditView())
        return;
    TGrid& g = *TheGrid;
    if (g.IsCoded()) {
        MsgBox(CodedNoCluesMessage(), QStringLiteral("Examinar/editar pistas"), MB_ICONINFORMATION);
        return;
    }
    // An arrow word's clues are its clue squares' texts, written in their
    // own editor: a list under numbers would hold clues the grid never shows.
    if (g.HasClueSquares()) {
        MsgBox(ClueSquaresHoldCluesMessage(), QStringLiteral("Examinar/editar pistas"), MB_ICONINFORMATION);
        if (TClueSquare* sq = g.ClueSquareToEdit()) {
            // Closed without a change, the editor leaves the cursor and the
            // selection as the user had them.
            const TGridMarks marks = g.Marks();
            // The history position serves as the change detector: if it is the same after
            // EditClue, nothing was recorded and the old marks are put back. After a real edit the
            // cursor stays on the clue square.
            const int pos = g.HistList()->HistPos();
            g.SetCursorPos(sq->Pos());
            g.EditClue();
            if (g.HistList()->HistPos() == pos) {
                g.ClearSelection();
                g.RestoreMarks(marks);
            }
            UpdateCaption();
        }
        return;
    }
    // The wait cursor covers the fix-ups and the building of the window. Qt stacks override
    // cursors, so this call needs exactly one restoreOverrideCursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Solution words and clue font sizes are put in order before SetGrid hands the grid to the
    // window.
    TheGrid->FixupSolutionWords(false, true);
    TheGrid->FixClueFontSizes();
    TReviewDi* review = ReviewWindow();
    if (!review) {
        review = new TReviewDi(MainForm(), &ReviewHost());
        // The window has the main window as parent; this flag makes it a top-level window of its
        // own instead of a child drawn inside it.
        review->setWindowFlag(Qt::Window);
        SetReviewWindow(review);
    }
    QApplication::restoreOverrideCursor();
    FreeCharMapDi();
    // Done for a reused window too, so that it moves from the puzzle it showed before to this one.
    review->SetGrid(TheGrid);
    review->show();
    review->raise();
}

void TCWWin::ClueFontMenuClick(QAction*)
{
    if (!TheGrid)
        return;
    TheGrid->ChangeClueFormats(false);
    UpdateCaption();
}

} // namespace qlx
