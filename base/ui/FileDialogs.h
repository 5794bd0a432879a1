#pragma once
// The file dialogs of the puzzle commands and the template-name dialog. Each
// call goes through an installed responder: the program shows Qt's dialogs
// (the open dialog non-native, because it carries the template box), tests
// answer from a script. A cancelled dialog gives no value.

#include "base/GeneralProcs.h"

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace qlx {

// One file type of a dialog: a display name and its masks ("*.qlx").
struct TFileType {
    QString name;
    QStringList masks;
};
// A filter text of names and masks separated by "|" ("Quorlex|*.qlx|...");
// a mask field may hold several masks separated by ";". A last unpaired part
// is ignored.
QList<TFileType> FileTypesFromFilter(const QString& filter);

struct TOpenDialogRequest {
    QString title;
    QString folder; // starting folder
    QString defaultExt; // without "."
    QList<TFileType> fileTypes;
    bool multiSelect = false;
    // The extra box: its label and entries, and the entry chosen at start.
    QString comboCaption;
    QStringList comboItems;
    int comboIndex = -1;
};

struct TOpenDialogResult {
    QStringList files; // absolute names, in the order chosen
    int selectedIndex = -1; // entry of the extra box, -1 when none
};

struct TSaveDialogRequest {
    QString title;
    QString folder;
    QString fileName; // suggested name, without folder
    QString defaultExt;
    QList<TFileType> fileTypes;
};

// The template dialog: a name typed or chosen from the template names and,
// when shown, the two clearing choices of "save as template".
struct TTemplateDialogRequest {
    QString caption;
    QStringList names;
    bool showChecks = true;
    bool clearAllEnabled = true;
    bool listOnly = false; // the name must be one of names
};

struct TTemplateDialogResult {
    QString name;
    bool clearAll = false;
    bool clearMeta = false;
};

// A one-line input box: caption, prompt and the text it starts with.
struct TInputBoxRequest {
    QString caption;
    QString prompt;
    QString value;
};

// A folder picker: title and the folder it starts in.
struct TFolderDialogRequest {
    QString title;
    QString folder;
};

class IFileDialogResponder {
public:
    virtual ~IFileDialogResponder() = default;
    virtual std::optional<TOpenDialogResult> Open(QWidget* parent, const TOpenDialogRequest& request) = 0;
    virtual std::optional<QString> Save(QWidget* parent, const TSaveDialogRequest& request) = 0;
    virtual std::optional<TTemplateDialogResult> Template(QWidget* parent, const TTemplateDialogRequest& request) = 0;
    // The input box's answer; none: cancelled.
    virtual std::optional<QString> InputBox(QWidget* /*parent*/, const TInputBoxRequest& /*request*/)
    {
        return std::nullopt;
    }
    // The chosen folder; none: cancelled.
    virtual std::optional<QString> Folder(QWidget* /*parent*/, const TFolderDialogRequest& /*request*/)
    {
        return std::nullopt;
    }
};

// Installs a responder (the caller keeps it) and returns the previous one;
// null restores the real dialogs.
IFileDialogResponder* SetFileDialogResponder(IFileDialogResponder* responder);

std::optional<TOpenDialogResult> ExecOpenDialog(QWidget* parent, const TOpenDialogRequest& request);

// The text-file open dialog: the encoding box ("Codificación:") with the
// entries of TextFileEncodings, default extension "txt".
QStringList TextFileEncodings();
TOpenDialogRequest TextFileOpenRequest(const QString& title);
// The encoding of an entry of the encoding box; none for no or an unknown
// entry (the caller then goes by the byte-order mark).
std::optional<TEncoding> CustomEncoding(const QString& entry);
std::optional<TEncoding> CustomEncoding(const TOpenDialogResult& result);
std::optional<QString> ExecSaveDialog(QWidget* parent, const TSaveDialogRequest& request);
std::optional<TTemplateDialogResult> ExecTemplateDialog(QWidget* parent, const TTemplateDialogRequest& request);
std::optional<QString> ExecFolderDialog(QWidget* parent, const TFolderDialogRequest& request);
// The typed text; a cancelled box gives the text it started with.
QString ExecInputBox(QWidget* parent, const TInputBoxRequest& request);
// The typed text; none when the box was cancelled.
std::optional<QString> ExecInputQuery(QWidget* parent, const TInputBoxRequest& request);

} // namespace qlx
