#pragma once
// "Examinar/editar pistas": every clue of the active puzzle as an editable
// row beside its answer, in the order and with the numbers of the printed
// clue list. One window in the program; the puzzle windows retarget it and
// the grid asks for a refresh after edits (DoUpdate, 300 ms).

#include "base/PuzzleTypes.h"
#include "clues/ui/QXRichEdit.h"
#include "richtext/RichEdit.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAbstractScrollArea;
class QAction;
class QTimer;
class QToolBar;

namespace qlx {

class IAssistantHost;
class TFindDialog;
class TGrid;
struct TGridMarks;
class TReviewDi;
class TWordList;

// The review settings of the main window.
enum TReviewCitationsOpt : int { RevCitationsNever = 0, RevCitationsSet = 1, RevCitationsAlways = 2 };
struct TReviewSettings {
    int Citations = RevCitationsNever;
    TColor CitationColor = 0x808080;
    bool Tags = true;
    TColor TagColor = 0x3CB371;
    int Spacing = 0; // 0 the clue properties' row gap, 1 a fixed 2 mm
    int FontSize = 0; // 0 the clue font's size
    int AnswerPos = 55; // clue column, percent of the window
    bool UpperAnswers = false;
    TColor ThemeFillCol = 0x808000;
};

// What the window needs of the main window.
class IReviewHost {
public:
    virtual ~IReviewHost() = default;
    virtual TReviewSettings Settings() const { return m_settings; }
    // Stores the settings; valueName is the changed hive value.
    virtual void SetSettings(const TReviewSettings& s, const QString& /*valueName*/) { m_settings = s; }
    virtual QStringList UsedTags() const { return {}; }
    virtual void SetUsedTags(const QStringList& /*tags*/) { }
    // The spelling check: the command is offered when the host has lists.
    virtual bool CanSpell() const { return false; }
    // The list named by the spelling settings (null when it is not loaded).
    virtual TWordList* SpellWordList() { return nullptr; }
    virtual TSpellRec SpellSettings() const { return {}; }
    virtual QString SpellLocale() const { return {}; }
    // The list-usage dialog of the puzzle on its spelling page; True when
    // it was confirmed.
    virtual bool SpellOptions(TGrid& /*grid*/) { return false; }
    // The dictionary program is there to look answers up.
    virtual bool CanLookUp() const { return false; }
    virtual void LookUp(const QString& /*word*/) { }
    // The window is gone.
    virtual void ReviewClosed() { }
    // The assistant service's settings (null: none).
    virtual IAssistantHost* Assistant() { return nullptr; }

private:
    TReviewSettings m_settings;
};

// The one editor of the window, placed over the row being edited.
class TReviewEdit : public TQXRichEdit {
    Q_OBJECT
public:
    TReviewEdit(TReviewDi* owner, QWidget* parent);
    int Row = -1; // the row it stands over; -1 while it stands over none
    QPoint SqPos;
    bool Direc = true; // across
    bool ClueLink = false; // a continuation of a linked chain (edits its link text)

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TReviewDi* m_owner;
};

// The citation editor, placed over the citation line of a row.
class TCiteEdit : public QLineEdit {
    Q_OBJECT
public:
    TCiteEdit(TReviewDi* owner, QWidget* parent);
    int Row = -1;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TReviewDi* m_owner;
};

// One row as the window paints it; positions are in pixels from the top of
// the rows.
struct TReviewLine {
    QPoint SqPos;
    bool Direc = true;
    bool Complete = false; // the grid word has no unknown letter: shown and editable
    bool ClueLink = false; // a continuation of a linked chain
    QString Number; // with its suffix; empty: no number
    int NumX = 4;
    int NumY = 0;
    QString URL; // the citation's address, opened from the number
    int Y = 0; // top of the clue and the answer
    int EditH = 0; // height of the clue text
    int SolCiteHeight = 0; // height of the answer column
    bool HasAnswer = false; // false for continuations of linked clues
    QString Answer;
    QColor AnswerColor;
    int AnswerLines = 1;
    QString Hint; // the citation, shown over the answer
    bool ShowCite = false;
    QString Citation;
    QString Tags; // empty: no tag line
    std::unique_ptr<TRichTextBuffer> Text; // the clue as shown (complete rows)
    int Height() const { return std::max(EditH, SolCiteHeight); }
};

// What Find searches and the Up and Down keys walk, in row order.
enum class TReviewPart { Clue, Answer, Citation, Tags };
struct TReviewFindItem {
    int Row = 0;
    TReviewPart Part = TReviewPart::Clue;
    bool operator==(const TReviewFindItem&) const = default;
};

class TReviewView;

class TReviewDi : public QDialog {
    Q_OBJECT
public:
    explicit TReviewDi(QWidget* parent = nullptr, IReviewHost* host = nullptr);
    ~TReviewDi() override;

    // Binds the window to a grid and rebuilds it (on showing when hidden).
    void SetGrid(TGrid* grid);
    // Retargets to grid when given; one rebuild 300 ms after the last call.
    void DoUpdate(TGrid* grid);
    TGrid* Grid() const;
    // The grid is going away: a modified row is saved (breaks as spaces)
    // and the rows are dropped.
    void GridClosing(TGrid* grid);

    // Writes the editor or the citation editor back into the grid; False
    // when the text was refused (the editor stays on its row).
    bool SaveRow(QWidget* row, bool forced = false);
    // The focused citation editor, else the row editor while it stands over
    // a row; null when no row is editable.
    QWidget* CurrentRow() const;
    void SaveCurrent();

    // Places the editor over a row of a complete word and returns it; null
    // when the row cannot be edited or the row being left refused its text.
    TReviewEdit* EditRow(int row, bool focus = false);
    // Places the citation editor over a row's citation line.
    TCiteEdit* EditCitation(int row, bool focus = false);

    // Commands.
    void EditClueRow(int row);
    void FindClick();
    void DoFind();
    void PastePlain();
    void EditTags(int row);
    void OptionsClick();
    void ClueProps();
    void LinkClick();
    void SetStyle(int style, bool on); // 0 bold, 1 italic, 2 underline
    // "Revi&sar ortografía": the spelling check of every row.
    void SpellButClick();
    // "Buscar palabra de solución...": the current row's answer in the
    // dictionary program.
    void LookUpAnswer();
    // "Generador de pistas AI": clues for the puzzle's answers.
    void AssistButClick();
    // "Generar pistas...": alternative clues for a row's answer; the one
    // chosen replaces the row's text.
    void GenerateRowClues(int row);

    // Row handling (called by the editors and the view).
    void RowEntered(QWidget* row);
    void RowLeft(QWidget* row);
    bool RowKey(QWidget* row, QKeyEvent* event);
    void ShowRowMenu(const QPoint& globalPos);
    void ScrollToRow(int row);
    void RowHeightRequest(int height);
    void AnswerClicked(int row);
    void PlaceEditors();

    // State (read by tests, the view and the spelling check).
    int RowCount() const { return int(m_lines.size()); }
    const TReviewLine& Line(int row) const { return m_lines[size_t(row)]; }
    // The row's clue text: the editor's while it stands over the row.
    QString RowText(int row) const;
    int RowOf(const QPoint& pos, bool across) const;
    std::vector<TReviewFindItem> FindObjects() const;
    QAbstractScrollArea* Scroller() const;
    TReviewEdit* Editor() const { return m_editor; }
    TCiteEdit* CiteEditor() const { return m_citeEditor; }
    // Top of a direction's heading; -1 while it is not shown.
    int HeadingTop(bool across) const { return across ? m_acrossTop : m_downTop; }
    int ContentHeight() const { return m_contentHeight; }
    TFindDialog* FindDialog();
    // The row whose answer the last Find highlighted (-1: none).
    int FoundAnswer() const { return m_highlight.Part == TReviewPart::Answer ? m_highlight.Row : -1; }
    int RebuildCount() const { return m_rebuilds; }
    bool Updating() const { return m_updating; }
    bool HasEnabled() const { return m_hasEnabled; }
    QTimer* UpdateTimer() const { return m_timer; }
    IReviewHost* Host() const { return m_host; }
    int LineHeight() const { return m_startHeight; }
    // What the window says in place of rows for a puzzle without written
    // clues; empty otherwise.
    const QString& Note() const { return m_note; }

    // Layout read by the view.
    int LeftPos() const { return m_leftPos; }
    int RightWidth() const { return m_rightWidth; }
    int AnswerLeft() const { return m_answerLeft; }
    int AnswerWidth() const { return m_answerWidth; }
    const QFont& RowFont() const { return m_font; }
    const QFont& NumberFont() const { return m_numFont; }
    const QFont& HeadingFont() const { return m_headFont; }
    const QFont& TagFont() const { return m_tagFont; }
    bool HeadingCentred() const { return m_headCentred; }
    QString HeadingText(bool across) const { return across ? m_acrossText : m_downText; }
    const TReviewSettings& Settings() const { return m_settings; }
    int HeadingWidth() const;

    QAction* BoldBut = nullptr;
    QAction* ItalicBut = nullptr;
    QAction* UnderBut = nullptr;
    QAction* EditBut = nullptr;
    QAction* SpellBut = nullptr;
    QAction* LinkBut = nullptr;
    QAction* PropBut = nullptr;
    QAction* FindBut = nullptr;
    QAction* OptionsBut = nullptr;
    QAction* AssistBut = nullptr;

signals:
    void Rebuilt();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Keeps the window's place ("Review") for the next opening.
    void SaveReviewPlacement();
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TReviewView;
    void Rebuild();
    void ClearRows();
    bool MakeRows(const struct TReviewPass& pass);
    bool AddClueRow(const struct TReviewRow& row);
    // Loads a row's clue into a rich edit as the row shows it.
    void LoadRowText(const TReviewLine& line, TRichEditBase& edit);
    void UpdateStyleButtons();
    void EnableButtons();
    void FindClosed();
    void Fail(const QString& text, const QString& caption);
    // The row a command may edit, remembered as the last one edited: null
    // when out of range, a linked clue's row, or (after saying so) an
    // incomplete answer.
    const TReviewLine* EditableRow(int rowIndex);
    int RowOfWidget(QWidget* row) const;
    void UpdateRange();
    void DetachEditors();
    // Shows a row's word selected in the grid; the user's own selection is
    // kept, and comes back when the window closes (or turns to another
    // puzzle) while the grid still shows the review's.
    void SelectRowWord(const TReviewLine& line);
    void GiveBackSelection();

    IReviewHost* m_host;
    IReviewHost m_noHost;
    QPointer<TGrid> TheGrid;
    QPointer<TGrid> m_marksGrid;
    std::shared_ptr<TGridMarks> m_userMarks;
    std::vector<bool> m_reviewSelection;
    QToolBar* m_bar = nullptr;
    TReviewView* m_view = nullptr;
    TReviewEdit* m_editor = nullptr;
    TCiteEdit* m_citeEditor = nullptr;
    QTimer* m_timer = nullptr;
    QPointer<TFindDialog> m_find;
    std::vector<TReviewLine> m_lines;
    TReviewSettings m_settings;
    QFont m_font;
    QFont m_numFont;
    QFont m_headFont;
    QFont m_tagFont;
    bool m_headCentred = false;
    QString m_acrossText;
    QString m_note;
    QString m_downText;
    int m_acrossTop = -1;
    int m_downTop = -1;
    int m_contentHeight = 0;
    int m_startHeight = 16;
    int m_nowPos = 0;
    int m_clueH = 0;
    int m_leftPos = 0;
    int m_rightWidth = 0;
    int m_answerLeft = 0;
    int m_answerWidth = 0;
    int m_right = 0;
    int m_numGap = 0;
    int m_rowGap = 0;
    bool m_numbered = false;
    int m_topEdit = -1;
    int m_botEdit = -1;
    int m_currentEdit = -1;
    int m_lastEdit = -1;
    bool m_hasEnabled = false;
    bool m_started = false;
    bool m_hasShown = false;
    bool m_updating = false;
    bool m_wantCancel = false;
    bool m_hasAborted = false;
    bool m_inSave = false; // a refusal's message box is up
    int m_rebuilds = 0;
    int m_lastFindControl = 0;
    QString m_lastFindText;
    TReviewFindItem m_highlight{-1, TReviewPart::Answer}; // the answer or tags the last Find lit
    int m_lastMatch = -1; // index into FindObjects of the last match
    int m_wheelAccum = 0;
};

// The one review window of the program (null while none is open).
TReviewDi* ReviewWindow();
void SetReviewWindow(TReviewDi* window);

} // namespace qlx
