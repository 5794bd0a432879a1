// The main window's "Copiar al portapapeles" submenu: each item copies the
// active puzzle in one form (its tag), through the puzzle window.

#include "shell/Main.h"

#include "base/Exceptions.h"
#include "richtext/RTFToHTML.h"
#include "richtext/RTFUtils.h"
#include "richtext/RichEdit.h"
#include "grid/Grid.h"
#include "platform/MsgBox.h"
#include "shell/CWWin.h"
#include "shell/MainMenus.h"
#include "shell/MenuCommand.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include <functional>
#include <map>

namespace qlx {

namespace {

// Builds the clipboard submenu from one table, decides which entries the active puzzle shows, and
// carries out the chosen copy. CreateCopyMenu turns each row into an action that carries the row's
// name and tag, and Copytoclipboard1Click reads both back whenever the File menu or the submenu
// opens. CopyItemVisible holds the rules by name, fed with facts taken from the grid. The tag also
// picks the handler: 13 and 14 copy the puzzle's texts, other non-negative tags go to the puzzle
// window, and the word list has its own. The handlers look up the active window at the click and
// do nothing without one.
struct TCopyItem {
    const char* name;
    const char* caption;
    int tag; // -1: handled without a form of its own
};

// Items of tag -1 that have a command: the others are not offered.
bool HasOwnCommand(const QString& name)
{
    // CodeSolTxtMen, the other row with tag -1, fails this test, so it gets no handler and stays
    // hidden.
    return name == QLatin1String("WordList1");
}

// Every item of the submenu in its order; the items whose form cannot be
// made yet stay hidden.
const TCopyItem kCopyItems[] = {
    {"Puzzle1", "Puzzle", ExpPuzzle},
    {"Solution1", "Solución", ExpSolution},
    {"NumberedSolution1", "Solución numerada", ExpNumSolution},
    {"Clues1", "Pistas", ExpClues},
    {"FillinWords1", "Rellenar palabras", ExpFillIn},
    {"Answers1", "Respuestas", ExpAnswers},
    {"Explanations1", "Explicaciones", ExpCitations},
    {"LetterGridMen", "Grilla de código", ExpLetterGrid},
    {"LetterGridSolMen", "Código de solución", ExpLetterGridSol},
    {"LetterGridMenVert", "Grilla de código vertical", ExpLetterGridVert},
    {"LetterGridSolMenVert", "Solución de código vertical", ExpLetterGridSolVert},
    {"KeyWordGrid1", "Grilla de palabra clave", ExpKeyWordGrid},
    {"KeyWordGridsolution1", "Solución de grilla con palabra clave", ExpKeyWordgridSol},
    {"WordList1", "Lista de palabras", -1},
    {"CodeSolTxtMen", "Texto para Solución de Código", -1},
    {"PuzDescriptionCopyMen", "Descripción", 13},
    {"SolvingInstructionsCopyMen", "Resolviendo Instrucciones", 14},
};

} // namespace

void TMain::CreateCopyMenu(QMenu* parent)
{
    CopyMenu = parent->addMenu(QStringLiteral("Copiar al portapapeles"));
    CopyMenu->setObjectName(QStringLiteral("Copytoclipboard1"));
    CopyMenu->menuAction()->setObjectName(QStringLiteral("Copytoclipboard1Item"));
    for (const TCopyItem& item : kCopyItems) {
        QAction* a = CopyMenu->addAction(QString::fromUtf8(item.caption));
        a->setObjectName(QLatin1String(item.name));
        a->setData(item.tag);
        const int tag = item.tag;
        // Tested before the general case, since 13 and 14 are also non-negative and would
        // otherwise go to DoClipboardCopy.
        if (tag == 13 || tag == 14)
            connect(a, &QAction::triggered, this, [this, tag] { CopyInfoClick(tag); });
        else if (tag >= 0)
            connect(a, &QAction::triggered, this, [this, tag] { Puzzle1Click(tag); });
        else if (HasOwnCommand(QLatin1String(item.name)))
            connect(a, &QAction::triggered, this, &TMain::WordList1Click);
    }
    connect(CopyMenu, &QMenu::aboutToShow, this, &TMain::Copytoclipboard1Click);
    // The submenu's own state follows the active puzzle when its menu opens.
    connect(parent, &QMenu::aboutToShow, this, &TMain::Copytoclipboard1Click);
    // Sets the starting state, before a menu has opened: without a puzzle the submenu is disabled
    // and its items are hidden.
    Copytoclipboard1Click();
}

// The macro command CopyItem calls this too before it looks for a visible item, so what is hidden
// here cannot be copied by a macro either.
void TMain::Copytoclipboard1Click()
{
    if (!CopyMenu)
        return;
    TCWWin* w = ActiveCWWin();
    const TGrid* g = w ? w->TheGrid : nullptr;
    // A non-null grid implies a window, so the order of the test guards the read of FillerState. A
    // running fill greys the whole submenu but leaves the items' visibility to the loop below.
    CopyMenu->menuAction()->setEnabled(g && w->FillerState == TFillState::NoFill);
    TCopyMenuGrid kind;
    if (g) {
        kind.Sudoku = g->IsSudoku();
        kind.WordSearch = g->IsWordSearch();
        kind.ByLetter = g->IsCoded();
        kind.HasClues = g->HasClues();
        kind.HasCitations = g->HasCitations() && g->HasClueLists();
        kind.ClueSquares = g->HasClueSquares();
        kind.KeyWords = int(g->KeyWords.size());
        kind.HasDescription = !g->Texts().DescriptText.isEmpty();
        kind.HasInstructions = !g->Texts().Instructions.isEmpty();
    }
    for (QAction* a : CopyMenu->actions()) {
        const int tag = a->data().toInt();
        bool visible = g && CopyItemVisible(a->objectName(), kind);
        // A form the puzzle window cannot make yet is not offered.
        if ((tag < 0 && !HasOwnCommand(a->objectName()))
            || (tag >= 0 && tag <= ExpKeyWordgridSol && !TCWWin::ClipboardCopyBuilt(tag)))
            visible = false;
        a->setVisible(visible);
    }
}

// Works from the name and the grid's facts alone. A sudoku with one key word, for example, keeps
// Puzzle1, Solution1 and the KeyWordGrid items, but loses NumberedSolution1, FillinWords1 and
// WordList1.
bool CopyItemVisible(const QString& item, const TCopyMenuGrid& g)
{
    const bool plain = !g.Sudoku && !g.WordSearch;
    const bool keyWordGrid = !g.WordSearch && g.KeyWords == 1;
    // The map is built on the first call and kept, so its rules take the grid's facts as an
    // argument; a captured g would tie them to the first caller's.
    static const std::map<QString, std::function<bool(const TCopyMenuGrid&)>> rules = {
        {QStringLiteral("Puzzle1"),
         [](const TCopyMenuGrid&) {
             return true;
         }},
        {QStringLiteral("Solution1"),
         [](const TCopyMenuGrid&) {
             return true;
         }},
        {QStringLiteral("Clues1"),
         [](const TCopyMenuGrid& k) {
             return k.HasClues;
         }},
        {QStringLiteral("Answers1"),
         [](const TCopyMenuGrid& k) {
             return k.HasClues && !k.ClueSquares;
         }},
        {QStringLiteral("Explanations1"),
         [](const TCopyMenuGrid& k) {
             return k.HasCitations;
         }},
        {QStringLiteral("WordList1"),
         [](const TCopyMenuGrid& k) {
             return !k.Sudoku;
         }},
        {QStringLiteral("PuzDescriptionCopyMen"),
         [](const TCopyMenuGrid& k) {
             return k.HasDescription;
         }},
        {QStringLiteral("SolvingInstructionsCopyMen"),
         [](const TCopyMenuGrid& k) {
             return k.HasInstructions;
         }},
    };
    if (item == QStringLiteral("NumberedSolution1"))
        return plain && !g.ClueSquares;
    if (item == QStringLiteral("FillinWords1"))
        return plain;
    // One prefix covers the four LetterGrid rows of the table. CodeSolTxtMen can pass here for a
    // coded grid and is still hidden by the caller, because it has no command.
    if (item.startsWith(QStringLiteral("LetterGrid")) || item == QStringLiteral("CodeSolTxtMen"))
        return g.ByLetter;
    if (item.startsWith(QStringLiteral("KeyWordGrid")))
        return keyWordGrid;
    const auto it = rules.find(item);
    // A name without a rule is hidden, so a new table row needs a rule here to show up.
    return it != rules.end() && it->second(g);
}

void TMain::Puzzle1Click(int tag)
{
    TCWWin* w = ActiveCWWin();
    if (!w)
        return;
    RunMenuCommand(QStringLiteral("Error"), [w, tag] { w->DoClipboardCopy(tag); });
}

void TMain::WordList1Click()
{
    TCWWin* w = ActiveCWWin();
    if (!w)
        return;
    QGuiApplication::clipboard()->setText(w->TheGrid->GetWordListString(false));
}

void TMain::CopyInfoClick(int tag)
{
    TCWWin* w = ActiveCWWin();
    if (!w)
        return;
    const TGrid& g = *w->TheGrid;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The description is copied as it stands, with neither tags stripped nor entities unescaped,
    // unlike the instructions below.
    if (tag == 13) {
        clipboard->setText(g.Texts().DescriptText);
        return;
    }
    const QString& s = g.Texts().Instructions;
    // A "<" is taken as the sign of markup, and the text then goes out as RTF with a plain version
    // beside it. Tags are stripped before unescaping, so that a bracket produced by unescaping is
    // not mistaken for a tag.
    if (s.contains(u'<'))
        CopyRTFToClipboard(MarkupToRTFDocument(s).toLatin1(), HTMLUnescapeBasic(StripMarkupTags(s)));
    else
        clipboard->setText(HTMLUnescapeBasic(s));
}

} // namespace qlx
