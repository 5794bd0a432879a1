/*
 * Supplies the progress dialog shown during an outside program's run: the installed factory makes
 * one window per wait, and destroying the returned object removes it. The cancel button only calls
 * the function passed in.
 */
#include "platform/ui/OutsideWaitWindow.h"

#include "platform/OutsideProgram.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>

namespace qlx {

namespace {

class TOutsideWaitWindow : public IOutsideWait {
public:
    TOutsideWaitWindow(const QString& text, std::function<void()> cancel)
        : m_dialog(text, QString(), 0, 0, QApplication::activeWindow())
    {
        m_dialog.setObjectName(QStringLiteral("OutsideWaitDialog"));
        m_dialog.setWindowTitle(QStringLiteral("Quorlex"));
        // Other windows take no input meanwhile: the command that waits is
        // not started twice.
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.setAutoClose(false);
        // The range is 0 to 0, a busy bar without an end, so setValue(0) already stands at the
        // maximum; with auto reset on it would reset the dialog.
        m_dialog.setAutoReset(false);
        auto* button = new QPushButton(QStringLiteral("Cancelar"), &m_dialog);
        button->setObjectName(QStringLiteral("CancelBtn"));
        m_dialog.setCancelButton(button);
        // A program that ends at once shows no window.
        m_dialog.setMinimumDuration(400);
        m_dialog.setValue(0);
        QObject::connect(&m_dialog, &QProgressDialog::canceled, &m_dialog, std::move(cancel));
    }

private:
    QProgressDialog m_dialog;
};

} // namespace

void InstallOutsideWaitWindow()
{
    SetOutsideWaitDisplay([](const QString& text, std::function<void()> cancel) -> std::unique_ptr<IOutsideWait> {
        return std::make_unique<TOutsideWaitWindow>(text, std::move(cancel));
    });
}

} // namespace qlx
