#pragma once
// The notepad: free notes in rich text kept with each puzzle. One window for
// the whole program follows the working puzzle; the notes go to the grid
// whenever the window loses the activation, hides or closes, and before the
// puzzle is saved, closed or copied for recovery.

#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QSpinBox;
class QToolBar;

namespace qlx {

class TGrid;
class TQXRichEdit;

class TNotepadDi : public QWidget {
    Q_OBJECT
public:
    explicit TNotepadDi(QWidget* parent = nullptr);
    ~TNotepadDi() override;

    // Shows the notes of grid g (null: none), after handing the notes shown
    // so far to their own grid.
    void SetGrid(TGrid* g);
    TGrid* Grid() const;
    // Gives the grid the notes typed since it last took them; nothing when
    // the notes were not edited.
    void HandOver();

    TQXRichEdit* Memo = nullptr;
    QToolBar* SpeedBar = nullptr;
    QAction* BoldButton = nullptr;
    QAction* ItalicButton = nullptr;
    QAction* UnderlineButton = nullptr;
    QAction* LeftAlign = nullptr;
    QAction* CenterAlign = nullptr;
    QAction* RightAlign = nullptr;
    QAction* FontButton = nullptr;
    QSpinBox* FontSize = nullptr;
    QAction* AnagBut = nullptr;
    QAction* VtlBut = nullptr;

    // What the anagram button asks of the program: the anagram window,
    // given the selected text or none.
    std::function<void(const QString& word)> ShowAnagrams;
    // What the dictionary button asks of the program: the word looked up in
    // the dictionary program, with the notepad taking the word chosen there
    // (receive) or no longer taking it. None while no dictionary library is
    // loaded: the button is then hidden.
    std::function<void(const QString& word, bool receive)> DictLookup;
    // Stops the notepad taking words from the dictionary program.
    std::function<void()> DictStopReceiving;
    // A word chosen in the dictionary program: it replaces the selection,
    // and the notepad takes the focus.
    void ReceiveDictWord(const QString& word);

protected:
    bool event(QEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    // Keeps the window's bounds as the placement "Notepad".
    void KeepPlacement();
    void SelectionChanged();
    void SetAlignment(int tag);
    void ChooseFont();
    void AnagButClick();
    void VtlButClick();
    QPointer<TGrid> m_grid;
    bool m_updating = true;
};

// The grid's notes as the notepad stores them: the RTF of the edit, or
// nothing when it holds no text.
class TRichEditBase;
QString NotepadStoredText(const TRichEditBase& edit);

} // namespace qlx
