#pragma once
// "Palabras usadas en rellenado" (TFillWdsDi): the words of the fill on show
// with their depth in the search and their scores. From it the setter
// refills from a word, refills without chosen words, rescores a word in the
// lists, removes words from lists, copies them, looks one up and opens the
// similar words of the statistics. One window for the program; it lists
// the fill of one engine and closes when that fill ends.
// "Puntaje de palabra" (TWdScoreListsDi) changes one word's score in several
// lists.

#include "fill/AutoFill.h"
#include "grid/Grid.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QSpinBox;

namespace qlx {

class TListView;
class TWordList;
class TWordRowModel;

// What the window asks of the program around it.
struct TFillWdsServices {
    // The remove-words dialog (owner, words).
    std::function<void(QWidget*, const QStringList&)> RemoveWords;
    // The maker's dictionary program.
    std::function<void(const QString&)> LookupWord;
    std::function<bool()> CanLookup;
    // The statistics of the active puzzle on the similar-words page.
    std::function<void()> ShowSimilar;
    // The main window's next-fill button is enabled and the active puzzle
    // window shows a fill.
    std::function<bool()> FillShown;
    // The main window's word lists with their names.
    std::function<std::vector<std::pair<QString, TWordList*>>()> Lists;
};

struct TListScoreItem {
    TWordList* List = nullptr;
    QString Form; // the word as that list writes it
    int Score = 0;
};

class TWdScoreListsDi : public QDialog {
    Q_OBJECT
public:
    TWdScoreListsDi(QWidget* parent, std::vector<std::pair<QString, TWordList*>> lists);

    QLabel* HeadingLab = nullptr;
    QSpinBox* Score = nullptr;
    QListWidget* Lists = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* OKBut = nullptr;
    QPushButton* Button2 = nullptr;
    // One per row of Lists.
    std::vector<TListScoreItem> Forms;

    // Rows for every list that holds s; the row of defList is selected.
    void SetWord(const QString& s, const QString& defList);
    void ListsClick();
    void SpeedButton1Click();
    // Writes the new score into every selected list that scores the word
    // otherwise.
    void OKButClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::vector<std::pair<QString, TWordList*>> m_lists;
};

class TFillWdsDi : public QDialog {
    Q_OBJECT
public:
    // The window when it exists.
    static TFillWdsDi* Instance();
    // The window, made when missing (owned by owner), listing fill.
    static TFillWdsDi* GetInstance(QWidget* owner, const TFillWdsServices& services, TAutoFill* fill, TGrid* grid);
    // Closes the window when it lists fill (the fill ends or its puzzle
    // closes: its rows point into the fill).
    static void CloseFor(const TAutoFill* fill);

    ~TFillWdsDi() override;

    // Lists the fill on show again and shows the window without taking the
    // focus.
    void RefreshWordsUsed();
    // The engine searches again: no row selected, refill buttons off.
    void FillResumed();

    TListView* TheWords = nullptr;
    QPushButton* Refillbut = nullptr;
    QPushButton* noWdBut = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QMenu* ScorePopup = nullptr;
    QAction* ChangeScoreMen = nullptr;
    QAction* DeleteFromMen = nullptr;
    QAction* CopyMen = nullptr;
    QAction* Copyall1 = nullptr;
    QAction* VTMen = nullptr;

    TAutoFill* AFill = nullptr;
    // The rows listed, in source order.
    std::vector<TFilledWordRow> Details;
    bool CanRefill = false;
    // When the last key of the typed search came (ms) and the search.
    int64_t LastKey = 0;
    QString CurrentSearch;
    // The rows selected, in source order.
    std::vector<int> SelectedDetails() const;

    void SetButtons();
    void RefillbutClick();
    void noWdButClick();
    void ChangeScoreMenClick();
    void ScorePopupPopup();
    void DeleteFromMenClick();
    void CopyMenClick();
    void Copyall1Click();
    void VTMenClick();
    // A typed character: true when the search took it (digits reach the
    // list).
    bool TypeKey(const QString& text, int64_t nowMs);
    // The score of a row may be edited.
    bool TheWordsEditing(int detail) const;
    // A row's new score, from the list's editor or the score dialog.
    void TheWordsEdited(int detail, int score);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    TFillWdsDi(QWidget* owner, const TFillWdsServices& services);
    void TheWordsSelectItem();
    void ClearFilledSelected();
    void SetColumnWidths();
    // Typed and listed words compare upper-cased, without accents.
    static QString Fold(const QString& s);
    // A word with the fill's lists: the list that scores it highest.
    TWordList* TopList(const QString& word) const;

    TFillWdsServices m_services;
    QPointer<TGrid> m_grid;
    std::vector<QPoint> m_filledSelected;
    class TRows;
    std::unique_ptr<TRows> m_rows;
    TWordRowModel* m_model = nullptr;
};

} // namespace qlx
