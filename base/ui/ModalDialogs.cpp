#include "base/ui/ModalDialogs.h"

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
    return dialog.exec();
}

} // namespace qlx
