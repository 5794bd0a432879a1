/*
 * Windows that let the user add words to or remove words from open word lists, and that show
 * progress while the lists change. DoAddWords and DoRemoveWords fetch the open lists from an
 * installed provider, run a modal dialog, and pass the sorted words and chosen lists it leaves in
 * its fields to RunListUpdate. That runs the change on one list after another behind
 * TWaitUpdatingDi, whose Cancel reaches both the loop and the lists. TAddWaitDi is the separate
 * progress window for a single list, created through a factory that InstallListWindows must
 * register first.
 */
#include "wordlists/ui/ListUpdateDialogs.h"
#include "base/ui/ModalDialogs.h"

#include "base/ui/WindowProcs.h"
#include "base/CodePages.h"
#include "base/Exceptions.h"
#include "base/LetterMaps.h"
#include "base/ui/Controls.h"
#include "wordlists/WordList.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace qlx {

namespace {

// Set by SetOpenListsProvider and read by OpenWordLists. Until a provider is installed it is empty
// and the program counts as having no open lists.
TOpenListsProvider g_openLists;

QLabel* NamedLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// A QDialog makes its push buttons auto-default, so Enter in a field would click one of them.
// Turning that off leaves Enter to the button a dialog explicitly marks with setDefault, or to its
// own key handling.
QPushButton* NamedButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Rows are appended in the order of the vector, and the boxes filled here are not sorted, so row k
// is lists[k]; DoAddWords and DoRemoveWords rely on this to preselect a row by index. The item
// holds a bare pointer and does not own the list, which must outlive the dialog.
void FillLists(QListWidget* box, const std::vector<TListChoice>& lists)
{
    for (const TListChoice& c : lists) {
        auto* item = new QListWidgetItem(c.Name, box);
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(c.List)));
    }
}

// Counterpart of FillLists: the cast is valid only for items made there, because the pointer
// travels as void* under Qt::UserRole.
TWordList* ListOf(const QListWidgetItem* item)
{
    return static_cast<TWordList*>(item->data(Qt::UserRole).value<void*>());
}

// Every list, or none when all were chosen.
void ToggleAll(QListWidget* box)
{
    // Decided over the whole box before any row changes. With rows chosen, chosen, not chosen, all
    // becomes false and the three end up chosen; a second click finds all true and clears them.
    bool all = true;
    for (int k = 0; k < box->count(); ++k)
        all = all && box->item(k)->isSelected();
    for (int k = 0; k < box->count(); ++k)
        box->item(k)->setSelected(!all);
}

// The chosen lists in the box's order, each asked about a read-only file.
TWordListList ChosenLists(QListWidget* box)
{
    TWordListList out;
    for (int k = 0; k < box->count(); ++k) {
        if (!box->item(k)->isSelected())
            continue;
        TWordList* l = ListOf(box->item(k));
        // Leaves by EAbort when refused, so no partial result is returned; both OKBtnClick
        // handlers catch it and keep their dialog open.
        l->QueryModify(); // a refusal ends the OK quietly
        out.push_back(l);
    }
    return out;
}

// Wraps a list name at 22 characters, at tabs, spaces and hyphens.
QString WrapName(const QString& name)
{
    // A break comes at the first separator at or after the 22nd character, so a line can run
    // longer than 22. Three words of ten letters: after the second space the line holds 10+1+10+1
    // = 22 characters, is trimmed to 21 and ends there; the third word goes on the next line. A
    // hyphen stays at the line's end, while a space or tab is trimmed off.
    QString out, line;
    for (QChar c : name) {
        line += c;
        if (line.size() >= 22 && (c == u' ' || c == u'\t' || c == u'-')) {
            out += line.trimmed() + u'\n';
            line.clear();
        }
    }
    return out + line;
}

// The window side of a pool update.
class TWaitUpdateUi : public IListUpdateUi {
public:
    // Holds the window without owning it, so the window must be declared before this object and
    // outlive it.
    explicit TWaitUpdateUi(TWaitUpdatingDi* di)
        : m_di(di)
    {
    }
    // The wait cursor covers the time before the window appears; ShowWait takes it away again once
    // the window itself shows that work is going on.
    void Begin() override
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursor = true;
    }
    void ShowWait() override
    {
        // Only the wait window takes input while lists are rewritten.
        m_di->setWindowModality(Qt::ApplicationModal);
        // The modality is set before this call because Qt applies a change of modality only when a
        // window is next shown.
        m_di->show();
        RestoreCursor();
    }
    void Pump(bool shown) override
    {
        // Before the wait window is up, clicks and keys are held back so they can't act on the
        // program's other windows during the change. Once it is shown, its modality does that job,
        // and input must be let through for Cancel to work.
        QCoreApplication::processEvents(shown ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    bool Cancelled() const override { return m_di->Cancelled; }
    void End() override
    {
        RestoreCursor();
        m_di->hide();
    }
    // Covers an exit without End, such as an exception, which would otherwise leave the wait
    // cursor on for the whole program.
    ~TWaitUpdateUi() override { RestoreCursor(); }

private:
    void RestoreCursor()
    {
        // Qt keeps override cursors on a stack. The flag pairs one restore with the one set in
        // Begin, so ShowWait, End and the destructor can each call this without popping a cursor
        // that belongs to other code.
        if (m_cursor)
            QApplication::restoreOverrideCursor();
        m_cursor = false;
    }
    TWaitUpdatingDi* m_di;
    bool m_cursor = false;
};

} // namespace

// ---------------------------------------------------------------- progress

void InstallListWindows()
{
    // A hidden wait shows no window, only a busy cursor. The "hiddenWait" property carries that
    // fact to TAddWaitDi::Finish, which has to undo the cursor.
    SetListWaitFactory([](TWordList& list, bool hidden) -> std::unique_ptr<IListWait> {
        // No parent: the change owns the window and frees it.
        auto di = std::make_unique<TAddWaitDi>(nullptr, list);
        if (hidden)
            QApplication::setOverrideCursor(Qt::BusyCursor);
        di->setProperty("hiddenWait", hidden);
        if (!hidden) {
            di->setWindowModality(Qt::ApplicationModal);
            di->show();
        }
        return di;
    });
}

TAddWaitDi::TAddWaitDi(QWidget* owner, TWordList& list)
    : QDialog(owner)
    , WordLIst(&list)
{
    setObjectName(QStringLiteral("AddWaitDi"));
    setWindowTitle(QStringLiteral("Changing Word List"));
    // The window is held by a unique_ptr, so closing it must not delete it as well.
    setAttribute(Qt::WA_DeleteOnClose, false);
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(Bevel1);
    Label1 = NamedLabel(QStringLiteral("Label1"), QStringLiteral("Adding From:"), Bevel1);
    AddingFrom = NamedLabel(QStringLiteral("AddingFrom"), QString(), Bevel1);
    Label2 = NamedLabel(QStringLiteral("Label2"), QStringLiteral("Doing words of length:"), Bevel1);
    WordLens = NamedLabel(QStringLiteral("WordLens"), QString(), Bevel1);
    Label4 = NamedLabel(QStringLiteral("Label4"), QStringLiteral("Number of words added:"), Bevel1);
    AddedNumber = NamedLabel(QStringLiteral("AddedNumber"), QStringLiteral("0"), Bevel1);
    Label3 = NamedLabel(QStringLiteral("Label3"), QStringLiteral("Number of duplicates:"), Bevel1);
    NumDup = NamedLabel(QStringLiteral("NumDup"), QStringLiteral("0"), Bevel1);
    Label5 = NamedLabel(QStringLiteral("Label5"), QStringLiteral("Number of words removed:"), Bevel1);
    RemovedNumber = NamedLabel(QStringLiteral("RemovedNumber"), QStringLiteral("0"), Bevel1);
    const QList<QLabel*> labels
        = {Label1, AddingFrom, Label2, WordLens, Label4, AddedNumber, Label3, NumDup, Label5, RemovedNumber};
    // The labels alternate caption and value, so k / 2 is the row and k % 2 the column:
    // AddedNumber, at k = 5, lands in row 2, column 1. A new pair must keep that order.
    for (int k = 0; k < labels.size(); ++k)
        g->addWidget(labels[k], k / 2, k % 2);
    WaitingFor = NamedLabel(QStringLiteral("WaitingFor"), QString(), this);
    WaitingFor->setWordWrap(true);
    WaitingFor->hide();
    OkBtn = NamedButton(QStringLiteral("OkBtn"), QStringLiteral("&OK"), this);
    CancelBtn = NamedButton(QStringLiteral("CancelBtn"), QStringLiteral("Cancel"), this);
    // OK and Cancel are never offered together: Cancel serves while the change runs, and Finish
    // swaps in OK for the closing summary.
    OkBtn->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Bevel1);
    v->addWidget(WaitingFor);
    v->addLayout(buttons);
    // Cancel goes to DoCancel and not to reject, so the window stays up until the change itself
    // has stopped and calls Finish.
    connect(CancelBtn, &QPushButton::clicked, this, &TAddWaitDi::DoCancel);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
}

void TAddWaitDi::SetList(const QString& name)
{
    AddingFrom->setText(WrapName(name));
}

void TAddWaitDi::ChangeLabel(const QString& text)
{
    Label1->setText(text);
}

void TAddWaitDi::SetLength(const QString& text)
{
    WordLens->setText(text);
    // Paints at once, since the change may not return to the event loop before the next update.
    // SetCount and ShowWaitingFor do the same.
    WordLens->repaint();
}

void TAddWaitDi::SetCount(Field field, int n)
{
    // A field other than Added or Duplicates means the removed count; Grey uses the same mapping
    // and has to stay in step with it.
    QLabel* l = field == Added ? AddedNumber : field == Duplicates ? NumDup : RemovedNumber;
    l->setText(QString::number(n));
    l->repaint();
}

// Dims the caption and number of a count that does not apply to the current change.
void TAddWaitDi::Grey(Field field)
{
    QLabel* a = field == Added ? Label4 : field == Duplicates ? Label3 : Label5;
    QLabel* b = field == Added ? AddedNumber : field == Duplicates ? NumDup : RemovedNumber;
    a->setEnabled(false);
    b->setEnabled(false);
}

// Ends the progress display. With closeOnFinish the window just closes; otherwise it turns into a
// modal summary of the counts and this call returns only when the user dismisses it, even if the
// wait was hidden until now.
void TAddWaitDi::Finish(bool closeOnFinish)
{
    if (property("hiddenWait").toBool()) {
        QApplication::restoreOverrideCursor();
        // Cleared so that a second Finish does not pop another override cursor.
        setProperty("hiddenWait", false);
    }
    if (closeOnFinish) {
        close();
        return;
    }
    CancelBtn->hide();
    OkBtn->show();
    AddingFrom->clear();
    WordLens->clear();
    // The window may be on screen already, and new modality takes effect only at the next show;
    // hiding it first lets ExecModal bring it back as a proper modal dialog.
    hide();
    setWindowModality(Qt::ApplicationModal);
    ExecModal(*this);
}

// Lets a click on Cancel and pending paints through while the change occupies the thread, so the
// change has to call this regularly.
void TAddWaitDi::Pump()
{
    QCoreApplication::processEvents();
}

// Shows who holds the list while the change waits for it; an empty holder means the wait is over
// and hides the line.
void TAddWaitDi::ShowWaitingFor(const QString& holder)
{
    WaitingFor->setText(holder.isEmpty()
                            ? QString()
                            : QStringLiteral("La lista está en uso por %1. Esperando a que termine...").arg(holder));
    WaitingFor->setVisible(!holder.isEmpty());
    WaitingFor->repaint();
}

// Only asks the list to stop. The window is neither closed nor changed here; that is left to
// Finish.
void TAddWaitDi::DoCancel()
{
    if (WordLIst)
        WordLIst->CancelChange();
}

// ---------------------------------------------------------------- pool updates

TWaitUpdatingDi::TWaitUpdatingDi(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("WaitUpdatingDi"));
    setWindowTitle(QStringLiteral("Administrador de Lista de Palabras"));
    ActivityIndicator1 = new TActivityIndicator(this);
    ActivityIndicator1->setObjectName(QStringLiteral("ActivityIndicator1"));
    Label1 = NamedLabel(QStringLiteral("Label1"), QStringLiteral("Actualizando listas..."), this);
    Cancel = NamedButton(QStringLiteral("Cancel"), QStringLiteral("Cancelar"), this);
    auto* v = new QVBoxLayout(this);
    auto* h = new QHBoxLayout;
    h->addWidget(ActivityIndicator1);
    h->addWidget(Label1, 1);
    v->addLayout(h);
    v->addWidget(Cancel, 0, Qt::AlignHCenter);
    connect(Cancel, &QPushButton::clicked, this, &TWaitUpdatingDi::CancelClick);
}

// Two signals are needed: the flag, read through TWaitUpdateUi::Cancelled, is for the update as a
// whole, and CancelChange addresses the lists themselves, including one whose change is in
// progress. WordLists must therefore be filled before the update starts.
void TWaitUpdatingDi::CancelClick()
{
    Cancelled = true;
    for (TWordList* l : WordLists)
        l->CancelChange();
}

void TWaitUpdatingDi::closeEvent(QCloseEvent* e)
{
    // Only the task's end closes this window.
    e->ignore();
}

// QDialog would answer Escape by rejecting, which hides the window while the update goes on. Here
// Escape counts as Cancel and the window waits for the task's end.
void TWaitUpdatingDi::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        CancelClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

void RunListUpdate(const std::function<void(const std::atomic<bool>& cancelled)>& proc, QWidget* callerForm,
                   const TWordListList& lists, const QString& labelText)
{
    // The callers below arrive with their dialog already accepted and hidden, so the wait window
    // is attached to that dialog's parent and only borrows its title.
    TWaitUpdatingDi di(callerForm ? callerForm->parentWidget() : nullptr);
    if (!labelText.isEmpty())
        di.Label1->setText(labelText);
    if (callerForm)
        di.setWindowTitle(callerForm->windowTitle());
    di.WordLists = lists;
    // Declared after di, so it is destroyed first and its pointer to the window stays valid to the
    // end.
    TWaitUpdateUi ui(&di);
    RunListUpdate(proc, std::vector<TWordList*>(lists.begin(), lists.end()), ui);
}

// ---------------------------------------------------------------- score

TWdScoreDi::TWdScoreDi(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("WdScoreDi"));
    setWindowTitle(QStringLiteral("Puntaje de palabra"));
    HeadingLab = NamedLabel(QStringLiteral("HeadingLab"), QString(), this);
    Score = new QSpinBox(this);
    Score->setObjectName(QStringLiteral("Score"));
    Score->setRange(1, 100);
    Score->setValue(50);
    OKBtn = NamedButton(QStringLiteral("OKBtn"), QStringLiteral("OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = NamedButton(QStringLiteral("CancelBtn"), QStringLiteral("Cancelar"), this);
    auto* v = new QVBoxLayout(this);
    v->addWidget(HeadingLab);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Nuevo puntaje:"), this));
    h->addWidget(Score);
    v->addLayout(h);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(OKBtn);
    b->addWidget(CancelBtn);
    v->addLayout(b);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the score reaches the default button (OK), Esc cancels.
}

// ---------------------------------------------------------------- add words

TEditAddDi::TEditAddDi(QWidget* owner, const std::vector<TListChoice>& lists)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("EditAddDi"));
    setWindowTitle(QStringLiteral("Agregar palabras"));
    AddText = new QLineEdit(this);
    AddText->setObjectName(QStringLiteral("AddText"));
    AddVal = new QSpinBox(this);
    AddVal->setObjectName(QStringLiteral("AddVal"));
    AddVal->setRange(1, 100);
    AddVal->setValue(50);
    TheWords = new QListWidget(this);
    TheWords->setObjectName(QStringLiteral("TheWords"));
    // Rows have the form word, tab, score, and are kept sorted, so a row's index can change when
    // rows are added; no code may remember it.
    TheWords->setSortingEnabled(true);
    AddLists = new QListWidget(this);
    AddLists->setObjectName(QStringLiteral("AddLists"));
    AddLists->setSelectionMode(QAbstractItemView::MultiSelection);
    FillLists(AddLists, lists);
    TrimPunct = new QCheckBox(QStringLiteral("Recortar puntuación antes de agregar"), this);
    TrimPunct->setObjectName(QStringLiteral("TrimPunct"));
    OKBtn = NamedButton(QStringLiteral("OKBtn"), QStringLiteral("&Agregar todo"), this);
    // No default button is set in this dialog: Enter in the entry fields means "add this word" and
    // is handled in eventFilter.
    OKBtn->setEnabled(false);
    Button1 = NamedButton(QStringLiteral("Button1"), QStringLiteral("Cancelar"), this);
    PasteBut = NamedButton(QStringLiteral("PasteBut"), QStringLiteral("P&egar lote"), this);
    ChangeScBut = NamedButton(QStringLiteral("ChangeScBut"), QStringLiteral("&Cambiar puntajes..."), this);
    ChangeScBut->setEnabled(false);
    SpeedButton1 = NamedButton(QStringLiteral("SpeedButton1"), QStringLiteral("Seleccionar Todo"), this);

    auto* g = new QGridLayout(this);
    auto* l1 = new QLabel(QStringLiteral("&Ingrese las palabras para agregar aquí:"), this);
    l1->setBuddy(AddText);
    auto* l2 = new QLabel(QStringLiteral("&Puntaje"), this);
    l2->setBuddy(AddVal);
    auto* l3 = new QLabel(
        QStringLiteral("Escribir cada palabra que desea agregar y presione Enter después de cada una"), this);
    l3->setWordWrap(true);
    auto* l4 = new QLabel(QStringLiteral("Agregar a &lista(s):"), this);
    l4->setBuddy(AddLists);
    g->addWidget(l1, 0, 0);
    g->addWidget(l2, 0, 1);
    g->addWidget(l4, 0, 2);
    g->addWidget(AddText, 1, 0);
    g->addWidget(AddVal, 1, 1);
    g->addWidget(AddLists, 1, 2, 3, 1);
    g->addWidget(l3, 2, 0, 1, 2);
    g->addWidget(TheWords, 3, 0, 1, 2);
    g->addWidget(TrimPunct, 4, 0, 1, 2);
    g->addWidget(SpeedButton1, 4, 2);
    auto* b = new QHBoxLayout;
    b->addWidget(PasteBut);
    b->addWidget(ChangeScBut);
    b->addStretch();
    b->addWidget(OKBtn);
    b->addWidget(Button1);
    g->addLayout(b, 5, 0, 1, 3);

    // Enter in the two entry fields and Delete in the word list are caught before the widgets
    // handle them.
    AddText->installEventFilter(this);
    AddVal->installEventFilter(this);
    TheWords->installEventFilter(this);
    connect(AddText, &QLineEdit::textChanged, this, &TEditAddDi::UpdateButtons);
    connect(AddLists, &QListWidget::itemSelectionChanged, this, &TEditAddDi::UpdateButtons);
    connect(TheWords, &QListWidget::itemDoubleClicked, this, &TEditAddDi::TheWordsDblClick);
    connect(PasteBut, &QPushButton::clicked, this, &TEditAddDi::PasteButClick);
    connect(ChangeScBut, &QPushButton::clicked, this, &TEditAddDi::ChangeScButClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TEditAddDi::SelectAllClick);
    connect(OKBtn, &QPushButton::clicked, this, &TEditAddDi::OKBtnClick);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    // Restores the size stored under the same key by the destructor, so the two keys must match.
    GetSizeOnly(this, QStringLiteral("AddWords"));
}

TEditAddDi::~TEditAddDi()
{
    // An exception leaving a destructor would end the program, and a size that could not be saved
    // is not worth that.
    try {
        SaveSize(this, QStringLiteral("AddWords"));
    } catch (const std::exception&) {
        // The dialog reopens at its last saved size.
    }
}

bool TEditAddDi::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (enter && (o == AddText || o == AddVal)) {
            // Returning true consumes the key, so Enter does not go on to the dialog. The focus
            // returns to the word field, ready for the next word.
            AddEntered();
            return true;
        }
        if (k->key() == Qt::Key_Delete && o == TheWords) {
            // Deleting an item also takes it out of its list widget, and with no current row this
            // deletes null, which does nothing. The buttons are refreshed by hand because no
            // signal for added or removed rows is connected.
            delete TheWords->currentItem();
            UpdateButtons();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// DoAddWords may have put rows in TheWords before the dialog opened, which triggers no button
// update, so the state is worked out again here.
void TEditAddDi::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    UpdateButtons();
    AddText->setFocus();
}

// Moves the typed word and the current score into TheWords. Also called by OKBtnClick, so a word
// typed without a final Enter is still included. If cleaning leaves nothing, no row is added and
// the field keeps its text.
void TEditAddDi::AddEntered()
{
    AddText->setFocus();
    QString w = CleanPastedText(AddText->text().trimmed());
    if (TrimPunct->isChecked())
        w = CleanListWord(w);
    if (w.isEmpty())
        return;
    TheWords->addItem(w + u'\t' + QString::number(AddVal->value()));
    AddText->clear();
    UpdateButtons();
}

// Takes a row back for editing: "casa", tab, 70 puts casa in the word field and 70 in the score,
// and the row goes away until Enter adds it again. With nothing selected, a lone row is taken as
// the one meant.
void TEditAddDi::TheWordsDblClick()
{
    if (TheWords->selectedItems().isEmpty() && TheWords->count() == 1)
        TheWords->item(0)->setSelected(true);
    const QList<QListWidgetItem*> sel = TheWords->selectedItems();
    if (sel.isEmpty())
        return;
    const QString line = sel.front()->text();
    const qsizetype tab = line.indexOf(u'\t');
    AddText->setText(tab < 0 ? line : line.left(tab));
    if (tab >= 0)
        AddVal->setValue(line.mid(tab + 1).toInt());
    // The row's text was copied into line above, so the item can go now.
    delete sel.front();
    AddText->setFocus();
    AddText->selectAll();
    UpdateButtons();
}

// Adds rows in the same word, tab, score form as AddEntered, which OKBtnClick and TheWordsDblClick
// split at the tab.
void TEditAddDi::PasteBatch(const QString& text)
{
    for (const TPastedWord& w : ParsePastedWords(text, AddVal->value(), TrimPunct->isChecked()))
        TheWords->addItem(w.Word + u'\t' + QString::number(w.Score));
    UpdateButtons();
}

void TEditAddDi::PasteButClick()
{
    if (QClipboard* c = QApplication::clipboard())
        PasteBatch(c->text());
}

void TEditAddDi::ChangeScButClick()
{
    TWdScoreDi di(this);
    if (ExecModal(di) != QDialog::Accepted)
        return;
    for (int k = 0; k < TheWords->count(); ++k) {
        QListWidgetItem* it = TheWords->item(k);
        const qsizetype tab = it->text().indexOf(u'\t');
        it->setText((tab < 0 ? it->text() : it->text().left(tab)) + u'\t' + QString::number(di.Score->value()));
    }
}

void TEditAddDi::SelectAllClick()
{
    ToggleAll(AddLists);
    UpdateButtons();
}

// OK needs at least one chosen list and something to add. Text still in the entry field counts,
// because OKBtnClick adds it first.
void TEditAddDi::UpdateButtons()
{
    OKBtn->setEnabled(!AddLists->selectedItems().isEmpty()
                      && (TheWords->count() > 0 || !AddText->text().trimmed().isEmpty()));
    ChangeScBut->setEnabled(TheWords->count() > 0);
}

void TEditAddDi::OKBtnClick()
{
    AddEntered();
    // Results are rebuilt from the rows at each attempt, since a refusal below keeps the dialog
    // open and OK may be pressed again.
    ToAdd.Clear();
    AddListSet.clear();
    for (int k = 0; k < TheWords->count(); ++k) {
        const QString line = TheWords->item(k)->text();
        const qsizetype tab = line.indexOf(u'\t');
        // The score travels as the last code unit of the word, so casa with 70 becomes five units,
        // the last with value 70. The clamp keeps it within 0 to 100, and text that is not a
        // number gives 0.
        const int score = std::clamp(line.mid(tab + 1).toInt(), 0, 100);
        ToAdd.AddWord(line.left(tab) + QChar(char16_t(score)));
    }
    ToAdd.Sort();
    try {
        AddListSet = ChosenLists(AddLists);
    } catch (const EAbort&) {
        // The words stay in TheWords, so the user can choose other lists and press OK again.
        AddListSet.clear();
        return; // the dialog stays open
    }
    accept();
}

// ---------------------------------------------------------------- remove words

TRemoveWordsDi::TRemoveWordsDi(QWidget* owner, const std::vector<TListChoice>& lists)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("RemoveWordsDi"));
    setWindowTitle(QStringLiteral("Eliminar palabras"));
    RemWords = new QPlainTextEdit(this);
    RemWords->setObjectName(QStringLiteral("RemWords"));
    RemWords->setLineWrapMode(QPlainTextEdit::NoWrap);
    Lists = new QListWidget(this);
    Lists->setObjectName(QStringLiteral("Lists"));
    Lists->setSelectionMode(QAbstractItemView::MultiSelection);
    FillLists(Lists, lists);
    AllEquivalent = new QCheckBox(QStringLiteral("Tod&as las palabras equivalentes"), this);
    AllEquivalent->setObjectName(QStringLiteral("AllEquivalent"));
    AllEquivalent->setToolTip(
        QStringLiteral("Eliminar palabras independientemente de mayúsculas y coincidencia de puntuación"));
    // On by default, so differences in capitals and punctuation don't keep a word from being
    // removed unless the user asks for exact matches.
    AllEquivalent->setChecked(true);
    OKBtn = NamedButton(QStringLiteral("OKBtn"), QStringLiteral("&OK"), this);
    // Enter in the text box still starts a new line, because the editor uses the key itself; the
    // default button answers Enter from elsewhere in the dialog.
    OKBtn->setDefault(true);
    CancelBtn = NamedButton(QStringLiteral("CancelBtn"), QStringLiteral("Cancelar"), this);
    SpeedButton1 = NamedButton(QStringLiteral("SpeedButton1"), QStringLiteral("Seleccionar Todo"), this);
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Palabras a eliminar:"), this), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Eliminar de:"), this), 0, 1);
    g->addWidget(RemWords, 1, 0);
    g->addWidget(Lists, 1, 1);
    g->addWidget(AllEquivalent, 2, 0);
    g->addWidget(SpeedButton1, 2, 1);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(OKBtn);
    b->addWidget(CancelBtn);
    g->addLayout(b, 3, 0, 1, 2);
    connect(RemWords, &QPlainTextEdit::textChanged, this, &TRemoveWordsDi::UpdateButtons);
    connect(Lists, &QListWidget::itemSelectionChanged, this, &TRemoveWordsDi::UpdateButtons);
    connect(SpeedButton1, &QPushButton::clicked, this, &TRemoveWordsDi::SelectAllClick);
    connect(OKBtn, &QPushButton::clicked, this, &TRemoveWordsDi::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    RemWords->setFocus();
    // DoRemoveWords fills in the text and selection after construction; the two connected signals
    // then keep OK up to date.
    UpdateButtons();
    GetSizeOnly(this, QStringLiteral("RemoveWords"));
}

TRemoveWordsDi::~TRemoveWordsDi()
{
    try {
        SaveSize(this, QStringLiteral("RemoveWords"));
    } catch (const std::exception&) {
        // The dialog reopens at its last saved size.
    }
}

void TRemoveWordsDi::UpdateButtons()
{
    OKBtn->setEnabled(!RemWords->toPlainText().trimmed().isEmpty() && !Lists->selectedItems().isEmpty());
}

void TRemoveWordsDi::SelectAllClick()
{
    ToggleAll(Lists);
    UpdateButtons();
}

// The lists are asked about first, so a refusal returns before any words are gathered, with both
// results empty and the dialog still open.
void TRemoveWordsDi::OKBtnClick()
{
    RemLists.clear();
    ToRemove.Clear();
    try {
        RemLists = ChosenLists(Lists);
    } catch (const EAbort&) {
        RemLists.clear();
        return;
    }
    for (const QString& line : RemWords->toPlainText().split(u'\n')) {
        const QString w = CleanListWord(line);
        // Lines that are blank or empty after cleaning are skipped. ToRemove has the same type as
        // ToAdd, whose entries end in a score unit, so a fixed 1 fills that place.
        if (!w.isEmpty())
            ToRemove.AddWord(w + QChar(char16_t(1)));
    }
    ToRemove.Sort();
    accept();
}

// ---------------------------------------------------------------- operations

void SetOpenListsProvider(TOpenListsProvider provider)
{
    g_openLists = std::move(provider);
}

// Asks the provider anew at each call, so a dialog sees the lists open at that moment. Without a
// provider the result is empty, and the dialogs' OK stays disabled as there is no list to choose.
std::vector<TListChoice> OpenWordLists()
{
    return g_openLists ? g_openLists() : std::vector<TListChoice>{};
}

namespace {

std::vector<TListChoice> OpenLists()
{
    return OpenWordLists();
}

// Exact, case-sensitive match; the first of several equal names wins, and -1 means not found.
int IndexOfName(const std::vector<TListChoice>& lists, const QString& name)
{
    for (size_t k = 0; k < lists.size(); ++k) {
        if (lists[k].Name == name)
            return int(k);
    }
    return -1;
}

} // namespace

// Text takes precedence over words. A single word goes into the entry field, where it can still be
// edited; several become rows with the dialog's starting score of 50. Returns false if the dialog
// was dismissed. True means the update was run, not that each list was changed, since the user may
// have cancelled it.
bool DoAddWords(QWidget* owner, const QString& text, const QStringList& words, const QString& listName)
{
    const std::vector<TListChoice> lists = OpenLists();
    TEditAddDi di(owner, lists);
    const int at = listName.isEmpty() ? -1 : IndexOfName(lists, listName);
    if (at >= 0)
        di.AddLists->item(at)->setSelected(true);
    if (!text.isEmpty())
        di.AddText->setText(text.trimmed());
    else if (words.size() == 1)
        di.AddText->setText(words.front());
    else
        for (const QString& w : words)
            di.TheWords->addItem(w + u'\t' + QString::number(di.AddVal->value()));
    if (ExecModal(di) != QDialog::Accepted)
        return false;
    // The task captures these by reference, so they and the dialog must live until RunListUpdate
    // returns.
    const TScoredWordStringList& add = di.ToAdd;
    const TWordListList targets = di.AddListSet;
    RunListUpdate(
        [&](const std::atomic<bool>& cancelled) {
            for (TWordList* l : targets) {
                // Checked before each list: a cancel during the second of three lists means the
                // third is never started.
                if (cancelled)
                    break;
                l->ChangeList(&add, nullptr, true, false, false, false);
            }
        },
        &di, targets);
    return true;
}

bool DoRemoveWords(QWidget* owner, const QString& listName, const QString& text, const QStringList& words)
{
    const std::vector<TListChoice> lists = OpenLists();
    TRemoveWordsDi di(owner, lists);
    // Remains -1 when the name matches no open list, and then no list is preselected.
    di.ThisIndex = IndexOfName(lists, listName);
    if (di.ThisIndex >= 0)
        di.Lists->item(di.ThisIndex)->setSelected(true);
    di.RemWords->setPlainText(words.isEmpty() ? text.trimmed() : words.join(u'\n'));
    if (ExecModal(di) != QDialog::Accepted || di.RemWords->toPlainText().trimmed().isEmpty())
        return false;
    const TScoredWordStringList& rem = di.ToRemove;
    const TWordListList targets = di.RemLists;
    // Read before the update starts, so the task works with a plain bool and touches no widget.
    const bool equiv = di.AllEquivalent->isChecked();
    RunListUpdate(
        [&](const std::atomic<bool>& cancelled) {
            for (TWordList* l : targets) {
                if (cancelled)
                    break;
                l->ChangeList(nullptr, &rem, true, equiv, false, false);
            }
        },
        &di, targets);
    return true;
}

} // namespace qlx
