// The wait window of a request to the web service.

#include "export/ui/UploadWaitDi.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qlx {

TUploadWaitDi::TUploadWaitDi(QWidget* owner)
    : QDialog(owner)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("UploadWaitDi"));
    setWindowTitle(QStringLiteral("Publicación en la web"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Contactando al sitio web...."), this);
    label->setObjectName(QStringLiteral("ContactLabel"));
    layout->addWidget(label);
    CancelBut = new QPushButton(QStringLiteral("Cancelar"), this);
    CancelBut->setObjectName(QStringLiteral("CancelBut"));
    layout->addWidget(CancelBut, 0, Qt::AlignHCenter);
    // Aborted is set before the callback runs, so the flag is already true for whatever the
    // callback triggers. Outside Begin and End there is no callback, hence the test.
    connect(CancelBut, &QPushButton::clicked, this, [this] {
        Aborted = true;
        if (m_cancel)
            m_cancel();
    });
}

// Resets Aborted, so a cancel from an earlier request does not carry over, and shows the window
// without blocking.
void TUploadWaitDi::Begin(std::function<void()> cancel)
{
    m_cancel = std::move(cancel);
    Aborted = false;
    if (m_owner)
        m_owner->setEnabled(false);
    // The window itself stays usable while its owner is disabled.
    setEnabled(true);
    show();
    raise();
}

void TUploadWaitDi::End()
{
    // The callback is dropped first, so a click that comes late cannot cancel a transfer that is
    // over.
    m_cancel = nullptr;
    hide();
    if (m_owner) {
        m_owner->setEnabled(true);
        m_owner->raise();
        m_owner->activateWindow();
    }
}

// The window lives just for this one request; the rest is left to the overload that takes the
// IWebWait interface.
TWebResult RunWebRequest(QWidget* Owner, const QUrl& URL, const TWebForm* Form)
{
    TUploadWaitDi wait(Owner);
    return RunWebRequest(static_cast<IWebWait&>(wait), URL, Form);
}

} // namespace qlx
