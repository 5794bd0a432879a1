#include "base/ui/ModalDialogs.h"

#include "platform/ui/MsgBoxDialog.h"

#include <QCoreApplication>
#include <QDialog>

#include <utility>

namespace qlx {

namespace {

TModalResponder& Responder()
{
    static TModalResponder responder;
    return responder;
}

} // namespace

TModalResponder SetModalResponder(TModalResponder responder)
{
    return std::exchange(Responder(), std::move(responder));
}

bool NoDisplayFor(const QString& title)
{
    if (!NoDisplay())
        return false;
    TellErrorOutput({QStringLiteral("%1: no hay pantalla para mostrar el diálogo; se da por cancelado.")
                         .arg(title.isEmpty() ? QStringLiteral("Quorlex") : title)});
    return true;
}

int ExecModal(QDialog& dialog)
{
    if (const TModalResponder& r = Responder()) {
        // The dialog's show handlers run as on exec().
        dialog.setAttribute(Qt::WA_DontShowOnScreen, true);
        dialog.show();
        // What the dialog's controls load after the current event (rich
        // text) is there before the responder reads it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        const int result = r(dialog);
        dialog.hide();
        dialog.setResult(result);
        return result;
    }
    if (NoDisplayFor(dialog.windowTitle())) {
        dialog.setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return dialog.exec();
}

} // namespace qlx
