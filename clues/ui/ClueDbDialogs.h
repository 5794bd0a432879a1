#pragma once
// The small dialogs of the clue-database windows: the look-up grid's
// columns, the clue-square length limit, a new database, the indexing mode,
// adding and removing a custom column, and the clean-up choices.

#include "wordlists/WordListLetterMaps.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qlx {

// "Columnas de la base de datos": Fecha, Cita and the custom columns.
class TSelectColumnsDi : public QDialog {
    Q_OBJECT
public:
    // names: the columns offered (display names); checked: those shown.
    TSelectColumnsDi(QWidget* owner, const QStringList& names, const QStringList& checked);
    QStringList Checked() const;

    QListWidget* Columns;
    QPushButton* OKBut;
};

// "Pistas para cuadros de pistas": the clue-square length limit.
class TClueSqMaxClueLengthDi : public QDialog {
    Q_OBJECT
public:
    // limit: the current limit, 0 for none.
    TClueSqMaxClueLengthDi(QWidget* owner, int limit);
    // The chosen limit, 0 for none.
    int Limit() const;
    void useMaxClick();

    QCheckBox* useMax;
    QSpinBox* MaxLen;
    QPushButton* OKBut;
};

// "Nuevo DB": a name and an indexing mode.
class TNewDatabaseDi : public QDialog {
    Q_OBJECT
public:
    explicit TNewDatabaseDi(QWidget* owner);
    void Edit1Change();
    TEquivSetting Mapping() const;

    QLineEdit* Edit1;
    QRadioButton* EquivMapping[3];
    QPushButton* OKBut;
};

// "Indexación de la base de datos".
class TDataEquivDi : public QDialog {
    Q_OBJECT
public:
    TDataEquivDi(QWidget* owner, TEquivSetting current);
    TEquivSetting Mapping() const;

    QRadioButton* EquivMapping[3];
    QPushButton* OKBut;
};

// "Agregar nuevo campo" (a plain box) or "Eliminar campo" (the custom
// columns to choose from).
class TAddDeleteColumnDi : public QDialog {
    Q_OBJECT
public:
    // choices empty: a new name is typed.
    TAddDeleteColumnDi(QWidget* owner, const QString& title, const QStringList& choices);
    QString Text() const;
    void cbbSelectColumnChange();

    QComboBox* cbbSelectColumn;
    QPushButton* OKBut;
    QPushButton* CancelBut;
};

// "Limpiar base de datos".
class TDataCleanupDi : public QDialog {
    Q_OBJECT
public:
    explicit TDataCleanupDi(QWidget* owner);
    void DelSimilarCaseClick();

    QCheckBox* CompactCheck;
    QCheckBox* DupCheck;
    QCheckBox* DelSimilarCheck;
    QCheckBox* DelEarlierDate;
    QCheckBox* DelSimilarCase;
    QRadioButton* PreferLower;
    QRadioButton* PreferUpper;
    QCheckBox* DelTooLong;
    QPushButton* OKBut;
};

} // namespace qlx
