/*
 * Asks for a code and turns the way the dialog was closed into one of three answers. An installed
 * responder takes the question over completely, and no dialog is then built. Otherwise the dialog
 * opens with the previous code filled in, and its OK button follows the field's content through
 * CodeChange. The code is handed back as typed; whether it fits the file is left to the caller.
 */
#include "formats/ui/UnlockPuzDi.h"
#include "base/ui/ModalDialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qlx {

namespace {

IUnlockPuzResponder*& Responder()
{
    // One pointer for the whole program, null at the start. Returning it by reference lets the
    // setter write what the dialog call reads.
    static IUnlockPuzResponder* responder = nullptr;
    return responder;
}

} // namespace

IUnlockPuzResponder* SetUnlockPuzResponder(IUnlockPuzResponder* responder)
{
    // The caller gets the former responder back and can reinstall it when done. Nothing is deleted
    // here, so a responder must outlive its installation.
    IUnlockPuzResponder* previous = Responder();
    Responder() = responder;
    return previous;
}

TUnlockReply ExecUnlockPuzDialog(QWidget* owner, const QString& previousCode)
{
    if (Responder())
        return Responder()->Ask(owner, previousCode);
    TUnlockPuzDi di(owner);
    di.SetCodeText(previousCode);
    const int result = ExecModal(di);
    // This test has to precede the one on result: the limited button also closes through reject,
    // so by result alone it would pass for a cancel.
    if (di.LimitedChosen())
        return {TUnlockAnswer::Limited, QString()};
    if (result == QDialog::Accepted)
        return {TUnlockAnswer::Code, di.CodeText()};
    return {TUnlockAnswer::Cancel, QString()};
}

TUnlockPuzDi::TUnlockPuzDi(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("UnlockPuzDi"));
    setWindowTitle(QStringLiteral("Desbloquear archivo .puz"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("La solución del rompecabezas está desordenada. Introduzca el código si "
                                           "desea desbloquearla."),
                            this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Código de 4 dígitos:"), this));
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("Code"));
    // Four required digits, blanks shown as "_".
    m_code->setInputMask(QStringLiteral("9999;_"));
    m_code->setMaxLength(4);
    row->addWidget(m_code);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("Button1"));
    auto* limited = new QPushButton(QStringLiteral("Apertura limitada"), this);
    limited->setObjectName(QStringLiteral("Button2"));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    m_ok->setDefault(true);
    // Starts disabled because the field is empty; only CodeChange enables it.
    m_ok->setEnabled(false);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(limited);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(limited, &QPushButton::clicked, this, [this] {
        // The flag is set before reject closes the dialog, and it is all that separates this
        // button from "Cancelar".
        m_limited = true;
        reject();
    });
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_code, &QLineEdit::textChanged, this, &TUnlockPuzDi::CodeChange);
    m_code->setFocus();
    m_code->setCursorPosition(0);
}

void TUnlockPuzDi::CodeChange()
{
    // Trailing blanks of the mask do not count as digits: "12__" shrinks to "12", so OK stays off,
    // while "1234" turns it on.
    QString code = m_code->text();
    while (code.endsWith(QLatin1Char(' ')) || code.endsWith(QLatin1Char('_')))
        code.chop(1);
    m_ok->setEnabled(code.size() == 4);
}

QString TUnlockPuzDi::CodeText() const
{
    return m_code->text();
}

void TUnlockPuzDi::SetCodeText(const QString& code)
{
    m_code->setText(code);
    // setText emits textChanged only when the text really changes, so the button is also brought
    // up to date directly.
    CodeChange();
}

} // namespace qlx
