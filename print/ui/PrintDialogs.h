#pragma once
// The windows around a printout: the print dialog (what to print, stored
// defaults, preview, PDF), the page set-up dialog (the four margins) and the
// progress window of printer runs.

#include "base/PuzzleTypes.h"
#include "print/Printout.h"

#include <QDialog>

#include <map>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace qlx {

class TGrid;
class TRegistry;

// What the print dialog needs of the main window.
struct TPrintDialogPorts {
    // The product key, opened for reading and writing (null: no key).
    std::function<std::unique_ptr<TRegistry>()> Registry;
    // The header editor for the bound grid.
    std::function<void(QWidget* owner)> ChangeHeaders;
    // The printer set-up; the printer may change.
    std::function<void(QWidget* owner)> PrinterSetup;
    // Whether any printer is installed (printing needs one, PDF and preview do not).
    std::function<bool()> HasPrinter;
    IPrintHost* Host = nullptr;
};

class TThePrintDi : public QDialog {
    Q_OBJECT
public:
    TThePrintDi(QWidget* parent, QPrinter& printer, TPrintDialogPorts ports);
    ~TThePrintDi() override;

    TGrid* TheGrid = nullptr;
    // The options of the last "Imprimir"; kept between uses.
    TPrintOptions PrintOpts;

    // Binds the grid and sets the controls up for it (the stored defaults,
    // the puzzle's kind).
    void FormShow();
    void GetOptions(TPrintOptions& opts) const;

    void PrintChange();
    void WithAnswersClick();
    void NumSolClick();
    void FillInClick();
    void HeadersClick();
    void SeparatePagesClick();
    void DoPrintSetup();
    void HeaderButClick();
    void InfoButClick();
    void ForReviewClick();
    void SaveButClick();
    void PDFButClick();
    void Button3Click(); // preview
    void OKBtnClick();

    QCheckBox* Puzzle;
    QCheckBox* Solution;
    QCheckBox* Clues;
    QCheckBox* NumSol;
    QCheckBox* WithAnswers;
    QCheckBox* Headers;
    QCheckBox* CodeGrid;
    QCheckBox* CodeSol;
    QCheckBox* FillIn;
    QCheckBox* SolSep;
    QCheckBox* EachPage;
    QComboBox* HeaderBox;
    QLabel* HeaderLabel;
    QCheckBox* Dithered;
    QCheckBox* SeparatePages;
    QCheckBox* Centred;
    QCheckBox* CodeGridVertical;
    QCheckBox* Explanations;
    QCheckBox* Tags;
    QSpinBox* CopyNum;
    QCheckBox* Collate;
    QPushButton* OKBtn;
    QPushButton* ForReviewBut;
    QToolButton* PDFBut;

private:
    // The check boxes with their index in the form (the stored bit is
    // index + 1).
    std::vector<std::pair<QCheckBox*, int>> Boxes() const;
    bool IsVisibleBox(QCheckBox* box) const;
    // The name of a stored default for the bound puzzle's kind: a coded
    // puzzle, a word search and a sudoku keep defaults of their own, since
    // their boxes do not mean what a crossword's do.
    QString KindValue(const char* name) const;
    // A box the puzzle's kind ticks, unticks, greys or hides: its state is
    // not the user's choice. `coded` and `wordSearch` name the kind the
    // boxes were set up for.
    bool ForcedByKind(QCheckBox* box, bool coded, bool wordSearch) const;
    // The boxes as stored bits: those the user chose as they stand, those
    // the kind decided as in `base`.
    uint32_t ChosenBits(uint32_t base, bool coded, bool wordSearch) const;
    void TickBoxes(uint32_t bits);

    QPrinter& m_printer;
    TPrintDialogPorts m_ports;
    // What each kind's puzzles get when no options were saved for it: the
    // boxes as the user last left them for that kind (the form's defaults
    // at first), so that a puzzle of another kind printed in between
    // changes nothing of them.
    std::map<QString, uint32_t> m_kindBits;
    QString m_shownKind; // none before the first showing
    bool m_shownCoded = false;
    bool m_shownWordSearch = false;
};

class TPageSetupDi : public QDialog {
    Q_OBJECT
public:
    // values: the main window's margins; store: keeps new margins.
    TPageSetupDi(QWidget* parent, TPageSetup values, std::function<void(const TPageSetup&)> store);

    TPageSetup Values;
    void FormShow();
    // The margin of edit index (top, bottom, left, right) in hundredths of
    // a millimetre; shows the message and raises EAbort when invalid.
    int GetMargin(int index);
    void CheckValues();
    void SetValues(const TPageSetup& values) { Values = values; }

    QLineEdit* Edits[4];

private:
    std::function<void(const TPageSetup&)> m_store;
};

// The progress window of a printer run; other long operations use it as
// their progress window with a caption and cancel handling of their own.
class TAbortPrintDi : public QDialog {
    Q_OBJECT
public:
    explicit TAbortPrintDi(QWidget* parent);
    QLabel* NameTxt;
    QLabel* PrinterTxt;
    QPushButton* CancelBut;
    // Cancel: the current printout stops; set to handle it otherwise.
    std::function<void()> OnCancel;
    void DoAbort();
};

} // namespace qlx
