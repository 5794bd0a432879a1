/*
 * Answers the export code's questions from the main window's settings and the puzzle windows.
 * Settings are read and stored through m_main, which may be null; the getters then give neutral
 * values. Work on a particular grid first looks up the window showing it with GetGridWindow, and
 * what happens without one depends on the call: writing XML throws, while changing properties does
 * nothing.
 */
#include "shell/ExportHost.h"

#include "base/Exceptions.h"
#include "shell/CWWin.h"
#include "base/ui/FileDialogs.h"
#include "shell/Main.h"

#include <QApplication>
#include <QDir>

namespace qlx {

QString TAppExportHost::AskSaveFileName(const QString& filter, const QString& defaultExt, const QString& folder,
                                        const QString& proposedName)
{
    TSaveDialogRequest request;
    request.title = QStringLiteral("Exportar");
    request.folder = folder;
    request.fileName = proposedName;
    request.defaultExt = defaultExt;
    request.fileTypes = FileTypesFromFilter(filter);
    const std::optional<QString> chosen = ExecSaveDialog(QApplication::activeWindow(), request);
    // An empty string tells the caller that the dialog was cancelled.
    return chosen ? *chosen : QString();
}

QString TAppExportHost::ExportFolder() const
{
    return m_main ? m_main->ReadRegString(QStringLiteral("Export Folder")) : QString();
}

void TAppExportHost::SetExportFolder(const QString& folder)
{
    if (m_main)
        m_main->SaveRegString(QStringLiteral("Export Folder"), folder);
}

int TAppExportHost::LastPictureFormat() const
{
    return m_main ? m_main->ReadRegInt(QStringLiteral("Export Picture Format"), -1) : -1;
}

void TAppExportHost::SetLastPictureFormat(int format)
{
    // -1 stands for no stored format, so passing -1 when nothing is stored writes nothing.
    if (m_main && format != LastPictureFormat())
        m_main->SaveRegInt(QStringLiteral("Export Picture Format"), format);
}

bool TAppExportHost::ExportSameFolder() const
{
    return m_main && m_main->S.ExportSameFolder != 0;
}

bool TAppExportHost::HideObsolete() const
{
    return m_main && m_main->S.HideObsolete;
}

QString TAppExportHost::ExportFormatDir() const
{
    if (!m_main)
        return {};
    QString dir = QDir::fromNativeSeparators(m_main->S.ExportFormatDir);
    // "a/b" becomes "a/b/", so callers can append a file name. An empty setting stays empty, as a
    // lone slash would mean the root folder.
    if (!dir.isEmpty() && !dir.endsWith(u'/'))
        dir += u'/';
    QDir().mkpath(dir);
    return dir;
}

QString TAppExportHost::DefaultSettingName() const
{
    return m_main && !m_main->DefaultName.isEmpty() ? m_main->DefaultName : QStringLiteral("Default");
}

void TAppExportHost::SaveXML(TGrid& grid, QIODevice& device, bool excludeSolution, bool excludeCitation)
{
    // The XML is written by the puzzle's window, so a grid without one cannot be exported this way
    // and raises EExportError.
    TCWWin* win = GetGridWindow(&grid);
    if (!win)
        throw EExportError(
            QStringLiteral("No puede escribir en el archivo - puede que esté abierto en otro programa."));
    win->SaveXML(&device, false, excludeSolution, excludeCitation, 1);
}

IPrintHost* TAppExportHost::PrintHost()
{
    return m_main ? m_main->PrintHost() : nullptr;
}

bool TAppExportHost::HasGridProperties(const TGrid& grid) const
{
    return GetGridWindow(&grid) != nullptr;
}

void TAppExportHost::ChangeGridProperties(TGrid& grid)
{
    if (TCWWin* w = GetGridWindow(&grid))
        w->ChangeGridProperties(nullptr);
}

bool TAppExportHost::HasWordProcessor() const
{
    return m_main && m_main->HasMSWord();
}

void TAppExportHost::OpenWorksheet(TGrid& grid)
{
    if (TCWWin* w = GetGridWindow(&grid))
        m_main->OpenWorksheet(w, true);
}

} // namespace qlx
