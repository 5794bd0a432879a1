/*
 * Runs the grid's dialogs: each call builds a dialog from the grid's data, shows it and hands the
 * outcome back, or passes the request to a window the program keeps, such as the statistics window
 * or the clue editor. Modal dialogs live on the stack for one call, and a cancelled one mostly
 * gives an empty result and leaves the caller's data as it was. Two adapters serve the dialogs:
 * one shows a grid as a score puzzle, the other reads and writes the main window's settings for
 * the clue-square editor. The main window may be absent, so it is tested before use.
 */
#include "shell/GridDialogs.h"
#include "shell/WordTools.h"

#include "gridio/ui/PasteDi.h"

#include "clues/ui/ClueEdit.h"
#include "clues/ui/CluePropDi.h"
#include "clues/ui/ClueSqDi.h"
#include "clues/ui/ReviewDi.h"
#include "clues/ui/LinkWordsDi.h"
#include "fill/ui/ListUsageDi.h"
#include "grid/ui/PropertyBox.h"
#include "clues/ui/InfoDi.h"
#include "grid/Grid.h"
#include "wordlists/ui/WordScoresDialogs.h"
#include "base/ui/Bindings.h"
#include "base/ui/ModalDialogs.h"
#include "shell/Main.h"
#include "newpuzzle/ui/SudokuFillForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

#include <exception>
#include <future>

namespace qlx {

// Work runs on a pool thread while the dialog's own event loop keeps the window responsive. The
// pool task captures locals of this function by reference, so the function must not return before
// finished.get() has seen the task end. Cancelling only sets the flag: work has to poll it, and
// until it does the caller stays blocked after the dialog has closed.
void TGridDialogs::RunWithWait(TGrid& /*grid*/, const QString& text,
                               const std::function<void(const std::atomic<bool>& cancel)>& work)
{
    std::atomic<bool> cancel{false};
    QDialog wait(m_parent);
    wait.setObjectName(QStringLiteral("WaitDi"));
    wait.setWindowTitle(QStringLiteral("Sudoku"));
    wait.setModal(true);
    auto* label = new QLabel(text, &wait);
    label->setObjectName(QStringLiteral("WaitText"));
    auto* cancelBtn = new QPushButton(QStringLiteral("Cancelar"), &wait);
    cancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelBtn);
    auto* layout = new QVBoxLayout(&wait);
    layout->addWidget(label);
    layout->addLayout(buttons);
    QObject::connect(cancelBtn, &QPushButton::clicked, &wait, &QDialog::reject);
    // Esc rejects the dialog as Cancel does.
    QObject::connect(&wait, &QDialog::rejected, &wait, [&cancel] { cancel = true; });

    std::promise<void> done;
    std::future<void> finished = done.get_future();
    QThreadPool::globalInstance()->start([&work, &cancel, &done, &wait] {
        // An exception must not escape into the thread pool. It is held here, passed through the
        // promise and thrown again by finished.get() on the calling thread; the dialog is closed
        // in that case too.
        std::exception_ptr error;
        try {
            work(cancel);
        } catch (...) {
            error = std::current_exception();
        }
        // Posted while the dialog surely lives: delivered once the wait's
        // own loop runs, or dropped with the dialog after a cancel.
        QMetaObject::invokeMethod(&wait, &QDialog::accept, Qt::QueuedConnection);
        // Settling the promise comes last: from then on the waiting thread may return and destroy
        // the dialog, so nothing after it may touch wait.
        if (error)
            done.set_exception(error);
        else
            done.set_value();
    });
    wait.exec();
    finished.get(); // after a cancel: until work has read the flag and ended
}

std::optional<IGridDialogs::TSudokuFillChoice> TGridDialogs::SudokuFillSettings(TGrid& /*grid*/, int difficultyChoices)
{
    TSudokuFillForm form(m_parent);
    form.KeepDifficulties(difficultyChoices);
    const int result = ExecModal(form);
    // Two results count as consent, the normal one and the fill-only one; anything else is a
    // cancel.
    if (result != TSudokuFillForm::ResultOK && result != TSudokuFillForm::ResultFillOnly)
        return std::nullopt;
    TSudokuFillChoice choice;
    choice.FillOnly = result == TSudokuFillForm::ResultFillOnly;
    // Index 0 is the choice without symmetry; any other index counts as symmetric.
    choice.Symmetric = form.SymmetryIndex() != 0;
    choice.Difficulty = form.DifficultyIndex();
    return choice;
}

QStringList TGridScorePuzzle::Answers(bool unformatted) const
{
    std::vector<std::pair<QString, const void*>> words;
    m_grid.GetPuzWdStrings(words, unformatted, ExpDefault);
    QStringList out;
    for (const auto& w : words)
        out << w.first;
    return out;
}

QString TGridScorePuzzle::LastFillList() const
{
    return m_grid.Fill().LastFillList;
}

QString TGridScorePuzzle::DefaultList() const
{
    return m_grid.Fill().FDefaultList;
}

void TGridScorePuzzle::SelectSlots(const std::vector<const void*>& ids)
{
    // The old selection is dropped first, then the slots are added one by one, so the result is
    // exactly the given words. Null ids are rows without a slot and are skipped.
    m_grid.ClearSelection();
    for (const void* s : ids)
        if (s) {
            // The ids are opaque to the score dialogs; here they must point to TWordSlotId objects
            // that are still alive.
            const auto& id = *static_cast<const TWordSlotId*>(s);
            m_grid.SelectWord(id, false);
            for (TSquare* sq : m_grid.GetWordSquares(id, false))
                m_grid.RedrawSquareFully(*sq);
        }
}

void TGridScorePuzzle::SetAnswer(const void* slot, const QString& answer, const QString& format)
{
    const auto* id = static_cast<const TWordSlotId*>(slot);
    TClue* clue = id->Sq()->GetMakeClue(id->Direc());
    // Writing back the same answer and format returns early, so the puzzle is not marked as
    // changed for nothing.
    if (clue->Solution == answer && clue->Format == format)
        return;
    clue->Solution = answer;
    clue->Format = format;
    m_grid.SetHasChanged(true);
}

void TGridDialogs::WordScores(TGrid& grid, const TWordScoresData& data)
{
    // The dialog holds a pointer to puzzle, so puzzle is declared first and is destroyed after it.
    TGridScorePuzzle puzzle(grid);
    TWordScoresEditDi di(m_parent, OpenWordLists(), &puzzle);
    di.LookupWord = LookupWord;
    di.CanLookup = CanLookup;
    for (const auto& [word, slot] : data.Words)
        di.AddRow(word, slot);
    // value() gives an empty name when SelectedList matches no entry; the loop then selects
    // nothing. Otherwise the first list with that name, ignoring case, is clicked.
    const QString chosen = data.Lists.value(data.SelectedList);
    for (int i = 0; i < int(di.Edit.WordListInfo.size()); ++i)
        if (!chosen.isEmpty() && di.Edit.WordListInfo[size_t(i)].Name.compare(chosen, Qt::CaseInsensitive) == 0) {
            di.WordListsClick(i);
            break;
        }
    ExecModal(di);
}

void TGridDialogs::Statistics(TGrid& grid, int page)
{
    if (TMain* m = MainForm())
        m->ShowStatistics(grid, page);
}

IGridDialogs::TAutoFindResult TGridDialogs::AutoFindMatch(TGrid& grid, const TAutoFindRequest& request)
{
    return AutoFindFor(grid, request);
}

void TGridDialogs::ShowWordFind(TGrid& grid, const TWordFindRequest& request)
{
    ShowWordFindFor(grid, request.SearchText, request.FixedSelection, request.OnShowTabIndex, request.MaxWordLen);
}

void TGridDialogs::ClueEditor(TGrid& grid)
{
    if (TEditDi* editor = qlx::ClueEditor())
        editor->EditGrid(grid);
}

namespace {

// The clue-square editor's view of the main window's settings.
class TMainClueSqHost : public IClueSqHost {
public:
    // The main window is looked up at each access instead of being stored, and without it the
    // getters fall back to defaults and the setters do nothing.
    TUpperCaseAnswers UppercaseAnswers() const override
    {
        const TMain* m = MainForm();
        return m ? TUpperCaseAnswers::FromMask(m->S.UppercaseAnswers) : TUpperCaseAnswers();
    }
    bool ClueSqWrapOff() const override { return MainForm() && MainForm()->S.ClueSqWrapOff; }
    void SetClueSqWrapOff(bool on) override
    {
        if (TMain* m = MainForm())
            m->S.ClueSqWrapOff = on;
    }
    bool ClueSqWrapAll() const override { return MainForm() && MainForm()->S.ClueSqWrapAll; }
    void SetClueSqWrapAll(bool on) override
    {
        if (TMain* m = MainForm())
            m->S.ClueSqWrapAll = on;
    }
    QStringList DatabaseNames() const override { return MainForm() ? MainForm()->GetDatabaseNames() : QStringList(); }
    QString DatabaseDisplayName(const QString& fileName) const override
    {
        // Without a main window the file name itself serves as the display name.
        return MainForm() ? MainForm()->DatabaseDisplayName(fileName) : fileName;
    }
    QFont DatabaseFont() const override { return MainForm() ? MainForm()->S.DatabaseFont.font.Font() : QFont(); }
    int ClueSqMaxDataClue() const override { return MainForm() ? MainForm()->S.ClueSqMaxDataClue : 0; }
};

} // namespace

std::optional<TClueSquareEdit> TGridDialogs::ClueSquareEditor(TGrid& grid, const TClueSquare& sq)
{
    // The editor keeps a pointer to host, so host has to outlive it and is declared before it.
    TMainClueSqHost host;
    QWidget* owner = MainForm() ? static_cast<QWidget*>(MainForm()) : m_parent.data();
    TClueSqDi editor(owner, &host);
    editor.SetHostGrid(&grid);
    editor.SetBox(sq);
    if (ExecModal(editor) != QDialog::Accepted)
        return std::nullopt;
    return editor.Result();
}

void TGridDialogs::ClueFormat(TGrid& grid, const TClueFormatData& values, bool fromReview,
                              const std::function<void(const TClueFormatData&)>& apply)
{
    QWidget* owner = m_parent;
    // Owned by the review window, the dialog stays above it; if that window is gone, the ordinary
    // parent is used.
    if (fromReview && ReviewWindow())
        owner = ReviewWindow();
    TCluePropDi dialog(owner, &grid, fromReview);
    dialog.SetValues(values);
    // The values reach the caller through this callback, since the dialog's result code is ignored
    // below.
    dialog.Apply = apply;
    if (MainForm())
        dialog.SaveTemplateHint = [](QWidget* w) {
            // The main window is asked for again when the hint is called, not captured when the
            // dialog is built.
            if (TMain* m = MainForm())
                m->SaveTemplateHint(w);
        };
    ExecModal(dialog);
}

bool TGridDialogs::LinkClues(TGrid& grid)
{
    TLinkWordsDi dialog(m_parent);
    dialog.SetWords(grid, nullptr);
    ExecModal(dialog);
    // The answer is whether links were changed, not how the dialog was closed, so the result code
    // of ExecModal is not used.
    return dialog.HasChanged;
}

std::unique_ptr<TPropSquare> TGridDialogs::SquareProperties(TGrid& grid, const TSquare& cursorSq,
                                                            const TPropMixed& mixed, bool multiLetter)
{
    TPropertyBox box(m_parent);
    box.SetSq(cursorSq, grid);
    if (multiLetter)
        box.SelectAllLetters();
    box.SetMixed(mixed);
    // Called after the square, the letter selection and the mixed marks are set, so that this
    // filling comes before the unchanged state is established.
    box.SetUnchanged();
    if (ExecModal(box) != QDialog::Accepted)
        return nullptr;
    // Ownership of the edited square passes to the caller; a null pointer means cancelled.
    return box.TakeViewSq();
}

IGridDialogs::TPasteImageResult TGridDialogs::PasteImageDialog(TGrid& /*grid*/, TPasteImageData& data)
{
    TPasteDi dialog(m_parent);
    dialog.SetData(data);
    const int result = ExecModal(dialog);
    // Deletion is tested before the result code, so it wins however the dialog closed. The
    // caller's data is overwritten only on OK.
    if (dialog.DeleteChosen())
        return TPasteImageResult::Delete;
    if (result != QDialog::Accepted)
        return TPasteImageResult::Cancel;
    data = dialog.Data();
    return TPasteImageResult::OK;
}

// Fills the list widgets first, then describes in b how fields and controls correspond. Load
// copies the data into the controls before the dialog opens, and Store copies them back after it
// is accepted. A Row takes a load half and a store half; nullptr leaves out that direction.
std::optional<IGridDialogs::TListUsageData> TGridDialogs::ListUsage(TGrid&, const TListUsageData& data, int page)
{
    TListUsageDi d(m_parent);
    const TListUsageSettings& s = data.Settings;
    // The entries of the lists and choices first: the table below picks
    // among them.
    if (data.UseAll) {
        // Every list, the ones after the 25th back among the available,
        // moved from the last one backwards.
        d.DstList->addItems(s.AllLists);
        // With 27 lists and a limit of 25, the 27th moves first and then the 26th, so the
        // available lists end up in reverse order.
        while (d.DstList->count() > TListUsageDi::MaxLists)
            d.SrcList->addItem(d.DstList->takeItem(d.DstList->count() - 1));
    } else {
        d.SrcList->addItems(s.AllLists);
        // The chosen lists keep the order of Searched. Names match whole but without regard to
        // case, and a name that is no longer among the lists is skipped. takeItem removes the
        // entry from the available side, so a list is not shown on both sides.
        for (const QString& name : data.Searched) {
            const auto found = d.SrcList->findItems(name, Qt::MatchFixedString);
            if (found.isEmpty())
                continue;
            d.DstList->addItem(d.SrcList->takeItem(d.SrcList->row(found.first())));
        }
    }
    d.AnagList->addItems(s.AllLists);
    d.SpellList->addItems(s.AllLists);
    // The default list can only be one of the searched lists, so this must follow the filling of
    // DstList.
    d.DefList->addItems(d.Searched());
    d.GridInsightList->addItems(s.AllLists);
    using TData = TListUsageData;
    TBindings<TData> b;
    b.Check(d.AllPuzzleLists, [](auto& m) { return &m.Settings.GlobalListUsage; });
    // This button is the opposite of AllPuzzleLists, whose row already stores the setting, so it
    // is only loaded.
    b.Row([&d](const TData& m) { d.EachPuzzleLists->setChecked(!m.Settings.GlobalListUsage); }, nullptr);
    // Store only: DstList was already filled above, before the bindings.
    b.Row(nullptr, [&d](TData& m) { m.Searched = d.Searched(); });
    b.Choice(d.AnagList, [](auto& m) { return &m.Settings.AnagramList; });
    b.Choice(d.SpellList, [](auto& m) { return &m.Settings.SpellList; });
    b.Spin(d.MinSpellScore, [](auto& m) { return &m.Settings.SpellRec.MinSpellScore; });
    b.Spin(d.MinSpellLen, [](auto& m) { return &m.Settings.SpellRec.MinSpellLen; });
    b.Check(d.IgnoreUpper, [](auto& m) { return &m.Settings.SpellRec.IgnoreUpper; });
    b.Check(d.IgnoreCap, [](auto& m) { return &m.Settings.SpellRec.IgnoreCap; });
    b.Choice(d.DefList, &TData::DefaultList);
    b.Row(nullptr, [&d](TData& m) { m.SaveDefault = d.SaveDefault->isChecked(); });
    b.Spin(d.MinFindScore, [](auto& m) { return &m.Settings.ListUsages.MinFindWordScore; });
    b.Spin(d.MinAnagScore, [](auto& m) { return &m.Settings.ListUsages.MinAnagramScore; });
    b.Spin(d.MaxAnags, [](auto& m) { return &m.Settings.ListUsages.MaxWordsInAnag; });
    b.Spin(d.MaxNum, [](auto& m) { return &m.Settings.ListUsages.MaxFoundWords; });
    // Checking "use all" moves the lists: shown without its reaction.
    b.Row(
        [&d](const TData& m) {
            // The blocker lasts to the end of this lambda, so the signal that would start the
            // moving of lists is held back just for this one change.
            const QSignalBlocker blocker(d.UseAll);
            d.UseAll->setChecked(m.UseAll);
        },
        [&d](TData& m) { m.UseAll = d.UseAll->isChecked(); });
    b.Check(d.CheckIntersects, [](auto& m) { return &m.Settings.CheckIntersections; });
    b.Check(d.ShowScores, [](auto& m) { return &m.Settings.AutoFindShowScores; });
    b.Check(d.GridInsightAutofill, [](auto& m) { return &m.Settings.GridInsightAutoFill; });
    // The counterpart of GridInsightAutofill, again loaded only because the row above stores the
    // value.
    b.Row([&d](const TData& m) { d.GridInsightCustom->setChecked(!m.Settings.GridInsightAutoFill); }, nullptr);
    // Following the fill settings, the checker reads the default list.
    b.Only([](const TData& m) { return m.Settings.GridInsightAutoFill; },
           [&](TBindings<TData>& c) {
               c.Row(
                   [&d](const TData& m) {
                       d.GridInsightCustomClick();
                       // findText gives -1 for a list that is not offered; max turns that into 0,
                       // the first entry.
                       d.GridInsightList->setCurrentIndex(
                           std::max(0, d.GridInsightList->findText(m.DefaultList, Qt::MatchFixedString)));
                   },
                   nullptr);
           });
    // The opposite case: the checker's own list, score and substring length are bound only when it
    // does not follow the fill settings.
    b.Only([](const TData& m) { return !m.Settings.GridInsightAutoFill; },
           [&d](TBindings<TData>& c) {
               c.Choice(d.GridInsightList, [](auto& m) { return &m.Settings.GridInsightList; });
               c.Spin(d.GridInsightScore, [](auto& m) { return &m.Settings.GridInsightMinScore; });
               c.Spin(d.GridInsightSubstringLen, [](auto& m) { return &m.Settings.GridInsightSubStringLength; });
           });

    b.Load(data);
    // Comes after Load, so the buttons are set from the loaded lists and choices.
    d.SetButtons();
    // An out-of-range page is pulled to the nearest tab: with four tabs, 9 opens index 3 and -1
    // opens index 0.
    d.PageControl1->setCurrentIndex(std::clamp(page, 0, d.PageControl1->count() - 1));
    // The suggestion language is the program's, not the puzzle's.
    TMain* main = MainForm();
    if (main && d.SuggestLanguage->count() > 0) {
        // "es-ES" is looked for as "es_ES"; failing that, the first entry starting with "es" is
        // taken, and failing that too, the first entry of all.
        QString locale = main->S.SpellLocale;
        locale.replace(u'-', u'_');
        int at = d.SuggestLanguage->findText(locale, Qt::MatchFixedString);
        if (at < 0)
            at = d.SuggestLanguage->findText(locale.section(u'_', 0, 0), Qt::MatchStartsWith);
        d.SuggestLanguage->setCurrentIndex(std::max(0, at));
    }
    if (ExecModal(d) != QDialog::Accepted)
        return std::nullopt;
    // The language bypasses the returned data: it goes straight to the main window's settings, and
    // to the registry when one can be opened. This happens only after the dialog was accepted.
    if (main && d.SuggestLanguage->count() > 0 && d.SuggestLanguage->currentText() != main->S.SpellLocale) {
        main->S.SpellLocale = d.SuggestLanguage->currentText();
        if (std::unique_ptr<TRegistry> reg = main->Registry())
            reg->WriteString(QStringLiteral("Spell Locale"), main->S.SpellLocale);
    }
    // Starting from a copy of the input keeps the fields that no row stores.
    TListUsageData out = data;
    b.Store(out);
    return out;
}

bool TGridDialogs::PuzzleInformation(TGrid& grid, TPuzzleInfo& info, QObject* owner)
{
    auto* ownerWidget = qobject_cast<QWidget*>(owner);
    TInfoDi d(ownerWidget ? ownerWidget : m_parent.data());
    info.ShowCopyrightBox = !ownerWidget || ownerWidget == m_parent;
    d.SetInfo(info);
    d.StatBut->setVisible(true);
    // The statistics open from within this dialog; the connection has d as its context, so it ends
    // with the dialog and does not outlast the captured grid reference.
    QObject::connect(d.StatBut, &QPushButton::clicked, &d, [&grid] { grid.ShowStats(0); });
    if (ExecModal(d) != QDialog::Accepted)
        return false;
    d.GetInfo(info);
    return true;
}

} // namespace qlx
