// The puzzle window's menus: their layout, the states the opening handlers
// set on fixture puzzles, the window's own commands, the shortcuts with the
// grid focused and the menu bar that follows the active window.

#include "grid/Grid.h"
#include "grid/GridServices.h"
#include "grid/History.h"
#include "grid/ui/GridControl.h"
#include "shell/CWWin.h"
#include "tests/shell/PuzzleWindowFixture.h"
#include "base/ui/FileDialogs.h"
#include "shell/Main.h"
#include "shell/StyleCheckDi.h"
#include "tests/grid/GridFakes.h"

#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLibrary>
#include <QClipboard>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// One line of a menu as the user sees it: "-" for a separator, else the
// object name, caption, shortcut and tag.
struct Row {
    QString name;
    QString caption;
    QString key;
    int tag = 0;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Row& r)
{
    return os << r.name.toStdString() << " \"" << r.caption.toStdString() << "\" [" << r.key.toStdString() << "] "
              << r.tag;
}

Row Sep()
{
    return Row{QStringLiteral("-"), QString(), QString(), 0};
}

std::vector<Row> Walk(const QMenu* menu)
{
    std::vector<Row> rows;
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator())
            rows.push_back(Sep());
        else
            rows.push_back(
                Row{a->objectName(), a->text(), a->shortcut().toString(QKeySequence::PortableText), a->data().toInt()});
    }
    return rows;
}

class TestDialogs : public IFileDialogResponder {
public:
    std::optional<TOpenDialogResult> Open(QWidget*, const TOpenDialogRequest&) override { return std::nullopt; }
    std::optional<QString> Save(QWidget*, const TSaveDialogRequest&) override { return std::nullopt; }
    std::optional<TTemplateDialogResult> Template(QWidget*, const TTemplateDialogRequest&) override
    {
        return std::nullopt;
    }
    std::optional<QString> InputBox(QWidget*, const TInputBoxRequest& r) override
    {
        asked.push_back(r);
        return answer;
    }
    std::optional<QString> answer;
    std::vector<TInputBoxRequest> asked;
};

class MenusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MsgBoxes().Clear();
        main.show();
        previous = SetFileDialogResponder(&dialogs);
    }
    void TearDown() override
    {
        SetFileDialogResponder(previous);
        MsgBoxes().Clear();
    }

    TCWWin* Open(const std::vector<QString>& rows) { return OpenPaintedWindow(main, rows); }

    static QAction* Item(TCWWin* w, const char* name)
    {
        QAction* a = w->MenuItem(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }

    // Opens a menu as the user does: its opening handler runs.
    static void Opened(TCWWin* w, const char* name) { w->RunOpeningHandler(Item(w, name)->menu()); }

    static QString Selected(const TGrid& g)
    {
        QString s;
        for (int y = 1; y <= g.ymax(); ++y) {
            for (int x = 1; x <= g.xmax(); ++x)
                s += g.GetSq(x, y)->Selected() ? QLatin1Char('x') : QLatin1Char('.');
            s += QLatin1Char('/');
        }
        return s;
    }

    TMain main;
    TestDialogs dialogs;
    IFileDialogResponder* previous = nullptr;
};

} // namespace

// ---------------------------------------------------------------- layout

TEST_F(MenusTest, MenusFollowTheTable)
{
    TCWWin* w = Open({"ABC", "D.F", "GHI"});
    const QList<QMenu*> menus = w->MenuBarMenus();
    ASSERT_EQ(menus.size(), 4);
    EXPECT_EQ(menus[0]->title(), "&Editar");
    EXPECT_EQ(menus[1]->title(), "Grilla");
    EXPECT_EQ(menus[2]->title(), "Palabras");
    EXPECT_EQ(menus[3]->title(), "Pista");

    const std::vector<Row> edit = {
        {"Undo1", "&Deshacer", "Alt+Backspace", 0},
        Sep(),
        {"CopySelectedMen", "Copiar letras seleccionadas", "", 0},
        {"EditWordSubmenu", "&Palabra actual", "", 0},
        {"DoAcMen", "Continuar palabra horizontalmente", "", 1},
        {"DoDownMen", "Continuar palabra verticalmente", "", 0},
        Sep(),
        {"Squareproperties1", "P&rop. de cuadrados", "Alt+Return", 0},
        {"ChangecaseMen", "C&ambiar min/may", "Ctrl+Y", 0},
        {"InsCharMen", "I&nsertar carácter...", "", 0},
        {"MultiLetterMen", "Insertar multi-letra (rebus)...", "Ctrl+I", 0},
        {"SelSymSqMen", "Selec. cuadrados si&métricos", "Ctrl+M", 0},
        {"SelectAllMen", "Seleccionar Todo", "", 0},
        {"RepLetmen", "S&ustituir letras...", "", 0},
        {"MoveNumbersMen", "Mover números a la derecha", "", 0},
        Sep(),
        {"Pasteimage1", "Pegar imagen...", "", 0},
        {"Insertimagefile1", "Insertar arc&hivo de imagen...", "", 0},
    };
    EXPECT_EQ(Walk(menus[0]), edit);
    const std::vector<Row> word = {
        {"Cut", "Cor&tar", "Ctrl+X", 1},
        {"Copy", "&Copiar", "Ctrl+C", 0},
        {"Paste", "Pe&gar", "Ctrl+V", 0},
        {"DeleteMenu", "E&liminar", "Shift+Del", 0},
        {"DelWMen", "El&iminar de la lista", "Ctrl+D", 0},
        {"SelWord", "&Selec. palabra", "Ctrl+L", 0},
        {"SetThemeMen", "Marcar como tema", "Ctrl+Alt+T", 0},
    };
    EXPECT_EQ(Walk(Item(w, "EditWordSubmenu")->menu()), word);
    const std::vector<Row> selectAll = {
        {"SelLettersMen", "Cuadrados de letras", "", 0},
        {"SelFilledLettersMen", "Letras rellenadas", "", 0},
        {"SelUnfilledLetMen", "Letras no rellenadas", "", 0},
        {"SelUncheckedMen", "Letras no marcadas", "", 0},
        {"SelLetVisMen", "Letras visibles en el puzzle", "", 0},
        {"SelRebusMen", "Rebus/cuadrados de múltiples letras", "", 0},
        {"SelKeyWordMen", "Cuadrados de palabras clave", "", 0},
        {"SelNonKeyWordMen", "Cuadros de palabras no clave", "", 1},
        {"SelCircledMen", "Cuadrados con círculo", "", 0},
        {"SelCornerTextMen", "Cuadros con texto en la esquina", "", 0},
        {"SelBlocksMen", "Bloques", "", 0},
        {"SelVoidsMen", "Vacíos", "", 0},
    };
    EXPECT_EQ(Walk(Item(w, "SelectAllMen")->menu()), selectAll);

    const std::vector<Row> grid = {
        {"Properties1", "Pr&opiedades...", "", 0},
        {"Font1", "&Fuente...", "", 0},
        Sep(),
        {"SymMenu", "Simetría", "", 0},
        Sep(),
        {"Viewpuzzle1", "&Ver ", "", 0},
        {"Stylechecking1", "Revisión de estilo", "", 0},
        {"LockSubMen", "Blo&quear", "", 0},
        Sep(),
        {"Gridlibrary1", "Biblioteca de grilla", "", 0},
        {"FlipMen", "Cambiar patrón", "", 0},
        {"GenPatternMen", "Generar patrón...", "", 0},
        {"FillBlocksMen", "Rellenar bloques alternos...", "", 0},
        {"FillRandLetMen", "Rellenar letras al azar", "", 0},
        Sep(),
        {"Resize1", "Cambiar el tamaño...", "", 0},
        {"BarsRoundClues", "Agregar barras alrededor de las pistas", "", 0},
        {"RemoveBlanks1", "Convertir a forma/contorno", "", 0},
        {"Deleteall1", "Eliminar todo", "", 0},
        Sep(),
        {"NewCodeMen", "Generar código nuevo", "", 0},
        {"SeqCodeMen", "Usar código secuencial", "", 0},
        {"CustomCodeMen", "Código personalizado...", "", 0},
        {"CodeHintMen", "Letras de indicio de código...", "", 0},
        {"CheckSudokuMen", "Verificar Sudo&ku", "Ctrl+K", 0},
    };
    EXPECT_EQ(Walk(menus[1]), grid);
    const std::vector<Row> sym = {
        {"NoSymMen", "Ninguno", "", 0},         {"NormSymMen", "No&rmal", "", 1},
        {"DualSymMen", "Do&ble", "", 2},        {"LeftRSymMen", "I&zq./Der", "", 3},
        {"TopBSymMen", "Arriba/aba&jo", "", 4}, {"DualMirrorSymMen", "Espejo dual", "", 5},
        {"MaxSymMen", "Máximo", "", 6},
    };
    EXPECT_EQ(Walk(Item(w, "SymMenu")->menu()), sym);
    EXPECT_TRUE(Item(w, "NormSymMen")->isChecked());
    const std::vector<Row> view = {
        {"EditViewMen", "Para editar", "Ctrl+Alt+E", 0},
        {"PuzViewMen", "Puzzle ", "Ctrl+Alt+P", 1},
        {"SolViewMen", "Solución", "Ctrl+Alt+S", 2},
        {"HideEditNumbersMen", "Ocultar números al editar", "", 0},
    };
    EXPECT_EQ(Walk(Item(w, "Viewpuzzle1")->menu()), view);
    const std::vector<Row> style = {
        {"USCheck", "Americano (palabras de &2 letras && sin marcar)", "", 1},
        {"UKCheck", "Críptico/rápido (Palabras de 2 letras && consecutivas sin marcar)", "", 2},
        {"TwoLetCheck", "Palabras de 2 letras", "", 3},
        {"CustomCheck", "Personalizar...", "", 4},
    };
    EXPECT_EQ(Walk(Item(w, "Stylechecking1")->menu()), style);
    const std::vector<Row> lock = {
        {"LockSquareMen", "Cuadrado", "", 0},           {"LockWordMen", "Palabra", "", 1},
        {"LockBlocksMen", "Bloquear cuadrados", "", 2}, {"LockGridMen", "Grilla", "", 0},
        {"LockPatternMen", "Patrón de grilla", "", 0},  {"LockBarsMen", "Barras", "", 0},
        {"UnlockMen", "Desbloquear todo", "", 0},
    };
    EXPECT_EQ(Walk(Item(w, "LockSubMen")->menu()), lock);
    const std::vector<Row> library = {
        {"UseGridLibMen", "Usar biblioteca de grilla...", "", 0},
        {"AddGridLibMen", "Agregar a biblioteca de grilla...", "", 0},
        {"AddGridPatsMen", "Agregar patrones desde archivos...", "", 0},
        {"GridLibraries1", "Gestor de Biblioteca de Grillas...", "", 0},
    };
    EXPECT_EQ(Walk(Item(w, "Gridlibrary1")->menu()), library);
    const std::vector<Row> deleteAll = {
        {"DelLettersMen", "Letras", "", 0},
        {"RemBlockMen", "Bloques", "", 0},
        {"DelBarsMen", "Barras", "", 0},
        {"DelKeyWordsMen", "Palabras clave", "", 0},
        {"NonThemeDelMen", "Palabras no temáticas", "", 0},
    };
    EXPECT_EQ(Walk(Item(w, "Deleteall1")->menu()), deleteAll);

    const std::vector<Row> words = {
        {"AutoFindMenu", "AutoBúsqueda", "Ctrl+A", 0},
        {"AutoFindAny", "AutoBúsqueda (cualquier longitud)", "Ctrl+Shift+A", 1},
        {"a2", "a", "Alt+Shift+A", 2},
        {"AutoFillMenu", "AutoRellenado", "Ctrl+F", 0},
        {"FillGridMenu", "Rellenar grilla...", "Ctrl+Shift+F", 0},
        Sep(),
        {"VocabMen", "Crear puzzle de vocabulario...", "", 0},
        {"WordSearchMen", "Crear sopa de letras...", "", 0},
        Sep(),
        {"WdStatMen", "Palabras &y estadísticas de palabras...", "Ctrl+Shift+T", 1},
        {"KeywordMen", "Palabras clave...", "", 0},
        {"HiddenMen", "Palabra oculta (cuadrados no usados)...", "", 0},
        {"CheckAccidMen", "Revisar palabras accidentales...", "", 3},
        Sep(),
        {"WordSearchClueFont", "Fuente...", "", 0},
        Sep(),
        {"FindWord1", "Encontrar Palabra...", "", 0},
        {"Anagram1", "Anagrama...", "", 0},
        {"VantrelMen", "&Vantrel...", "Ctrl+W", 0},
        Sep(),
        {"ListUsageMenu", "Cambiar uso de lista...", "", 0},
        {"GridInsightMen", "Análisis de la grilla...", "", 0},
        {"ViewEditScoreMen", "Ver/Editar palabras y puntuaciones...", "", 0},
        {"PuzWdScoreMen", "Cambiar puntajes de palabras en rompecabezas...", "", 0},
        {"WordListManager1", "Administrador de Lista de Palabras...", "", 0},
    };
    EXPECT_EQ(Walk(menus[2]), words);
    EXPECT_EQ(Item(w, "WSFontBreak")->isSeparator(), true);
    EXPECT_EQ(Item(w, "N1")->isSeparator(), true);
    EXPECT_EQ(Item(w, "N3")->isSeparator(), true);

    const std::vector<Row> clues = {
        {"EditClueMenu", "Editar pista...", "Ctrl+E", 0},
        {"ReviewCluesMenu", "E&xaminar/editar pistas...", "Ctrl+R", 0},
        {"ClueGenMenu", "Generador de Pistas...", "", 0},
        {"LinkMenu", "Vincular pistas...", "", 0},
        {"ResortMen", "Reordenar las pistas", "", 0},
        Sep(),
        {"ClueFontMenu", "Prop. de la pista...", "", 0},
        Sep(),
        {"AddDataCluesMen", "Usar pistas desde base de datos...", "", 0},
        {"AddPuzCluesMenu", "Agregar pistas de rompecabezas a BD...", "", 0},
        {"Browseclues1", "Adm. de base de datos...", "", 0},
        Sep(),
        {"ImportClueMen", "Importar pistas para el puzzle...", "", 0},
        {"DelCluesMen", "Eliminar todas las pistas", "", 0},
    };
    EXPECT_EQ(Walk(menus[3]), clues);

    const std::vector<Row> fill = {{"StopMenu", "s", "Alt+S", 0}, {"a1", "a", "Alt+P", 0}, {"u1", "u", "Ctrl+Z", 0}};
    EXPECT_EQ(Walk(w->FillMenu), fill);
}

// Items whose command is not in the program yet never show, whatever a
// menu's opening handler decides.
TEST_F(MenusTest, HiddenItemsStayHidden)
{
    const QStringList hidden = {
        "InsCharMen",  "Gridlibrary1",  "GenPatternMen",    "AutoFindMenu",  "AutoFindAny",      "a2",
        "VocabMen",    "WordSearchMen", "WdStatMen",        "KeywordMen",    "HiddenMen",        "CheckAccidMen",
        "FindWord1",   "Anagram1",      "ViewEditScoreMen", "PuzWdScoreMen", "WordListManager1", "ReviewCluesMenu",
        "ClueGenMenu", "ClueFontMenu",  "Browseclues1",
    };
    EXPECT_EQ(TCWWin::HiddenMenuItems(), hidden);
    TCWWin* w = Open({"AB#", "C.D", "#EF"});
    w->TheGrid->Numbering = TNumberingMethod::ByLetter;
    for (QMenu* m : w->MenuBarMenus()) {
        w->RunOpeningHandler(m);
        for (QMenu* sub : m->findChildren<QMenu*>())
            w->RunOpeningHandler(sub);
    }
    for (const QString& n : hidden)
        EXPECT_FALSE(w->MenuItem(n)->isVisible()) << n.toStdString();
    EXPECT_TRUE(Item(w, "Undo1")->isVisible());
    EXPECT_TRUE(Item(w, "DelCluesMen")->isVisible());
    EXPECT_TRUE(Item(w, "AddDataCluesMen")->isVisible());
}

// Removing the word at the cursor from the puzzle's default list: without
// that list open, the user is told and the word stays in the grid.
TEST_F(MenusTest, DeleteFromListWithoutTheDefaultListKeepsTheWord)
{
    TCWWin* w = Open({"SOL", "#A#", "MAR"});
    MsgBoxes().Queue(IDCANCEL);
    w->UpdateEditMenu();
    ASSERT_TRUE(Item(w, "DelWMen")->isEnabled());
    Item(w, "DelWMen")->trigger();
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text,
              QStringLiteral("La lista de palabras predeterminada actual no existe o ha sido renombrada."));
    EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Eliminar palabra"));
    EXPECT_FALSE(w->TheGrid->HasChanged());
}

// ---------------------------------------------------------------- opening handlers

namespace {

// A state to expect: 'v' visible, 'h' hidden, 'e' enabled, 'd' disabled,
// 'c' checked, 'u' unchecked; several letters may be given.
struct StateCase {
    const char* fixture;
    const char* item;
    const char* states;
};

} // namespace

TEST_F(MenusTest, OpeningHandlersSetTheStates)
{
    const StateCase cases[] = {
        // A crossword with letters, blanks, a block and one unchecked letter.
        {"crossword", "Undo1", "d"},
        {"crossword", "EditWordSubmenu", "ve"},
        {"crossword", "GridInsightMen", "ve"},
        {"crossword", "DeleteMenu", "e"},
        {"crossword", "SelWord", "e"},
        {"crossword", "ChangecaseMen", "e"},
        {"crossword", "SelectAllMen", "v"},
        {"crossword", "SelSymSqMen", "h"},
        {"crossword", "CopySelectedMen", "h"},
        {"crossword", "MoveNumbersMen", "h"},
        {"crossword", "DoDownMen", "v"},
        {"crossword", "DoAcMen", "h"},
        {"crossword", "SelUncheckedMen", "v"},
        {"crossword", "SelBlocksMen", "e"},
        {"crossword", "SelVoidsMen", "hd"},
        {"crossword", "SelRebusMen", "h"},
        {"crossword", "SelKeyWordMen", "h"},
        {"crossword", "SelFilledLettersMen", "e"},
        {"crossword", "SelUnfilledLetMen", "e"},
        {"crossword", "SymMenu", "v"},
        {"crossword", "Stylechecking1", "v"},
        {"crossword", "LockSubMen", "v"},
        {"crossword", "CheckSudokuMen", "h"},
        {"crossword", "NewCodeMen", "h"},
        {"crossword", "SeqCodeMen", "h"},
        {"crossword", "CodeHintMen", "h"},
        {"crossword", "N3", "h"},
        {"crossword", "BarsRoundClues", "h"},
        {"crossword", "FillRandLetMen", "ve"},
        {"crossword", "RemoveBlanks1", "e"},
        {"crossword", "FlipMen", "v"},
        {"crossword", "USCheck", "u"},
        {"crossword", "LockWordMen", "veu"},
        {"crossword", "LockBlocksMen", "vu"},
        {"crossword", "LockGridMen", "u"},
        {"crossword", "LockBarsMen", "vu"},
        {"crossword", "UnlockMen", "d"},
        {"crossword", "DelLettersMen", "e"},
        {"crossword", "RemBlockMen", "e"},
        {"crossword", "DelBarsMen", "d"},
        {"crossword", "DelKeyWordsMen", "d"},
        {"crossword", "NonThemeDelMen", "h"},
        {"crossword", "AutoFillMenu", "ve"},
        {"crossword", "FillGridMenu", "ve"},
        {"crossword", "VantrelMen", "hd"},
        {"crossword", "ResortMen", "h"},
        {"crossword", "AddPuzCluesMenu", "d"},
        {"crossword", "DelCluesMen", "ve"},
        // A sudoku: no word commands; without a solver no check and no fill.
        {"sudoku", "EditWordSubmenu", "h"},
        {"sudoku", "CheckSudokuMen", "hd"},
        {"sudoku", "SymMenu", "h"},
        {"sudoku", "Stylechecking1", "h"},
        {"sudoku", "FillRandLetMen", "h"},
        {"sudoku", "FillGridMenu", "hd"},
        {"sudoku", "AutoFillMenu", "hd"},
        {"sudoku", "DoDownMen", "h"},
        {"sudoku", "LockWordMen", "h"},
        {"sudoku", "LockBarsMen", "h"},
        {"sudoku", "ClueMenu", "h"},
        {"sudoku", "GridInsightMen", "h"},
        // With a solver installed, the sudoku is checked and filled by it.
        {"sudokusolver", "CheckSudokuMen", "ve"},
        {"sudokusolver", "AutoFillMenu", "ve"},
        // A word search.
        {"wordsearch", "AutoFillMenu", "hd"},
        {"wordsearch", "FillGridMenu", "hd"},
        {"wordsearch", "SymMenu", "h"},
        {"wordsearch", "EditWordSubmenu", "h"},
        {"wordsearch", "FlipMen", "v"},
        {"wordsearch", "ClueMenu", "h"},
        {"wordsearch", "GridInsightMen", "h"},
        // A coded puzzle with a sequential code.
        {"coded", "NewCodeMen", "vd"},
        {"coded", "SeqCodeMen", "vc"},
        {"coded", "CodeHintMen", "v"},
        {"coded", "N3", "v"},
        // A locked grid with a locked square.
        {"locked", "DeleteMenu", "d"},
        {"locked", "ChangecaseMen", "d"},
        {"locked", "SelWord", "e"},
        {"locked", "Undo1", "d"},
        {"locked", "LockGridMen", "c"},
        {"locked", "LockSquareMen", "c"},
        {"locked", "UnlockMen", "e"},
        // The puzzle view: no word editing.
        {"puzview", "EditWordSubmenu", "ve"},
        {"puzview", "DeleteMenu", "d"},
        {"puzview", "SelWord", "d"},
        {"puzview", "SelSymSqMen", "h"},
        // After typing: the undo list has an entry; symmetry normal.
        {"typed", "Undo1", "e"},
        {"typed", "SelSymSqMen", "v"},
        {"typed", "CopySelectedMen", "v"},
        // While a fill runs, the fill commands stay disabled.
        {"filling", "AutoFillMenu", "d"},
        {"filling", "FillGridMenu", "d"},
        {"filling", "DelCluesMen", "d"},
        {"filling", "ResortMen", "d"},
        {"filling", "AddPuzCluesMenu", "d"},
        {"filling", "FlipMen", "d"},
        {"filling", "SymMenu", "d"},
        {"filling", "SelectAllMen", "h"},
        {"filling", "EditWordSubmenu", "d"},
        {"filling", "LockSubMen", "h"},
        {"filling", "Undo1", "d"},
        {"filling", "NewCodeMen", "h"},
        {"filling", "GridInsightMen", "vd"},
    };
    auto make = [&](const std::string& name) {
        TCWWin* w = nullptr;
        if (name == "sudoku" || name == "sudokusolver") {
            // Only whether a solver is installed matters to the menus.
            SetSudokuFactory(name == "sudoku" ? TSudokuFactory() : TSudokuFactory([](int, int, int) {
                return std::unique_ptr<TSudoku>();
            }));
            w = Open({"1..2", "....", "....", "...."});
            w->TheGrid->MakeSudokuGrid(2, 2);
            w->TheGrid->SetSudoku();
        } else if (name == "wordsearch") {
            w = Open({"CAT", "ODD", "XYZ"});
            w->TheGrid->SetWordSearch();
        } else if (name == "coded") {
            w = Open({"CAT", "A.O", "TOE"});
            w->TheGrid->Numbering = TNumberingMethod::ByLetter;
            w->TheGrid->SeqCode = true;
        } else if (name == "locked") {
            w = Open({"CAT", "A.#", "TOE"});
            w->TheGrid->LockedGrid = true;
            w->TheGrid->GetSq(1, 1)->SetLocked(true);
        } else if (name == "puzview") {
            w = Open({"CAT", "A.#", "TOE"});
            w->TheGrid->FPuzView = true;
            w->TheGrid->EditView = false;
        } else if (name == "typed") {
            w = Open({"...", "...", "..."});
            w->TheGrid->SetSymmetry(TSymmetry::NormSym);
            QChar c('Q');
            w->TheGrid->GridKeyPress(c);
            w->TheGrid->GetSq(1, 1)->SetSelected(true);
        } else if (name == "filling") {
            w = Open({"CAT", "A.#", "TOE"});
            w->TheGrid->Numbering = TNumberingMethod::ByLetter;
            w->FillerState = TFillState::Filling;
            w->SetMenuForFill(false);
        } else {
            w = Open({"CAT", "A.#", "TO#"});
        }
        for (QMenu* m : w->MenuBarMenus()) {
            w->RunOpeningHandler(m);
            for (QMenu* sub : m->findChildren<QMenu*>())
                w->RunOpeningHandler(sub);
        }
        return w;
    };
    // Each fixture is a new window, active while its menus open.
    std::string last;
    TCWWin* w = nullptr;
    for (const StateCase& c : cases) {
        if (c.fixture != last) {
            w = make(c.fixture);
            last = c.fixture;
        }
        QAction* a = w->MenuItem(QString::fromLatin1(c.item));
        ASSERT_NE(a, nullptr) << c.item;
        for (const char* s = c.states; *s; ++s) {
            const std::string where = std::string(c.fixture) + " " + c.item + " " + *s;
            switch (*s) {
            case 'v': EXPECT_TRUE(a->isVisible()) << where; break;
            case 'h': EXPECT_FALSE(a->isVisible()) << where; break;
            case 'e': EXPECT_TRUE(a->isEnabled()) << where; break;
            case 'd': EXPECT_FALSE(a->isEnabled()) << where; break;
            case 'c': EXPECT_TRUE(a->isChecked()) << where; break;
            case 'u': EXPECT_FALSE(a->isChecked()) << where; break;
            }
        }
    }
    SetSudokuFactory(nullptr);
}

// ---------------------------------------------------------------- commands

TEST_F(MenusTest, AutoFillOnASudokuAsksTheSolversSettingsNotTheWordFill)
{
    // Records the sudoku settings asked for and cancels them.
    struct SudokuDialogs : IGridDialogs {
        std::vector<int> asked;
        std::optional<TSudokuFillChoice> SudokuFillSettings(TGrid&, int choices) override
        {
            asked.push_back(choices);
            return std::nullopt;
        }
    } sudokuDialogs;
    SetSudokuFactory([](int, int, int) { return std::unique_ptr<TSudoku>(); });
    TCWWin* w = Open({"1..2", "....", "....", "...."});
    w->TheGrid->MakeSudokuGrid(2, 2);
    w->TheGrid->SetSudoku();
    w->TheGrid->AlphabetW = QStringLiteral("1234");
    IGridDialogs* const windowDialogs = w->TheGrid->Dialogs();
    w->TheGrid->SetDialogs(&sudokuDialogs);
    Opened(w, "WordsMenu");
    MsgBoxes().Clear();
    Item(w, "AutoFillMenu")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(sudokuDialogs.asked, (std::vector<int>{2})) << "a 4 x 4 sudoku offers two difficulties";
    for (const auto& m : MsgBoxes().Asked())
        ADD_FAILURE() << m.text.toStdString();
    EXPECT_EQ(w->FillerState, TFillState::NoFill);
    w->TheGrid->SetDialogs(windowDialogs);
    SetSudokuFactory(nullptr);
}

TEST_F(MenusTest, RebusSelectsTheFirstAndUncheckedSelectsAll)
{
    TCWWin* w = Open({"A#B", "###", "C#D"});
    TGrid& g = *w->TheGrid;
    g.GetSq(3, 1)->SetLetterText(QStringLiteral("TH"));
    g.GetSq(1, 3)->SetLetterText(QStringLiteral("ER"));
    g.GetSq(3, 3)->SetLetterText(QStringLiteral("ON"));
    Item(w, "SelRebusMen")->trigger();
    EXPECT_EQ(Selected(g), "..x/.../.../");
    EXPECT_EQ(g.CursorPos(), QPoint(3, 1));

    // Four unchecked letters: all selected, the cursor on the last.
    g.SetCursorPos({1, 1});
    Item(w, "SelUncheckedMen")->trigger();
    EXPECT_EQ(Selected(g), "x.x/.../x.x/");
    EXPECT_EQ(g.CursorPos(), QPoint(3, 3));

    // Every letter crossed: nothing selected, the cursor stays.
    TCWWin* crossed = Open({"AB", "CD"});
    crossed->TheGrid->SetCursorPos({2, 1});
    crossed->TheGrid->GetSq(1, 1)->SetSelected(true);
    crossed->TheGrid->SomeSel = true;
    Item(crossed, "SelUncheckedMen")->trigger();
    EXPECT_EQ(Selected(*crossed->TheGrid), "../../");
    EXPECT_EQ(crossed->TheGrid->CursorPos(), QPoint(2, 1));
}

TEST_F(MenusTest, MaximumSymmetryShowsTheBreakingSquares)
{
    // Blocks mirrored left-right only.
    TCWWin* w = Open({"#...#", ".....", ".....", ".....", "....."});
    Item(w, "MaxSymMen")->trigger();
    EXPECT_EQ(w->TheGrid->Sym, TSymmetry::MaxSym);
    EXPECT_EQ(Selected(*w->TheGrid), "x...x/...../...../...../x...x/");
    EXPECT_TRUE(w->TheGrid->HasChanged());
    // The same grid under the left-right mirror breaks nothing.
    Item(w, "LeftRSymMen")->trigger();
    EXPECT_EQ(Selected(*w->TheGrid), "...../...../...../...../...../");
}

TEST_F(MenusTest, CustomStyleCheck)
{
    TCWWin* w = Open({"CAT", "A.#", "TO#"});
    TGrid& g = *w->TheGrid;
    g.StyleCheck = TStyleCheck::Check_2;
    g.StyleCheckSet = DefaultStyleCheckSet(TStyleCheck::Check_2);
    Opened(w, "GridMenu");
    QAction* custom = Item(w, "CustomCheck");
    ASSERT_FALSE(custom->isChecked());

    // Cancelled: nothing changes, the check mark neither.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TStyleCheckDi*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Revisión de estilo");
        EXPECT_TRUE(d->CkTwoLet->isChecked());
        EXPECT_FALSE(d->CkUnchecked->isChecked());
        d->CkIsolated->setChecked(true);
        d->CancelBtn->click();
    });
    custom->trigger();
    EXPECT_FALSE(custom->isChecked());
    EXPECT_EQ(g.StyleCheck, TStyleCheck::Check_2);
    EXPECT_FALSE(g.HasChanged());

    // OK with two boxes: a custom check of those rules.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TStyleCheckDi*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->CkIsolated->setChecked(true);
        d->OKBtn->click();
    });
    custom->trigger();
    EXPECT_EQ(g.StyleCheck, TStyleCheck::Check_Custom);
    EXPECT_EQ(g.StyleCheckSet, (TStyleCheckSet{TStyleCheckItem::CkTwoLet, TStyleCheckItem::CkIsolated}));

    // OK with no box: the check is off.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TStyleCheckDi*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        for (QCheckBox* b : {d->CkUnchecked, d->CkConsecutiveUnchecked, d->CkTwoLet, d->CkIsolated})
            b->setChecked(false);
        d->OKBtn->click();
    });
    custom->trigger();
    EXPECT_EQ(g.StyleCheck, TStyleCheck::Check_none);
    EXPECT_TRUE(g.StyleCheckSet.Empty());
    Opened(w, "GridMenu");
    EXPECT_FALSE(custom->isChecked());

    // A named check: on with its rules, off again on the second click.
    QAction* us = Item(w, "USCheck");
    us->trigger();
    EXPECT_EQ(g.StyleCheck, TStyleCheck::Check_US);
    EXPECT_EQ(g.StyleCheckSet, DefaultStyleCheckSet(TStyleCheck::Check_US));
    us->trigger();
    EXPECT_EQ(g.StyleCheck, TStyleCheck::Check_none);
}

TEST_F(MenusTest, MoveNumbersRightAndBack)
{
    TCWWin* w = Open({"CAT", "A.#", "TO#"});
    TGrid& g = *w->TheGrid;
    g.GetSq(1, 1)->SetTopLeftNumber(QStringLiteral("1"));
    g.GetSq(2, 1)->SetTopLeftNumber(QStringLiteral("2"));
    g.GetSq(1, 1)->SetSelected(true);
    g.GetSq(2, 1)->SetSelected(true);
    g.SomeSel = true;
    Item(w, "MoveNumbersMen")->trigger();
    EXPECT_EQ(g.GetSq(1, 1)->TopRightNumber(), "1");
    EXPECT_EQ(g.GetSq(1, 1)->TopLeftNumber(), "");
    EXPECT_EQ(g.GetSq(2, 1)->TopRightNumber(), "2");
    EXPECT_TRUE(g.GetSq(1, 1)->CustomNumber());
    // All have right-hand numbers now: they go back where the left is free.
    g.GetSq(2, 1)->SetTopLeftNumber(QStringLiteral("9"));
    Item(w, "MoveNumbersMen")->trigger();
    EXPECT_EQ(g.GetSq(1, 1)->TopLeftNumber(), "1");
    EXPECT_EQ(g.GetSq(1, 1)->TopRightNumber(), "");
    EXPECT_EQ(g.GetSq(2, 1)->TopLeftNumber(), "9");
    EXPECT_EQ(g.GetSq(2, 1)->TopRightNumber(), "2");
}

TEST_F(MenusTest, WordsMenuDuringAFillKeepsAutoFillDisabled)
{
    TCWWin* w = Open({"CAT", "A.#", "TO#"});
    w->FillerState = TFillState::Filling;
    w->SetMenuForFill(false);
    EXPECT_TRUE(w->TheGrid->Filling);
    Opened(w, "WordsMenu");
    EXPECT_FALSE(Item(w, "AutoFillMenu")->isEnabled());
    w->FillerState = TFillState::NoFill;
    w->SetMenuForFill(true);
    EXPECT_FALSE(w->TheGrid->Filling);
    Opened(w, "WordsMenu");
    EXPECT_TRUE(Item(w, "AutoFillMenu")->isEnabled());
}

TEST_F(MenusTest, LocksAndDeletions)
{
    TCWWin* w = Open({"CAT", "A.#", "TO#"});
    TGrid& g = *w->TheGrid;
    // The word at the cursor, locked and unlocked again.
    Opened(w, "LockSubMen");
    Item(w, "LockWordMen")->trigger();
    EXPECT_TRUE(g.GetSq(1, 1)->Locked() && g.GetSq(2, 1)->Locked() && g.GetSq(3, 1)->Locked());
    Opened(w, "LockSubMen");
    EXPECT_TRUE(Item(w, "LockWordMen")->isChecked());
    Item(w, "LockWordMen")->trigger();
    EXPECT_FALSE(g.GetSq(2, 1)->Locked());
    Item(w, "LockGridMen")->trigger();
    EXPECT_TRUE(g.LockedGrid);
    Opened(w, "LockSubMen");
    Item(w, "UnlockMen")->trigger();
    EXPECT_FALSE(g.LockedGrid);

    // Deleting all letters asks first.
    MsgBoxes().Queue(IDNO);
    Item(w, "DelLettersMen")->trigger();
    EXPECT_EQ(g.GetSq(1, 1)->LetterText(), "C");
    EXPECT_EQ(MsgBoxes().Asked().back().caption, "Limpiar letras");
    MsgBoxes().Queue(IDYES);
    Item(w, "DelLettersMen")->trigger();
    EXPECT_TRUE(g.GetSq(1, 1)->IsBlank());
    // Blocks go in one undo step.
    Item(w, "RemBlockMen")->trigger();
    EXPECT_FALSE(g.GetSq(3, 2)->IsBlock() || g.GetSq(3, 3)->IsBlock());
    Item(w, "Undo1")->trigger(); // the first undo shows where the change was
    Item(w, "Undo1")->trigger();
    EXPECT_TRUE(g.GetSq(3, 2)->IsBlock() && g.GetSq(3, 3)->IsBlock());
}

TEST_F(MenusTest, CodeHintLettersAndCopySelected)
{
    TCWWin* w = Open({"CAT", "A.#", "TO#"});
    TGrid& g = *w->TheGrid;
    g.Numbering = TNumberingMethod::ByLetter;
    dialogs.answer = QStringLiteral(" at ");
    Item(w, "CodeHintMen")->trigger();
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].caption, "Letras de indicio de código");
    EXPECT_EQ(g.CodeHintLetters, "AT");
    EXPECT_TRUE(g.HasChanged());
    // Cancelled: the letters stay.
    dialogs.answer.reset();
    Item(w, "CodeHintMen")->trigger();
    EXPECT_EQ(dialogs.asked[1].value, "AT");
    EXPECT_EQ(g.CodeHintLetters, "AT");

    g.ClearSelection();
    for (QPoint p : {QPoint(1, 1), QPoint(2, 2), QPoint(3, 2), QPoint(2, 1)})
        g.GetSq(p.x(), p.y())->SetSelected(true);
    g.SomeSel = true;
    Item(w, "CopySelectedMen")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "CA?");
}

// ---------------------------------------------------------------- undo and keys

TEST_F(MenusTest, TypedWordUndoesInOneStep)
{
    TCWWin* w = Open({"....", "....", "....", "...."});
    TGrid& g = *w->TheGrid;
    w->Control->setFocus();
    QApplication::processEvents();
    for (QChar c : QStringLiteral("SOL")) {
        QChar k = c;
        g.GridKeyPress(k);
    }
    EXPECT_EQ(g.GetSq(3, 1)->LetterText(), "L");
    Opened(w, "EditMenu");
    ASSERT_TRUE(Item(w, "Undo1")->isEnabled());
    Item(w, "Undo1")->trigger();
    for (int x = 1; x <= 3; ++x)
        EXPECT_TRUE(g.GetSq(x, 1)->IsBlank()) << x;
    Opened(w, "EditMenu");
    EXPECT_FALSE(Item(w, "Undo1")->isEnabled());

    // Locked grid and a running fill leave it disabled.
    QChar k('X');
    g.GridKeyPress(k);
    g.LockedGrid = true;
    Opened(w, "EditMenu");
    EXPECT_FALSE(Item(w, "Undo1")->isEnabled());
    g.LockedGrid = false;
    w->FillerState = TFillState::Filling;
    Opened(w, "EditMenu");
    EXPECT_FALSE(Item(w, "Undo1")->isEnabled());
    w->FillerState = TFillState::NoFill;
}

TEST_F(MenusTest, ShortcutsWithTheGridFocused)
{
    TCWWin* w = Open({"CAT", "A.#", "TO#"});
    TGrid& g = *w->TheGrid;
    main.activateWindow();
    w->Control->setFocus();
    QApplication::processEvents();

    // Menu shortcuts run their command once.
    QTest::keyClick(w->Control, Qt::Key_L, Qt::ControlModifier); // "&Selec. palabra"
    EXPECT_EQ(Selected(g), "xxx/.../.../");
    QTest::keyClick(w->Control, Qt::Key_Y, Qt::ControlModifier); // "C&ambiar min/may" on the selection
    EXPECT_EQ(g.GetSq(2, 1)->LetterText(), "a");
    QTest::keyClick(w->Control, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(g.GetSq(2, 1)->LetterText(), "A");
    g.ClearSelection();
    QTest::keyClick(w->Control, Qt::Key_Delete, Qt::ShiftModifier); // "E&liminar": the word, not one square
    EXPECT_TRUE(g.GetSq(2, 1)->IsBlank());
    EXPECT_EQ(g.GetSq(1, 1)->LetterText(), "C"); // it completes the crossing word
    // "&Deshacer": the first shows where the change was, the second undoes.
    QTest::keyClick(w->Control, Qt::Key_Backspace, Qt::AltModifier);
    QTest::keyClick(w->Control, Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(g.GetSq(2, 1)->LetterText(), "A");
    EXPECT_EQ(g.GetSq(3, 1)->LetterText(), "T");
    g.SetCursorPos({1, 1});
    g.SetSymmetry(TSymmetry::NormSym);
    QTest::keyClick(w->Control, Qt::Key_M, Qt::ControlModifier); // "Selec. cuadrados si&métricos"
    EXPECT_EQ(Selected(g), "x../.../..x/");
    g.ClearSelection();

    // Keys of the grid that are no menu shortcut still reach it.
    g.SetCursorPos({2, 2});
    QTest::keyClick(w->Control, Qt::Key_E);
    EXPECT_EQ(g.GetSq(2, 2)->LetterText(), "E");
    QTest::keyClick(w->Control, Qt::Key_Z, Qt::ControlModifier); // the hidden fill menu's undo
    EXPECT_TRUE(g.GetSq(2, 2)->IsBlank());
    const bool across = g.CurDirec();
    QTest::keyClick(w->Control, Qt::Key_Tab);
    EXPECT_NE(g.CurDirec(), across);
    g.SetCursorPos({2, 2});
    QTest::keyClick(w->Control, Qt::Key_Return); // down the columns now: the next column's top
    EXPECT_EQ(g.CursorPos(), QPoint(3, 1));
}

TEST_F(MenusTest, CtrlShiftVPastesAWordIntoTheSlotAndUndoRestoresIt)
{
    TCWWin* w = Open({"........#", "........."});
    TGrid& g = *w->TheGrid;
    main.activateWindow();
    w->Control->setFocus();
    QApplication::processEvents();
    QApplication::clipboard()->setText(QStringLiteral(" ice-cream\n"));
    g.SetCursorPos({1, 1});
    g.SetCurDirec(true);
    // Ctrl+V is the menu's paste; with Shift the grid writes the word into the slot.
    QTest::keyClick(w->Control, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    QString row;
    for (int x = 1; x <= 8; ++x)
        row += g.GetSq(x, 1)->LetterText();
    EXPECT_EQ(row, "ICECREAM");
    ASSERT_NE(g.GetSq(1, 1)->Clue(true), nullptr);
    EXPECT_EQ(g.GetSq(1, 1)->Clue(true)->Solution, "ice-cream");
    Opened(w, "EditMenu");
    ASSERT_TRUE(Item(w, "Undo1")->isEnabled());
    Item(w, "Undo1")->trigger(); // the first shows where the change was
    EXPECT_TRUE(g.GetSq(8, 1)->IsLet() && !g.GetSq(8, 1)->IsBlank());
    Item(w, "Undo1")->trigger(); // the second undoes the whole word
    for (int x = 1; x <= 8; ++x)
        EXPECT_TRUE(g.GetSq(x, 1)->IsBlank()) << x;
    Opened(w, "EditMenu");
    EXPECT_FALSE(Item(w, "Undo1")->isEnabled());
}

// ---------------------------------------------------------------- menu bar

TEST_F(MenusTest, MenuBarFollowsTheActiveWindow)
{
    auto titles = [this] {
        QStringList t;
        for (QAction* a : main.menuBar()->actions())
            if (a->isVisible())
                t << a->text();
        return t;
    };
    EXPECT_EQ(titles(), (QStringList{"&Archivo", "&Ventana", "&Opciones", "Ay&uda"}));
    TCWWin* cross = Open({"CAT", "A.#", "TO#"});
    EXPECT_EQ(titles(),
              (QStringList{"&Archivo", "&Editar", "Grilla", "Palabras", "Pista", "&Ventana", "&Opciones", "Ay&uda"}));
    SetSudokuFactory([](int, int, int) { return std::unique_ptr<TSudoku>(); });
    TCWWin* sudoku = Open({"1..2", "....", "....", "...."});
    sudoku->TheGrid->MakeSudokuGrid(2, 2);
    sudoku->TheGrid->SetSudoku();
    EXPECT_EQ(titles(), (QStringList{"&Archivo", "&Editar", "Grilla", "Palabras", "&Ventana", "&Opciones", "Ay&uda"}));
    auto checkVisible = [](TCWWin* w) {
        w->GridMenuClick();
        return w->MenuItem(QStringLiteral("CheckSudokuMen"))->isVisible();
    };
    EXPECT_TRUE(main.menuBar()->actions().contains(sudoku->GridMenu->menuAction()));
    EXPECT_TRUE(checkVisible(sudoku));
    main.MdiArea()->setActiveSubWindow(cross);
    EXPECT_TRUE(main.menuBar()->actions().contains(cross->GridMenu->menuAction()));
    EXPECT_FALSE(main.menuBar()->actions().contains(sudoku->GridMenu->menuAction()));
    EXPECT_FALSE(checkVisible(cross));
    // Only the shown window's shortcuts act.
    cross->TheGrid->SetCursorPos({1, 1});
    sudoku->TheGrid->ClearSelection();
    cross->Control->setFocus();
    QTest::keyClick(cross->Control, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(cross->TheGrid->GetSq(1, 1)->Selected());
    EXPECT_TRUE(Selected(*sudoku->TheGrid).count(QLatin1Char('x')) == 0);
    QTest::keyClick(cross->Control, Qt::Key_Escape); // no modifier stays held for later tests

    for (TCWWin* w : {sudoku, cross}) {
        w->TheGrid->SetHasChanged(false);
        w->close();
    }
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    EXPECT_TRUE(main.PuzzleWindows().isEmpty());
    EXPECT_EQ(titles(), (QStringList{"&Archivo", "&Ventana", "&Opciones", "Ay&uda"}));
    SetSudokuFactory(nullptr);
}

TEST_F(MenusTest, ViewsAndTheEditViewCheck)
{
    TCWWin* w = Open({"CA.", "A.#", "TO#"});
    TGrid& g = *w->TheGrid;
    Item(w, "PuzViewMen")->trigger();
    EXPECT_TRUE(g.FPuzView);
    EXPECT_FALSE(g.EditView);
    EXPECT_FALSE(Item(w, "SelSymSqMen")->isEnabled());
    Opened(w, "Viewpuzzle1");
    EXPECT_TRUE(Item(w, "PuzViewMen")->isChecked());
    // Commands that change the grid say why they do nothing.
    Item(w, "FillRandLetMen")->trigger();
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].caption, "Editar rompecebezas");
    EXPECT_TRUE(g.GetSq(3, 1)->IsBlank());
    Item(w, "SolViewMen")->trigger();
    EXPECT_TRUE(g.SolutionView);
    EXPECT_FALSE(g.Numbered);
    Item(w, "EditViewMen")->trigger();
    EXPECT_TRUE(g.EditView);
    EXPECT_TRUE(Item(w, "SelSymSqMen")->isEnabled());
    g.AlphabetW = QStringLiteral("Z");
    Item(w, "FillRandLetMen")->trigger();
    EXPECT_EQ(g.GetSq(3, 1)->LetterText(), "Z");
    EXPECT_EQ(g.GetSq(2, 2)->LetterText(), "Z");
}

TEST_F(MenusTest, VantrelShowsTheWordAtTheCursor)
{
    TCWWin* w = Open({"CAT", "A.#", "TO#"});
    Opened(w, "WordsMenu");
    EXPECT_FALSE(Item(w, "VantrelMen")->isVisible()); // no dictionary library
    ASSERT_TRUE(main.DictLib.Bind(TestPath(QStringLiteral("dict_full"))));
    QLibrary probe(TestPath(QStringLiteral("dict_full")));
    auto log = reinterpret_cast<const char* (*)()>(probe.resolve("TestDictLog"));
    auto clear = reinterpret_cast<void (*)()>(probe.resolve("TestDictClearLog"));
    ASSERT_TRUE(log && clear);
    clear();
    Opened(w, "WordsMenu");
    ASSERT_TRUE(Item(w, "VantrelMen")->isVisible());
    Item(w, "VantrelMen")->trigger();
    // An incomplete word goes with "?" for its blank.
    w->TheGrid->SetCurDirec(false);
    w->TheGrid->SetCursorPos({2, 1});
    Item(w, "VantrelMen")->trigger();
    EXPECT_EQ(QString::fromLatin1(log()), "tray:cat;box:cat:4242;tray:A?O;box:A?O:4242;");
}
