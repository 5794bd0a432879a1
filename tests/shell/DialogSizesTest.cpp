// Every dialog opens at a size its contents can be read at: a text box is
// at least as wide as what it is meant to hold, a list shows three rows or
// more, a tab row shows every tab's whole title; on each of its pages
// every access key belongs to one control; and on a screen of 1600 x 1000
// at 200 % every button can be reached. Each window is made as the
// program makes it and shown at its default size; the test lists every
// box, list and tab that is too small and every key that two controls
// share.

#include "ShellFixture.h"
#include "tests/shell/Mnemonics.h"
#include "tests/shell/SourceFiles.h"
#include "tests/wordlists/ListHelpers.h"

#include "base/ui/Controls.h"
#include "base/ui/FindDialog.h"
#include "base/ui/HintForm.h"
#include "clues/ui/CharMapDi.h"
#include "clues/ui/ClueAssist.h"
#include "clues/ui/DictAnswerDi.h"
#include "clues/ui/ReviewOptionsDi.h"
#include "clues/ui/ThemeGenerator.h"
#include "export/ui/AppletExportDi.h"
#include "export/ui/UploadWaitDi.h"
#include "export/ui/WebAdminDi.h"
#include "fill/ui/AutoFillDi.h"
#include "fill/ui/FillWdsDi.h"
#include "fill/ui/GridInsightDi.h"
#include "newpuzzle/ui/GridGeneratorDi.h"
#include "newpuzzle/ui/StartWizDi.h"
#include "print/ui/PrintPreview.h"
#include "shell/AssistantHost.h"
#include "shell/NotepadDi.h"
#include "shell/Splash.h"
#include "wordlists/ui/AutoFindDi.h"
#include "wordlists/ui/WordFindDi.h"
#include "clues/ui/AddPuzCluesDi.h"
#include "clues/ui/ClueDatabaseManager.h"
#include "clues/ui/ClueDbDialogs.h"
#include "clues/ui/ClueEdit.h"
#include "clues/ui/ClueFileDialogs.h"
#include "clues/ui/CluePropDi.h"
#include "clues/ui/ClueSqDi.h"
#include "clues/ui/InfoDi.h"
#include "clues/ui/LinkWordsDi.h"
#include "clues/ui/MergeDialogs.h"
#include "clues/ui/ReviewDi.h"
#include "clues/ui/SpellDi.h"
#include "clues/ui/TagForm.h"
#include "export/ui/ExportDialog.h"
#include "export/ui/JavaProp.h"
#include "export/ui/UploadDi.h"
#include "export/ui/WebAdminDi.h"
#include "export/ui/WebExportDialogs.h"
#include "export/ui/WordPrintDi.h"
#include "fill/ui/CustomFillNumberDi.h"
#include "fill/ui/ListUsageDi.h"
#include "fill/ui/StatDi.h"
#include "formats/ui/UnlockPuzDi.h"
#include "grid/ui/GridEditDialogs.h"
#include "grid/ui/GridPropDialog.h"
#include "grid/ui/MyFontDialog.h"
#include "grid/ui/PropertyBox.h"
#include "grid/ui/StyleCheckDi.h"
#include "gridio/ui/PasteDi.h"
#include "newpuzzle/ui/CustomSudokuForm.h"
#include "newpuzzle/ui/FilterGridDi.h"
#include "newpuzzle/ui/GridLibraryDi.h"
#include "newpuzzle/ui/KeyWordDi.h"
#include "newpuzzle/ui/PatternDialogs.h"
#include "newpuzzle/ui/SudokuFillForm.h"
#include "newpuzzle/ui/VocabDi.h"
#include "newpuzzle/ui/WordsUsedDi.h"
#include "print/ui/HeaderDialog.h"
#include "print/ui/PrintDialogs.h"
#include "shell/BackupDialogs.h"
#include "shell/Main.h"
#include "shell/PrefDi.h"
#include "shell/ThemeDi.h"
#include "wordlists/ui/AnagDi.h"
#include "wordlists/ui/AutoBackupDi.h"
#include "wordlists/ui/ListUpdateDialogs.h"
#include "wordlists/ui/SmallListDialogs.h"
#include "wordlists/ui/WordListDi.h"
#include "wordlists/ui/WordScoresDialogs.h"
#include "wordlists/WordListList.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>
#include <functional>
#include <set>
#include <memory>

namespace qlx {
namespace {

// What a text box is expected to hold when nothing narrower is said: a word
// of a puzzle or a name.
constexpr int kExpectedChars = 10;
constexpr int kLeastRows = 3;

// Access keys that captions as the design gives them mark twice on one
// page: the toolkit moves between their controls on each press.
const QStringList kKeysTheDesignShares{
    QStringLiteral("qlx::TCluePropDi: Alt+M: Nú&meros en negrita, Nor&mal"),
    QStringLiteral("qlx::TCluePropDi: Alt+F: Al&fabeto:, &Fuente..."),
    QStringLiteral("qlx::TImportCSVDi: Alt+U: &Unicode, E&uropeo oriental"),
    QStringLiteral("qlx::TGridPropDialog: Alt+E: Lín&eas:, Fu&ente grilla..."),
    QStringLiteral("qlx::TGridPropDialog: Alt+R: No&rmal, Po&r letra"),
    QStringLiteral("qlx::TGridPropDialog: Alt+A: &Alfabéticamente, &Aplicar"),
    QStringLiteral("qlx::TGridPropDialog: Alt+A: &Ancho punta:, &Aplicar"),
    QStringLiteral("qlx::TVocabDi: Alt+U: &Usar base de datos:,     &Usar Palabras    "),
    QStringLiteral("qlx::TVocabDi: Alt+P: &Puntaje mín. de palabra:,   O&pciones  "),
    QStringLiteral("qlx::TVocabDi: Alt+B: &Bloques (cuadrados negros), Construir rompeca&bezas"),
    QStringLiteral("qlx::TVocabDi: Alt+D: &Diagonal, &Debe vincularse"),
    QStringLiteral("qlx::TVocabDi: Alt+U: Evitar d&uplicar subsecuencias,     &Usar Palabras    "),
    QStringLiteral("qlx::TExportDi: Alt+C: &Cargar exportación:, &Colocar texto alrededor de grilla"),
    QStringLiteral("qlx::TExportDi: Alt+O: C&olumnas:, C&opiar al portapapeles"),
    QStringLiteral("qlx::TExportDi: Alt+P: &Pistas en un párrafo, &Prop. de la pista..."),
    QStringLiteral("qlx::TPrefDi: Alt+A: Siempre export&ar carpeta por defecto a carpeta rompecabezas, &Ayuda"),
    QStringLiteral("qlx::TPrefDi: Alt+A: P&alabra clave seleccionada:, &Ayuda"),
    QStringLiteral("qlx::TPrefDi: Alt+A: Horizont&almente luego verticalmente, &Ayuda"),
    QStringLiteral("qlx::TPrefDi: Alt+A: &Agregar..., &Ayuda"),
};

// The tabs of a shown window's tab rows that do not show their whole title
// (elided, or out of the row or the window), one line each.
QStringList CutTabs(QWidget& window)
{
    QStringList found;
    const QString where = window.metaObject()->className();
    // A window larger than the screen shows its contents on a scrolling
    // page: the tabs are whole on that page.
    QWidget* page = window.findChild<QWidget*>(QStringLiteral("ScreenFitPage"));
    QWidget& shown = page ? *page : window;
    const QRect inWindow = shown.rect();
    for (QTabBar* bar : window.findChildren<QTabBar*>()) {
        if (!bar->isVisibleTo(&window) || bar->window() != &window)
            continue;
        for (int t = 0; t < bar->count(); ++t) {
            if (!bar->isTabVisible(t))
                continue;
            const QString text = bar->tabText(t).remove(QLatin1Char('&')).trimmed();
            const QRect r = bar->tabRect(t);
            const int need = bar->fontMetrics().horizontalAdvance(text);
            if (!bar->rect().contains(r) || !inWindow.contains(QRect(bar->mapTo(&shown, r.topLeft()), r.size()))
                || r.width() < need)
                found << QStringLiteral("%1: tab \"%2\" shows %3 px of %4 px wide, %5 needs %6")
                             .arg(where, text)
                             .arg(r.width())
                             .arg(bar->width())
                             .arg(text)
                             .arg(need);
        }
    }
    return found;
}

// What a shown window shows on one page: the boxes and lists that are too
// small, the cut tabs and the keys two controls share.
QStringList PageFaults(QWidget& window)
{
    QStringList found;
    const QString where = window.metaObject()->className();
    for (QLineEdit* edit : window.findChildren<QLineEdit*>()) {
        if (!edit->isVisibleTo(&window))
            continue;
        // A spin box's or combo box's own editor is sized by its owner for
        // numbers or the list's entries, a table's cell editor by its cell.
        if (qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) || qobject_cast<QComboBox*>(edit->parentWidget())
            || qobject_cast<QAbstractItemView*>(edit->parentWidget()->parentWidget()))
            continue;
        const int chars = std::min(kExpectedChars, edit->maxLength());
        const int need = LineEditWidthForChars(edit, chars);
        if (edit->width() < need)
            found << QStringLiteral("%1: text box %2 is %3 px wide, %4 characters need %5")
                         .arg(where, edit->objectName())
                         .arg(edit->width())
                         .arg(chars)
                         .arg(need);
    }
    for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
        // A combo box's drop-down list lives in a window of its own.
        // A table's headers are views of their own, sized by the table.
        if (!view->isVisibleTo(&window) || view->window() != &window || qobject_cast<QHeaderView*>(view))
            continue;
        const int row = ItemRowHeight(view);
        if (view->viewport()->height() < kLeastRows * row)
            found << QStringLiteral("%1: list %2 shows %3 px, %4 rows need %5")
                         .arg(where, view->objectName())
                         .arg(view->viewport()->height())
                         .arg(kLeastRows)
                         .arg(kLeastRows * row);
    }
    found << CutTabs(window);
    for (const QString& keys : test::SharedMnemonics(&window))
        if (!kKeysTheDesignShares.contains(where + QStringLiteral(": ") + keys))
            found << where + QStringLiteral(": ") + keys;
    return found;
}

// Shows the window at its default size and lists what PageFaults finds on
// each page of each of its tab rows.
QStringList TooSmall(QWidget& window)
{
    window.show();
    QApplication::processEvents();
    QStringList found = PageFaults(window);
    for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
        if (tabs->window() != &window)
            continue;
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == shown || !tabs->isTabVisible(i))
                continue;
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            found << PageFaults(window);
        }
        tabs->setCurrentIndex(shown);
    }
    window.hide();
    found.removeDuplicates();
    return found;
}

// The classes of the program's windows: its dialogs, its main window, the
// tool windows named as windows ("...Di", "...Form") and every class made
// from one of them.
QStringList ProgramWindowClasses()
{
    static const QRegularExpression declaration(QStringLiteral(R"(^class (T\w+)\b[^;]*?:([^{;]*))"));
    static const QRegularExpression base(QStringLiteral(R"(public +([\w:]+))"));
    std::map<QString, QStringList> bases;
    for (const auto& [path, lines] : test::ProgramSources(test::SourceRoot())) {
        if (!path.endsWith(QLatin1String(".h")))
            continue;
        for (const QString& line : lines) {
            const QRegularExpressionMatch m = declaration.match(line);
            if (!m.hasMatch())
                continue;
            for (auto it = base.globalMatch(m.captured(2)); it.hasNext();)
                bases[m.captured(1)] << it.next().captured(1);
        }
    }
    const auto namedAsWindow = [](const QString& c) {
        return c.endsWith(QLatin1String("Di")) || c.endsWith(QLatin1String("DiQX"))
            || c.endsWith(QLatin1String("Form"));
    };
    QStringList found;
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [c, of] : bases) {
            if (found.contains(c))
                continue;
            for (const QString& b : of)
                if (b == QLatin1String("QDialog") || b == QLatin1String("QMainWindow") || found.contains(b)
                    || (b == QLatin1String("QWidget") && namedAsWindow(c))) {
                    found << c;
                    grew = true;
                    break;
                }
        }
    }
    return found;
}

// A screen of 1600 x 1000 at 200 %: 800 x 500 of the program's pixels, less
// a panel of the desktop and the window's title bar and borders.
const QRect kRoomAt200(4, 32, 800 - 8, 500 - 32 - 36);

// What a window fitted to that room still cannot show: the window past the
// room, or a button neither inside the window nor on its scrolling page.
QStringList PastTheRoom(QWidget& window)
{
    QStringList found;
    const QString where = window.metaObject()->className();
    window.show();
    QApplication::processEvents();
    FitWindowToRoom(&window, kRoomAt200);
    QApplication::processEvents();
    if (window.width() > kRoomAt200.width() || window.height() > kRoomAt200.height())
        found << QStringLiteral("%1: %2 x %3 px on a room of %4 x %5")
                     .arg(where)
                     .arg(window.width())
                     .arg(window.height())
                     .arg(kRoomAt200.width())
                     .arg(kRoomAt200.height());
    const QWidget* page = window.findChild<QWidget*>(QStringLiteral("ScreenFitPage"));
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(&window) || b->window() != &window || (page && page->isAncestorOf(b)))
            continue;
        const QRect at(b->mapTo(&window, QPoint(0, 0)), b->size());
        if (!window.rect().contains(at))
            found << QStringLiteral("%1: button \"%2\" out of the window").arg(where, b->text());
    }
    window.hide();
    return found;
}

// The class a window was made as, without its namespace (a window without
// a meta-object of its own names its base there).
QString ClassName(const QWidget& w)
{
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(w).name(), nullptr, nullptr, &status);
    const QString out = QString::fromLatin1(status == 0 && name ? name : typeid(w).name());
    std::free(name);
    return out.section(QStringLiteral("::"), -1);
}

using TMake = std::function<std::unique_ptr<QWidget>(QWidget* parent)>;

template <class D, class... A> TMake Make(A... args)
{
    return [=](QWidget* parent) -> std::unique_ptr<QWidget> {
        return std::make_unique<D>(parent, args...);
    };
}

// Windows whose parent comes last.
template <class D, class... A> TMake MakeLast(A... args)
{
    return [=](QWidget* parent) -> std::unique_ptr<QWidget> {
        return std::make_unique<D>(args..., parent);
    };
}

// The word-list manager's host with no lists and no backups.
class NoListsHost : public IWordListManHost {
public:
    TWordListNameList& Lists() override { return m_lists; }
    void LoadWordLists(bool) override { }
    QString ListDir() const override { return {}; }
    QString Vowels() const override { return QStringLiteral("[AEIOU]"); }
    bool CanLookup() const override { return false; }
    void Lookup(const QString&) override { }
    QString ThemeListDir() const override { return {}; }
    QStringList ReadThemeLists() override { return {}; }
    void ThemeUsedWordsDeleted(const QString&) override { }
    TListBackupLimits ListBackupLimits() const override { return {}; }
    void SaveListBackupSettings(const QString&, const TListBackupLimits&) override { }
    void StopListBackupTrim() override { }
    void BackupLists(QWidget*) override { }
    void RestoreLists() override { }

private:
    TWordListNameList m_lists;
};

// Windows whose tabs are made from the user's data, one a word list or a
// printed page: as many as there are, so their row scrolls.
const std::set<QString> kRowsOfTheUsersData{QStringLiteral("TAutoFindDi"), QStringLiteral("TPrintPrevDi")};

class DialogSizes : public test::HiveTest { };

TEST_F(DialogSizes, EveryWindowShowsItsBoxesListsTabsAndKeysAtItsDefaultSize)
{
    MakeUserKey();
    TMain main;
    NoListsHost listHost;
    QPrinter printer;
    TGrid grid(15, 15);
    TGridLibraryPlaces places{[](const QString& name) { return name; },
                              [] {
                                  return QStringList{};
                              }};
    const QStringList names{QStringLiteral("Default"), QStringLiteral("Español")};
    const std::vector<TListChoice> lists{{QStringLiteral("Default"), nullptr}};
    const QString folder = test::TempDir();
    const QString wordsFile = folder + QStringLiteral("/Default.lst");
    const std::unique_ptr<TWordList> words = test::MakeList(wordsFile, kCharsetUTF8, {{QStringLiteral("sol"), 50}});
    const std::unique_ptr<IAssistantHost> assistant = MakeAssistantHost(main);
    IReviewHost reviewHost;
    const auto productKey = [] {
        auto r = std::make_unique<TRegistry>();
        r->OpenKey(test::kProductKey, true);
        return r;
    };
    TAppletEnv webApplet;
    webApplet.openRegistry = productKey;
    webApplet.templateDir = folder;
    webApplet.playerDir = folder;
    TWebStaticEnv webStatic;
    webStatic.openRegistry = productKey;
    webStatic.templateDir = folder;
    webStatic.playerDir = folder;
    const std::vector<std::pair<const char*, TMake>> dialogs = {
        {"find", MakeLast<TFindDialog>()},
        {"hint", MakeLast<THintForm>(HintRequest{"Consejo", "Texto", 0x4, "", 0, 0})},
        {"clue database manager", Make<TClueDatabaseManager>()},
        {"clue database columns", Make<TSelectColumnsDi>(names, names)},
        {"clue square length", Make<TClueSqMaxClueLengthDi>(20)},
        {"new clue database", Make<TNewDatabaseDi>()},
        {"clue database letters", Make<TDataEquivDi>(eqAccents)},
        {"clue database column", Make<TAddDeleteColumnDi>(QStringLiteral("Columna"), names)},
        {"clue database clean-up", Make<TDataCleanupDi>()},
        {"clue editor", Make<TEditDi>(static_cast<IClueEditHost*>(nullptr))},
        {"clue properties", Make<TCluePropDi>(&grid, false)},
        {"review", Make<TReviewDi>(static_cast<IReviewHost*>(nullptr))},
        {"clue CSV import", Make<TImportCSVDi>(QString())},
        {"clue file conversion", Make<TDataConvertDi>(QString())},
        {"clue import report", Make<TImportReportDi>(names)},
        {"clue CSV export", Make<TExportCSVDi>(names)},
        {"link words", MakeLast<TLinkWordsDi>()},
        {"clue square editor", Make<TClueSqDi>(static_cast<IClueSqHost*>(nullptr))},
        {"spelling", MakeLast<TSpellDi>()},
        {"spelling of clues", MakeLast<TSpellSc>()},
        {"clue database wait", Make<TDataWaitDi>()},
        {"clue database merge", Make<TfrmMerge>([names] { return names; }, QStringLiteral("Default"))},
        {"puzzle information", Make<TInfoDi>()},
        {"tags", MakeLast<TTagForm>()},
        {"web page options", MakeLast<THTMLOptDi>()},
        {"upload", MakeLast<TUploadDi>()},
        {"change password", MakeLast<TChangePasswordDi>()},
        {"applet properties", MakeLast<TJavaProp>()},
        {"fill numbers", Make<TCustomFillNumberDi>()},
        {"list usage", Make<TListUsageDi>()},
        {"unlock puzzle", Make<TUnlockPuzDi>()},
        {"grid properties", Make<TGridPropDialog>()},
        {"grid fonts", Make<TMyFontDialog>()},
        {"square properties", Make<TPropertyBox>()},
        {"style check", Make<TStyleCheckDi>(DefaultStyleCheckSet(TStyleCheck(0)))},
        {"resize", Make<TResizeDi>(&grid)},
        {"replace letters", Make<TReplaceLetDi>()},
        {"clues from database", Make<TUseDataCluesDi>(names)},
        {"code numbers", Make<TCodeNumbersDi>(&grid)},
        {"fill blocks", Make<TFillBlockDi>()},
        {"paste picture", Make<TPasteDi>()},
        {"custom sudoku", MakeLast<TCustomSudokuForm>()},
        {"sudoku fill", MakeLast<TSudokuFillForm>()},
        {"filter patterns", Make<TFilterGridDi>()},
        {"rename pattern", Make<TPatternRenameDi>(QStringLiteral("American"), names, QStringLiteral("Default"))},
        {"merge libraries", Make<TMergelibDi>(names, false)},
        {"add pattern", Make<TAddGridDi>(places)},
        {"use library pattern", Make<TUseLibGridDi>(places)},
        {"keywords",
         [&grid](QWidget* parent) -> std::unique_ptr<QWidget> {
             return std::make_unique<TKeyWordDi>(&grid, parent);
         }},
        {"hidden word", MakeLast<THiddenWordMakeDi>()},
        {"hidden word letters", MakeLast<THiddenWordDi>(QStringLiteral("ABC"))},
        {"vocabulary", MakeLast<TVocabDi>()},
        {"word search",
         [](QWidget* parent) -> std::unique_ptr<QWidget> {
             auto d = std::make_unique<TVocabDi>(parent);
             d->SetWordSearchMode(true);
             return d;
         }},
        {"words used",
         [](QWidget* parent) -> std::unique_ptr<QWidget> {
             std::unique_ptr<TWordsUsedDi> d(TWordsUsedDi::GetInstance(parent));
             const QStringList unused{QStringLiteral("mar")};
             d->SetWords({QStringLiteral("sol")}, &unused);
             return d;
         }},
        {"statistics", Make<TStatDi>(TStatDiServices{})},
        {"anagrams",
         [&main](QWidget* parent) -> std::unique_ptr<QWidget> {
             return std::make_unique<TAnagDi>(main.WordToolsHost(), parent);
         }},
        {"word list manager",
         [&listHost](QWidget* parent) -> std::unique_ptr<QWidget> {
             return std::make_unique<TWordListDi>(parent, listHost);
         }},
        {"list backups",
         [&listHost](QWidget* parent) -> std::unique_ptr<QWidget> {
             return std::make_unique<TAutoBackupDi>(parent, listHost);
         }},
        {"filter list", Make<TFilterScoreDi>(names, std::vector<int>{}, std::vector<int>{})},
        {"word worksheet",
         [&printer](QWidget* parent) -> std::unique_ptr<QWidget> {
             return std::make_unique<TWordPrintDi>(parent, printer, TWordPrintPorts{});
         }},
        {"export", MakeLast<TExportDi>(static_cast<IExportHost*>(nullptr))},
        {"page headers", Make<TMainHeaderDi>(QString())},
        {"abort print", Make<TAbortPrintDi>()},
        {"page setup", Make<TPageSetupDi>(TPageSetup{2500, 2300, 2400, 2300}, [](const TPageSetup&) {})},
        {"backup list", Make<TBackupListForm>()},
        {"preferences", Make<TPrefDi>(QStringLiteral("ES"), false, QString())},
        {"theme", Make<TThemeDi>(TThemeDi::TActions{})},
        {"letter equivalences", Make<TEquivLetDi>()},
        {"merge lists", Make<TMergeDi>(names)},
        {"list name", Make<TListNameDi>()},
        {"save as text", Make<TSaveTxtDi>()},
        {"list backup wait", Make<TBackWaitDi>()},
        {"list statistics", Make<TListStatsDi>()},
        {"list update wait", Make<TWaitUpdatingDi>()},
        {"word score", Make<TWdScoreDi>()},
        {"add words", Make<TEditAddDi>(lists)},
        {"remove words", Make<TRemoveWordsDi>(lists)},
        {"puzzle word scores", Make<TPuzWdScChangeDi>(lists, true)},
        {"about", MakeLast<TAboutDi>(QStringLiteral("Quorlex 11"))},
        {"clues of puzzles to the database",
         [&main, &grid](QWidget* parent) -> std::unique_ptr<QWidget> {
             return std::make_unique<TAddPuzCluesDi>(parent, main.AddPuzCluesServices(), &grid, false);
         }},
        {"list change wait",
         [&words](QWidget* parent) -> std::unique_ptr<QWidget> {
             return std::make_unique<TAddWaitDi>(parent, *words);
         }},
        {"web puzzle", MakeLast<TAppletExportDi>(webApplet)},
        {"static web page", MakeLast<TExportWebStaticDi>(webStatic)},
        {"web account", MakeLast<TWebAdminDi>(TWebAdminEnv{})},
        {"fill", Make<TAutoFillDi>(names, names, TAutoFillRec{}, false)},
        {"find words as typed",
         [&main](QWidget* parent) -> std::unique_ptr<QWidget> {
             return std::make_unique<TAutoFindDi>(main.WordToolsHost(), parent);
         }},
        {"find words",
         [&main](QWidget* parent) -> std::unique_ptr<QWidget> {
             return std::make_unique<TWordFindDiQX>(main.WordToolsHost(), parent);
         }},
        {"code page", Make<TCodePageDi>(QByteArray("casa;50\ncami\xf3n;60\n"), 1252u)},
        {"dropped list separator",
         Make<TDropSeparatorDi>(QStringLiteral("Las líneas pueden leerse de 2 maneras."), names)},
        {"diagonal arrows",
         [](QWidget* parent) -> std::unique_ptr<QWidget> {
             // The arrows window belongs to a clue-square editor; the owner
             // of the table's windows keeps the editor.
             auto* editor = new TClueSqDi(parent, static_cast<IClueSqHost*>(nullptr));
             return std::make_unique<TDiagArrowForm>(*editor);
         }},
        {"dictionary answer", Make<TDictAnswerDi>(std::function<void(const QString&)>())},
        {"words of the fill",
         [&main](QWidget* parent) -> std::unique_ptr<QWidget> {
             return std::unique_ptr<QWidget>(
                 TFillWdsDi::GetInstance(parent, main.FillWordsServices(), nullptr, nullptr));
         }},
        {"pattern generator",
         Make<TGridGeneratorDi>(std::function<QString()>([] { return QString(); }),
                                std::function<void(const QString&)>([](const QString&) {}))},
        {"grid insight",
         Make<TGridInsightDi>(TGridInsightOptions{}, std::function<void(const TGridInsightOptions&)>())},
        {"pattern libraries",
         [&main](QWidget*) -> std::unique_ptr<QWidget> {
             main.ShowGridLibraryManager();
             std::unique_ptr<QWidget> d(main.GridLibraryManager.data());
             d->hide();
             return d;
         }},
        {"clue assistant",
         [&assistant, &grid](QWidget* parent) -> std::unique_ptr<QWidget> {
             return std::make_unique<TClueAssistant>(*assistant, &grid, parent);
         }},
        {"clue assistant for one answer",
         [&assistant](QWidget* parent) -> std::unique_ptr<QWidget> {
             return std::make_unique<TOneClueAssistant>(*assistant, parent);
         }},
        {"theme list assistant",
         [&assistant](QWidget* parent) -> std::unique_ptr<QWidget> {
             return std::make_unique<TThemeListGenDi>(*assistant, parent);
         }},
        {"print preview",
         [&main, &printer](QWidget* parent) -> std::unique_ptr<QWidget> {
             return std::make_unique<TPrintPrevDi>(parent, printer, main.PrintHost(), false);
         }},
        {"print",
         [&printer](QWidget* parent) -> std::unique_ptr<QWidget> {
             return std::make_unique<TThePrintDi>(parent, printer, TPrintDialogPorts{});
         }},
        {"score of the selected words",
         [](QWidget* parent) -> std::unique_ptr<QWidget> {
             // The popup stands beside the word view of its owner.
             auto* view = new QListWidget(parent);
             return std::make_unique<TScorePopupDi>(parent, view);
         }},
        {"list of the statistics", Make<TSelectListDi>(names, QString(), 5)},
        {"new puzzle",
         [&main](QWidget* parent) -> std::unique_ptr<QWidget> {
             return std::make_unique<TStartWizDi>(&main.WizardHost, parent);
         }},
        {"upload wait", Make<TUploadWaitDi>()},
        {"delete vocabulary words",
         [&grid](QWidget* parent) -> std::unique_ptr<QWidget> {
             return std::make_unique<TVocabDeleteDi>(&grid, parent);
         }},
        {"score in several lists",
         Make<TWdScoreListsDi>(std::vector<std::pair<QString, TWordList*>>{{QStringLiteral("Default"), nullptr}})},
        {"rescore the puzzle's words",
         [&lists](QWidget* parent) -> std::
                                       unique_ptr<QWidget> {
                                           return std::make_unique<TWordScoresEditDi>(parent, lists, nullptr);
                                       }},
        {"notepad", MakeLast<TNotepadDi>()},
        {"review options",
         [&reviewHost](QWidget* parent) -> std::
                                            unique_ptr<QWidget> {
                                                return std::make_unique<TReviewOptionsDi>(parent, &reviewHost);
                                            }},
        {"character map", MakeLast<TCharMapDi>()},
    };
    // A desktop's font is often larger than the test's: the windows are
    // looked at in one a third larger, so that what fits only narrowly
    // shows.
    const QFont font = QApplication::font();
    QFont larger = font;
    larger.setPointSizeF(font.pointSizeF() * 4 / 3);
    QApplication::setFont(larger);
    QWidget owner;
    QStringList problems;
    std::set<QString> made;
    for (const auto& [name, make] : dialogs) {
        SCOPED_TRACE(name);
        std::unique_ptr<QWidget> d = make(&owner);
        ASSERT_TRUE(d) << name;
        // The table owns the window: one that goes when it loses the focus
        // (the theme dialog) only hides here.
        d->setAttribute(Qt::WA_DeleteOnClose, false);
        made.insert(ClassName(*d));
        problems << TooSmall(*d);
        problems << PastTheRoom(*d);
    }
    // The main window with its tool bar's tabs.
    problems << TooSmall(main);
    made.insert(ClassName(main));
    QApplication::setFont(font);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();

    // Every window the program can show is in the table: a new one cannot
    // be left out of the checks.
    const std::map<QString, QString> kShownElsewhere{
        {QStringLiteral("TAlwaysEnabledForm"), QStringLiteral("the base of windows in the table")},
        {QStringLiteral("TLLMForm"), QStringLiteral("the base of the assistants in the table")},
        {QStringLiteral("TEditDataClue"), QStringLiteral("the clue record of the database manager, in its own test")},
        {QStringLiteral("TMainInstallDi"), QStringLiteral("the setup program's window, in its own test")},
        {QStringLiteral("TReplaceDi"), QStringLiteral("the setup program's window, in its own test")},
        {QStringLiteral("TReplaceListDi"), QStringLiteral("the setup program's window, in its own test")},
    };
    const QStringList windows = ProgramWindowClasses();
    EXPECT_GE(windows.size(), 100);
    for (const QString& window : windows)
        EXPECT_TRUE(made.count(window) || kShownElsewhere.count(window))
            << window.toStdString() << " is a window that no row of the table shows";
    for (const auto& [window, why] : kShownElsewhere)
        EXPECT_TRUE(windows.contains(window)) << window.toStdString() << " is gone: its exception too";

    // Every window whose code makes a tab row is in the table.
    const std::map<QString, QStringList> withTabs = test::ProgramLinesByOwner([](const QString&, const QString& line) {
        return line.contains(QLatin1String("new QTabWidget")) || line.contains(QLatin1String("new QTabBar"));
    });
    EXPECT_GE(withTabs.size(), 15u);
    for (const auto& [owner, where] : withTabs)
        EXPECT_TRUE(made.count(owner) || kRowsOfTheUsersData.count(owner))
            << owner.toStdString() << " makes a tab row (" << where.join(u' ').toStdString() << ") that no row shows";
}

// The program fits each dialog it shows to the screen: one larger than the
// screen takes the screen and scrolls its contents, its OK button with them.
TEST_F(DialogSizes, ADialogLargerThanTheScreenScrollsOnIt)
{
    MakeUserKey();
    TMain main;
    QDialog d(&main);
    auto* layout = new QVBoxLayout(&d);
    auto* large = new QWidget;
    large->setMinimumSize(3000, 3000);
    layout->addWidget(large);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    layout->addWidget(ok);
    d.show();
    QApplication::processEvents();
    const QRect room = d.screen()->availableGeometry();
    EXPECT_TRUE(room.contains(d.frameGeometry()))
        << d.frameGeometry().x() << "," << d.frameGeometry().y() << " " << d.frameGeometry().width() << " x "
        << d.frameGeometry().height() << " in " << room.x() << "," << room.y() << " " << room.width() << " x "
        << room.height();
    auto* area = d.findChild<QScrollArea*>(QStringLiteral("ScreenFitArea"));
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->widget()->isAncestorOf(ok));
    // A dialog that fits stays as it is made, centred over its window.
    main.setGeometry(300, 200, 900, 600);
    main.show();
    QDialog small(&main);
    auto* smallLayout = new QVBoxLayout(&small);
    smallLayout->addWidget(new QPushButton(QStringLiteral("OK")));
    small.show();
    QApplication::processEvents();
    EXPECT_EQ(small.findChild<QScrollArea*>(QStringLiteral("ScreenFitArea")), nullptr);
    const QPoint off = small.frameGeometry().center() - main.frameGeometry().center();
    EXPECT_LE(off.manhattanLength(), 40) << "the dialog shows at " << small.frameGeometry().x() << ","
                                         << small.frameGeometry().y() << ", not over its window";
}

// The check itself finds what it is for: a narrow box, a short list, a tab
// row that cuts its titles and a key two buttons share.
TEST_F(DialogSizes, TheCheckFindsANarrowBoxAShortListACutTabAndASharedKey)
{
    QDialog d;
    auto* edit = new QLineEdit(&d);
    edit->setObjectName(QStringLiteral("Narrow"));
    edit->setGeometry(0, 0, 35, 24);
    auto* list = new QListWidget(&d);
    list->setObjectName(QStringLiteral("Short"));
    list->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    list->setGeometry(0, 30, 200, 40);
    auto* tabs = new QTabWidget(&d);
    for (const char* title : {"Primera página", "Segunda página", "Contenido en"})
        tabs->addTab(new QWidget, QString::fromUtf8(title));
    tabs->setGeometry(0, 80, 120, 60);
    auto* one = new QPushButton(QStringLiteral("&Uno"), &d);
    auto* last = new QPushButton(QStringLiteral("&Usar"), &d);
    one->setGeometry(0, 150, 80, 24);
    last->setGeometry(90, 150, 80, 24);
    d.resize(240, 180);
    const QStringList found = TooSmall(d);
    const auto has = [&found](const QString& part) {
        return std::any_of(found.begin(), found.end(), [&](const QString& f) { return f.contains(part); });
    };
    EXPECT_TRUE(has(QStringLiteral("text box Narrow"))) << found.join('\n').toStdString();
    EXPECT_TRUE(has(QStringLiteral("list Short"))) << found.join('\n').toStdString();
    EXPECT_TRUE(has(QStringLiteral("tab \"Contenido en\""))) << found.join('\n').toStdString();
    EXPECT_TRUE(has(QStringLiteral("Alt+U: &Uno, &Usar"))) << found.join('\n').toStdString();

    // Given the room and keys of their own, the same dialog passes.
    SetMinimumChars(edit, kExpectedChars);
    edit->resize(edit->minimumWidth(), 24);
    list->resize(200, ItemViewHeightForRows(list, kLeastRows));
    ShowWholeTitles(tabs);
    tabs->resize(tabs->sizeHint().width(), 60);
    d.resize(std::max(240, tabs->width()), 180);
    last->setText(QStringLiteral("U&sar"));
    EXPECT_TRUE(TooSmall(d).isEmpty()) << TooSmall(d).join('\n').toStdString();
}

// The clue editor's database panel: a look-up of twenty characters and six
// clues at the editor's default size, also after the user has shrunk it.
TEST_F(DialogSizes, ClueEditorDatabasePanelHasRoomToRead)
{
    MakeUserKey();
    TEditDi editor(nullptr, nullptr);
    editor.show();
    QApplication::processEvents();
    auto* lookup = editor.findChild<QLineEdit*>(QStringLiteral("DatLookup"));
    auto* frame = editor.findChild<QWidget*>(QStringLiteral("ClueFrame"));
    ASSERT_TRUE(lookup && frame);
    auto* grid = frame->findChild<QAbstractItemView*>();
    ASSERT_TRUE(grid);
    EXPECT_GE(lookup->width(), LineEditWidthForChars(lookup, 20));
    EXPECT_GE(grid->minimumHeight(), ItemViewHeightForRows(grid, 6));
    // The user's size stands where it leaves the panel its room.
    const QSize larger = editor.size() + QSize(80, 60);
    editor.resize(larger);
    QApplication::processEvents();
    EXPECT_EQ(editor.size(), larger);
    editor.resize(100, 100);
    QApplication::processEvents();
    EXPECT_GE(lookup->width(), LineEditWidthForChars(lookup, 20));
}

} // namespace
} // namespace qlx
