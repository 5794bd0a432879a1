// The main window's interactive web puzzle commands: the export of the
// active puzzle as a playable page or its upload to the web service, and
// the conversion of many puzzle files.

#include "shell/Main.h"
#include "base/ui/ModalDialogs.h"

#include "base/ui/FileDialogs.h"
#include "export/ui/AppletExportDi.h"
#include "export/ui/WebExportDialogs.h"
#include "grid/Grid.h"
#include "platform/MsgBox.h"
#include "print/ui/PrintDialogs.h"
#include "shell/CWWin.h"
#include "shell/ExportHost.h"
#include "shell/MenuCommand.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>

namespace qlx {

namespace {

// The program's windows behind the interactive export dialog.
class TAppAppletPort : public IAppletExportPort {
public:
    explicit TAppAppletPort(TCWWin* win)
        : m_win(win)
    {
    }
    void GridProperties() override
    {
        if (m_win)
            m_win->ChangeGridProperties(nullptr);
    }
    void ClueProperties(QWidget*) override
    {
        if (m_win)
            m_win->TheGrid->ChangeClueFormats(false);
    }
    void SetClipboardText(const QString& text) override { QGuiApplication::clipboard()->setText(text); }
    std::optional<QString> InputText(QWidget* owner, const QString& caption, const QString& prompt,
                                     const QString& value) override
    {
        return ExecInputQuery(owner, TInputBoxRequest{caption, prompt, value});
    }
    std::optional<QString> ChooseFolder(QWidget* owner, const QString& start) override
    {
        return ExecFolderDialog(owner,
                                TFolderDialogRequest{QStringLiteral("Carpeta para los archivos exportados"), start});
    }
    TCWWin* m_win;
};

// What the interactive export dialog reads of the program, for one puzzle
// or a bulk conversion alike.
TAppletEnv AppletEnv(TMain& main, TAppWebExportPort& webPort, TAppAppletPort& port, TWebAccountStore* account)
{
    TAppletEnv env;
    env.openRegistry = [&main] {
        return main.Registry();
    };
    env.templateDir = main.S.TemplateDir;
    env.playerDir = QDir(main.ExeDir).filePath(QStringLiteral("QuorlexApp"));
    env.defaultTemplate = main.DefaultName;
    env.htmlExtension = &main.S.HTMLExtension;
    env.webPort = &webPort;
    env.port = &port;
    env.webAdmin.store = account;
    return env;
}

} // namespace

void TMain::CreateAppletMenu(QMenu* parent)
{
    QAction* publish = parent->addAction(QStringLiteral("Publicar en la web...."));
    publish->setObjectName(QStringLiteral("Publishtotheweb"));
    connect(publish, &QAction::triggered, this, [this] { Interactivecrossword1Click(true); });
    QAction* files = parent->addAction(QStringLiteral("Exportar a archivos..."));
    files->setObjectName(QStringLiteral("Interactivecrossword1"));
    connect(files, &QAction::triggered, this, [this] { Interactivecrossword1Click(false); });
    QAction* bulk = parent->addAction(QStringLiteral("Convertir archivos a archivos de applet..."));
    bulk->setObjectName(QStringLiteral("Exportmultiplefiles1"));
    connect(bulk, &QAction::triggered, this,
            [this] { RunMenuCommand(QStringLiteral("Exportar"), [this] { Exportmultiplefiles1Click(); }); });
    connect(parent, &QMenu::aboutToShow, this, [this, files, publish] {
        TCWWin* w = ActiveCWWin();
        files->setEnabled(w && w->FillerState == TFillState::NoFill);
        publish->setEnabled(files->isEnabled());
    });
}

void TMain::WebPubButClick()
{
    if (QAction* publish = findChild<QAction*>(QStringLiteral("Publishtotheweb")))
        publish->trigger();
}

void TMain::Interactivecrossword1Click(bool upload)
{
    TCWWin* w = ActiveCWWin();
    if (!w)
        return;
    TGrid& g = *w->TheGrid;
    if (!g.IsWordSearch() && g.KeyWords.size() >= 2) {
        MsgBox(QStringLiteral("La solución del applet sólo soporta una palabra clave por rompecabezas."),
               QStringLiteral("Palabras Clave"), MB_OK | MB_ICONERROR);
        w->KeywordMenClick(nullptr);
        return;
    }
    if (g.IsWordSearch() && g.KeyWords.empty() && g.GetNumLetterSquares(true) == 0) {
        MsgBox(QStringLiteral("No existen letras en la grilla. \r\n\r\nPrimero debe crear el rompecabezas (por "
                              "ejemplo, ver menú Palabras) y luego exportarlo."),
               QStringLiteral("Exportar A Web"), MB_OK | MB_ICONERROR);
        return;
    }
    // Numbered clues left in a grid of clue squares would reach the page's
    // data beside the squares' own.
    if (g.NumClueSquares() > 0 && g.GetTotClues(true) != g.UnwrittenClues(false)) {
        MsgBox(QStringLiteral("El crucigrama no puede contener cuadrados de pista ni pistas normales, por ejemplo, "
                              "use \"Eliminar todas las pistas\" en el menú Pista para crear pistas en cuadrados"),
               QStringLiteral("Exportar"), MB_OK | MB_ICONERROR);
        return;
    }
    RunMenuCommand(QStringLiteral("Exportar"), [this, w, &g, upload] {
        // Writing the puzzle selects the words it finds without a clue; the
        // grid shows the user's selection and cursor again afterwards. A
        // check that sends the cursor to a word without a clue ends the
        // command before that, and leaves it there.
        const TGridMarks marks = g.Marks();
        g.FixupSolutionWords(false, true);
        g.FixClueFontSizes();
        g.CheckDoneOK(false);
        TAppExportHost host(this);
        TAppWebExportPort webPort(this, &host);
        TAppAppletPort port(w);
        TWebAccountStore account(S.WebUsername, S.WebPassword, S.WebDomain, [this] { return Registry(); });
        TAppletExportDi dialog(AppletEnv(*this, webPort, port, &account), this);
        dialog.SetForGrid(&g, upload);
        ExecModal(dialog);
        g.RestoreMarks(marks);
    });
}

void TMain::Exportmultiplefiles1Click()
{
    const std::optional<TBulkFiles> answer = AskBulkFiles(QStringLiteral("Convertir archivos a archivos de applet"));
    if (!answer)
        return;
    TAppExportHost host(this);
    TAppWebExportPort webPort(this, &host);
    TAppAppletPort port(nullptr);
    TAppletExportDi dialog(AppletEnv(*this, webPort, port, nullptr), this);
    dialog.SetForBulk();
    // The dialog lets go of the last puzzle however the run ends.
    struct TRelease {
        TAppletExportDi& d;
        ~TRelease() { d.SetForGrid(nullptr); }
    } release{dialog};
    // Each puzzle is the dialog's while it is exported; the first one is
    // already when the dialog was shown for it.
    const auto take = [&](TCWWin* form) {
        if (port.m_win == form)
            return;
        port.m_win = form;
        dialog.SetForGrid(form->TheGrid);
    };
    RunBulkExport(
        *answer,
        [&](TCWWin* form) {
            take(form);
            return ExecModal(dialog) == QDialog::Accepted;
        },
        [&](TCWWin* form, const QString& file) {
            take(form);
            dialog.ExportFile(file);
            dialog.SetForGrid(nullptr);
            port.m_win = nullptr;
        });
}

} // namespace qlx
