// Storing the clues of many puzzle files in one clue database: the files are
// opened as hidden windows one after the other, their clues collected with
// the choices of the "Agregar pistas" dialog, reduced to one record per
// word, clue and citation, and merged in one transaction.

#include "shell/Main.h"

#include "base/OSProcs.h"
#include "base/ui/ModalDialogs.h"
#include "clues/ClueDatabase.h"
#include "clues/PuzzleClues.h"
#include "clues/ui/AddPuzCluesDi.h"
#include "print/ui/PrintDialogs.h"
#include "grid/Grid.h"
#include "platform/MsgBox.h"
#include "shell/CWWin.h"
#include "base/ui/FileDialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace qlx {

namespace {

const QString kHarvestCaption = QStringLiteral("Base De Datos De Pista");

} // namespace

QStringList TMain::AskPuzzleFiles(QWidget* owner)
{
    TOpenDialogRequest r;
    r.title = QStringLiteral("Abrir Archivo de Crucigrama");
    r.folder = QDir::currentPath();
    r.defaultExt = QStringLiteral("qlx");
    r.fileTypes = FileTypesFromFilter(OpenDialogFilter());
    r.multiSelect = true;
    const std::optional<TOpenDialogResult> answer = ExecOpenDialog(owner, r);
    return answer ? answer->files : QStringList();
}

bool TMain::ProcessFilesForClues(TClueDatabase* Database, QWidget* HostForm)
{
    QWidget* owner = HostForm ? HostForm : this;
    const QStringList files = AskPuzzleFiles(owner);
    if (files.isEmpty())
        return false;

    // The target database is chosen through the active puzzle's grid, which
    // gets its own database back when the dialog goes.
    TCWWin* active = ActiveCWWin();
    TAddPuzCluesDi d(owner, AddPuzCluesServices(), active ? active->TheGrid : nullptr, true);
    if (Database)
        d.Database = Database;
    if (ExecModal(d) != QDialog::Accepted || !d.Database) {
        d.RestoreGridDatabase();
        return false;
    }
    const TAddPuzCluesChoice choice = d.Choice();
    const bool setCitation = choice.SetCites && choice.SetFieldname.isEmpty();

    std::unique_ptr<TAbortPrintDi> progress;
    // Hidden opening, the disabled window, the hourglass and the grid's
    // database end with the harvest, however it ends.
    struct TRestore {
        TMain& m;
        TAddPuzCluesDi& d;
        ~TRestore()
        {
            m.MakeHiddenMDI = false;
            m.setEnabled(true);
            QApplication::restoreOverrideCursor();
            d.RestoreGridDatabase();
        }
    } restore{*this, d};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    MakeHiddenMDI = true;
    TClueDataList records;
    records.reserve(size_t(files.size()) * 60);
    setEnabled(false);
    progress = std::make_unique<TAbortPrintDi>(owner);
    progress->setWindowTitle(kHarvestCaption);
    progress->PrinterTxt->clear();
    progress->CancelBut->hide();
    progress->show();
    progress->move(owner->geometry().center() - progress->rect().center());

    for (const QString& chosen : files) {
        const QString file = QFileInfo(chosen).absoluteFilePath();
        progress->NameTxt->setText(QStringLiteral("Agregando pistas... ") + QFileInfo(file).fileName());
        const QDate date = choice.UseFileDate ? GetFileDate(file).date() : choice.Date;
        TCWWin* form = nullptr;
        // A file that cannot be opened ends the harvest with its error.
        OpenFile(file, false, false, form);
        if (!form)
            continue;
        std::unique_ptr<TCWWin> owned(form);
        QCoreApplication::processEvents();
        TClueDataList found = PuzzleClueRecords(CollectAllPuzzleClues(*form->TheGrid, !choice.PreserveFormats), date,
                                                setCitation, choice.CitationValue);
        for (auto& rec : found)
            records.push_back(std::move(rec));
    }

    // One record per word, clue and citation, with the latest date of its
    // copies: the merge then never stores the same clue twice.
    ReduceClueDuplicates(records);
    if (records.empty()) {
        progress->hide();
        MsgBoxWnd(owner, QStringLiteral("No existen pistas en el rompecabezas para agregar"), kHarvestCaption,
                  MB_OK | MB_ICONERROR);
        return false;
    }
    progress->NameTxt->setText(QStringLiteral("Fusión de pistas en base de datos..."));
    QCoreApplication::processEvents();
    const int merged = MergeChosenClues(*d.Database, records, choice);
    QApplication::restoreOverrideCursor();
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    progress->hide();
    progress->NameTxt->setText(QStringLiteral("Terminado - archivos contenían %1 pistas.").arg(merged));
    progress->CancelBut->setText(QStringLiteral("&OK"));
    progress->CancelBut->show();
    progress->OnCancel = [p = progress.get()] {
        p->accept();
    };
    ExecModal(*progress);
    return true;
}

} // namespace qlx
