#pragma once
// "Propiedades del Applet": the appearance and behaviour of the interactive
// web puzzle (clue layout, buttons and captions, colours, script addresses,
// completion, timer, title and copyright, size limit), edited on a copy of
// the export dialog's settings record.

#include "export/JavaAppProps.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace qlx {

class TColorComboBox;

class TJavaProp : public QDialog {
    Q_OBJECT
public:
    explicit TJavaProp(QWidget* parent = nullptr);

    // Shows the record; byLetter: a coded puzzle (numbers stay visible);
    // uploading hides the script addresses.
    void SetProps(const TJavaAppProps& p, bool byLetter, bool uploading);
    // Takes the controls back into p (the fields this window edits).
    void GetProps(TJavaAppProps& p) const;
    // The first address that a page could not use, as a message naming its
    // field; empty when all are usable.
    QString AddressProblem() const;
    // OK: refuses an unusable address (message), else closes with OK.
    void OKClick();

    QTabWidget* Pages;
    QWidget* URLPage;
    // "Mostrar"
    QRadioButton* ClLayout[3];
    QRadioButton* JClueFont[2];
    QSpinBox* ViewWidth;
    QLabel* ViewWidthLabel;
    QSpinBox* Gutter;
    QRadioButton* ButLayout[2];
    QCheckBox* BarSeps;
    QCheckBox* NumVis;
    QCheckBox* ShowAlph;
    QCheckBox* OnlyAlphabet;
    // "Botones"
    std::array<QLineEdit*, 8> Captions;
    QCheckBox* WideButtonsBut;
    QCheckBox* LimitCheats;
    QSpinBox* MaxCheats;
    QCheckBox* picButtons;
    // "URLs"
    QLineEdit* SaveCGI;
    QLineEdit* SubmitCGI;
    QLineEdit* CodeBaseEd;
    QCheckBox* FriendlySub;
    // "Colores"
    TColorComboBox* GridWd;
    TColorComboBox* GridSq;
    TColorComboBox* ClueCol;
    TColorComboBox* BackCol;
    QCheckBox* ShowWrong;
    TColorComboBox* WrongCol;
    TColorComboBox* URL;
    TColorComboBox* ClueTxt;
    TColorComboBox* CompletedClueTxt;
    TColorComboBox* ClueFloatBackground;
    TColorComboBox* PencilCol;
    // "Acciones"
    QPlainTextEdit* FinMsg;
    QCheckBox* CorrectBox;
    QRadioButton* ShowMessage;
    QRadioButton* GotoPage;
    QLineEdit* FinishedURLEd;
    QCheckBox* TimerOnLoad;
    QCheckBox* NoTimerPausing;
    QCheckBox* SkipExisting;
    // "Título y Derechos de Autor"
    QLineEdit* AppletTitle;
    QLineEdit* AppletCopyright;
    QLabel* InsertCopyright;
    // "Desplazamiento"
    QCheckBox* UseScrollBars;
    QSpinBox* ScrollWidth;
    QSpinBox* ScrollHeight;
    QLabel* ScrollWidthLabel;
    QLabel* ScrollHeightLabel;

    // The rules between the controls.
    void LayoutClick();
    void ButLayoutClick();
    void AlphabetClick(bool fromAlphabetBox);
    void InsertCopyrightSymbol();

private:
    void EnableDependents();
    bool m_changing = false;
};

} // namespace qlx
