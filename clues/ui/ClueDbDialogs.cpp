/*
 * Builds the small forms of the clue-database windows in code and turns their widgets back into
 * plain values. The constructors lay out and preset the controls; where one control depends on
 * another, they then call the change handler once by hand, so that the enabled state is right
 * before the first signal. The caller runs a dialog and reads the choice through an accessor or
 * the public widget pointers. Applying the choice is left to the caller.
 */
#include "clues/ui/ClueDbDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace qlx {

namespace {

// "OK" and "Cancelar" at the foot of a dialog; returns "OK".
QPushButton* AddButtons(QDialog* d, QVBoxLayout* l, const QString& okText = QStringLiteral("OK"),
                        QPushButton** cancel = nullptr)
{
    // The row and its buttons need no delete: the outer layout takes over the row, and the dialog
    // is the parent of the buttons.
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(okText, d);
    ok->setObjectName(QStringLiteral("OKBut"));
    // Enter in a text box presses this button, and does nothing while the button is disabled.
    ok->setDefault(true);
    auto* c = new QPushButton(QStringLiteral("Cancelar"), d);
    c->setObjectName(QStringLiteral("CancelBut"));
    row->addWidget(ok);
    row->addWidget(c);
    l->addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
    QObject::connect(c, &QPushButton::clicked, d, &QDialog::reject);
    if (cancel)
        *cancel = c;
    return ok;
}

// Fills the caller's array so that index i stands for the TEquivSetting of value i. The shared
// group box as parent makes the three buttons exclude one another.
void AddMappingButtons(QWidget* owner, QVBoxLayout* l, QRadioButton* (&buttons)[3], const QStringList& captions)
{
    auto* box = new QGroupBox(QStringLiteral("Índice de coincidencia de palabras"), owner);
    box->setObjectName(QStringLiteral("EquivMapping"));
    auto* bl = new QVBoxLayout(box);
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new QRadioButton(captions[i], box);
        buttons[i]->setObjectName(QStringLiteral("EquivMapping%1").arg(i));
        bl->addWidget(buttons[i]);
    }
    buttons[0]->setChecked(true);
    l->addWidget(box);
}

// The order is that of the TEquivSetting values 0 to 2. Moving a caption would change the mode it
// selects.
const QStringList kMappingCaptions{QStringLiteral("&Mayúsculas, acentos todos equivalentes"),
                                   QStringLiteral("Mayúsculas, acentos &distintos"),
                                   QStringLiteral("Sensible &a mayúsculas y minúsculas")};

// Gives the index of the ticked button as the setting: the third button gives 2. The fallback
// serves only when no button is ticked, which the preset first button prevents.
TEquivSetting Checked(QRadioButton* const (&buttons)[3])
{
    for (int i = 0; i < 3; ++i)
        if (buttons[i]->isChecked())
            return TEquivSetting(i);
    return eqAccents;
}

} // namespace

// ---- columns ---------------------------------------------------------------------------

TSelectColumnsDi::TSelectColumnsDi(QWidget* owner, const QStringList& names, const QStringList& checked)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("SelectColumnsDi"));
    setWindowTitle(QStringLiteral("Columnas de la base de datos"));
    auto* l = new QVBoxLayout(this);
    Columns = new QListWidget(this);
    Columns->setObjectName(QStringLiteral("Columns"));
    for (const QString& n : names) {
        // Constructing the item with the list as its parent already appends it.
        auto* item = new QListWidgetItem(n, Columns);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Case is ignored here, so a stored "fecha" ticks the column "Fecha".
        item->setCheckState(checked.contains(n, Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
    }
    l->addWidget(Columns);
    OKBut = AddButtons(this, l);
}

// Returns the ticked names in the order of the list, not in the order in which the constructor got
// them; empty when nothing is ticked.
QStringList TSelectColumnsDi::Checked() const
{
    QStringList out;
    for (int i = 0; i < Columns->count(); ++i)
        if (Columns->item(i)->checkState() == Qt::Checked)
            out << Columns->item(i)->text();
    return out;
}

// ---- clue-square limit -------------------------------------------------------------------

TClueSqMaxClueLengthDi::TClueSqMaxClueLengthDi(QWidget* owner, int limit)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("ClueSqMaxClueLengthDi"));
    setWindowTitle(QStringLiteral("Pistas para cuadros de pistas"));
    auto* l = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    useMax = new QCheckBox(QStringLiteral("Solo pistas de longitud máxima:"), this);
    useMax->setObjectName(QStringLiteral("useMax"));
    MaxLen = new QSpinBox(this);
    MaxLen->setObjectName(QStringLiteral("MaxLen"));
    // The range must be set before the value, because a spin box clamps to 0 to 99 by default: a
    // limit of 150 would otherwise show as 99.
    MaxLen->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    MaxLen->setValue(20);
    row->addWidget(useMax);
    row->addWidget(MaxLen);
    l->addLayout(row);
    OKBut = AddButtons(this, l);
    // Zero means no limit, so the box stays clear and 20 stands as a suggestion. A limit of 35
    // ticks the box and replaces the 20.
    if (limit != 0) {
        useMax->setChecked(true);
        MaxLen->setValue(limit);
    }
    connect(useMax, &QCheckBox::toggled, this, &TClueSqMaxClueLengthDi::useMaxClick);
    // The tick above was set before the signal was connected, so the number box gets its state
    // from this direct call.
    useMaxClick();
}

void TClueSqMaxClueLengthDi::useMaxClick()
{
    MaxLen->setEnabled(useMax->isChecked());
}

// A ticked box with the number 0 gives the same result as a clear box: no limit.
int TClueSqMaxClueLengthDi::Limit() const
{
    return useMax->isChecked() ? MaxLen->value() : 0;
}

// ---- new database and indexing -------------------------------------------------------------

TNewDatabaseDi::TNewDatabaseDi(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("NewDatabaseDi"));
    setWindowTitle(QStringLiteral("Nuevo DB"));
    auto* l = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Nuevo nombre:"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    label->setBuddy(Edit1);
    l->addWidget(label);
    l->addWidget(Edit1);
    AddMappingButtons(this, l, EquivMapping, kMappingCaptions);
    OKBut = AddButtons(this, l);
    connect(Edit1, &QLineEdit::textChanged, this, &TNewDatabaseDi::Edit1Change);
    Edit1Change();
}

// A name made of spaces alone does not enable OK. Edit1 keeps the text untrimmed, so a reader of
// the name has to trim it.
void TNewDatabaseDi::Edit1Change()
{
    OKBut->setEnabled(!Edit1->text().trimmed().isEmpty());
}

TEquivSetting TNewDatabaseDi::Mapping() const
{
    return Checked(EquivMapping);
}

TDataEquivDi::TDataEquivDi(QWidget* owner, TEquivSetting current)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("DataEquivDi"));
    setWindowTitle(QStringLiteral("Indexación de la base de datos"));
    auto* l = new QVBoxLayout(this);
    AddMappingButtons(this, l, EquivMapping, kMappingCaptions);
    // A setting outside 0 to 2, such as 5, falls back to the first button. Ticking another button
    // clears the one preset by AddMappingButtons.
    EquivMapping[int(current) >= 0 && int(current) < 3 ? int(current) : 0]->setChecked(true);
    OKBut = AddButtons(this, l);
}

TEquivSetting TDataEquivDi::Mapping() const
{
    return Checked(EquivMapping);
}

// ---- columns added and removed ---------------------------------------------------------------

TAddDeleteColumnDi::TAddDeleteColumnDi(QWidget* owner, const QString& title, const QStringList& choices)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("AddDeleteColumnDi"));
    setWindowTitle(title);
    auto* l = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Seleccionar columna:"), this);
    cbbSelectColumn = new QComboBox(this);
    cbbSelectColumn->setObjectName(QStringLiteral("cbbSelectColumn"));
    label->setBuddy(cbbSelectColumn);
    if (choices.isEmpty()) {
        cbbSelectColumn->setEditable(true);
    } else {
        cbbSelectColumn->addItems(choices);
        // The box has a completer only once it is editable, so this call must come before the
        // completer is used.
        cbbSelectColumn->setEditable(true);
        // Enter in the box must not add the typed text to the columns on offer.
        cbbSelectColumn->setInsertPolicy(QComboBox::NoInsert);
        cbbSelectColumn->completer()->setCompletionMode(QCompleter::InlineCompletion);
        // Without this the first column would stand chosen and OK would be enabled at once; now
        // the user has to name a column.
        cbbSelectColumn->setCurrentIndex(-1);
    }
    l->addWidget(label);
    l->addWidget(cbbSelectColumn);
    OKBut = AddButtons(this, l, QStringLiteral("&OK"), &CancelBut);
    CancelBut->setText(QStringLiteral("&Cancelar"));
    connect(cbbSelectColumn, &QComboBox::editTextChanged, this, &TAddDeleteColumnDi::cbbSelectColumnChange);
    cbbSelectColumnChange();
}

void TAddDeleteColumnDi::cbbSelectColumnChange()
{
    OKBut->setEnabled(!Text().isEmpty());
}

// The box is editable in both uses, so the text can be a name that is not among the choices.
QString TAddDeleteColumnDi::Text() const
{
    return cbbSelectColumn->currentText().trimmed();
}

// ---- clean-up ---------------------------------------------------------------------------------

TDataCleanupDi::TDataCleanupDi(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("DataCleanupDi"));
    setWindowTitle(QStringLiteral("Limpiar base de datos"));
    auto* l = new QVBoxLayout(this);
    // Takes the member pointer by reference and fills it in. The order of the calls is the order
    // on the screen.
    auto check = [&](QCheckBox*& box, const char* name, const QString& text, bool on) {
        box = new QCheckBox(text, this);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(on);
        l->addWidget(box);
    };
    check(CompactCheck, "CompactCheck", QStringLiteral("Compactar y optimizar base de datos"), true);
    check(DupCheck, "DupCheck", QStringLiteral("Eliminar duplicados exactos"), true);
    check(DelSimilarCheck, "DelSimilarCheck",
          QStringLiteral("Eliminar duplicados que difieren solo por fecha, cita o campos personalizados"), false);
    check(DelEarlierDate, "DelEarlierDate",
          QStringLiteral("Eliminar duplicados con fecha vacía o anterior a la fecha más reciente"), false);
    check(DelSimilarCase, "DelSimilarCase",
          QStringLiteral("Eliminar duplicados que difieren solo por mayúsculas/minúsculas de la palabra solución"),
          false);
    // Added right after DelSimilarCase, so the two preferences stand indented beneath the box they
    // belong to.
    auto* row = new QHBoxLayout;
    row->addSpacing(20);
    PreferLower = new QRadioButton(QStringLiteral("Preferir minúsculas"), this);
    PreferLower->setObjectName(QStringLiteral("PreferLower"));
    PreferLower->setChecked(true);
    PreferUpper = new QRadioButton(QStringLiteral("Preferir mayúsculas"), this);
    PreferUpper->setObjectName(QStringLiteral("PreferUpper"));
    row->addWidget(PreferLower);
    row->addWidget(PreferUpper);
    row->addStretch();
    l->addLayout(row);
    check(DelTooLong, "DelTooLong",
          QStringLiteral("Eliminar palabras donde la palabra de la grilla no tenga entre 1 y 50 letras (es decir, más "
                         "de 50 letras o solo puntuación)"),
          false);
    OKBut = AddButtons(this, l);
    connect(DelSimilarCase, &QCheckBox::toggled, this, &TDataCleanupDi::DelSimilarCaseClick);
    DelSimilarCaseClick();
}

// The preferences count only together with this box. Disabling them keeps the chosen one for when
// the box is ticked again.
void TDataCleanupDi::DelSimilarCaseClick()
{
    PreferLower->setEnabled(DelSimilarCase->isChecked());
    PreferUpper->setEnabled(DelSimilarCase->isChecked());
}

} // namespace qlx
