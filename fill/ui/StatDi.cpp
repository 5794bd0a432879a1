// The statistics window and the list chooser of its spelling check.

#include "fill/ui/StatDi.h"
#include "base/ui/Controls.h"
#include "base/ui/ModalDialogs.h"

#include "base/ui/WindowProcs.h"
#include "grid/History.h"
#include "grid/Keywords.h"
#include "grid/Squares.h"
#include "platform/MsgBox.h"
#include "platform/Registry.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListList.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qlx {

namespace {

// The bar data uses roles above Qt::UserRole, which other lists of this window use for a word's
// index or a row's key. FillBarList writes both roles and TStatBarDelegate reads them.
constexpr int kStatCountRole = Qt::UserRole + 1;
constexpr int kStatMaxRole = Qt::UserRole + 2;

// Draws a row of a bar list: label, a red bar for its count, the count.
class TStatBarDelegate : public QStyledItemDelegate {
public:
    // startText: the text whose width the bar starts at.
    TStatBarDelegate(QObject* parent, std::function<QString()> startText)
        : QStyledItemDelegate(parent)
        , m_startText(std::move(startText))
    {
    }

    // Paints the whole row itself, background included, without calling the base class. A row
    // whose count or maximum is 0 shows just its label, with neither bar nor number.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        p->fillRect(option.rect,
                    option.state & QStyle::State_Selected ? option.palette.highlight() : option.palette.base());
        const QFontMetrics fm(option.font);
        // An eighth of the font height, at least one pixel: 2 for a height of 16. It serves as the
        // left indent and as the gap above and below the bar.
        const int margin = std::max(1, 2 * option.fontMetrics.height() / 16);
        const QRect r = option.rect;
        p->setPen(option.state & QStyle::State_Selected ? option.palette.highlightedText().color()
                                                        : option.palette.text().color());
        p->drawText(r.adjusted(margin, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
        const int count = index.data(kStatCountRole).toInt();
        const int largest = index.data(kStatMaxRole).toInt();
        if (count > 0 && largest > 0) {
            const int start = r.left() + margin + fm.horizontalAdvance(m_startText());
            const int free = r.width() - (start - r.left()) - fm.horizontalAdvance(QStringLiteral("XX"));
            // The longest bar gets 95 percent of the free width and the others their share of it:
            // with 200 pixels free, a count of 5 out of 10 gives 5 * 200 * 95 / 1000 = 95 pixels.
            // The product is formed in 64 bits so that large counts cannot overflow, and a column
            // too narrow for a bar gives length 0.
            const int len = int(int64_t(count) * std::max(0, free) * 95 / (int64_t(largest) * 100));
            p->fillRect(QRect(start, r.top() + margin, len, r.height() - 2 * margin), QColor(Qt::red));
            p->drawText(QRect(start + len + 2 * margin, r.top(), r.right(), r.height()),
                        Qt::AlignLeft | Qt::AlignVCenter, QString::number(count));
        }
        p->restore();
    }

private:
    // Called at each painting rather than once, so that a width taken from m_stats follows the
    // latest count without a new delegate.
    std::function<QString()> m_startText;
};

// Draws a similar-words row with every occurrence of its key in red.
class TSimRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws the text piece by piece, moving x on by the width of each piece. The key is looked for
    // without regard to case and without overlaps: in "ANANA" the key "ANA" colours the first
    // three letters, and "NA" stays normal. An empty key skips the loop, so the row is drawn in
    // one normal piece.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        const QString text = index.data().toString();
        const QString key = index.data(Qt::UserRole).toString();
        const QColor normal = selected ? option.palette.highlightedText().color() : option.palette.text().color();
        const QFontMetrics fm(option.font);
        int x = option.rect.left() + 2;
        auto draw = [&](const QString& part, const QColor& c) {
            p->setPen(c);
            p->drawText(QRect(x, option.rect.top(), option.rect.right() - x, option.rect.height()),
                        Qt::AlignLeft | Qt::AlignVCenter, part);
            x += fm.horizontalAdvance(part);
        };
        qsizetype from = 0;
        while (!key.isEmpty()) {
            const qsizetype at = text.indexOf(key, from, Qt::CaseInsensitive);
            if (at < 0)
                break;
            draw(text.mid(from, at - from), normal);
            draw(text.mid(at, key.size()), QColor(Qt::red));
            from = at + key.size();
        }
        draw(text.mid(from), normal);
        p->restore();
    }
};

// The object name is the link to FillControls, which finds the label again through Value(); a name
// changed here must be changed there too.
QLabel* StatValueLabel(QFormLayout* form, const char* name, const QString& caption)
{
    auto* value = new QLabel;
    value->setObjectName(QString::fromLatin1(name));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(caption, value);
    return value;
}

// The largest count is found before any row is made, because each item carries it as the scale of
// its bar. For no rows it stays 0. Painting is held back until the list is complete.
void FillBarList(QListWidget* list, const std::vector<TStatBarRow>& rows)
{
    list->setUpdatesEnabled(false);
    list->clear();
    int largest = 0;
    for (const TStatBarRow& r : rows)
        largest = std::max(largest, r.Count);
    for (const TStatBarRow& r : rows) {
        auto* item = new QListWidgetItem(r.Text, list);
        item->setData(kStatCountRole, r.Count);
        item->setData(kStatMaxRole, largest);
    }
    list->setProperty("tag", largest);
    list->setUpdatesEnabled(true);
}

// Hides a figure together with its caption, so that no lone caption stays behind. The caption is
// found when the form is the direct layout of the label's parent, as on the general page; value
// itself must not be null.
void SetFormRowVisible(QLabel* value, bool visible)
{
    value->setVisible(visible);
    if (auto* form = qobject_cast<QFormLayout*>(value->parentWidget()->layout()))
        if (QWidget* label = form->labelForField(value))
            label->setVisible(visible);
}

} // namespace

// ---------------------------------------------------------------- TSelectListDi

TSelectListDi::TSelectListDi(QWidget* parent, const QStringList& lists, const QString& chosen, int minScore)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectListDi"));
    setWindowTitle(QStringLiteral("Listas de palabras"));
    auto* v = new QVBoxLayout(this);
    Lists = new QListWidget(this);
    Lists->setObjectName(QStringLiteral("Lists"));
    Lists->addItems(lists);
    v->addWidget(Lists);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Puntuación mínima:")));
    MinScore = new QSpinBox(this);
    MinScore->setObjectName(QStringLiteral("MinScore"));
    MinScore->setRange(0, 100);
    MinScore->setValue(std::clamp(minScore, 0, 100));
    row->addWidget(MinScore);
    v->addLayout(row);
    auto* box = new QDialogButtonBox(this);
    OKBut = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    OKBut->setObjectName(QStringLiteral("OKBut"));
    OKBut->setDefault(true);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBut"));
    v->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Lists, &QListWidget::itemSelectionChanged, this, &TSelectListDi::ListsClick);
    const int i = int(lists.indexOf(chosen));
    if (i >= 0)
        Lists->setCurrentRow(i);
    // Called once by hand: when chosen is not among the lists no row gets selected, no signal
    // comes, and the OK button would otherwise stay enabled.
    ListsClick();
}

// The current row alone is not enough, since a row can be current without being selected. Both are
// asked for, and an empty string means that nothing is chosen.
QString TSelectListDi::ChosenList() const
{
    const QListWidgetItem* item = Lists->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

void TSelectListDi::ListsClick()
{
    OKBut->setEnabled(!ChosenList().isEmpty());
}

// ---------------------------------------------------------------- TStatDi

TStatDi::TStatDi(QWidget* parent, TStatDiServices services)
    : QDialog(parent)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("StatDi"));
    setWindowTitle(QStringLiteral("Estad. del rompecabezas"));
    // Closing deletes the window, so the destructor is where its size and sort order are written.
    // Pointers kept to it elsewhere are dead after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* v = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    ShowWholeTitles(PageControl1);
    v->addWidget(PageControl1);
    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("GeneralPage"));
    WordsPage = new QWidget;
    WordsPage->setObjectName(QStringLiteral("WordsPage"));
    SimPage = new QWidget;
    SimPage->setObjectName(QStringLiteral("SimPage"));
    Accidental = new QWidget;
    Accidental->setObjectName(QStringLiteral("Accidental"));
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    PageControl1->addTab(general, QStringLiteral("General"));
    PageControl1->addTab(WordsPage, QStringLiteral("Palabras"));
    PageControl1->addTab(SimPage, QStringLiteral("Palabras similares"));
    PageControl1->addTab(Accidental, QStringLiteral("Palabras accidentales"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Letras"));
    BuildGeneral(general);
    BuildWords(WordsPage);
    BuildSim(SimPage);
    BuildAccidental(Accidental);
    BuildLetters(TabSheet3);
    auto* box = new QDialogButtonBox(this);
    QPushButton* close = box->addButton(QStringLiteral("Cerrar"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("OKBtn"));
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::close);
    v->addWidget(box);
    // Connected after the tabs are added, because adding the first one already changes the current
    // page and would call PageChanged on a half-built window.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TStatDi::PageChanged);

    // Ends the temporary marks that Highlight puts on the grid during a fill: one shot, two
    // seconds after the last start.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(2000);
    connect(m_timer, &QTimer::timeout, this, &TStatDi::ClearHighlight);

    resize(520, 480);
    // Settings that cannot be read leave the defaults.
    try {
        if (std::unique_ptr<TRegistry> reg = m_services.Registry ? m_services.Registry() : nullptr) {
            const int order = ReadRegIntDef(*reg, QStringLiteral("Freq sort order"), 0);
            // The stored number is clamped before it becomes an enum value, so a 7 in the settings
            // gives order 2 and a negative number gives 0.
            SortByFrequency = TLetterSortOrder(std::clamp(order, 0, 2));
        }
    } catch (const std::exception&) {
    }
    GetSize(this, QStringLiteral("Stats"));
}

// The marks are taken off first, which touches the squares of m_grid. A grid that goes away before
// this window must therefore have been let go through DetachGrid.
TStatDi::~TStatDi()
{
    ClearHighlight();
    // A destructor throws nothing: settings that cannot be written are lost.
    try {
        if (std::unique_ptr<TRegistry> reg = m_services.Registry ? m_services.Registry() : nullptr) {
            reg->WriteInteger(QStringLiteral("Freq sort order"), int(SortByFrequency));
        }
        SaveSize(this, QStringLiteral("Stats"));
    } catch (const std::exception&) {
    }
}

// Searches the whole window by object name and gives null for a name that no label has.
QLabel* TStatDi::Value(const char* name) const
{
    return findChild<QLabel*>(QString::fromLatin1(name));
}

void TStatDi::BuildGeneral(QWidget* page)
{
    auto* form = new QFormLayout(page);
    StatValueLabel(form, "AcrossVal", QStringLiteral("Horizontales:"));
    StatValueLabel(form, "DownVal", QStringLiteral("Verticales:"));
    StatValueLabel(form, "TotalVal", QStringLiteral("Total:"));
    StatValueLabel(form, "BarsVal", QStringLiteral("Barras:"));
    StatValueLabel(form, "BlocksVal", QStringLiteral("Bloques:"));
    StatValueLabel(form, "LettersVal", QStringLiteral("Letras:"));
    StatValueLabel(form, "VoidsVal", QStringLiteral("Vacíos:"));
    StatValueLabel(form, "ClueSqVal", QStringLiteral("Cuadrados de pista:"));
    StatValueLabel(form, "BlockedVal", QStringLiteral("% Bloqueado:"));
    StatValueLabel(form, "GivenVal", QStringLiteral("Supuestos:"));
    StatValueLabel(form, "IncompleteVal", QStringLiteral("Palabras incompletas:"));
    StatValueLabel(form, "UnwrittenVal", QStringLiteral("Pistas no escritas:"));
    StatValueLabel(form, "CheckedVal", QStringLiteral("Cuadros cruzados:"));
    StatValueLabel(form, "UncheckedVal", QStringLiteral("Sin cruzar:"));
    StatValueLabel(form, "MeanVal", QStringLiteral("Long. media palabra:"));
    StatValueLabel(form, "TwoLetterVal", QStringLiteral("Palabras de dos letras:"));
    StatValueLabel(form, "RepeatsVal", QStringLiteral("Palabras repetidas:"));
    StatValueLabel(form, "ScrabbleVal", QStringLiteral("Puntuación de Scrabble:"));
    QLabel* chars = StatValueLabel(form, "ClueCharsVal", QStringLiteral("Pista de caracteres:"));
    chars->setWordWrap(true);
    StatValueLabel(form, "ThemeVal", QStringLiteral("Palabras temáticas:"));
    QLabel* used = StatValueLabel(form, "UsedLetters", QStringLiteral("Letras en grilla:"));
    used->setWordWrap(true);
    StatValueLabel(form, "UnusedLets", QStringLiteral("Letras no usadas:"));
    StatValueLabel(form, "PangramVal", QStringLiteral("Pangramático:"));
    // Runs after the last row is added, so that it finds the captions as well as the values;
    // either can be copied from its own menu.
    for (QLabel* l : page->findChildren<QLabel*>()) {
        l->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(l, &QWidget::customContextMenuRequested, this, [l](const QPoint& at) {
            QMenu m;
            QAction* copy = m.addAction(QStringLiteral("Copiar"));
            // exec() gives null when the menu is dismissed, which differs from copy, so the
            // clipboard is left alone then.
            if (m.exec(l->mapToGlobal(at)) == copy)
                QGuiApplication::clipboard()->setText(l->text());
        });
    }
}

void TStatDi::BuildWords(QWidget* page)
{
    auto* h = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    auto* caption = new QLabel(QStringLiteral("&Palabras en grilla:"));
    left->addWidget(caption);
    SimWords = new QListWidget;
    SimWords->setObjectName(QStringLiteral("SimWords"));
    SimWords->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SimWords->setContextMenuPolicy(Qt::CustomContextMenu);
    caption->setBuddy(SimWords);
    left->addWidget(SimWords);

    SimWordsPopup = new QMenu(this);
    SimWordsPopup->setObjectName(QStringLiteral("SimWordsPopup"));
    // Adds a menu entry under a name that UpdatePopup uses to find it. An entry with a key is also
    // added to the word list itself, with a shortcut limited to that widget, so that Ctrl+C works
    // there while the menu is closed and does not take the key from the rest of the window.
    auto add = [&](const char* name, const QString& text, const QString& key, auto slot) {
        QAction* a = SimWordsPopup->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(QKeySequence(key));
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            SimWords->addAction(a);
        }
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add("CopySelMen", QStringLiteral("Copiar seleccionado"), QStringLiteral("Ctrl+C"), &TStatDi::CopySelected);
    add("AddWordsMen", QStringLiteral("Agregar palabras seleccionadas a..."), QString(), &TStatDi::AddSelectedWords);
    add("RemoveWordsMen", QStringLiteral("Eliminar palabras seleccionadas de..."), QString(),
        &TStatDi::RemoveSelectedWords);
    add("ScoresMen", QStringLiteral("Ver/Editar puntuaciones de la lista de palabras..."), QString(), [this] {
        if (m_grid)
            m_grid->ViewEditScores();
    });
    add("VantrelMen", QStringLiteral("Buscar en Vantrel"), QStringLiteral("Ctrl+W"), [this] {
        const QStringList w = SelectedWords();
        // The selection is checked again here, as the action can be reached by its shortcut as
        // well as from the menu.
        if (m_services.LookupWord && SimWords->selectedItems().size() == 1 && !w.isEmpty())
            m_services.LookupWord(w.front());
    });
    SimWordsPopup->addSeparator();
    QAction* spellAsk = SimWordsPopup->addAction(QStringLiteral("Seleccionar palabras que no están en..."));
    spellAsk->setObjectName(QStringLiteral("SpellSelectMen"));
    connect(spellAsk, &QAction::triggered, this, [this] { SpellCheck(true); });
    connect(SimWordsPopup, &QMenu::aboutToShow, this, &TStatDi::UpdatePopup);
    connect(SimWords, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { SimWordsPopup->exec(SimWords->viewport()->mapToGlobal(at)); });
    // Passes the user's selection on to the grid. The focus test leaves out changes made while the
    // focus is elsewhere, such as on the check button. The menu entries are updated in either
    // case, since their enabled state also governs the shortcuts.
    connect(SimWords, &QListWidget::itemSelectionChanged, this, [this] {
        UpdatePopup();
        if (!SimWords->hasFocus() || !CanSelect())
            return;
        std::vector<const TStatWordRow*> rows;
        for (QListWidgetItem* item : SimWords->selectedItems()) {
            // The list is sorted, so a row number says nothing about the place in m_stats.Words;
            // the index stored with the item does. The pointers collected here are good until the
            // next GetStats replaces the vector, and are used at once.
            const int i = item->data(Qt::UserRole).toInt();
            if (i >= 0 && size_t(i) < m_stats.Words.size())
                rows.push_back(&m_stats.Words[size_t(i)]);
        }
        SelectRows(rows, true);
    });

    SpellBut = new QToolButton;
    SpellBut->setObjectName(QStringLiteral("SpellBut"));
    SpellBut->setText(QStringLiteral("Verif. palabras en la lista ortográfi&ca"));
    // The button has two parts: a click checks against the configured spelling list, and the arrow
    // opens the same menu as a right click in the word list.
    SpellBut->setPopupMode(QToolButton::MenuButtonPopup);
    SpellBut->setMenu(SimWordsPopup);
    connect(SpellBut, &QToolButton::clicked, this, [this] { SpellCheck(false); });
    left->addWidget(SpellBut);
    h->addLayout(left, 1);

    auto* tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("WordsTabs"));
    ShowWholeTitles(tabs);
    LengthListBox = new QListWidget;
    LengthListBox->setObjectName(QStringLiteral("LengthListBox"));
    LengthListBox->setItemDelegate(new TStatBarDelegate(LengthListBox, [] { return QStringLiteral("XXX"); }));
    TagListBox = new QListWidget;
    TagListBox->setObjectName(QStringLiteral("TagListBox"));
    // Leaves room for the longest tag plus one character, read from the current figures while
    // painting.
    TagListBox->setItemDelegate(
        new TStatBarDelegate(TagListBox, [this] { return QString(m_stats.MaxTagLen + 1, QLatin1Char('X')); }));
    tabs->addTab(LengthListBox, QStringLiteral("Longitudes"));
    tabs->addTab(TagListBox, QStringLiteral("Etiquetas de pistas"));
    h->addWidget(tabs, 1);

    connect(LengthListBox, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (!CanSelect())
            return;
        const QString t = item->text();
        // A row is identified by its own text: "7" asks for words of length 7, while a row that
        // starts with ">" is passed on as length 0.
        SelectRows(RowsOfLength(m_stats, t.startsWith(QLatin1Char('>')) ? 0 : t.toInt()), false);
    });
    connect(TagListBox, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (CanSelect())
            SelectRows(RowsWithTag(m_stats, item->text()), false);
    });
}

void TStatDi::BuildSim(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    v->addWidget(new QLabel(QStringLiteral("Haga clic en una línea para seleccionar palabras en grilla")));
    TheSims = new QListWidget;
    TheSims->setObjectName(QStringLiteral("TheSims"));
    TheSims->setItemDelegate(new TSimRowDelegate(TheSims));
    v->addWidget(TheSims);
    connect(TheSims, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (!CanSelect())
            return;
        // TheSims is not sorted and is filled in the order of m_groups, so here the row number is
        // the index. The test guards against a row without a group.
        const int i = TheSims->row(item);
        if (i < 0 || size_t(i) >= m_groups.size())
            return;
        std::vector<QPoint> squares;
        for (const TSimRef& ref : m_groups[size_t(i)].Members) {
            if (ref.From == TSimRef::ClueSquare) {
                squares.push_back(ref.Pos);
                continue;
            }
            // Just the place, direction and keyword index are filled in; the other fields of this
            // temporary row keep their defaults. A clue-square member needs no such row, as it
            // marks the one square it stands in.
            TStatWordRow row;
            row.Pos = ref.Pos;
            row.Across = ref.Across;
            row.KeyIndex = ref.KeyIndex;
            for (const QPoint& p : SlotSquares(*m_grid, row))
                squares.push_back(p);
        }
        Highlight(squares);
    });
}

void TStatDi::BuildAccidental(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    UseBlacklist = new QRadioButton(QStringLiteral("Buscar palabras en la lista negra"));
    UseBlacklist->setObjectName(QStringLiteral("UseBlacklist"));
    UseBlacklist->setChecked(true);
    CheckList = new QRadioButton(QStringLiteral("Revisar palabras en lista:"));
    CheckList->setObjectName(QStringLiteral("CheckList"));
    v->addWidget(UseBlacklist);
    auto* row = new QHBoxLayout;
    row->addWidget(CheckList);
    AccidentalList = new QComboBox;
    AccidentalList->setObjectName(QStringLiteral("AccidentalList"));
    row->addWidget(AccidentalList, 1);
    v->addLayout(row);
    auto* scoreRow = new QHBoxLayout;
    scoreRow->addWidget(new QLabel(QStringLiteral("Puntaje máximo:")));
    MaxScore = new QSpinBox;
    MaxScore->setObjectName(QStringLiteral("MaxScore"));
    MaxScore->setRange(1, 100);
    MaxScore->setSingleStep(5);
    MaxScore->setValue(90);
    scoreRow->addWidget(MaxScore);
    scoreRow->addStretch(1);
    v->addLayout(scoreRow);
    v->addWidget(new QLabel(QStringLiteral("Haga clic para resaltar palabra en grilla")));
    AccidentalWords = new QListWidget;
    AccidentalWords->setObjectName(QStringLiteral("AccidentalWords"));
    v->addWidget(AccidentalWords);
    auto* buttons = new QHBoxLayout;
    AddToKeys = new QPushButton(QStringLiteral("Agregar a palabra clave..."));
    AddToKeys->setObjectName(QStringLiteral("AddToKeys"));
    EditBlackBut = new QPushButton(QStringLiteral("Editar lista negra..."));
    EditBlackBut->setObjectName(QStringLiteral("EditBlackBut"));
    buttons->addWidget(AddToKeys);
    buttons->addWidget(EditBlackBut);
    buttons->addStretch(1);
    v->addLayout(buttons);

    // The list and its score limit are usable only in the mode that checks against a list. The
    // lambda is copied into the two handlers below, as the local variable is gone by the time they
    // run.
    auto choices = [this] {
        AccidentalList->setEnabled(CheckList->isChecked());
        MaxScore->setEnabled(CheckList->isChecked());
    };
    choices();
    // clicked comes from the user alone and once per click; toggled would report both buttons of
    // the pair and changes made by code as well.
    connect(UseBlacklist, &QRadioButton::clicked, this, [this, choices] {
        choices();
        CalcAccidentalWords();
    });
    connect(CheckList, &QRadioButton::clicked, this, [this, choices] {
        choices();
        CalcAccidentalWords();
    });
    // activated is likewise sent for a user's choice, so filling the box in FillAccidentalLists
    // starts no calculation. The score limit below waits for editingFinished, which spares a run
    // for each step or digit.
    connect(AccidentalList, &QComboBox::activated, this, [this] { CalcAccidentalWords(); });
    connect(MaxScore, &QSpinBox::editingFinished, this, [this] { CalcAccidentalWords(); });
    connect(AccidentalWords, &QListWidget::itemSelectionChanged, this,
            [this] { AddToKeys->setEnabled(AccidentalWords->currentRow() >= 0); });
    connect(AccidentalWords, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int i = AccidentalWords->row(item);
        if (!CanSelect() || i < 0 || size_t(i) >= m_accidental.size())
            return;
        const TGrid::TAccidentalWord& w = m_accidental[size_t(i)];
        std::vector<QPoint> squares;
        // One step from the first square towards the last, with -1, 0 or 1 per axis. From (5,2) to
        // (2,5) it is (-1,1), and the loop collects (5,2), (4,3), (3,4) and (2,5).
        const QPoint d(w.EndP.x() > w.StartP.x()       ? 1
                           : w.EndP.x() < w.StartP.x() ? -1
                                                       : 0,
                       w.EndP.y() > w.StartP.y()       ? 1
                           : w.EndP.y() < w.StartP.y() ? -1
                                                       : 0);
        for (QPoint p = w.StartP;; p += d) {
            squares.push_back(p);
            // Besides reaching the end, the loop stops when both ends are the same square, where
            // the step is zero, and past 200 squares, in case the ends do not lie on one straight
            // or diagonal line and the end is missed.
            if (p == w.EndP || d.isNull() || squares.size() > 200)
                break;
        }
        Highlight(squares);
    });
    connect(AddToKeys, &QPushButton::clicked, this, &TStatDi::AddToKeysClick);
    connect(EditBlackBut, &QPushButton::clicked, this, [this] {
        if (m_services.EditBlackList)
            m_services.EditBlackList();
    });
    // Disabled until a word is selected and hidden until FillControls finds that the grid is a
    // word search.
    AddToKeys->setEnabled(false);
    AddToKeys->setVisible(false);
    EditBlackBut->setEnabled(bool(m_services.EditBlackList));
}

void TStatDi::BuildLetters(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    auto* h = new QHBoxLayout;
    LetterLengths = new QListWidget;
    LetterLengths->setObjectName(QStringLiteral("LetterLengths"));
    LetterLengths->setItemDelegate(new TStatBarDelegate(LetterLengths, [] { return QStringLiteral("XXX"); }));
    LetterLengths->setContextMenuPolicy(Qt::CustomContextMenu);
    h->addWidget(LetterLengths, 1);
    auto* right = new QVBoxLayout;
    MultiLetLabel = new QLabel(QStringLiteral("Cuadros de múltiples letras:"));
    MultiLetLabel->setObjectName(QStringLiteral("MultiLetLabel"));
    right->addWidget(MultiLetLabel);
    MultiLetLengths = new QListWidget;
    MultiLetLengths->setObjectName(QStringLiteral("MultiLetLengths"));
    MultiLetLengths->setItemDelegate(new TStatBarDelegate(
        MultiLetLengths, [this] { return QString(m_stats.MaxLetterLength + 2, QLatin1Char('X')); }));
    right->addWidget(MultiLetLengths);
    auto* form = new QFormLayout;
    StatValueLabel(form, "UnusedLets2", QStringLiteral("Letras No Usadas:"));
    StatValueLabel(form, "LetterTot", QStringLiteral("Total De Letras:"));
    StatValueLabel(form, "ScrabbleScore", QStringLiteral("Puntuación de Scrabble:"));
    right->addLayout(form);
    right->addStretch(1);
    h->addLayout(right, 1);
    v->addLayout(h);

    SortPopup = new QMenu(this);
    SortPopup->setObjectName(QStringLiteral("SortPopup"));
    const QString captions[]
        = {QStringLiteral("Ordenar por letra"), QStringLiteral("Ordenar por frecuencia (ascendente)"),
           QStringLiteral("Ordenar por frecuencia (descendente)")};
    // The loop number doubles as the TLetterSortOrder value, and that value is what the settings
    // store. The captions must therefore stay in the order of the enum.
    for (int tag = 0; tag < 3; ++tag) {
        QAction* a = SortPopup->addAction(captions[tag]);
        a->setObjectName(QStringLiteral("SortMen%1").arg(tag));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, tag] { SetSort(TLetterSortOrder(tag)); });
    }
    // A checkable entry flips its own mark when chosen, and the entries are in no exclusive group.
    // Setting the marks afresh at each opening leaves the current order as the one ticked.
    connect(SortPopup, &QMenu::aboutToShow, this, [this] {
        const QList<QAction*> actions = SortPopup->actions();
        for (int i = 0; i < actions.size(); ++i)
            actions[i]->setChecked(i == int(SortByFrequency));
    });
    connect(LetterLengths, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { SortPopup->exec(LetterLengths->viewport()->mapToGlobal(at)); });
    // Serves both letter lists, because the item text is the content looked for, be it one letter
    // or several.
    auto letterClick = [this](QListWidgetItem* item) {
        if (CanSelect())
            Highlight(SquaresWithLetter(*m_grid, item->text()));
    };
    connect(LetterLengths, &QListWidget::itemClicked, this, letterClick);
    connect(MultiLetLengths, &QListWidget::itemClicked, this, letterClick);
}

// The order is applied by counting the whole grid again, with -1 to stay on the page shown.
// Without a grid it is just kept for the next count, and the destructor stores it.
void TStatDi::SetSort(TLetterSortOrder order)
{
    SortByFrequency = order;
    if (m_grid)
        GetStats(m_grid, -1);
}

// Lets go of the grid; null means whichever grid is held, and a call for another grid is ignored.
// The marks are forgotten, not taken off, so the grid's squares are not touched here. From then on
// the handlers find m_grid null and do nothing.
void TStatDi::DetachGrid(const TGrid* grid)
{
    if (grid && m_grid != grid)
        return;
    m_timer->stop();
    m_filledSelected.clear();
    m_grid = nullptr;
}

// Clicks may mark squares when there is a grid, except while a fill is under way whose state is
// still NoFill.
bool TStatDi::CanSelect() const
{
    return m_grid && !(m_grid->Fill().Filling && m_grid->Fill().FillerState == TFillState::NoFill);
}

// Counts the grid and refills the window. A page of 0 or more is brought to the front, while -1
// keeps the one shown. A null grid leaves the previous figures standing.
void TStatDi::GetStats(TGrid* grid, int page)
{
    if (!grid)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Must come before m_grid is replaced, because the remembered squares belong to the grid held
    // until now.
    ClearHighlight();
    m_grid = grid;
    m_lastSelectList.clear();
    m_filling = grid->FillRunning();
    SpellBut->setEnabled(!grid->Fill().Filling);
    // Both vectors hold positions from the earlier count. RefreshPage fills the one whose page is
    // shown; the other stays empty until its page is opened.
    m_groups.clear();
    m_accidental.clear();
    QString topRow;
    // Remembers the word at the top of the visible part, so that a recount does not throw the user
    // back to the start. It is kept as text because the rows are made anew; with the first row on
    // top there is nothing to restore.
    if (QListWidgetItem* top = SimWords->itemAt(2, 2); top && SimWords->row(top) > 0)
        topRow = top->text();
    TShownFillWord shown;
    // The word of the fill on show counts only while a fill runs and outside word searches;
    // otherwise shown keeps its default and the figures rest on the grid alone.
    if (m_services.ShownFill && m_filling && !grid->IsWordSearch())
        shown = m_services.ShownFill(*grid);
    // The qualifier is needed: the member function of the same name would hide the free function
    // that does the counting.
    m_stats = qlx::GetStats(*grid, SortByFrequency, shown);
    FillControls(topRow);
    if (page >= 0) {
        const bool same = PageControl1->currentIndex() == page;
        PageControl1->setCurrentIndex(page);
        // Setting the page that is already in front sends no signal, so it is refreshed by hand; a
        // real change arrives through PageChanged. Before the window is shown neither happens, and
        // showEvent makes up for it.
        if (same && isVisible())
            RefreshPage();
    } else if (isVisible())
        RefreshPage();
    QApplication::restoreOverrideCursor();
}

// Writes m_stats into the controls of the pages. Rows with no meaning for this grid are hidden
// with their captions, such as across and down in a word search or bars when there are none. The
// figures set through set() tolerate a missing label, while the styled, hidden or tooltip ones
// need theirs to exist.
void TStatDi::FillControls(const QString& topRow)
{
    const TPuzzleStats& s = m_stats;
    auto set = [this](const char* name, const QString& text) {
        if (QLabel* l = Value(name))
            l->setText(text);
    };
    auto num = [](int n) {
        return QString::number(n);
    };
    set("AcrossVal", num(s.Across));
    set("DownVal", num(s.Down));
    SetFormRowVisible(Value("AcrossVal"), !s.IsWordSearch);
    SetFormRowVisible(Value("DownVal"), !s.IsWordSearch);
    set("TotalVal", num(s.Total));
    set("BarsVal", num(s.Bars));
    SetFormRowVisible(Value("BarsVal"), s.Bars > 0);
    set("BlocksVal", num(s.Blocks));
    set("LettersVal", num(s.LetterSquares));
    set("VoidsVal", num(s.Voids));
    set("ClueSqVal", num(s.ClueSquares));
    set("BlockedVal", s.BlockedText);
    // The empty style in the other case matters: it takes the red of an earlier count off again.
    Value("BlockedVal")->setStyleSheet(s.BlockedRed ? QStringLiteral("color: red") : QString());
    SetFormRowVisible(Value("BlockedVal"), !s.IsWordSearch);
    set("GivenVal", num(s.Given));
    set("IncompleteVal", num(s.Incomplete));
    set("UnwrittenVal", num(s.Unwritten));
    SetFormRowVisible(Value("UnwrittenVal"), s.ClueLists || s.ClueSquareClues);
    set("CheckedVal", num(s.Checked));
    set("UncheckedVal", num(s.Unchecked));
    set("MeanVal", s.MeanLength);
    set("TwoLetterVal", num(s.TwoLetter));
    set("RepeatsVal", num(s.Repeats));
    Value("RepeatsVal")->setStyleSheet(s.Repeats > 0 ? QStringLiteral("color: red") : QString());
    set("ScrabbleVal", s.Scrabble);
    set("ClueCharsVal", s.ClueChars);
    SetFormRowVisible(Value("ClueCharsVal"), s.ClueLists || s.ClueSquareClues);
    set("ThemeVal", s.ThemeText);
    SetFormRowVisible(Value("ThemeVal"), !s.ThemeText.isEmpty());
    set("UsedLetters", s.UsedLetters);
    Value("UsedLetters")->setToolTip(s.Summary);
    set("UnusedLets", s.UnusedLetters);
    set("PangramVal", s.Pangram ? QStringLiteral("Sí") : QStringLiteral("No"));
    set("UnusedLets2", s.UnusedLines.join(QLatin1Char('\n')));
    set("LetterTot", num(s.LetterSquares));
    set("ScrabbleScore", s.Scrabble);

    SimWords->setUpdatesEnabled(false);
    SimWords->clear();
    TheSims->clear();
    for (size_t i = 0; i < s.Words.size(); ++i) {
        auto* item = new QListWidgetItem(s.Words[i].Text, SimWords);
        // The index is stored before sortItems() moves the rows; it is the way back from a sorted
        // row to its entry in m_stats.Words.
        item->setData(Qt::UserRole, int(i));
    }
    SimWords->sortItems();
    SimWords->setUpdatesEnabled(true);
    if (!topRow.isEmpty()) {
        // If the remembered word is gone from the grid, the list simply starts at its top.
        const QList<QListWidgetItem*> found = SimWords->findItems(topRow, Qt::MatchExactly);
        if (!found.isEmpty())
            SimWords->scrollToItem(found.front(), QAbstractItemView::PositionAtTop);
    }
    FillBarList(LengthListBox, s.LengthRows);
    FillBarList(TagListBox, s.TagRows);
    FillBarList(LetterLengths, s.LetterRows);
    FillBarList(MultiLetLengths, s.MultiLetterRows);
    MultiLetLengths->setVisible(!s.MultiLetterRows.empty());
    MultiLetLabel->setVisible(!s.MultiLetterRows.empty());
    AddToKeys->setVisible(s.IsWordSearch);
    UpdatePopup();
    // A window not yet shown has no final page width to measure against; showEvent does this step
    // then.
    if (isVisible())
        GrowToContents();
}

void TStatDi::GrowToContents()
{
    // The least size a window's layout gives it leaves out the further lines
    // of wrapped figures: the window grows by what the tallest page lacks at
    // the width its pages have.
    layout()->activate();
    // The parent of a page is the inner stack of the tab widget, whose contents rectangle is the
    // room that the pages share.
    const QWidget* stack = PageControl1->currentWidget() ? PageControl1->currentWidget()->parentWidget() : nullptr;
    if (!stack)
        return;
    const QRect room = stack->contentsRect();
    int lack = 0;
    for (int i = 0; i < PageControl1->count(); ++i) {
        QLayout* l = PageControl1->widget(i)->layout();
        // Pages whose height does not depend on their width are passed over, as the layout's least
        // size covers them. If the room is 400 high and one page needs 460 at this width, the lack
        // is 60 and the window grows by that. It is not made smaller here.
        if (l && l->hasHeightForWidth())
            lack = std::max(lack, l->totalHeightForWidth(room.width()) - room.height());
    }
    if (lack > 0)
        resize(width(), height() + lack);
}

void TStatDi::PageChanged(int)
{
    if (isVisible())
        RefreshPage();
}

// The similar and the accidental words are worked out when their page is shown, not with the other
// figures, so turning to such a page calculates it anew. The remaining pages were filled by
// FillControls and need nothing.
void TStatDi::RefreshPage()
{
    if (!m_grid)
        return;
    if (PageControl1->currentWidget() == SimPage && !m_stats.Words.empty())
        CalcSimWords();
    else if (PageControl1->currentWidget() == Accidental)
        CalcAccidentalWords();
}

void TStatDi::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    GrowToContents();
    // m_hasGrid marks the first showing as done, and is set whether or not there is a grid. Later
    // showings keep the chosen list and the results.
    if (!m_hasGrid) {
        m_hasGrid = true;
        FillAccidentalLists();
        RefreshPage();
    }
}

// The temporary marks of a fill go as soon as another window becomes active, without waiting for
// the timer. A selection made outside a fill stays, because Highlight does not remember its
// squares.
void TStatDi::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && !isActiveWindow())
        ClearHighlight();
}

void TStatDi::FillAccidentalLists()
{
    AccidentalList->clear();
    const TWordListNameList* lists = m_grid && m_grid->Host() ? m_grid->Host()->OpenWordLists() : nullptr;
    if (!lists)
        return;
    for (int i = 0; i < lists->Count(); ++i)
        AccidentalList->addItem(lists->Name(i));
    const int def = m_grid ? AccidentalList->findText(m_grid->GetDefaultList()) : -1;
    // When the grid's default list is not open, findText gives -1 and the first list is chosen
    // instead.
    AccidentalList->setCurrentIndex(std::max(def, 0));
}

// Keeps m_groups and the rows in the same order, which the click handler relies on. The key goes
// with each row so that the delegate can colour it.
void TStatDi::CalcSimWords()
{
    if (!m_grid)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PageControl1->setCurrentWidget(SimPage);
    m_groups = qlx::CalcSimWords(*m_grid, m_stats.Words);
    TheSims->setUpdatesEnabled(false);
    TheSims->clear();
    for (const TSimGroup& grp : m_groups) {
        auto* item = new QListWidgetItem(grp.Text, TheSims);
        item->setData(Qt::UserRole, grp.Key);
    }
    TheSims->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
}

// Empties both the rows and the results before its early returns, so an old result cannot stay on
// show for a new choice. In list mode with no list chosen, the page is left empty.
void TStatDi::CalcAccidentalWords()
{
    AccidentalWords->clear();
    m_accidental.clear();
    if (!m_grid)
        return;
    // A window first shown without a grid could not fill the list box then; this catches up once a
    // grid is there.
    if (AccidentalList->count() == 0)
        FillAccidentalLists();
    const bool black = UseBlacklist->isChecked();
    const QString list = black ? QString() : AccidentalList->currentText();
    if (!black && list.isEmpty())
        return;
    m_grid->CalcAccidental(black, list, &m_accidental, MaxScore->value());
    for (const TGrid::TAccidentalWord& w : m_accidental)
        AccidentalWords->addItem(w.Word);
    AddToKeys->setEnabled(false);
}

// Turns the selected accidental word into a keyword of a word search; in other puzzles it does
// nothing.
void TStatDi::AddToKeysClick()
{
    const int i = AccidentalWords->currentRow();
    if (!m_grid || !m_grid->IsWordSearch() || i < 0 || size_t(i) >= m_accidental.size())
        return;
    // A copy, not a reference, because the entry is erased from m_accidental further down.
    const TGrid::TAccidentalWord w = m_accidental[size_t(i)];
    auto k = std::make_unique<TKeyWord>();
    k->StartP = w.StartP;
    k->EndP = w.EndP;
    // The plain pointer stays good after the move: the vector takes over ownership, while the
    // keyword itself keeps its address.
    TKeyWord* added = k.get();
    m_grid->KeyWords.push_back(std::move(k));
    // The undo list holds squares, not keywords: an undo after this would
    // take letters away from under the new keyword.
    m_grid->HistList()->Clear();
    // The stored word stands while the grid spells it.
    added->GridString = m_grid->KeyWordString(*added, true);
    added->KWord = added->GridString.toLower();
    // The result and its row go together, so that row numbers still match m_accidental. takeItem
    // hands the item over to the caller, hence the delete.
    m_accidental.erase(m_accidental.begin() + i);
    delete AccidentalWords->takeItem(i);
    // The puzzle now holds a keyword more: closing must offer to save it.
    m_grid->SetHasChanged(true);
    if (m_grid->View())
        m_grid->View()->RedrawAll();
    // Recounts with the new keyword. With the accidental page in front this also searches again,
    // which replaces the list that was just shortened.
    GetStats(m_grid, -1);
}

// Selects, in the list and in the grid, the words that the spelling list does not satisfy. With
// ask the user picks the list and the least score; otherwise the stored usage settings decide, or
// no list and a score of 5 when there are none. Cancelling the chooser leaves selection and marks
// as they were.
void TStatDi::SpellCheck(bool ask)
{
    if (!m_grid)
        return;
    IGridHost* host = m_grid->Host();
    const std::optional<TListUsageSettings> usage = host ? host->ListUsageSettings() : std::nullopt;
    QString listName = usage ? usage->SpellList : QString();
    int minScore = usage ? usage->SpellRec.MinSpellScore : 5;
    const TWordListNameList* lists = host ? host->OpenWordLists() : nullptr;
    if (ask) {
        QStringList names;
        for (int i = 0; lists && i < lists->Count(); ++i)
            names << lists->Name(i);
        TSelectListDi d(this, names, listName, minScore);
        if (ExecModal(d) != QDialog::Accepted)
            return;
        listName = d.ChosenList();
        minScore = d.MinScore->value();
    }
    // Remembered for AddSelectedWords and RemoveSelectedWords, which choose the list they propose
    // by it. GetStats clears it again.
    m_lastSelectList = listName;
    ClearHighlight();
    const int index = lists && !listName.isEmpty() ? lists->IndexOf(listName) : -1;
    TWordList* list = index >= 0 ? lists->GetList(index) : nullptr;
    if (!list) {
        MsgBox(QStringLiteral("No se puede abrir lista de palabra para corrección ortográfica"),
               QStringLiteral("Ortografía"), MB_OK | MB_ICONERROR);
        // Opens the list settings after the error; 5 matches the position of the "Ortografía" page
        // in TListUsageDi, counted from zero.
        m_grid->ChangeListUsage(5);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<int> misses;
    try {
        misses = SpellingMisses(m_stats.Words, *list, minScore);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // The misses are indexes into m_stats.Words, while the loop below walks sorted rows. A flag
    // per word lets each row look itself up: misses 0 and 3 among five words set flags 0 and 3.
    std::vector<bool> marked(m_stats.Words.size(), false);
    for (int i : misses)
        marked[size_t(i)] = true;
    SimWords->clearSelection();
    if (m_grid && !m_grid->Fill().Filling)
        m_grid->ClearSelection();
    for (int r = 0; r < SimWords->count(); ++r) {
        QListWidgetItem* item = SimWords->item(r);
        const int i = item->data(Qt::UserRole).toInt();
        if (i < 0 || size_t(i) >= marked.size() || !marked[size_t(i)])
            continue;
        item->setSelected(true);
        const TStatWordRow& row = m_stats.Words[size_t(i)];
        // A keyword is selected through its own flag, also during a fill. A grid word is selected
        // through its squares, and that is left out while the engine is filling.
        if (row.KeyIndex >= 0 && size_t(row.KeyIndex) < m_grid->KeyWords.size())
            m_grid->KeyWords[size_t(row.KeyIndex)]->Selected = true;
        else if (!m_grid->Fill().Filling)
            m_grid->SelectWordAt(row.Pos, row.Across, false);
    }
    if (!misses.empty()) {
        if (m_grid->View())
            m_grid->View()->RedrawAll();
    } else {
        MsgBox(QStringLiteral("Todas las palabras tienen una coincidencia en la lista ortográfica"),
               QStringLiteral("Ortografía"), MB_OK | MB_ICONINFORMATION);
        // With nothing missed, the same check would give the same answer. The button comes back
        // with the next GetStats, provided no fill is under way.
        SpellBut->setEnabled(false);
    }
}

// Walks the rows from the top, so the words come in the order of the list and not in the order
// they were clicked.
QStringList TStatDi::SelectedWords() const
{
    QStringList out;
    for (int r = 0; r < SimWords->count(); ++r)
        if (SimWords->item(r)->isSelected())
            out << SimWords->item(r)->text().trimmed();
    return out;
}

void TStatDi::CopySelected()
{
    const QStringList words = SelectedWords();
    if (!words.isEmpty())
        QGuiApplication::clipboard()->setText(words.join(QLatin1Char('\n')));
}

// Words with a "?" are left out: of "CASA" and "P?N" just "CASA" is passed on, and when nothing
// remains the dialog does not open. The list proposed is the one last checked, or else the grid's
// default.
void TStatDi::AddSelectedWords()
{
    QStringList words = SelectedWords();
    words.removeIf([](const QString& w) { return w.contains(QLatin1Char('?')); });
    if (words.isEmpty() || !m_services.AddWords)
        return;
    const QString list = !m_lastSelectList.isEmpty() ? m_lastSelectList : m_grid ? m_grid->GetDefaultList() : QString();
    m_services.AddWords(this, words, list);
}

void TStatDi::RemoveSelectedWords()
{
    QStringList words = SelectedWords();
    words.removeIf([](const QString& w) { return w.contains(QLatin1Char('?')); });
    if (words.isEmpty() || !m_services.RemoveWords)
        return;
    QString list = m_grid ? m_grid->GetDefaultList() : QString();
    // When the default list is the one the words were just checked against, no list is proposed.
    if (list == m_lastSelectList)
        list.clear();
    m_services.RemoveWords(this, words, list);
}

// Sets the menu entries by the current selection. It runs on each change of the selection and not
// just when the menu opens, because a disabled action also switches off its shortcut.
void TStatDi::UpdatePopup()
{
    const QStringList sel = SelectedWords();
    // One complete word among those selected is enough, as the add and remove handlers drop the
    // ones with "?" themselves.
    const bool anyWord = std::any_of(sel.begin(), sel.end(), [](const QString& w) { return !w.contains(u'?'); });
    bool someRow = false;
    for (const TStatWordRow& r : m_stats.Words)
        someRow = someRow || !r.Text.contains(QLatin1Char('?'));
    auto enable = [this](const char* name, bool on) {
        if (QAction* a = SimWordsPopup->findChild<QAction*>(QString::fromLatin1(name)))
            a->setEnabled(on);
    };
    enable("CopySelMen", !sel.isEmpty());
    enable("AddWordsMen", anyWord && bool(m_services.AddWords));
    enable("RemoveWordsMen", anyWord && bool(m_services.RemoveWords));
    enable("ScoresMen", m_grid && someRow);
    enable("VantrelMen", sel.size() == 1 && m_services.CanLookup && m_services.CanLookup());
}

// Gathers the squares of the given words and marks them together, so that a square shared by two
// words may come twice; Highlight copes with that.
void TStatDi::SelectRows(const std::vector<const TStatWordRow*>& rows, bool moveCursor)
{
    if (!m_grid)
        return;
    std::vector<QPoint> squares;
    for (const TStatWordRow* r : rows)
        for (const QPoint& p : SlotSquares(*m_grid, *r))
            squares.push_back(p);
    Highlight(squares);
    // The cursor follows only a single grid word, and not during a fill. It moves after the
    // marking; several words or a keyword leave it where it was.
    if (moveCursor && !m_filling && rows.size() == 1 && rows.front()->KeyIndex < 0)
        m_grid->SetCursorPos(rows.front()->Pos);
}

// Marks squares in one of two ways. Outside a fill they replace the grid's selection and stay.
// During a fill they are added to what is selected and taken off again by the timer, by the next
// marking or when the window loses the focus.
void TStatDi::Highlight(const std::vector<QPoint>& squares)
{
    ClearHighlight();
    if (!m_grid)
        return;
    if (!m_filling)
        m_grid->ClearSelection();
    for (const QPoint& p : squares) {
        // Squares count from 1 to xmax and ymax; a position outside is skipped before GetSq is
        // asked for it.
        if (p.x() < 1 || p.y() < 1 || p.x() > m_grid->xmax() || p.y() > m_grid->ymax())
            continue;
        TSquare* sq = m_grid->GetSq(p.x(), p.y());
        // Only squares that this call selects are remembered. If one of three was selected
        // already, two are noted, and ClearHighlight later leaves the third selected. A square
        // given twice is noted once for the same reason.
        if (!sq->Selected()) {
            sq->SetSelected(true);
            m_filledSelected.push_back(p);
        }
    }
    if (!m_filling)
        m_filledSelected.clear(); // a lasting selection, as the user's own
    m_grid->Input().SomeSel = m_grid->Input().SomeSel || !squares.empty();
    if (m_grid->View())
        m_grid->View()->RedrawAll();
    // Starting a running timer begins the two seconds anew, so a fresh mark gets its full time.
    if (m_filling && !m_filledSelected.empty())
        m_timer->start();
}

// Takes off exactly the squares noted by Highlight and redraws once. With none noted it just stops
// the timer, so it may be called freely before other work.
void TStatDi::ClearHighlight()
{
    if (m_timer)
        m_timer->stop();
    if (m_filledSelected.empty())
        return;
    if (m_grid) {
        for (const QPoint& p : m_filledSelected)
            if (p.x() >= 1 && p.y() >= 1 && p.x() <= m_grid->xmax() && p.y() <= m_grid->ymax())
                m_grid->GetSq(p.x(), p.y())->SetSelected(false);
        if (m_grid->View())
            m_grid->View()->RedrawAll();
    }
    // Emptied also when there is no grid any more, so that old positions are not applied to the
    // next one.
    m_filledSelected.clear();
}

} // namespace qlx
