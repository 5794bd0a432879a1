#pragma once
// "Prop. de cuadrados": edits the kind and look of the cursor square or of
// the selection on a model square, recording which properties changed.

#include "base/ui/ColorComboBox.h"
#include "grid/PropSquare.h"

#include <QComboBox>
#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qlx {

class TCanvas;
class TGrid;

class TPropertyBox : public QDialog {
public:
    explicit TPropertyBox(QWidget* parent);
    ~TPropertyBox() override;

    void SetSq(const TSquare& s, TGrid& grid);
    void SetUnchanged() { m_viewSq->SetUnchanged(); }
    // Shows the controls on which the selection disagrees as mixed.
    void SetMixed(const TPropMixed& mixed);
    void SelectAllLetters();
    TPropSquare& ViewSq() { return *m_viewSq; }
    std::unique_ptr<TPropSquare> TakeViewSq();

    void done(int r) override;

    // The two previews of the model square, drawn on a canvas of their size.
    void PaintEdit(TCanvas& canvas, int width, int height);
    void PaintSol(TCanvas& canvas, int width, int height);

private:
    void ChangeSqType(TBlock kind);
    void SetColorBoxesForKind();
    void SetControlsFromModel();
    void ChangeForeColor();
    void ChangeBackColor();
    void BackCircleClick();
    void PuzFormatClick();
    void SolFormatClick();
    void RebusBoxClick();
    void picButClick();
    void DefNumClick();
    void Button1Click();
    void RedrawPreviews();

    std::unique_ptr<TPropSquare> m_viewSq;
    TGrid* m_grid = nullptr;
    QString m_origLeftNum;
    bool m_filling = false;

    QWidget* EditSq;
    QWidget* SolSq;
    QPushButton* LetButton;
    QPushButton* BlockButton;
    QPushButton* VoidButton;
    QPushButton* ClueButton;
    QLabel* TextColLabel;
    TColorComboBox* ForegroundColor;
    QLabel* BackLabel;
    TColorComboBox* BackgroundColor;
    QToolButton* ItalicButton;
    QToolButton* BoldButton;
    QCheckBox* BackCircle;
    TColorComboBox* CircleColor;
    QCheckBox* PuzFormat;
    QCheckBox* SolFormat;
    QPushButton* picBut;
    QCheckBox* RebusBox;
    QLineEdit* RightNum;
    QCheckBox* DefNum;
    QLabel* LeftNumLabel;
    QLineEdit* LeftNum;
    QCheckBox* NoNumberAc;
    QCheckBox* NoNumberDn;
    QLineEdit* LetText;
    QCheckBox* SolVisCheck;
    QCheckBox* BlankPuz;
    QCheckBox* LockedBox;
    QPushButton* Button1;
    QPushButton* Button2;
    QWidget* m_letterGroup;
    QWidget* m_numberGroup;
};

} // namespace qlx
