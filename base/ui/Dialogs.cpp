/*
 * Asks the user for files and folders and saves a list of strings as text. Each public dialog
 * function fills a request and passes it to Ask, which hands it to the installed responder or, if
 * there is none, to Qt's dialog. The answer is then checked by the calling function, so a
 * responder's reply meets the same tests as a user's choice.
 */
#include "base/ui/Dialogs.h"

#include "base/GeneralProcs.h"
#include "base/ui/ModalDialogs.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace qlx {

namespace {

// Guards g_responder, which may be set and read from different threads.
QMutex g_lock;
FileDialogResponder g_responder;

std::optional<QString> ShowQtDialog(const FileDialogRequest& r)
{
    QFileDialog dlg(r.owner, r.title, r.directory, r.filter);
    // setOptions replaces the whole set of options, so it has to come before ShowDirsOnly is added
    // for folders.
    dlg.setOptions(r.options);
    switch (r.kind) {
    case FileDialogRequest::OpenFile:
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogRequest::SaveFile:
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        break;
    case FileDialogRequest::Folder:
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    if (!r.defaultSuffix.isEmpty())
        dlg.setDefaultSuffix(r.defaultSuffix);
    if (!r.fileName.isEmpty())
        dlg.selectFile(r.fileName);
    // The display check comes first, so exec is not reached when it says no; the caller sees the
    // same empty result as for a cancelled dialog.
    if (NoDisplayFor(dlg.windowTitle()) || dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return dlg.selectedFiles().first();
}

std::optional<QString> Ask(const FileDialogRequest& r)
{
    // The responder is copied under the lock and called after it is released. A dialog can stay
    // open for long, and a responder that itself calls SetFileDialogResponder would otherwise
    // deadlock.
    FileDialogResponder responder;
    {
        QMutexLocker lock(&g_lock);
        responder = g_responder;
    }
    return responder ? responder(r) : ShowQtDialog(r);
}

} // namespace

// Returns the previous responder so that a caller can put it back later. An empty function brings
// Qt's dialogs back.
FileDialogResponder SetFileDialogResponder(FileDialogResponder responder)
{
    QMutexLocker lock(&g_lock);
    FileDialogResponder old = std::move(g_responder);
    g_responder = std::move(responder);
    return old;
}

QString BrowseForFolder(const QString& title, const QString& startFolder)
{
    FileDialogRequest r;
    r.kind = FileDialogRequest::Folder;
    r.title = title;
    r.directory = startFolder;
    const std::optional<QString> chosen = Ask(r);
    // A path that is not an existing folder counts as a cancelled dialog.
    if (!chosen || !QFileInfo(*chosen).isDir())
        return {};
    return *chosen;
}

QString BrowseFolderDlg(QWidget* owner)
{
    FileDialogRequest r;
    r.kind = FileDialogRequest::Folder;
    r.owner = owner;
    const std::optional<QString> chosen = Ask(r);
    if (!chosen || !QFileInfo(*chosen).isDir())
        return {};
    return *chosen;
}

// fileName is both the preselected name and the result, and is left unchanged when the function
// returns false.
bool OpenFileDlg(QWidget* owner, const QString& title, const QString& filterName, const QString& defaultFolder,
                 QString& fileName, const QString& ext)
{
    FileDialogRequest r;
    r.kind = FileDialogRequest::OpenFile;
    r.owner = owner;
    r.title = title;
    // The suffix loses its dot while the filter keeps it: ".txt" gives "txt" and "(*.txt)".
    const QString suffix = ext.startsWith(u'.') ? ext.mid(1) : ext;
    r.filter = QStringLiteral("%1 (*%2)").arg(filterName, ext);
    r.defaultSuffix = suffix;
    r.directory = defaultFolder;
    r.fileName = fileName;
    const std::optional<QString> chosen = Ask(r);
    if (!chosen || !QFileInfo(*chosen).isFile())
        return false;
    fileName = *chosen;
    return true;
}

bool SaveStringsAsText(const QStringList& strings, QWidget* owner, QFileDialog::Options extraOptions)
{
    FileDialogRequest r;
    r.kind = FileDialogRequest::SaveFile;
    r.owner = owner;
    r.filter = QStringLiteral("Archivo de texto (*.txt)");
    r.defaultSuffix = QStringLiteral("txt");
    r.options = extraOptions;
    std::optional<QString> chosen = Ask(r);
    if (!chosen || chosen->isEmpty())
        return false;
    QString name = *chosen;
    // "notes" becomes "notes.txt", while "notes.log" keeps its own suffix.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".txt");
    QString text;
    // Each string gets a line feed, the last one too; an empty list yields empty text.
    for (const QString& s : strings)
        text += s + u'\n';
    SaveTextFile(name, text, TEncoding::Utf8());
    return true;
}

} // namespace qlx
