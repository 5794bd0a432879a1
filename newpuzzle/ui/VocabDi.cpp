#include "newpuzzle/ui/VocabDi.h"

#include "base/ui/Controls.h"
#include "base/ui/WindowProcs.h"
#include "base/CodePages.h"
#include "base/Exceptions.h"
#include "base/Hints.h"
#include "base/LetterMaps.h"
#include "base/OSProcs.h"
#include "base/ui/FileDialogs.h"
#include "base/ui/ModalDialogs.h"
#include "grid/Grid.h"
#include "newpuzzle/ui/KeyWordDi.h"
#include "platform/MsgBox.h"
#include "platform/Registry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace qlx {

const QString kVocabFillCaption = QStringLiteral("Rellenar");

namespace {

const QString kTooFewWords = QStringLiteral("Debe escribir al menos dos palabras que entren en la grilla.");
constexpr int32_t kSubWordHintBit = 0x40000000;

template <class T> T* Named(T* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QCheckBox* Check(const char* name, const QString& caption, bool checked, QWidget* parent)
{
    auto* c = Named(new QCheckBox(caption, parent), name);
    c->setChecked(checked);
    return c;
}

QSpinBox* Spin(const char* name, int lo, int hi, int value, QWidget* parent, int step = 1)
{
    auto* s = Named(new QSpinBox(parent), name);
    s->setRange(lo, hi);
    s->setSingleStep(step);
    s->setValue(value);
    return s;
}

// Deletes the key of a theme-list combo box: handled by the dialog.
class TThemeKeys : public QObject {
public:
    TThemeKeys(TVocabDi* d)
        : QObject(d)
        , m_d(d)
    {
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete
            && m_d->ThemeLists->currentIndex() >= 0) {
            const QString name = m_d->ThemeLists->currentText();
            const std::optional<QString> path = ThemeListPath(m_d->ThemeListDir, name);
            if (path
                && MsgBoxWnd(m_d, QStringLiteral("¿Enviar \"%1\" a la papelera?").arg(name), kVocabFillCaption,
                             MB_YESNO | MB_ICONQUESTION)
                    == IDYES
                && QFile::moveToTrash(*path)) {
                m_d->ThemeLists->removeItem(m_d->ThemeLists->currentIndex());
                m_d->ThemeLists->setCurrentIndex(-1);
                m_d->ClearList();
            }
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    TVocabDi* m_d;
};

} // namespace

// ---------------------------------------------------------------- radio group

TRadioGroup::TRadioGroup(const QString& title, const QStringList& items, int index, QWidget* parent)
    : QGroupBox(title, parent)
    , m_group(new QButtonGroup(this))
{
    auto* v = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        b->setObjectName(QStringLiteral("%1_%2").arg(title).arg(i));
        m_group->addButton(b, i);
        v->addWidget(b);
    }
    SetItemIndex(index);
    connect(m_group, &QButtonGroup::idClicked, this, &TRadioGroup::clicked);
}

int TRadioGroup::ItemIndex() const
{
    return m_group->checkedId();
}

void TRadioGroup::SetItemIndex(int i)
{
    if (QAbstractButton* b = m_group->button(i))
        b->setChecked(true);
}

QRadioButton* TRadioGroup::Button(int i) const
{
    return static_cast<QRadioButton*>(m_group->button(i));
}

// ---------------------------------------------------------------- dialog

TVocabDi::TVocabDi(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("VocabDi"));
    setWindowTitle(QStringLiteral("Crear puzzle de vocabulario"));
    Tabs = Named(new QTabWidget(this), "Tabs");
    WordsPage = Named(new QWidget, "WordsPage");
    CluesPage = Named(new QWidget, "CluesPage");
    WordListPage = Named(new QWidget, "WordListPage");
    VocabOptsPage = Named(new QWidget, "VocabOptsPage");
    WordSearchOptsPage = Named(new QWidget, "WordSearchOptsPage");
    Tabs->addTab(WordsPage, QStringLiteral("    &Usar Palabras    "));
    Tabs->addTab(CluesPage, QStringLiteral("Palabras &con Pistas  "));
    Tabs->addTab(WordListPage, QStringLiteral("  &Lista de Palabras    "));
    Tabs->addTab(VocabOptsPage, QStringLiteral("  O&pciones  "));
    Tabs->addTab(WordSearchOptsPage, QStringLiteral("  O&pciones  "));
    // Words with clues come later: the page stays out of sight.
    Tabs->setTabVisible(CluesTab, false);
    Tabs->setTabVisible(WordSearchOptsTab, false);
    BuildWordsPage();
    BuildWordListPage();
    BuildVocabOptsPage();
    BuildWordSearchOptsPage();
    OKBut = Named(new QPushButton(QStringLiteral("Construir rompeca&bezas"), this), "OKBut");
    OKBut->setDefault(true);
    CancelBut = Named(new QPushButton(QStringLiteral("Cancelar"), this), "CancelBut");
    Savebut = Named(new QPushButton(QStringLiteral("&Guardar opciones"), this), "Savebut");
    HiddenPhrase = Named(new QPushButton(QStringLiteral("Pala&bra/frase oculta..."), this), "HiddenPhrase");
    HiddenPhrase->setVisible(false);
    connect(HiddenPhrase, &QPushButton::clicked, this, &TVocabDi::HiddenPhraseClick);
    connect(OKBut, &QPushButton::clicked, this, [this] {
        if (OKBtnClick())
            accept();
    });
    connect(CancelBut, &QPushButton::clicked, this, [this] { done(2); });
    connect(Savebut, &QPushButton::clicked, this, &TVocabDi::SavebutClick);
    connect(Tabs, &QTabWidget::currentChanged, this, [this] { TabsChange(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Savebut);
    buttons->addWidget(HiddenPhrase);
    buttons->addStretch();
    buttons->addWidget(OKBut);
    buttons->addWidget(CancelBut);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Tabs);
    v->addLayout(buttons);
    UpdateEnabling();
    TabsChange();
    GetSize(this, QStringLiteral("VocabFill"));
}

TVocabDi::~TVocabDi()
{
    try {
        SaveSize(this, QStringLiteral("VocabFill"));
    } catch (const std::exception&) {
        // The window reopens where it was last saved.
    }
    // The used-word lists were written after each fill; what is left unsaved
    // (nothing, as a rule) goes now.
    for (auto& [name, file] : m_filled) {
        if (file.Changed) {
            try {
                SaveUsedWordFile(name, file);
            } catch (const std::exception&) {
                // The program ends: nobody to tell.
            }
        }
    }
}

void TVocabDi::BuildWordsPage()
{
    Strs = Named(new QPlainTextEdit(WordsPage), "Strs");
    Strs->setLineWrapMode(QPlainTextEdit::NoWrap);
    ThemeLists = Named(new QComboBox(WordsPage), "ThemeLists");
    ThemeLists->setMaxVisibleItems(20);
    ThemeLists->installEventFilter(new TThemeKeys(this));
    SaveTheme = Check("SaveTheme", QStringLiteral("Guardar cambio&s"), false, WordsPage);
    SaveTheme->setEnabled(false);
    ListActWords = Named(new QPushButton(QStringLiteral("&Acción"), WordsPage), "ListActWords");
    GenListButton = Named(new QPushButton(QStringLiteral("Generar lista..."), WordsPage), "GenListButton");
    connect(GenListButton, &QPushButton::clicked, this, &TVocabDi::GenListButtonClick);
    ActionMenu = Named(new QMenu(this), "ActionMenu");
    m_clearItem = ActionMenu->addAction(QStringLiteral("Borrar lista"), this, &TVocabDi::ClearList);
    m_saveAsItem = ActionMenu->addAction(QStringLiteral("Guardar como..."), this, &TVocabDi::SaveAsThemeList);
    m_saveChangesItem = ActionMenu->addAction(QStringLiteral("Guardar cambios"), this, &TVocabDi::SaveThemeChanges);
    m_loadItem = ActionMenu->addAction(QStringLiteral("Cargar desde archivo..."), this, &TVocabDi::LoadFromFile);
    m_sortItem = ActionMenu->addAction(QStringLiteral("Ordenar alfabéticamente"), this, &TVocabDi::SortList);
    m_removeUsedItem = ActionMenu->addAction(QStringLiteral("Eliminar palabras usadas en los últimos rellenos"), this,
                                             &TVocabDi::RemoveUsedWords);
    m_resetUsedItem
        = ActionMenu->addAction(QStringLiteral("Restablecer palabras usadas"), this, &TVocabDi::ResetUsedWords);
    for (QAction* a : ActionMenu->actions())
        a->setObjectName(a->text());
    connect(ActionMenu, &QMenu::aboutToShow, this, &TVocabDi::UpdateActionMenu);
    connect(ListActWords, &QPushButton::clicked, this,
            [this] { ActionMenu->popup(ListActWords->mapToGlobal(QPoint(0, ListActWords->height()))); });
    connect(ThemeLists, &QComboBox::activated, this, [this] { ThemeListsClick(); });
    connect(Strs, &QPlainTextEdit::textChanged, this, [this] {
        WordsChanged = true;
        UpdateEnabling();
        TabsChange();
    });
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Lista temática:"), WordsPage));
    top->addWidget(ThemeLists, 1);
    top->addWidget(SaveTheme);
    top->addWidget(GenListButton);
    top->addWidget(ListActWords);
    auto* v = new QVBoxLayout(WordsPage);
    v->addLayout(top);
    v->addWidget(Strs, 1);
}

void TVocabDi::BuildWordListPage()
{
    Lists = Named(new QListWidget(WordListPage), "Lists");
    MinLen = Spin("MinLen", 2, 5, 2, WordListPage);
    MinScore = Spin("MinScore", 0, 100, 5, WordListPage);
    connect(Lists, &QListWidget::currentRowChanged, this, [this] { TabsChange(); });
    auto* form = new QHBoxLayout;
    form->addWidget(BuddyLabel(QStringLiteral("Longitud &mínima:"), MinLen, WordListPage));
    form->addWidget(MinLen);
    form->addWidget(BuddyLabel(QStringLiteral("&Puntaje mín. de palabra:"), MinScore, WordListPage));
    form->addWidget(MinScore);
    form->addStretch();
    auto* v = new QVBoxLayout(WordListPage);
    v->addWidget(Lists, 1);
    v->addLayout(form);
}

void TVocabDi::BuildVocabOptsPage()
{
    QWidget* p = VocabOptsPage;
    SqTypes = Named(
        new TRadioGroup(QStringLiteral("Cuadrados circundantes"),
                        {QStringLiteral("&Bloques (cuadrados negros)"), QStringLiteral("&Vacíos (da contorno)")}, 0, p),
        "SqTypes");
    AllowMust = Named(new TRadioGroup(QStringLiteral("Permitir palabras paralelas adyacentes"),
                                      {QStringLiteral("&Siempre"), QStringLiteral("&Nunca"),
                                       QStringLiteral("N&o con listas de palabras")},
                                      1, p),
                      "AllowMust");
    const QStringList equiv
        = {QStringLiteral("Eliminar acentos"), QStringLiteral("Preservar acentos"), QStringLiteral("Preservar caso")};
    EquivLetsVocab = Named(new TRadioGroup(QStringLiteral("Letras equivalentes"), equiv, 1, p), "EquivLetsVocab");
    AvoidVocabSubwords = Check("AvoidVocabSubwords", QStringLiteral("&Evitar palabra y sub-palabra"), true, p);
    VocabCheckSubstrings
        = Check("VocabCheckSubstrings", QStringLiteral("Ev&itar duplicar subsecuencias de longitud:"), false, p);
    VocabSubStringLen = Spin("VocabSubStringLen", 2, 10, 4, p);
    // The date options serve clue databases, a source not offered yet: they
    // keep their stored values but stay out of sight.
    TagDateCheck = Check("TagDateCheck", QStringLiteral("Etiquetar pistas usadas con fecha:"), false, p);
    ClueDate = Named(new QDateEdit(QDate::currentDate(), p), "ClueDate");
    AvoidUsedCheck = Check("AvoidUsedCheck", QStringLiteral("Evitar pistas etiquetadas con fecha "), false, p);
    LaterThanCheck = Check("LaterThanCheck", QStringLiteral("Más tarde que:"), false, p);
    LaterThanDate = Named(new QDateEdit(QDate::currentDate().addMonths(-6), p), "LaterThanDate");
    for (QWidget* w :
         std::initializer_list<QWidget*>{TagDateCheck, ClueDate, AvoidUsedCheck, LaterThanCheck, LaterThanDate})
        w->setVisible(false);
    connect(VocabCheckSubstrings, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    connect(TagDateCheck, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    connect(AvoidUsedCheck, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    connect(LaterThanCheck, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    auto* sub = new QHBoxLayout;
    sub->addWidget(VocabCheckSubstrings);
    sub->addWidget(VocabSubStringLen);
    sub->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(SqTypes);
    left->addWidget(AllowMust);
    auto* right = new QVBoxLayout;
    right->addWidget(AvoidVocabSubwords);
    right->addLayout(sub);
    right->addWidget(EquivLetsVocab);
    right->addStretch();
    auto* h = new QHBoxLayout(p);
    h->addLayout(left);
    h->addLayout(right);
}

void TVocabDi::BuildWordSearchOptsPage()
{
    QWidget* p = WordSearchOptsPage;
    PlaceDiag = Check("PlaceDiag", QStringLiteral("&Diagonal"), true, p);
    PlaceBack = Check("PlaceBack", QStringLiteral("&Hacia atrás"), false, p);
    PlaceOverlap = Check("PlaceOverlap", QStringLiteral("Permitir traslap&os"), false, p);
    MustLink = Check("MustLink", QStringLiteral("&Debe vincularse"), false, p);
    AvoidSubwords = Check("AvoidSubwords", QStringLiteral("E&vitar palabra y sub-palabra"), true, p);
    WSCheckSubStrings = Check("WSCheckSubStrings", QStringLiteral("Evitar d&uplicar subsecuencias"), false, p);
    WSSubStringLen = Spin("WSSubStringLen", 2, 10, 4, p);
    AvoidRepeats = Check("AvoidRepeats", QStringLiteral("Evitar repeticiones accidentales"), false, p);
    LimitNumber = Spin("LimitNumber", 1, 1000, 100, p);
    CheckAccidental
        = Check("CheckAccidental", QStringLiteral("Revisar palabras no accidentales de la lista negra"), true, p);
    BlackListList = Check("BlackListList", QStringLiteral("U&sar lista como lista negra:"), false, p);
    CheckWordList = Named(new QComboBox(p), "CheckWordList");
    MaxCheckScore = Spin("MaxCheckScore", 1, 100, 10, p, 10);
    Alph = Named(new QLineEdit(p), "Alph");
    const QStringList equiv
        = {QStringLiteral("Eliminar acentos"), QStringLiteral("Preservar acentos"), QStringLiteral("Preservar caso")};
    EquivLetsWS = Named(new TRadioGroup(QStringLiteral("Letras equivalentes "), equiv, 1, p), "EquivLetsWS");
    // Both equivalence groups always hold the same index.
    connect(EquivLetsWS, &TRadioGroup::clicked, this, [this](int i) { EquivLetsVocab->SetItemIndex(i); });
    connect(EquivLetsVocab, &TRadioGroup::clicked, this, [this](int i) { EquivLetsWS->SetItemIndex(i); });
    connect(Alph, &QLineEdit::textChanged, this, [this] {
        if (!m_settingAlph)
            m_alphEdited = true;
    });
    for (QCheckBox* c : {CheckAccidental, BlackListList, WSCheckSubStrings, AvoidRepeats})
        connect(c, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    auto* v = new QVBoxLayout(p);
    for (QWidget* w : std::initializer_list<QWidget*>{PlaceDiag, PlaceBack, PlaceOverlap, MustLink, AvoidSubwords})
        v->addWidget(w);
    auto* sub = new QHBoxLayout;
    sub->addWidget(WSCheckSubStrings);
    sub->addWidget(WSSubStringLen);
    v->addLayout(sub);
    v->addWidget(AvoidRepeats);
    auto* limit = new QHBoxLayout;
    limit->addWidget(new QLabel(QStringLiteral("Má&ximo número de palabras a usar:"), p));
    limit->addWidget(LimitNumber);
    v->addLayout(limit);
    v->addWidget(CheckAccidental);
    auto* black = new QHBoxLayout;
    black->addWidget(BlackListList);
    black->addWidget(CheckWordList);
    black->addWidget(new QLabel(QStringLiteral("Puntaje máximo en uso:"), p));
    black->addWidget(MaxCheckScore);
    v->addLayout(black);
    Button1 = Named(new QPushButton(QStringLiteral("Editar lista negra..."), p), "Button1");
    connect(Button1, &QPushButton::clicked, this, &TVocabDi::Button1Click);
    auto* edit = new QHBoxLayout;
    edit->addWidget(Button1);
    edit->addStretch();
    v->addLayout(edit);
    v->addWidget(new QLabel(QStringLiteral("Rellenar cuadrados no usados con letras aleatorias desde:"), p));
    v->addWidget(Alph);
    v->addWidget(EquivLetsWS);
}

void TVocabDi::showEvent(QShowEvent* e)
{
    // The caller gives the generator after making the dialog.
    GenListButton->setVisible(bool(GenerateThemeWords));
    QDialog::showEvent(e);
}

void TVocabDi::UpdateEnabling()
{
    VocabSubStringLen->setEnabled(VocabCheckSubstrings->isChecked());
    ClueDate->setEnabled(TagDateCheck->isChecked());
    LaterThanCheck->setEnabled(AvoidUsedCheck->isChecked());
    LaterThanDate->setEnabled(LaterThanCheck->isChecked() && LaterThanCheck->isEnabled());
    WSSubStringLen->setEnabled(WSCheckSubStrings->isChecked());
    if (!CheckAccidental->isChecked())
        BlackListList->setChecked(false);
    BlackListList->setEnabled(CheckAccidental->isChecked());
    CheckWordList->setEnabled(BlackListList->isChecked());
    MaxCheckScore->setEnabled(BlackListList->isChecked());
}

bool TVocabDi::WordSearchMode() const
{
    return Tabs->isTabVisible(WordSearchOptsTab);
}

void TVocabDi::HiddenPhraseClick()
{
    THiddenWordMakeDi d(this);
    QFont f = HiddenFont;
    f.setPointSize(10);
    d.Letters->setFont(f);
    d.Letters->setPlainText(hiddenWord);
    if (ExecModal(d) == QDialog::Accepted)
        hiddenWord = d.Letters->toPlainText();
}

void TVocabDi::Button1Click()
{
    if (!OpenLocalPage(BlackListFile))
        MsgBoxWnd(this,
                  QStringLiteral("Lista negra no encontrada. Buscar Blacklist.txt en carpeta Word Lists\\Themes."),
                  kVocabFillCaption, MB_OK | MB_ICONERROR);
}

void TVocabDi::SetDefaultAlphabet(const QString& text)
{
    m_settingAlph = true;
    Alph->setText(text);
    m_settingAlph = false;
    m_alphEdited = false;
}

void TVocabDi::SetWordSearchMode(bool on)
{
    HiddenPhrase->setVisible(on);
    Tabs->setTabVisible(VocabOptsTab, !on);
    Tabs->setTabVisible(WordSearchOptsTab, on);
    setWindowTitle(on ? QStringLiteral("Crear sopa de letras") : QStringLiteral("Crear puzzle de vocabulario"));
}

int TVocabDi::ActivePage() const
{
    return std::min(Tabs->currentIndex(), int(VocabOptsTab));
}

void TVocabDi::SetActivePage(int page)
{
    // Words with clues are not offered yet: that page opens the typed words.
    if (page == CluesTab || page < 0 || page > WordListTab)
        page = WordsTab;
    Tabs->setCurrentIndex(page);
    TabsChange();
}

void TVocabDi::TabsChange()
{
    const int page = Tabs->currentIndex();
    OKBut->setEnabled((page == WordsTab && Strs->blockCount() > 2) || page == CluesTab
                      || (page == WordListTab && Lists->currentRow() >= 0));
}

TVocabFillValues TVocabDi::GetValues() const
{
    TVocabFillValues v;
    const int page = ActivePage() >= VocabOptsTab ? 0 : ActivePage();
    v.UseList = page | (SaveTheme->isChecked() ? 4 : 0);
    if (page == WordListTab && Lists->currentItem())
        v.WordList = Lists->currentItem()->text();
    v.UseBlocks = SqTypes->ItemIndex();
    v.AllowAdjacents = AllowMust->ItemIndex();
    v.VocabSubWords = AvoidVocabSubwords->isChecked() ? 1 : 0;
    v.MinLength = MinLen->value();
    v.MinScore = MinScore->value();
    uint32_t b = 0;
    const std::pair<QCheckBox*, uint32_t> bits[] = {
        {PlaceDiag, wpDiag},
        {PlaceBack, wpBack},
        {PlaceOverlap, wpOverlap},
        {MustLink, wpMustLink},
        {CheckAccidental, wpCheckAccidental},
        {BlackListList, wpBlackListList},
        {AvoidSubwords, wpAvoidSubwords},
        {WSCheckSubStrings, wpWSCheckSubStrings},
        {VocabCheckSubstrings, wpVocabCheckSubstrings},
        {AvoidRepeats, wpAvoidRepeats},
        {TagDateCheck, wpTagDate},
        {AvoidUsedCheck, wpAvoidUsed},
        {LaterThanCheck, wpLaterThan},
    };
    for (const auto& [box, bit] : bits) {
        if (box->isChecked())
            b |= bit;
    }
    v.WordPlacement = b;
    v.VocabSubstring = VocabSubStringLen->value();
    v.WSSubstring = WSSubStringLen->value();
    v.VocabEquiv = EquivLetsVocab->ItemIndex();
    if (m_alphEdited)
        v.WSAlphabet = Alph->text();
    if (BlackListList->isChecked()) {
        // Before any word search the list box is still empty: the list the
        // box would have offered is the one to keep.
        v.AccidentalList = CheckWordList->currentText().isEmpty() ? DefCheckList : CheckWordList->currentText();
        v.AccidentalScore = MaxCheckScore->value();
    }
    v.MaxWords = LimitNumber->value();
    return v;
}

void TVocabDi::SetValues(const TVocabFillValues& v)
{
    SaveTheme->setChecked((v.UseList & 4) != 0);
    SetActivePage(v.UseList & ~0xC);
    SqTypes->SetItemIndex(v.UseBlocks);
    AllowMust->SetItemIndex(v.AllowAdjacents);
    MinLen->setValue(v.MinLength);
    MinScore->setValue(v.MinScore);
    AvoidVocabSubwords->setChecked(v.VocabSubWords == 1);
    const uint32_t b = v.WordPlacement;
    PlaceDiag->setChecked(b & wpDiag);
    PlaceBack->setChecked(b & wpBack);
    PlaceOverlap->setChecked(b & wpOverlap);
    MustLink->setChecked(b & wpMustLink);
    CheckAccidental->setChecked(b & wpCheckAccidental);
    BlackListList->setChecked(b & wpBlackListList);
    AvoidSubwords->setChecked(b & wpAvoidSubwords);
    WSCheckSubStrings->setChecked(b & wpWSCheckSubStrings);
    VocabCheckSubstrings->setChecked(b & wpVocabCheckSubstrings);
    AvoidRepeats->setChecked(b & wpAvoidRepeats);
    TagDateCheck->setChecked(b & wpTagDate);
    AvoidUsedCheck->setChecked(b & wpAvoidUsed);
    LaterThanCheck->setChecked(b & wpLaterThan);
    if (b & wpWSCheckSubStrings)
        WSSubStringLen->setValue(v.WSSubstring);
    if (b & wpVocabCheckSubstrings)
        VocabSubStringLen->setValue(v.VocabSubstring);
    if (v.WSAlphabet) {
        m_settingAlph = true;
        Alph->setText(*v.WSAlphabet);
        m_settingAlph = false;
        m_alphEdited = false;
    }
    LimitNumber->setValue(v.MaxWords);
    if (v.AccidentalList)
        DefCheckList = *v.AccidentalList;
    if (v.AccidentalScore)
        MaxCheckScore->setValue(*v.AccidentalScore);
    EquivLetsVocab->SetItemIndex(v.VocabEquiv);
    EquivLetsWS->SetItemIndex(v.VocabEquiv);
    UpdateEnabling();
}

void TVocabDi::SavebutClick()
{
    if (ProductKey.isEmpty())
        return;
    TRegistry reg;
    SaveVocabFillValues(reg, ProductKey, GetValues());
}

void TVocabDi::LoadSettings()
{
    if (ProductKey.isEmpty())
        return;
    TRegistry reg(HKEY_CURRENT_USER, KEY_READ);
    TVocabFillValues v = GetValues();
    v.WSAlphabet.reset();
    v.AccidentalList.reset();
    v.AccidentalScore.reset();
    if (LoadVocabFillValues(reg, ProductKey, v))
        SetValues(v);
}

bool TVocabDi::OKBtnClick()
{
    const int page = Tabs->currentIndex();
    if (page == WordsTab) {
        WdStrs = MakeWordList(Strs->toPlainText(), MaxDim);
        if (WdStrs.size() < 3) {
            WdStrs.clear();
            MsgBoxWnd(this, kTooFewWords, kVocabFillCaption, MB_OK | MB_ICONERROR);
            return false;
        }
        const bool subWords = WordSearchMode() ? AvoidSubwords->isChecked() : AvoidVocabSubwords->isChecked();
        if (subWords) {
            if (const auto pair = FindSubWordPair(WdStrs, EquivLetsVocab->ItemIndex())) {
                const QString text
                    = QStringLiteral("La lista de palabras incluye subcadenas como \"%1\" y \"%2\". Solo "
                                     "se usará una a menos que cambies la configuración de "
                                     "sub-palabras en la pestaña de opciones.")
                          .arg(pair->first, pair->second);
                if (ShowHintDlg(kVocabFillCaption, text, kSubWordHintBit, QString(), HINT_CANCEL) == IDCANCEL) {
                    WdStrs.clear();
                    return false;
                }
            }
        }
    }
    if (SaveTheme->isEnabled() && SaveTheme->isChecked() && WordsChanged)
        SaveThemeChanges();
    if (WordSearchMode()) {
        if (CheckAccidental->isChecked() && BlackListList->isChecked() && CheckWordList->currentIndex() < 0)
            BlackListList->setChecked(false);
        if (CheckAccidental->isChecked() && !BlackListList->isChecked()
            && !QFileInfo::exists(QDir(ThemeListDir).filePath(QStringLiteral("blacklist.txt")))) {
            MsgBoxWnd(this,
                      QStringLiteral("Lista negra no encontrada. Buscar Blacklist.txt en carpeta Word Lists\\Themes."),
                      kVocabFillCaption, MB_OK | MB_ICONERROR);
            CheckAccidental->setChecked(false);
        }
    }
    return true;
}

// ---------------------------------------------------------------- theme lists

void TVocabDi::SetThemeListNames(const QStringList& names)
{
    const QString current = ThemeLists->currentText();
    ThemeLists->clear();
    QStringList sorted = names;
    sorted.sort(Qt::CaseInsensitive);
    ThemeLists->addItems(sorted);
    ThemeLists->setCurrentIndex(ThemeLists->findText(current));
    if (ThemeLists->currentIndex() < 0)
        SaveTheme->setEnabled(false);
}

void TVocabDi::ThemeListsClick()
{
    SaveTheme->setEnabled(ThemeLists->currentIndex() >= 0);
    if (ThemeLists->currentIndex() < 0)
        return;
    const std::optional<QString> path = ThemeListPath(ThemeListDir, ThemeLists->currentText());
    if (!path)
        return;
    try {
        QString text = LoadTextFile(*path);
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        Strs->setPlainText(text);
    } catch (const std::exception& e) {
        MsgBoxWnd(this, ExceptionText(e), kVocabFillCaption, MB_OK | MB_ICONERROR);
    }
    Strs->moveCursor(QTextCursor::Start);
    Strs->setFocus();
    WordsChanged = false;
}

void TVocabDi::SaveAsThemeList()
{
    const QString name = ExecInputBox(
        this, TInputBoxRequest{QStringLiteral("Guardar palabras"), QStringLiteral("Nombre para lista"), QString()});
    if (name.isEmpty())
        return;
    // Only a plain name in the theme-list folder: a typed path never
    // reaches the file system.
    const std::optional<QString> path = ThemeListPath(ThemeListDir, name);
    if (!path) {
        MsgBoxWnd(this, QStringLiteral("\"%1\" no es un nombre de archivo válido.").arg(name), kVocabFillCaption,
                  MB_OK | MB_ICONERROR);
        return;
    }
    if (QFileInfo::exists(*path)
        && MsgBoxWnd(this, QStringLiteral("El archivo  %1 ya existe. ¿Desea reemplazarlo?").arg(name),
                     QStringLiteral("Guardar palabras"), MB_YESNO | MB_ICONQUESTION)
            != IDYES)
        return;
    try {
        SaveTextFile(*path, Strs->toPlainText(), TEncoding::Utf8());
    } catch (const std::exception& e) {
        MsgBoxWnd(this, ExceptionText(e), kVocabFillCaption, MB_OK | MB_ICONERROR);
        return;
    }
    if (ThemeLists->findText(name) < 0) {
        QStringList names;
        for (int i = 0; i < ThemeLists->count(); ++i)
            names << ThemeLists->itemText(i);
        names << name;
        ThemeLists->clear();
        names.sort(Qt::CaseInsensitive);
        ThemeLists->addItems(names);
    }
    ThemeLists->setCurrentIndex(ThemeLists->findText(name));
    WordsChanged = false;
    SaveTheme->setEnabled(true);
}

void TVocabDi::SaveThemeChanges()
{
    const std::optional<QString> path = ThemeListPath(ThemeListDir, ThemeLists->currentText());
    if (!path || ThemeLists->currentIndex() < 0)
        return;
    try {
        SaveTextFile(*path, Strs->toPlainText(), TEncoding::Utf8());
        WordsChanged = false;
    } catch (const std::exception& e) {
        MsgBoxWnd(this, ExceptionText(e), kVocabFillCaption, MB_OK | MB_ICONERROR);
    }
}

void TVocabDi::LoadFromFile()
{
    TOpenDialogRequest r;
    r.defaultExt = QStringLiteral("txt");
    r.fileTypes = FileTypesFromFilter(QStringLiteral("Archivo de texto (*.txt)|*.txt"));
    const std::optional<TOpenDialogResult> chosen = ExecOpenDialog(this, r);
    if (!chosen || chosen->files.isEmpty())
        return;
    try {
        QString text = LoadTextFile(chosen->files.front());
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        Strs->setPlainText(text);
    } catch (const std::exception& e) {
        MsgBoxWnd(this, ExceptionText(e), kVocabFillCaption, MB_OK | MB_ICONERROR);
        return;
    }
    SaveTheme->setEnabled(false);
    ThemeLists->setCurrentIndex(-1);
    WordsChanged = false;
}

void TVocabDi::ClearList()
{
    Strs->clear();
    SaveTheme->setEnabled(false);
    ThemeLists->setCurrentIndex(-1);
    WordsChanged = false;
    Strs->setFocus();
}

void TVocabDi::GenListButtonClick()
{
    if (!GenerateThemeWords)
        return;
    if (!Strs->toPlainText().trimmed().isEmpty()
        && MsgBox(QStringLiteral("¿Borrar lista actual? Haga clic en No para agregar a las palabras existentes."),
                  windowTitle(), MB_YESNO | MB_ICONQUESTION)
            == IDYES)
        ClearList();
    QString theme = m_lastTheme, words;
    int chosen = MaxDim;
    if (!GenerateThemeWords(MaxDim, theme, words, chosen))
        return;
    m_lastTheme = theme;
    QStringList lines = MakeWordList(words, chosen);
    const QString typed = Strs->toPlainText().trimmed();
    if (!typed.isEmpty())
        lines = typed.split(u'\n') + lines;
    Strs->setPlainText(lines.join(u'\n'));
    SortList();
    Strs->setFocus();
}

void TVocabDi::SortList()
{
    QStringList lines = Strs->toPlainText().split(u'\n');
    lines.sort(Qt::CaseInsensitive);
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    Strs->setPlainText(lines.join(u'\n').trimmed());
    WordsChanged = true;
}

QString TVocabDi::UsedWordsFileName() const
{
    if (Tabs->currentIndex() == WordsTab && ThemeLists->currentIndex() >= 0) {
        if (const std::optional<QString> path = ThemeListPath(ThemeListDir, ThemeLists->currentText()))
            return UsedWordsFileOf(*path);
    }
    return FilledWordsFile;
}

TUsedWordFile& TVocabDi::FilledWordsOf(const QString& fileName)
{
    auto it = m_filled.find(fileName);
    if (it == m_filled.end())
        it = m_filled.emplace(fileName, LoadUsedWordFile(fileName)).first;
    return it->second;
}

bool TVocabDi::HasFilledWords()
{
    const QString name = UsedWordsFileName();
    if (name.isEmpty())
        return false;
    if (auto it = m_filled.find(name); it != m_filled.end())
        return !it->second.Words.isEmpty();
    return QFileInfo(name).size() > 0;
}

void TVocabDi::AddFilledWords(const QString& fileName, const QStringList& words)
{
    if (fileName.isEmpty() || words.isEmpty())
        return;
    TUsedWordFile& f = FilledWordsOf(fileName);
    for (const QString& w : words)
        f.Add(w);
    try {
        SaveUsedWordFile(fileName, f);
    } catch (const std::exception& e) {
        MsgBoxWnd(parentWidget(), ExceptionText(e), kVocabFillCaption, MB_OK | MB_ICONERROR);
    }
}

void TVocabDi::ClearUsed(const QString& fileName)
{
    if (auto it = m_filled.find(fileName); it != m_filled.end())
        it->second = TUsedWordFile{};
    if (QFileInfo::exists(fileName))
        QFile::remove(fileName);
}

void TVocabDi::RemoveUsedWords()
{
    TUsedWordFile& f = FilledWordsOf(UsedWordsFileName());
    QStringList lines = Strs->toPlainText().split(u'\n');
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (f.Contains(UserUpperCase(StripSpaceAndPunctuation(lines[i]))))
            lines.removeAt(i);
    }
    Strs->setPlainText(lines.join(u'\n'));
}

void TVocabDi::ResetUsedWords()
{
    ClearUsed(Tabs->currentIndex() == WordsTab ? UsedWordsFileName() : FilledWordsFile);
}

void TVocabDi::UpdateActionMenu()
{
    const QString text = Strs->toPlainText();
    const int lines = Strs->blockCount();
    m_clearItem->setEnabled(!text.isEmpty());
    m_saveAsItem->setEnabled(lines > 2);
    m_saveChangesItem->setEnabled(SaveTheme->isEnabled() && WordsChanged);
    m_sortItem->setEnabled(lines > 1);
    const bool used = HasFilledWords();
    m_removeUsedItem->setEnabled(used && !text.isEmpty());
    m_resetUsedItem->setEnabled(used);
}

// ---------------------------------------------------------------- delete dialog

TVocabDeleteDi::TVocabDeleteDi(TGrid* grid, QWidget* parent)
    : QDialog(parent)
    , Grid(grid)
{
    setObjectName(QStringLiteral("VocabDeleteDi"));
    setWindowTitle(QStringLiteral("Crear puzzle de vocabulario"));
    CancelBut = Named(new QPushButton(QStringLiteral("Cancelar"), this), "CancelBut");
    KeepBut = Named(new QPushButton(QStringLiteral("&Crear rompecabezas en el espacio restante"), this), "KeepBut");
    DelLettersBut = Named(new QPushButton(QStringLiteral("&Eliminar las letras"), this), "DelLettersBut");
    DelLettersBlocksBut
        = Named(new QPushButton(QStringLiteral("E&liminar letras y bloques"), this), "DelLettersBlocksBut");
    DelAllBut = Named(new QPushButton(QStringLiteral("Empezar con un rompecabeza&s vacío"), this), "DelAllBut");
    connect(CancelBut, &QPushButton::clicked, this, [this] { done(2); });
    connect(KeepBut, &QPushButton::clicked, this, [this] { done(1); });
    connect(DelLettersBut, &QPushButton::clicked, this, [this] {
        if (Grid)
            Grid->DeleteLetters(false);
        done(1);
    });
    connect(DelLettersBlocksBut, &QPushButton::clicked, this, [this] {
        if (Grid) {
            Grid->DeleteSet(TRemoveSet{TRemoveType::RemBlocks, TRemoveType::RemBars, TRemoveType::RemLetters});
        }
        done(1);
    });
    connect(DelAllBut, &QPushButton::clicked, this, [this] {
        if (Grid)
            Grid->DeleteAll();
        done(1);
    });
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("La grilla ya contiene letras o bloques."), this));
    v->addWidget(new QLabel(QStringLiteral("¿Qué desea hacer?"), this));
    for (QPushButton* b : {KeepBut, DelLettersBut, DelLettersBlocksBut, DelAllBut, CancelBut})
        v->addWidget(b);
}

} // namespace qlx
