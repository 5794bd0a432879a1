/*
 * Builds the pages of the dialog and moves list names between the box of available lists and the
 * box of searched ones. A name sits in one of the two boxes at a time, because moving takes the
 * item itself out of one and puts it into the other. The button handlers and the "use all" box end
 * in SetItem, which selects a row, updates the buttons and rebuilds the default-list box from the
 * searched names. Code that fills the boxes directly gets none of this until it calls SetItem. The
 * other pages just hold values for the caller to set and read.
 */
#include "fill/ui/ListUsageDi.h"

#include "base/ui/Controls.h"
#include "base/ui/HelpTopics.h"
#include "base/PreferenceRanges.h"

#include "platform/Spelling.h"

#include "platform/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qlx {

namespace {

// Names a widget and hands it back with its own type, so that making, naming and assigning fit in
// one expression.
template <class T> T* Named(T* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The box is made without a parent; the layout it is added to gives it one, and with it an owner.
QSpinBox* Number(const char* name, int lo, int hi)
{
    auto* b = Named(new QSpinBox, name);
    b->setRange(lo, hi);
    return b;
}

} // namespace

// Most widgets start without a parent and get one when their page or layout takes them in. The
// page order matters to callers: TGridInsightDi opens this dialog on its checker page by the
// number 2, the third tab counted from zero, so a tab put in front of it would shift that number.
TListUsageDi::TListUsageDi(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ListUsageDi"));
    SetHelpContext(this, 44);
    setWindowTitle(QStringLiteral("Uso de lista de palabras"));
    auto* layout = new QVBoxLayout(this);
    PageControl1 = Named(new QTabWidget, "PageControl1");
    ShowWholeTitles(PageControl1);
    layout->addWidget(PageControl1);

    // The lists of the suggestions.
    auto* auto1 = new QWidget;
    auto* g = new QGridLayout(auto1);
    SrcList = Named(new QListWidget, "SrcList");
    DstList = Named(new QListWidget, "DstList");
    for (QListWidget* l : {SrcList, DstList})
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    IncludeBtn = Named(new QPushButton(QStringLiteral(">")), "IncludeBtn");
    IncAllBtn = Named(new QPushButton(QStringLiteral(">>")), "IncAllBtn");
    ExcludeBtn = Named(new QPushButton(QStringLiteral("<")), "ExcludeBtn");
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(IncludeBtn);
    buttons->addWidget(IncAllBtn);
    buttons->addWidget(ExcludeBtn);
    buttons->addStretch();
    g->addWidget(new QLabel(QStringLiteral("Listas de palabra disponibles")), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Listas a buscar con AutoBúsqueda")), 0, 2);
    g->addWidget(SrcList, 1, 0);
    g->addLayout(buttons, 1, 1);
    g->addWidget(DstList, 1, 2);
    UseAll = Named(new QCheckBox(QStringLiteral("&Usar todo (Máx. 25)")), "UseAll");
    g->addWidget(UseAll, 2, 0);
    EachPuzzleLists
        = Named(new QRadioButton(QStringLiteral("Cambiar listas para cada rompecabezas")), "EachPuzzleLists");
    AllPuzzleLists = Named(new QRadioButton(QStringLiteral("Cambiar listas para rompecabezas")), "AllPuzzleLists");
    // The two radio buttons exclude each other because they share the page as parent; the same
    // holds for the two on the checker page. One is checked here so that the pair does not start
    // empty.
    EachPuzzleLists->setChecked(true);
    g->addWidget(EachPuzzleLists, 3, 0, 1, 3);
    g->addWidget(AllPuzzleLists, 4, 0, 1, 3);
    PageControl1->addTab(auto1, QStringLiteral("AutoBúsqueda"));

    // Word finding.
    auto* find = new QWidget;
    auto* f = new QFormLayout(find);
    DefList = Named(new QComboBox, "DefList");
    MaxNum = Number("MaxNum", 1, 1000000);
    MinFindScore = Number("MinFindScore", 0, 100);
    CheckIntersects = Named(new QCheckBox(QStringLiteral("Verificar intersecciones")), "CheckIntersects");
    ShowScores = Named(new QCheckBox(QStringLiteral("Mostrar puntajes")), "ShowScores");
    f->addRow(QStringLiteral("Lista predeterminada:"), DefList);
    f->addRow(QStringLiteral("Máximo de palabras:"), MaxNum);
    f->addRow(QStringLiteral("Puntaje mínimo:"), MinFindScore);
    f->addRow(CheckIntersects);
    f->addRow(ShowScores);
    PageControl1->addTab(find, QStringLiteral("Encontrar Palabra"));

    // The background checker.
    auto* insight = new QWidget;
    auto* ig = new QGridLayout(insight);
    GridInsightAutofill = Named(
        new QRadioButton(QStringLiteral("Usar opciones de Rellenar Grilla/Autorrellenado del rompecabezas activo")),
        "GridInsightAutofill");
    GridInsightCustom
        = Named(new QRadioButton(QStringLiteral("Usar configuraciones globales fijas:")), "GridInsightCustom");
    GridInsightAutofill->setChecked(true);
    GridInsightList = Named(new QComboBox, "GridInsightList");
    GridInsightLab1 = Named(new QLabel(QStringLiteral("Lista de palabras:")), "GridInsightLab1");
    // The range comes from the shared preference table, so that the box and the stored setting
    // keep to the same limits. The result is dereferenced at once: the name here, like the one for
    // the substring length below, must be in that table.
    const TPreferenceRange& score = *PreferenceRangeOf(QStringLiteral("GridInsight score"));
    GridInsightScore = Number("GridInsightScore", int(score.Min), int(score.Max));
    GridInsightLab2 = Named(new QLabel(QStringLiteral("Puntaje &mín. de palabra:")), "GridInsightLab2");
    const TPreferenceRange& substring = *PreferenceRangeOf(QStringLiteral("GridInsight substring"));
    GridInsightSubstringLen = Number("GridInsightSubstringLen", int(substring.Min), int(substring.Max));
    GridInsightLab2->setBuddy(GridInsightScore);
    GridInsightSubstringLab
        = Named(new QLabel(QStringLiteral("E&vitar subsecuencias de longitud repetidas:")), "GridInsightSubstringLab");
    GridInsightSubstringLab->setBuddy(GridInsightSubstringLen);
    ig->addWidget(GridInsightAutofill, 0, 0, 1, 2);
    ig->addWidget(GridInsightCustom, 1, 0, 1, 2);
    ig->addWidget(GridInsightLab1, 2, 0);
    ig->addWidget(GridInsightList, 2, 1);
    ig->addWidget(GridInsightLab2, 3, 0);
    ig->addWidget(GridInsightScore, 3, 1);
    ig->addWidget(GridInsightSubstringLab, 4, 0);
    ig->addWidget(GridInsightSubstringLen, 4, 1);
    PageControl1->addTab(insight, QStringLiteral("Análisis de la grilla"));

    auto* fill = new QWidget;
    auto* fl = new QVBoxLayout(fill);
    auto* fillText = new QLabel(QStringLiteral("Las listas del rellenado de la grilla se eligen en el diálogo "
                                               "\"Rellenado de grilla\" de cada rompecabezas."));
    fillText->setWordWrap(true);
    fl->addWidget(fillText);
    fl->addStretch();
    PageControl1->addTab(fill, QStringLiteral("Rellenado De Grilla"));

    auto* anag = new QWidget;
    auto* af = new QFormLayout(anag);
    MaxAnags = Number("MaxAnags", 1, 1000000);
    AnagList = Named(new QComboBox, "AnagList");
    MinAnagScore = Number("MinAnagScore", 0, 100);
    af->addRow(QStringLiteral("Lista:"), AnagList);
    af->addRow(QStringLiteral("Máximo de anagramas:"), MaxAnags);
    af->addRow(QStringLiteral("Puntaje mínimo:"), MinAnagScore);
    PageControl1->addTab(anag, QStringLiteral("Anagramas"));

    auto* spell = new QWidget;
    auto* sf = new QFormLayout(spell);
    SpellList = Named(new QComboBox, "SpellList");
    MinSpellScore = Number("MinSpellScore", 0, 100);
    MinSpellLen = Number("MinSpellLen", 0, 50);
    IgnoreUpper = Named(new QCheckBox(QStringLiteral("Ignorar palabras en mayúsculas")), "IgnoreUpper");
    IgnoreCap = Named(new QCheckBox(QStringLiteral("Ignorar palabras con mayúscula inicial")), "IgnoreCap");
    SuggestLanguage = Named(new QComboBox, "SuggestLanguage");
    SuggestName = Named(new QLabel(QStringLiteral("Idioma de sugerencias:")), "SuggestName");
    sf->addRow(QStringLiteral("Lista:"), SpellList);
    sf->addRow(QStringLiteral("Puntaje mínimo:"), MinSpellScore);
    sf->addRow(QStringLiteral("Longitud mínima:"), MinSpellLen);
    sf->addRow(IgnoreUpper);
    sf->addRow(IgnoreCap);
    sf->addRow(SuggestName, SuggestLanguage);
    PageControl1->addTab(spell, QStringLiteral("Ortografía"));
    // The languages of the installed spelling dictionaries; the choice is
    // shown only when there is one.
    SuggestLanguage->addItems(GetSpellCheckerLanguages());
    SuggestLanguage->setVisible(SuggestLanguage->count() > 0);
    SuggestName->setVisible(SuggestLanguage->count() > 0);

    SaveDefault = Named(new QCheckBox(QStringLiteral("Guardar como predeterminado")), "SaveDefault");
    layout->addWidget(SaveDefault);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
    box->addButton(NewHelpButton(this), QDialogButtonBox::HelpRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);

    connect(IncludeBtn, &QPushButton::clicked, this, &TListUsageDi::IncludeBtnClick);
    connect(ExcludeBtn, &QPushButton::clicked, this, &TListUsageDi::ExcludeBtnClick);
    connect(IncAllBtn, &QPushButton::clicked, this, &TListUsageDi::IncAllBtnClick);
    // Acts on switching on while the dialog is visible. Ticking the box from code before the
    // dialog is shown therefore leaves the two lists as they were filled, and switching it off
    // moves nothing back.
    connect(UseAll, &QCheckBox::toggled, this, [this](bool on) {
        if (on && isVisible())
            DoUseAll();
    });
    // Changing the choice toggles both buttons, so the handler runs twice. That does no harm: it
    // reads the state of GridInsightCustom afresh and ends with the same result.
    connect(GridInsightAutofill, &QRadioButton::toggled, this, &TListUsageDi::GridInsightCustomClick);
    connect(GridInsightCustom, &QRadioButton::toggled, this, &TListUsageDi::GridInsightCustomClick);
    SetButtons();
    GridInsightCustomClick();
}

// The buttons depend on how many rows the boxes hold, not on what is selected. With both boxes
// empty, as at the end of the constructor, the three of them are off.
void TListUsageDi::SetButtons()
{
    IncludeBtn->setEnabled(SrcList->count() > 0);
    IncAllBtn->setEnabled(SrcList->count() > 0);
    // At least one list stays searched.
    ExcludeBtn->setEnabled(DstList->count() > 1);
}

void TListUsageDi::GridInsightCustomClick()
{
    const bool custom = GridInsightCustom->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{GridInsightList, GridInsightLab1, GridInsightScore, GridInsightLab2,
                                         GridInsightSubstringLen, GridInsightSubstringLab})
        w->setEnabled(custom);
}

// Gives the topmost selected row, whatever row was clicked last, or -1 when nothing is selected.
int TListUsageDi::GetFirstSelection(const QListWidget* list)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->isSelected())
            return i;
    }
    return -1;
}

void TListUsageDi::LimitMessage()
{
    MsgBox(QStringLiteral("Número de listas limitadas a ") + QString::number(MaxLists), QStringLiteral("Error"),
           MB_OK | MB_ICONERROR);
}

// Moves the selected rows and keeps their order. With nothing selected it returns before touching
// UseAll, the focus or the buttons. When DstList fills up, the rows that did not fit stay where
// they were, and the message comes after both boxes are settled.
void TListUsageDi::Move(QListWidget* from, QListWidget* to)
{
    const int first = GetFirstSelection(from);
    if (first < 0)
        return;
    bool limited = false;
    // Bottom to top, so the rows keep their places while they go.
    std::vector<QListWidgetItem*> taken;
    for (int i = from->count() - 1; i >= 0; --i) {
        if (!from->item(i)->isSelected())
            continue;
        // The rows already taken count too, as they are not in DstList yet. With 23 lists searched
        // and rows 1, 4 and 6 selected, rows 6 and 4 are taken, and at row 1 the sum is 25, so the
        // topmost one stays behind.
        if (to == DstList && DstList->count() + int(taken.size()) >= MaxLists) {
            limited = true;
            continue;
        }
        taken.push_back(from->takeItem(i));
    }
    // The rows were collected from the bottom up, so they are added in reverse: 6, 4 becomes 4, 6.
    // Until addItem takes them, the items belong to no list.
    for (auto it = taken.rbegin(); it != taken.rend(); ++it)
        to->addItem(*it);
    {
        const QSignalBlocker b(UseAll);
        UseAll->setChecked(false);
    }
    // The row that moved up into the first gap gets selected, so that pressing the button again
    // goes on from there.
    SetItem(from, first);
    if (limited)
        LimitMessage();
}

void TListUsageDi::IncludeBtnClick()
{
    Move(SrcList, DstList);
}

// When the whole box is selected the bottom row is deselected first: of three selected lists, the
// first two leave and the third stays searched.
void TListUsageDi::ExcludeBtnClick()
{
    if (DstList->count() <= 1)
        return;
    // The last searched list never leaves.
    if (DstList->selectedItems().size() >= DstList->count())
        DstList->item(DstList->count() - 1)->setSelected(false);
    Move(DstList, SrcList);
}

// Takes lists from the top until the searched box holds MaxLists. With 20 searched and 10
// available, five move, five stay, and the limit message is shown.
void TListUsageDi::IncAllBtnClick()
{
    int moved = 0;
    while (SrcList->count() > 0 && moved < MaxLists && DstList->count() < MaxLists) {
        DstList->addItem(SrcList->takeItem(0));
        ++moved;
    }
    {
        const QSignalBlocker b(UseAll);
        UseAll->setChecked(false);
    }
    if (SrcList->count() > 0)
        LimitMessage();
    SetItem(SrcList, 0);
}

// Starts over instead of topping up: the searched lists first go back behind the available ones,
// then the first 25 are taken from the top. With 20 available and 10 searched, the result is those
// 20 followed by the first five of the old ones. No message tells of the lists left over.
void TListUsageDi::DoUseAll()
{
    while (DstList->count() > 0)
        SrcList->addItem(DstList->takeItem(0));
    for (int i = 0; i < MaxLists && SrcList->count() > 0; ++i)
        DstList->addItem(SrcList->takeItem(0));
    SetItem(SrcList, 0);
}

// An index past the end selects the last row, which is what happens after the bottom row was moved
// away: index 4 in a box now holding four rows gives row 3. An empty box just gets the focus.
void TListUsageDi::SetItem(QListWidget* list, int index)
{
    list->setFocus();
    list->clearSelection();
    if (list->count() > 0) {
        const int row = index < 0 ? 0 : std::min(index, list->count() - 1);
        list->setCurrentRow(row);
        list->item(row)->setSelected(true);
    }
    SetButtons();
    // The default list of word finding is one of the searched lists.
    const QString previous = DefList->currentText();
    DefList->clear();
    DefList->addItems(Searched());
    const int keep = DefList->findText(previous);
    DefList->setCurrentIndex(keep >= 0 ? keep : (DefList->count() > 0 ? 0 : -1));
}

QStringList TListUsageDi::Searched() const
{
    QStringList out;
    for (int i = 0; i < DstList->count(); ++i)
        out << DstList->item(i)->text();
    return out;
}

} // namespace qlx
