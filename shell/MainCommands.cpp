// Macros sent to the running program (a second start, a script): the main
// window's side of the command server.

#include "shell/Main.h"

#include "base/Exceptions.h"
#include "newpuzzle/ui/StartWizDi.h"
#include "platform/MsgBox.h"
#include "platform/ui/MsgBoxDialog.h"
#include "shell/CWWin.h"
#include "shell/CommandServer.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>

namespace qlx {

namespace {

class TMainMacroWindows : public IMacroWindows {
public:
    explicit TMainMacroWindows(TMain& main)
        : m_main(main)
    {
    }
    bool WizardOpen() override
    {
        TStartWizDi* wizard = StartWizard();
        return wizard && wizard->isVisible();
    }
    void CancelWizard() override
    {
        if (TStartWizDi* wizard = StartWizard())
            wizard->CancelClick();
    }
    bool Busy() override { return m_main.FHasModal || !m_main.isEnabled() || QApplication::activeModalWidget(); }
    bool OpenFile(const QString& fileName, const QString& templateName) override
    {
        TCWWin* form = nullptr;
        try {
            m_main.OpenFileTem(fileName, templateName, form);
        } catch (const EAbort&) {
            form = nullptr;
        } catch (const std::exception& e) {
            // The opening's own message first, then the macro's.
            MsgBox(ExceptionText(e), QStringLiteral("Error"), MB_OK | MB_ICONERROR);
            form = nullptr;
        }
        if (!form) {
            m_main.ShowOpenErrorOf(fileName);
            return false;
        }
        return true;
    }
    bool HasPuzzle() override { return m_main.ActiveCWWin() != nullptr; }
    void ClosePuzzle() override { m_main.ActiveCWWin()->close(); }
    bool PrintPuzzle() override
    {
        TCWWin* w = m_main.ActiveCWWin();
        return w && w->Print1Click();
    }
    void ExportDialog() override { m_main.Export1Click(); }
    void ExportSetting(const QString& setting, const QString& fileName) override
    {
        m_main.ActiveCWWin()->ExportSetting(setting, fileName);
    }
    void ExportGroup(const QString& group, const QString& fileName) override
    {
        m_main.ActiveCWWin()->ExportSettingGroup(group, fileName);
    }
    void CopyItem(int tag) override
    {
        // Only an item the copy menu offers for this puzzle.
        if (!m_main.CopyMenu)
            return;
        m_main.Copytoclipboard1Click();
        for (QAction* a : m_main.CopyMenu->actions()) {
            if (!a->isSeparator() && a->data().isValid() && a->data().toInt() == tag && a->isVisible()) {
                a->trigger();
                return;
            }
        }
    }
    void Quit() override { m_main.close(); }

private:
    TMain& m_main;
};

} // namespace

TMacroResult TMain::ExecuteMacroLines(const QStringList& lines, QStringList* told)
{
    TMainMacroWindows windows(*this);
    return ExecuteMacro(lines, windows, told);
}

TMacroResult TMain::ExecuteCommandRequest(const TCommandRequest& request, QStringList* told)
{
    // A start with "-E" and no macro asks for the program: it comes forward.
    if (request.macroLines.isEmpty() && request.openFiles.isEmpty()) {
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
        if (told)
            *told << QStringLiteral("No se indicó ninguna macro: Quorlex ya está abierto y no hizo nada.");
        return TMacroResult::Ran;
    }
    // Without a screen, what the run says on this program's error output
    // (a box's message, a dialog not shown) is the sender's to read too.
    QStringList said;
    TMacroResult result = TMacroResult::Failed;
    {
        TErrorOutputCopy copy(said);
        TMainMacroWindows windows(*this);
        result = ExecuteRequest(request, windows, &said);
    }
    if (told)
        *told << said;
    return result;
}

bool TMain::StartCommandServer(const QString& name)
{
    if (!m_commandServer)
        m_commandServer = new TCommandServer(TCommandServer::TRun([this](const TCommandRequest& r, QStringList& told) {
                                                 return ExecuteCommandRequest(r, &told);
                                             }),
                                             this);
    return m_commandServer->Listen(name);
}

void TMain::StopCommandServer()
{
    if (m_commandServer)
        m_commandServer->Close();
}

void TMain::ShowOpenErrorOf(const QString& fileName)
{
    ShowOpenError(fileName);
}

} // namespace qlx
