// The puzzle window's menus: "&Editar", "Grilla", "Palabras" and "Pista",
// shown in the main window's menu bar while the window is active, and the
// hidden fill menu whose shortcuts act while the window has the focus. One
// table lays out every item; the opening handlers set the items' states
// each time a menu opens.

#include "shell/CWWin.h"

#include "grid/Grid.h"
#include "grid/GridServices.h"
#include "grid/History.h"
#include "grid/ui/GridControl.h"
#include "shell/Main.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QMenu>

#include <vector>
#include <QMimeData>

#include <map>

namespace qlx {

namespace {

using THandler = void (TCWWin::*)(QAction*);

// One line of the menu table. A caption "-" is a separator; a caption
// ending in ">" opens a submenu named by the line (its items name it as
// their menu). A radio group other than 0 makes the item one of a group.
struct TItemDef {
    // Must match a top menu's name or the name of a submenu line further up. CreateMenus reads the
    // table once from top to bottom and looks this up with map::at, which throws std::out_of_range
    // for a name not yet entered, so a submenu's own line has to precede its items.
    const char* menu; // the menu or submenu the item goes into
    // Also the key by which the code finds the item again: MenuItem, the opening handlers and
    // kFillDisabled all spell it out as text. Renaming a line means renaming it there too, and a
    // name has to stay unique because MenuItem returns the first match.
    const char* name; // the item's object name
    // A single "&" marks the mnemonic letter and "&&" shows a real ampersand. The closing ">" is a
    // marker that CreateMenus cuts off before showing the text.
    const char* caption; // UTF-8
    // An empty string means no shortcut. The text is parsed as PortableText, so the modifier names
    // stay in English whatever language the system uses.
    const char* key; // shortcut, portable text
    // Stored as the action's data, so that one handler can serve several lines and tell them
    // apart. The symmetry items rely on it further: GridMenuClick casts their tags, 0 to 6,
    // straight to TSymmetry, so these numbers must keep in step with that enum.
    int tag;
    // The number is only a key for sharing one QActionGroup; its size and order mean nothing. The
    // table uses 1 for the symmetries and 3 for the views.
    int group;
    // Receives the action that was triggered, from which it can read the tag or the name.
    THandler handler; // null for separators and submenus
};

// Equal to a real tag of 0, such as that of "DoDownMen" or "NoSymMen". A handler therefore cannot
// tell an untagged line from one tagged 0, and a method shared by both sorts of line has to treat
// 0 as its default case.
constexpr int NoTag = 0;

// clang-format off
const TItemDef kItems[] = {
    // "&Editar"
    {"EditMenu", "Undo1", "&Deshacer", "Alt+Backspace", NoTag, 0, &TCWWin::Undo},
    {"EditMenu", "EditSep1", "-", "", NoTag, 0, nullptr},
    {"EditMenu", "CopySelectedMen", "Copiar letras seleccionadas", "", NoTag, 0, &TCWWin::CopySelectedMenClick},
    {"EditMenu", "EditWordSubmenu", "&Palabra actual>", "", NoTag, 0, nullptr},
    {"EditWordSubmenu", "Cut", "Cor&tar", "Ctrl+X", 1, 0, &TCWWin::CopyWord},
    {"EditWordSubmenu", "Copy", "&Copiar", "Ctrl+C", NoTag, 0, &TCWWin::CopyWord},
    {"EditWordSubmenu", "Paste", "Pe&gar", "Ctrl+V", NoTag, 0, &TCWWin::DoPaste},
    {"EditWordSubmenu", "DeleteMenu", "E&liminar", "Shift+Del", NoTag, 0, &TCWWin::DeleteMenuClick},
    {"EditWordSubmenu", "DelWMen", "El&iminar de la lista", "Ctrl+D", NoTag, 0, &TCWWin::DelWMenClick},
    {"EditWordSubmenu", "SelWord", "&Selec. palabra", "Ctrl+L", NoTag, 0, &TCWWin::SelWordClick},
    {"EditWordSubmenu", "SetThemeMen", "Marcar como tema", "Ctrl+Alt+T", NoTag, 0, &TCWWin::SetThemeMenClick},
    {"EditMenu", "DoAcMen", "Continuar palabra horizontalmente", "", 1, 0, &TCWWin::DoAcMenClick},
    {"EditMenu", "DoDownMen", "Continuar palabra verticalmente", "", 0, 0, &TCWWin::DoAcMenClick},
    {"EditMenu", "EditSep2", "-", "", NoTag, 0, nullptr},
    {"EditMenu", "Squareproperties1", "P&rop. de cuadrados", "Alt+Return", NoTag, 0, &TCWWin::Squareproperties1Click},
    {"EditMenu", "ChangecaseMen", "C&ambiar min/may", "Ctrl+Y", NoTag, 0, &TCWWin::ChangecaseMenClick},
    {"EditMenu", "InsCharMen", "I&nsertar carácter...", "", NoTag, 0, &TCWWin::InsCharMenClick},
    {"EditMenu", "MultiLetterMen", "Insertar multi-letra (rebus)...", "Ctrl+I", NoTag, 0, &TCWWin::InsertMultiLetter},
    {"EditMenu", "SelSymSqMen", "Selec. cuadrados si&métricos", "Ctrl+M", NoTag, 0, &TCWWin::SelSymSqMenClick},
    {"EditMenu", "SelectAllMen", "Seleccionar Todo>", "", NoTag, 0, nullptr},
    {"SelectAllMen", "SelLettersMen", "Cuadrados de letras", "", NoTag, 0, &TCWWin::SelMenClick},
    {"SelectAllMen", "SelFilledLettersMen", "Letras rellenadas", "", NoTag, 0, &TCWWin::SelMenClick},
    {"SelectAllMen", "SelUnfilledLetMen", "Letras no rellenadas", "", NoTag, 0, &TCWWin::SelMenClick},
    {"SelectAllMen", "SelUncheckedMen", "Letras no marcadas", "", NoTag, 0, &TCWWin::SelUncheckedMenClick},
    {"SelectAllMen", "SelLetVisMen", "Letras visibles en el puzzle", "", NoTag, 0, &TCWWin::SelLetVisMenClick},
    {"SelectAllMen", "SelRebusMen", "Rebus/cuadrados de múltiples letras", "", NoTag, 0, &TCWWin::SelRebusMenClick},
    {"SelectAllMen", "SelKeyWordMen", "Cuadrados de palabras clave", "", 0, 0, &TCWWin::SelKeyWordMenClick},
    {"SelectAllMen", "SelNonKeyWordMen", "Cuadros de palabras no clave", "", 1, 0, &TCWWin::SelKeyWordMenClick},
    {"SelectAllMen", "SelCircledMen", "Cuadrados con círculo", "", NoTag, 0, &TCWWin::SelCircledMenClick},
    {"SelectAllMen", "SelCornerTextMen", "Cuadros con texto en la esquina", "", NoTag, 0, &TCWWin::SelCornerTextMenClick},
    {"SelectAllMen", "SelBlocksMen", "Bloques", "", NoTag, 0, &TCWWin::SelMenClick},
    {"SelectAllMen", "SelVoidsMen", "Vacíos", "", NoTag, 0, &TCWWin::SelMenClick},
    {"EditMenu", "RepLetmen", "S&ustituir letras...", "", NoTag, 0, &TCWWin::RepLetmenClick},
    {"EditMenu", "MoveNumbersMen", "Mover números a la derecha", "", NoTag, 0, &TCWWin::MoveNumbersMenClick},
    {"EditMenu", "EditSep3", "-", "", NoTag, 0, nullptr},
    {"EditMenu", "Pasteimage1", "Pegar imagen...", "", NoTag, 0, &TCWWin::PasteImage1Click},
    {"EditMenu", "Insertimagefile1", "Insertar arc&hivo de imagen...", "", NoTag, 0, &TCWWin::Insertimagefromfile1Click},

    // "Grilla"
    {"GridMenu", "Properties1", "Pr&opiedades...", "", NoTag, 0, &TCWWin::Properties1Click},
    {"GridMenu", "Font1", "&Fuente...", "", NoTag, 0, &TCWWin::Font1Click},
    {"GridMenu", "GridSep1", "-", "", NoTag, 0, nullptr},
    {"GridMenu", "SymMenu", "Simetría>", "", NoTag, 0, nullptr},
    {"SymMenu", "NoSymMen", "Ninguno", "", 0, 1, &TCWWin::DoChangeSym},
    {"SymMenu", "NormSymMen", "No&rmal", "", 1, 1, &TCWWin::DoChangeSym},
    {"SymMenu", "DualSymMen", "Do&ble", "", 2, 1, &TCWWin::DoChangeSym},
    {"SymMenu", "LeftRSymMen", "I&zq./Der", "", 3, 1, &TCWWin::DoChangeSym},
    {"SymMenu", "TopBSymMen", "Arriba/aba&jo", "", 4, 1, &TCWWin::DoChangeSym},
    {"SymMenu", "DualMirrorSymMen", "Espejo dual", "", 5, 1, &TCWWin::DoChangeSym},
    {"SymMenu", "MaxSymMen", "Máximo", "", 6, 1, &TCWWin::DoChangeSym},
    {"GridMenu", "GridSep2", "-", "", NoTag, 0, nullptr},
    {"GridMenu", "Viewpuzzle1", "&Ver >", "", NoTag, 0, nullptr},
    {"Viewpuzzle1", "EditViewMen", "Para editar", "Ctrl+Alt+E", 0, 3, &TCWWin::SetPuzzleView},
    {"Viewpuzzle1", "PuzViewMen", "Puzzle ", "Ctrl+Alt+P", 1, 3, &TCWWin::SetPuzzleView},
    {"Viewpuzzle1", "SolViewMen", "Solución", "Ctrl+Alt+S", 2, 3, &TCWWin::SetPuzzleView},
    {"Viewpuzzle1", "HideEditNumbersMen", "Ocultar números al editar", "", NoTag, 0, &TCWWin::HideEditNumbersMenClick},
    {"GridMenu", "Stylechecking1", "Revisión de estilo>", "", NoTag, 0, nullptr},
    {"Stylechecking1", "USCheck", "Americano (palabras de &2 letras && sin marcar)", "", 1, 0, &TCWWin::TwoLetCheckClick},
    {"Stylechecking1", "UKCheck", "Críptico/rápido (Palabras de 2 letras && consecutivas sin marcar)", "", 2, 0, &TCWWin::TwoLetCheckClick},
    {"Stylechecking1", "TwoLetCheck", "Palabras de 2 letras", "", 3, 0, &TCWWin::TwoLetCheckClick},
    {"Stylechecking1", "CustomCheck", "Personalizar...", "", 4, 0, &TCWWin::TwoLetCheckClick},
    {"GridMenu", "LockSubMen", "Blo&quear>", "", NoTag, 0, nullptr},
    {"LockSubMen", "LockSquareMen", "Cuadrado", "", 0, 0, &TCWWin::LockSquareMenClick},
    {"LockSubMen", "LockWordMen", "Palabra", "", 1, 0, &TCWWin::LockSquareMenClick},
    {"LockSubMen", "LockBlocksMen", "Bloquear cuadrados", "", 2, 0, &TCWWin::LockSquareMenClick},
    {"LockSubMen", "LockGridMen", "Grilla", "", NoTag, 0, &TCWWin::LockGridMenClick},
    {"LockSubMen", "LockPatternMen", "Patrón de grilla", "", NoTag, 0, &TCWWin::LockPatternMenClick},
    {"LockSubMen", "LockBarsMen", "Barras", "", NoTag, 0, &TCWWin::LockBarsMenClick},
    {"LockSubMen", "UnlockMen", "Desbloquear todo", "", NoTag, 0, &TCWWin::UnlockMenClick},
    {"GridMenu", "GridSep3", "-", "", NoTag, 0, nullptr},
    {"GridMenu", "Gridlibrary1", "Biblioteca de grilla>", "", NoTag, 0, nullptr},
    {"Gridlibrary1", "UseGridLibMen", "Usar biblioteca de grilla...", "", NoTag, 0, &TCWWin::DoUseGridLib},
    {"Gridlibrary1", "AddGridLibMen", "Agregar a biblioteca de grilla...", "", NoTag, 0, &TCWWin::AddGridLibClick},
    {"Gridlibrary1", "AddGridPatsMen", "Agregar patrones desde archivos...", "", NoTag, 0, &TCWWin::AddGridPatsClick},
    {"Gridlibrary1", "GridLibraries1", "Gestor de Biblioteca de Grillas...", "", NoTag, 0, &TCWWin::GridLibraries1Click},
    {"GridMenu", "FlipMen", "Cambiar patrón", "", NoTag, 0, &TCWWin::FlipMenClick},
    {"GridMenu", "GenPatternMen", "Generar patrón...", "", NoTag, 0, &TCWWin::GenPatternMenClick},
    {"GridMenu", "FillBlocksMen", "Rellenar bloques alternos...", "", NoTag, 0, &TCWWin::FillBlocksMenClick},
    {"GridMenu", "FillRandLetMen", "Rellenar letras al azar", "", NoTag, 0, &TCWWin::FillRandLetMenClick},
    {"GridMenu", "GridSep4", "-", "", NoTag, 0, nullptr},
    {"GridMenu", "Resize1", "Cambiar el tamaño...", "", NoTag, 0, &TCWWin::Resize1Click},
    {"GridMenu", "BarsRoundClues", "Agregar barras alrededor de las pistas", "", NoTag, 0, &TCWWin::BarsRoundCluesClick},
    {"GridMenu", "RemoveBlanks1", "Convertir a forma/contorno", "", NoTag, 0, &TCWWin::RemoveBlanks1Click},
    {"GridMenu", "Deleteall1", "Eliminar todo>", "", NoTag, 0, nullptr},
    {"Deleteall1", "DelLettersMen", "Letras", "", NoTag, 0, &TCWWin::DoClearLetters},
    {"Deleteall1", "RemBlockMen", "Bloques", "", NoTag, 0, &TCWWin::RemBlockMenClick},
    {"Deleteall1", "DelBarsMen", "Barras", "", NoTag, 0, &TCWWin::DelBarsMenClick},
    {"Deleteall1", "DelKeyWordsMen", "Palabras clave", "", NoTag, 0, &TCWWin::DelKeyWordsMenClick},
    {"Deleteall1", "NonThemeDelMen", "Palabras no temáticas", "", NoTag, 0, &TCWWin::NonThemeDelMenClick},
    {"GridMenu", "N3", "-", "", NoTag, 0, nullptr},
    {"GridMenu", "NewCodeMen", "Generar código nuevo", "", NoTag, 0, &TCWWin::NewCodeMenClick},
    {"GridMenu", "SeqCodeMen", "Usar código secuencial", "", NoTag, 0, &TCWWin::SeqCodeMenClick},
    {"GridMenu", "CustomCodeMen", "Código personalizado...", "", NoTag, 0, &TCWWin::CustomCodeMenClick},
    {"GridMenu", "CodeHintMen", "Letras de indicio de código...", "", NoTag, 0, &TCWWin::CodeHintMenClick},
    {"GridMenu", "CheckSudokuMen", "Verificar Sudo&ku", "Ctrl+K", NoTag, 0, &TCWWin::CheckSudokuMenClick},

    // "Palabras"
    {"WordsMenu", "AutoFindMenu", "AutoBúsqueda", "Ctrl+A", 0, 0, &TCWWin::AutoFindClick},
    {"WordsMenu", "AutoFindAny", "AutoBúsqueda (cualquier longitud)", "Shift+Ctrl+A", 1, 0, &TCWWin::AutoFindClick},
    {"WordsMenu", "AutoFillMenu", "AutoRellenado", "Ctrl+F", NoTag, 0, &TCWWin::AutoFillMenuClick},
    {"WordsMenu", "FillGridMenu", "Rellenar grilla...", "Shift+Ctrl+F", NoTag, 0, &TCWWin::DoFillGrid},
    {"WordsMenu", "WordsSep1", "-", "", NoTag, 0, nullptr},
    {"WordsMenu", "VocabMen", "Crear puzzle de vocabulario...", "", NoTag, 0, &TCWWin::VocabMenClick},
    {"WordsMenu", "WordSearchMen", "Crear sopa de letras...", "", NoTag, 0, &TCWWin::WordSearchMenClick},
    {"WordsMenu", "WordsSep2", "-", "", NoTag, 0, nullptr},
    {"WordsMenu", "WdStatMen", "Palabras &y estadísticas de palabras...", "Shift+Ctrl+T", 1, 0, &TCWWin::WdStatMenClick},
    {"WordsMenu", "KeywordMen", "Palabras clave...", "", NoTag, 0, &TCWWin::KeywordMenClick},
    {"WordsMenu", "HiddenMen", "Palabra oculta (cuadrados no usados)...", "", NoTag, 0, &TCWWin::HiddenMenClick},
    {"WordsMenu", "CheckAccidMen", "Revisar palabras accidentales...", "", 3, 0, &TCWWin::WdStatMenClick},
    {"WordsMenu", "WSFontBreak", "-", "", NoTag, 0, nullptr},
    {"WordsMenu", "WordSearchClueFont", "Fuente...", "", NoTag, 0, &TCWWin::WordSearchClueFontClick},
    {"WordsMenu", "N1", "-", "", NoTag, 0, nullptr},
    {"WordsMenu", "FindWord1", "Encontrar Palabra...", "", NoTag, 0, &TCWWin::FindWordClick},
    {"WordsMenu", "Anagram1", "Anagrama...", "", NoTag, 0, &TCWWin::Anagram1Click},
    {"WordsMenu", "VantrelMen", "&Vantrel...", "Ctrl+W", NoTag, 0, &TCWWin::VantrelMenClick},
    {"WordsMenu", "WordsSep3", "-", "", NoTag, 0, nullptr},
    {"WordsMenu", "ListUsageMenu", "Cambiar uso de lista...", "", NoTag, 0, &TCWWin::ListUsageMenuClick},
    {"WordsMenu", "GridInsightMen", "Análisis de la grilla...", "", NoTag, 0, &TCWWin::GridInsightMenClick},
    {"WordsMenu", "ViewEditScoreMen", "Ver/Editar palabras y puntuaciones...", "", NoTag, 0, &TCWWin::ViewEditScoreMenClick},
    {"WordsMenu", "PuzWdScoreMen", "Cambiar puntajes de palabras en rompecabezas...", "", NoTag, 0, &TCWWin::PuzWdScoreMenClick},
    {"WordsMenu", "WordListManager1", "Administrador de Lista de Palabras...", "", NoTag, 0, &TCWWin::WordListManager1Click},

    // "Pista"
    {"ClueMenu", "EditClueMenu", "Editar pista...", "Ctrl+E", NoTag, 0, &TCWWin::EditClueMenuClick},
    {"ClueMenu", "ReviewCluesMenu", "E&xaminar/editar pistas...", "Ctrl+R", NoTag, 0, &TCWWin::ReviewCluesMenuClick},
    {"ClueMenu", "ClueGenMenu", "Generador de Pistas...", "", NoTag, 0, &TCWWin::ClueGenMenuClick},
    {"ClueMenu", "LinkMenu", "Vincular pistas...", "", NoTag, 0, &TCWWin::LinkMenuClick},
    {"ClueMenu", "ResortMen", "Reordenar las pistas", "", NoTag, 0, &TCWWin::ResortMenClick},
    {"ClueMenu", "ClueSep1", "-", "", NoTag, 0, nullptr},
    {"ClueMenu", "ClueFontMenu", "Prop. de la pista...", "", NoTag, 0, &TCWWin::ClueFontMenuClick},
    {"ClueMenu", "ClueSep2", "-", "", NoTag, 0, nullptr},
    {"ClueMenu", "AddDataCluesMen", "Usar pistas desde base de datos...", "", NoTag, 0, &TCWWin::AddDataCluesMenClick},
    {"ClueMenu", "AddPuzCluesMenu", "Agregar pistas de rompecabezas a BD...", "", NoTag, 0, &TCWWin::AddPuzCluesMenuClick},
    {"ClueMenu", "Browseclues1", "Adm. de base de datos...", "", NoTag, 0, &TCWWin::Browseclues1Click},
    {"ClueMenu", "ClueSep3", "-", "", NoTag, 0, nullptr},
    {"ClueMenu", "ImportClueMen", "Importar pistas para el puzzle...", "", NoTag, 0, &TCWWin::ImportClueMenClick},
    {"ClueMenu", "DelCluesMen", "Eliminar todas las pistas", "", NoTag, 0, &TCWWin::DelCluesMenClick},

    // The hidden fill menu: its shortcuts only.
    {"FillMenu", "StopMenu", "s", "Alt+S", NoTag, 0, &TCWWin::a1Click},
    {"FillMenu", "a1", "a", "Alt+P", NoTag, 0, &TCWWin::a1Click},
    {"FillMenu", "u1", "u", "Ctrl+Z", NoTag, 0, &TCWWin::Undo},
    // Shift+Alt+A: auto-find up to the trailing blanks. It is no item of a
    // shown menu, as hidden items take no shortcut.
    {"FillMenu", "a2", "a", "Shift+Alt+A", 2, 0, &TCWWin::AutoFindClick},
};
// clang-format on

// The commands a running fill disables (the undo item stays: the grid
// refuses it itself while filling).
const char* const kFillDisabled[] = {
    "ListUsageMenu", "AutoFillMenu",    "AutoFindMenu",    "EditClueMenu",   "FillGridMenu",  "AutoFindAny",
    "VocabMen",      "WordSearchMen",   "WdStatMen",       "KeywordMen",     "CheckAccidMen", "ImportClueMen",
    "PuzWdScoreMen", "ReviewCluesMenu", "AddPuzCluesMenu", "ClueFontMenu",   "ResortMen",     "LinkMenu",
    "DelCluesMen",   "AddDataCluesMen", "HiddenMen",       "GridInsightMen",
};

// The whole caption has to be the dash; a caption that merely contains one is still an ordinary
// item.
bool IsSeparator(const TItemDef& d)
{
    return qstrcmp(d.caption, "-") == 0;
}

// Requiring more than one character keeps the index n - 1 valid for an empty caption and leaves a
// lone ">" as plain text, since cutting the marker off would leave that submenu without a title.
bool IsSubmenu(const TItemDef& d)
{
    const size_t n = qstrlen(d.caption);
    return n > 1 && d.caption[n - 1] == '>';
}

} // namespace

// Builds the menus in three stages: the top menus, then the table's lines in order, then the check
// marks, tips and signals that need finished items. The later stages look items up through
// MenuItem, so they cannot move ahead of the table loop. The menus are children of the window, and
// the items children of their menus, so Qt deletes them along with it.
void TCWWin::CreateMenus()
{
    // Holds top menus and submenus alike under their object names. The table loop finds each
    // line's parent here, and the end of the method walks it to connect the opening handlers, so a
    // submenu added to the table gets its connection without further code.
    std::map<QString, QMenu*> menus;
    auto topMenu = [&](QMenu*& field, const char* name, const QString& title) {
        field = new QMenu(title, this);
        field->setObjectName(QString::fromLatin1(name));
        // A menu and the action that opens it are two objects. Both get the name, so a search
        // finds the entry whether it looks for the menu or for its action.
        field->menuAction()->setObjectName(QString::fromLatin1(name));
        menus[field->objectName()] = field;
    };
    topMenu(EditMenu, "EditMenu", QStringLiteral("&Editar"));
    topMenu(GridMenu, "GridMenu", QStringLiteral("Grilla"));
    topMenu(WordsMenu, "WordsMenu", QStringLiteral("Palabras"));
    topMenu(ClueMenu, "ClueMenu", QStringLiteral("Pista"));
    topMenu(FillMenu, "FillMenu", QStringLiteral("Rellenar"));
    EditMenu->menuAction()->setStatusTip(QStringLiteral("Cambiar la may/min de letras seleccionadas"));

    std::map<int, QActionGroup*> groups;
    for (const TItemDef& d : kItems) {
        QMenu* parent = menus.at(QString::fromLatin1(d.menu));
        const QString name = QString::fromLatin1(d.name);
        if (IsSeparator(d)) {
            parent->addSeparator()->setObjectName(name);
            continue;
        }
        QString caption = QString::fromUtf8(d.caption);
        if (IsSubmenu(d)) {
            // Takes off the ">" marker only. A blank before it stays, so "&Ver >" becomes "&Ver ".
            caption.chop(1);
            QMenu* sub = parent->addMenu(caption);
            sub->setObjectName(name);
            // With this name MenuItem can return the submenu's entry like a plain item, which is
            // what lets SetVis and SetEn hide or grey a whole submenu, "EditWordSubmenu" for
            // example.
            sub->menuAction()->setObjectName(name);
            menus[name] = sub;
            continue;
        }
        QAction* a = parent->addAction(caption);
        a->setObjectName(name);
        // The tag is set even when it is NoTag, so reading data().toInt() gives a valid number for
        // a line without a tag as well.
        a->setData(d.tag);
        if (d.key[0])
            a->setShortcut(QKeySequence(QString::fromLatin1(d.key), QKeySequence::PortableText));
        if (d.group) {
            // The reference points into the map: operator[] inserts a null pointer for a new
            // number, the first item of the group replaces it with a fresh QActionGroup, and later
            // items with that number find the same group. Without the reference each radio item
            // would end up alone in a group of its own.
            QActionGroup*& g = groups[d.group];
            if (!g)
                g = new QActionGroup(this);
            // A QActionGroup is exclusive by default, so checking one item clears the others in
            // the group. The items have to be checkable for that to show.
            a->setCheckable(true);
            g->addAction(a);
        }
        if (d.handler) {
            // The signal carries only a checked flag, so the lambda adds the action itself for the
            // handler to read. Passing the window as context ends the connection when the window
            // is destroyed.
            const THandler h = d.handler;
            connect(a, &QAction::triggered, this, [this, a, h] { (this->*h)(a); });
        }
    }
    // Items that carry a check mark of their own.
    for (const char* n :
         {"USCheck", "UKCheck", "TwoLetCheck", "CustomCheck", "SeqCodeMen", "LockSquareMen", "LockWordMen",
          "LockBlocksMen", "LockGridMen", "LockPatternMen", "LockBarsMen", "HideEditNumbersMen"})
        MenuItem(QString::fromLatin1(n))->setCheckable(true);
    // A starting mark only. GridMenuClick sets the symmetry marks from the grid's own rule each
    // time "Grilla" opens.
    MenuItem(QStringLiteral("NormSymMen"))->setChecked(true);
    // These items start hidden because they apply to certain puzzles only: GridMenuClick shows the
    // first for a sudoku with a solver, and WordsMenuClick shows the other two for a word search.
    // Until then Ctrl+K does nothing either, as a hidden item takes no shortcut.
    MenuItem(QStringLiteral("CheckSudokuMen"))->setVisible(false);
    MenuItem(QStringLiteral("WordSearchClueFont"))->setVisible(false);
    MenuItem(QStringLiteral("WSFontBreak"))->setVisible(false);
    MenuItem(QStringLiteral("VantrelMen"))->setStatusTip(QStringLiteral("Mostrar Vantrel Pro"));
    // The third letter tells the two names apart: it is 'A' in "DoAcMen" and 'D' in "DoDownMen".
    for (const char* n : {"DoAcMen", "DoDownMen"})
        MenuItem(QString::fromLatin1(n))
            ->setStatusTip(n[2] == 'A' ? QStringLiteral("Continuar esta palabra horizontalmente")
                                       : QStringLiteral("Continuar esta palabra verticalmente"));
    // Pairs an item's name with its status tip. The tips contain accented letters, so they are
    // read as UTF-8, while the names are plain Latin-1.
    struct THint {
        const char* name;
        const char* hint;
    };
    for (const THint& h : {THint{"Properties1", "Cambiar el tamaño de grilla, índices de tamaños, numeración, etc."},
                           THint{"Font1", "Cambiar fuente de la grilla"},
                           THint{"FlipMen", "Reflejar el patrón y letra sobre la diagonal"},
                           THint{"FillBlocksMen", "Rellenar algunos bloques para un rompecabezas críptico"},
                           THint{"FillRandLetMen", "Rellenar cuadrados en blanco con letras aleatorias"},
                           THint{"RemoveBlanks1", "Crea un crucigrama de contorno alrededor de las letras actuales"}})
        MenuItem(QString::fromLatin1(h.name))->setStatusTip(QString::fromUtf8(h.hint));
    for (QAction* a : MenuItem(QStringLiteral("SymMenu"))->menu()->actions())
        a->setStatusTip(QStringLiteral("Cambiar simetría de la grilla"));

    // The opening handlers.
    for (const auto& [name, menu] : menus) {
        // A structured binding cannot be captured by a lambda before C++20, hence the copy into a
        // plain pointer. Submenus that RunOpeningHandler has no branch for are connected too; for
        // them it only reapplies the states of a running fill.
        QMenu* m = menu;
        connect(m, &QMenu::aboutToShow, this, [this, m] { RunOpeningHandler(m); });
    }

    // The menu itself is never shown and a hidden menu fires no shortcut:
    // the main window carries these items while this is its working puzzle
    // (TMain::ShowPuzzleMenus), so the keys act wherever the focus is.
    for (QAction* a : FillMenu->actions())
        a->setShortcutContext(Qt::WindowShortcut);
    // "Deshacer" shows Ctrl+Z, the key users press (the hidden fill menu's
    // undo answers it, so it is never bound twice); Alt+Backspace stays the
    // item's own second key.
    QAction* undo = MenuItem(QStringLiteral("Undo1"));
    // QMenu draws the text after a tab in the shortcut column, in place of the action's own key.
    // This changes the display alone and binds nothing.
    undo->setText(undo->text() + u'\t' + QKeySequence(Qt::CTRL | Qt::Key_Z).toString(QKeySequence::NativeText));
    // Covers the case of a fill already running when the menus are made: the new items start
    // enabled and would otherwise stay so until a menu is opened.
    ApplyFixedStates();
}

// Listed in the order they stand in the menu bar. FillMenu is left out because it is never shown,
// which also means that RefreshShortcutItem, which walks this list, does not look at its items.
QList<QMenu*> TCWWin::MenuBarMenus() const
{
    return {EditMenu, GridMenu, WordsMenu, ClueMenu};
}

// Gives an empty list while FillMenu is still null, so the caller need not know whether the menus
// have been made.
QList<QAction*> TCWWin::WindowKeyItems() const
{
    return FillMenu ? FillMenu->actions() : QList<QAction*>();
}

// Searches the table rather than the built menus, so it needs no window. Separators, submenus, the
// top menus and unknown names all give false.
bool TCWWin::HasMenuHandler(const QString& name)
{
    for (const TItemDef& d : kItems)
        if (name == QLatin1String(d.name))
            return d.handler != nullptr;
    return false;
}

// Finds an item, a submenu's entry or a top menu's entry by object name, and returns null if there
// is none. The top menus are searched in a fixed order and the first match wins. Most callers use
// the result at once, so they must pass a name that the table or CreateMenus defines.
QAction* TCWWin::MenuItem(const QString& name) const
{
    for (QMenu* m : {EditMenu, GridMenu, WordsMenu, ClueMenu, FillMenu}) {
        if (!m)
            continue;
        if (m->objectName() == name)
            return m->menuAction();
        // findChildren goes down through nested menus, so an item inside a submenu is found from
        // its top menu: "Copy" turns up under EditMenu although it sits in "EditWordSubmenu".
        for (QAction* a : m->findChildren<QAction*>(name)) {
            if (a->objectName() == name)
                return a;
        }
        for (QMenu* sub : m->findChildren<QMenu*>(name)) {
            if (sub->objectName() == name)
                return sub->menuAction();
        }
    }
    return nullptr;
}

// Needs a grid, a history whose position is 0 or higher, and no running fill. UpdateEditMenu adds
// the condition that the window is the active one before it enables "Undo1".
bool TCWWin::CanUndo() const
{
    if (!TheGrid)
        return false;
    const THistList* hist = TheGrid->HistList();
    // A locked grid takes no undo but that of the lock itself.
    return hist && hist->HistPos() >= 0 && FillerState == TFillState::NoFill
        && (!TheGrid->EditRules().LockedGrid || hist->NewestOnlyRules());
}

// True when this is the main window's current puzzle and no other window of the program is in
// front. The opening handlers use it to withhold commands that act on the current word or start a
// search.
bool TCWWin::IsActiveForm() const
{
    if (!m_main || m_main->ActiveCWWin() != this)
        return false;
    // A window of its own (a modeless tool window) is in front.
    QWidget* active = QApplication::activeWindow();
    // activeWindow is null when no window of this program has the focus, for instance while
    // another program is in front. That counts as active, so the items are not greyed merely
    // because the user switched away.
    return !active || active == m_main;
}

// Chooses the handler by the menu's object name. A menu without a branch, such as "SymMenu" or
// "EditWordSubmenu", has its items set by the handler of the menu above it. Without a grid nothing
// is touched, since the handlers dereference TheGrid unchecked.
void TCWWin::RunOpeningHandler(QMenu* menu)
{
    if (!menu || !TheGrid)
        return;
    const QString n = menu->objectName();
    if (n == QLatin1String("EditMenu"))
        UpdateEditMenu();
    else if (n == QLatin1String("GridMenu"))
        GridMenuClick();
    else if (n == QLatin1String("WordsMenu"))
        WordsMenuClick();
    else if (n == QLatin1String("ClueMenu"))
        ClueMenuClick();
    else if (n == QLatin1String("Viewpuzzle1"))
        Viewpuzzle1Click();
    else if (n == QLatin1String("LockSubMen"))
        LockSubMenClick();
    else if (n == QLatin1String("SelectAllMen"))
        SelectAllMenClick();
    else if (n == QLatin1String("Deleteall1"))
        Deleteall1Click();
    // Has to come last. The handlers judge by the grid and may enable an item that a running fill
    // forbids: ClueMenuClick enables "EditClueMenu" for a grid that is not coded, and this call
    // greys it again while a fill runs.
    ApplyFixedStates();
}

// An item's state is worked out when its menu opens, but its key can be pressed with the menu
// closed, after the cursor or the grid has changed. This runs the opening handlers for the menus
// above the item that owns the key, so that its state is current. A key that none of the menu
// bar's items owns changes nothing.
void TCWWin::RefreshShortcutItem(const QKeySequence& key)
{
    if (!TheGrid || key.isEmpty())
        return;
    for (QMenu* top : MenuBarMenus()) {
        const QList<QAction*> items = top->findChildren<QAction*>();
        for (const QAction* a : items) {
            if (a->shortcut() != key)
                continue;
            // The menus from the top down to the item's own.
            QList<QMenu*> chain;
            for (QObject* o : a->associatedObjects()) {
                // Climbs from the item's menu through its parents until a parent is no longer a
                // QMenu. For Ctrl+Alt+S it starts at "Viewpuzzle1", puts "GridMenu" before it, and
                // stops at the puzzle window. Prepending leaves the outermost menu first.
                for (auto* m = qobject_cast<QMenu*>(o); m; m = qobject_cast<QMenu*>(m->parentWidget()))
                    chain.prepend(m);
                break;
            }
            // Runs from the outside in, the order in which a user would open the menus. An outer
            // handler may show or enable the submenu, as UpdateEditMenu does for
            // "EditWordSubmenu", and the inner handler then settles its own items.
            for (QMenu* m : chain)
                RunOpeningHandler(m);
            // The first match is enough, because the table gives no key to two items of the menu
            // bar's menus.
            return;
        }
    }
}

// Only ever disables. With no fill running it leaves the states alone, so what the opening
// handlers decided stands; enabling again after a fill takes a call of SetMenuForFill(true).
void TCWWin::ApplyFixedStates()
{
    if (FillerState != TFillState::NoFill)
        SetMenuForFill(false);
}

// En is false when a fill begins and true when it is over, and the grid's Filling flag is set to
// the opposite. With true, the gathered items are enabled whatever the grid holds; the opening
// handlers narrow them again the next time a menu opens or a key is refreshed.
void TCWWin::SetMenuForFill(bool En)
{
    if (TheGrid)
        TheGrid->Fill().Filling = !En;
    QList<QAction*> items;
    // "Palabras" and "Pista" are disabled item by item, so commands missing from the list, such as
    // "Anagram1" or "Browseclues1", can still be used during a fill. "Grilla" and "Editar" are
    // gathered whole in the loop below.
    for (const char* n : kFillDisabled)
        items << MenuItem(QString::fromLatin1(n));
    for (QMenu* m : {GridMenu, EditMenu}) {
        // actions() gives only the direct items of the menu. An item inside a submenu keeps its
        // own flag and is put out of the menu's reach by greying the submenu's entry.
        for (QAction* a : m->actions())
            if (a->objectName() != QLatin1String("Undo1"))
                items << a;
    }
    for (QAction* a : items)
        if (a)
            a->setEnabled(En); // The busy cursor while the engine starts (it restores the arrow when
    // its start-up ends).
    if (En) {
        // A widget that has a cursor of its own ignores its parent's, so the grid control has to
        // be set and reset separately from the window. Control may be null, hence the tests.
        unsetCursor();
        if (Control)
            Control->unsetCursor();
    } else {
        setCursor(Qt::WaitCursor);
        if (Control)
            Control->setCursor(Qt::WaitCursor);
    }
}

// ---------------------------------------------------------------- opening handlers

namespace {

// Shorthand for the opening handlers, as are the three functions after it. The name must exist,
// because MenuItem's result is used without a test.
void SetVis(TCWWin* w, const char* name, bool on)
{
    w->MenuItem(QString::fromLatin1(name))->setVisible(on);
}
void SetEn(TCWWin* w, const char* name, bool on)
{
    w->MenuItem(QString::fromLatin1(name))->setEnabled(on);
}
// setChecked emits toggled but not triggered, and the commands are connected to triggered, so
// setting a mark from an opening handler does not run the item's command.
void SetChk(TCWWin* w, const char* name, bool on)
{
    w->MenuItem(QString::fromLatin1(name))->setChecked(on);
}
// Reads back a state that the running handler has set a few lines earlier, so that one item can
// follow another. It is right only after the SetEn it depends on, which fixes the order of those
// lines.
bool IsEn(TCWWin* w, const char* name)
{
    return w->MenuItem(QString::fromLatin1(name))->isEnabled();
}

} // namespace

// Works mostly from the square under the cursor, the view, the locks and the clipboard. Several
// items take their state from one set earlier: "ChangecaseMen" follows "DeleteMenu",
// "MoveNumbersMen" follows "Cut" and "Paste" follows "Copy". Moving one of these lines above its
// source would make it use the state from the previous opening.
void TCWWin::UpdateEditMenu()
{
    TGrid& g = *TheGrid;
    const bool A = IsActiveForm();
    const bool noFill = FillerState == TFillState::NoFill;
    const bool views = g.ViewState().FPuzView || g.ViewState().SolutionView;
    const bool onLetter = g.CurSq()->IsLet();
    // The shared condition of the word commands: no fill running, the editing view rather than the
    // puzzle or solution view, the cursor on a letter square, and this window active. Commands
    // that change letters also ask for an unlocked grid.
    const bool copyEn = noFill && !views && onLetter && A;
    SetEn(this, "Copy", copyEn);
    SetEn(this, "Cut", copyEn && !g.EditRules().LockedGrid);
    SetEn(this, "DeleteMenu", copyEn && !g.EditRules().LockedGrid);
    SetEn(this, "SelWord", copyEn);
    SetEn(this, "DelWMen", copyEn);
    SetEn(this, "ChangecaseMen", IsEn(this, "DeleteMenu"));
    SetVis(this, "SelectAllMen", noFill && A);
    SetVis(this, "SelSymSqMen", noFill && !views && g.EditRules().Sym != TSymmetry::NoSym);
    // Sudoku and word-search grids have no crossing words to edit or continue, so the word submenu
    // and the two continuation items are hidden for them.
    const bool kinds = !g.IsSudoku() && !g.IsWordSearch();
    SetVis(this, "EditWordSubmenu", kinds);
    SetEn(this, "EditWordSubmenu", noFill && onLetter);
    {
        // Takes the word in the typing direction unless its slot is shorter than the shortest word
        // allowed, and then the crossing one. With a minimum of 3 and the cursor in a slot of
        // length 1 across and 7 down, typing across, the word of 7 is used.
        bool direc = g.CurDirec();
        if (g.GetSlotLen(g.CursorPos(), direc) < g.Fill().MinWdLen)
            direc = !direc;
        const QString word = g.GetWordFromW(g.CursorPos(), direc, true);
        const QAction* sub = MenuItem(QStringLiteral("EditWordSubmenu"));
        // A word can be marked as a theme only once it is complete, so one blank letter in it
        // greys the item. The submenu's state is read here, after it was set above.
        SetEn(this, "SetThemeMen", sub->isEnabled() && sub->isVisible() && !word.contains(QChar(BlankLetter)));
    }
    SetVis(this, "InsCharMen", noFill && onLetter && !g.EditRules().LockedGrid);
    SetVis(this, "MultiLetterMen", noFill && onLetter && !g.EditRules().LockedGrid);
    SetVis(this, "RepLetmen", noFill && !g.EditRules().LockedGrid);
    // One filled letter in the selection is enough to offer the copy; blank squares alone keep the
    // item hidden.
    bool selLetter = false;
    for (const TSquare* sq : g.SelectedSquares(false))
        selLetter = selLetter || sq->IsNonBlankLetter();
    SetVis(this, "CopySelectedMen", selLetter);
    const TSquare* cur = g.CurSq();
    // The test on "Cut" stands for its whole condition: no fill, the editing view, a letter
    // square, an active window and an unlocked grid. Beyond that, at least one of the square's two
    // top corners must hold a number, or there would be nothing to move.
    SetVis(this, "MoveNumbersMen",
           (g.IsCoded() || g.HasClueSquares()) && IsEn(this, "Cut")
               && !(cur->TopLeftNumber().isEmpty() && cur->TopRightNumber().isEmpty()));
    // mimeData can be null, so both paste items test the pointer before asking what it holds.
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    SetEn(this, "Pasteimage1", !g.EditRules().LockedGrid && noFill && clip && clip->hasImage());
    SetEn(this, "Undo1", CanUndo() && A);
    SetEn(this, "Paste", clip && clip->hasText() && IsEn(this, "Copy") && noFill);
    const bool B = noFill && kinds && onLetter;
    // The two items exclude each other, as one needs CurDirec true and the other false: only a
    // continuation across the typing direction is offered.
    SetVis(this, "DoDownMen", B && g.CurDirec() && g.CursorPos().y() < g.ymax());
    SetVis(this, "DoAcMen", B && !g.CurDirec() && g.CursorPos().x() < g.xmax());
    QAction* ac = MenuItem(QStringLiteral("DoAcMen"));
    QAction* dn = MenuItem(QStringLiteral("DoDownMen"));
    // A link that already exists in the crossing direction turns the command into its opposite,
    // and the caption has to say so. Without a link both captions are put back, which clears a "No
    // continuar" left from another square.
    if (!cur->GetLinkedDirec(!g.CurDirec())) {
        ac->setText(QStringLiteral("Continuar palabra horizontalmente"));
        dn->setText(QStringLiteral("Continuar palabra verticalmente"));
    } else if (g.CurDirec()) {
        dn->setText(QStringLiteral("No continuar palabras verticalmente"));
    } else {
        ac->setText(QStringLiteral("No continuar a través de palabra"));
    }
}

// Gathers in one pass which kinds of square the grid holds, then offers only selections that would
// find something. Basic kinds such as letters and blocks are greyed when absent, while special
// ones such as circles or rebus squares are hidden.
void TCWWin::SelectAllMenClick()
{
    const TGrid& g = *TheGrid;
    bool blocks = false, voids = false, unchecked = false, circled = false, empty = false, filled = false,
         letters = false;
    for (int i = 0; i < g.xmaxymax(); ++i) {
        const TSquare* sq = g.Square(i);
        if (sq->IsBlock())
            blocks = true;
        else if (sq->BlockType() == TBlock::Void)
            voids = true;
        else if (sq->IsLet()) {
            letters = true;
            // A slot of length 1 means that no word crosses the letter in that direction. A letter
            // with lengths 7 and 1 is therefore unchecked, and one with 7 and 4 is not.
            if (g.GetSlotLen(sq->Pos(), true) == 1 || g.GetSlotLen(sq->Pos(), false) == 1)
                unchecked = true;
            if (sq->BackgroundShape() == TBackgroundShape::shpCircle)
                circled = true;
            if (sq->IsBlank())
                empty = true;
            else
                filled = true;
        }
    }
    SetEn(this, "SelUnfilledLetMen", empty);
    SetEn(this, "SelLettersMen", letters);
    SetEn(this, "SelBlocksMen", blocks);
    SetEn(this, "SelVoidsMen", voids);
    SetVis(this, "SelVoidsMen", voids);
    SetVis(this, "SelRebusMen", g.HasRebus());
    SetVis(this, "SelKeyWordMen", !g.KeyWords.empty());
    SetVis(this, "SelNonKeyWordMen", !g.KeyWords.empty());
    SetVis(this, "SelCircledMen", circled);
    SetEn(this, "SelFilledLettersMen", filled);
    SetVis(this, "SelLetVisMen", g.HintLetters() > 0);
    SetVis(this, "SelUncheckedMen", unchecked);
    SetVis(this, "SelCornerTextMen", TheGrid->HasCustomNumbers(false));
}

// Sets the items of "Grilla" and also those of its "SymMenu" and "Stylechecking1" submenus, which
// have no handler of their own.
void TCWWin::GridMenuClick()
{
    TGrid& g = *TheGrid;
    const bool F = FillerState == TFillState::NoFill;
    // Numbering by letter is what marks a coded puzzle here, and the code commands with their
    // separator "N3" are shown for that kind alone. Their marks and enabled states are settled
    // only in that case, as nobody sees them otherwise.
    const bool L = g.ClueSettings().Numbering == TNumberingMethod::ByLetter;
    SetVis(this, "NewCodeMen", F && L);
    for (const char* n : {"SeqCodeMen", "CodeHintMen", "CustomCodeMen", "N3"})
        SetVis(this, n, L);
    SetVis(this, "BarsRoundClues", g.HasClueSquares());
    if (L) {
        SetChk(this, "CustomCodeMen", !g.Kind().SeqCode && g.GetOldWorkoutSolution().isEmpty());
        SetChk(this, "SeqCodeMen", g.Kind().SeqCode);
        // A sequential code follows a fixed order, so there is no new one to generate while it is
        // in use.
        SetEn(this, "NewCodeMen", !g.Kind().SeqCode && F);
    }
    // The four items share no QActionGroup, and a click flips a checkable item by itself. Setting
    // each mark from the single StyleCheck value leaves at most one of them checked, and none when
    // the value is something else.
    SetChk(this, "USCheck", g.Fill().StyleCheck == TStyleCheck::Check_US);
    SetChk(this, "UKCheck", g.Fill().StyleCheck == TStyleCheck::Check_UK);
    SetChk(this, "TwoLetCheck", g.Fill().StyleCheck == TStyleCheck::Check_2);
    SetChk(this, "CustomCheck", g.Fill().StyleCheck == TStyleCheck::Check_Custom);
    // Checking needs the solver; without one installed the item (and its
    // key) stays away rather than doing nothing.
    SetVis(this, "CheckSudokuMen", g.IsSudoku() && SudokuFactory());
    SetVis(this, "LockSubMen", F);
    // Three questions answered in one pass: is there an empty letter square, is there a block, and
    // is there anything at all in the grid. The last counts squares that are not letters, filled
    // letters and bars.
    bool blanks = false, blocks = false, anyContent = false;
    for (int i = 0; i < g.xmaxymax(); ++i) {
        const TSquare* sq = g.Square(i);
        blanks = blanks || sq->IsBlank();
        blocks = blocks || sq->IsBlock();
        anyContent = anyContent || !sq->IsLet() || sq->IsNonBlankLetter() || sq->LeftBar() || sq->TopBar();
    }
    SetEn(this, "FillRandLetMen", F && blanks);
    SetVis(this, "FillRandLetMen", !g.IsSudoku());
    SetEn(this, "RemoveBlanks1", F && (blanks || blocks));
    const bool N = !g.IsWordSearch() && !g.IsSudoku();
    for (const char* n : {"SymMenu", "Stylechecking1", "Gridlibrary1", "GenPatternMen"})
        SetVis(this, n, N);
    // Needs a crossword, and is withheld while the American style check is chosen.
    SetVis(this, "FillBlocksMen", N && g.Fill().StyleCheck != TStyleCheck::Check_US);
    // Reflecting over the diagonal changes nothing in a square grid that is empty and has no
    // keywords, so only then is the item hidden. A blank 15 by 15 grid hides it; a blank 15 by 13
    // grid shows it, since its width and height would change places.
    SetVis(this, "FlipMen", g.xmax() != g.ymax() || anyContent || !g.KeyWords.empty());
    // Opening a file and the pattern generator set the symmetry too: the
    // check mark follows the grid's rule, not the last item clicked.
    if (QAction* sym = MenuItem(QStringLiteral("SymMenu")); sym && sym->menu())
        for (QAction* a : sym->menu()->actions())
            a->setChecked(TSymmetry(a->data().toInt()) == g.EditRules().Sym);
    // The quarter turns map a grid that is not square outside itself; the
    // size can change after the window was made, so this is decided here.
    for (const char* n : {"DualSymMen", "MaxSymMen"})
        SetEn(this, n, g.xmax() == g.ymax());
}

// Finds out what there is to delete and greys the rest. Bars are asked for through the left and
// top side of each square. Keywords come from the grid's list rather than from the squares, and
// "NonThemeDelMen" is shown only when some square carries a theme clue.
void TCWWin::Deleteall1Click()
{
    const TGrid& g = *TheGrid;
    bool letter = false, block = false, bar = false, theme = false;
    for (int i = 0; i < g.xmaxymax(); ++i) {
        const TSquare* sq = g.Square(i);
        letter = letter || sq->IsNonBlankLetter();
        block = block || sq->IsBlock();
        bar = bar || sq->LeftBar() || sq->TopBar();
        theme = theme || sq->HasThemeClue();
    }
    SetEn(this, "DelLettersMen", letter);
    SetEn(this, "RemBlockMen", block);
    SetEn(this, "DelBarsMen", bar);
    SetEn(this, "DelKeyWordsMen", !g.KeyWords.empty());
    SetVis(this, "NonThemeDelMen", theme);
}

// Decides by the kind of puzzle: crossword commands are hidden for a sudoku or a word search, and
// commands for word-search puzzles appear only there. Greying for a running fill is not handled
// here; RunOpeningHandler adds it afterwards.
void TCWWin::WordsMenuClick()
{
    const TGrid& g = *TheGrid;
    const bool A = IsActiveForm();
    // The search and fill commands need a crossword and an active window. The loop below both
    // hides and disables them when this is false.
    const bool V = !g.IsWordSearch() && !g.IsSudoku() && A;
    SetVis(this, "CheckAccidMen", !g.IsSudoku());
    SetVis(this, "WdStatMen", !g.IsSudoku());
    for (const char* n : {"VocabMen", "AutoFindMenu", "AutoFindAny", "FillGridMenu"}) {
        SetVis(this, n, V);
        SetEn(this, n, V);
    }
    // A sudoku is filled by the solver: without one there is nothing to offer.
    const bool autoFill = !g.IsWordSearch() && A && (!g.IsSudoku() || SudokuFactory());
    SetEn(this, "AutoFillMenu", autoFill);
    SetVis(this, "AutoFillMenu", autoFill);
    SetVis(this, "HiddenMen", g.IsWordSearch());
    // The checker reads crossing words: sudoku and word-search grids have none.
    SetVis(this, "GridInsightMen", !g.IsWordSearch() && !g.IsSudoku());
    for (const char* n : {"WordSearchMen", "N1", "KeywordMen", "PuzWdScoreMen", "ViewEditScoreMen"})
        SetVis(this, n, !g.IsSudoku());
    // Complete words: a keyword of a word search, else a slot whose answer
    // has no unknown letter.
    bool words = false;
    // Scores can be changed only for words that are complete, so one is enough to enable both
    // score items, and the search stops at the square where it is found. "GATO" counts, while
    // "GA?O" does not, the question mark standing for an unknown letter.
    if (g.IsWordSearch()) {
        words = !g.KeyWords.empty();
    } else if (!g.IsSudoku()) {
        for (int i = 0; i < g.xmaxymax() && !words; ++i) {
            const TSquare* sq = g.Square(i);
            for (bool across : {true, false}) {
                if (sq->HasWordSlotStart(across) && !g.GetSolutionWord(sq->Pos(), across, true).contains(u'?'))
                    words = true;
            }
        }
    }
    SetEn(this, "PuzWdScoreMen", words);
    SetEn(this, "ViewEditScoreMen", words);
    SetVis(this, "WordSearchClueFont", g.IsWordSearch());
    SetVis(this, "WSFontBreak", g.IsWordSearch());
    // The item is hidden unless the main window has its dictionary library loaded. m_main is
    // tested first because it may be null.
    const bool vantrel = m_main && m_main->DictLib.Loaded();
    SetVis(this, "VantrelMen", vantrel);
    SetEn(this, "VantrelMen", vantrel);
}

// Unlike the handlers that only read the grid, this one also updates it: the solution words are
// fixed up before the unwritten clues are counted, so the two calls must stay in this order.
void TCWWin::ClueMenuClick()
{
    TGrid& g = *TheGrid;
    const TClueNumbering n = g.ClueSettings().ClueProps.ClueNumbering;
    SetVis(this, "ResortMen", n == TClueNumbering::ClNumberless || n == TClueNumbering::ClRandomByDirec);
    g.FixupSolutionWords(true, false);
    const int U = g.UnwrittenClues(true);
    // The commands that write or link clues under the grid's numbers are for
    // puzzles whose clues are such lists.
    const bool lists = g.HasClueLists();
    // Generating clues or taking them from the database makes sense only while some clue is still
    // unwritten, so a count of 0 greys both items.
    SetEn(this, "ClueGenMenu", lists && U > 0);
    SetEn(this, "AddDataCluesMen", lists && U > 0);
    SetEn(this, "LinkMenu", lists);
    SetEn(this, "ImportClueMen", lists);
    SetEn(this, "EditClueMenu", !g.IsCoded());
    SetEn(this, "ReviewCluesMenu", !g.IsCoded());
    // The database can take clues only if some have been written. If the total and the unwritten
    // count are both 30, there are none and the item is greyed; with 29 unwritten it is enabled.
    // Grids with clue squares skip this count.
    SetEn(this, "AddPuzCluesMenu",
          (g.HasClues() && g.GetTotClues(true) != g.UnwrittenClues(false)) || g.HasClueSquares());
}

void TCWWin::Viewpuzzle1Click()
{
    const TGrid& g = *TheGrid;
    // Editing has no flag of its own: it is the view that remains when neither the puzzle nor the
    // solution view is on.
    SetChk(this, "EditViewMen", !g.ViewState().FPuzView && !g.ViewState().SolutionView);
    SetChk(this, "PuzViewMen", g.ViewState().FPuzView);
    SetChk(this, "SolViewMen", g.ViewState().SolutionView);
    // Reversed on purpose, because the item speaks of hiding the numbers while DefShowNumbers
    // tells whether they are shown.
    SetChk(this, "HideEditNumbersMen", !DefShowNumbers());
}

// Sets each mark from the locks as they stand now. For a group of squares the mark means that all
// of them are locked, so a single unlocked square clears it.
void TCWWin::LockSubMenClick()
{
    TGrid& g = *TheGrid;
    SetChk(this, "LockGridMen", g.EditRules().LockedGrid);
    SetChk(this, "LockPatternMen", g.EditRules().LockedGridPattern);
    bool all = true;
    for (const TSquare* sq : g.SelectedSquares(true))
        all = all && sq->Locked();
    SetChk(this, "LockSquareMen", all);
    // The word lock needs a letter square in a crossword. When the item is hidden, the current
    // word is not gathered at all.
    const bool wordVis = g.CurSq()->IsLet() && !g.IsWordSearch() && !g.IsSudoku();
    SetVis(this, "LockWordMen", wordVis);
    if (wordVis) {
        const std::vector<TSquare*> word = g.CurrentWordSquares(true);
        bool locked = true;
        for (const TSquare* sq : word)
            locked = locked && sq->Locked();
        // A single square is no word, and "LockSquareMen" already serves it, so the item is greyed
        // for a length of 1.
        SetEn(this, "LockWordMen", word.size() > 1);
        SetChk(this, "LockWordMen", locked);
    }
    const std::vector<TSquare*> others = g.NonLetterSquares();
    SetVis(this, "LockBlocksMen", !others.empty());
    // Without squares other than letters the item is hidden and its mark left alone; the loop
    // would otherwise find an empty list to be fully locked.
    if (!others.empty()) {
        bool locked = true;
        for (const TSquare* sq : others)
            locked = locked && sq->Locked();
        SetChk(this, "LockBlocksMen", locked);
    }
    // Bars can be locked only where the puzzle may have them: not in a word search or sudoku, nor
    // when the grid's rules exclude bars.
    SetVis(this, "LockBarsMen", !g.IsWordSearch() && !g.IsSudoku() && !g.EditRules().NoBars);
    SetChk(this, "LockBarsMen", g.EditRules().LockedBars);
    SetEn(this, "UnlockMen", g.EditRules().LockedBars || g.EditRules().LockedGrid || g.HasLockedSquares());
}

} // namespace qlx
