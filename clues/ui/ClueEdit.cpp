/*
 * Edits the clues of a grid in one dialog. SetGrid finds the word at the grid's cursor,
 * RecomputeAnswer derives its answer, and SetClue loads the clue into the widgets and ends in
 * Finish, which resets the modified marks. SaveClue writes the widgets back only when a mark or a
 * start value differs. Moves, tab changes, the link dialog and OK check the format and save before
 * they leave a clue. A refusal is thrown as EAbort and ends quietly in Guarded. Changing and
 * DoingNew hold handlers back while code fills the widgets.
 */
#include "clues/ui/ClueEdit.h"
#include "base/GeneralProcs.h"
#include "base/ui/Controls.h"
#include "base/ui/HelpTopics.h"
#include "base/ui/ModalDialogs.h"
#include "base/ui/WindowProcs.h"
#include "clues/ui/CharMapDi.h"
#include "clues/ui/ClueAssist.h"

#include "base/ui/WindowProcs.h"
#include "base/CodePages.h"
#include "base/Exceptions.h"
#include "base/Language.h"
#include "base/LetterMaps.h"
#include "base/WordFormats.h"
#include "grid/ClueRichEdit.h"
#include "clues/ClueTags.h"
#include "grid/LinkWords.h"
#include "clues/ui/LinkWordsDi.h"
#include "clues/ui/QXRichEdit.h"
#include "clues/ui/TagForm.h"
#include "grid/Grid.h"
#include "platform/Canvas.h"
#include "platform/MsgBox.h"
#include "clues/ui/DictAnswerDi.h"
#include "wordlists/DictLookup.h"
#include "wordlists/WordListLetterMaps.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMimeData>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qlx {

namespace {

// Not owned here. The editor's destructor clears it, so ClueEditor gives null once the registered
// editor is gone.
TEditDi* g_editor = nullptr;

const QString kErrorCaption = QStringLiteral("Error");

// Reports the first break in at and leaves at untouched when there is none: "ab", a newline and
// "cd" give 2. The two Unicode separators count as well, because a QTextDocument uses them for its
// own breaks.
bool HasLineBreak(const QString& text, int& at)
{
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator) {
            at = i;
            return true;
        }
    }
    return false;
}

} // namespace

void TEditDi::ReloadCitationDefaults()
{
    // Clearing an editable combo box also empties its text, so the citation being typed is kept
    // here and put back at the end.
    const QString text = CiteText->currentText();
    CiteText->clear();
    CiteText->addItems(m_host->ClueDropDefaults());
    CiteText->model()->sort(0);
    CiteText->setEditText(text);
}

TEditDi* ClueEditor()
{
    return g_editor;
}

void SetClueEditor(TEditDi* editor)
{
    g_editor = editor;
}

TEditDi::TEditDi(QWidget* parent, IClueEditHost* host)
    : QDialog(parent)
    , m_host(host ? host : &m_noHost)
{
    setObjectName(QStringLiteral("EditDi"));
    setWindowTitle(QStringLiteral("Editar Pista"));
    SetHelpContext(this, 28);
    BuildWindow();
}

// The assistant is deleted by hand because, as a child widget, it would otherwise go only in the
// QWidget destructor, after m_noHost and the other members are gone.
TEditDi::~TEditDi()
{
    // The assistant reads the host's settings while it goes.
    delete m_oneClue.data();
    // Another editor may have been registered since; its entry stays.
    if (g_editor == this)
        g_editor = nullptr;
}

// Makes one action that carries the key and, when a button is asked for, lets the button share it,
// so that disabling the action stops both. The handler runs inside Guarded. With a null button the
// command has only its key and the menus it is added to.
QAction* TEditDi::AddCommand(QToolButton** button, const QString& name, const QString& hint, const QKeySequence& key,
                             void (TEditDi::*handler)())
{
    auto* action = new QAction(hint, this);
    action->setObjectName(name);
    if (!key.isEmpty())
        action->setShortcut(key);
    // The key works wherever the focus is within this window, not just in one box.
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    connect(action, &QAction::triggered, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
    if (button) {
        // Made without a parent: the caller adds the button to a layout, which gives it one.
        auto* b = new QToolButton;
        b->setObjectName(name);
        b->setDefaultAction(action);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        *button = b;
    }
    return action;
}

void TEditDi::BuildWindow()
{
    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    auto addButton = [&](const QString& name, const QString& text, const QString& hint, const QKeySequence& key,
                         void (TEditDi::*handler)()) {
        QToolButton* b = nullptr;
        QAction* a = AddCommand(&b, name, hint, key, handler);
        a->setText(text);
        b->setObjectName(name);
        bar->addWidget(b);
        return b;
    };
    addButton(QStringLiteral("PreviousBut"), QStringLiteral("◀"), QStringLiteral("Pista anterior (Ctrl+P)"),
              QKeySequence(Qt::CTRL | Qt::Key_P), &TEditDi::PreviousClue);
    addButton(QStringLiteral("NextBut"), QStringLiteral("▶"), QStringLiteral("Siguiente pista (Ctrl+N)"),
              QKeySequence(Qt::CTRL | Qt::Key_N), &TEditDi::NextClue);
    // These two give the moves a second key and need no button.
    AddCommand(nullptr, QStringLiteral("Void2"), QStringLiteral("Pista anterior"),
               QKeySequence(Qt::ALT | Qt::Key_Comma), &TEditDi::PreviousClue);
    AddCommand(nullptr, QStringLiteral("Void1"), QStringLiteral("Siguiente Pista"),
               QKeySequence(Qt::ALT | Qt::Key_Period), &TEditDi::NextClue);
    addButton(QStringLiteral("DelBut"), QStringLiteral("✕"), QStringLiteral("Eliminar pista (Ctrl+Del)"),
              QKeySequence(Qt::CTRL | Qt::Key_Delete), &TEditDi::DelButClick);
    bar->addSpacing(8);
    // The number is the case that ToggleFormat switches on: 0 bold, 1 italic, 2 underline, 3
    // superscript, 4 subscript. The buttons refuse the focus, so a click leaves it in the clue
    // text.
    auto formatButton = [&](const QString& name, const QString& text, const QString& hint, int which) {
        auto* b = new QToolButton;
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, which] { ToggleFormat(which); });
        bar->addWidget(b);
        return b;
    };
    formatButton(QStringLiteral("BoldBut"), QStringLiteral("N"), QStringLiteral("Negrita (Ctrl+B)"), 0)
        ->setStyleSheet(QStringLiteral("font-weight: bold"));
    formatButton(QStringLiteral("ItalicBut"), QStringLiteral("K"), QStringLiteral("Cursiva (Ctrl+I)"), 1)
        ->setStyleSheet(QStringLiteral("font-style: italic"));
    formatButton(QStringLiteral("ULBut"), QStringLiteral("S"), QStringLiteral("Subrayar (Ctrl+U)"), 2)
        ->setStyleSheet(QStringLiteral("text-decoration: underline"));
    formatButton(QStringLiteral("SuperScriptbut"), QStringLiteral("x²"), QStringLiteral("Superíndice"), 3);
    formatButton(QStringLiteral("SubScriptBUt"), QStringLiteral("x₂"), QStringLiteral("Subíndice"), 4);
    bar->addSpacing(8);
    addButton(QStringLiteral("LinksBut"), QStringLiteral("∞"), QStringLiteral("Vincular pistas (Ctrl+K)"),
              QKeySequence(Qt::CTRL | Qt::Key_K), &TEditDi::EditLinks);
    AnagBut = addButton(QStringLiteral("AnagBut"), QStringLiteral("A↻"), QStringLiteral("Encontrar anagramas (Ctrl+A)"),
                        QKeySequence(Qt::ALT | Qt::Key_A), &TEditDi::AnagClick);
    PatternBut = addButton(QStringLiteral("PatternBut"), QStringLiteral("A?"),
                           QStringLiteral("Encontrar patrón coincidente de palabra (Ctrl+F)"),
                           QKeySequence(Qt::CTRL | Qt::Key_F), &TEditDi::FindWords);
    AssistBut = addButton(QStringLiteral("AssistBut"), QStringLiteral("AI"),
                          QStringLiteral("Generador de pistas AI (Ctrl+G)"), QKeySequence(Qt::CTRL | Qt::Key_G),
                          &TEditDi::GenerateClues);
    VtlBut = addButton(QStringLiteral("VtlBut"), QStringLiteral("V"), QStringLiteral("Mostrar Vantrel (Ctrl+W)"),
                       QKeySequence(Qt::CTRL | Qt::Key_W), &TEditDi::VtlButClick);
    auto* options = new QToolButton;
    options->setObjectName(QStringLiteral("OptionsBut"));
    SetSymbolGlyph(options, QStringLiteral("options"));
    options->setToolTip(QStringLiteral("Opciones"));
    options->setAutoRaise(true);
    options->setPopupMode(QToolButton::InstantPopup);
    auto* optionsMenu = new QMenu(options);
    m_showCount = optionsMenu->addAction(QStringLiteral("Mostrar conteo de caracteres"));
    m_showCount->setObjectName(QStringLiteral("ShowCharCountMen"));
    m_showCount->setCheckable(true);
    connect(m_showCount, &QAction::triggered, this, [this] { ShowCharCountMenClick(); });
    optionsMenu->addAction(AddCommand(nullptr, QStringLiteral("InsertCharacter1"),
                                      QStringLiteral("Insertar carácter..."), QKeySequence(Qt::CTRL | Qt::Key_S),
                                      &TEditDi::InsertCharacter1Click));
    // Not in the options menu: it is reached by its key and through ClueTextMenu, which adds this
    // same action.
    m_charMapAct = AddCommand(nullptr, QStringLiteral("Charactermap1"), QStringLiteral("Mapa De Caracteres..."),
                              QKeySequence(Qt::CTRL | Qt::Key_M), &TEditDi::Charactermap1Click);
    QAction* generate = optionsMenu->addAction(QStringLiteral("Generar pistas..."));
    generate->setObjectName(QStringLiteral("Generateclues1"));
    connect(generate, &QAction::triggered, this, [this] { Guarded([this] { GenerateClues(); }); });
    options->setMenu(optionsMenu);
    bar->addWidget(options);
    bar->addStretch();

    // Symbols typed by shortcut (the ANSI codes of the Western code page).
    const struct {
        const char* name;
        ushort code;
        QKeySequence key;
        const char* caption;
    } symbols[] = {
        {"Emdash1", 0x97, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Minus), "Raya"},
        {"Endash1", 0x96, QKeySequence(Qt::CTRL | Qt::Key_Minus), "Guion medio"},
        {"Ellipsis1", 0x85, QKeySequence(Qt::CTRL | Qt::Key_Period), "Puntos suspensivos"},
        {"Leftquote1", 0x91, QKeySequence(Qt::CTRL | Qt::Key_QuoteLeft), "Comillas simples de apertura"},
        {"Rightquote1", 0x92, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_QuoteLeft), "Comillas simples de cierre"},
        {"Doubleleftquote1", 0x93, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), "Comillas dobles de apertura"},
        {"Doublerightquote1", 0x94, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), "Comillas dobles de cierre"},
    };
    for (const auto& s : symbols) {
        // The menu shows the symbol after its name.
        auto* a = new QAction(
            QString::fromUtf8(s.caption) + QStringLiteral("  ") + CharsetCharToWide(uint8_t(s.code), 0), this);
        // Kept so that ClueTextMenu can offer the same actions in its symbol submenu.
        m_symbolActs.push_back(a);
        a->setObjectName(QString::fromLatin1(s.name));
        a->setShortcut(s.key);
        // Copied because the handler outlives the local table that s refers to.
        const ushort code = s.code;
        connect(a, &QAction::triggered, this, [this, code] { InsertChar(code); });
        addAction(a);
    }

    DirTabs = new QTabBar;
    ShowWholeTitles(DirTabs);
    DirTabs->setObjectName(QStringLiteral("DirTabs"));
    connect(DirTabs, &QTabBar::currentChanged, this, [this](int index) { Guarded([&] { ChangeTab(index); }); });

    TheLight = new QLineEdit;
    TheLight->setObjectName(QStringLiteral("TheLight"));
    TheLight->setAlignment(Qt::AlignCenter);
    TheLight->setFrame(false);
    FormatText = new QLineEdit;
    FormatText->setObjectName(QStringLiteral("FormatText"));
    FormatText->setMaximumWidth(120);
    FormatText->installEventFilter(this);
    // textEdited reports typing only, not setText, so loading a clue does not run the handler.
    connect(TheLight, &QLineEdit::textEdited, this, [this] { TheLightChange(); });
    TheLight->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TheLight, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowCapsMenu(TheLight, at); });
    connect(FormatText, &QLineEdit::textEdited, this, [this] { ChangeFormat(); });

    ClueText = new TQXRichEdit;
    ClueText->setObjectName(QStringLiteral("ClueText"));
    // The clue has to stay on one line; eventFilter turns Enter into OK, and SaveClue refuses line
    // breaks that come in by other ways.
    ClueText->WantReturns = false;
    ClueText->setAcceptRichText(false);
    ClueText->setMinimumHeight(60);
    ClueText->installEventFilter(this);
    connect(ClueText, &QTextEdit::textChanged, this, [this] { UpdateCharCount(); });
    // The clue text's own shortcut menu (mouse and Menu key alike), not the
    // toolkit's editing menu, whose undo item would name a key that here
    // capitalises a word.
    ClueText->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ClueText, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        Guarded([&] {
            // Built anew at each opening, because its entries depend on the selection, the
            // clipboard and the host at that moment. The pointer frees it once exec returns.
            std::unique_ptr<QMenu> menu = ClueTextMenu();
            menu->exec(ClueText->viewport()->mapToGlobal(at));
        });
    });

    CiteText = new QComboBox;
    CiteText->setObjectName(QStringLiteral("CiteText"));
    CiteText->setEditable(true);
    // Enter must not add the text to the list; SaveClue adds a new citation itself, if the host
    // allows it.
    CiteText->setInsertPolicy(QComboBox::NoInsert);
    CiteText->addItems(m_host->ClueDropDefaults());
    CiteText->model()->sort(0);
    CiteText->setCurrentIndex(-1);
    CiteText->lineEdit()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(CiteText->lineEdit(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        std::unique_ptr<QMenu> menu(CiteText->lineEdit()->createStandardContextMenu());
        menu->addSeparator();
        QAction* revert = menu->addAction(QStringLiteral("Poner desplegable a valores por defecto"));
        revert->setObjectName(QStringLiteral("Reverttodefaults1"));
        QAction* set = menu->addAction(QStringLiteral("Marcar lista desplegable como lista por defecto"));
        set->setObjectName(QStringLiteral("Set1"));
        QAction* chosen = menu->exec(CiteText->lineEdit()->mapToGlobal(at));
        // exec returns null when the menu is dismissed, and then neither branch runs. Storing the
        // list trims its entries and drops the blank ones.
        if (chosen == set) {
            QStringList items;
            for (int i = 0; i < CiteText->count(); ++i)
                if (!CiteText->itemText(i).trimmed().isEmpty())
                    items << CiteText->itemText(i).trimmed();
            m_host->SetClueDropDefaults(items);
        } else if (chosen == revert) {
            ReloadCitationDefaults();
        }
    });

    NumberEdit = new QLineEdit;
    NumberEdit->setObjectName(QStringLiteral("NumberEdit"));
    NumberEdit->setMaximumWidth(90);
    connect(NumberEdit, &QLineEdit::textEdited, this, [this] { TheLightChange(); });
    NumberEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(NumberEdit, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowCapsMenu(NumberEdit, at); });
    NumberLabel = new QLabel(QStringLiteral("Número:"));
    NumberLabel->setBuddy(NumberEdit);
    CharCount = new QLabel;
    CharCount->setObjectName(QStringLiteral("CharCount"));

    TagButton = new QToolButton;
    TagButton->setObjectName(QStringLiteral("TagButton"));
    TagButton->setText(QStringLiteral("Etiquetas"));
    TagButton->setToolTip(QStringLiteral("Agregar o editar etiquetas"));
    TagButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_tagPopup = new QMenu(TagButton);
    m_tagPopup->setObjectName(QStringLiteral("TagPopup"));
    TagButton->setMenu(m_tagPopup);
    connect(TagButton, &QToolButton::clicked, this, [this] { TagButtonClick(); });
    connect(m_tagPopup, &QMenu::aboutToShow, this, [this] {
        // Filled at each opening, since the theme mark, the clue's tags and the host's list of
        // used tags change in between. Clearing deletes the actions the menu owns.
        m_tagPopup->clear();
        QAction* add = m_tagPopup->addAction(QStringLiteral("Agregar etiqueta..."));
        add->setObjectName(QStringLiteral("AddTagMen"));
        connect(add, &QAction::triggered, this, [this] { TagButtonClick(); });
        QAction* theme = m_tagPopup->addAction(QStringLiteral("Entrada de tema"));
        theme->setObjectName(QStringLiteral("ThemeMen"));
        theme->setCheckable(true);
        theme->setChecked(CurTheme);
        connect(theme, &QAction::triggered, this, [this] { ThemeMenClick(); });
        const QStringList used = m_host->UsedTags();
        if (!used.isEmpty())
            m_tagPopup->addSeparator();
        for (const QString& tag : used) {
            QAction* a = m_tagPopup->addAction(tag);
            a->setCheckable(true);
            a->setChecked(CurTags.contains(tag));
            // The tag is captured by value, as the list it comes from ends with this function.
            connect(a, &QAction::triggered, this, [this, tag] { ToggleTag(tag); });
        }
    });
    TagList = new QLabel;
    TagList->setObjectName(QStringLiteral("TagList"));

    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("OkBut"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"));
    cancel->setObjectName(QStringLiteral("CancelBut"));
    connect(ok, &QPushButton::clicked, this, [this] { OkButClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Respuesta:")), 0, 0);
    grid->addWidget(TheLight, 0, 1);
    auto* formatLabel = new QLabel(QStringLiteral("Formato:"));
    formatLabel->setBuddy(FormatText);
    grid->addWidget(formatLabel, 0, 2);
    grid->addWidget(FormatText, 0, 3);
    auto* clueLabel = new QLabel(QStringLiteral("Pista:"));
    clueLabel->setBuddy(ClueText);
    grid->addWidget(clueLabel, 1, 0, Qt::AlignTop);
    grid->addWidget(ClueText, 1, 1, 1, 3);
    auto* citeLabel = new QLabel(QStringLiteral("Cita:"));
    citeLabel->setBuddy(CiteText);
    grid->addWidget(citeLabel, 2, 0);
    grid->addWidget(CiteText, 2, 1, 1, 3);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(NumberLabel);
    bottom->addWidget(NumberEdit);
    bottom->addWidget(CharCount);
    bottom->addStretch();
    bottom->addWidget(TagButton);
    bottom->addWidget(TagList, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(DirTabs);
    layout->addLayout(grid);
    layout->addLayout(bottom);
    layout->addLayout(buttons);
    BuildLookups(bar, layout);
    resize(560, 480);

    const bool count = m_host->ShowCharCount();
    m_showCount->setChecked(count);
    CharCount->setVisible(count);
    VtlBut->setVisible(m_host->DictLoaded());
    // Runs after the resize, so that a size kept from an earlier use wins over the default.
    // hideEvent saves under the same name.
    GetSize(this, QStringLiteral("ClueEditor"));
}

// Runs a command called from a Qt signal or event, where an exception must not escape into the
// event loop. EAbort ends without a word, a SimpleMessageException shows its message, and other
// exceptions still pass through.
void TEditDi::Guarded(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const EAbort&) {
        // A refusal already told the user why.
    } catch (const SimpleMessageException& e) {
        MsgBox(e.Message(), kErrorCaption, MB_ICONERROR);
    }
}

void TEditDi::HideDictionaryCommands()
{
    // Remembered, because showEvent sets the button's visibility again each time and ShowCapsMenu
    // also asks for it.
    m_vtlHidden = true;
    VtlBut->setVisible(false);
}

QString TEditDi::DirectionWord(bool across) const
{
    const TLanguageSettings& lang = LanguageSettings();
    if (across)
        return lang.AcrossSingular.isEmpty() ? QStringLiteral("Horizontal") : lang.AcrossSingular;
    return lang.DownSingular.isEmpty() ? QStringLiteral("Vertical") : lang.DownSingular;
}

// The window opens only when SetGrid has loaded a clue; after a refusal the function returns
// without showing it.
void TEditDi::EditGrid(TGrid& grid)
{
    try {
        SetGrid(&grid);
    } catch (const EAbort&) {
        return;
    } catch (const SimpleMessageException& e) {
        // A damaged chain of linked clues.
        MsgBox(e.Message(), kErrorCaption, MB_ICONERROR);
        return;
    }
    ExecModal(*this);
}

// Chooses the word to edit from the grid's cursor and loads its clue. Throws EAbort when the
// cursor is not on a letter square, when neither direction holds a complete word, or when no clue
// starts at the word's first square.
void TEditDi::SetGrid(TGrid* grid)
{
    FGrid = grid;
    Changing = true;
    // Clears Changing on each way out, the throws included. If it stayed set, typing in the answer
    // and format boxes and changing tabs would have no effect.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{Changing};

    TSquare* cur = grid->CurSq();
    if (!cur->IsLet()) {
        MsgBox(QStringLiteral("Para editar una pista ponga el cursor en la palabra") + QLatin1Char('\n')
                   + QStringLiteral("cuya pista desea editar e inténtelo nuevamente."),
               kErrorCaption, MB_ICONERROR);
        throw EAbort();
    }

    TFont answerFont = grid->Look().Font;
    answerFont.SetSize(10);
    QFont lightFont = answerFont.Font();
    lightFont.setPointSize(10);
    TheLight->setFont(lightFont);

    const QPoint pos = grid->CursorPos();
    // Kept so that hideEvent can put the cursor back, as loading a clue moves it to the start of
    // the word.
    OrigGridPos = pos;
    // A word is complete when it has at least MinWdLen squares, and never fewer than one, and none
    // of them is blank.
    auto complete = [&](bool across) {
        const std::vector<TSquare*> squares = grid->GetWordSquares(pos, across, false);
        if (int(squares.size()) < std::max(grid->Fill().MinWdLen, 1))
            return false;
        for (const TSquare* sq : squares)
            if (sq->IsBlank())
                return false;
        return true;
    };
    // The cursor's own direction is tried first. If its across word still has a blank and the down
    // word is full, the down clue is edited; the message comes only when both fail.
    bool across = grid->CurDirec();
    if (!complete(across)) {
        across = !across;
        if (!complete(across)) {
            MsgBox(QStringLiteral("Sólo puede editar pistas para palabras completas"), kErrorCaption, MB_ICONERROR);
            throw EAbort();
        }
    }
    TSquare* start = grid->SqAt(grid->GetWordStart(pos, across));
    if (!start->HasClueStartDirec(across))
        throw EAbort();
    // The position is the index of the word's first square, where the clue is kept, not the square
    // the cursor was on.
    GridSqPos = start->GridIndex();
    Across = across;
    // The direction in which MoveTo starts when the host walks the clues by direction.
    WantDirec = across;
    RecomputeAnswer();
    SetClue(true, false);
    ClueText->setFocus();
}

// Must run after each change of GridSqPos or Across and before SetClue, which builds the answer
// and the default format from UnformatWord. IsComplexSlot is set where the two readings of the
// slot differ, and FormatTextExit then skips its check.
void TEditDi::RecomputeAnswer()
{
    const QPoint p = FGrid->Square(GridSqPos)->Pos();
    UnformatWord = FGrid->GetRebusWordFrom(p, Across, true);
    IsComplexSlot = FGrid->GetWordFromW(p, Across, true) != UnformatWord;
}

// The answer as the box shows it when the clue stores no solution of its own: HOLA goes in as
// "hola" and the single letter A stays "A", then the format is applied. SaveClue compares the box
// with this result to decide whether a solution needs storing.
QString TEditDi::DefaultRendering(const QString& format) const
{
    QString answer = UserLowerCase(UnformatWord);
    if (answer.size() == 1)
        answer = UserUpperCase(answer);
    QString result;
    ApplyWordFormat(answer, format, false, result);
    return result;
}

bool TEditDi::LightMatches(const QString& text) const
{
    // Without a grid there is nothing to compare with, so the text passes.
    return !FGrid || SameWordLoose(text, UnformatWord);
}

void TEditDi::SetLightColor(bool matches)
{
    QPalette pal = TheLight->palette();
    // The normal colour comes from the window's palette, because the box's own may still be red
    // from the last answer.
    pal.setColor(QPalette::Text, matches ? palette().color(QPalette::WindowText) : QColor(Qt::red));
    TheLight->setPalette(pal);
    NumberEdit->setPalette(pal);
}

// Tells whether the clue at a square can be opened by itself: a clue starts there in this
// direction, the word is long enough and has no blank, and the clue is not a later member of a
// chain, which is edited at the head. RebuildTabs and MoveTo rely on it.
bool TEditDi::Editable(const TSquare* sq, bool across) const
{
    if (!sq->IsLet() || !sq->HasClueStartDirec(across))
        return false;
    const std::vector<TSquare*> squares = FGrid->GetWordSquares(sq->Pos(), across, false);
    if (int(squares.size()) < std::max(FGrid->Fill().MinWdLen, 1))
        return false;
    for (const TSquare* s : squares)
        if (s->IsBlank())
            return false;
    const TClue* clue = sq->Clue(across);
    return !(clue && clue->IsContinuation());
}

// Loads the clue at GridSqPos and Across; what was typed for the clue before is lost unless
// SaveClue ran first. CheckTabs rebuilds the direction tabs, which ChangeTab leaves out because
// the bar is already right. RedoSolution asks the host's dictionary for the answer's form even
// where a clue exists.
void TEditDi::SetClue(bool CheckTabs, bool RedoSolution)
{
    Changing = true;
    DoingNew = true;
    TGrid& grid = *FGrid;
    GridSq = grid.Square(GridSqPos);
    StartTheme = CurTheme = false;
    StartTags.clear();
    CurTags.clear();
    bool clueModified = false;

    TClue* clue = GridSq->Clue(Across);
    // A continuation is edited at the head of its chain, so direction, cursor and position move
    // there, the answer is derived again and the load starts over from the head.
    if (clue && clue->IsContinuation()) {
        bool d = Across;
        QPoint head;
        try {
            FindLinkChainStart(grid, *clue->Links, d, head);
        } catch (...) {
            // Ends the load although it failed, so that DoingNew and Changing do not stay set and
            // block the tabs.
            Finish(false);
            throw;
        }
        Across = d;
        grid.SetCursorPos(head);
        GridSqPos = grid.SqAt(head)->GridIndex();
        RecomputeAnswer();
        SetClue(CheckTabs, false);
        return;
    }

    if (clue) {
        ClueToRichEdit(*clue, *ClueText, grid, nullptr, false);
        CiteText->setEditText(clue->Citation);
        FormatText->setText(clue->Format);
        StartTheme = CurTheme = clue->IsTheme;
        StartTags = CurTags = clue->Tags;
        // Only an answer that differs from the default rendering is stored, so only a stored one
        // can disagree with the grid and turn red.
        if (!clue->Solution.isEmpty()) {
            TheLight->setText(clue->Solution);
            SetLightColor(LightMatches(clue->Solution));
        } else {
            TheLight->setText(DefaultRendering(FormatText->text()));
            SetLightColor(true);
        }
    }
    // A new clue just shows what the dictionary offers. An existing clue takes it over at once,
    // but only when both form and format were found; the grid then counts as changed and the clue
    // as modified.
    if (!clue || RedoSolution) {
        QString form;
        QString format = m_host->DictWordFormat(UnformatWord, form);
        if (!format.isEmpty() && !form.isEmpty() && RedoSolution && clue) {
            clue->Solution = CleanListWord(form);
            clue->Format = format;
            grid.SetHasChanged(true);
            clueModified = true;
        }
        // Without a format from the dictionary the plain length serves: HOLA gets "4".
        if (format.isEmpty())
            format = QString::number(UnformatWord.size());
        TheLight->setText(form.isEmpty() ? DefaultRendering(format) : CleanListWord(form));
        FormatText->setText(format);
        SetLightColor(true);
    }
    if (clue)
        m_host->DictClueLoaded(TheLight->text(), RedoSolution);
    if (!clue) {
        ClueText->Clear();
        // The fonts are set again because the box may still carry the formatting of the clue shown
        // before.
        ClueText->setCurrentFont(grid.GetScreenClueFont().Font());
        ClueText->document()->setDefaultFont(grid.GetScreenClueFont().Font());
        CiteText->setEditText(QString());
    }
    if (CheckTabs)
        RebuildTabs();

    grid.SetCursorPos(GridSq->Pos());
    grid.SelectWord(Across, true);
    QTextCursor c = ClueText->textCursor();
    c.clearSelection();
    ClueText->setTextCursor(c);

    // The number of a chain's head goes first, then the clue's custom number, then the number the
    // grid works out itself.
    QString number;
    if (clue && clue->Links && clue->Links->IsHead() && !clue->Links->NumberText.isEmpty())
        number = clue->Links->NumberText;
    else if (clue && !clue->CustomNumber.isEmpty())
        number = clue->CustomNumber;
    else
        number = grid.ClueNumberStr(GridSqPos);
    NumberEdit->setText(number);
    // A number can be typed only under normal numbering, so box and label are hidden otherwise.
    const bool normal = grid.ClueSettings().ClueProps.ClueNumbering == TClueNumbering::ClNormal;
    NumberEdit->setVisible(normal);
    NumberLabel->setVisible(normal);
    setWindowTitle(QStringLiteral("Editar Pista: ") + number + QLatin1Char(' ') + DirectionWord(Across));
    Finish(clueModified);
}

// Ends a load, a failed one included, and sets the state that SaveClue compares with. Marks are
// reset after the widgets are filled, since filling the clue text marks it as modified. With
// clueModified true the text stays marked, so the next SaveClue does not skip a solution taken
// from the dictionary.
void TEditDi::Finish(bool clueModified)
{
    DoingNew = false;
    // Stands in for the message the window posts to itself after a load:
    // the clue text takes the focus once the load has settled.
    QMetaObject::invokeMethod(
        this, [this] { ClueText->setFocus(); }, Qt::QueuedConnection);
    UpdateTagDisplay();
    UpdateCharCount();
    StartCiteText = CiteText->currentText();
    ClueText->document()->setModified(clueModified);
    FormatText->setModified(false);
    TheLight->setModified(false);
    NumberEdit->setModified(false);
    // The clue database's clues of the answer, after every load.
    DatLookup->setText(TheLight->text().trimmed());
    LookupDatabase(DatLookup->text());
    Changing = false;
}

void TEditDi::RebuildTabs()
{
    // Removing and adding tabs changes the current one; without the blocker ChangeTab would be
    // called for each step.
    const QSignalBlocker block(DirTabs);
    while (DirTabs->count() > 0)
        DirTabs->removeTab(0);
    // Across stands before down whichever the clue was reached by, so a
    // tab never changes place under the user's hand; the current one is
    // chosen.
    for (const bool across : {true, false}) {
        // The tab of the clue being edited is there in any case; the other direction gets one only
        // if its clue can be edited.
        if (across != Across && !Editable(GridSq, across))
            continue;
        const int index = DirTabs->addTab(DirectionWord(across));
        // The direction is stored with the tab, since a lone tab at index 0 can be across or down.
        DirTabs->setTabData(index, across);
        if (across == Across)
            DirTabs->setCurrentIndex(index);
    }
}

void TEditDi::ChangeTab(int index)
{
    // The index is -1 when the bar has no tab. The flags keep out changes made while a clue is
    // being loaded.
    if (DoingNew || Changing || index < 0 || !FGrid)
        return;
    const bool d = DirTabs->tabData(index).toBool();
    if (d == Across)
        return;
    try {
        FormatTextExit();
    } catch (...) {
        // The bar already shows the new tab when the signal arrives. After a refused format it is
        // set back to the direction still being edited, with signals blocked so that this does not
        // come in here again.
        const QSignalBlocker block(DirTabs);
        for (int i = 0; i < DirTabs->count(); ++i)
            if (DirTabs->tabData(i).toBool() == Across)
                DirTabs->setCurrentIndex(i);
        throw;
    }
    // The save goes by the old Across, so the direction may change only after it.
    SaveClue();
    Across = d;
    RecomputeAnswer();
    SetClue(false, false);
}

// Writes the widgets into the clue and makes them the new starting state. Nothing is written when
// nothing changed. Throws EAbort when the text holds a line break, before any of the clue is
// touched, so callers must not move on or close unless it returns.
void TEditDi::SaveClue()
{
    if (!FGrid || !GridSq)
        return;
    if (!ClueText->document()->isModified() && !FormatText->isModified() && !TheLight->isModified()
        && CiteText->currentText() == StartCiteText && !NumberEdit->isModified() && CurTheme == StartTheme
        && CurTags == StartTags)
        return;
    int at = 0;
    if (HasLineBreak(ClueText->Text(), at)) {
        MsgBox(QStringLiteral("La pista no debe contener múltiples líneas"), kErrorCaption, MB_ICONERROR);
        // Puts the cursor at the break, so the user sees where the text has to be joined.
        ClueText->SetSelection(at, at);
        ClueText->setFocus();
        throw EAbort();
    }
    TGrid& grid = *FGrid;
    TClue* clue = GridSq->GetMakeClue(Across);
    RichEditToClue(*clue, *ClueText, grid, nullptr);
    clue->Format = FormatText->text();
    clue->Citation = CiteText->currentText();

    const QString light = TheLight->text().trimmed();
    const QString rendering = DefaultRendering(clue->Format);
    // A solution is kept only when the grid and the format do not already give it. For HOLA with
    // the format 4, "hola" clears it, while "Hola" is stored. A single letter is compared with its
    // capital instead, so "A" for A is cleared too.
    if ((light == rendering && light.size() != 1) || (light.size() == 1 && light == UserUpperCase(UnformatWord)))
        clue->Solution.clear();
    else
        clue->Solution = light;
    clue->GridString = grid.GetGridString(GridSq->Pos(), Across);

    if (NumberEdit->isModified()) {
        const QString number = NumberEdit->text().trimmed();
        // The head of a chain keeps its number with the links. Elsewhere a number equal to the
        // grid's own is not stored, so it follows a later renumbering: at square 7, "7" is dropped
        // and "7a" stays.
        if (clue->Links && clue->Links->IsHead()) {
            clue->Links->NumberText = number;
        } else {
            clue->CustomNumber = number;
            if (number == grid.ClueNumberStr(GridSqPos))
                clue->CustomNumber.clear();
        }
    }
    clue->IsTheme = CurTheme;
    clue->Tags = CurTags;

    // GetMakeClue may have created the clue just for this save. If no field says more than the
    // default, it is taken out of the grid again, and the pointer must not be used below. A linked
    // clue stays even when empty, because its chain depends on it.
    const bool formatIsLength = clue->Format.isEmpty() || clue->Format == QString::number(UnformatWord.size());
    if (!clue->Links && GetCluePlainText(*clue, grid).isEmpty() && clue->Citation.isEmpty() && clue->Solution.isEmpty()
        && clue->CustomNumber.isEmpty() && formatIsLength && !clue->IsTheme && clue->Tags.isEmpty())
        GridSq->SetClue(Across, nullptr);

    const QString cite = CiteText->currentText();
    // The comparison minds case, so a citation spelt differently becomes an entry of its own. The
    // text is set again afterwards, as adding and sorting can change the current entry.
    if (!cite.trimmed().isEmpty() && CiteText->findText(cite) < 0 && !m_host->NoCitationAdd()) {
        CiteText->addItem(cite);
        CiteText->model()->sort(0);
        CiteText->setEditText(cite);
    }
    grid.SetHasChanged(true);
    // Saved: a second save of the same state changes nothing.
    ClueText->document()->setModified(false);
    FormatText->setModified(false);
    TheLight->setModified(false);
    NumberEdit->setModified(false);
    StartCiteText = cite;
    StartTheme = CurTheme;
    StartTags = CurTags;
    if (grid.Host()) {
        // With ReviewOpen set the review is not told of the change; the statistics are updated
        // either way.
        if (!ReviewOpen)
            grid.Host()->ReviewChanged(grid);
        grid.Host()->UpdateStatistics(grid);
    }
}

// If the format check or the save refuses, MoveTo throws and the anagrams and the assistant stay
// with the present clue. The assistant asks for new clues only while its window shows.
// PreviousClue works in the same way.
void TEditDi::NextClue()
{
    MoveTo(true);
    m_host->ShowAnagrams(TheLight->text(), true);
    if (m_oneClue && m_oneClue->isVisible())
        m_oneClue->Generate(false);
}

void TEditDi::PreviousClue()
{
    MoveTo(false);
    m_host->ShowAnagrams(TheLight->text(), true);
    if (m_oneClue && m_oneClue->isVisible())
        m_oneClue->Generate(false);
}

void TEditDi::GenerateClues()
{
    IAssistantHost* host = m_host->Assistant();
    // The generator needs a host and an address to ask; without them the user is told and no
    // window is made.
    if (!host || AssistantAddress(*host).isEmpty()) {
        MsgBoxWnd(this, AssistantNotConfiguredText(), QStringLiteral("Generador de pistas AI"), MB_ICONWARNING);
        return;
    }
    // Made at the first use and reused until hideEvent disposes of it.
    if (!m_oneClue) {
        m_oneClue = new TOneClueAssistant(*host, this);
        m_oneClue->Edit = this;
    }
    ShowBesideModal(m_oneClue);
    m_oneClue->Generate(false);
}

TOneClueAssistant* TEditDi::OneClueAssistant() const
{
    return m_oneClue.data();
}

// Replaces the whole clue with a suggestion. The service's text is reduced to plain text first,
// and if nothing is left the old clue stays. With next set, the move to the next clue saves the
// new text on its way.
void TEditDi::AssistantUse(const QString& clue, bool next)
{
    const QString text = PlainServiceText(clue).trimmed();
    if (text.isEmpty())
        return;
    QTextCursor c(ClueText->document());
    c.select(QTextCursor::Document);
    // Read before the text is replaced, so the new clue keeps the character format in use.
    const QTextCharFormat format = ClueText->currentCharFormat();
    c.insertText(text, format);
    ClueText->document()->setModified(true);
    if (next) {
        Guarded([this] { NextClue(); });
        return;
    }
    ClueText->setFocus();
}

void TEditDi::AssistantMove(bool forward)
{
    Guarded([this, forward] { forward ? NextClue() : PreviousClue(); });
}

// Goes to the next or previous clue that can be edited. The present clue is checked and saved
// first, and either step can throw and so keep the editor where it is.
void TEditDi::MoveTo(bool forward)
{
    if (!FGrid || !GridSq)
        return;
    FormatTextExit();
    // QPoint() counts as null: after a move hideEvent no longer brings the cursor back, and it
    // stays on the clue last shown.
    OrigGridPos = QPoint();
    const bool byDirec = m_host->CluesByDirec();
    // Across comes before down at one square: Next goes from across to the
    // down tab, Previous from down to the across tab.
    if (!byDirec && DirTabs->count() == 2 && Across == forward) {
        for (int i = 0; i < DirTabs->count(); ++i)
            if (DirTabs->tabData(i).toBool() != Across) {
                // Choosing the tab sets off ChangeTab, which saves this clue and loads the other,
                // so the move is complete.
                DirTabs->setCurrentIndex(i);
                return;
            }
    }
    SaveClue();
    const int n = FGrid->xmaxymax();
    const int origPos = GridSqPos;
    const bool origWant = WantDirec;
    // Each wrap at the end of the grid turns WantDirec round, so two passes cover the squares in
    // both directions. With 225 squares the search ends after at most 452 steps, even when no clue
    // can be edited.
    for (int step = 0; step < 2 * n + 2; ++step) {
        if (forward) {
            if (++GridSqPos >= n) {
                GridSqPos = 0;
                WantDirec = !WantDirec;
            }
        } else if (--GridSqPos < 0) {
            GridSqPos = n - 1;
            WantDirec = !WantDirec;
        }
        const TSquare* sq = FGrid->Square(GridSqPos);
        if (byDirec) {
            if (Editable(sq, WantDirec)) {
                Across = WantDirec;
                RecomputeAnswer();
                SetClue(true, false);
                return;
            }
            continue;
        }
        if (!sq->HasAClueStart())
            continue;
        // At one square the order is across, then down. Going forward takes across if it starts
        // here; going back takes down if it starts here. If that clue cannot be edited, the other
        // direction is tried.
        bool d = forward ? sq->HasClueStartDirec(true) : !sq->HasClueStartDirec(false);
        if (!Editable(sq, d))
            d = !d;
        if (Editable(sq, d)) {
            Across = d;
            RecomputeAnswer();
            SetClue(true, false);
            return;
        }
    }
    // Nothing was found, so the position again matches the clue still on show.
    GridSqPos = origPos;
    WantDirec = origWant;
}

void TEditDi::TheLightChange()
{
    if (Changing)
        return;
    const QString text = TheLight->text();
    // The format follows the answer only while the letters are complete. Separators are left out
    // of the count: "de pie" has five letters like DEPIE, so its spacing becomes the format, while
    // a half-typed "de p" leaves the format alone.
    if (StripWordSeparators(text).size() == StripWordSeparators(DefaultRendering(FormatText->text())).size())
        FormatText->setText(GetWordFormat(text));
    SetLightColor(LightMatches(text));
}

void TEditDi::ChangeFormat()
{
    if (Changing)
        return;
    // Each keystroke is applied to the answer as it was when the format box got the focus, not to
    // the result of the last one, so a half-typed format cannot wear the answer down. An answer
    // with another number of letters is left alone.
    const QString stripped = StripSeparators(EditingLight);
    if (stripped.size() != UnformatWord.size())
        return;
    QString result;
    ApplyWordFormat(stripped, FormatText->text(), false, result, true);
    TheLight->setText(result.trimmed());
    // setText clears the modified mark, and without it SaveClue could take the answer for
    // unchanged.
    TheLight->setModified(true);
}

void TEditDi::FormatTextEnter()
{
    EditingLight = TheLight->text();
}

// Checks the format against the answer before the editor leaves a clue. Callers rely on the EAbort
// it throws to stop them. Complex slots and answers that do not match the grid are not checked.
void TEditDi::FormatTextExit()
{
    // An answer box emptied by a format that does not fit holds no answer of
    // the user's: the format is still checked.
    const QString light = TheLight->text();
    if (!FGrid || IsComplexSlot || (!light.trimmed().isEmpty() && !LightMatches(light)))
        return;
    const QString format = FormatText->text();
    // A format containing a letter is taken as it stands.
    for (QChar c : format)
        if (c.isLetter())
            return;
    // With the focus on Cancel the user is leaving anyway, so a wrong format neither brings the
    // focus back nor throws.
    QWidget* focus = focusWidget();
    const bool cancelActive = focus && focus->objectName() == QStringLiteral("CancelBut");
    QString result;
    const bool mismatch = ApplyWordFormat(UserLowerCase(UnformatWord), format, !cancelActive, result);
    if (mismatch && !cancelActive) {
        FormatText->setFocus();
        throw EAbort();
    }
}

// Only empties the boxes and marks them as modified; the grid changes with the next SaveClue, and
// Cancel before that keeps the clue. Theme, tags, number and format stay, so a clue that has any
// of its own is not removed by the save.
void TEditDi::DelButClick()
{
    if (!FGrid)
        return;
    ClueText->Clear();
    ClueText->setCurrentFont(FGrid->GetScreenClueFont().Font());
    CiteText->setEditText(QString());
    ClueText->document()->setModified(true);
    // Keeps the handlers of the answer box quiet while code fills it.
    Changing = true;
    TheLight->setText(DefaultRendering(FormatText->text()));
    Changing = false;
    TheLight->setModified(true);
    SetLightColor(true);
}

// Replaces the selection or inserts at the cursor. Space at the end is cut off, and text that
// lands at the very start of the clue gets a capital.
void TEditDi::InsertText(const QString& text)
{
    // A dictionary's answer may carry terminal codes (ESC, BEL...).
    QString t = CleanOutsideText(text, true);
    while (!t.isEmpty() && t.back().isSpace())
        t.chop(1);
    QTextCursor c = ClueText->textCursor();
    if (c.selectionStart() == 0)
        t = UpperFirst(t);
    c.insertText(t);
    ClueText->setTextCursor(c);
}

// Puts in the character of a single-byte code. Unlike InsertText it neither trims nor capitalises.
void TEditDi::InsertChar(ushort ansiCode)
{
    const QChar ch = CharsetCharToWide(uint8_t(ansiCode), 0);
    QTextCursor c = ClueText->textCursor();
    c.insertText(QString(ch));
    ClueText->setTextCursor(c);
}

void TEditDi::ToggleFormat(int which)
{
    const QTextCharFormat f = ClueText->SelectionFormat();
    // Holds just the one property to change, so merging it leaves the others in the selection as
    // they are.
    QTextCharFormat change;
    switch (which) {
    case 0: change.setFontWeight(f.fontWeight() >= QFont::DemiBold ? QFont::Normal : QFont::Bold); break;
    case 1: change.setFontItalic(!f.fontItalic()); break;
    case 2: change.setFontUnderline(!f.fontUnderline()); break;
    case 3:
        // Superscript and subscript share one property, so choosing one replaces the other, and
        // choosing the same one again returns to normal.
        change.setVerticalAlignment(f.verticalAlignment() == QTextCharFormat::AlignSuperScript
                                        ? QTextCharFormat::AlignNormal
                                        : QTextCharFormat::AlignSuperScript);
        break;
    default:
        change.setVerticalAlignment(f.verticalAlignment() == QTextCharFormat::AlignSubScript
                                        ? QTextCharFormat::AlignNormal
                                        : QTextCharFormat::AlignSubScript);
        break;
    }
    ClueText->mergeCurrentCharFormat(change);
    ClueText->setFocus();
}

void TEditDi::EditLinks()
{
    if (!FGrid || !GridSq)
        return;
    if (FGrid->ClueSettings().ClueProps.ClueNumbering == TClueNumbering::ClByPosition) {
        MsgBox(QStringLiteral("No puede vincular pistas donde estén numeradas por posición"),
               QStringLiteral("Vincular Pistas"), MB_ICONERROR);
        return;
    }
    // What was typed so far stays: the dialog may reload the clue.
    FormatTextExit();
    SaveClue();
    TLinkWordsDi dialog(this);
    // Only the head of a chain hands over its slots together with the texts on show; from any
    // other clue the dialog starts without a chain.
    const bool heads = GridSq->HasClueLinkStart(Across);
    TWordSlotIds chain;
    if (heads)
        chain = GridSq->GetLinkedSlots(Across);
    dialog.SetWords(*FGrid, heads ? &chain : nullptr);
    if (heads) {
        dialog.PreviewTxt->setText(TheLight->text());
        dialog.FormatTxt->setText(FormatText->text());
        dialog.NumText->setText(NumberEdit->text());
    }
    ExecModal(dialog);
    if (dialog.HasChanged) {
        // If the clue heads no chain after the dialog, the answer is that of a single word, and
        // the dictionary is asked again for its form and format.
        const bool stillHeads = GridSq->HasClueLinkStart(Across);
        RecomputeAnswer();
        SetClue(true, !stillHeads);
    } else {
        FGrid->SelectWord(Across, true);
    }
}

void TEditDi::OkButClick()
{
    // Enter in the look-up text looks it up.
    if (DatLookup->hasFocus()) {
        GoButClick();
        return;
    }
    // accept is reached only when the check and the save have passed; a refusal leaves the window
    // open with what was typed.
    Guarded([&] {
        FormatTextExit();
        SaveClue();
        accept();
    });
}

void TEditDi::TagButtonClick()
{
    TTagForm form(this);
    form.SetTags(CurTags, CurTheme, m_host->UsedTags());
    form.move(mapToGlobal(QPoint(width(), 0)));
    if (ExecModal(form) != QDialog::Accepted)
        return;
    CurTheme = form.IsTheme();
    CurTags = form.Tags();
    // The list of known tags goes to the host at once, with the new ones added and sorted. The
    // clue's own tags and theme wait for SaveClue, so Cancel in the editor drops them but not the
    // list.
    QStringList used = form.UsedTags();
    for (const QString& t : CurTags)
        AddTagTo(used, t);
    used.sort(Qt::CaseInsensitive);
    m_host->SetUsedTags(used);
    UpdateTagDisplay();
}

void TEditDi::ThemeMenClick()
{
    CurTheme = !CurTheme;
    UpdateTagDisplay();
}

void TEditDi::ToggleTag(const QString& tag)
{
    if (CurTags.contains(tag))
        CurTags.removeAll(tag);
    else
        CurTags.append(tag);
    // Sorted, so the result does not depend on the order of the clicks.
    CurTags.sort(Qt::CaseInsensitive);
    UpdateTagDisplay();
}

void TEditDi::UpdateTagDisplay()
{
    TagList->setText(TagsToText(CurTags));
    QPalette pal = TagButton->palette();
    pal.setColor(QPalette::ButtonText,
                 CurTheme ? ToQColor(TColor(m_host->ThemeFillCol())) : palette().color(QPalette::ButtonText));
    TagButton->setPalette(pal);
}

void TEditDi::ShowCharCountMenClick()
{
    // The stored setting is turned round and the menu tick follows it. The label has to be visible
    // before the count is updated, because UpdateCharCount skips a hidden one.
    const bool on = !m_host->ShowCharCount();
    m_host->SetShowCharCount(on);
    m_showCount->setChecked(on);
    CharCount->setVisible(on);
    UpdateCharCount();
}

void TEditDi::UpdateCharCount()
{
    // isVisibleTo asks whether the label would show in an open window. The first clue is loaded
    // before the window is shown, when isVisible would be false.
    if (!CharCount->isVisibleTo(this))
        return;
    // Space at either end does not count, and an empty clue shows no number rather than 0.
    const int n = int(ClueText->Text().trimmed().size());
    CharCount->setText(n == 0 ? QString() : QString::number(n));
}

void TEditDi::ShowCapsMenu(QLineEdit* box, const QPoint& at)
{
    std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
    menu->addSeparator();
    // The two entries for several words are disabled without a space: "pan" leaves them grey, "pan
    // duro" enables them.
    const bool spaced = box->text().trimmed().contains(QLatin1Char(' '));
    const struct {
        const char* caption;
        // The number is the case that Capitalize1Click switches on; 5 is the dictionary look-up
        // added below.
        int tag;
        bool enabled;
    } items[] = {
        {"Capitalizar", 0, true},
        {"Mayúscula iniciales", 1, spaced},
        {"Mayúsculas en título", 4, spaced},
        {"Mayúsucula", 2, true},
        {"Minúsculas", 3, true},
    };
    for (const auto& item : items) {
        QAction* a = menu->addAction(QString::fromUtf8(item.caption));
        a->setEnabled(item.enabled);
        const int tag = item.tag;
        connect(a, &QAction::triggered, this, [this, box, tag] { Capitalize1Click(box, tag); });
    }
    menu->addSeparator();
    QAction* tags = menu->addAction(QStringLiteral("Etiquetas..."));
    connect(tags, &QAction::triggered, this, [this] { TagButtonClick(); });
    if (m_host->DictLoaded() && !m_vtlHidden) {
        QAction* dict = menu->addAction(QStringLiteral("Buscar en Vantrel..."));
        connect(dict, &QAction::triggered, this, [this, box] { Capitalize1Click(box, 5); });
    }
    menu->exec(box->mapToGlobal(at));
}

void TEditDi::Capitalize1Click(QLineEdit* box, int tag)
{
    QString text = box->text();
    if (tag == 5) {
        m_host->DictLookup(text, false);
        return;
    }
    // Text in capitals is lowered first, so that "HOLA" can become "Hola" instead of staying as it
    // is.
    if (text == UserUpperCase(text))
        text = UserLowerCase(text);
    switch (tag) {
    case 0: text = UpperFirst(text); break;
    case 1: {
        QStringList words = text.split(QLatin1Char(' '));
        for (QString& w : words)
            w = UpperFirst(w);
        text = words.join(QLatin1Char(' '));
        break;
    }
    case 2: text = UserUpperCase(text); break;
    case 3: text = UserLowerCase(text); break;
    default: text = TitleCase(text); break;
    }
    box->setText(text);
    // setText clears the modified mark and does not report an edit, so both the mark and, for the
    // answer, the handler are done by hand.
    box->setModified(true);
    if (box == TheLight) {
        ClueText->document()->setModified(true);
        TheLightChange();
    }
}

// Switches the case of the first letter of the word at the cursor. In "el gato" with the cursor
// after "ga", the loop steps back to position 3 and the text becomes "el Gato"; a second call
// turns it back.
void TEditDi::CapWordMenClick()
{
    QTextCursor c = ClueText->textCursor();
    const QString text = ClueText->Text();
    int start = c.position();
    while (start > 0 && !text[start - 1].isSpace() && !text[start - 1].isPunct())
        --start;
    // At the very end after a space or a mark there is no letter to change.
    if (start >= text.size())
        return;
    const QChar ch = text[start];
    const QString toggled = ch.isUpper() ? UserLowerCase(QString(ch)) : UserUpperCase(QString(ch));
    // Digits and other signs without case leave the text and its modified mark alone.
    if (toggled == QString(ch))
        return;
    const int keep = c.position();
    QTextCursor edit(ClueText->document());
    edit.setPosition(start);
    edit.setPosition(start + 1, QTextCursor::KeepAnchor);
    edit.insertText(toggled, edit.charFormat());
    c.setPosition(keep);
    ClueText->setTextCursor(c);
}

void TEditDi::PastePlainClick()
{
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData(); data && data->hasText())
        InsertText(data->text());
}

void TEditDi::Paste1Click()
{
    // Read before pasting, which moves the cursor behind the new text.
    const int at = ClueText->textCursor().selectionStart();
    ClueText->paste();
    // A clue pasted at its start begins with a capital.
    if (at == 0 && !ClueText->Text().isEmpty()) {
        const QChar first = ClueText->Text().at(0);
        const QString upper = UserUpperCase(QString(first));
        if (upper != QString(first)) {
            // The capital is put in with a second cursor and in the letter's own format; the
            // visible cursor then returns to the end of the paste.
            const int keep = ClueText->textCursor().position();
            QTextCursor edit(ClueText->document());
            edit.setPosition(0);
            edit.setPosition(1, QTextCursor::KeepAnchor);
            edit.insertText(upper, edit.charFormat());
            QTextCursor c = ClueText->textCursor();
            c.setPosition(keep);
            ClueText->setTextCursor(c);
        }
    }
}

void TEditDi::Charactermap1Click()
{
    // The desktop's character map: brought forward when it runs, else
    // started; this program's own map serves when the desktop has none.
    IDictLookupPort& port = m_host->DictPort();
    for (const char* title : {"Mapa De Caracteres", "Mapa de caracteres", "Character Map", "Caracteres"}) {
        if (const IDictLookupPort::TWindow w = port.FindWindow(QString::fromUtf8(title), true)) {
            port.RestoreWindow(w);
            return;
        }
    }
    for (const char* program : {"gucharmap", "gnome-characters", "kcharselect"})
        if (port.StartProgram(QString::fromLatin1(program), {}, QString()))
            return;
    InsertCharacter1Click();
}

// The caller owns the menu. The window is also its parent, but deleting the menu takes it off the
// parent's list, so it is not freed twice. Which entries are enabled is settled while it is built.
std::unique_ptr<QMenu> TEditDi::ClueTextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("ClueTextMenu"));
    // An item of this menu for a command the window's keys already run: the
    // key is shown after the tab, the window's item keeps the key itself.
    const auto item = [&](QMenu* into, const char* name, const QString& caption, const QKeySequence& key,
                          const std::function<void()>& run) {
        QAction* a
            = into->addAction(key.isEmpty() ? caption : caption + u'\t' + key.toString(QKeySequence::NativeText));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, run] { Guarded(run); });
        return a;
    };
    const bool hasText = !ClueText->Text().trimmed().isEmpty();
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    item(menu.get(), "PreviousClue1", QStringLiteral("Pista anterior"), QKeySequence(Qt::CTRL | Qt::Key_P),
         [this] { PreviousClue(); });
    item(menu.get(), "NextClue1", QStringLiteral("Siguiente Pista"), QKeySequence(Qt::CTRL | Qt::Key_N),
         [this] { NextClue(); });
    item(menu.get(), "DeleteClue1", QStringLiteral("Eliminar pista"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
         [this] { DelButClick(); });
    menu->addSeparator();
    // Copies the selection: with nothing selected there is nothing to copy.
    item(menu.get(), "CopyMenu", QStringLiteral("Copiar"), QKeySequence::Copy, [this] {
        ClueText->copy();
    })->setEnabled(ClueText->textCursor().hasSelection());
    item(menu.get(), "Paste1", QStringLiteral("Pegar"), QKeySequence::Paste, [this] {
        Paste1Click();
    })->setEnabled(ClueText->canPaste());
    item(menu.get(), "PastePlain", QStringLiteral("Pegar texto simple"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V),
         [this] { PastePlainClick(); })
        ->setEnabled(clip && clip->hasText());
    QMenu* symbols = menu->addMenu(QStringLiteral("Insertar símbolo"));
    symbols->setObjectName(QStringLiteral("InsertSymbolMenu"));
    // These actions belong to the window, so they survive the menu.
    for (QAction* a : m_symbolActs)
        symbols->addAction(a);
    // Found by the name BuildWindow gave it; the two must stay the same.
    menu->addAction(findChild<QAction*>(QStringLiteral("InsertCharacter1")));
    menu->addAction(m_charMapAct);
    if (hasText)
        item(menu.get(), "CapWordMen", QStringLiteral("Capitalizar Palabra"), QKeySequence(Qt::CTRL | Qt::Key_Z),
             [this] { CapWordMenClick(); });
    menu->addSeparator();
    item(menu.get(), "void3", QStringLiteral("Negrita"), QKeySequence(Qt::CTRL | Qt::Key_B),
         [this] { ToggleFormat(0); });
    item(menu.get(), "Void4", QStringLiteral("Cursiva"), QKeySequence(Qt::CTRL | Qt::Key_I),
         [this] { ToggleFormat(1); });
    item(menu.get(), "U1", QStringLiteral("Subrayar"), QKeySequence(Qt::CTRL | Qt::Key_U), [this] { ToggleFormat(2); });
    item(menu.get(), "LinkClue1", QStringLiteral("Vincular pista..."), QKeySequence(Qt::CTRL | Qt::Key_K),
         [this] { EditLinks(); });
    if (m_host->HasWordTools()) {
        item(menu.get(), "FindAnagrams1", QStringLiteral("Encontrar anagramas"), QKeySequence(Qt::ALT | Qt::Key_A),
             [this] { AnagClick(); });
        item(menu.get(), "FindWords1", QStringLiteral("Encontrar patrón coincidente de palabra"),
             QKeySequence(Qt::CTRL | Qt::Key_F), [this] { FindWords(); });
    }
    item(menu.get(), "Generateclues1", QStringLiteral("Generar pistas..."), QKeySequence(Qt::CTRL | Qt::Key_G),
         [this] { GenerateClues(); });
    if (IndBut && IndBut->isEnabled())
        item(menu.get(), "CustLookupMen", QStringLiteral("Bú&squeda Personalizada..."),
             QKeySequence(Qt::CTRL | Qt::Key_L), [this] { IndButClick(); });
    item(menu.get(), "Lookupontheweb1", QStringLiteral("Buscar en la web"), QKeySequence(Qt::CTRL | Qt::Key_H), [this] {
        URLButClick();
    })->setEnabled(URLBut && URLBut->isEnabled());
    return menu;
}

void TEditDi::VtlButClick()
{
    if (!m_host->DictLoaded())
        return;
    m_host->DictLookup(GetLookupWord(false), true);
}

void TEditDi::AnagClick()
{
    m_host->ShowAnagrams(GetLookupWord(false), false);
}

void TEditDi::InsertCharacter1Click()
{
    TCharMapDi* map = GetCharMapDi();
    TFont font;
    font.Font() = ClueText->font();
    if (FGrid)
        font.SetCharset(FGrid->Look().Font.Charset());
    map->SetNewFont(font);
    // The map can stay open longer than the editor. The guarded pointer drops a chosen character
    // once the editor is gone or hidden.
    map->InsertLet = [self = QPointer<TEditDi>(this)](QChar c) {
        if (self && self->isVisible())
            self->InsertText(QString(c));
    };
    // Clear of the editor's controls, as its other word windows.
    map->adjustSize();
    KeepClearOf(map, this);
    ShowBesideModal(map);
}

void TEditDi::FindWords()
{
    m_host->FindWords();
}

QString TEditDi::GetLookupWord(bool SelectAnswer)
{
    QString word;
    // Marked text in the box with the focus goes before the whole answer. The word is read before
    // SelectAnswer moves the focus, which would change the outcome.
    if (TheLight->hasFocus() && TheLight->hasSelectedText())
        word = TheLight->selectedText();
    else if (ClueText->hasFocus() && ClueText->textCursor().hasSelection())
        word = ClueText->textCursor().selectedText();
    else
        word = TheLight->text();
    if (SelectAnswer) {
        TheLight->setFocus();
        TheLight->selectAll();
    }
    return word;
}

bool TEditDi::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FormatText) {
        // The event still goes on to the box; this only records the answer that ChangeFormat works
        // from.
        if (event->type() == QEvent::FocusIn)
            FormatTextEnter();
    } else if (watched == CiteText->lineEdit() && event->type() == QEvent::MouseButtonDblClick) {
        Guarded([&] { CiteTextDblClick(); });
        return true;
    } else if (watched == ClueText && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The clue is one line: Enter is the window's OK.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            OkButClick();
            return true;
        }
        if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_Z) {
            // Taken here, before the text box can use Ctrl+Z for its own undo.
            CapWordMenClick();
            return true;
        }
        if (key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) && key->key() == Qt::Key_V) {
            PastePlainClick();
            return true;
        }
        if (key->matches(QKeySequence::Paste)) {
            Paste1Click();
            return true;
        }
        if (key->key() == Qt::Key_Backspace && ClueText->textCursor().position() == 0
            && !ClueText->textCursor().hasSelection())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Keys come here only when the box with the focus has not used them. The moves run in Guarded,
// because a refused format throws and must not leave an event handler.
void TEditDi::keyPressEvent(QKeyEvent* event)
{
    const bool alt = event->modifiers() & Qt::AltModifier;
    if (event->key() == Qt::Key_Forward || (alt && event->key() == Qt::Key_Right)) {
        Guarded([&] { NextClue(); });
        return;
    }
    if (event->key() == Qt::Key_Back || (alt && event->key() == Qt::Key_Left)) {
        Guarded([&] { PreviousClue(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

void TEditDi::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::ForwardButton) {
        Guarded([&] { NextClue(); });
        return;
    }
    if (event->button() == Qt::BackButton) {
        Guarded([&] { PreviousClue(); });
        return;
    }
    QDialog::mousePressEvent(event);
}

void TEditDi::showEvent(QShowEvent* event)
{
    VtlBut->setVisible(!m_vtlHidden && m_host->DictLoaded());
    const bool tools = m_host->HasWordTools();
    AnagBut->setVisible(tools);
    PatternBut->setVisible(tools);
    // The actions belong to the window, so hiding the buttons alone would leave their keys
    // working.
    for (QAction* a : {AnagBut->defaultAction(), PatternBut->defaultAction()})
        a->setEnabled(tools);
    FillDatabaseNames();
    QDialog::showEvent(event);
    // An open anagram window follows the clue being edited; queued, so the
    // window shows before the search starts.
    if (tools)
        QTimer::singleShot(0, this, [self = QPointer<TEditDi>(this)] {
            if (self && self->isVisible())
                self->m_host->ShowAnagrams(self->TheLight->text(), true);
        });
}

void TEditDi::hideEvent(QHideEvent* event)
{
    // A look-up still waiting for its program gives up.
    CancelDictLookups();
    DictAnswer->hide();
    // The editor is hidden, not destroyed, between uses: its place is kept
    // each time it goes.
    try {
        SaveSize(this, QStringLiteral("ClueEditor"));
    } catch (const std::exception&) {
        // The editor reopens where it was last saved.
    }
    m_host->DictEditorHidden();
    // The one-answer assistant goes with the editor; its request is dropped.
    if (TOneClueAssistant* assistant = m_oneClue) {
        // The pointer is cleared first, so nothing can reach the assistant through the editor
        // while it goes. deleteLater lets a call of the assistant that is still running return
        // before it is destroyed.
        m_oneClue = nullptr;
        assistant->CancelRequest();
        assistant->hide();
        assistant->deleteLater();
    }
    // Only when no move took place since the editor was opened, and only while that square still
    // lies within the grid.
    if (FGrid && !OrigGridPos.isNull() && FGrid->IsInGrid(OrigGridPos))
        FGrid->SetCursorPos(OrigGridPos);
    QDialog::hideEvent(event);
}

} // namespace qlx
