#pragma once
// "Información del rompecabezas": title, author, copyright, description and
// solving instructions of a puzzle, its metadata and custom fields, and where
// its file is.

#include "grid/PuzzleInfo.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace qlx {

class TRichEditFrame;

class TInfoDi : public QDialog {
    Q_OBJECT
public:
    explicit TInfoDi(QWidget* parent);
    ~TInfoDi() override;

    void SetInfo(const TPuzzleInfo& info);
    // The edited texts over info (the fields the dialog does not show stay).
    void GetInfo(TPuzzleInfo& info) const;

    QTabWidget* Pages;
    QLineEdit *Title, *Author, *Copy;
    QPlainTextEdit* Description;
    QCheckBox* CopyBelowCheck;
    TRichEditFrame* InfoFrame;
    QLabel* Label7;
    QLineEdit *DateEdit, *idEdit, *EditorEdit, *PubEdit, *RIghtsEdit;
    QLineEdit *CustName, *CustValue;
    QPushButton* AddBut;
    QListWidget* CustomList;
    QLabel *FileName, *TemName;
    QPushButton *ExplorerBut, *StatBut, *OKBtn, *CancelBtn;

    void CustNameChange();
    void AddButClick();
    void CustomListClick();
    void CustomListDblClick();
    void Label7Click();
    void ExplorerButClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace qlx
