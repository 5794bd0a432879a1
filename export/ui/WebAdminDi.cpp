// The web account's windows. The rules (links, addresses, replies) are the
// plain functions of export/WebAccount; the requests go through the wait
// window's RunWebRequest, and every reply is shown as plain text.

#include "export/ui/WebAdminDi.h"
#include "base/ui/ModalDialogs.h"

#include "base/Exceptions.h"
#include "base/OSProcs.h"
#include "base/ui/Controls.h"
#include "export/WebService.h"
#include "export/ui/UploadWaitDi.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qlx {

namespace {

// The first caption heads messages about the account itself, the second the failures to get an
// answer from the site.
const QString kAccountCaption = QStringLiteral("Exportar A Web");
const QString kConnectCaption = QStringLiteral("Exportar");
const QString kNoConnection
    = QStringLiteral("No se pudo conectar al sitio web. Asegúrese de estar en línea e inténtelo nuevamente.");

// The hourglass for the time of a request, however it ends.
class TAccountHourglass {
public:
    TAccountHourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TAccountHourglass() { QApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. A copy would
    // restore a second time.
    TAccountHourglass(const TAccountHourglass&) = delete;
    TAccountHourglass& operator=(const TAccountHourglass&) = delete;
};

// A write to the user's settings that failed is reported; the change in the
// program stays.
void WriteAccount(QWidget* owner, const std::function<void()>& write)
{
    // The write runs at once, inside this call, so callers may capture their locals by reference.
    try {
        write();
    } catch (const std::exception& e) {
        MsgBoxWnd(owner, ExceptionText(e), kAccountCaption, MB_OK | MB_ICONERROR);
    }
}

// Buttons in a dialog are auto-default unless told otherwise, and Enter would then press whichever
// of them has the focus. Switched off here, Enter goes to the button that the caller makes the
// default.
QPushButton* AccountButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// ---- TChangePasswordDi -------------------------------------------------------

TChangePasswordDi::TChangePasswordDi(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ChangePasswordDi"));
    setWindowTitle(QStringLiteral("Cambiar contraseña"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    auto edit = [this, form](const char* name, const QString& caption, int row) {
        auto* label = new QLabel(caption, this);
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setEchoMode(QLineEdit::Password);
        label->setBuddy(e);
        form->addWidget(label, row, 0);
        form->addWidget(e, row, 1);
        return e;
    };
    OldPass = edit("OldPass", QStringLiteral("Contraseña actual"), 0);
    NewPass = edit("NewPass", QStringLiteral("Nueva contraseña"), 1);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    Button1 = AccountButton(this, "Button1", QStringLiteral("Restablecer contraseña..."));
    OKBtn = AccountButton(this, "OKBtn", QStringLiteral("OK"));
    OKBtn->setDefault(true);
    // Both fields start empty, so OK starts disabled; the textChanged connections below enable it,
    // also when the caller fills in a field from code.
    OKBtn->setEnabled(false);
    CancelBtn = AccountButton(this, "CancelBtn", QStringLiteral("Cancelar"));
    buttons->addWidget(Button1);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(NewPass, &QLineEdit::textChanged, this, &TChangePasswordDi::NewPassChange);
    // Emptying the current password afterwards withdraws OK as well.
    connect(OldPass, &QLineEdit::textChanged, this, &TChangePasswordDi::NewPassChange);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button1, &QPushButton::clicked, this, &TChangePasswordDi::Button1Click);
}

// A password made only of blanks counts as not given. The trimming serves this test alone and
// leaves the fields as typed.
void TChangePasswordDi::NewPassChange()
{
    OKBtn->setEnabled(!OldPass->text().trimmed().isEmpty() && !NewPass->text().trimmed().isEmpty());
}

// Only reads ResetAddress and ResetProblem, so whoever creates the dialog must set one of them
// before showing it, as ChangePasswordButClick does.
void TChangePasswordDi::Button1Click()
{
    if (ResetAddress.isEmpty()) {
        MsgBoxWnd(this, ResetProblem, kAccountCaption, MB_OK | MB_ICONERROR);
        return;
    }
    OpenURL(ResetAddress, true);
}

// ---- TWebAdminDi -------------------------------------------------------------

TWebAdminDi::TWebAdminDi(TWebAdminEnv env, QWidget* parent)
    : QDialog(parent)
    , m_env(std::move(env))
{
    setObjectName(QStringLiteral("WebAdminDi"));
    setWindowTitle(QStringLiteral("Admin. sitio web"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Haga clic en el enlace de abajo para ir a esa sección del sitio web"), this));
    auto link = [this, layout](const char* name, const QString& caption) {
        layout->addSpacing(6);
        layout->addWidget(new QLabel(caption, this));
        auto* l = new TUrlLabel(this);
        l->setObjectName(QLatin1String(name));
        // The text is built from account data, so it is shown literally and not interpreted as
        // markup.
        l->setTextFormat(Qt::PlainText);
        layout->addWidget(l);
        return l;
    };
    WebHome = link("WebHome", QStringLiteral("Página de inicio pública del sitio web:"));
    WebAdmin = link("WebAdmin", QStringLiteral("Administración de sitio web:"));
    // Without a store an empty account is passed on, so WebAccountLinks still decides. When it
    // returns no links, both labels stay without text and address, and LinkProblem is there to
    // receive the reason.
    const TWebAccount account = m_env.store ? m_env.store->Account() : TWebAccount{};
    if (const std::optional<TWebAccountLinks> links = WebAccountLinks(account, &LinkProblem)) {
        WebHome->setText(links->Home);
        WebHome->SetURL(links->Home);
        // The administration link has separate texts for what is shown and what is opened, unlike
        // the home link, which uses one address for both.
        WebAdmin->setText(links->AdminShown);
        WebAdmin->SetURL(links->AdminOpened);
    }
    layout->addSpacing(8);
    Button1 = AccountButton(this, "Button1", QStringLiteral("Cerrar cuenta, borrando todos los rompecabezas"));
    Button2 = AccountButton(this, "Button2", QStringLiteral("Olvidar nombre de usuario y contraseña"));
    ChangePasswordBut = AccountButton(this, "ChangePasswordBut", QStringLiteral("Cambiar contraseña..."));
    Button3 = AccountButton(this, "Button3", QStringLiteral("Cerrar"));
    Button3->setDefault(true);
    layout->addWidget(Button1);
    layout->addWidget(Button2);
    layout->addWidget(ChangePasswordBut);
    auto* close = new QHBoxLayout;
    close->addStretch(1);
    close->addWidget(Button3);
    layout->addLayout(close);
    connect(Button1, &QPushButton::clicked, this, &TWebAdminDi::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TWebAdminDi::Button2Click);
    connect(ChangePasswordBut, &QPushButton::clicked, this, &TWebAdminDi::ChangePasswordButClick);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
}

// Closes the account on the service first and forgets it locally only after a reply that reads as
// Deleted. On each other path the stored account is left as it was and the window stays open, so
// the user can try again.
void TWebAdminDi::Button1Click()
{
    // MB_DEFBUTTON2 puts the default on Cancel, so a hasty Enter deletes nothing. Whatever is
    // answered other than OK ends the command.
    if (MsgBoxWnd(this,
                  QStringLiteral("¿Está seguro desea cerrar su cuenta, eliminando todos los rompecabezas y los datos "
                                 "enviados?"),
                  kAccountCaption, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2)
        != IDOK)
        return;
    if (!m_env.store)
        return;
    const TWebAccount account = m_env.store->Account();
    TWebResult result;
    {
        // The inner block ends the hourglass before a message box appears; without it the wait
        // cursor would stay over the message.
        TAccountHourglass hourglass;
        result = RunWebRequest(this, DeleteAccountURL(m_env.service, account.Username, m_env.store->PlainPassword()));
    }
    // A request that succeeded but brought a blank reply says nothing about the account, so it is
    // reported like a failed connection.
    if (!result.Ok || result.Reply.trimmed().isEmpty()) {
        MsgBoxWnd(this, kNoConnection, kConnectCaption, MB_OK | MB_ICONERROR);
        return;
    }
    const TDeleteReply reply = ReadDeleteReply(result.Reply);
    switch (reply.Kind) {
    case TDeleteReplyKind::Deleted:
        // If the local write fails, WriteAccount reports it and returns, and the success message
        // still follows, because the service has already deleted the account.
        WriteAccount(this, [this] { m_env.store->Forget(); });
        MsgBoxWnd(this, QStringLiteral("Cuenta eliminada"), kAccountCaption, MB_OK | MB_ICONINFORMATION);
        // The links and commands of this window belong to an account that is gone, so it closes.
        accept();
        return;
    case TDeleteReplyKind::Refused:
        MsgBoxWnd(this, WebReplyForDisplay(reply.Message), kAccountCaption, MB_OK | MB_ICONERROR);
        return;
    case TDeleteReplyKind::Unclear:
        // Neither done nor refused: nothing says the account is gone, so it
        // stays stored and the window stays open.
        MsgBoxWnd(this,
                  QStringLiteral("El sitio web no confirmó el cierre de la cuenta.\r\r")
                      + WebReplyForDisplay(result.Reply.trimmed()),
                  kAccountCaption, MB_OK | MB_ICONERROR);
        return;
    }
}

// Purely local: no request is sent, so the account on the service stays as it is. Without a store
// the confirmed command simply closes the window.
void TWebAdminDi::Button2Click()
{
    if (MsgBoxWnd(this, QStringLiteral("¿Está seguro que desea borrar su nombre de usuario y contraseña?"),
                  kAccountCaption, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2)
        != IDOK)
        return;
    if (m_env.store)
        WriteAccount(this, [this] { m_env.store->Forget(); });
    accept();
}

// Runs in stages, each of which can end the command: the dialog, the length check, the request,
// and the reading of the reply. The stored password changes only in the last one.
void TWebAdminDi::ChangePasswordButClick()
{
    if (!m_env.store)
        return;
    const TWebAccount account = m_env.store->Account();
    TChangePasswordDi dialog(this);
    // With a stored password the first field is prefilled and the focus goes to the one still to
    // be typed. OK stays disabled, since the new password is empty.
    if (!account.Password.isEmpty()) {
        dialog.OldPass->setText(m_env.store->PlainPassword());
        dialog.NewPass->setFocus();
    }
    // Fills one of the two members that the dialog's reset button reads, so it has to happen
    // before the dialog runs.
    if (const std::optional<QString> reset = WebPasswordResetLink(account, &dialog.ResetProblem))
        dialog.ResetAddress = *reset;
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    // Trimmed before it is measured, so "  abcd " counts as four characters. The same trimmed text
    // is later sent and stored, which keeps the service and the store in agreement.
    const QString newPassword = dialog.NewPass->text().trimmed();
    if (newPassword.size() < kMinWebPasswordLength) {
        // The number in this text is written out, so it has to be changed together with
        // kMinWebPasswordLength.
        MsgBoxWnd(this, QStringLiteral("La contraseña debe tener un mínimo de 5 caracteres"), kAccountCaption,
                  MB_OK | MB_ICONERROR);
        // The dialog is already closed at this point, so the user has to start the command again.
        return;
    }
    TWebForm form;
    // The old password goes out exactly as it stands in the field, blanks included; only the new
    // one was trimmed.
    for (const auto& [name, value] : ChangePasswordFields(account.Username, dialog.OldPass->text(), newPassword))
        form.AddText(name, value);
    TWebResult result;
    {
        TAccountHourglass hourglass;
        result = RunWebRequest(this, ChangePasswordURL(m_env.service), &form);
    }
    if (!result.Ok || result.Reply.trimmed().isEmpty()) {
        MsgBoxWnd(this, kNoConnection, kConnectCaption, MB_OK | MB_ICONERROR);
        return;
    }
    // The store is updated only after the service has accepted the change; doing it earlier would
    // leave a stored password that the service does not know if the request failed.
    if (WebReplyOk(result.Reply)) {
        WriteAccount(this, [this, &newPassword] { m_env.store->SetPlainPassword(newPassword); });
        MsgBoxWnd(this, QStringLiteral("Contraseña cambiada"), kAccountCaption, MB_OK | MB_ICONINFORMATION);
    } else {
        // Each non-blank reply that is not an OK ends here with this one fixed message; the
        // service's own text is not shown.
        MsgBoxWnd(this, QStringLiteral("Nombre de usuario o contraseña no válidos"), kAccountCaption,
                  MB_OK | MB_ICONERROR);
    }
}

} // namespace qlx
