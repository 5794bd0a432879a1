#pragma once
// TListView: the view of words and their scores in columns, used by the
// word-score editor and the windows that list words. Scores are edited in
// place in a number box (0 to 100); a header click sorts; rows are drawn in
// the word-list font, theme and multi-letter words in their colours. Every
// row has the height of the first: a list of hundreds of thousands of words
// is shown without visiting each row.

#include "wordlists/WordRowModel.h"

#include <QFont>
#include <QStringList>
#include <QTableView>

#include <functional>

namespace qlx {

class TIntNumberBox;

// The font words are shown in (the main window sets it from its settings).
void SetWordListFont(const QFont& font);
QFont WordListFont();
// The fill colour of theme words (the main window's theme colour).
void SetThemeFillColor(const QColor& color);

class TListView : public QTableView {
    Q_OBJECT
public:
    explicit TListView(QWidget* parent = nullptr);

    // The rows; the model is not owned.
    void SetRows(TWordRowModel* model);
    TWordRowModel* Rows() const { return m_model; }
    // The column headers.
    QHeaderView* header() const { return horizontalHeader(); }

    int SortColumn = 0;
    int CompSign = 1;
    bool CanEditScore = true;
    bool CanEditWord = false;
    // Asked before the score editor opens on a row; may refuse.
    std::function<bool(int row)> OnEditing;

    int ScoreColumn() const { return m_model ? m_model->ScoreColumn : 1; }
    // The score of row i, -1 when its score column is empty.
    int GetItemScore(int i) const;
    void SetItemScore(int i, int value);
    int GetScoreColumnWidth() const;
    // The words of the selected rows, in row order.
    QStringList SelectedWords() const;
    std::vector<int> SelectedRows() const;
    // Hides an open score editor, storing its value first when save.
    void CloseEditor(bool save);
    // The score editor when open, else null.
    TIntNumberBox* ScoreEditor() const;
    // Opens the score editor on a row (the rules of a click on its score).
    bool OpenScoreEditor(int row);
    // A header click: sorts by the column, the same column again reversed.
    void ColumnClick(int column);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    friend class TListViewDelegate;
    // The word editor's keys: Up and Down move the edit, Right at the end
    // goes to the score. True when handled.
    bool WordEditorKey(QWidget* editor, QKeyEvent* e);
    // The score editor's keys: Left at the start goes back to the word.
    bool ScoreEditorKey(QWidget* editor, QKeyEvent* e);
    QWidget* OpenEditor() const;
    // The rows' height from the first row's size hint.
    void SizeRows();

    TWordRowModel* m_model = nullptr;
    bool m_allowEdit = false;
};

} // namespace qlx
