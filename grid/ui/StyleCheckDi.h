#pragma once
// "Revisión de estilo": the custom style check, one box per rule of the
// check (tags 0 to 3, the rule's ordinal).

#include "grid/GridFileTypes.h"

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace qlx {

class TStyleCheckDi : public QDialog {
    Q_OBJECT
public:
    // The boxes of the rules in current start checked.
    TStyleCheckDi(QWidget* owner, TStyleCheckSet current);

    // The rules of the checked boxes.
    TStyleCheckSet Checked() const;

    QCheckBox* CkUnchecked;
    QCheckBox* CkConsecutiveUnchecked;
    QCheckBox* CkTwoLet;
    QCheckBox* CkIsolated;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

} // namespace qlx
