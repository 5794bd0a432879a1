/*
 * Builds and edits a chain of linked clues through two lists whose items carry slot pointers.
 * SetWords fills them from the grid, either opening an existing chain or moving the grid's
 * selected slots into the right list. Moves and reorderings end in RebuildPreview, which derives
 * answer, format and number text anew from the right list. No clue is written until SetLinks,
 * which takes the opened chain apart, builds new links in list order and stores the three texts on
 * the first clue. SetWords has to run before it, to set TheGrid and StartSlots.
 */
#include "clues/ui/LinkWordsDi.h"

#include "base/Hints.h"
#include "base/ui/HelpTopics.h"
#include "base/WordFormats.h"
#include "grid/LinkWords.h"
#include "grid/Grid.h"
#include "wordlists/WordListLetterMaps.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qlx {

namespace {
const QString kLinkCaption = QStringLiteral("Vincular Pistas");
// The item data role that holds the slot pointer; MakeItem writes it and ItemSlot reads it back.
constexpr int kSlotRole = Qt::UserRole + 1;
} // namespace

TLinkWordsDi::TLinkWordsDi(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("LinkWordsDi"));
    setWindowTitle(kLinkCaption);

    auto* srcLabel = new QLabel(QStringLiteral("Palabras sin vínculo disponibles"));
    srcLabel->setObjectName(QStringLiteral("SrcLabel"));
    Words = new QListWidget;
    Words->setObjectName(QStringLiteral("Words"));
    // Sorting applies to this list alone. The right list stays unsorted because its row order is
    // the order of the chain.
    Words->setSortingEnabled(true);
    Words->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* dstLabel = new QLabel(QStringLiteral("Palabras a vincular"));
    dstLabel->setObjectName(QStringLiteral("DstLabel"));
    LinkWords = new QListWidget;
    LinkWords->setObjectName(QStringLiteral("LinkWords"));
    LinkWords->setSelectionMode(QAbstractItemView::ExtendedSelection);

    m_include = new QToolButton;
    m_include->setObjectName(QStringLiteral("IncludeBtn"));
    m_include->setText(QStringLiteral(">"));
    m_exclude = new QToolButton;
    m_exclude->setObjectName(QStringLiteral("ExcludeBtn"));
    m_exclude->setText(QStringLiteral("<"));
    m_exclude->setEnabled(false);
    auto* up = new QToolButton;
    up->setObjectName(QStringLiteral("SpeedButton1"));
    up->setArrowType(Qt::UpArrow);
    auto* down = new QToolButton;
    down->setObjectName(QStringLiteral("SpeedButton2"));
    down->setArrowType(Qt::DownArrow);

    auto* label2 = new QLabel(QStringLiteral("Palabra de solución:"));
    PreviewTxt = new QLineEdit;
    PreviewTxt->setObjectName(QStringLiteral("PreviewTxt"));
    auto* label3 = new QLabel(QStringLiteral("&Texto de número de pista:"));
    NumText = new QLineEdit;
    NumText->setObjectName(QStringLiteral("NumText"));
    label3->setBuddy(NumText);
    auto* label1 = new QLabel(QStringLiteral("&Formato de palabra:"));
    FormatTxt = new QLineEdit;
    FormatTxt->setObjectName(QStringLiteral("FormatTxt"));
    label1->setBuddy(FormatTxt);

    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"));
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    Button1 = new QPushButton(QStringLiteral("Config. enlace&s y nuevo conjunto"));
    Button1->setObjectName(QStringLiteral("Button1"));
    // With auto-default on, this button would become the default one while it has the focus, and
    // Enter would run it instead of OK.
    Button1->setAutoDefault(false);

    auto* lists = new QGridLayout;
    lists->addWidget(srcLabel, 0, 0);
    lists->addWidget(dstLabel, 0, 2);
    lists->addWidget(Words, 1, 0);
    auto* mid = new QVBoxLayout;
    mid->addStretch();
    mid->addWidget(m_include);
    mid->addWidget(m_exclude);
    mid->addStretch();
    lists->addLayout(mid, 1, 1);
    lists->addWidget(LinkWords, 1, 2);
    auto* order = new QVBoxLayout;
    order->addStretch();
    order->addWidget(up);
    order->addWidget(down);
    order->addStretch();
    lists->addLayout(order, 1, 3);
    auto* fields = new QGridLayout;
    fields->addWidget(label2, 0, 0);
    fields->addWidget(PreviewTxt, 0, 1);
    fields->addWidget(label3, 1, 0);
    fields->addWidget(NumText, 1, 1);
    fields->addWidget(label1, 2, 0);
    fields->addWidget(FormatTxt, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    SetHelpContext(this, 29);
    buttons->addWidget(NewHelpButton(this));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(Words, &QListWidget::itemSelectionChanged, this, &TLinkWordsDi::WordsClick);
    connect(Words, &QListWidget::itemDoubleClicked, this, [this] { IncludeBtnClick(); });
    connect(m_include, &QToolButton::clicked, this, &TLinkWordsDi::IncludeBtnClick);
    connect(m_exclude, &QToolButton::clicked, this, &TLinkWordsDi::ExcludeBtnClick);
    connect(up, &QToolButton::clicked, this, [this] { ChangeOrder(-1); });
    connect(down, &QToolButton::clicked, this, [this] { ChangeOrder(1); });
    // editingFinished comes from the user leaving the field or pressing Enter, not from setText,
    // so the answer and format fields can rewrite each other without a loop.
    connect(PreviewTxt, &QLineEdit::editingFinished, this, &TLinkWordsDi::PreviewTxtExit);
    connect(FormatTxt, &QLineEdit::editingFinished, this, &TLinkWordsDi::UpdateFormatting);
    connect(ok, &QPushButton::clicked, this, [this] { SetLinks(true); });
    connect(Button1, &QPushButton::clicked, this, [this] { SetLinks(false); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The item stores the bare address of the slot and does not own it, so the slot has to outlive the
// item. Both lists use the same kind of item, which lets MoveSelected hand items over unchanged.
QListWidgetItem* TLinkWordsDi::MakeItem(TWordSlotId* id, const QString& text) const
{
    auto* item = new QListWidgetItem(text);
    item->setData(kSlotRole, QVariant::fromValue(reinterpret_cast<quintptr>(id)));
    return item;
}

TWordSlotId* TLinkWordsDi::ItemSlot(const QListWidgetItem* item)
{
    return reinterpret_cast<TWordSlotId*>(item->data(kSlotRole).value<quintptr>());
}

TWordSlotIds TLinkWordsDi::LinkSlots() const
{
    TWordSlotIds ids;
    for (int i = 0; i < LinkWords->count(); ++i)
        ids.push_back(ItemSlot(LinkWords->item(i)));
    return ids;
}

QString TLinkWordsDi::ItemAnswer(const TWordSlotId& id) const
{
    // A chain's head would give the whole chain's answer: its own letters only.
    const bool head = id.Sq()->HasClueLinkStart(id.Direc());
    return TheGrid->GetSolutionWord(id.Sq()->Pos(), id.Direc(), false, head);
}

// Works in two ways. With a chain, given or found at the selection, it shows the chain with the
// texts stored on its head and returns early. Otherwise it starts a new set from the selected
// slots, or an empty one.
void TLinkWordsDi::SetWords(TGrid& grid, const TWordSlotIds* chainIds)
{
    TheGrid = &grid;
    m_aText = grid.ClueSettings().ClueProps.AText.isNull() ? QLatin1Char('A') : grid.ClueSettings().ClueProps.AText;
    m_dText = grid.ClueSettings().ClueProps.DText.isNull() ? QLatin1Char('D') : grid.ClueSettings().ClueProps.DText;
    Words->clear();
    LinkWords->clear();
    StartSlots.clear();

    int j = 0;
    TWordSlotIds selected;
    for (int i = 0; i < grid.xmaxymax(); ++i) {
        TSquare* sq = grid.Square(i);
        if (!sq->HasAClueStart())
            continue;
        // Counts squares, not slots: if the third starting square begins a word both ways, its
        // items end in "(3A)" and "(3D)" with the fallback letters.
        ++j;
        for (bool across : {true, false}) {
            if (!sq->HasClueStartDirec(across))
                continue;
            // Collected before linked clues are skipped below, because a selected slot that heads
            // a chain must still be found when the chain to edit is looked up.
            if (grid.IsSlotSelected(sq->Pos(), across, false))
                selected.push_back(sq->SlotId(across));
            const TClue* clue = sq->Clue(across);
            if (clue && clue->Links)
                continue;
            Words->addItem(MakeItem(sq->SlotId(across),
                                    grid.GetSolutionWord(sq->Pos(), across) + QStringLiteral(" (") + QString::number(j)
                                        + (across ? m_aText : m_dText) + QLatin1Char(')')));
        }
    }

    TWordSlotIds chain;
    if (chainIds) {
        chain = *chainIds;
    } else {
        // The first selected slot that starts a chain decides which one is edited; further
        // selected chains are ignored.
        for (TWordSlotId* id : selected) {
            if (id->Sq()->HasClueLinkStart(id->Direc())) {
                try {
                    chain = id->Sq()->GetLinkedSlots(id->Direc());
                } catch (const std::exception&) {
                    // If the chain can't be followed, the dialog still opens on its head alone.
                    chain = {id};
                }
                break;
            }
        }
    }

    if (!chain.empty()) {
        for (size_t k = 0; k < chain.size(); ++k) {
            TWordSlotId* id = chain[k];
            const QPoint p = id->Sq()->Pos();
            // The last argument limits the head to its own letters, as ItemAnswer does, so that
            // the row doesn't show the answer of the whole chain.
            const QString answer = k == 0 ? grid.GetSolutionWord(p, id->Direc(), false, true) : ItemAnswer(*id);
            LinkWords->addItem(MakeItem(id,
                                        answer + QStringLiteral(" (") + SlotDefaultNumber(*id)
                                            + (id->Direc() ? m_aText : m_dText) + QLatin1Char(')')));
        }
        const TWordSlotId* head = chain.front();
        const TClue* headClue = head->Sq()->Clue(head->Direc());
        // Here the head is asked without that argument, since this field shows the answer of the
        // whole chain. The fields are filled from the stored clue and not by RebuildPreview, which
        // would replace a custom format or number text with derived ones.
        PreviewTxt->setText(grid.GetSolutionWord(head->Sq()->Pos(), head->Direc()));
        FormatTxt->setText(headClue ? headClue->Format : QString());
        NumText->setText(headClue && headClue->Links ? headClue->Links->NumberText : QString());
        StartSlots = chain;
        // Saved just once, while the button still has its linking caption. Saving again on a later
        // chain could store the deleting caption as the one to restore.
        if (SetLinksTxt.isEmpty())
            SetLinksTxt = Button1->text();
        Button1->setText(QStringLiteral("Borrar enlaces"));
        UpdateButtons();
        return;
    }

    bool any = false;
    for (int i = 0; i < Words->count(); ++i) {
        // Selecting an item runs WordsClick, which rewrites the grid's selection. The test
        // therefore uses the list gathered earlier and not the grid.
        const bool sel = SlotIdsContain(selected, ItemSlot(Words->item(i)));
        Words->item(i)->setSelected(sel);
        any = any || sel;
    }
    if (any) {
        IncludeBtnClick();
        LinkWords->setFocus();
    } else {
        RebuildPreview();
        UpdateButtons();
    }
}

// Moves the selected items and then selects a neighbour, so that repeated clicks walk through the
// list. Ownership goes from one list to the caller with takeItem and on to the other with addItem.
// With nothing selected no item moves, but the first row becomes selected.
void TLinkWordsDi::MoveSelected(QListWidget* from, QListWidget* to)
{
    std::vector<int> rows;
    for (int i = 0; i < from->count(); ++i)
        if (from->item(i)->isSelected())
            rows.push_back(i);
    const int first = rows.empty() ? 0 : rows.front();
    // Last to first: a block arrives in the other list reversed.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        QListWidgetItem* item = from->takeItem(*it);
        item->setSelected(false);
        to->addItem(item);
    }
    from->clearSelection();
    if (from->count() > 0) {
        // Picks the row that followed the first moved one, or the last row if none is left there.
        // Taking rows 2 and 3 out of four leaves two rows, and min(2, 1) selects row 1.
        const int at = std::min(first, from->count() - 1);
        from->setCurrentRow(at);
        from->item(at)->setSelected(true);
    }
    from->setFocus();
    UpdateButtons();
}

void TLinkWordsDi::IncludeBtnClick()
{
    MoveSelected(Words, LinkWords);
    RebuildPreview();
    if (TheGrid) {
        // MoveSelected changes the selection on the left, and WordsClick answers by marking those
        // words in the grid. This runs afterwards so that the grid ends up showing the chain.
        TheGrid->ClearSelection();
        SelectInGrid(LinkSlots());
    }
}

void TLinkWordsDi::ExcludeBtnClick()
{
    MoveSelected(LinkWords, Words);
    RebuildPreview();
    if (TheGrid)
        TheGrid->ClearSelection();
}

void TLinkWordsDi::WordsClick()
{
    if (!TheGrid)
        return;
    TWordSlotIds ids;
    for (QListWidgetItem* item : Words->selectedItems())
        ids.push_back(ItemSlot(item));
    TheGrid->ClearSelection();
    SelectInGrid(ids);
}

void TLinkWordsDi::SelectInGrid(const TWordSlotIds& chainIds)
{
    for (const TWordSlotId* id : chainIds)
        TheGrid->SelectWord(*id, false);
}

// Moves the current item of the chain by step, -1 for up and 1 for down. It does nothing when the
// current row isn't selected or the target lies outside the list, such as row 0 with step -1.
void TLinkWordsDi::ChangeOrder(int step)
{
    const int row = LinkWords->currentRow();
    if (row < 0 || !LinkWords->item(row)->isSelected())
        return;
    const int to = row + step;
    if (to < 0 || to >= LinkWords->count())
        return;
    QListWidgetItem* item = LinkWords->takeItem(row);
    // The index counts after the removal, so the same target fits both directions: row 1 moved
    // down is inserted at 2, behind the former row 2.
    LinkWords->insertItem(to, item);
    LinkWords->clearSelection();
    LinkWords->setCurrentRow(to);
    item->setSelected(true);
    RebuildPreview();
}

void TLinkWordsDi::UpdateButtons()
{
    m_include->setEnabled(Words->count() > 0);
    m_exclude->setEnabled(LinkWords->count() > 0);
}

// Runs after each change to the chain list and overwrites what was typed in the three fields,
// because answer, format and number text depend on the slots and their order.
void TLinkWordsDi::RebuildPreview()
{
    // Once an opened chain is altered, the button links again instead of deleting. SetLinks reads
    // the caption to tell the two apart, so this changes what the button does.
    if (!SetLinksTxt.isEmpty())
        Button1->setText(SetLinksTxt);
    if (LinkWords->count() == 0 || !TheGrid) {
        PreviewTxt->clear();
        FormatTxt->clear();
        NumText->clear();
        return;
    }
    Button1->setEnabled(LinkWords->count() >= 2);
    QString text;
    const TWordSlotIds ids = LinkSlots();
    for (const TWordSlotId* id : ids)
        text += ItemAnswer(*id) + QLatin1Char(' ');
    // Each answer was followed by a space, so "ROJO" and "VINO" give "ROJO VINO" once the last one
    // is trimmed.
    text = text.trimmed();
    PreviewTxt->setText(text);
    FormatTxt->setText(GetWordFormat(text));
    NumText->setText(SlotIdsNumberString(ids));
}

void TLinkWordsDi::PreviewTxtExit()
{
    FormatTxt->setText(GetWordFormat(PreviewTxt->text().trimmed()));
}

// The reverse of PreviewTxtExit: the answer loses its separators, and the typed format is laid
// over the bare letters.
void TLinkWordsDi::UpdateFormatting()
{
    QString result;
    ApplyWordFormat(StripWordSeparators(PreviewTxt->text().trimmed()), FormatTxt->text(), true, result);
    PreviewTxt->setText(result);
}

// Writes the list to the clues. fromOK closes the dialog afterwards; otherwise it stays open for
// the next set, except after deleting a chain.
void TLinkWordsDi::SetLinks(bool fromOK)
{
    TGrid& grid = *TheGrid;
    const bool hadChain = !StartSlots.empty();
    if (hadChain) {
        const TWordSlotId* head = StartSlots.front();
        // The old chain goes first, through the head it had on opening, because the list may since
        // have lost, gained or reordered slots.
        grid.ClearClueLinks(head->Sq(), head->Direc());
    }
    // The caption is the mode switch, so it must match the text set in SetWords exactly.
    if (!fromOK && Button1->text() == QStringLiteral("Borrar enlaces")) {
        HasChanged = true;
        StartSlots.clear();
        grid.SetHasChanged(true);
        accept();
        return;
    }
    const TWordSlotIds ids = LinkSlots();
    // One slot makes no chain. If a chain was open it has already been removed above, which still
    // counts as a change.
    if (ids.size() < 2) {
        if (hadChain) {
            HasChanged = true;
            grid.SetHasChanged(true);
        }
        StartSlots.clear();
        if (fromOK)
            accept();
        return;
    }

    grid.SetHasChanged(true);
    TLink* previous = nullptr;
    const TWordSlotId* previousId = nullptr;
    for (TWordSlotId* id : ids) {
        TClue* clue = id->Sq()->GetMakeClue(id->Direc());
        // A new TLink replaces the one the clue had. The raw pointer kept in previous stays valid
        // because the clue owns the object.
        clue->Links = std::make_unique<TLink>();
        TLink* link = clue->Links.get();
        if (previous) {
            // Links both neighbours at once. For slots a, b, c the second pass sets b's previous
            // to a and a's next to b; the third does the same for b and c. The outer ends of a and
            // c keep what TLink starts with.
            link->PreviousPos = previousId->Sq()->Pos();
            link->PreviousDirec = previousId->Direc();
            previous->NextPos = id->Sq()->Pos();
            previous->NextDirec = id->Direc();
        }
        previous = link;
        previousId = id;
    }
    TClue* headClue = ids.front()->Sq()->Clue(ids.front()->Direc());
    // The first clue carries number text, format and answer for the whole chain.
    headClue->Links->NumberText = NumText->text();
    headClue->Format = FormatTxt->text();
    headClue->Solution = PreviewTxt->text().trimmed();
    // The number counts as default as long as it equals the text derived from the slots; a text of
    // the user's own brings up the hint.
    headClue->DefaultNumber = headClue->Links->NumberText == SlotIdsNumberString(ids);
    if (!headClue->DefaultNumber)
        ShowHintDlg(kLinkCaption, LinkNumberHintText(), 1024, QString(), HINT_OK, 29);
    HasChanged = true;
    StartSlots.clear();
    if (fromOK) {
        accept();
        return;
    }
    // With the selection cleared, SetWords finds no chain to reopen and starts an empty set, while
    // the words just linked no longer appear on the left.
    grid.ClearSelection();
    SetWords(grid, nullptr);
    RebuildPreview();
}

} // namespace qlx
