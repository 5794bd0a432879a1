#pragma once
// The small dialogs of word searches: the keyword list ("Palabras clave"),
// the hidden phrase a fill writes into the unused squares, and the letters
// of the unused squares typed again after a fill ("Cuadrados no usados").

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace qlx {

class TGrid;
class TKeyWord;

class TKeyWordDi : public QDialog {
    Q_OBJECT
public:
    // One item per keyword of the grid: its written form, or the letters
    // under it ("?" for a blank) when it has none.
    explicit TKeyWordDi(TGrid* grid, QWidget* parent = nullptr);

    // Selects the keyword's item as a click on it would (none: nothing).
    void SelectKeyWord(TKeyWord* k);
    void WordListClick();
    void DelButClick();
    void EditWdChange();
    void CapsMenPopup();
    // The case change of the menu item with this tag (0 to 7).
    void Lowercase2Click(int tag);
    TKeyWord* KeyWordOf(int row) const;

    TGrid* Grid;
    QListWidget* WordList = nullptr;
    QPlainTextEdit* EditWd = nullptr;
    QLabel* SqLabel = nullptr;
    QLabel* SqCount = nullptr;
    QPushButton* DelBut = nullptr;
    QPushButton* CloseBut = nullptr;
    QCheckBox* CircPuz = nullptr;
    QCheckBox* CircSol = nullptr;
    QMenu* CapsMen = nullptr;

private:
    // No keyword chosen: the list's selection goes, and the word's box is
    // emptied and closed.
    void ChooseNoKeyword();

    bool m_filling = false;
};

// The count of a text's letters: without tabs, spaces and ! ' , - . ? _.
int HiddenLetterCount(const QString& text);

class THiddenWordMakeDi : public QDialog {
    Q_OBJECT
public:
    explicit THiddenWordMakeDi(QWidget* parent = nullptr);
    void LettersChange();
    void Button3Click();
    QPlainTextEdit* Letters = nullptr;
    QLabel* LetCount = nullptr;
    QPushButton *OKBut = nullptr, *CancelBut = nullptr, *Button3 = nullptr;
};

class THiddenWordDi : public QDialog {
    Q_OBJECT
public:
    // Letters: those of the unused squares as they are now.
    THiddenWordDi(const QString& letters, QWidget* parent = nullptr);
    void LettersChange();
    int OrigLen = 0;
    QPlainTextEdit* Letters = nullptr;
    QLabel* LetterNm = nullptr;
    QLabel* LetNum = nullptr;
    QLabel* LetCount = nullptr;
    QPushButton *Button1 = nullptr, *CancelBut = nullptr;
};

} // namespace qlx
