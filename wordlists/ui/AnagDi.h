#pragma once
// "Encontrar anagramas": a word typed or handed over, and by tab its
// anagrams (words and combinations of words with exactly its letters), the
// shorter words its letters make, or the longer words that contain them.
// The search runs on its own thread over the program's anagram list and
// streams its lines into the window. One window for the program, hidden
// when closed; it stays usable beside the modal clue editor.

#include "wordlists/AnagFinder.h"
#include "wordlists/WordToolsHost.h"

#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTabBar;
class QToolButton;

namespace qlx {

class TAnagDi : public QWidget, public IAnagramOutput {
    Q_OBJECT
public:
    explicit TAnagDi(IWordToolsHost& host, QWidget* parent = nullptr);
    ~TAnagDi() override;

    QTabBar* AnagTabs = nullptr;
    QToolButton* SettingBut = nullptr;
    QListWidget* TheFinds = nullptr;
    // Under the lines, once a search stopped at the most lines kept.
    QLabel* CutLabel = nullptr;
    QComboBox* AnagWord = nullptr;
    QPushButton* FindBut = nullptr;
    QPushButton* InsertButton = nullptr;
    QPushButton* Button1 = nullptr; // "Cerrar"
    QMenu* POpupSave = nullptr;
    QAction* ClipCopy = nullptr;
    QAction* SaveWordMen = nullptr;
    QAction* OptMen = nullptr;

    std::unique_ptr<TAnagFinder> AFinder;
    QString LastFind;
    // The list-usage dialog on its anagram page; true when confirmed. Unset
    // (no puzzle open): the options are not offered.
    std::function<bool()> ChangeOptions;

    // Cancels the search, takes the word and searches it; with show the
    // window also comes to the front (an open window following the clue
    // editor stays behind it).
    void SetNewWord(const QString& word, bool show = true);
    void FindAnags();
    void CancelSearch();
    // The selected lines with their first "(" and ")" made spaces, trimmed,
    // one a line.
    QString GetSelectedText() const;
    void InsertWord();
    void ClipCopyClick();
    void SaveWordMenClick();
    void OptMenClick();
    // Shows the window; beside a modal window it becomes that window's
    // transient child, so it keeps taking input.
    void ShowBeside();

    // IAnagramOutput
    int LineCount() const override;
    void AppendLines(const QStringList& lines) override;
    void InsertLine(int index, const QString& line) override;
    void SetBusy(bool busy) override;
    void ShowError(const QString& text) override;
    void ListCut() override;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void ChangeEdit();
    void UpdateMenu();

    IWordToolsHost& m_host;
    bool m_busy = false;
};

} // namespace qlx
