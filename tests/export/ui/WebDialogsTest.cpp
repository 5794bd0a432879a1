// The exported-files window and the static web page dialog, headless.

#include "export/ui/UploadDi.h"
#include "ModalAnswers.h"
#include "UserClicks.h"
#include "export/ui/WebExportDialogs.h"

#include "base/OSProcs.h"
#include "tests/export/FakeExportHost.h"
#include "tests/export/WebFixtures.h"
#include "print/Printout.h"
#include "platform/Registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QUrl>

#include <gtest/gtest.h>

namespace qlx::test {
namespace {

TEST(UploadDi, ViewOpensOnlyThePageAsALocalFile)
{
    const QString dir = TempDir();
    const QString page = WriteTemplate(dir, QStringLiteral("p.html"), "<p>x</p>");
    std::vector<QUrl> opened;
    // SetUrlOpener hands back the opener it replaces. The lambda holds a reference to the local
    // list, so the old opener is put back at the end of the test.
    UrlOpener old = SetUrlOpener([&](const QUrl& u) {
        opened.push_back(u);
        return true;
    });
    TUploadDi d;
    d.SetPage(page, {QStringLiteral("p.html")}, QStringLiteral("hint"));
    EXPECT_EQ(d.JavaHint->text(), QStringLiteral("hint"));
    EXPECT_EQ(d.FileDir, dir + u'/');
    d.findChild<QPushButton*>(QStringLiteral("ViewBut"))->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(page));
    // A page that is not there opens nothing.
    d.HTMLName = dir + QStringLiteral("/gone.html");
    // HTMLName changed after SetPage, so the count staying at 1 shows that the name is looked at
    // on the click, not remembered from before.
    d.ViewButClick();
    EXPECT_EQ(opened.size(), 1u);
    SetUrlOpener(old);
}

// A drag needs exactly one button, no modifier key and at least 10 pixels along one axis from
// DragPoint. The axes are not added up: from (50, 50) the point (59, 59) is 9 away on each and
// starts nothing, while (60, 50) and (50, 40) are 10 away on one and do.
TEST(UploadDi, DragRule)
{
    TUploadDi d;
    d.SetPage(QStringLiteral("/site/p.html"),
              {QStringLiteral("p.html"), QStringLiteral("p.js"), QStringLiteral("QuorlexApp")}, QString());
    std::vector<QStringList> drags;
    d.StartDrag = [&](const QStringList& paths) {
        drags.push_back(paths);
    };
    // Only one row is clicked, yet the drag is expected to carry all three files and leave three
    // rows selected.
    ClickRow(d.Files, 1);
    // Set after the click, so the distances in the table count from (50, 50) whatever the click
    // left here.
    d.DragPoint = QPoint(50, 50);
    struct Case {
        QPoint to;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers mods;
        bool starts;
    };
    for (const Case& c : std::vector<Case>{{{59, 59}, Qt::LeftButton, Qt::NoModifier, false},
                                           {{60, 50}, Qt::LeftButton, Qt::ShiftModifier, false},
                                           {{50, 50}, Qt::LeftButton, Qt::NoModifier, false},
                                           {{60, 50}, Qt::LeftButton | Qt::RightButton, Qt::NoModifier, false},
                                           {{60, 50}, Qt::NoButton, Qt::NoModifier, false},
                                           {{50, 40}, Qt::RightButton, Qt::NoModifier, true},
                                           {{60, 50}, Qt::LeftButton, Qt::NoModifier, true}}) {
        // Counted afresh for each case, so the return value and the call to StartDrag are checked
        // together: a refused move must not call it, and an accepted one calls it once.
        const size_t before = drags.size();
        EXPECT_EQ(d.ListMouseMove(c.to, c.buttons, c.mods), c.starts) << c.to.x() << "," << c.to.y();
        EXPECT_EQ(drags.size(), before + (c.starts ? 1 : 0));
    }
    ASSERT_FALSE(drags.empty());
    // Each listed name is joined to the page's folder, /site/, including the entry without an
    // extension.
    EXPECT_EQ(drags.back(),
              (QStringList{QStringLiteral("/site/p.html"), QStringLiteral("/site/p.js"),
                           QStringLiteral("/site/QuorlexApp")}));
    EXPECT_EQ(d.Files->selectedItems().size(), 3);
}

// The printable PDF beside a web page: the puzzle with its clues, printed
// with the program's page headers, and never the list of its answers.
TEST(WebPagePdf, HoldsTheCluesAndNotTheAnswers)
{
    struct HeaderHost : IPrintHost {
        QStringList DefaultHeaders() const override
        {
            // RTF gives font sizes in half points, so \fs20 is 10 point text. The %1 is filled
            // with a different word for each header.
            const QString part = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs20 %1\\par}");
            return {part.arg(QStringLiteral("Izquierda")), part.arg(QStringLiteral("Derecha")),
                    part.arg(QStringLiteral("Encabezado"))};
        }
    } printHost;
    struct Host : FakeExportHost {
        using FakeExportHost::FakeExportHost;
        IPrintHost* PrintHost() override { return print; }
        // Not owned. It points at printHost, which is declared before exportHost and therefore
        // destroyed after it.
        IPrintHost* print = nullptr;
    } exportHost(TempDir());
    exportHost.print = &printHost;
    FakeGridHost host;
    auto grid = WebCrossword(host);
    const QString pdf = TempDir() + QStringLiteral("/page.pdf");
    TAppWebExportPort port(nullptr, &exportHost);
    port.WritePDF(*grid, pdf);
    // The final dash makes pdftotext write to standard output, which is the text RunTool returns.
    const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    for (const char* clue : {"Felino", "Arco", "Taxi", "Remolcar", "Encabezado"})
        EXPECT_TRUE(text.contains(QLatin1String(clue))) << clue << "\n" << text.toStdString();
    // Answers are looked for as whole words in either case, so the letters of "cat" inside a
    // longer word would not fail the test.
    for (const char* answer : {"cat", "bow", "cab", "tow"})
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(answer)),
                                                      QRegularExpression::CaseInsensitiveOption)))
            << answer << "\n"
            << text.toStdString();
}

class StaticDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a key of its own, for example one ending in StaticCheckBoxRules, and
        // deletes it first, so values left by another test or an earlier run cannot change the
        // defaults.
        key = QStringLiteral("\\Software\\QlxWebTest\\Static")
            + QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        TRegistry reg;
        reg.DeleteKey(key);
        grid = WebCrossword(host);
        dir = TempDir();
        // The heading comes straight before the grid, which is what lets SaveAndExport check how
        // the page starts.
        WriteTemplate(dir + QStringLiteral("/HTML"), QStringLiteral("Default.html"),
                      "<QXIFTITLE><h1><QXTITLE></h1></QXIFTITLE><QXGRIDCLUECOLUMNS><QXPUZZLE>");
        WriteTemplate(dir + QStringLiteral("/HTML"), QStringLiteral("Otra.html"), "<QXCLUES>");
    }
    std::unique_ptr<TExportWebStaticDi> Make()
    {
        TWebStaticEnv env;
        // The key is copied into the lambda, and each call returns a separate registry object
        // already opened on it.
        env.openRegistry = [k = key] {
            auto r = std::make_unique<TRegistry>();
            r->OpenKey(k, true);
            return r;
        };
        env.templateDir = dir;
        env.defaultTemplate = QStringLiteral("Otra");
        // The dialog is given pointers to the fixture's ext and port, and Initial a bare pointer
        // to the grid, so a dialog must be gone before the fixture is. The tests keep it in a
        // local variable.
        env.htmlExtension = &ext;
        env.port = &port;
        auto d = std::make_unique<TExportWebStaticDi>(env);
        d->Initial(grid.get());
        return d;
    }
    void Store(const QString& name, int32_t v)
    {
        TRegistry reg;
        reg.OpenKey(key, true);
        reg.WriteInteger(name, v);
    }
    FakeGridHost host;
    std::unique_ptr<TGrid> grid;
    FakeWebPort port;
    QString key, dir, ext = QStringLiteral(".html");
};

TEST_F(StaticDialog, StoredBitsSetTheBoxes)
{
    // With nothing stored the columns box is on, and the template is the environment's default.
    auto fresh = Make();
    EXPECT_TRUE(fresh->Cols->isChecked());
    EXPECT_EQ(fresh->HTMTemplate->currentText(), QStringLiteral("Otra"));
    EXPECT_TRUE(fresh->HTMOpts.IncludeFont);
    EXPECT_TRUE(fresh->HTMOpts.SmallSpace);

    // 70 is 64 + 4 + 2. Bit 6 keeps IncludeFont, bits 1 and 2 turn on the puzzle and clue boxes,
    // and the missing bits 5 and 7 turn off Cols and SmallSpace, which were on by default.
    Store(QStringLiteral("Web page export"), 70);
    auto d = Make();
    EXPECT_TRUE(d->HTMPuz->isChecked());
    EXPECT_TRUE(d->HTMClues->isChecked());
    EXPECT_FALSE(d->HTMSol->isChecked());
    EXPECT_FALSE(d->HTMNumSol->isChecked());
    EXPECT_FALSE(d->Cols->isChecked());
    EXPECT_TRUE(d->HTMOpts.IncludeFont);
    EXPECT_FALSE(d->HTMOpts.SmallSpace);
}

// Cols excludes the puzzle and clue boxes, and the two solution boxes exclude each other. NumCols
// follows Cols, and the export button needs at least one box checked.
TEST_F(StaticDialog, CheckBoxRules)
{
    auto d = Make();
    d->Cols->setChecked(true);
    EXPECT_FALSE(d->HTMPuz->isChecked());
    EXPECT_FALSE(d->HTMClues->isChecked());
    EXPECT_TRUE(d->NumCols->isEnabled());
    d->HTMPuz->setChecked(true);
    EXPECT_FALSE(d->Cols->isChecked());
    EXPECT_FALSE(d->NumCols->isEnabled());
    d->HTMSol->setChecked(true);
    d->HTMNumSol->setChecked(true);
    EXPECT_FALSE(d->HTMSol->isChecked());
    for (QCheckBox* b : d->IncludeBoxes())
        b->setChecked(false);
    EXPECT_FALSE(d->HTMExpBut->isEnabled());
    d->HTMNumSol->setChecked(true);
    EXPECT_TRUE(d->HTMExpBut->isEnabled());
}

TEST_F(StaticDialog, OptionsDialogAlwaysSetsBitOne)
{
    auto d = Make();
    // Cleared so that the 3 checked below, bits 0 and 1, can come only from the options dialog.
    d->HTMOpts.Bits = 0;
    // In place before OptionsClick opens the dialog. The cast to a reference throws if some other
    // dialog appears.
    ModalAnswers answer([](QDialog& dialog) {
        auto& o = dynamic_cast<THTMLOptDi&>(dialog);
        o.HTMURLs->setChecked(true);
        o.HTMOnePara->setChecked(true);
        return int(QDialog::Accepted);
    });
    d->OptionsClick();
    EXPECT_EQ(d->HTMOpts.Bits, 3);
    EXPECT_TRUE(d->HTMOpts.OneParaClues);
    // One paragraph for the clues rules out columns: Cols is both unchecked and disabled.
    EXPECT_FALSE(d->Cols->isEnabled());
    EXPECT_FALSE(d->Cols->isChecked());
}

TEST_F(StaticDialog, ColumnCountFromGridAndRegistry)
{
    // Replaced before Make, which passes the grid on. Nothing is stored yet, so the 4 comes from
    // the grid.
    grid = std::make_unique<TGrid>(21, 21, &host);
    EXPECT_EQ(Make()->NumCols->value(), 4);
    // Out-of-range stored counts stay within 2 to 5.
    for (auto [stored, want] : {std::pair{1, 2}, {0, 2}, {3, 3}, {9, 5}}) {
        Store(QStringLiteral("HTML col size"), stored);
        EXPECT_EQ(Make()->NumCols->value(), want) << stored;
    }
}

TEST_F(StaticDialog, SaveAndExport)
{
    auto d = Make();
    d->HTMTemplate->setCurrentText(QStringLiteral("Default"));
    d->NumCols->setValue(5);
    d->SaveOptionsClick();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, false));
    EXPECT_EQ(reg.ReadString(QStringLiteral("HTML Template")), QStringLiteral("Default"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("HTML col size")), 5);
    // Cols (bit 5), IncludeFont (6), SmallSpace (7).
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Web page export")), (1 << 5) | (1 << 6) | (1 << 7));

    // The title is set after the dialog was built and still reaches the page, because the dialog
    // works on the same grid object.
    grid->Texts().TitleText = QStringLiteral("Mi título");
    port.saveAnswer = dir + QStringLiteral("/out/page.html");
    QDir().mkpath(dir + QStringLiteral("/out"));
    // The click runs the whole export, so the answer to its message box has to be queued
    // beforehand.
    MsgBoxes().Queue(IDYES);
    d->HTMExpBut->click();
    EXPECT_EQ(reg.ReadString(QStringLiteral("Web Folder")), dir + QStringLiteral("/out"));
    const QString page = ReadPage(dir + QStringLiteral("/out/page.html"));
    EXPECT_TRUE(page.startsWith(QStringLiteral("<h1>Mi título</h1><table"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Remolcar")));
    // The picture lies beside the page under the same base name: page.html gives page.png.
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/out/page.png")));
    EXPECT_EQ(port.shownPage, dir + QStringLiteral("/out/page.html"));
}

} // namespace
} // namespace qlx::test
