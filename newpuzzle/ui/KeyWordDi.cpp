/*
 * Runs the word-search dialogs: one edits a grid's keywords in place, the other two let the user
 * type letters and count them. Each row of the keyword list carries a pointer to its TKeyWord, so
 * a click, an edit, a case change or a deletion goes from the row straight to the grid's object.
 * Edits are stored as they are typed, and closing the dialog undoes nothing. m_filling tells text
 * the dialog puts into the edit box from text the user types. The letter dialogs touch no grid;
 * their result is the text left in Letters.
 */
#include "newpuzzle/ui/KeyWordDi.h"

#include "base/LetterMaps.h"
#include "grid/Grid.h"
#include "grid/GridPorts.h"
#include "grid/History.h"
#include "grid/Keywords.h"
#include "newpuzzle/KeywordCase.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qlx {

namespace {

// Hands back the widget it was given, so that creating, naming and storing it fit in one
// expression.
template <typename T> T* KwNamed(T* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QString KeyWordItemText(TGrid& g, TKeyWord& k)
{
    return k.KWord.isEmpty() ? g.KeyWordString(k, false) : k.KWord;
}

} // namespace

TKeyWordDi::TKeyWordDi(TGrid* grid, QWidget* parent)
    : QDialog(parent)
    , Grid(grid)
{
    setObjectName(QStringLiteral("KeyWordDi"));
    setWindowTitle(QStringLiteral("Palabras clave"));
    WordList = KwNamed(new QListWidget(this), "WordList");
    EditWd = KwNamed(new QPlainTextEdit(this), "EditWd");
    EditWd->setMaximumHeight(60);
    EditWd->setEnabled(false);
    SqLabel = KwNamed(new QLabel(QStringLiteral("Cuadrados:"), this), "SqLabel");
    SqCount = KwNamed(new QLabel(this), "SqCount");
    SqLabel->setVisible(false);
    DelBut = KwNamed(new QPushButton(QStringLiteral("E&liminar"), this), "DelBut");
    DelBut->setEnabled(false);
    CloseBut = KwNamed(new QPushButton(QStringLiteral("Cerrar"), this), "CloseBut");
    CircPuz = KwNamed(new QCheckBox(QStringLiteral("Círculo en rompecabezas"), this), "CircPuz");
    CircSol = KwNamed(new QCheckBox(QStringLiteral("Círculo en solución"), this), "CircSol");
    CapsMen = KwNamed(new QMenu(this), "CapsMen");
    const char* const items[] = {"Capitalizar",      "Mayúscula iniciales",        "Mayúsucula",     "Minúsculas",
                                 "Capitalizar todo", "Todas mayúsculas iniciales", "Todo mayúscula", "Todo minúsculas"};
    // The position in items is the tag that reaches KeywordCaseChange: 0 to 3 act on the chosen
    // keyword, 4 to 7 on the whole list. Reordering the texts would tie them to another command.
    for (int tag = 0; tag < 8; ++tag) {
        QAction* a = CapsMen->addAction(QString::fromUtf8(items[tag]));
        a->setObjectName(QStringLiteral("Caps%1").arg(tag));
        a->setData(tag);
        connect(a, &QAction::triggered, this, [this, tag] { Lowercase2Click(tag); });
    }
    WordList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(WordList, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // The items must match the present selection before exec, which does not return until the
        // menu closes.
        CapsMenPopup();
        CapsMen->exec(WordList->viewport()->mapToGlobal(p));
    });
    auto* listLabel = new QLabel(QStringLiteral("&Palabras Clave:"), this);
    listLabel->setBuddy(WordList);
    auto* editLabel = new QLabel(QStringLiteral("&Editar (no cambia la grilla):"), this);
    editLabel->setBuddy(EditWd);
    auto* v = new QVBoxLayout(this);
    v->addWidget(listLabel);
    v->addWidget(WordList);
    v->addWidget(editLabel);
    v->addWidget(EditWd);
    auto* sq = new QHBoxLayout;
    sq->addWidget(SqLabel);
    sq->addWidget(SqCount);
    sq->addStretch();
    v->addLayout(sq);
    v->addWidget(CircPuz);
    v->addWidget(CircSol);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(DelBut);
    buttons->addStretch();
    buttons->addWidget(CloseBut);
    v->addLayout(buttons);

    // Without a grid the list stays empty, and the handlers return before they would use one.
    if (Grid) {
        for (auto& k : Grid->KeyWords) {
            auto* item = new QListWidgetItem(KeyWordItemText(*Grid, *k), WordList);
            // The row borrows the keyword: the grid's list goes on owning it, and the pointer
            // holds as long as the keyword stays there. DelButClick therefore takes away the row
            // along with the keyword.
            item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(k.get())));
        }
        CircPuz->setChecked(Grid->WordSearch().KeyWordsInPuz);
        CircSol->setChecked(Grid->WordSearch().KeyWordsInSol);
    }
    // A mouse click sends this signal, setCurrentRow does not, so code that moves the row has to
    // call WordListClick itself, as SelectKeyWord does.
    connect(WordList, &QListWidget::itemClicked, this, [this] { WordListClick(); });
    connect(DelBut, &QPushButton::clicked, this, &TKeyWordDi::DelButClick);
    connect(EditWd, &QPlainTextEdit::textChanged, this, &TKeyWordDi::EditWdChange);
    connect(CloseBut, &QPushButton::clicked, this, &QDialog::accept);
}

// Gives null for a row outside the list, such as the -1 of currentRow when nothing is chosen; the
// handlers use that as their check for a selection.
TKeyWord* TKeyWordDi::KeyWordOf(int row) const
{
    const QListWidgetItem* item = WordList->item(row);
    return item ? static_cast<TKeyWord*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
}

void TKeyWordDi::SelectKeyWord(TKeyWord* k)
{
    for (int i = 0; i < WordList->count(); ++i) {
        if (KeyWordOf(i) == k) {
            WordList->setCurrentRow(i);
            WordListClick();
            return;
        }
    }
}

// Works from the current row, so the row must be set before the call. It marks the keyword in the
// grid, then opens the edit box and the delete button for it.
void TKeyWordDi::WordListClick()
{
    TKeyWord* k = KeyWordOf(WordList->currentRow());
    if (!k || !Grid)
        return;
    Grid->SelectKeyWord(k);
    SqCount->setText(QString::number(Grid->KeyWordString(*k, true).size()));
    SqLabel->setVisible(true);
    DelBut->setEnabled(true);
    // setPlainText sends textChanged at once. Unguarded, EditWdChange would mark the grid as
    // changed by a mere click, and would store the grid letters shown for a keyword without a
    // written form as its written form.
    m_filling = true;
    EditWd->setPlainText(WordList->currentItem()->text());
    m_filling = false;
    EditWd->setEnabled(true);
    if (IGridView* view = Grid->View())
        view->RedrawAll();
}

void TKeyWordDi::DelButClick()
{
    const int row = WordList->currentRow();
    TKeyWord* k = KeyWordOf(row);
    if (!k || !Grid)
        return;
    auto& list = Grid->KeyWords;
    // This frees the keyword, so from here on k is a dangling address and must not be used.
    list.erase(std::remove_if(list.begin(), list.end(), [k](const auto& p) { return p.get() == k; }), list.end());
    // The undo list holds squares, not keywords: no undo brings this one back.
    Grid->HistList()->Clear();
    // takeItem gives up ownership of the item, hence the delete. The row goes before anything else
    // looks at the list, so that no row is left holding the dead pointer.
    delete WordList->takeItem(row);
    ChooseNoKeyword();
    SqLabel->setVisible(false);
    SqCount->clear();
    // The grid drops its selection before the redraw, which would otherwise still have the erased
    // keyword as the selected one.
    Grid->SelectKeyWord(nullptr);
    if (IGridView* view = Grid->View())
        view->RedrawAll();
    Grid->GridChanged();
    Grid->SetHasChanged(true);
}

// Shared by the deletion and the case changes of the whole list. The row is reset before the box
// is emptied, so the empty text has no keyword it could be written to.
void TKeyWordDi::ChooseNoKeyword()
{
    WordList->setCurrentRow(-1);
    WordList->clearSelection();
    m_filling = true;
    EditWd->clear();
    m_filling = false;
    EditWd->setEnabled(false);
    DelBut->setEnabled(false);
}

// Runs on each change of the box and stores the text at once in the row, the keyword and its
// GridString. The squares of the grid keep their letters.
void TKeyWordDi::EditWdChange()
{
    if (m_filling || !Grid)
        return;
    QListWidgetItem* item = WordList->currentItem();
    TKeyWord* k = KeyWordOf(WordList->currentRow());
    if (!item || !k)
        return;
    // Only the stored text is trimmed, the box is left as typed: " SOL " in the box gives "SOL" in
    // the row and the keyword.
    const QString text = EditWd->toPlainText().trimmed();
    item->setText(text);
    k->KWord = text;
    k->GridString = Grid->KeyWordString(*k, true);
    Grid->SetHasChanged(true);
}

void TKeyWordDi::CapsMenPopup()
{
    // The first four items need a chosen keyword; the other four work on the whole list and are
    // left enabled. The index here equals the tag given in the constructor.
    const bool selected = WordList->currentRow() >= 0 && KeyWordOf(WordList->currentRow());
    const QList<QAction*> actions = CapsMen->actions();
    for (int i = 0; i < 4 && i < actions.size(); ++i)
        actions[i]->setEnabled(selected);
}

void TKeyWordDi::Lowercase2Click(int tag)
{
    if (tag < 4) {
        QListWidgetItem* item = WordList->currentItem();
        if (!item || WordList->currentRow() < 0)
            return;
        // The memo's change handler carries the text to the keyword.
        EditWd->setPlainText(KeywordCaseChange(item->text(), tag));
        return;
    }
    // The choice is dropped first, since the edit box would otherwise go on showing the old
    // spelling of a keyword changed below.
    ChooseNoKeyword();
    for (int i = 0; i < WordList->count(); ++i) {
        TKeyWord* k = KeyWordOf(i);
        if (!k || !Grid)
            continue;
        // The change starts from the row's text, not from KWord, so a keyword without a written
        // form gets one here, made from the letters its row shows.
        const QString text = KeywordCaseChange(WordList->item(i)->text(), tag);
        WordList->item(i)->setText(text);
        k->KWord = text;
        k->GridString = Grid->KeyWordString(*k, true);
    }
    if (Grid)
        Grid->SetHasChanged(true);
}

// ---------------------------------------------------------------- hidden words

int HiddenLetterCount(const QString& text)
{
    // Both letter dialogs count through this, so separators never matter to them: "SOL, MAR"
    // counts as 6.
    return int(StripSeparators(text).size());
}

THiddenWordMakeDi::THiddenWordMakeDi(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("HiddenWordMakeDi"));
    setWindowTitle(QStringLiteral("Cuadrados no usados"));
    auto* text
        = new QLabel(QStringLiteral("Fijar una palabra/frase oculta donde los cuadrados que no sean parte de una "
                                    "búsqueda de palabras, usen las letras de abajo. Si su palabra/frase es muy "
                                    "corta será muy difícil rellenar la grilla."),
                     this);
    text->setWordWrap(true);
    Letters = KwNamed(new QPlainTextEdit(this), "Letters");
    LetCount = KwNamed(new QLabel(QStringLiteral("0"), this), "LetCount");
    OKBut = KwNamed(new QPushButton(QStringLiteral("OK"), this), "OKBut");
    CancelBut = KwNamed(new QPushButton(QStringLiteral("Cancelar"), this), "CancelBut");
    Button3 = KwNamed(new QPushButton(QStringLiteral("Compensar"), this), "Button3");
    OKBut->setDefault(true);
    auto* v = new QVBoxLayout(this);
    v->addWidget(text);
    v->addWidget(new QLabel(QStringLiteral("Palabra o frase:"), this));
    v->addWidget(Letters);
    v->addWidget(LetCount);
    auto* b = new QHBoxLayout;
    b->addWidget(Button3);
    b->addStretch();
    b->addWidget(OKBut);
    b->addWidget(CancelBut);
    v->addLayout(b);
    connect(Letters, &QPlainTextEdit::textChanged, this, &THiddenWordMakeDi::LettersChange);
    connect(Button3, &QPushButton::clicked, this, &THiddenWordMakeDi::Button3Click);
    connect(OKBut, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBut, &QPushButton::clicked, this, &QDialog::reject);
}

void THiddenWordMakeDi::LettersChange()
{
    LetCount->setText(QString::number(HiddenLetterCount(Letters->toPlainText())));
}

void THiddenWordMakeDi::Button3Click()
{
    // Emptying the box sends textChanged, and LettersChange then sets the counter back to 0.
    Letters->clear();
}

THiddenWordDi::THiddenWordDi(const QString& letters, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("HiddenWordDi"));
    setWindowTitle(QStringLiteral("Cuadrados no usados"));
    auto* text = new QLabel(
        QStringLiteral("Puede cambiar las letras en los cuadrados que no son parte de una palabra para detallar "
                       "palabra oculta."),
        this);
    text->setWordWrap(true);
    Letters = KwNamed(new QPlainTextEdit(this), "Letters");
    LetterNm = KwNamed(new QLabel(QStringLiteral("Número de letras:"), this), "LetterNm");
    LetNum = KwNamed(new QLabel(this), "LetNum");
    LetCount = KwNamed(new QLabel(this), "LetCount");
    Button1 = KwNamed(new QPushButton(QStringLiteral("OK"), this), "Button1");
    CancelBut = KwNamed(new QPushButton(QStringLiteral("Cancelar"), this), "CancelBut");
    Button1->setDefault(true);
    auto* v = new QVBoxLayout(this);
    v->addWidget(text);
    v->addWidget(new QLabel(QStringLiteral("Letras:"), this));
    v->addWidget(Letters);
    auto* n = new QHBoxLayout;
    n->addWidget(LetterNm);
    n->addSpacing(8);
    n->addWidget(LetNum);
    n->addStretch();
    n->addWidget(LetCount);
    v->addLayout(n);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(Button1);
    b->addWidget(CancelBut);
    v->addLayout(b);
    connect(Letters, &QPlainTextEdit::textChanged, this, &THiddenWordDi::LettersChange);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBut, &QPushButton::clicked, this, &QDialog::reject);
    // OrigLen has to be set before the box is filled: setPlainText triggers LettersChange, which
    // compares against it.
    OrigLen = HiddenLetterCount(letters);
    LetNum->setText(QString::number(OrigLen));
    Letters->setPlainText(letters);
    // With everything selected, the first key typed replaces the old letters.
    Letters->selectAll();
    Letters->setFocus();
    // Called directly as well, so that the counter and the OK button are right even if filling the
    // box sent no signal, as may happen with empty letters.
    LettersChange();
}

void THiddenWordDi::LettersChange()
{
    const int n = HiddenLetterCount(Letters->toPlainText());
    LetCount->setText(QString::number(n));
    // The new text must fill exactly the same number of squares. With OrigLen 6, "SOL MAR" is
    // accepted, while "SOLES" with 5 letters disables OK.
    Button1->setEnabled(n == OrigLen);
}

} // namespace qlx
