#pragma once
// The simple fill dialog "Rellenado de grilla": the base word list, the
// minimum word score, the optimisation, a pangram fill and the theme words
// of one puzzle's fill, written into the grid's stored fill choices on OK.

#include "grid/GridServices.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QListWidget;
class QSpinBox;

namespace qlx {

class TAutoFillDi : public QDialog {
    Q_OBJECT
public:
    // lists: the main window's word lists; themeLists: its theme lists;
    // settings: the grid's choices, which preselect the controls. tryAgain:
    // the caption of a fill that found nothing.
    TAutoFillDi(QWidget* parent, const QStringList& lists, const QStringList& themeLists, const TAutoFillRec& settings,
                bool tryAgain);

    QListWidget* TheLIsts = nullptr;
    QSpinBox* MinScore = nullptr;
    // "Optimización": the ids are the optimisations, weak to none.
    QButtonGroup* Opt = nullptr;
    QCheckBox* PanAlph = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    // "Usar palabras temáticas de:" a theme list or a word list, and the level.
    QListWidget* ThemeListList = nullptr;
    QListWidget* ThemeList = nullptr;
    QComboBox* ThemeLevel = nullptr;

    // The choices as written on OK (the fields the dialog does not show keep
    // the values it was given).
    TAutoFillRec Settings;
    // The index of the chosen list in the lists given; -1 none.
    int ListIndex() const;
    // With theme words: the chosen theme word list among the lists, or the
    // chosen theme list among the theme lists; -1 none.
    int ThemeIndex() const;
    int ThemeListIndex() const;

    void ChangeOpt();
    void ChangePan();
    void OKBtnClick();

private:
    bool ThemeChosen() const;
};

} // namespace qlx
