#pragma once
// File and folder dialogs of the small helpers. Each goes through a
// responder, so tests answer them; the default one shows Qt's dialogs.

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qlx {

struct FileDialogRequest {
    enum Kind { OpenFile, SaveFile, Folder };
    Kind kind = OpenFile;
    QWidget* owner = nullptr;
    QString title;
    QString filter; // "Name (*.ext)"
    QString defaultSuffix; // without the dot
    QString directory;
    QString fileName;
    QFileDialog::Options options;
};

// Returns the chosen path, or nothing when cancelled.
using FileDialogResponder = std::function<std::optional<QString>(const FileDialogRequest&)>;
FileDialogResponder SetFileDialogResponder(FileDialogResponder responder);

// A folder of the file system that exists; empty when cancelled.
QString BrowseFolderDlg(QWidget* owner);
// The same with a title and a preselected start folder.
QString BrowseForFolder(const QString& title, const QString& startFolder);

// An existing file of one type ("*" + ext); fileName gets the choice.
bool OpenFileDlg(QWidget* owner, const QString& title, const QString& filterName, const QString& defaultFolder,
                 QString& fileName, const QString& ext);

// Asks for a text file name (asking before replacing a file) and saves the
// strings there in UTF-8 with a byte-order mark. False when cancelled; raises
// SimpleMessageException when the file cannot be written.
bool SaveStringsAsText(const QStringList& strings, QWidget* owner, QFileDialog::Options extraOptions = {});

} // namespace qlx
