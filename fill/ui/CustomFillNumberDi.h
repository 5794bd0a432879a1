#pragma once
// "Llenar sin parar": the two counts of non-stop filling.

#include <QDialog>

class QPushButton;
class QSpinBox;

namespace qlx {

class TCustomFillNumberDi : public QDialog {
    Q_OBJECT
public:
    explicit TCustomFillNumberDi(QWidget* parent);

    QSpinBox* SmallNumber;
    QSpinBox* LargeNumber;
    QPushButton *OKBtn, *CancelBtn;

    // A count below 2 becomes 2 when its box is left.
    static void KeepAtLeastTwo(QSpinBox* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace qlx
