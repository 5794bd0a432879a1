#pragma once
// "Examinar/editar pistas": every clue of the active puzzle as an editable
// row beside its answer, in the order and with the numbers of the printed
// clue list. One window in the program; the puzzle windows retarget it and
// the grid asks for a refresh after edits (DoUpdate, 300 ms).

#include "base/PuzzleTypes.h"
#include "clues/ui/QXRichEdit.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

class QAction;
class QScrollArea;
class QTimer;
class QToolBar;

namespace qlx {

class TFindDialog;
class TGrid;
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
    // The window is gone.
    virtual void ReviewClosed() { }

private:
    TReviewSettings m_settings;
};

class TReviewEdit : public TQXRichEdit {
    Q_OBJECT
public:
    TReviewEdit(TReviewDi* owner, QWidget* parent, int x, int y, int w, int h);
    QPoint SqPos;
    bool Direc = true; // across
    bool ClueLink = false; // a continuation of a linked chain (edits its link text)
    int SolCiteHeight = 0;
    bool Complete = false;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TReviewDi* m_owner;
};

class TNumLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    QString URL;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class TSolLabel : public QLabel {
    Q_OBJECT
public:
    TSolLabel(TReviewDi* owner, QWidget* parent);
    TReviewEdit* Edit = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    TReviewDi* m_owner;
};

class TTagLabel : public TSolLabel {
    Q_OBJECT
public:
    using TSolLabel::TSolLabel;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class TCiteEdit : public QLineEdit {
    Q_OBJECT
public:
    TCiteEdit(TReviewDi* owner, QWidget* parent);
    TReviewEdit* Edit = nullptr;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TReviewDi* m_owner;
};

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

    // Writes a row edit or citation edit back into the grid; False when the
    // text was refused (the row keeps the focus).
    bool SaveRow(QWidget* row, bool forced = false);
    // The focused row or citation edit, else CurrentEdit.
    QWidget* CurrentRow() const;
    void SaveCurrent();

    // Commands.
    void EditClueRow(TReviewEdit* row);
    void FindClick();
    void DoFind();
    void PastePlain();
    void EditTags(TReviewEdit* row);
    void OptionsClick();
    void ClueProps();
    void LinkClick();
    void SetStyle(int style, bool on); // 0 bold, 1 italic, 2 underline
    // "Revi&sar ortografía": the spelling check of every row.
    void SpellButClick();

    // Row handling (called by the row controls).
    void RowEntered(QWidget* row);
    void RowLeft(QWidget* row);
    bool RowKey(QWidget* row, QKeyEvent* event);
    void ShowRowMenu(TReviewEdit* row, const QPoint& globalPos);
    void ScrollIntoView(QWidget* w);
    void RowHeightRequest(TReviewEdit* row, int height);
    void AnswerClicked(TSolLabel* label);

    // State (read by tests and the spelling check).
    const std::vector<QWidget*>& RevObjects() const { return m_revObjects; }
    const std::vector<QWidget*>& FindObjects() const { return m_findObjects; }
    std::vector<TReviewEdit*> RowEdits() const;
    TReviewEdit* RowFor(const QPoint& pos, bool across) const;
    QScrollArea* Scroller() const { return m_scroller; }
    QWidget* Rows() const { return m_rows; }
    QLabel* AcrossLab() const { return m_acrossLab; }
    QLabel* DownLab() const { return m_downLab; }
    TFindDialog* FindDialog();
    TSolLabel* LastFindLabel() const { return m_lastFindLabel; }
    int RebuildCount() const { return m_rebuilds; }
    bool Updating() const { return m_updating; }
    bool HasEnabled() const { return m_hasEnabled; }
    QTimer* UpdateTimer() const { return m_timer; }
    IReviewHost* Host() const { return m_host; }
    int LineHeight() const { return m_startHeight; }

    QAction* BoldBut = nullptr;
    QAction* ItalicBut = nullptr;
    QAction* UnderBut = nullptr;
    QAction* EditBut = nullptr;
    QAction* SpellBut = nullptr;
    QAction* LinkBut = nullptr;
    QAction* PropBut = nullptr;
    QAction* FindBut = nullptr;
    QAction* OptionsBut = nullptr;

signals:
    void Rebuilt();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Keeps the window's place ("Review") for the next opening.
    void SaveReviewPlacement();
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Rebuild();
    void ClearRows();
    bool MakeRows(const struct TReviewPass& pass, const QFont& font);
    bool AddClueRow(const struct TReviewRow& row, const QFont& font);
    void UpdateStyleButtons();
    void EnableButtons();
    void FindClosed();
    void Fail(const QString& text, const QString& caption);
    TReviewEdit* EditOf(QWidget* row) const;
    bool CurrentRowFocused() const;

    IReviewHost* m_host;
    IReviewHost m_noHost;
    QPointer<TGrid> TheGrid;
    QToolBar* m_bar = nullptr;
    QScrollArea* m_scroller = nullptr;
    QWidget* m_rows = nullptr;
    QLabel* m_acrossLab = nullptr;
    QLabel* m_downLab = nullptr;
    QTimer* m_timer = nullptr;
    QPointer<TFindDialog> m_find;
    std::vector<QWidget*> m_revObjects;
    std::vector<QWidget*> m_findObjects;
    TReviewSettings m_settings;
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
    QPointer<TReviewEdit> m_topEdit, m_botEdit, m_currentEdit, m_lastEdit;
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
    QPointer<TSolLabel> m_lastFindLabel;
    QPointer<QWidget> m_lastMatch;
    int m_wheelAccum = 0;
};

// The one review window of the program (null while none is open).
TReviewDi* ReviewWindow();
void SetReviewWindow(TReviewDi* window);

} // namespace qlx
