#pragma once
// The page-header editor: header A and header B of a puzzle (or one set for
// both), each three rich-text parts with "%" fields, and the user's default
// headers in the settings file.

#include <QDialog>
#include <QStringList>
#include <QTextCharFormat>

#include <functional>

class QCheckBox;
class QComboBox;
class QSpinBox;
class QTabBar;
class QToolButton;
class QMenu;

namespace qlx {

class TGrid;
class TQXRichEdit;

class TMainHeaderDi : public QDialog {
    Q_OBJECT
public:
    // settingsFile: the file of the default headers.
    TMainHeaderDi(QWidget* parent, const QString& settingsFile);
    ~TMainHeaderDi() override;

    // Binds the grid and shows header A (or B); nothing changes when the
    // grid and the tab are the same and no reset is due.
    void SetGrid(TGrid* grid, bool useB);
    void FormShow();
    void PuzTabsChange();
    void SameHeadsClick();
    // The three edits (and the other set while the sets differ), set A first.
    QStringList ComposeHeaders() const;
    void Button1Click(); // OK
    void Button3Click(); // save as defaults
    void Button4Click(); // use the defaults
    void InsertField(int tag);
    void AlignButtonClick(int tag); // 0 left, 1 right, 2 centre
    // The font dialog for the selection of the current edit.
    void SelectFont();

    TQXRichEdit* QXRichEdit1;
    TQXRichEdit* QXRichEdit2;
    TQXRichEdit* QXRichEdit3;
    QTabBar* PuzTabs;
    QCheckBox* SameHeads;
    QComboBox* FontName;
    QSpinBox* FontSize;
    QMenu* InsertMenu;

    QStringList DefL;
    QStringList CurL;
    TGrid* AGrid = nullptr;
    bool MustReset = false;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TQXRichEdit* Edit(int i) const;
    void LoadEdits(const QStringList& list, int first);
    void SelectionChange();
    void ApplyCharFormat(const std::function<void(QTextCharFormat&)>& change);
    TQXRichEdit* CurrEdit = nullptr;
    bool FUpdating = false;
    QString m_settingsFile;
    QToolButton* m_bold;
    QToolButton* m_italic;
    QToolButton* m_underline;
};

} // namespace qlx
