/*
 * Builds the small modal windows around word lists: letter equivalence, merging, naming and
 * filtering a list, text export, code page choice, score choice, a backup wait window and
 * statistics. Constructors create the widgets in code, wire their signals and run the enabling or
 * filling step once at the end, so the first display agrees with the controls. The choices stay in
 * the widgets or in plain members and are read through short getters. Dialogs that parse or check
 * text override accept and return early on an error, which keeps them open. The statistics window
 * works in two stages: cheap score and length tallies when the list is set, slow letter counts
 * after it is shown.
 */
#include "wordlists/ui/SmallListDialogs.h"

#include "base/ui/Controls.h"
#include "base/ui/WindowProcs.h"

#include "base/CodePages.h"
#include "base/Exceptions.h"
#include "platform/MsgBox.h"
#include "wordlists/ListManager.h"
#include "wordlists/PatternSearch.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListChange.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qlx {

namespace {

// Returns the pointer it was given, with its static type kept, so a widget can be created, named
// and stored in one expression. The name is read as Latin-1, so keep it to plain ASCII.
template <typename W> W* SmallNamed(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// OK and Cancel at the bottom right; OK is the default button.
QPushButton* OkCancelRow(QDialog* d, QVBoxLayout* layout, const QString& okText = QStringLiteral("OK"),
                         QPushButton** cancel = nullptr)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = SmallNamed(new QPushButton(okText, d), "OKBtn");
    ok->setDefault(true);
    auto* c = SmallNamed(new QPushButton(QStringLiteral("Cancelar"), d), "CancelBtn");
    // The connection goes to the base class slot, but accept is virtual, so a dialog that
    // overrides it still runs its own checks when OK is clicked.
    QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
    QObject::connect(c, &QPushButton::clicked, d, &QDialog::reject);
    row->addWidget(ok);
    row->addWidget(c);
    layout->addLayout(row);
    if (cancel)
        *cancel = c;
    return ok;
}

// The id is the number the button group later reports for this button, so it has to match the case
// that handles the choice. The parent owns the button and the group merely refers to it.
QRadioButton* Radio(const QString& text, const char* name, QButtonGroup* group, int id, QLayout* layout,
                    QWidget* parent)
{
    auto* r = SmallNamed(new QRadioButton(text, parent), name);
    group->addButton(r, id);
    layout->addWidget(r);
    return r;
}

// The position in this table is the class number: row k of the filter's format list and entry k of
// the counts from GetFormatCounts both take their caption from here. Reordering the names without
// reordering the classes would mislabel both. The strings are UTF-8 and go through
// QString::fromUtf8.
const char* const kWordClassNames[kFormatFilterCount] = {
    "Minúsculas",
    "Mayúsucula",
    "Con mayúscula inicial",
    "Mayúscula iniciales",
    "Caso mixto",
    "Palabra única",
    "Multipalabra",
    "Con guion",
    "Prefijo/sufijo",
    "Tiene apóstrofe",
    "Puntuación extra",
    "Solo A-Z",
    "A-Z equivalente",
    "0-9, A-Z equivalente ",
    "Alfabético",
    "Alfanumérico",
    "Tiene número",
    "Tiene símbolo",
    "Tiene caracteres no latinos",
};

} // namespace

// ---------------------------------------------------------------- letter map

TEquivLetDi::TEquivLetDi(QWidget* owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Letras equivalentes"));
    auto* layout = new QVBoxLayout(this);
    Pages = SmallNamed(new QTabWidget(this), "Pages");
    ShowWholeTitles(Pages);
    layout->addWidget(Pages);

    auto* mapPage = new QWidget;
    auto* mapLayout = new QVBoxLayout(mapPage);
    Maps = SmallNamed(new QPlainTextEdit(mapPage), "Maps");
    mapLayout->addWidget(Maps);
    AccentsBut = SmallNamed(new QPushButton(QStringLiteral("Fijar toda&s las equivalencias de acentos"), mapPage),
                            "AccentsBut");
    CapsBut = SmallNamed(new QPushButton(QStringLiteral("Poner todas las letras en &mayúsculas"), mapPage), "CapsBut");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AccentsBut);
    buttons->addWidget(CapsBut);
    mapLayout->addLayout(buttons);
    Pages->addTab(mapPage, QStringLiteral("Mapa de letras"));

    auto* puncPage = new QWidget;
    auto* puncLayout = new QVBoxLayout(puncPage);
    PuncRadio = SmallNamed(new QGroupBox(puncPage), "PuncRadio");
    auto* radios = new QVBoxLayout(PuncRadio);
    PuncGroup = new QButtonGroup(this);
    Radio(QStringLiteral("Toda la puntuación"), "PuncAll", PuncGroup, 0, radios, PuncRadio);
    Radio(QStringLiteral("Guion y apóstrofe"), "PuncBasic", PuncGroup, 1, radios, PuncRadio);
    Radio(QStringLiteral("Todo no alfanumérico"), "PuncNonAlpha", PuncGroup, 2, radios, PuncRadio);
    Radio(QStringLiteral("Lista de ignorados personalizada"), "PuncCustom", PuncGroup, 3, radios, PuncRadio);
    puncLayout->addWidget(PuncRadio);
    IgnoreList = SmallNamed(new QPlainTextEdit(puncPage), "IgnoreList");
    puncLayout->addWidget(IgnoreList);
    Pages->addTab(puncPage, QStringLiteral("Puntuación"));

    OKBtn = OkCancelRow(this, layout);
    connect(AccentsBut, &QPushButton::clicked, this, &TEquivLetDi::SetAccents);
    connect(CapsBut, &QPushButton::clicked, this, &TEquivLetDi::SetCaps);
    connect(PuncGroup, &QButtonGroup::idClicked, this, &TEquivLetDi::PuncChanged);
    // Comes last because it runs PuncChanged, which needs IgnoreList to exist. Choice 1 has a
    // fixed text, so it does not matter that no list has been set yet.
    SetPunc(1);
}

// Turns a map index into the character shown for it. A list with a single-byte table looks the
// code up there; the mask keeps the index within 0 to 255. Without a table, or for a Unicode list,
// the code is itself the UTF-16 unit.
QChar TEquivLetDi::CharOf(int code) const
{
    if (isUnicode || !TheList || !TheList->SingleByteChars())
        return QChar(char16_t(code));
    return QChar(TheList->SingleByteChars()[code & 0xFF]);
}

// The reverse of CharOf, used when the edited text is parsed; -1 means the list has no code for
// the character. Without a table a non-Unicode list takes codes below 256 as they are, so U+00E9
// gives 233 and U+0100 gives -1.
int TEquivLetDi::CodeOf(QChar c) const
{
    if (isUnicode || !TheList || !TheList->SingleByteChars())
        return isUnicode || c.unicode() < 256 ? int(c.unicode()) : -1;
    QByteArray b;
    // A character counts only if it encodes to exactly one byte, because the map has one entry per
    // byte.
    if (!TheList->Encode(QString(c), b) || b.size() != 1)
        return -1;
    // The cast matters where char is signed: byte 0xE9 would otherwise come back as -23 and look
    // like a missing character instead of code 233.
    return uint8_t(b[0]);
}

// Stores the byte map and rewrites the text from it. The entries are widened first because
// LetMapText takes 16-bit values for both kinds of map; CharOf then turns the codes into the
// list's own characters. Text typed into Maps before the call is replaced.
void TEquivLetDi::SetLetMap(const TLetterMap& map)
{
    LetMap = map;
    const std::vector<char16_t> wide(map.begin(), map.end());
    Maps->setPlainText(LetMapText(wide, false, [this](int c) { return CharOf(c); }));
}

// The counterpart for Unicode lists. Here a code is the character itself, so the text needs no
// table and CharOf is not involved.
void TEquivLetDi::SetWideLetMap(const std::vector<char16_t>& map)
{
    WideLetMap = map;
    Maps->setPlainText(LetMapText(map, true, [](int c) { return QChar(char16_t(c)); }));
}

// Checking a button from code does not emit idClicked, so PuncChanged has to be called by hand. An
// unknown choice has no button: the checked one stays, the text stays, and the box becomes
// read-only.
void TEquivLetDi::SetPunc(int choice)
{
    if (QAbstractButton* b = PuncGroup->button(choice))
        b->setChecked(true);
    PuncChanged(choice);
}

int TEquivLetDi::Punc() const
{
    return PuncGroup->checkedId();
}

// Refills the ignore list for the choice, replacing what was in it. Code that wants to show a
// custom text must therefore set it after SetPunc(3), not before.
void TEquivLetDi::PuncChanged(int choice)
{
    IgnoreList->setReadOnly(choice != 3);
    // True when the list has a byte table and is not Unicode; the candidates then come from that
    // table instead of from the Unicode range.
    const bool single = !isUnicode && TheList && TheList->SingleByteChars();
    // The characters from U+0020 up that the list can hold.
    const auto listed = [&](int top, const std::function<bool(char16_t)>& take) {
        QString s;
        if (single) {
            // Walks the bytes from the space up and translates each one. Two bytes may stand for
            // the same character, so one already collected is skipped. The top argument plays no
            // part in this branch.
            for (int b = 32; b < 256; ++b) {
                const char16_t c = TheList->SingleByteChars()[b];
                if (take(c) && !s.contains(QChar(c)))
                    s += QChar(c);
            }
            return s;
        }
        // The counter is an int on purpose: a char16_t would wrap from 0xFFFF to 0 and the loop
        // would not end. Surrogates, U+D800 to U+DFFF, are left out because one alone is not a
        // character.
        for (int c = 0x20; c <= top; ++c)
            if (!(c >= 0xD800 && c <= 0xDFFF) && take(char16_t(c)))
                s += QChar(char16_t(c));
        return s;
    };
    switch (choice) {
    case 0: IgnoreList->setPlainText(listed(0xFFFF, [](char16_t c) { return IsPunctuation(c); })); break;
    case 1: IgnoreList->setPlainText(QStringLiteral("-'")); break;
    case 2:
        IgnoreList->setPlainText(listed(0xFFFF, [](char16_t c) {
            return !IsLetterChar(c) && !IsDigitChar(c) && !IsWhiteSpace(c) && !IsControlChar(c);
        }));
        break;
    case 3:
        // The starting text for a custom list stops at U+0128, while choice 0 goes on to U+FFFF.
        // For a single-byte list both give the same text, since the limit is not used there.
        IgnoreList->setPlainText(listed(0x128, [](char16_t c) { return IsPunctuation(c); }));
        // Page 1 is the punctuation page, the second one added. The focus is moved only when that
        // page is in front.
        if (Pages->currentIndex() == 1)
            IgnoreList->setFocus();
        break;
    default: break;
    }
}

// Replaces the whole map with a fresh accent folding and shows it. It does not build on the
// present map, so pressing this button after the capitals button drops the capitals map, and the
// other way round. A missing list counts as font 0.
void TEquivLetDi::SetAccents()
{
    if (isUnicode) {
        const TWideLetterMap m = MakeWideFoldMap(true);
        SetWideLetMap(std::vector<char16_t>(m.Data().begin(), m.Data().end()));
    } else {
        TLetterMap m{};
        MakeAccentFoldMap(m, TheList ? TheList->FontID : 0);
        SetLetMap(m);
    }
}

void TEquivLetDi::SetCaps()
{
    if (isUnicode) {
        // The wide map follows the user's locale, while the byte map below is made for the list's
        // FontID.
        const TWideLetterMap m = MakeWideCaseMapLocale(LANG_USER_DEFAULT, LCMAP_UPPERCASE, true);
        SetWideLetMap(std::vector<char16_t>(m.Data().begin(), m.Data().end()));
    } else {
        TLetterMap m{};
        MakeCaseMap(m, TheList ? TheList->FontID : 0, LCMAP_UPPERCASE);
        SetLetMap(m);
    }
}

// The text in Maps is what counts, so hand edits made after a button press are included. The
// parser fills a local map, and the members are written only once the whole text has been read
// without error. The buttons store their map at once, however, so read the maps only after the
// dialog was accepted.
void TEquivLetDi::accept()
{
    std::vector<char16_t> map;
    QString error;
    // One entry per UTF-16 unit or one per byte. The copy loop below reads 256 entries, so a
    // successful parse must deliver a map of the full size.
    const int size = isUnicode ? 65536 : 256;
    if (!ParseLetMapText(
            Maps->toPlainText(), size, [this](QChar c) { return CodeOf(c); }, map, error)) {
        MsgBoxWnd(this, error, QStringLiteral("Equivalencia"), MB_OK | MB_ICONERROR);
        return;
    }
    if (isUnicode)
        WideLetMap = std::move(map);
    else
        for (int b = 0; b < 256; ++b)
            LetMap[size_t(b)] = uint8_t(map[size_t(b)]);
    QDialog::accept();
}

// ---------------------------------------------------------------- merge

TMergeDi::TMergeDi(QWidget* owner, const QStringList& listNames)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Fusionar Listas de Palabras"));
    auto* layout = new QVBoxLayout(this);
    CaptionText = SmallNamed(new QLabel(QStringLiteral("&Selec. las listas de palabra que desea fusionar "), this),
                             "CaptionText");
    Lists = SmallNamed(new QListWidget(this), "Lists");
    CaptionText->setBuddy(Lists);
    Lists->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Lists->addItems(listNames);
    layout->addWidget(CaptionText);
    layout->addWidget(Lists);
    auto* byRow = new QHBoxLayout;
    auto* byLabel = new QLabel(QStringLiteral("&Cambiar el puntaje de palabras agregadas por"), this);
    ChangeBy = SmallNamed(new QSpinBox(this), "ChangeBy");
    // Scores run from 0 to 100, so this range can move a score from one end to the other.
    ChangeBy->setRange(-100, 100);
    ChangeBy->setValue(0);
    byLabel->setBuddy(ChangeBy);
    byRow->addWidget(byLabel);
    byRow->addWidget(ChangeBy);
    layout->addLayout(byRow);
    auto* already = new QGroupBox(QStringLiteral("&Las palabras ya están en la lista"), this);
    auto* alreadyLayout = new QVBoxLayout(already);
    Button2
        = SmallNamed(new QRadioButton(QStringLiteral("&Usar nuevos puntajes de listas agregadas"), already), "Button2");
    KeepExisting = SmallNamed(new QRadioButton(QStringLiteral("&Mantener puntaje vigente"), already), "KeepExisting");
    // The two radio buttons exclude each other because they share the group box as parent. The
    // default leaves the scores already in the list as they are.
    KeepExisting->setChecked(true);
    alreadyLayout->addWidget(Button2);
    alreadyLayout->addWidget(KeepExisting);
    layout->addWidget(already);
    Equiv = SmallNamed(new QCheckBox(QStringLiteral("Todas las palabras &equivalentes"), this), "Equiv");
    NewForm = SmallNamed(new QCheckBox(QStringLiteral("Usar nueva &forma de palabra"), this), "NewForm");
    Adjust = SmallNamed(new QCheckBox(QStringLiteral("Solamente ajustar, no agregar palabras"), this), "Adjust");
    layout->addWidget(Equiv);
    layout->addWidget(NewForm);
    layout->addWidget(Adjust);
    OKBtn = OkCancelRow(this, layout);
    connect(Lists, &QListWidget::itemSelectionChanged, this, &TMergeDi::UpdateEnabling);
    connect(Equiv, &QCheckBox::toggled, this, &TMergeDi::UpdateEnabling);
    UpdateEnabling();
}

// OK needs at least one selected list, so it starts disabled. NewForm has a meaning only together
// with Equiv; when disabled it keeps its tick, so code that reads it has to look at Equiv too.
void TMergeDi::UpdateEnabling()
{
    OKBtn->setEnabled(!Lists->selectedItems().isEmpty());
    NewForm->setEnabled(Equiv->isChecked());
}

// ---------------------------------------------------------------- new list name

TListNameDi::TListNameDi(QWidget* owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Hacer nueva lista de palabras"));
    auto* layout = new QVBoxLayout(this);
    NameLabel = SmallNamed(new QLabel(QStringLiteral("&Nombre de lista de palabras:"), this), "NameLabel");
    TheName = SmallNamed(new QLineEdit(this), "TheName");
    NameLabel->setBuddy(TheName);
    layout->addWidget(NameLabel);
    layout->addWidget(TheName);
    // An empty slot between the name and the buttons. This class puts its own groups there, and
    // TFilterScoreDi later adds its pages to the same layout, which keeps the buttons at the
    // bottom.
    Body = new QVBoxLayout;
    layout->addLayout(Body);

    SetStrs = SmallNamed(new QGroupBox(QStringLiteral("Solo caracteres específicos"), this), "SetStrs");
    auto* sets = new QVBoxLayout(SetStrs);
    SetGroup = new QButtonGroup(this);
    const char* const setNames[]
        = {"&Europa Occidental", "&griego", "&Turco", "E&uropeo oriental", "&Cirílico", "&Báltico"};
    for (int k = 0; k < 6; ++k) {
        QRadioButton* r = Radio(QString::fromUtf8(setNames[k]), "SetStr", SetGroup, k, sets, SetStrs);
        // Radio gave the six buttons the same name; the number makes each name unique, from
        // SetStr0 to SetStr5, in step with its id in the group.
        r->setObjectName(QStringLiteral("SetStr%1").arg(k));
    }
    SetGroup->button(0)->setChecked(true);
    Body->addWidget(SetStrs);
    UnicodeList
        = SmallNamed(new QCheckBox(QStringLiteral("&Lista Unicode (todos los caracteres)"), this), "UnicodeList");
    Body->addWidget(UnicodeList);
    EquivMapping = SmallNamed(
        new QGroupBox(QStringLiteral("Letras equivalentes para la grilla y la clasificación"), this), "EquivMapping");
    auto* maps = new QVBoxLayout(EquivMapping);
    MappingGroup = new QButtonGroup(this);
    Radio(QStringLiteral("&Mayúsculas, acentos todos equivalentes"), "MapAccents", MappingGroup, 0, maps, EquivMapping)
        ->setChecked(true);
    Radio(QStringLiteral("Mayúsculas, acentos &distintos"), "MapCase", MappingGroup, 1, maps, EquivMapping);
    Radio(QStringLiteral("Sensible &a mayúsculas y minúsculas"), "MapNone", MappingGroup, 2, maps, EquivMapping);
    Body->addWidget(EquivMapping);

    auto* row = new QHBoxLayout;
    row->addStretch();
    GenerateBut = SmallNamed(new QPushButton(QStringLiteral("Generar..."), this), "GenerateBut");
    // Created hidden, yet its signal and enabling are set up as for OK, so showing it is enough to
    // put it to use.
    GenerateBut->hide();
    OKBtn = SmallNamed(new QPushButton(QStringLiteral("Crear"), this), "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = SmallNamed(new QPushButton(QStringLiteral("Cancelar"), this), "CancelBtn");
    row->addWidget(GenerateBut);
    row->addWidget(OKBtn);
    row->addWidget(CancelBtn);
    layout->addLayout(row);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Closes the dialog with a result of its own, so the caller can tell it from OK. This path
    // does not go through accept, so checks placed there do not run for it.
    connect(GenerateBut, &QPushButton::clicked, this, [this] { done(GenerateResult); });
    connect(TheName, &QLineEdit::textChanged, this, &TListNameDi::UpdateEnabling);
    // A Unicode list is not limited to one character set, so the choice of sets is switched off.
    // The radio button that was checked stays checked underneath.
    connect(UnicodeList, &QCheckBox::toggled, this, [this](bool on) { SetStrs->setEnabled(!on); });
    UpdateEnabling();
}

// Runs when the text changes and once in the constructor. Names and ReNameS are read at that
// moment, so they must be set before the text is, or the buttons will reflect the old values.
void TListNameDi::UpdateEnabling()
{
    // The name becomes a file name: only a plain one is accepted.
    const bool ok = ListNameAcceptable(TheName->text(), Names, ReNameS);
    OKBtn->setEnabled(ok);
    GenerateBut->setEnabled(ok);
}

// ---------------------------------------------------------------- filtered copy

TFilterScoreDi::TFilterScoreDi(QWidget* owner, const QStringList& otherLists, const std::vector<int>& scores,
                               const std::vector<int>& lengths)
    : TListNameDi(owner)
{
    setWindowTitle(QStringLiteral("Crear copia o filtrar lista de palabras"));
    NameLabel->setText(QStringLiteral("&Nombre para nueva lista de palabras:"));
    // The base class groups are hidden, not deleted: its signal handlers still use these pointers,
    // and a hidden widget takes no room in the layout.
    SetStrs->hide();
    UnicodeList->hide();
    EquivMapping->hide();
    OKBtn->setText(QStringLiteral("OK"));

    Pages = SmallNamed(new QTabWidget(this), "Pages");
    ShowWholeTitles(Pages);
    Body->addWidget(Pages);

    auto* words = new QWidget;
    auto* w = new QVBoxLayout(words);
    MatchPat = SmallNamed(new QCheckBox(QStringLiteral("Incluir sólo &palabras con patrón coincidente:"), words),
                          "MatchPat");
    Pattern = SmallNamed(new QLineEdit(words), "Pattern");
    NotPattern = SmallNamed(new QCheckBox(QStringLiteral("No coincide"), words), "NotPattern");
    auto* patRow = new QHBoxLayout;
    patRow->addWidget(Pattern);
    patRow->addWidget(NotPattern);
    w->addWidget(MatchPat);
    w->addLayout(patRow);
    Intersect = SmallNamed(new QCheckBox(QStringLiteral("Incluir sól&o palabras también en:"), words), "Intersect");
    AlsoList = SmallNamed(new QListWidget(words), "AlsoList");
    AlsoList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    AlsoList->addItems(otherLists);
    Equiv = SmallNamed(new QCheckBox(QStringLiteral("Palabras e&quivalentes"), words), "Equiv");
    NotIn = SmallNamed(new QCheckBox(QStringLiteral("P&alabras NO en"), words), "NotIn");
    w->addWidget(Intersect);
    w->addWidget(AlsoList);
    auto* alsoRow = new QHBoxLayout;
    alsoRow->addWidget(Equiv);
    alsoRow->addWidget(NotIn);
    w->addLayout(alsoRow);
    Replace = SmallNamed(new QCheckBox(QStringLiteral("Sustitui&r:"), words), "replace");
    RepIn = SmallNamed(new QLineEdit(words), "RepIn");
    RepIn->setToolTip(QStringLiteral("texto o expresión regular, sensible a mayúsculas y minúsculas\n"
                                     "^ coincide con inicio, $ coincide con fin"));
    RepWithLabel = SmallNamed(new QLabel(QStringLiteral("&Con:"), words), "RepWithLabel");
    RepOut = SmallNamed(new QLineEdit(words), "RepOut");
    RepOut->setToolTip(QStringLiteral("Usar $1, $2, etc como marcador para coincidencias entre corchetes"));
    RepWithLabel->setBuddy(RepOut);
    auto* repRow = new QHBoxLayout;
    repRow->addWidget(Replace);
    repRow->addWidget(RepIn);
    repRow->addWidget(RepWithLabel);
    repRow->addWidget(RepOut);
    w->addLayout(repRow);
    Pages->addTab(words, QStringLiteral("Palabras"));

    auto* scorePage = new QWidget;
    auto* s = new QVBoxLayout(scorePage);
    IncScores
        = SmallNamed(new QCheckBox(QStringLiteral("&Incluir sólo palabras con puntajes de:"), scorePage), "IncScores");
    ScoreNums = SmallNamed(new QListWidget(scorePage), "ScoreNums");
    // With MultiSelection a plain click toggles a row and leaves the others alone, so several
    // scores can be picked without a modifier key.
    ScoreNums->setSelectionMode(QAbstractItemView::MultiSelection);
    for (int sc : scores)
        ScoreNums->addItem(QString::number(sc));
    s->addWidget(IncScores);
    s->addWidget(ScoreNums);
    Pages->addTab(scorePage, QStringLiteral("Puntajes"));

    auto* lenPage = new QWidget;
    auto* l = new QVBoxLayout(lenPage);
    IncLengths
        = SmallNamed(new QCheckBox(QStringLiteral("&Incluir solo palabras con longitud:"), lenPage), "IncLengths");
    WordLens = SmallNamed(new QListWidget(lenPage), "WordLens");
    WordLens->setSelectionMode(QAbstractItemView::MultiSelection);
    for (int n : lengths)
        WordLens->addItem(QString::number(n));
    l->addWidget(IncLengths);
    l->addWidget(WordLens);
    Pages->addTab(lenPage, QStringLiteral("Longitud de palabras"));

    auto* formPage = new QWidget;
    auto* f = new QVBoxLayout(formPage);
    IncFormat = SmallNamed(new QCheckBox(QStringLiteral("&Incluir solo:"), formPage), "IncFormat");
    ExFormat = SmallNamed(new QCheckBox(QStringLiteral("Excluir:"), formPage), "ExFormat");
    FormatAnd = SmallNamed(new QRadioButton(QStringLiteral("Y"), formPage), "FormatAnd");
    FormatOR = SmallNamed(new QRadioButton(QStringLiteral("O"), formPage), "FormatOR");
    // The and/or buttons exclude each other through their common parent, formPage. IncFormat and
    // ExFormat are check boxes instead, because both may be off.
    FormatAnd->setChecked(true);
    auto* formRow = new QHBoxLayout;
    formRow->addWidget(IncFormat);
    formRow->addWidget(ExFormat);
    formRow->addWidget(FormatAnd);
    formRow->addWidget(FormatOR);
    f->addLayout(formRow);
    FormatsList = SmallNamed(new QListWidget(formPage), "FormatsList");
    // The rows are added in table order, so a row number can be used directly as the class number.
    for (const char* name : kWordClassNames) {
        auto* item = new QListWidgetItem(QString::fromUtf8(name), FormatsList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Qt draws a check box only once the item has a check state; the flag alone is not enough.
        // This runs before itemChanged is connected, so filling the list does not call
        // FormatTicked.
        item->setCheckState(Qt::Unchecked);
    }
    f->addWidget(FormatsList);
    Pages->addTab(formPage, QStringLiteral("Formato"));

    for (QCheckBox* c : {MatchPat, Intersect, Replace})
        connect(c, &QCheckBox::toggled, this, &TFilterScoreDi::UpdateFilterEnabling);
    // Including and excluding rule each other out. Each handler acts only when its box is switched
    // on, so the box it clears does not answer back and the exchange ends there.
    connect(IncFormat, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            ExFormat->setChecked(false);
    });
    connect(ExFormat, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            IncFormat->setChecked(false);
    });
    connect(FormatsList, &QListWidget::itemChanged, this, &TFilterScoreDi::FormatTicked);
    // The tick follows the selection: the first score picked switches the filter on, and clearing
    // the last one switches it off. The word lengths below work the same way.
    connect(ScoreNums, &QListWidget::itemSelectionChanged, this,
            [this] { IncScores->setChecked(!ScoreNums->selectedItems().isEmpty()); });
    connect(WordLens, &QListWidget::itemSelectionChanged, this,
            [this] { IncLengths->setChecked(!WordLens->selectedItems().isEmpty()); });
    UpdateFilterEnabling();
}

// Enables the fields that belong to a ticked option. Disabled fields keep their contents, so
// whoever reads them must test the check box first.
void TFilterScoreDi::UpdateFilterEnabling()
{
    Pattern->setEnabled(MatchPat->isChecked());
    NotPattern->setEnabled(MatchPat->isChecked());
    AlsoList->setEnabled(Intersect->isChecked());
    Equiv->setEnabled(Intersect->isChecked());
    NotIn->setEnabled(Intersect->isChecked());
    RepIn->setEnabled(Replace->isChecked());
    RepOut->setEnabled(Replace->isChecked());
    RepWithLabel->setEnabled(Replace->isChecked());
}

// Ticking a format with neither mode chosen switches to including, so the tick has an effect at
// once. If excluding is already on, the early return leaves it alone. Unticking the last format
// does not switch the mode off again.
void TFilterScoreDi::FormatTicked()
{
    if (IncFormat->isChecked() || ExFormat->isChecked())
        return;
    for (int k = 0; k < FormatsList->count(); ++k)
        if (FormatsList->item(k)->checkState() == Qt::Checked) {
            IncFormat->setChecked(true);
            return;
        }
}

void TFilterScoreDi::accept()
{
    // An invalid pattern or expression is shown and the dialog stays open.
    try {
        // Only ticked options are checked, so text left behind in a disabled field cannot hold up
        // OK. Both texts are trimmed before the check.
        if (MatchPat->isChecked())
            ValidateSearchPattern(Pattern->text().trimmed(), this, true);
        if (Replace->isChecked())
            ValidateSearchPattern(RepIn->text().trimmed(), this, true);
    } catch (const EAbort&) {
        return;
    } catch (const ERegExError& e) {
        MsgBoxWnd(this, e.Message(), QStringLiteral("Find Words"), MB_OK | MB_ICONERROR);
        return;
    }
    TListNameDi::accept();
}

// ---------------------------------------------------------------- text export

TSaveTxtDi::TSaveTxtDi(QWidget* owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Convertir a texto"));
    auto* layout = new QVBoxLayout(this);
    auto* scores = new QGroupBox(QStringLiteral("Puntajes"), this);
    auto* s = new QVBoxLayout(scores);
    IncScores = SmallNamed(new QCheckBox(QStringLiteral("Incluir puntuaciones"), scores), "IncScores");
    TabSep = SmallNamed(new QRadioButton(QStringLiteral("Separado por pestañas"), scores), "TabSep");
    RadioButton2 = SmallNamed(new QRadioButton(QStringLiteral("Separador de puntuación:"), scores), "RadioButton2");
    RadioButton2->setChecked(true);
    ScoreSep = SmallNamed(new QLineEdit(QStringLiteral(";"), scores), "ScoreSep");
    ScoreSep->setMaxLength(10);
    s->addWidget(IncScores);
    s->addWidget(TabSep);
    auto* sepRow = new QHBoxLayout;
    sepRow->addWidget(RadioButton2);
    sepRow->addWidget(ScoreSep);
    s->addLayout(sepRow);
    layout->addWidget(scores);
    auto* setRow = new QFormLayout;
    CharSets = SmallNamed(new QComboBox(this), "CharSets");
    // The position in this list is what CharSet passes to ExportChoice, so a new entry or another
    // order has to be matched there.
    CharSets->addItems({QStringLiteral("UTF-8"), QStringLiteral("Unicode"), QStringLiteral("De la lista de palabras"),
                        QStringLiteral("Windows")});
    setRow->addRow(QStringLiteral("Conjunto de caracteres"), CharSets);
    layout->addLayout(setRow);
    OKBtn = OkCancelRow(this, layout);
    // Choosing the tab makes sense only with scores, so it ticks IncScores as well. The other
    // button starts checked and has no such link, so a fresh dialog exports words alone.
    connect(TabSep, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            IncScores->setChecked(true);
    });
}

// An empty result means that words are written without scores. With IncScores off, the separator
// controls are ignored, whatever they hold.
QString TSaveTxtDi::Separator() const
{
    if (!IncScores->isChecked())
        return QString();
    return TabSep->isChecked() ? QStringLiteral("\t") : ScoreSep->text();
}

TExportCharSet TSaveTxtDi::CharSet() const
{
    return ExportChoice(CharSets->currentIndex());
}

TDropSeparatorDi::TDropSeparatorDi(QWidget* owner, const QString& message, const QStringList& preview)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Separador de puntuación"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(message, this);
    text->setWordWrap(true);
    // Without this QLabel may take a message that contains markup-like text, such as a tag in a
    // previewed word, for rich text and swallow it.
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(text);
    Preview = SmallNamed(new QPlainTextEdit(this), "Preview");
    Preview->setReadOnly(true);
    Preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    QString shown = preview.join(u'\n');
    // A tab would look like plain space in the preview, so it is drawn as an arrow: a word, a tab
    // and 50 appear as the word, the arrow and 50. The change is made to a copy for display.
    shown.replace(u'\t', QStringLiteral("→"));
    Preview->setPlainText(shown);
    layout->addWidget(Preview);
    NoScores = SmallNamed(new QRadioButton(QStringLiteral("Sin puntajes"), this), "NoScores");
    TabSep = SmallNamed(new QRadioButton(QStringLiteral("Separado por pestañas"), this), "TabSep");
    OtherSep = SmallNamed(new QRadioButton(QStringLiteral("Separador de puntuación:"), this), "OtherSep");
    OtherSep->setChecked(true);
    ScoreSep = SmallNamed(new QLineEdit(QStringLiteral(";"), this), "ScoreSep");
    ScoreSep->setMaxLength(10);
    layout->addWidget(NoScores);
    layout->addWidget(TabSep);
    auto* sepRow = new QHBoxLayout;
    sepRow->addWidget(OtherSep);
    sepRow->addWidget(ScoreSep);
    layout->addLayout(sepRow);
    OKBtn = OkCancelRow(this, layout);
    // The signal textEdited comes from typing, not from setText, so filling the box from code does
    // not alter the choice, while a user who types a separator gets it selected.
    connect(ScoreSep, &QLineEdit::textEdited, this, [this] { OtherSep->setChecked(true); });
}

// Gives an empty string for no scores, a tab, or the typed text, in the same form as
// TSaveTxtDi::Separator.
QString TDropSeparatorDi::Separator() const
{
    if (NoScores->isChecked())
        return QString();
    if (TabSep->isChecked())
        return QStringLiteral("\t");
    return ScoreSep->text();
}

// At most the first 64 KB are kept, or all of a shorter file. The sample is decoded anew at each
// change of page, so this limit also bounds the delay for a large file.
TCodePageDi::TCodePageDi(QWidget* owner, const QByteArray& bytes, uint32_t guess)
    : QDialog(owner)
    , m_bytes(bytes.left(64 * 1024))
{
    setWindowTitle(QStringLiteral("Página de códigos"));
    auto* layout = new QVBoxLayout(this);
    auto* text
        = new QLabel(QStringLiteral("El archivo no está en UTF-8. Elija la página de códigos en que se escribió; "
                                    "las palabras se muestran tal como se leerán:"),
                     this);
    text->setWordWrap(true);
    layout->addWidget(text);
    CodePages = SmallNamed(new QComboBox(this), "CodePages");
    for (uint32_t page : EightBitCodePages()) {
        CodePages->addItem(EightBitCodePageName(page), page);
        // The index just added is the last one, hence count minus 1. If no page equals the guess,
        // the combo box stays on its first entry, which Qt selects when it is added.
        if (page == guess)
            CodePages->setCurrentIndex(CodePages->count() - 1);
    }
    layout->addWidget(CodePages);
    Preview = SmallNamed(new QPlainTextEdit(this), "Preview");
    Preview->setReadOnly(true);
    Preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(Preview);
    OKBtn = OkCancelRow(this, layout);
    // Connected after the box is filled: adding the first page already changes the current index,
    // and ShowText would then run before Preview exists. The first text is therefore shown by the
    // direct call below.
    connect(CodePages, &QComboBox::currentIndexChanged, this, [this] { ShowText(); });
    ShowText();
}

// The page number travels as item data, so the order and the wording of the entries can change
// freely. An empty box would give 0.
uint32_t TCodePageDi::CodePage() const
{
    return CodePages->currentData().toUInt();
}

void TCodePageDi::ShowText()
{
    // Decodes the stored sample with the chosen page. Line ends are reduced to a single newline
    // and tabs drawn as arrows before the cut, so the 4000 counts characters as displayed.
    QString text = TEncoding::FromCodePage(CodePage()).Decode(m_bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\t', QStringLiteral("→"));
    Preview->setPlainText(text.left(4000));
}

// ---------------------------------------------------------------- score chooser

TScorePopupDi::TScorePopupDi(QWidget* owner, QWidget* wordView)
    : QDialog(owner, Qt::Tool)
    , m_owner(owner)
    , m_wordView(wordView)
{
    setWindowTitle(QStringLiteral("Puntaje"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    ScoreNums = SmallNamed(new QListWidget(this), "ScoreNums");
    ScoreNums->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(ScoreNums);
    OKBtn = SmallNamed(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(OKBtn);
}

// Places the window at the owner's right edge, level with the top of the word view, and makes it
// taller if the scores need it. This is done on show because the scores and the owner's position
// may have changed since construction. Without an owner Qt's own placement stands.
void TScorePopupDi::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_owner)
        return;
    const QRect owner = FrameGeometry(m_owner);
    const int top = m_wordView ? m_wordView->mapToGlobal(QPoint(0, 0)).y() : owner.top();
    // Tall enough for every score and one row more, but not past the
    // owner's bottom edge.
    const int rowH = ScoreNums->sizeHintForRow(0) > 0 ? ScoreNums->sizeHintForRow(0) : fontMetrics().height();
    // An empty list has no row hint (Qt returns -1), so the font height stands in above. With 20
    // scores, rows of 16 pixels and a frame of 1, the need is 16 * 21 + 2 = 338.
    const int listNeeds = rowH * (ScoreNums->count() + 1) + 2 * ScoreNums->frameWidth();
    int h = height();
    // Adds just what the list lacks. A window 200 high whose list has 150 of the 338 needed wants
    // 388; with 300 between top and the owner's bottom it gets 300. The inner max keeps it from
    // ending up lower than it already is.
    if (ScoreNums->height() < listNeeds)
        h = std::min(h + listNeeds - ScoreNums->height(), std::max(height(), owner.bottom() - top));
    QRect r(owner.right() - width(), top, width(), h);
    if (QScreen* screen = m_owner->screen()) {
        const QRect avail = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // does not permit. On a screen smaller than the window, the left and top edges win.
        r.moveLeft(std::clamp(r.left(), avail.left(), std::max(avail.left(), avail.right() - r.width())));
        r.moveTop(std::clamp(r.top(), avail.top(), std::max(avail.top(), avail.bottom() - r.height())));
    }
    setGeometry(r);
}

// ---------------------------------------------------------------- backup wait

TBackWaitDi::TBackWaitDi(QWidget* owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Copia De Respaldo"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Procesar copias de respaldo..."), this));
    FName = SmallNamed(new QLabel(this), "FName");
    layout->addWidget(FName);
    CancelBtn = SmallNamed(new QPushButton(QStringLiteral("Cancelar"), this), "CancelBtn");
    layout->addWidget(CancelBtn, 0, Qt::AlignRight);
    // The button just sets a flag and leaves the window open. The code doing the copying has to
    // look at Cancelled, and must let events be handled or the click will not arrive.
    connect(CancelBtn, &QPushButton::clicked, this, [this] { Cancelled = true; });
}

// ---------------------------------------------------------------- statistics

namespace {

// The item role that carries a row's count from FillChartList to the delegate's paint. It lies
// above Qt::UserRole, clear of the roles Qt uses itself.
constexpr int kChartCountRole = Qt::UserRole + 7;

// Scales a size given for 96 dpi to the widget's screen: 18 pixels become 27 at 144 dpi. A null
// widget counts as 96 dpi, which leaves the size unchanged.
int Dpi96(const QWidget* w, int px)
{
    const double dpi = w ? w->logicalDpiX() : 96.0;
    return int(std::lround(px * dpi / 96.0));
}

} // namespace

// Keeps a pointer to the chart, not a copy, and reads its maxima while painting. The chart must
// outlive the delegate, and new figures have to be put into the same object.
TBarChartDelegate::TBarChartDelegate(const TListChartStat* stat, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_stat(stat)
{
}

// Takes the width from the base class but fixes the height, so rows are equally high, as the
// lists' uniform item sizes require.
QSize TBarChartDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(Dpi96(option.widget, 18));
    return s;
}

// Draws the label, a red bar and the count by itself, on the plain base colour, so selection is
// not shown. The painter is shared with the other rows, hence the save and restore.
void TBarChartDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    p->save();
    const QRect r = option.rect;
    p->fillRect(r, option.palette.color(QPalette::Base));
    const QFontMetrics fm(option.font);
    const int margin = Dpi96(option.widget, 2);
    p->setPen(option.palette.color(QPalette::Text));
    p->drawText(QRect(r.left() + margin, r.top(), r.width(), r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                index.data(Qt::DisplayRole).toString());
    const int64_t count = index.data(kChartCountRole).toLongLong();
    // The bars begin after room for MaxLabel + 1 wide letters. This depends on the chart and the
    // font, not on the row, so the bars line up. The width of the largest number is passed on so
    // that BarLength can take it into account.
    const int barStart = fm.horizontalAdvance(QString(m_stat->MaxLabel + 1, u'X'));
    const int bar = BarLength(r.width(), barStart, fm.horizontalAdvance(QString::number(m_stat->MaxValue)), count,
                              m_stat->MaxValue);
    // A row with a count of zero shows its label alone, with neither bar nor number.
    if (count > 0) {
        const QRect barRect(r.left() + barStart, r.top() + margin, bar, r.height() - 2 * margin);
        p->fillRect(barRect, Qt::red);
        p->drawText(QRect(barRect.right() + 1 + 2 * margin, r.top(), r.width(), r.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, QString::number(count));
    }
    p->restore();
}

// Replaces the rows with those of the chart. The maxima are not stored here: the delegate takes
// them from the chart it was built with, so pass that same object, already updated.
void FillChartList(QListWidget* list, const TListChartStat& stat)
{
    list->clear();
    for (const TChartRow& row : stat.Rows) {
        auto* item = new QListWidgetItem(row.Label, list);
        // The explicit type is needed because int64_t is plain long on some platforms, for which
        // QVariant has no clear constructor.
        item->setData(kChartCountRole, qlonglong(row.Count));
    }
}

TListStatsDi::TListStatsDi(QWidget* owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Estadísticas de la lista de palabras"));
    auto* layout = new QVBoxLayout(this);
    FileLabel = SmallNamed(new QLabel(this), "FileLabel");
    layout->addWidget(FileLabel);
    Pages = SmallNamed(new QTabWidget(this), "Pages");
    ShowWholeTitles(Pages);
    layout->addWidget(Pages);
    // Builds one captioned chart in row 0 of the given column. The address of a member goes to the
    // delegate, so later code assigns into those members and the delegates see the new figures.
    // The delegate is a child of its list and is deleted with it.
    const auto chart = [this](const char* name, const QString& caption, const TListChartStat* stat, QWidget* page,
                              QGridLayout* grid, int col) {
        auto* box = new QGroupBox(caption, page);
        auto* v = new QVBoxLayout(box);
        auto* list = SmallNamed(new QListWidget(box), name);
        list->setUniformItemSizes(true);
        list->setItemDelegate(new TBarChartDelegate(stat, list));
        list->setSelectionMode(QAbstractItemView::NoSelection);
        v->addWidget(list);
        grid->addWidget(box, 0, col);
        return list;
    };
    auto* words = new QWidget;
    auto* wg = new QGridLayout(words);
    WordLengths = chart("WordLengths", QStringLiteral("Longitudes"), &LengthStat, words, wg, 0);
    WordScores = chart("WordScores", QStringLiteral("Puntajes"), &ScoresStat, words, wg, 1);
    WordFormats = chart("WordFormats", QStringLiteral("Formatos"), &FormatsStat, words, wg, 2);
    WaitPanel = SmallNamed(new QLabel(QStringLiteral("Cargando..."), words), "WaitPanel");
    WaitPanel->setAlignment(Qt::AlignCenter);
    WaitPanel->hide();
    wg->addWidget(WaitPanel, 1, 0, 1, 3);
    Pages->addTab(words, QStringLiteral("Palabras"));

    auto* lets = new QWidget;
    auto* lg = new QGridLayout(lets);
    Letters = chart("Letters", QStringLiteral("Letras"), &LetStat, lets, lg, 0);
    EquivLetters = chart("EquivLetters", QStringLiteral("Letras equivalentes"), &EquivLetStat, lets, lg, 1);
    auto* unmapped = new QGroupBox(QStringLiteral("Letras no mapeadas"), lets);
    auto* uv = new QVBoxLayout(unmapped);
    UnmappedLets = SmallNamed(new QPlainTextEdit(unmapped), "UnmappedLets");
    UnmappedLets->setReadOnly(true);
    uv->addWidget(UnmappedLets);
    lg->addWidget(unmapped, 0, 2);
    Punct = chart("Punct", QStringLiteral("Puntuación y espacios en blanco"), &PunctStat, lets, lg, 3);
    Pages->addTab(lets, QStringLiteral("Letras"));

    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* close = SmallNamed(new QPushButton(QStringLiteral("Cerrar"), this), "CloseBtn");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(close);
    layout->addLayout(row);
    resize(760, 460);
}

// Fills the score and length charts at once and marks the letter counts as outdated; showEvent
// queues those, so set the list before showing the window. The pointer must not be null and the
// list must stay alive, as FillLetters uses it later.
void TListStatsDi::SetWordList(TWordList* w)
{
    L = w;
    m_lettersDone = false;
    // One counter per score from 0 to 100, hence 101.
    std::array<int, 101> tally{};
    std::array<int, 51> counts{};
    w->GetScoreTally(tally, counts);
    ScoresStat = ScoreChart(tally);
    LengthStat = LengthChart(counts);
    FillChartList(WordScores, ScoresStat);
    FillChartList(WordLengths, LengthStat);
    FileLabel->setText(w->FileName);
    WaitPanel->setVisible(w->NumWords > uint32_t(kStatsWaitWords));
}

void TListStatsDi::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Nothing to do without a list, when the counts are current, or when a count is already
    // waiting because the window was hidden and shown again.
    if (!L || m_lettersDone || m_queued)
        return;
    m_queued = true;
    // Counting a large list takes a while: the window is painted first.
    QTimer::singleShot(0, this, [this] {
        m_queued = false;
        FillLetters();
    });
}

// Counts formats and letters in one pass over the list and fills the remaining charts. The done
// mark is set at the very end, so if counting throws, the next show tries again.
void TListStatsDi::FillLetters()
{
    if (!L || m_lettersDone)
        return;
    L->ClearCancel();
    TFormatFilterArray classes{};
    std::vector<int64_t> lets;
    // Override cursors are stacked, so each set needs its own restore. The catch block does it on
    // failure and passes the exception on; otherwise the wait cursor would remain.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        L->GetFormatCounts(classes, lets);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // Starts from an empty chart, since rows are appended and MaxValue only grows; the figures of
    // an earlier list would otherwise remain.
    FormatsStat = TListChartStat();
    int longest = 0;
    for (int k = 0; k < kFormatFilterCount; ++k) {
        const QString name = QString::fromUtf8(kWordClassNames[k]);
        longest = std::max(longest, int(name.size()));
        FormatsStat.Rows.push_back({name, classes[size_t(k)]});
        FormatsStat.MaxValue = std::max(FormatsStat.MaxValue, classes[size_t(k)]);
    }
    // The paint code measures in letters as wide as X, while names are mostly narrower, so 80
    // percent is enough. The longest name has 27 characters: 27 * 8 / 10 gives 21, and bars start
    // after 22 such widths. Multiplying first matters, as 8 / 10 alone is 0 in integers.
    FormatsStat.MaxLabel = longest * 8 / 10;
    FillChartList(WordFormats, FormatsStat);
    // The letters are grouped with the list's own equivalence map, so the charts have to be
    // counted anew if that map changes.
    const TLetterCharts charts = LetterCharts(lets, L->WideEquivLetMap);
    LetStat = charts.Letters;
    EquivLetStat = charts.EquivLetters;
    PunctStat = charts.Punct;
    FillChartList(Letters, LetStat);
    FillChartList(EquivLetters, EquivLetStat);
    FillChartList(Punct, PunctStat);
    QString unmapped;
    for (const TChartRow& r : charts.UnmappedLets.Rows)
        unmapped += r.Label;
    UnmappedLets->setPlainText(unmapped);
    WaitPanel->hide();
    m_lettersDone = true;
    for (QListWidget* l : {WordFormats, Letters, EquivLetters, Punct})
        l->viewport()->update();
}

} // namespace qlx
