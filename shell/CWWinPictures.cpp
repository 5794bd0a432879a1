// The puzzle window's commands for pictures placed on cells.

#include "shell/CWWin.h"

#include "base/Exceptions.h"
#include "grid/Grid.h"
#include "platform/MsgBox.h"
#include "base/ui/FileDialogs.h"

#include <QAction>

namespace qlx {

namespace {
// Puts a picture on the grid, either from a file picked in an open dialog or with an empty file
// name. Both commands end in PastePictureFile, which does nothing without a grid or while a fill
// runs. The caption is shared by the dialog and each message box here.
const QString kInsertCaption = QStringLiteral("Insertar imagen");
} // namespace

void TCWWin::PastePictureFile(const QString& fileName)
{
    if (!TheGrid || FillerState != TFillState::NoFill)
        return;
    // EAbort has its own empty handler ahead of the general one, so an aborted paste ends silently
    // while other standard exceptions are shown to the user.
    try {
        TheGrid->PasteImage(fileName);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        MsgBox(ExceptionText(e), kInsertCaption, MB_OK | MB_ICONERROR);
    }
}

void TCWWin::PasteImage1Click(QAction*)
{
    PastePictureFile(QString());
}

void TCWWin::Insertimagefromfile1Click(QAction*)
{
    TOpenDialogRequest request;
    request.title = kInsertCaption;
    request.defaultExt = QStringLiteral("png");
    request.fileTypes = FileTypesFromFilter(
        QStringLiteral("Cualquier archivo de imagen|*.wmf;*.emf;*.bmp;*.gif;*.png;*.jpg;*.jpeg;*.webp;*.svg|"
                       "Imagen|*.wmf;*.emf;*.svg|Mapa de bits|*.bmp"));
    const std::optional<TOpenDialogResult> chosen = ExecOpenDialog(this, request);
    if (!chosen || chosen->files.isEmpty())
        return;
    const QString name = chosen->files.first();
    const QString upper = name.toUpper();
    const qsizetype at = upper.indexOf(QStringLiteral("ICO"));
    if (at >= 0 && at + 1 >= upper.size() - 4) {
        MsgBox(QStringLiteral("No puede insertar archivos de iconos"), kInsertCaption, MB_ICONERROR);
        return;
    }
    PastePictureFile(name);
}

} // namespace qlx
