#pragma once
// "Vincular Pistas": builds, reorders and removes a chain of linked clues.
// The left list holds the numbered slots that belong to no chain, the right
// one the slots of the chain in their order; OK links them, the second
// button links them and starts a new set (or, opened on a chain, deletes it).

#include "grid/Squares.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

namespace qlx {

class TGrid;

class TLinkWordsDi : public QDialog {
    Q_OBJECT
public:
    explicit TLinkWordsDi(QWidget* parent = nullptr);

    // Fills the dialog before it is shown: chainIds holds the chain to edit, or
    // null for the chain at the grid's selection (or a new one).
    void SetWords(TGrid& grid, const TWordSlotIds* chainIds);

    TGrid* TheGrid = nullptr;
    TWordSlotIds StartSlots;
    QString SetLinksTxt;
    bool HasChanged = false;

    // Commands (public for the tests, as the buttons run them).
    void IncludeBtnClick();
    void ExcludeBtnClick();
    void ChangeOrder(int step);
    void SetLinks(bool fromOK);
    void PreviewTxtExit();
    void UpdateFormatting();

    QListWidget* Words = nullptr;
    QListWidget* LinkWords = nullptr;
    QLineEdit* PreviewTxt = nullptr;
    QLineEdit* NumText = nullptr;
    QLineEdit* FormatTxt = nullptr;
    QPushButton* Button1 = nullptr;

private:
    QListWidgetItem* MakeItem(TWordSlotId* id, const QString& text) const;
    static TWordSlotId* ItemSlot(const QListWidgetItem* item);
    TWordSlotIds LinkSlots() const;
    QString ItemAnswer(const TWordSlotId& id) const;
    void MoveSelected(QListWidget* from, QListWidget* to);
    void UpdateButtons();
    void RebuildPreview();
    void SelectInGrid(const TWordSlotIds& chainIds);
    void WordsClick();

    QToolButton* m_include = nullptr;
    QToolButton* m_exclude = nullptr;
    QChar m_aText, m_dText;
};

} // namespace qlx
