// The puzzle window's grid-library commands and the bulk add of the
// patterns of many puzzle files, which opens them as hidden windows.

#include "shell/CWWin.h"
#include "shell/Main.h"

#include "base/Exceptions.h"
#include "base/Language.h"
#include "base/ui/FileDialogs.h"
#include "base/ui/ModalDialogs.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "newpuzzle/GridLibraryOps.h"
#include "newpuzzle/ui/GridLibraryDi.h"
#include "newpuzzle/ui/GridLibraryHost.h"
#include "newpuzzle/ui/PatternDialogs.h"
#include "base/SettingFile.h"
#include "base/ui/WindowProcs.h"
#include "platform/Registry.h"
#include "platform/MsgBox.h"
#include "print/ui/PrintDialogs.h"

#include <QCheckBox>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace qlx {

namespace {

// Moves block patterns between puzzle grids and library files: one command lays a library pattern
// on the current grid, another stores the current grid as a pattern, and a bulk run gathers
// patterns from many files. The library manager dialog reaches the main window through a host
// object, which makes grids and windows on its behalf. Both the host and the bulk run raise the
// main window's MakeHiddenMDI flag while they open puzzles unseen, and a local guard lowers it on
// every way out. Commands that may alter a library end by telling an existing manager to check for
// updates.
const QString kGridLibCaption = QStringLiteral("Biblioteca de grilla");

// Both lambdas keep the raw pointer, so the result must not outlive the main window. A null
// pointer would fail only when a lambda is called, which is why callers test m_main first.
TGridLibraryPlaces PlacesOf(const TMain* main)
{
    return {[main](const QString& name) { return main->GridLibraryFile(name); },
            [main] {
                return main->GetGridLibs();
            }};
}

// Matches the whole name without regard to case; with no match, the list keeps the row it had.
void SelectLibRow(QListWidget* list, const QString& name)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().compare(name, Qt::CaseInsensitive) == 0) {
            list->setCurrentRow(i);
            // Moving the current row selects it only in some selection modes, so the item is
            // selected explicitly.
            list->item(i)->setSelected(true);
            return;
        }
}

// The manager's way to the main window: hidden puzzle windows for
// previews, new puzzles from patterns, the bulk add, the placement.
class TMainGridLibraryHost : public IGridLibraryHost {
public:
    explicit TMainGridLibraryHost(TMain& main)
        : m(main)
    {
    }
    QString LibraryFile(const QString& name) const override { return m.GridLibraryFile(name); }
    QStringList Libraries() const override { return m.GetGridLibs(); }
    QString LibraryFolder() const override { return m.S.GridLibraryDir; }

    // The template named like the library, else the one named like its
    // first word (when asked), else the default one; -1 when none exists.
    int TemplateFor(const QString& libName, bool firstWord) const
    {
        // With firstWord set, a library called "Standard 15" tries the template "Standard 15",
        // then "Standard", then the default.
        int ix = m.TemplateList.IndexOf(libName);
        if (ix < 0 && firstWord)
            ix = m.TemplateList.IndexOf(libName.section(u' ', 0, 0));
        if (ix < 0)
            ix = m.TemplateList.IndexOf(m.S.DefTemplate);
        return ix;
    }

    void WithPatternGrid(const QString& libName, QPoint size, const std::function<void(TGrid&)>& use) override
    {
        const int ix = TemplateFor(libName, false);
        if (ix < 0) {
            // With no template at all, a bare grid stands in. The size holds the width in x and
            // the height in y, while the grid is given the height first.
            TGrid g(size.y(), size.x());
            g.HistList()->HistOn = false;
            use(g);
            return;
        }
        // Declared before the form, so it is destroyed after it: the flag is still set while the
        // hidden form goes away, and it is cleared even when use throws.
        struct TRestore {
            TMain& m;
            ~TRestore() { m.MakeHiddenMDI = false; }
        } restore{m};
        m.MakeHiddenMDI = true;
        std::unique_ptr<TCWWin> form(m.GetNewForm(ix, size, QString()));
        if (!form)
            throw EAbort();
        // The grid lives only for this call, so recording undo steps for it would be wasted work.
        form->TheGrid->HistList()->HistOn = false;
        use(*form->TheGrid);
    }

    void OpenPattern(const QString& libName, const TPatternLayout& pattern) override
    {
        const int ix = TemplateFor(libName, true);
        // Unlike the preview, a new puzzle needs a template, so having none is reported as an
        // error instead of falling back to a bare grid.
        if (ix < 0)
            throw SimpleMessageException(QStringLiteral("No hay plantilla para el nuevo rompecabezas."));
        TCWWin* form = m.GetNewForm(ix, QPoint(pattern.W, pattern.H), QString());
        if (!form)
            return;
        TGrid& g = *form->TheGrid;
        {
            // History is off just for this block: the pattern is the new puzzle's starting state,
            // not a step that undo could take back.
            const THistOff off(*g.HistList());
            g.UseGridPattern(pattern);
        }
        form->SetWindowSizes();
        // Must follow the pattern, so that a puzzle nobody has edited yet doesn't count as
        // changed.
        g.SetHasChanged(false);
        form->show();
        form->activateWindow();
        form->setFocus();
    }

    QString AddPatterns(const QString& libName, bool fromFolder) override
    {
        return m.AddPatternsFromPuzzleFiles(libName, fromFolder);
    }

    void RestorePlacement(QWidget* window) override
    {
        try {
            if (std::unique_ptr<TRegistry> reg = m.Registry()) {
                // Reading and saving use the same "GridLibraries" name; changing one alone would
                // lose the stored placement.
                TSettingFile sf(reg.get());
                GetSize(sf, window, QStringLiteral("GridLibraries"));
            }
        } catch (const std::exception&) {
            // A placement that cannot be read leaves the default.
        }
    }
    void SavePlacement(QWidget* window) override
    {
        try {
            if (std::unique_ptr<TRegistry> reg = m.Registry()) {
                TSettingFile sf(reg.get());
                SaveSize(sf, window, QStringLiteral("GridLibraries"));
            }
        } catch (const std::exception&) {
            // The placement is lost; the window closes all the same.
        }
    }

private:
    TMain& m;
};

} // namespace

void TMain::ShowGridLibraryManager()
{
    // The manager is built on first use and afterwards only brought to the front. It takes the
    // host by reference, so the host is created first and held in a member.
    if (!GridLibraryManager) {
        if (!GridLibraryHost)
            GridLibraryHost = std::make_shared<TMainGridLibraryHost>(*this);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        GridLibraryManager = new TGridLibraryDi(this, *GridLibraryHost);
        QApplication::restoreOverrideCursor();
    }
    GridLibraryManager->show();
    GridLibraryManager->raise();
    GridLibraryManager->activateWindow();
}

void TCWWin::GridLibraries1Click(QAction*)
{
    if (m_main)
        m_main->ShowGridLibraryManager();
}

void TCWWin::DoUseGridLib(QAction*)
{
    if (!m_main || CheckEditView())
        return;
    TGrid& g = *TheGrid;
    // Clearing the grid, the patterns tried in the dialog and the one kept
    // undo together: one undo gives back the grid from before the command.
    THistList& hist = *g.HistList();
    // Ends the operation in progress, so that the steps joined from histStart onwards don't merge
    // with an earlier edit.
    hist.SetEndOp(true);
    const int histStart = hist.HistPos();
    bool content = false;
    // Stops at the first square that is not a letter square, holds a letter or has a bar. A blank
    // open grid therefore goes straight to the dialog without the question.
    for (int i = 0; i < g.xmaxymax() && !content; ++i) {
        const TSquare* sq = g.Square(i);
        content = !sq->IsLet() || sq->IsNonBlankLetter() || sq->LeftBar() || sq->TopBar();
    }
    if (content) {
        if (MsgBoxWnd(this, QStringLiteral("Se eliminará todo el contenido actual de la grilla. ¿Desea continuar?"),
                      kGridLibCaption, MB_OKCANCEL | MB_ICONQUESTION)
            != IDOK)
            return;
        g.ClearSlotStatus();
        g.DeleteAll();
        g.HistList()->SetEndOp(true);
        if (g.View())
            g.View()->RedrawAll();
    }
    TUseLibGridDi d(nullptr, PlacesOf(m_main));
    d.TheGrid = &g;
    d.GridLibList->addItems(m_main->GetGridLibs());
    if (d.GridLibList->count() > 0)
        d.GridLibList->setCurrentRow(0);
    // Run by hand once the grid and the list row are set, because the handler should find both in
    // place before the dialog appears.
    d.PatStyleClick();
    // Leaving without OK after a library was loaded calls UseItem with -1 in place of an item
    // index; the numbering is then brought up to date with the grid.
    if (ExecModal(d) != QDialog::Accepted && d.GridLibrary) {
        d.GridLibrary->UseItem(g, -1, false);
        g.UpdateNumbers();
    }
    // Runs for OK and cancel alike, so whatever the dialog did since histStart becomes one undo
    // step.
    hist.JoinSince(histStart);
    g.GridChanged(false);
    UpdateCaption();
}

void TCWWin::AddGridLibClick(QAction*)
{
    if (!m_main)
        return;
    const TGrid& g = *TheGrid;
    // Bars, clue squares and voids mark a grid as neither plain style, and then no library is
    // preselected by name.
    int letters = 0;
    bool features = false;
    for (int i = 0; i < g.xmaxymax(); ++i) {
        const TSquare* sq = g.Square(i);
        letters += sq->IsLet() ? 1 : 0;
        features = features || sq->LeftBar() || sq->TopBar() || sq->IsClueSquare() || sq->BlockType() == TBlock::Void
            || sq->BlockType() == TBlock::PictureVoid;
    }
    TAddGridDi d(nullptr, PlacesOf(m_main));
    d.GridLibList->addItems(m_main->GetGridLibs());
    if (!features) {
        const TLanguageSettings& l = LanguageSettings();
        // More than three quarters letter squares counts as American. In a 15 by 15 grid, 169
        // letters give 676 > 675 and pass, while 168 give 672 and fall to Standard.
        const bool american = 4 * letters > 3 * g.xmaxymax();
        const QString name = american ? (l.AmericanName.isEmpty() ? QStringLiteral("American") : l.AmericanName)
                                      : (l.StandardName.isEmpty() ? QStringLiteral("Standard") : l.StandardName);
        SelectLibRow(d.GridLibList, name);
    }
    d.OneGrid = &g;
    d.GridLibListClick();
    if (ExecModal(d) != QDialog::Accepted || d.LibName().isEmpty())
        return;
    try {
        TGridLibrary lib(m_main->GridLibraryFile(d.LibName()));
        lib.LoadFromFile();
        // The library is read afresh from disk and written back only when Add reports success, so
        // a refused pattern leaves the file untouched.
        if (lib.Add(d.PatName->text().trimmed(), g, !d.AllowDups->isChecked()))
            lib.SaveToFile();
    } catch (const Exception& e) {
        MsgBoxWnd(this, e.Message(), kGridLibCaption, MB_OK | MB_ICONERROR);
    }
    if (m_main->GridLibraryManager)
        m_main->GridLibraryManager->CheckUpdates();
}

void TCWWin::AddGridPatsClick(QAction*)
{
    if (m_main)
        m_main->AddPatternsFromPuzzleFiles(QString(), false);
}

// Returns the name of the library that received patterns, or an empty string when the user
// cancels, the run fails or nothing was added.
QString TMain::AddPatternsFromPuzzleFiles(const QString& LibName, bool FromFolder)
{
    QStringList files;
    if (FromFolder) {
        const std::optional<QString> folder
            = ExecFolderDialog(this, {QStringLiteral("Carpeta que contiene rompecabezas"), QDir::currentPath()});
        if (!folder)
            return QString();
        files = ScanPuzzleFolder(*folder, PuzzleFileMasks());
    } else {
        files = AskPuzzleFiles(this);
        if (files.isEmpty())
            return QString();
    }

    // The manager, when it exists, owns the dialogs and is the window disabled during the run;
    // otherwise the main window is.
    QWidget* owner = GridLibraryManager ? static_cast<QWidget*>(GridLibraryManager.data()) : this;
    TAddGridDi d(owner, PlacesOf(this));
    d.GridLibList->addItems(GetGridLibs());
    if (!LibName.isEmpty())
        SelectLibRow(d.GridLibList, LibName);
    d.GridLibListClick();
    d.SetHelpContext(5008);
    d.PlaceholdersBut->setVisible(true);
    if (ExecModal(d) != QDialog::Accepted || d.LibName().isEmpty())
        return QString();
    const bool noDups = !d.AllowDups->isChecked();
    const QString tmpl = d.PatName->text().trimmed();
    TGridLibrary lib(GridLibraryFile(d.LibName()));

    // Declared ahead of the guard, so the owner is enabled again before the progress window is
    // destroyed.
    std::unique_ptr<TAbortPrintDi> progress;
    // Hidden opening, the disabled owner and the hourglass end with the
    // run, however it ends.
    struct TRestore {
        TMain& m;
        QWidget* owner;
        ~TRestore()
        {
            m.MakeHiddenMDI = false;
            owner->setEnabled(true);
            QApplication::restoreOverrideCursor();
        }
    } restore{*this, owner};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    MakeHiddenMDI = true;
    // The run pumps events to keep the count painted; a disabled owner keeps clicks in it from
    // starting another command meanwhile.
    owner->setEnabled(false);
    int added = 0;
    try {
        lib.LoadFromFile();
        progress = std::make_unique<TAbortPrintDi>(owner);
        progress->setWindowFlag(Qt::WindowStaysOnTopHint);
        progress->setWindowTitle(kGridLibCaption);
        progress->PrinterTxt->clear();
        progress->NameTxt->setText(QStringLiteral("Agregando patrones de grilla... "));
        progress->CancelBut->hide();
        progress->show();
        QCoreApplication::processEvents();
        const auto open = [this](const QString& file, const std::function<void(TGrid&)>& use) {
            TCWWin* form = nullptr;
            OpenFile(QFileInfo(file).absoluteFilePath(), false, false, form);
            if (!form)
                return;
            // Each puzzle's hidden window is destroyed as soon as its grid has been used, so they
            // don't pile up over a long list. A file that yields no window is skipped.
            std::unique_ptr<TCWWin> owned(form);
            use(*form->TheGrid);
        };
        added = BulkAddPatterns(lib, files, tmpl, noDups, open, [&](int n) {
            progress->NameTxt->setText(QStringLiteral("Agregando patrones de grilla... %1").arg(n));
            QCoreApplication::processEvents();
        });
    } catch (const EAbort&) {
        return QString();
    } catch (const Exception& e) {
        if (progress)
            progress->hide();
        MsgBoxWnd(owner, e.Message(), kGridLibCaption, MB_OK | MB_ICONERROR);
        return QString();
    }
    // Swaps the hourglass for an arrow instead of just removing it: the guard pops one cursor at
    // the end, so one must remain on the stack.
    QApplication::restoreOverrideCursor();
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    progress->hide();
    progress->NameTxt->setText(QStringLiteral("Agregados %1 patrones de grilla.").arg(added));
    progress->CancelBut->setText(QStringLiteral("OK"));
    progress->CancelBut->setDefault(true);
    progress->CancelBut->show();
    // The progress window now serves as the summary, and its former cancel button closes it as
    // accepted.
    progress->OnCancel = [p = progress.get()] {
        p->accept();
    };
    owner->setEnabled(true);
    ExecModal(*progress);
    if (GridLibraryManager)
        GridLibraryManager->CheckUpdates();
    return added > 0 ? lib.LibraryName() : QString();
}

} // namespace qlx
