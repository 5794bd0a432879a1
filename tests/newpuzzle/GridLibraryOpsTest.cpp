// The grid-library commands' logic: typed library names, library renames,
// renaming patterns by a template, merging and subtracting libraries, the
// puzzle-file scan of a folder tree and the bulk add of many files.

#include "TestSupport.h"

#include "base/Exceptions.h"
#include "grid/Grid.h"
#include "newpuzzle/GridLibraryOps.h"

#include <QDir>

#include <cerrno>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// A file that can't be opened gives the same empty array as an empty one, so comparing two reads
// proves something only once the file exists; the tests save a library before taking its bytes.
QByteArray OpsReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE leaves the function with a plain return. A failure ends only
// this helper; the calling test goes on.
void OpsWrite(const QString& path, const QByteArray& bytes)
{
    // QFile makes no missing folders, so this lets a test name a path like "sub/deeper/d.qx4"
    // without building the tree first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A grid from rows of '.' (letter square), '#' (block) and 'C' (a clue
// square pointing right).
std::unique_ptr<TGrid> OpsGrid(const QStringList& rows)
{
    // The width comes from the first row alone, so rows must hold at least one string and none may
    // be longer than the first, or the loops below would ask for squares outside the grid.
    auto g = std::make_unique<TGrid>(int(rows.size()), int(rows.at(0).size()));
    // Squares count from 1 but strings from 0, hence the y - 1 and x - 1: the '#' of "#.." lands
    // on GetSq(1, 1).
    for (int y = 1; y <= int(rows.size()); ++y)
        for (int x = 1; x <= int(rows.at(y - 1).size()); ++x) {
            const QChar c = rows.at(y - 1).at(x - 1);
            // A block is stored as a space. Characters other than '#' and 'C' leave the square as
            // the new grid made it.
            if (c == u'#')
                g->PutChar(QStringLiteral(" "), g->GetSq(x, y));
            else if (c == u'C') {
                g->InsertClueSq(g->GetSq(x, y));
                // The square is fetched again after the insertion: the cast is valid only for the
                // clue square that now stands at this position.
                static_cast<TClueSquare*>(g->GetSq(x, y))->SetDirecs({TDirecClue::RClue});
            }
        }
    // Comes after the loops so that the numbering is worked out from the finished layout.
    g->UpdateNumbers();
    return g;
}

void OpsAdd(TGridLibrary& lib, const QString& name, const QStringList& rows)
{
    auto g = OpsGrid(rows);
    // With false as the last argument the library must accept a layout it already holds:
    // SubtractingIgnoresNames adds the open grid twice this way.
    ASSERT_TRUE(lib.Add(name, *g, false));
}

const QStringList kOpen3 = {"...", "...", "..."};
const QStringList kCorner3 = {"#..", "...", "..."};
const QStringList kMiddle3 = {"...", ".#.", "..."};
// Loses the same square to a clue as kCorner3 does to a block, so both have equal counts yet must
// be told apart as patterns.
const QStringList kClue3 = {"C..", "...", "..."};

// Puzzle files of the tests hold their grid's rows, one a line; "bad" in a
// file makes opening it fail.
void OpenRowsFile(const QString& file, const std::function<void(TGrid&)>& use)
{
    const QByteArray bytes = OpsReadAll(file);
    if (bytes.contains("bad"))
        throw EInOutError(QStringLiteral("Archivo dañado: ") + file);
    // Skipping empty parts matters for the newline at the end of a file: "...\n...\n...\n" would
    // otherwise give a fourth, empty row.
    auto g = OpsGrid(QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts));
    // The grid dies when this function returns, so the callback must not keep the reference.
    use(*g);
}

class GridLibraryOpsTest : public ::testing::Test {
protected:
    void SetUp() override { dir = TempDir(); }
    // Only joins the names and creates nothing, so a path through a folder that doesn't exist
    // stays unusable.
    QString Path(const QString& name) const { return dir + QLatin1Char('/') + name; }
    QString dir;
};

} // namespace

TEST(GridLibraryNames, NewNamesAreCheckedInAnyCase)
{
    const QStringList existing = {"Mine", "Cryptic 15"};
    // "barred" is expected to be protected along with the two names passed here.
    const QStringList prot = ProtectedLibraryNames("American", "Standard");
    struct Case {
        const char* typed;
        const char* want; // null: refused
        bool exists; // refused as a taken name
    };
    const Case cases[] = {
        {"Nueva", "Nueva", false},   {"  Nueva ", "Nueva", false},  {"Mine", nullptr, true},
        {"mine", nullptr, true},     {"CRYPTIC 15", nullptr, true}, {"barred", nullptr, true},
        {"american", nullptr, true}, {"Standard", nullptr, true},   {"../escape", nullptr, false},
        {"a/b", nullptr, false},     {"a\\b", nullptr, false},      {"   ", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Accepted names come back trimmed: "  Nueva " must return "Nueva".
        if (c.want) {
            EXPECT_EQ(CheckNewLibraryName(c.typed, existing, prot), QString::fromUtf8(c.want));
            continue;
        }
        try {
            CheckNewLibraryName(c.typed, existing, prot);
            ADD_FAILURE() << "accepted";
        } catch (const SimpleMessageException& e) {
            // Both kinds of refusal throw the same type, so only the text tells them apart. The
            // comparison works both ways: "mine" must give the name-exists text, and "a/b" must
            // give some other.
            EXPECT_EQ(e.Message() == LibraryNameExistsText(), c.exists) << e.Message().toStdString();
        }
    }
    EXPECT_TRUE(IsProtectedLibrary("BARRED", prot));
    // Protection goes by the whole name, not by how it begins.
    EXPECT_FALSE(IsProtectedLibrary("Barred 2", prot));
}

TEST_F(GridLibraryOpsTest, FailedFileRenameKeepsTheOldPath)
{
    TGridLibrary lib(Path("old.glb"));
    lib.SaveToFile();
    // The folder "missing" was never made, so the rename on disk fails. F must then still name the
    // file that exists, or a later save would go astray.
    EXPECT_FALSE(RenameLibraryFile(lib, Path("missing/new.glb")));
    EXPECT_EQ(lib.F, Path("old.glb"));
    EXPECT_TRUE(QFile::exists(Path("old.glb")));
    ASSERT_TRUE(RenameLibraryFile(lib, Path("new.glb")));
    EXPECT_EQ(lib.F, Path("new.glb"));
    EXPECT_FALSE(QFile::exists(Path("old.glb")));
}

TEST_F(GridLibraryOpsTest, RenamesPatternsByCountsTemplate)
{
    TGridLibrary lib(Path("r.glb"));
    OpsAdd(lib, "a", kOpen3);
    OpsAdd(lib, "b", kCorner3);
    OpsAdd(lib, "c", kMiddle3);
    OpsAdd(lib, "d", {"...", "...", "..#"});
    // In kMiddle3 the second row and second column break into single squares, which are no slots;
    // rows 1 and 3 and columns 1 and 3 remain. Patterns b and d reach the same name, and both must
    // be kept.
    RenamePatternsByTemplate(lib, "%W-%C", MakePlainGrid);
    // Open: 3 across + 3 down, 9 letters; one corner block: 6 slots, 8
    // letters (twice); a middle block: 4 slots of 3, 8 letters.
    EXPECT_EQ(lib.Patterns.Names(), QStringList({"4-8", "6-8", "6-8", "6-9"}));
    EXPECT_EQ(lib.DefaultPattern(), QStringLiteral("%W-%C"));
}

TEST_F(GridLibraryOpsTest, BadTemplateOrUnreadableLibraryLeavesFilesAsTheyWere)
{
    TGridLibrary lib(Path("keep.glb"));
    OpsAdd(lib, "one", kOpen3);
    OpsAdd(lib, "two", kCorner3);
    lib.SaveToFile();
    const QByteArray before = OpsReadAll(lib.F);

    TGridLibrary loaded(lib.F);
    loaded.LoadFromFile();
    // The template has to be refused before anything changes: neither a pattern's name nor the
    // default pattern may show a trace of it.
    EXPECT_THROW(RenamePatternsByTemplate(loaded, "%X", MakePlainGrid), EConvertError);
    EXPECT_EQ(loaded.Patterns.Names(), QStringList({"one", "two"}));
    EXPECT_NE(loaded.DefaultPattern(), QStringLiteral("%X"));
    EXPECT_EQ(OpsReadAll(lib.F), before);

    // A damaged library in a merge: loading it raises before the target is
    // touched.
    OpsWrite(Path("damaged.glb"), "not a library");
    TGridLibrary damaged(Path("damaged.glb"));
    EXPECT_THROW(damaged.LoadFromFile(), EInOutError);
    EXPECT_EQ(OpsReadAll(lib.F), before);
    EXPECT_EQ(OpsReadAll(Path("damaged.glb")), QByteArray("not a library"));
}

TEST_F(GridLibraryOpsTest, MergeCases)
{
    struct Case {
        const char* name;
        bool dups;
        const char* tmpl;
        QStringList want;
    };
    const Case cases[] = {
        // The open grid is in the target already, the corner one in both
        // sources: without duplicates each goes in once.
        {"no duplicates", false, "", {"corner", "middle", "open", "x-clue"}},
        {"duplicates", true, "", {"corner", "corner", "middle", "open", "open", "x-clue"}},
        // Only the added patterns take names from the template: the corner
        // block and the corner clue square both leave 6 slots, 8 letters.
        {"renamed", false, "%W-%C", {"6-8", "6-8", "middle", "open"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reuses the path the one before saved to. The expected names hold only because
        // a new library starts empty until LoadFromFile is called.
        TGridLibrary target(Path("target.glb"));
        OpsAdd(target, "middle", kMiddle3);
        OpsAdd(target, "open", kOpen3);
        // Makes the later check meaningful: the extra data can then come only from the merged clue
        // square.
        EXPECT_FALSE(target.HasExtra);
        TGridLibrary a(Path("a.glb")), b(Path("b.glb"));
        OpsAdd(a, "open", kOpen3);
        OpsAdd(a, "corner", kCorner3);
        OpsAdd(b, "corner", kCorner3);
        OpsAdd(b, "x-clue", kClue3);
        // Duplicates are judged by layout, also against patterns added earlier in the same merge:
        // b's corner is dropped because a's went in first.
        MergeLibraries(target, {&a, &b}, c.dups, c.tmpl, MakePlainGrid);
        EXPECT_EQ(target.Patterns.Names(), c.want);
        // The clue square's record came along: the target carries extra data.
        EXPECT_TRUE(target.HasExtra);
        // Merging empties the source, even of the open grid left out as a duplicate, so a source
        // can't be merged a second time without loading it again.
        EXPECT_EQ(a.Patterns.Count(), 0);
        target.SaveToFile();
        TGridLibrary again(target.F);
        again.LoadFromFile();
        EXPECT_EQ(again.Patterns.Names(), c.want);
        EXPECT_TRUE(again.HasExtra);
    }
}

// A library on a read-only file system: the error names that reason, not
// a denied permission.
TEST_F(GridLibraryOpsTest, ALibraryThatCannotBeWrittenSaysTheFileSystemsReason)
{
    // A successful access() leaves errno alone, so it is cleared first. Only EROFS will do: a
    // plain denied permission would lead to a different message.
    errno = 0;
    if (::access("/proc/sys", W_OK) == 0 || errno != EROFS)
        GTEST_SKIP() << "no read-only file system at hand";
    TGridLibrary lib(QStringLiteral("/proc/sys/biblioteca.glb"));
    OpsAdd(lib, "open", kOpen3);
    try {
        lib.SaveToFile();
        FAIL() << "saved on a read-only file system";
    } catch (const EInOutError& e) {
        EXPECT_EQ(ExceptionText(e),
                  QStringLiteral("No se pudo guardar la biblioteca de grilla "
                                 "/proc/sys/biblioteca.glb: El sistema de archivos es de solo "
                                 "lectura"));
    }
}

TEST_F(GridLibraryOpsTest, SubtractingIgnoresNames)
{
    TGridLibrary target(Path("t.glb"));
    OpsAdd(target, "open", kOpen3);
    OpsAdd(target, "open again", kOpen3);
    OpsAdd(target, "corner", kCorner3);
    OpsAdd(target, "middle", kMiddle3);
    TGridLibrary other(Path("o.glb"));
    OpsAdd(other, "something else", kOpen3);
    OpsAdd(other, "middle", kCorner3);
    // Both open grids go although neither shares a name with the other library, while "middle"
    // stays because the other library's "middle" is a corner layout.
    SubtractLibraries(target, {&other});
    EXPECT_EQ(target.Patterns.Names(), QStringList({"middle"}));
}

TEST_F(GridLibraryOpsTest, FolderScanMatchesMasksInAnyCaseAndSkipsLinks)
{
    const QString root = Path("tree");
    OpsWrite(root + "/a.qlx", "x");
    OpsWrite(root + "/b.PUZ", "x");
    OpsWrite(root + "/sub/c.QX4", "x");
    OpsWrite(root + "/sub/deeper/d.qx4", "x");
    OpsWrite(root + "/sub/notes.txt", "x");
    // Following this link would lead back to the root without end; following the next one would
    // list a.qlx twice.
    ASSERT_TRUE(QFile::link(root, root + "/sub/loop"));
    ASSERT_TRUE(QFile::link(root + "/a.qlx", root + "/sub/link.qlx"));
    const QStringList found = ScanPuzzleFolder(root, PuzzleFileMasks());
    // Mask after mask: *.qlx, then *.QX4, then *.puz.
    EXPECT_EQ(found, QStringList({root + "/a.qlx", root + "/sub/c.QX4", root + "/sub/deeper/d.qx4", root + "/b.PUZ"}));
}

TEST_F(GridLibraryOpsTest, BulkAddOverAFolderTree)
{
    const QString root = Path("puzzles");
    OpsWrite(root + "/first.qlx", "...\n...\n...\n");
    OpsWrite(root + "/second.qlx", "#..\n...\n...\n");
    OpsWrite(root + "/sub/third.QX4", "...\n.#.\n...\n");
    ASSERT_TRUE(QFile::link(root, root + "/sub/loop"));
    const QStringList files = ScanPuzzleFolder(root, PuzzleFileMasks());
    ASSERT_EQ(files.size(), 3);

    struct Case {
        const char* tmpl;
        QStringList want;
    };
    const Case cases[] = {
        {"%F", {"ours", "second", "third"}},
        {"n%N", {"n1", "n2", "ours"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpl);
        TGridLibrary lib(Path("bulk.glb"));
        OpsAdd(lib, "ours", kOpen3); // the first file's pattern is there
        lib.SaveToFile();
        std::vector<int> progress;
        TGridLibrary target(lib.F);
        target.LoadFromFile();
        const int added
            = BulkAddPatterns(target, files, c.tmpl, true, OpenRowsFile, [&](int n) { progress.push_back(n); });
        // first.qlx has the layout of "ours" and is skipped. Progress and %N count added patterns,
        // not files read, so second.qlx becomes n1 and third.QX4 n2.
        EXPECT_EQ(added, 2);
        EXPECT_EQ(progress, std::vector<int>({1, 2}));
        // Nothing here saves the target, so reading the file afresh shows that the bulk add stored
        // it itself.
        TGridLibrary saved(lib.F);
        saved.LoadFromFile();
        EXPECT_EQ(saved.Patterns.Names(), c.want);
        EXPECT_EQ(saved.DefaultPattern(), QString::fromUtf8(c.tmpl));
    }
}

TEST_F(GridLibraryOpsTest, DamagedFileStoresNothing)
{
    OpsWrite(Path("p/1.qlx"), "#..\n...\n...\n");
    OpsWrite(Path("p/2.qlx"), "bad");
    OpsWrite(Path("p/3.qlx"), "...\n.#.\n...\n");
    TGridLibrary lib(Path("bulk.glb"));
    OpsAdd(lib, "ours", kOpen3);
    lib.SaveToFile();
    const QByteArray before = OpsReadAll(lib.F);
    TGridLibrary target(lib.F);
    target.LoadFromFile();
    EXPECT_THROW(BulkAddPatterns(target, ScanPuzzleFolder(Path("p"), PuzzleFileMasks()), "%N", true, OpenRowsFile, {}),
                 EInOutError);
    // Two good files surround the damaged one, so unchanged bytes show that no partial result is
    // saved when opening a file throws.
    EXPECT_EQ(OpsReadAll(lib.F), before);
}
