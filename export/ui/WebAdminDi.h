#pragma once
// "Admin. sitio web": the links to the user's pages on the web service, and
// the account's commands: close the account (deleting its puzzles), forget
// the stored account, change the password ("Cambiar contraseña").

#include "export/WebAccount.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qlx {

class TUrlLabel;

// What the account windows need of the program.
struct TWebAdminEnv {
    // The account the main window holds; must outlive the windows.
    TWebAccountStore* store = nullptr;
    // The web service's address (its requests' paths are added to it).
    QString service;
};

class TChangePasswordDi : public QDialog {
    Q_OBJECT
public:
    explicit TChangePasswordDi(QWidget* parent = nullptr);

    QLineEdit* OldPass;
    QLineEdit* NewPass;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* Button1;
    // The account's password reset page; empty when the stored account
    // makes no link (ResetProblem then says why).
    QString ResetAddress;
    QString ResetProblem;

    // OK is offered while both passwords are given.
    void NewPassChange();
    // "Restablecer contraseña...": opens the reset page.
    void Button1Click();
};

class TWebAdminDi : public QDialog {
    Q_OBJECT
public:
    explicit TWebAdminDi(TWebAdminEnv env, QWidget* parent = nullptr);

    TUrlLabel* WebHome;
    TUrlLabel* WebAdmin;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* ChangePasswordBut;
    QPushButton* Button3;
    // Why the stored account makes no links; empty when it does.
    QString LinkProblem;

    // Close the account on the service, deleting all its puzzles.
    void Button1Click();
    // Forget the stored account.
    void Button2Click();
    void ChangePasswordButClick();

private:
    TWebAdminEnv m_env;
};

} // namespace qlx
