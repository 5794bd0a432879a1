#pragma once
// The dialog that asks for the four-digit code of a .puz file whose solution
// is scrambled. Opening code calls ExecUnlockPuzDialog; the program shows the
// dialog, tests answer through a responder.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace qlx {

enum class TUnlockAnswer { Cancel, Limited, Code };

struct TUnlockReply {
    TUnlockAnswer answer = TUnlockAnswer::Cancel;
    QString code; // as entered, for TUnlockAnswer::Code
};

class IUnlockPuzResponder {
public:
    virtual ~IUnlockPuzResponder() = default;
    // previousCode: what the field held when the dialog was last closed.
    virtual TUnlockReply Ask(QWidget* owner, const QString& previousCode) = 0;
};

// Installs a responder (the caller keeps it); null restores the dialog.
IUnlockPuzResponder* SetUnlockPuzResponder(IUnlockPuzResponder* responder);
TUnlockReply ExecUnlockPuzDialog(QWidget* owner, const QString& previousCode);

class TUnlockPuzDi : public QDialog {
    Q_OBJECT
public:
    explicit TUnlockPuzDi(QWidget* owner);
    // OKBtn is enabled exactly when four digits stand in the field.
    void CodeChange();
    QString CodeText() const;
    void SetCodeText(const QString& code);
    bool LimitedChosen() const { return m_limited; }

private:
    QLineEdit* m_code = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_limited = false;
};

} // namespace qlx
