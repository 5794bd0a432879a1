// Every dialog opens at a size its contents can be read at: a text box is
// at least as wide as what it is meant to hold, a list shows three rows or
// more. Each dialog is made as the program makes it and shown at its
// default size; the test lists every box and list that is too small.

#include "ShellFixture.h"

#include "base/ui/Controls.h"
#include "base/ui/FindDialog.h"
#include "base/ui/HintForm.h"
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
#include "export/ui/JavaProp.h"
#include "export/ui/UploadDi.h"
#include "export/ui/WebAdminDi.h"
#include "export/ui/WebExportDialogs.h"
#include "fill/ui/CustomFillNumberDi.h"
#include "fill/ui/ListUsageDi.h"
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
#include "print/ui/PrintDialogs.h"
#include "shell/BackupDialogs.h"
#include "shell/PrefDi.h"
#include "shell/ThemeDi.h"
#include "wordlists/ui/ListUpdateDialogs.h"
#include "wordlists/ui/SmallListDialogs.h"
#include "wordlists/ui/WordScoresDialogs.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

#include <functional>
#include <memory>

namespace qlx {
namespace {

// What a text box is expected to hold when nothing narrower is said: a word
// of a puzzle or a name.
constexpr int kExpectedChars = 10;
constexpr int kLeastRows = 3;

// The boxes and lists of a shown dialog that are too small, one line each.
QStringList TooSmall(QDialog& dialog)
{
    dialog.show();
    QApplication::processEvents();
    QStringList found;
    const QString where = dialog.metaObject()->className();
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
        if (!edit->isVisibleTo(&dialog))
            continue;
        // A spin box's or combo box's own editor is sized by its owner for
        // numbers or the list's entries.
        if (qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) || qobject_cast<QComboBox*>(edit->parentWidget()))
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
    for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>()) {
        if (!view->isVisibleTo(&dialog) || qobject_cast<QComboBox*>(view->parentWidget()))
            continue;
        const int row = ItemRowHeight(view);
        if (view->viewport()->height() < kLeastRows * row)
            found << QStringLiteral("%1: list %2 shows %3 px, %4 rows need %5")
                         .arg(where, view->objectName())
                         .arg(view->viewport()->height())
                         .arg(kLeastRows)
                         .arg(kLeastRows * row);
    }
    dialog.hide();
    return found;
}

using TMake = std::function<std::unique_ptr<QDialog>(QWidget* parent)>;

template <class D, class... A> TMake Make(A... args)
{
    return [=](QWidget* parent) -> std::unique_ptr<QDialog> {
        return std::make_unique<D>(parent, args...);
    };
}

// Dialogs whose parent comes last.
template <class D, class... A> TMake MakeLast(A... args)
{
    return [=](QWidget* parent) -> std::unique_ptr<QDialog> {
        return std::make_unique<D>(args..., parent);
    };
}

class DialogSizes : public test::HiveTest { };

TEST_F(DialogSizes, EveryDialogShowsItsBoxesAndListsAtTheirDefaultSize)
{
    MakeUserKey();
    TGrid grid(15, 15);
    TGridLibraryPlaces places{[](const QString& name) { return name; },
                              [] {
                                  return QStringList{};
                              }};
    const QStringList names{QStringLiteral("Default"), QStringLiteral("Español")};
    const std::vector<TListChoice> lists{{QStringLiteral("Default"), nullptr}};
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
         [&grid](QWidget* parent) -> std::unique_ptr<QDialog> {
             return std::make_unique<TKeyWordDi>(&grid, parent);
         }},
        {"hidden word", MakeLast<THiddenWordMakeDi>()},
        {"hidden word letters", MakeLast<THiddenWordDi>(QStringLiteral("ABC"))},
        {"vocabulary", MakeLast<TVocabDi>()},
        {"words used", Make<TWordsUsedDi>()},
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
    };
    QWidget owner;
    QStringList problems;
    for (const auto& [name, make] : dialogs) {
        SCOPED_TRACE(name);
        std::unique_ptr<QDialog> d = make(&owner);
        ASSERT_TRUE(d) << name;
        problems << TooSmall(*d);
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// The check itself finds what it is for: a narrow box and a short list.
TEST_F(DialogSizes, TheCheckFindsANarrowBoxAndAShortList)
{
    QDialog d;
    auto* edit = new QLineEdit(&d);
    edit->setObjectName(QStringLiteral("Narrow"));
    edit->setGeometry(0, 0, 35, 24);
    auto* list = new QListWidget(&d);
    list->setObjectName(QStringLiteral("Short"));
    list->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    list->setGeometry(0, 30, 200, 40);
    d.resize(240, 80);
    const QStringList found = TooSmall(d);
    ASSERT_EQ(found.size(), 2) << found.join('\n').toStdString();
    EXPECT_TRUE(found[0].contains(QStringLiteral("Narrow")));
    EXPECT_TRUE(found[1].contains(QStringLiteral("Short")));

    // Given the room, the same dialog passes.
    SetMinimumChars(edit, kExpectedChars);
    edit->resize(edit->minimumWidth(), 24);
    list->resize(200, ItemViewHeightForRows(list, kLeastRows));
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
