#pragma once
// "Publicación en la web": the small window shown while a request to the web
// service runs. Its owner is disabled meanwhile; "Cancelar" aborts the
// transfer.

#include "export/WebService.h"

#include <QDialog>

class QPushButton;

namespace qlx {

class TUploadWaitDi : public QDialog, public IWebWait {
    Q_OBJECT
public:
    explicit TUploadWaitDi(QWidget* owner);
    void Begin(std::function<void()> cancel) override;
    void End() override;

    QPushButton* CancelBut;
    bool Aborted = false;

private:
    QWidget* m_owner;
    std::function<void()> m_cancel;
};

// Runs one request while the wait window is shown over Owner (a GET without
// a form, else a multipart POST); see RunWebRequest in export/WebService.h.
TWebResult RunWebRequest(QWidget* Owner, const QUrl& URL, const TWebForm* Form = nullptr);

} // namespace qlx
