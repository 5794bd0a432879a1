// The main window's export commands: the export dialog for the active
// puzzle and the submenu of saved export groups and settings.

#include "shell/Main.h"
#include "base/ui/ModalDialogs.h"

#include "export/Exporter.h"
#include "export/ui/ExportDialog.h"
#include "shell/ExportHost.h"
#include "print/ui/PrintDialogs.h"
#include "export/ui/WebExportDialogs.h"
#include "grid/Grid.h"
#include "grid/SelectionAside.h"
#include "shell/CWWin.h"
#include "base/ui/FileDialogs.h"
#include "shell/MainMenus.h"
#include "shell/MenuCommand.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QDir>
#include <QMenu>

#include <memory>

namespace qlx {

namespace {

// Adds the export commands to the File menu and runs them, for the active puzzle or for a list of
// files. The format submenu is a fixed pool of actions: Exportformat1Click relabels them from
// ExportMenuEntries at each opening, and a triggered action reads its name and group flag back
// from itself. ExportFormats caches whether the format folder holds files: negative means not
// known, 0 none, 1 some. Bulk export asks for files and a template, then RunBulkExport opens them
// one after another as hidden windows and hands them to its callbacks.
constexpr int kExportMenuItems = 10;

} // namespace

void TMain::CreateExportMenu(QMenu* parent)
{
    QAction* exportItem = parent->addAction(QStringLiteral("&Exportar..."));
    exportItem->setObjectName(QStringLiteral("Export1"));
    connect(exportItem, &QAction::triggered, this, &TMain::Export1Click);
    QAction* webItem = parent->addAction(QStringLiteral("Página estática imprimible..."));
    webItem->setObjectName(QStringLiteral("Printablestaticpage1"));
    connect(webItem, &QAction::triggered, this, [this] {
        TCWWin* w = ActiveCWWin();
        if (!w)
            return;
        RunMenuCommand(QStringLiteral("Exportar"), [this, w] {
            TGrid& g = *w->TheGrid;
            g.FixupSolutionWords(false, true);
            g.FixClueFontSizes();
            g.CheckDoneOK(false);
            // The host, the port and the environment are locals linked by pointers. They are
            // declared before the dialog and outlive it, because ExecModal holds this scope until
            // the dialog closes.
            TAppExportHost host(this);
            TAppWebExportPort port(this, &host);
            TWebStaticEnv env;
            env.openRegistry = [this] {
                return Registry();
            };
            env.templateDir = S.TemplateDir;
            env.playerDir = QDir(ExeDir).filePath(QStringLiteral("QuorlexApp"));
            env.defaultTemplate = DefaultName;
            // Passed by address, so the dialog works on the setting itself and not on a copy.
            env.htmlExtension = &S.HTMLExtension;
            env.port = &port;
            TExportWebStaticDi dialog(std::move(env), this);
            dialog.Initial(&g);
            ExecModal(dialog);
        });
    });
    CreateAppletMenu(parent);
    ExportFormatMenu = parent->addMenu(QStringLiteral("Formato de exportación"));
    ExportFormatMenu->setObjectName(QStringLiteral("Exportformat1"));
    ExportFormatMenu->menuAction()->setObjectName(QStringLiteral("Exportformat1Item"));
    for (int i = 0; i < kExportMenuItems; ++i) {
        QAction* a = ExportFormatMenu->addAction(QString());
        a->setObjectName(QStringLiteral("ExportFormatItem%1").arg(i));
        // Stays hidden until Exportformat1Click gives it an entry.
        a->setVisible(false);
        connect(a, &QAction::triggered, this, [this, a] {
            TCWWin* w = ActiveCWWin();
            if (!w)
                return;
            // Read at the click, not captured at creation: the same action can stand for another
            // entry after the next opening of the submenu.
            const QString name = a->data().toString();
            const bool group = a->property("group").toBool();
            // Declared outside the command so that it lives until the export has ended; an unnamed
            // temporary would be gone before the export began.
            const TSelectionAside aside(*w->TheGrid);
            RunMenuCommand(QStringLiteral("Exportar"), [w, name, group] {
                if (group)
                    w->ExportSettingGroup(name, QString());
                else
                    w->ExportSetting(name, QString());
            });
        });
    }
    connect(ExportFormatMenu, &QMenu::aboutToShow, this, &TMain::Exportformat1Click);
    QAction* bulk = parent->addAction(QStringLiteral("Exportar múltiples archivos..."));
    bulk->setObjectName(QStringLiteral("Bulkexportfiles1"));
    connect(bulk, &QAction::triggered, this,
            [this] { RunMenuCommand(QStringLiteral("Exportar"), [this] { Bulkexportfiles1Click(); }); });
    connect(parent, &QMenu::aboutToShow, this, [this] {
        TCWWin* w = ActiveCWWin();
        const bool enable = w && w->FillerState == TFillState::NoFill;
        // The lookup goes by object name, so these strings must match the names set above.
        if (QAction* e = findChild<QAction*>(QStringLiteral("Export1")))
            e->setEnabled(enable);
        if (QAction* e = findChild<QAction*>(QStringLiteral("Printablestaticpage1")))
            e->setEnabled(enable);
        // The folder is read only while the answer is unknown. Hidden files count, subfolders do
        // not, and one file is enough to show the submenu.
        if (ExportFormats < 0) {
            const QDir dir(S.ExportFormatDir);
            ExportFormats = dir.entryList(QDir::Files | QDir::Hidden).isEmpty() ? 0 : 1;
        }
        ExportFormatMenu->menuAction()->setVisible(ExportFormats == 1);
        ExportFormatMenu->menuAction()->setEnabled(enable);
    });
}

void TMain::Export1Click()
{
    TCWWin* w = ActiveCWWin();
    if (!w)
        return;
    RunMenuCommand(QStringLiteral("Exportar"), [w] { w->Export1Click(); });
    // The dialog may have changed the saved formats, so the cached answer is dropped and the next
    // opening of the menu reads the folder again.
    ExportFormats = -1;
}

// Gives nothing when the dialog is cancelled or returns no file, so a result holds at least one
// file.
std::optional<TMain::TBulkFiles> TMain::AskBulkFiles(const QString& title)
{
    TOpenDialogRequest r;
    r.title = title;
    r.folder = QDir::currentPath();
    r.defaultExt = QStringLiteral("qlx");
    r.fileTypes = FileTypesFromFilter(OpenDialogFilter());
    r.multiSelect = true;
    r.comboCaption = QStringLiteral("Abrir con config. desde:");
    r.comboItems = TemplateList.Names();
    const std::optional<TOpenDialogResult> answer = ExecOpenDialog(this, r);
    if (!answer || answer->files.isEmpty())
        return std::nullopt;
    TBulkFiles out;
    out.files = answer->files;
    // The combo lists TemplateList.Names(), so its index is used directly on the list. An index
    // out of range, such as -1, leaves the template name empty.
    if (answer->selectedIndex >= 0 && answer->selectedIndex < TemplateList.Count())
        out.templateName = TemplateList.Name(answer->selectedIndex);
    return out;
}

void TMain::Bulkexportfiles1Click()
{
    const std::optional<TBulkFiles> answer = AskBulkFiles(QStringLiteral("Exportar múltiples archivos"));
    if (!answer)
        return;

    TAppExportHost host(this);
    TExportDi dialog(&host, this);
    dialog.SetMultipleExport([this](const QString& start) {
        return ExecFolderDialog(this,
                                TFolderDialogRequest{QStringLiteral("Carpeta para los archivos exportados"), start});
    });
    // One dialog serves the whole run: it is shown for the first puzzle that opens, and the files
    // are then exported through it without being asked again.
    RunBulkExport(
        *answer, [&dialog](TCWWin* form) { return dialog.ShowExport(form->TheGrid) == QDialog::Accepted; },
        [&dialog](TCWWin* form, const QString& file) { dialog.ExportFile(form->TheGrid, file); });
}

// Begin runs once, on the first file that opens, and a false answer ends the run. With three files
// of which the first does not open, the second gets Begin and Each, and the third gets Each alone.
void TMain::RunBulkExport(const TBulkFiles& files, const std::function<bool(TCWWin*)>& Begin,
                          const std::function<void(TCWWin*, const QString&)>& Each)
{
    std::unique_ptr<TAbortPrintDi> progress;
    // Puts things back on every way out, an early return or an exception included. The hourglass
    // flag tells whether an override cursor is still set, so it is restored exactly once.
    struct TRestore {
        TMain& m;
        bool hourglass = false;
        ~TRestore()
        {
            m.MakeHiddenMDI = false;
            if (hourglass)
                QApplication::restoreOverrideCursor();
        }
    } restore{*this};
    // Must be set before the first opening and cleared afterwards, or puzzles opened later would
    // be made hidden as well.
    MakeHiddenMDI = true;
    bool first = true;
    for (const QString& file : files.files) {
        TCWWin* form = nullptr;
        OpenFileTem(QFileInfo(file).absoluteFilePath(), files.templateName, form);
        if (!form)
            continue;
        // Deletes the window at the end of the pass or on the early return, so the run holds one
        // of its puzzles at a time.
        std::unique_ptr<TCWWin> owned(form);
        QCoreApplication::processEvents();
        if (first) {
            first = false;
            if (!Begin(form))
                return;
            progress = std::make_unique<TAbortPrintDi>(this);
            progress->setWindowTitle(QStringLiteral("Exportar"));
            // The loop has no test for cancelling, so the button is not shown.
            progress->CancelBut->hide();
            progress->show();
            progress->move(geometry().center() - progress->rect().center());
        }
        // Progress is never null here: the first opened file either created it above or ended the
        // run.
        progress->NameTxt->setText(QFileInfo(file).fileName());
        // Lets the new file name be painted before the export keeps the event loop waiting.
        QCoreApplication::processEvents();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        restore.hourglass = true;
        Each(form, file);
        QApplication::restoreOverrideCursor();
        restore.hourglass = false;
    }
}

// Groups come first, then a separator, then formats, cut to maxItems. With a limit of 10, 3 groups
// and 8 formats make 12 entries, and the last two formats drop out; 9 groups and 2 formats have no
// separator, so one format still fits.
std::vector<TExportMenuEntry> ExportMenuEntries(QStringList groups, QStringList formats, int maxItems)
{
    groups.sort(Qt::CaseInsensitive);
    formats.sort(Qt::CaseInsensitive);
    std::vector<TExportMenuEntry> entries;
    for (const QString& g : groups)
        entries.push_back({g, true, false});
    // Nine or ten groups fill the menu: a separator would only push them out.
    if (!groups.isEmpty() && groups.size() != 9 && groups.size() != 10)
        entries.push_back({QString(), false, true});
    for (const QString& f : formats)
        entries.push_back({f, false, false});
    if (int(entries.size()) > maxItems)
        entries.resize(size_t(maxItems));
    return entries;
}

void TMain::Exportformat1Click()
{
    TAppExportHost host(this);
    TExporter exporter(&host);
    const std::vector<TExportMenuEntry> entries
        = ExportMenuEntries(exporter.GetExportGroupsList(), exporter.GetExportFormatsList(), kExportMenuItems);
    const QList<QAction*> items = ExportFormatMenu->actions();
    for (int i = 0; i < items.size(); ++i) {
        QAction* a = items[i];
        if (i < int(entries.size())) {
            const TExportMenuEntry& e = entries[size_t(i)];
            // Set both ways at each opening, since a position that was a separator last time can
            // be a format now.
            a->setSeparator(e.separator);
            a->setText(e.name);
            a->setData(e.name);
            a->setProperty("group", e.group);
            a->setVisible(true);
        } else {
            // Its old text and data stay in place, but a hidden action cannot be picked from the
            // menu.
            a->setVisible(false);
        }
    }
}

} // namespace qlx
