#pragma once
// The puzzle window's small dialogs: new size, letter replacement, custom
// letter code and alternate blocks. Their rules live in grid/DialogRules.

#include "grid/DialogRules.h"
#include "grid/GridServices.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace qlx {

class TGrid;

// "Nuevo tamaño de rompecabezas".
class TResizeDi : public QDialog {
    Q_OBJECT
public:
    TResizeDi(QWidget* parent, TGrid* grid);

    TGrid* Grid;
    QSpinBox *NewW, *NewH, *FromL, *FromT, *NewL, *NewT;
    QButtonGroup* NewType;
    QRadioButton *NewTypeLetters, *NewTypeVoids;
    QPushButton *OKBtn, *CancelBtn;

    TResizeRequest Request() const;
    // The number-box rules after every change, then SelectSqs.
    void NewHChange();
    // Selects the old squares the new grid keeps.
    void SelectSqs();
};

// "Sustituir Letras".
class TReplaceLetDi : public QDialog {
    Q_OBJECT
public:
    explicit TReplaceLetDi(QWidget* parent);

    QLineEdit *OldLet, *NewLet;
    QCheckBox *ChangeGrid, *ChangeSol;
    QPushButton *OKBtn, *CancelBtn;

    void ChangeSolClick();
};

// "Usar pistas de la base de datos": the database whose clues the puzzle's
// unclued answers take, and how used clues are dated and avoided.
class TUseDataCluesDi : public QDialog {
    Q_OBJECT
public:
    // names: the databases of the database folder.
    TUseDataCluesDi(QWidget* parent, const QStringList& names);

    QListWidget* DataNames;
    QCheckBox* SetActive;
    QCheckBox* TagDateCheck;
    QDateTimeEdit* ClueDate;
    QCheckBox* AvoidUsedCheck;
    QCheckBox* LaterThanCheck;
    QDateTimeEdit* LaterThanDate;
    QPushButton *OKBtn, *CancelBtn;

    void DataNamesClick();
    void TagDateCheckClick();
    void AvoidUsedCheckClick();
    void LaterThanCheckClick();
    // The choices as the grid's clue fill takes them.
    TClueDateUsageOptions DateOptions() const;
};

// "Código personalizado": the number=letter rows of the grid's code.
class TCodeNumbersDi : public QDialog {
    Q_OBJECT
public:
    TCodeNumbersDi(QWidget* parent, TGrid* grid);

    TGrid* ThisGrid;
    QLineEdit* Alphabet;
    QTableWidget* Mapping;
    QLabel* InverseMap;
    QPushButton *Button1, *Button2;

    TCodeRows Rows() const;
    void SetRows(const TCodeRows& rows);
    void AlphabetChange();
    void MappingStringsChange();
    // "Aplicar": checks and applies the rows (a fault is shown, nothing
    // applied).
    void Button1Click();

signals:
    // The rows went into the grid.
    void applied();

private:
    bool m_filling = false;
};

// "Rellenar bloques".
class TFillBlockDi : public QDialog {
    Q_OBJECT
public:
    explicit TFillBlockDi(QWidget* parent);

    int FillType = -1;
    QPushButton* FillButtons[4];
    QPushButton *GenBut, *CancelBtn;
};

} // namespace qlx
