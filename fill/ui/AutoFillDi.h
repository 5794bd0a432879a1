#pragma once
// The simple fill dialog "Rellenado de grilla": the base word list and the
// minimum word score of one puzzle's fill, written into the grid's stored
// fill choices on OK.

#include "grid/GridServices.h"

#include <QDialog>

class QCheckBox;
class QListWidget;
class QSpinBox;

namespace qlx {

class TAutoFillDi : public QDialog {
    Q_OBJECT
public:
    // lists: the main window's word lists; settings: the grid's choices,
    // which preselect the controls. tryAgain: the caption of a fill that
    // found nothing.
    TAutoFillDi(QWidget* parent, const QStringList& lists, const TAutoFillRec& settings, bool tryAgain);

    QListWidget* TheLIsts = nullptr;
    QSpinBox* MinScore = nullptr;
    QCheckBox* CheckBox1 = nullptr;

    // The choices as written on OK (the fields the dialog does not show keep
    // the values it was given).
    TAutoFillRec Settings;
    // The index of the chosen list in the lists given; -1 none.
    int ListIndex() const;

    void OKBtnClick();
};

} // namespace qlx
