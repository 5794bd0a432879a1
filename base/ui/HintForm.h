#pragma once
// The window of the one-time hints: the text, OK (and Cancel when the hint
// asks for a decision) and "&No me muestre nuevamente".

#include "base/Hints.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace qlx {

class THintForm : public QDialog {
    Q_OBJECT
public:
    explicit THintForm(const HintRequest& request, QWidget* parent = nullptr);

    QPushButton* OK;
    QPushButton* Button2; // "&No me muestre nuevamente": answers IDHINTOFF
    QPushButton* Cancel;
    QLabel* Label1;
    int32_t MsgID;
    QString MsgString;

    // IDOK, IDCANCEL or IDHINTOFF.
    int Answer() const { return m_answer; }

private:
    int m_answer = 0;
};

// Makes ShowHintDlg show THintForm.
void InstallHintForm();

} // namespace qlx
