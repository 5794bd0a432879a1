#pragma once
// The clue-square editor of arrow-word puzzles: the arrows that leave one
// clue square (up to three per side), the side arrows' heights, the corner
// arrows, and the clue text laid out as the grid draws it. OK hands the
// result to the grid, which stores it.

#include "base/PuzzleTypes.h"
#include "clues/ClueSquareEditing.h"
#include "grid/Grid.h"
#include "grid/GridPorts.h"

#include <QDialog>
#include <QFont>
#include <QPointer>
#include <QWidget>

#include <map>
#include <vector>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QFrame;
class QTextDocument;

namespace qlx {

class TClueGridFrame;
class TClueSquare;
class TDPISpeedButton;
class TQXRichEdit;

// What the editor needs of the main window: its upper-case choices and the
// wrapping of clue-square text.
class IClueSqHost {
public:
    virtual ~IClueSqHost() = default;
    virtual TUpperCaseAnswers UppercaseAnswers() const { return {}; }
    // "Predeterminado: apagado": the editor opens with wrapping off.
    virtual bool ClueSqWrapOff() const { return false; }
    virtual void SetClueSqWrapOff(bool /*on*/) { }
    // "Envolver letras" (a word may be split) rather than "Envolver palabras".
    virtual bool ClueSqWrapAll() const { return false; }
    virtual void SetClueSqWrapAll(bool /*on*/) { }
    // The clue databases to choose from (file names without folder) and the
    // name shown for one.
    virtual QStringList DatabaseNames() const { return {}; }
    virtual QString DatabaseDisplayName(const QString& fileName) const { return fileName; }
    virtual QFont DatabaseFont() const { return {}; }
    // The longest database clue offered for a clue square (0: any).
    virtual int ClueSqMaxDataClue() const { return 0; }
};

// Colours of every corner arrow: enabled and disabled.
void SetCornerArrowColors(const QColor& enabled, const QColor& disabled);

// One diagonal arrow drawn in a small square box.
class TCornerArrow : public QWidget {
    Q_OBJECT
public:
    TCornerArrow(QWidget* parent, TDiagClue arrow, const TGrid* grid, int squareSize);

    const TGrid* Grid;
    int CellSize;
    int PrintSgn = 1;
    TDiagClue ArrowType;
    QLabel* WordLabel = nullptr; // set and owned by the editor
    bool Enabled = true;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TClueSqDi;

// "Flechas diagonales": the corner arrows the square may take, each with
// "Agregar" or "Eliminar".
class TDiagArrowForm : public QDialog {
    Q_OBJECT
public:
    explicit TDiagArrowForm(TClueSqDi& editor);

    TArrowList ArrowList;
    void UpdateUsedArrows();
    // Item i's button: removes a shown arrow, adds one (closing the dialog).
    void AddButtonClick(int index);

private:
    struct TItem {
        QWidget* Row;
        TCornerArrow* CornerArrow;
        QLabel* Label1;
        QPushButton* AddButton;
    };
    TClueSqDi& m_editor;
    std::vector<TItem> m_items;
};

class TClueSqDi : public QDialog {
    Q_OBJECT
public:
    explicit TClueSqDi(QWidget* parent = nullptr, IClueSqHost* host = nullptr);
    ~TClueSqDi() override;

    void SetHostGrid(TGrid* grid);
    TGrid* HostGrid() const { return AHostGrid; }
    // Loads the square; once, before the dialog is shown.
    void SetBox(const TClueSquare& square);
    const TClueSquare* Square() const { return TheSq; }
    // The square's new state after OK.
    TClueSquareEdit Result() const;
    // The text in the square's stored form.
    QStringList StoredLines() const;

    void MakeCornerArrow(TDiagClue d);
    void RemoveCornerArrow(TDiagClue d);
    TDiagSet CornerShown;
    // A top or bottom straight arrow is pressed.
    bool TopDown() const;
    bool BottomDown() const;

    int NextDirec = 0;
    int MaxLines = 5;
    bool HalfLines = false;
    bool NoWrap = false;

    // The button of an arrow (null for DiagArrows and none).
    TDPISpeedButton* ArrowButton(TDirecClue a) const;

    // Chooses the lines per square (an entry of SqLines).
    void SqLinesChange();
    // Flips wrapping as a click on "envolver" does.
    void WordWrapClick();

    // The clue database's clues of an answer (nothing for one with "?").
    void LookupClue(const QString& s);
    QString LastLookup;
    // The chosen database clue, as plain text, in place of the selection.
    void UseButtonClick();
    // The grid takes the chosen database; the answer is looked up again.
    void DatNameClick();
    TClueGridFrame* ClueFrame = nullptr;
    QComboBox* DatName = nullptr;
    QPushButton* UseButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TArrowButton {
        TDirecClue Arrow;
        TDPISpeedButton* Button = nullptr;
        QLabel* Label = nullptr;
        TArrowWord Word;
    };
    void BuildArrowButtons();
    void PlaceArrowButtons();
    void ArrowClicked(TDirecClue a);
    void DoOK(int direc);
    void PlaceMiddleButton(bool right, int position);
    void AddCornerButClick();
    void PlaceCornerArrow(TCornerArrow& c);

    // Text area.
    void PrepareTextArea();
    void ApplyFullSize();
    void LoadClueText();
    void Memo1Change();
    void Memo1SelectionChange();
    void RefitText();
    void QueueBreakWrappedLines();
    void SetMemoText(const QString& text);
    void ConvertDividers(bool force);
    void CutExtraLines();
    QStringList BoxLines() const;
    int CaretLine() const;
    int BoxClueLines() const;
    bool UpperClueSq() const;
    void UpdateScaleLabel();
    void SetWrapping(bool on);
    void ShowSqLinesMenu(const QPoint& pos);
    void ShowWrapMenu(const QPoint& pos);
    bool MemoKey(QKeyEvent* e);

    TGrid* AHostGrid = nullptr;
    const TClueSquare* TheSq = nullptr;
    IClueSqHost* m_host;
    IClueSqHost m_noHost;
    std::map<TDirecClue, TArrowButton> m_buttons;
    std::vector<TCornerArrow*> CornerArrows;
    float m_readLeft = 0.5f, m_readRight = 0.5f;
    bool Shown = false;

public:
    // Controls, by object name.
    QWidget* Area;
    QFrame* TheSquare;
    TQXRichEdit* Memo1;
    QSpinBox* LeftUpDown;
    QSpinBox* RightUpDown;
    QPushButton* AddCornerBut;
    QComboBox* SqLines;
    QLabel* wordwrap;
    QLabel* Scale;
    TDPISpeedButton* PrevBut;
    TDPISpeedButton* NextBut;
    QPushButton* OKBtn;
    QPushButton* Button2;
    QMenu* SqLinesMenu;
    QMenu* WrapMenu;
    QFrame* DragShape;
    QPointer<TDiagArrowForm> DiagForm;

    QString DisplayText;
    QFont DisplayFont;
    int FittingWidth = 0;
    int FittingFontHeight = 0;
    QChar LineSpecial{0x200A};
    bool MustCheckChange = false;
    QColor HighlightColor, ButTextColor;

private:
    TDPISpeedButton* DragBut = nullptr;
    int DragStartY = 0;
    bool DragMoved = false;
    bool m_inChange = false;
    bool m_breakQueued = false;
};

} // namespace qlx
