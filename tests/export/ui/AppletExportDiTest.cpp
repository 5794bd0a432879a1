// The interactive export dialog and the appearance dialog, headless: the
// rules of what each puzzle kind offers, the boxes' round trip through the
// settings record, the template menu and the bulk conversion's names.

#include "export/ui/AppletExportDi.h"
#include "export/ui/JavaProp.h"

#include "base/GeneralProcs.h"
#include "base/ui/ColorComboBox.h"
#include "base/ui/Controls.h"
#include "platform/Registry.h"
#include "tests/export/WebFixtures.h"

#include "ModalAnswers.h"
#include "WebTestServer.h"
#include "base/OSProcs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QUrlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace qlx::test {
namespace {

// Stands in for the program around the dialog: calls are counted or noted down, and questions are
// answered from the fields a test has set beforehand.
class FakeAppletPort : public IAppletExportPort {
public:
    void GridProperties() override { ++gridProps; }
    void ClueProperties(QWidget*) override { ++clueProps; }
    void SetClipboardText(const QString& text) override { clipboard = text; }
    std::optional<QString> InputText(QWidget*, const QString&, const QString& prompt, const QString& value) override
    {
        // Noted as "prompt|value", so one string shows both what was asked and what was proposed,
        // as in "Nuevo nombre: |Copia de Default".
        asked << prompt + u'|' + value;
        return inputAnswer;
    }
    std::optional<QString> ChooseFolder(QWidget*, const QString&) override { return folderAnswer; }

    int gridProps = 0, clueProps = 0;
    QString clipboard;
    QStringList asked;
    // Both start without a value, which counts as the user cancelling, so a test has to set an
    // answer to get past the question.
    std::optional<QString> inputAnswer, folderAnswer;
    // Not part of the port's interface: the fixture's ModalAnswers calls it with the dialog that
    // was opened and takes the returned number as that dialog's result.
    std::function<int(QDialog&)> answerDialog;
};

// Gives each test its own registry key, a crossword and a folder with two templates. Make then
// opens a dialog on them, and a second Make sees what the first dialog saved, since both use the
// same key and folder.
class AppletDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's name is part of the key, so no test reads another's settings. The key is
        // deleted first because the registry may still hold values from an earlier run.
        key = QStringLiteral("\\Software\\QlxWebTest\\Applet")
            + QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        TRegistry reg;
        reg.DeleteKey(key);
        grid = WebCrossword(host);
        dir = TempDir();
        // The two templates differ in their text, so a test can tell from a file's bytes which one
        // it was copied from.
        WriteTemplate(dir + QStringLiteral("/Java"), QStringLiteral("Default.html"),
                      "<html><body><QXJAVAAPP></body></html>");
        WriteTemplate(dir + QStringLiteral("/Java"), QStringLiteral("Otra.html"), "<p><QXJAVAAPP></p>");
        MsgBoxes().Clear();
    }
    // Builds the environment from the fixture's fields as they are now: a test that needs a
    // special grid or an account store has to set it before this call. The environment holds
    // pointers to ext, webPort and port, so the dialog must not outlive the fixture.
    std::unique_ptr<TAppletExportDi> Make(bool upload = false)
    {
        TAppletEnv env;
        // The key is captured by value, and each call opens a new registry object, creating the
        // key if it is not there yet.
        env.openRegistry = [k = key] {
            auto r = std::make_unique<TRegistry>();
            r->OpenKey(k, true);
            return r;
        };
        env.templateDir = dir;
        env.playerDir = dir + QStringLiteral("/player");
        env.defaultTemplate = QStringLiteral("Default");
        env.htmlExtension = &ext;
        env.webPort = &webPort;
        env.port = &port;
        env.webAdmin = webAdmin;
        auto d = std::make_unique<TAppletExportDi>(env);
        d->SetForGrid(grid.get(), upload);
        d->Prepare();
        return d;
    }
    // Declared before grid, so it is destroyed after it: grids are built with a pointer to this
    // host.
    FakeGridHost host;
    std::unique_ptr<TGrid> grid;
    FakeWebPort webPort;
    FakeAppletPort port;
    // The dialogs it opens are answered by the port's answer (none: closed).
    ModalAnswers answers{[this](QDialog& d) {
        // Looked up when a dialog opens, so a test can set or change the answer long after Make.
        return port.answerDialog ? port.answerDialog(d) : int(QDialog::Rejected);
    }};
    TWebAdminEnv webAdmin;
    QString key, dir, ext = QStringLiteral(".html");
};

// For each kind of puzzle, a box the player cannot serve has to be both disabled and unticked,
// while the others stay available.
TEST_F(AppletDialog, PuzzleKindsOfferWhatThePlayerCanShow)
{
    // make turns a plain crossword into the kind under test. The two lists hold the object names
    // of check boxes, not their captions.
    struct Case {
        const char* name;
        std::function<void(TGrid&)> make;
        QStringList disabled, enabled;
    };
    const Case cases[] = {
        {"crossword", [](TGrid&) {}, {}, {"JIClues", "JReveal", "JCheck", "JTextClues", "JRevealLet", "JPencilBut"}},
        {"coded",
         [](TGrid& g) { g.ClueSettings().Numbering = TNumberingMethod::ByLetter; },
         {"JCheck", "JReveal", "JTextClues", "JIClues"},
         {"JRevealLet"}},
        {"word search",
         [](TGrid& g) { g.Kind().PuzzleStyle = TPuzzleStyle::pzWordSearch; },
         {"JRevealLet", "JPencilBut"},
         {"JIClues", "JCheck"}},
        {"sudoku",
         [](TGrid& g) { g.Kind().PuzzleStyle = TPuzzleStyle::pzSudoku; },
         {"JReveal", "JTextClues", "JIClues"},
         {"JCheck", "JRevealLet"}},
        {"clues numbered by letter",
         [](TGrid& g) { g.ClueSettings().ClueProps.ClueNumbering = TClueNumbering::ClByLetter; },
         {"JIClues"},
         {"JReveal", "JTextClues"}},
    };
    for (const Case& c : cases) {
        grid = WebCrossword(host);
        c.make(*grid);
        auto d = Make();
        // With every available box ticked, the rules are applied again to the fullest choice a
        // user can make.
        for (QCheckBox* b : d->findChildren<QCheckBox*>())
            if (b->isEnabled())
                b->setChecked(true);
        d->AdaptToGrid();
        for (const QString& n : c.disabled) {
            // A misspelt name gives a null pointer, so the test stops here before using it.
            auto* b = d->findChild<QCheckBox*>(n);
            ASSERT_TRUE(b) << n.toStdString();
            EXPECT_FALSE(b->isEnabled()) << c.name << " " << n.toStdString();
            EXPECT_FALSE(b->isChecked()) << c.name << " " << n.toStdString();
        }
        for (const QString& n : c.enabled)
            EXPECT_TRUE(d->findChild<QCheckBox*>(n)->isEnabled()) << c.name << " " << n.toStdString();
        // The clue size only means something while clues are listed interactively. For sudoku
        // JIClues is disabled, so the size has to be disabled as well.
        EXPECT_EQ(d->JClueSize->isEnabled(), d->JIClues->isEnabled() && d->JIClues->isChecked()) << c.name;
    }
    // Clues the player cannot list interactively go on the page as text.
    grid = WebCrossword(host);
    grid->ClueSettings().ClueProps.ClueNumbering = TClueNumbering::ClByLetter;
    auto d = Make();
    // The user's own choice is overruled here: JIClues is not offered for this numbering, so
    // without the text the clues would appear nowhere.
    d->JTextClues->setChecked(false);
    d->AdaptToGrid();
    EXPECT_TRUE(d->JTextClues->isChecked());
}

// The button depends on two things at once, the mode and a stored account, and has to follow
// either one when it changes in an open dialog.
TEST_F(AppletDialog, AccountButtonShowsInUploadModeWhileAUserIsStored)
{
    // The store expects the password in scrambled form, so it is scrambled with the same key
    // before being handed over.
    QString user = "ana", password = ScrambleText("secret", kWebPasswordKey), domain = "example.org";
    // The store works on these very variables, which is why the test can read user afterwards to
    // see that the account was forgotten.
    TWebAccountStore store(user, password, domain, [k = key] {
        auto r = std::make_unique<TRegistry>();
        r->OpenKey(k, true);
        return r;
    });
    // Has to come before Make, which copies webAdmin into the dialog's environment.
    webAdmin.store = &store;
    auto d = Make();
    EXPECT_TRUE(d->WebAdminBut->isHidden()); // files, not upload
    d->SetForGrid(grid.get(), true);
    EXPECT_FALSE(d->WebAdminBut->isHidden());
    EXPECT_TRUE(d->WebAdminBut->isEnabled());
    EXPECT_EQ(d->WebAdminBut->text(), QStringLiteral("Admin. sitio web..."));
    d->SetForGrid(grid.get(), false);
    EXPECT_TRUE(d->WebAdminBut->isHidden());
    d->SetForGrid(grid.get(), true);
    // The account window opens on the stored account; forgetting the
    // account there takes the button away.
    QString shownHome;
    // Runs while the click on WebAdminBut is still in progress. The OK is queued before Button2 is
    // clicked because that click puts up a box that needs an answer. A dialog of another type
    // would make dynamic_cast throw.
    port.answerDialog = [&shownHome](QDialog& w) {
        auto& admin = dynamic_cast<TWebAdminDi&>(w);
        shownHome = admin.WebHome->text();
        MsgBoxes().Queue(IDOK);
        admin.Button2->click();
        return admin.result();
    };
    d->WebAdminBut->click();
    EXPECT_EQ(shownHome, QStringLiteral("https://example.org/ana/"));
    EXPECT_TRUE(user.isEmpty());
    EXPECT_TRUE(d->WebAdminBut->isHidden());
    EXPECT_FALSE(d->WebAdminBut->isEnabled());
}

TEST_F(AppletDialog, AccountWindowWithAnOddDomainSaysWhyThereAreNoLinks)
{
    // A port and a path do not belong in a server name, so no home address can be made from this
    // value.
    QString user = "ana", password, domain = "example.org:8080/x";
    TWebAccountStore store(user, password, domain, {});
    webAdmin.store = &store;
    auto d = Make();
    d->SetForGrid(grid.get(), true);
    bool shown = false;
    port.answerDialog = [&shown](QDialog& w) {
        // Read while the window is open, as that is when the empty link has to be seen.
        shown = dynamic_cast<TWebAdminDi&>(w).WebHome->URL().isEmpty();
        return int(QDialog::Rejected);
    };
    d->WebAdminBut->click();
    EXPECT_TRUE(shown);
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_TRUE(MsgBoxes().Asked()[0].text.contains(QStringLiteral("no es un nombre de servidor válido")));
    // Closing the window without doing anything leaves the account in place, odd domain or not.
    EXPECT_EQ(user, QStringLiteral("ana"));
}

// A sudoku raises squares that are too small for it and leaves larger ones alone: 16 becomes 25,
// while 30 stays 30.
TEST_F(AppletDialog, SquareSizeRules)
{
    grid = std::make_unique<TGrid>(9, 9, &host);
    grid->Kind().PuzzleStyle = TPuzzleStyle::pzSudoku;
    auto d = Make();
    d->JSqSize->setValue(16);
    d->AdaptToGrid();
    EXPECT_EQ(d->JSqSize->value(), 25);
    d->JSqSize->setValue(30);
    d->AdaptToGrid();
    EXPECT_EQ(d->JSqSize->value(), 30);
}

// The rule works both ways: dropping the solution drops the buttons that need it, and choosing
// such a button brings the solution back.
TEST_F(AppletDialog, SolutionInformationFollowsTheCheatingButtons)
{
    auto d = Make();
    d->JIncSol->setChecked(true);
    for (QCheckBox* b : {d->JReveal, d->JCheck, d->JSolBut, d->JRevealLet, d->JRevert})
        b->setChecked(true);
    // click is used because it sends the clicked signal, which setChecked does not. JIncSol was
    // ticked, so this click unticks it.
    d->JIncSol->click();
    EXPECT_FALSE(d->JIncSol->isChecked());
    for (QCheckBox* b : {d->JReveal, d->JCheck, d->JSolBut, d->JRevealLet})
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    // Reverting needs no solution, so this box keeps its tick while the other four lose theirs.
    EXPECT_TRUE(d->JRevert->isChecked());
    for (QCheckBox* b : {d->JReveal, d->JCheck, d->JSolBut, d->JRevealLet}) {
        // Cleared in every round, so a tick left from the round before cannot pass for a new one.
        // The box itself is cleared too, so that the click turns it on and not off.
        d->JIncSol->setChecked(false);
        b->setChecked(false);
        b->click();
        EXPECT_TRUE(d->JIncSol->isChecked()) << b->objectName().toStdString();
    }
    // The pencil's click re-examines the others; alone it needs no solution.
    for (QCheckBox* b : {d->JReveal, d->JCheck, d->JSolBut, d->JRevealLet})
        b->setChecked(false);
    d->JIncSol->setChecked(false);
    d->JPencilBut->click();
    EXPECT_FALSE(d->JIncSol->isChecked());
    // Here setChecked is enough: ZippedXml follows the state of the XML box, not a user's click.
    d->AlsoExportXMLBox->setChecked(false);
    EXPECT_FALSE(d->ZippedXml->isEnabled());
    d->AlsoExportXMLBox->setChecked(true);
    EXPECT_TRUE(d->ZippedXml->isEnabled());
}

// Ticks one box at a time and checks the whole number it is stored in, so a box that also sets a
// neighbour's bit is caught. The way back is then checked from the same record.
TEST_F(AppletDialog, EachBoxGoesToItsBitAndBack)
{
    // field is a pointer to member, which lets one loop read Buttons, Opts2 or ClueOpts according
    // to the row.
    struct Case {
        const char* box;
        int32_t TJavaAppProps::*field;
        int32_t bit;
    };
    const Case cases[] = {
        {"JReveal", &TJavaAppProps::Buttons, 1 << JbRevealWord},
        {"JCheck", &TJavaAppProps::Buttons, 1 << JbCheck},
        {"JSubmit", &TJavaAppProps::Buttons, 1 << JbSubmit},
        {"JSave", &TJavaAppProps::Buttons, 1 << JbSave},
        {"JRevert", &TJavaAppProps::Buttons, 1 << JbRevert},
        {"JSolBut", &TJavaAppProps::Buttons, 1 << JbSolution},
        {"JRevealLet", &TJavaAppProps::Buttons, 1 << JbRevealLetter},
        {"JPencilBut", &TJavaAppProps::Buttons, 1 << JbPencil},
        {"JTimer", &TJavaAppProps::Buttons, 1 << JbTimer},
        {"JSol", &TJavaAppProps::Opts2, Opts2SolLink},
        {"JSolNum", &TJavaAppProps::Opts2, Opts2NumSolLink},
        {"ClueURLs", &TJavaAppProps::Opts2, Opts2ClueHints},
        {"ZippedXml", &TJavaAppProps::Opts2, Opts2Zipped},
        {"JPDF", &TJavaAppProps::Opts2, Opts2PDF},
        {"AlsoExportXMLBox", &TJavaAppProps::Opts2, Opts2AlsoXML},
        {"JIClues", &TJavaAppProps::ClueOpts, 1},
        {"JTextClues", &TJavaAppProps::ClueOpts, 2},
    };
    auto d = Make();
    const QList<QCheckBox*> all = d->findChildren<QCheckBox*>();
    for (const Case& c : cases) {
        for (QCheckBox* b : all)
            b->setChecked(false);
        auto* box = d->findChild<QCheckBox*>(QString::fromLatin1(c.box));
        ASSERT_TRUE(box) << c.box;
        box->setChecked(true);
        // NumVisible has its own bit in Opts2, so it is switched off to keep that bit out of the
        // comparison.
        d->JavaAppProps.NumVisible = false;
        d->DialogToSettings();
        // Opts2 carries some bits whatever is ticked, so they are added to the expected value.
        // JPDF thus expects Opts2PDF | Opts2Always, but JCheck exactly 1 << JbCheck.
        const int32_t fixed = c.field == &TJavaAppProps::Opts2 ? Opts2Always : 0;
        EXPECT_EQ(d->JavaAppProps.*(c.field), c.bit | fixed) << c.box;
        // The box is cleared first, so a tick seen after SettingsToDialog can only have come from
        // the record.
        box->setChecked(false);
        d->SettingsToDialog();
        EXPECT_TRUE(box->isChecked()) << c.box;
        // No other box may get a tick from this one's bit; OnlyJSCheck is left out of the
        // comparison.
        for (QCheckBox* b : all)
            if (b != box && b != d->OnlyJSCheck) {
                EXPECT_FALSE(b->isChecked()) << c.box << " also set " << b->objectName().toStdString();
            }
    }
    d->JSqSize->setValue(33);
    d->JClueSize->setValue(14);
    d->DialogToSettings();
    EXPECT_EQ(d->JavaAppProps.SqSize, 33);
    EXPECT_EQ(d->JavaAppProps.ClueSize, 14);
    // NumVisible is a plain flag in the record, and DialogToSettings turns it into its bit in
    // Opts2.
    d->JavaAppProps.NumVisible = true;
    d->DialogToSettings();
    EXPECT_EQ(d->JavaAppProps.Opts2 & Opts2NumVisible, Opts2NumVisible);
}

// Settings come from two places: the registry holds the general defaults, and a ".set" file beside
// a template overrides them for that template alone.
TEST_F(AppletDialog, DefaultsSavedAndTemplateSettingsFile)
{
    auto d = Make();
    EXPECT_EQ(d->JavaTemplate->currentText(), QStringLiteral("Default"));
    d->JTimer->setChecked(true);
    d->JSqSize->setValue(30);
    // Saving ends with a message box, so its answer has to be waiting before SaveOptsClick runs.
    MsgBoxes().Queue(IDOK);
    d->SaveOptsClick();
    // A second dialog on the same registry key: what it shows was read back from storage, not kept
    // by the first dialog.
    auto again = Make();
    EXPECT_TRUE(again->JTimer->isChecked());
    EXPECT_EQ(again->JSqSize->value(), 30);

    // A template's own settings win while its ".set" file is there.
    again->JavaTemplate->setCurrentText(QStringLiteral("Otra"));
    again->JTimer->setChecked(false);
    again->JSqSize->setValue(44);
    MsgBoxes().Queue(IDOK);
    again->TemSaveButClick();
    const QString set = dir + QStringLiteral("/Java/Otra.set");
    EXPECT_TRUE(QFileInfo::exists(set));
    // Default has no settings file, so changing to it brings back the general 30. Going back to
    // Otra then has to read the 44 from its file.
    again->JavaTemplate->setCurrentText(QStringLiteral("Default"));
    EXPECT_EQ(again->JSqSize->value(), 30);
    again->JavaTemplate->setCurrentText(QStringLiteral("Otra"));
    EXPECT_EQ(again->JSqSize->value(), 44);
    EXPECT_TRUE(again->LastHadSettings);
    // The menu's items are enabled or disabled as it opens, so this has to run before MenItem is
    // looked at.
    again->PopupOpening();
    EXPECT_TRUE(again->MenItem->isEnabled());
    // Deletes the template's settings file. The dialog falls back to the general defaults at once,
    // so the size goes from 44 to 30 with no change of template.
    again->MenItem->trigger();
    EXPECT_FALSE(QFileInfo::exists(set));
    EXPECT_EQ(again->JSqSize->value(), 30);
}

// Tries names a user may type for a copy, from cancelling to a path out of the template folder. In
// every case both existing templates have to keep their text.
TEST_F(AppletDialog, TemplateCopyNames)
{
    // An empty typed means the user cancelled. An empty wantFile or refusedFile means there is
    // nothing to check for that row.
    struct Case {
        const char* name;
        std::optional<QString> typed;
        std::vector<int> answers; // message boxes, in order
        const char* wantFile; // a file that must exist afterwards, or empty
        const char* refusedFile; // a file that must not exist
        bool error;
    };
    // Typing "default" names the template itself in another letter case, so even a yes may not
    // change it. "../x" would land one level above the Java folder, which is why x.html is looked
    // for there.
    const Case cases[] = {
        {"plain copy", QStringLiteral("Nueva"), {}, "Java/Nueva.html", "", false},
        {"cancelled", std::nullopt, {}, "", "Java/Copia de Default.html", false},
        {"folder part", QStringLiteral("../x"), {IDOK}, "", "x.html", true},
        {"absolute", QStringLiteral("/tmp/x"), {IDOK}, "", "Java/x.html", true},
        {"own name, yes", QStringLiteral("default"), {IDYES}, "Java/Default.html", "", false},
        {"other, no", QStringLiteral("Otra"), {IDNO}, "Java/Otra.html", "", false},
    };
    for (const Case& c : cases) {
        // Called again by hand to give every row a new folder and grid and an empty list of
        // message boxes. The answers are queued after it, since it would clear them.
        SetUp();
        auto d = Make();
        port.inputAnswer = c.typed;
        port.asked.clear();
        for (int a : c.answers)
            MsgBoxes().Queue(a);
        // Otra is compared in all rows, though only the last one names it: there the user says no
        // to replacing it.
        const QByteArray before = ReadBytes(dir + QStringLiteral("/Java/Otra.html"));
        d->PopupOpening();
        EXPECT_TRUE(d->MakeNew->isEnabled());
        d->MakeNewClick();
        EXPECT_EQ(port.asked, QStringList{QStringLiteral("Nuevo nombre: |Copia de Default")}) << c.name;
        // Looks at the first character, which is the closing zero of an empty string, so rows
        // without a file are passed over.
        if (*c.wantFile) {
            EXPECT_TRUE(QFileInfo::exists(dir + u'/' + QString::fromUtf8(c.wantFile))) << c.name;
        }
        if (*c.refusedFile) {
            EXPECT_FALSE(QFileInfo::exists(dir + u'/' + QString::fromUtf8(c.refusedFile))) << c.name;
        }
        EXPECT_EQ(ReadBytes(dir + QStringLiteral("/Java/Otra.html")), before) << c.name;
        // Only the last box counts, and only its icon: a question about replacing a file is a box
        // too, but no error.
        const bool errorShown = !MsgBoxes().Asked().empty() && (MsgBoxes().Asked().back().flags & MB_ICONERROR);
        EXPECT_EQ(errorShown, c.error) << c.name;
        // Copying a file onto itself could empty it, so the source is compared byte for byte after
        // every row.
        EXPECT_EQ(ReadBytes(dir + QStringLiteral("/Java/Default.html")), "<html><body><QXJAVAAPP></body></html>")
            << c.name;
    }
}

TEST_F(AppletDialog, TemplateCopyReplacesAnotherAndSelectsIt)
{
    // Settings that belong to the template about to be replaced. They have to go with it, or the
    // copy would open with another template's settings.
    WriteTemplate(dir + QStringLiteral("/Java"), QStringLiteral("Otra.set"), "x");
    auto d = Make();
    port.inputAnswer = QStringLiteral("Otra");
    MsgBoxes().Queue(IDYES);
    d->MakeNewClick();
    EXPECT_EQ(ReadBytes(dir + QStringLiteral("/Java/Otra.html")), "<html><body><QXJAVAAPP></body></html>");
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/Java/Otra.set")));
    EXPECT_EQ(d->JavaTemplate->currentText(), QStringLiteral("Otra"));
    // Still two entries: the copy takes the place of the old Otra and is not listed a second time.
    EXPECT_EQ(d->JavaTemplate->count(), 2);
    // No stray temporary file is left.
    EXPECT_EQ(QDir(dir + QStringLiteral("/Java")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("Default.html"), QStringLiteral("Otra.html")}));
}

// Deleting removes the file and the list entry together. With only Default left, the menu no
// longer offers it.
TEST_F(AppletDialog, DeletingATemplate)
{
    auto d = Make();
    d->JavaTemplate->setCurrentText(QStringLiteral("Otra"));
    d->PopupOpening();
    EXPECT_TRUE(d->DelMen->isEnabled());
    d->DelMenClick();
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/Java/Otra.html")));
    EXPECT_EQ(d->JavaTemplate->count(), 1);
    // Opened again because the item's state is worked out when the menu opens, not when a template
    // is deleted.
    d->PopupOpening();
    EXPECT_FALSE(d->DelMen->isEnabled());
}

// Writes a page, its data file and the player's scripts, then checks that the chosen folder is
// remembered and that the question about it is not put again.
TEST_F(AppletDialog, ExportsAPageAndAsksOnceForTheFolder)
{
    auto d = Make();
    QDir().mkpath(dir + QStringLiteral("/out"));
    QDir().mkpath(dir + QStringLiteral("/player"));
    // Stubs with a bare comment are enough, as the export only has to copy the scripts and not run
    // them.
    for (const char* script : {"jquery.js", "raphael.js", "Quorlex.js"})
        WriteTemplate(dir + QStringLiteral("/player"), QString::fromLatin1(script), "//");
    // The file name the user would have picked in the save dialog.
    webPort.saveAnswer = dir + QStringLiteral("/out/p.html");
    MsgBoxes().Queue(IDYES);
    d->JavExp->click();
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_TRUE(MsgBoxes().Asked()[0].text.contains(QStringLiteral("¿Guardar este directorio")));
    EXPECT_TRUE(ReadPage(dir + QStringLiteral("/out/p.html")).contains(QStringLiteral("Quorlex(CrosswordPuzzleData")));
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/out/p.js")));
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/out/QuorlexApp/Quorlex.js")));
    TRegistry reg;
    reg.OpenKey(key, false);
    // The folder is stored with a slash at its end, and the comparison in the next export starts
    // from this value.
    EXPECT_EQ(reg.ReadString(QStringLiteral("Java Folder")), dir + QStringLiteral("/out/"));

    // The same folder in another letter case asks nothing.
    reg.WriteString(QStringLiteral("Java Folder"), (dir + QStringLiteral("/out/")).toUpper());
    // Empties the list of boxes, so that the check below counts only what the second export asks.
    MsgBoxes().Clear();
    d->OnlyJSCheck->setChecked(true);
    webPort.saveAnswer = dir + QStringLiteral("/out/solo.js");
    d->JavExp->click();
    EXPECT_TRUE(MsgBoxes().Asked().empty());
    // With OnlyJSCheck on, the chosen name is the data file itself, and it has to start with the
    // variable the player reads.
    EXPECT_TRUE(ReadBytes(dir + QStringLiteral("/out/solo.js")).startsWith("var CrosswordPuzzleData = \""));
}

// The words the player file finds without a clue are marked only while it
// is written: the exported-files window shows over the user's selection.
TEST_F(AppletDialog, TheUsersSelectionStaysWhileTheExportedFilesAreShown)
{
    // Taking the clue's text away gives the export a word it has to mark. Without one the
    // selection would not be touched and the test would prove nothing.
    grid->GetSq(1, 3)->GetMakeClue(true)->TextClue.clear();
    grid->GetSq(3, 2)->SetSelected(true);
    // The grid keeps this flag apart from the squares' own marks, so both are set, as they would
    // be after a real selection.
    grid->Input().SomeSel = true;
    auto selected = [this] {
        // Lists the selected squares row by row as "x,y", counting from 1, so two lists can be
        // compared as a whole.
        QStringList cells;
        for (int y = 1; y <= grid->ymax(); ++y)
            for (int x = 1; x <= grid->xmax(); ++x)
                if (grid->GetSq(x, y)->Selected())
                    cells << QStringLiteral("%1,%2").arg(x).arg(y);
        return cells;
    };
    const QStringList users = selected();
    ASSERT_EQ(users, QStringList{QStringLiteral("3,2")});
    auto d = Make();
    QDir().mkpath(dir + QStringLiteral("/out"));
    QDir().mkpath(dir + QStringLiteral("/player"));
    for (const char* script : {"jquery.js", "raphael.js", "Quorlex.js"})
        WriteTemplate(dir + QStringLiteral("/player"), QString::fromLatin1(script), "//");
    webPort.saveAnswer = dir + QStringLiteral("/out/p.html");
    QStringList whileShown;
    // Called while the exported files are shown. Looking only after the click would miss marks
    // that were put back too late.
    webPort.onShown = [&] {
        whileShown = selected();
    };
    MsgBoxes().Queue(IDNO);
    d->JavExp->click();
    // Makes sure the window did open, as otherwise whileShown would just be empty.
    ASSERT_EQ(webPort.shownPage, dir + QStringLiteral("/out/p.html"));
    EXPECT_EQ(whileShown, users);
    EXPECT_EQ(selected(), users);
}

// The clipboard has to get the grid's own progress string, and the user is told about it in one
// box.
TEST_F(AppletDialog, CopySolutionGoesToTheClipboard)
{
    auto d = Make();
    MsgBoxes().Queue(IDOK);
    d->GetSolButClick();
    EXPECT_EQ(port.clipboard, grid->GetJavaProgressString());
    EXPECT_FALSE(port.clipboard.isEmpty());
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_TRUE(MsgBoxes().Asked()[0].text.startsWith(QStringLiteral("La solución para este rompecabezas")));
}

// Files from different folders may end up with the same web name, so a number is added when a name
// has already been used.
TEST_F(AppletDialog, BulkNamesAreWebSafeAndNeverReplaceEachOther)
{
    auto d = Make();
    d->SetForBulk();
    EXPECT_EQ(d->JavExp->text(), QStringLiteral("Exportar"));
    EXPECT_TRUE(d->OnlyJSCheck->isChecked());
    // The folder is chosen once, by ExportMultiFiles, and then serves every file of the batch.
    port.folderAnswer = dir + QStringLiteral("/bulk");
    d->ExportMultiFiles();
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
    const struct {
        const char* file;
        const char* target;
    } cases[] = {
        {"/a/Año nuevo.qlx", "/bulk/Ano_nuevo.js"},
        {"/b/Año nuevo.qlx", "/bulk/Ano_nuevo_2.js"},
        {"/c/Ano nuevo.ipuz", "/bulk/Ano_nuevo_3.js"},
        {"/c/otro.qlx", "/bulk/otro.js"},
    };
    // The accent is dropped and the space becomes an underscore, so three sources arrive at
    // Ano_nuevo and get no number, _2 and _3. No file is written between these calls, so the
    // numbers come from the names given out before, not from what is on disk.
    for (const auto& c : cases)
        EXPECT_EQ(d->BulkTarget(QString::fromUtf8(c.file)), dir + QString::fromUtf8(c.target)) << c.file;
    QDir().mkpath(dir + QStringLiteral("/bulk"));
    // The path only supplies the name: the puzzle written is the grid that Make gave the dialog.
    d->ExportFile(QStringLiteral("/x/uno.qlx"));
    EXPECT_TRUE(ReadBytes(dir + QStringLiteral("/bulk/uno.js")).startsWith("var CrosswordPuzzleData"));
    EXPECT_TRUE(MsgBoxes().Asked().empty());
}

// ---- "Propiedades del Applet"

TJavaAppProps SampleProps()
{
    // A complete record for the tests to start from. Each of them changes only what it is about,
    // so a value that stays the same can be recognised.
    TJavaAppProps p;
    p.ClueWidth = 220;
    p.ClueGutter = 7;
    p.GridWordCol = 0xC0C0C0;
    p.GridSqCol = 0xFFFF;
    p.ClueSelCol = 0xFF;
    p.AppBackCol = 0xFFFFFF;
    p.URLCol = 0xFF0000;
    p.ClueSolvedCol = 0x808080;
    p.ClueFloatBackgroundCol = 0xFFFFCC;
    p.PencilColor = 0xFF0000;
    p.ScrollWidth = 600;
    p.ScrollHeight = 500;
    p.CompletionMessage = QStringLiteral("¡Bien!");
    for (int i = 0; i < 8; ++i)
        p.ButCapts[size_t(i)] = DefaultButtonCaption(i);
    return p;
}

// Each row opens the dialog on a record, changes some fields and stores them back into the same
// record. Where a rule says a field is not to be stored, the old value has to be found there
// afterwards.
TEST(JavaPropDialog, StoredAsTheRulesSay)
{
    struct Case {
        const char* name;
        std::function<void(TJavaProp&)> edit;
        std::function<void(const TJavaAppProps&)> check;
    };
    const Case cases[] = {
        {"blank title",
         [](TJavaProp& d) {
             d.AppletTitle->setText(QStringLiteral("   "));
             d.AppletCopyright->setText(QStringLiteral(" © %TITLE% "));
         },
         [](const TJavaAppProps& p) {
             EXPECT_TRUE(p.TitleTem.isEmpty());
             EXPECT_EQ(p.CopyrightTem, QStringLiteral(" © %TITLE% "));
         }},
        {"limit off",
         [](TJavaProp& d) {
             d.LimitCheats->setChecked(false);
             d.MaxCheats->setValue(25);
         },
         [](const TJavaAppProps& p) {
             EXPECT_EQ(p.MaxCheats, 0);
         }},
        {"limit on",
         [](TJavaProp& d) {
             d.LimitCheats->setChecked(true);
             d.MaxCheats->setValue(25);
         },
         [](const TJavaAppProps& p) {
             EXPECT_EQ(p.MaxCheats, 25);
         }},
        {"trimmed texts",
         [](TJavaProp& d) {
             d.SaveCGI->setText(QStringLiteral("  save.php "));
             d.Captions[1]->setText(QStringLiteral("  Ver "));
             d.FinMsg->setPlainText(QStringLiteral("\n Hecho \n"));
             d.FinishedURLEd->setText(QStringLiteral(" fin.html"));
         },
         [](const TJavaAppProps& p) {
             EXPECT_EQ(p.SaveURL, QStringLiteral("save.php"));
             EXPECT_EQ(p.ButCapts[1], QStringLiteral("Ver"));
             EXPECT_EQ(p.CompletionMessage, QStringLiteral("Hecho"));
             EXPECT_EQ(p.FinishedURL, QStringLiteral(" fin.html"));
         }},
        {"wrong colour only when shown",
         [](TJavaProp& d) {
             d.ShowWrong->setChecked(false);
             d.WrongCol->SetSelectedColor(0x00FF00);
         },
         [](const TJavaAppProps& p) {
             EXPECT_FALSE(p.ShowWrongLets);
             EXPECT_EQ(p.ShowWrongCol, 0x123456u);
         }},
        {"scroll limits only when used",
         [](TJavaProp& d) {
             d.UseScrollBars->setChecked(false);
             d.ScrollWidth->setValue(900);
         },
         [](const TJavaAppProps& p) {
             EXPECT_EQ(p.ScrollWidth, 600);
         }},
        {"go to page",
         [](TJavaProp& d) {
             d.GotoPage->setChecked(true);
             d.FinishedURLEd->setText(QStringLiteral("https://example.invalid/fin"));
         },
         [](const TJavaAppProps& p) {
             EXPECT_TRUE(p.FinishedGotoURL);
         }},
    };
    for (const Case& c : cases) {
        TJavaAppProps p = SampleProps();
        // A colour found nowhere else in the record, so it can be told apart from both the
        // sample's values and the one typed in the row.
        p.ShowWrongCol = 0x123456;
        TJavaProp d;
        // The second argument marks a coded puzzle and the third an upload; most tests here need
        // neither.
        d.SetProps(p, false, false);
        c.edit(d);
        d.GetProps(p);
        c.check(p);
    }
}

// An emptied caption is stored as empty and not as the default text. The default is filled in only
// when the next dialog is opened on the record.
TEST(JavaPropDialog, ClearedCaptionShowsTheDefaultNextTime)
{
    TJavaAppProps p = SampleProps();
    p.ButCapts[3] = QStringLiteral("Salvar");
    {
        // This dialog is gone before the next one opens, so the record is all that passes between
        // them.
        TJavaProp d;
        d.SetProps(p, false, false);
        EXPECT_EQ(d.Captions[3]->text(), QStringLiteral("Salvar"));
        d.Captions[3]->clear();
        d.GetProps(p);
    }
    EXPECT_TRUE(p.ButCapts[3].isEmpty());
    TJavaProp d;
    d.SetProps(p, false, false);
    EXPECT_EQ(d.Captions[3]->text(), QStringLiteral("Guardar"));
}

// Clues below exclude both buttons below and the alphabet. The latest choice wins, and the one it
// conflicts with gives way.
TEST(JavaPropDialog, LayoutAndAlphabetRules)
{
    TJavaProp d;
    TJavaAppProps p = SampleProps();
    p.ShowAlphabet = true;
    p.OnlyAlphabet = true;
    d.SetProps(p, false, false);
    EXPECT_TRUE(d.OnlyAlphabet->isEnabled());
    d.ButLayout[1]->setChecked(true);
    // Choosing clues below moves the buttons back to the first place and switches the alphabet
    // off. The label now asks for a height, since the clue viewer lies under the grid.
    d.ClLayout[2]->setChecked(true);
    EXPECT_EQ(d.ViewWidthLabel->text(), QStringLiteral("Altura del visor de pistas:"));
    EXPECT_TRUE(d.ButLayout[0]->isChecked());
    EXPECT_FALSE(d.ShowAlph->isChecked());
    EXPECT_FALSE(d.OnlyAlphabet->isChecked());
    EXPECT_FALSE(d.OnlyAlphabet->isEnabled());
    // The other way round, it is the clues that move, to layout 1, and the label asks for a width
    // again.
    d.ButLayout[1]->setChecked(true);
    EXPECT_TRUE(d.ClLayout[1]->isChecked());
    EXPECT_EQ(d.ViewWidthLabel->text(), QStringLiteral("Ancho del visor de pista: "));
    d.ClLayout[2]->setChecked(true);
    // The alphabet also pushes the clues away from below, but to layout 0 and not to 1 as the
    // buttons did.
    d.ShowAlph->setChecked(true);
    EXPECT_TRUE(d.ClLayout[0]->isChecked());
    EXPECT_TRUE(d.OnlyAlphabet->isEnabled());

    // A saved layout of clues below with buttons below opens mended.
    p.Layout = 2;
    p.JavaButtonLayout = 1;
    p.ShowAlphabet = false;
    p.OnlyAlphabet = false;
    TJavaProp opened;
    opened.SetProps(p, false, false);
    EXPECT_TRUE(opened.ButLayout[0]->isChecked());
    opened.GetProps(p);
    // The mended value is written back too: the clues keep their place and the buttons give way,
    // just as when the clues are chosen last.
    EXPECT_EQ(p.JavaButtonLayout, 0);
    EXPECT_EQ(p.Layout, 2);
}

// A coded puzzle cannot be solved without its numbers, so the box is ticked and locked even though
// the record says otherwise. For an upload the page with addresses is hidden.
TEST(JavaPropDialog, CodedPuzzlesKeepNumbersAndUploadsHideAddresses)
{
    TJavaAppProps p = SampleProps();
    p.NumVisible = false;
    TJavaProp d;
    d.SetProps(p, true, false);
    EXPECT_TRUE(d.NumVis->isChecked());
    EXPECT_FALSE(d.NumVis->isEnabled());
    EXPECT_TRUE(d.Pages->isTabVisible(d.Pages->indexOf(d.URLPage)));
    TJavaProp up;
    up.SetProps(p, false, true);
    EXPECT_FALSE(up.Pages->isTabVisible(up.Pages->indexOf(up.URLPage)));
    EXPECT_TRUE(up.NumVis->isEnabled());
}

// Each box switches the fields that mean something only while it is ticked. Both directions are
// tried, so a field that is simply always enabled fails.
TEST(JavaPropDialog, EnablingFollowsTheBoxes)
{
    TJavaProp d;
    d.SetProps(SampleProps(), false, false);
    const struct {
        QCheckBox* box;
        std::vector<QWidget*> dependents;
    } cases[] = {
        {d.ShowWrong, {d.WrongCol}},
        {d.LimitCheats, {d.MaxCheats}},
        {d.UseScrollBars, {d.ScrollWidth, d.ScrollHeight, d.ScrollWidthLabel, d.ScrollHeightLabel}},
    };
    for (const auto& c : cases)
        for (bool on : {true, false}) {
            c.box->setChecked(on);
            for (QWidget* w : c.dependents)
                EXPECT_EQ(w->isEnabled(), on) << c.box->objectName().toStdString();
        }
    d.AppletCopyright->setText(QStringLiteral("2026 X"));
    // Selects the four characters "2026"; the symbol replaces the selection instead of being put
    // in front of it.
    d.AppletCopyright->setSelection(0, 4);
    d.InsertCopyrightSymbol();
    EXPECT_EQ(d.AppletCopyright->text(), QStringLiteral("© X"));
}

// Other schemes and addresses that begin with "//" are refused, while https, a path relative to
// the page and an empty field are accepted. The message has to name the field as the user sees it.
TEST(JavaPropDialog, AnAddressAPageCannotUseIsRefusedByName)
{
    const struct {
        const char* field;
        const char* address;
        const char* named; // empty: accepted
    } cases[] = {
        {"SaveCGI", "javascript:alert(1)", "Guardar URL"},
        {"SubmitCGI", "ftp://example.invalid/x", "Enviar URL"},
        {"CodeBaseEd", "//example.invalid/app/", "Código base"},
        {"FinishedURLEd", "data:text/html,x", "Ir al sitio web"},
        {"SubmitCGI", "https://example.invalid/submit.php", ""},
        {"SaveCGI", "scripts/save.php", ""},
        {"CodeBaseEd", "", ""},
    };
    for (const auto& c : cases) {
        TJavaProp d;
        d.SetProps(SampleProps(), false, false);
        d.findChild<QLineEdit*>(QString::fromLatin1(c.field))->setText(QString::fromLatin1(c.address));
        MsgBoxes().Clear();
        // An answer is queued only where a box is expected, since an accepted address must not
        // bring one up.
        if (*c.named)
            MsgBoxes().Queue(IDOK);
        d.OKClick();
        if (*c.named) {
            // A dialog that was not accepted still has its starting result, Rejected, which shows
            // that OKClick did not close it with success.
            EXPECT_EQ(d.result(), int(QDialog::Rejected)) << c.address;
            ASSERT_EQ(MsgBoxes().Asked().size(), 1u) << c.address;
            EXPECT_TRUE(MsgBoxes().Asked()[0].text.contains(QString::fromUtf8(c.named))) << c.address;
        } else {
            EXPECT_EQ(d.result(), int(QDialog::Accepted)) << c.address;
            EXPECT_TRUE(MsgBoxes().Asked().empty()) << c.address;
        }
    }
}

// Telling the solver that the puzzle is correct needs the solution on the page, so accepting
// CorrectBox has to tick JIncSol in the export dialog as well.
TEST_F(AppletDialog, AppearanceDialogOkChecksSolutionInformation)
{
    auto d = Make();
    d->JIncSol->setChecked(false);
    // Returning Accepted stands for the OK button. The fields are read after that, so the edits
    // made here reach the record.
    port.answerDialog = [](QDialog& dialog) {
        auto& prop = dynamic_cast<TJavaProp&>(dialog);
        prop.CorrectBox->setChecked(true);
        prop.AppletTitle->setText(QStringLiteral("Mi %TITLE%"));
        return int(QDialog::Accepted);
    };
    d->AppOptButClick();
    EXPECT_TRUE(d->JIncSol->isChecked());
    EXPECT_TRUE(d->JavaAppProps.JavaCompleteIfCorrect);
    EXPECT_EQ(d->JavaAppProps.TitleTem, QStringLiteral("Mi %TITLE%"));
    // Cancel keeps the record.
    port.answerDialog = [](QDialog& dialog) {
        // The same kind of edit, but with Rejected as the result, so the title from the first
        // round has to remain.
        dynamic_cast<TJavaProp&>(dialog).AppletTitle->setText(QStringLiteral("Otro"));
        return int(QDialog::Rejected);
    };
    d->AppOptButClick();
    EXPECT_EQ(d->JavaAppProps.TitleTem, QStringLiteral("Mi %TITLE%"));
}

} // namespace
} // namespace qlx::test

namespace qlx::test {
namespace {

// Opens the same grid in both modes side by side, so that every control missing from the one can
// be shown to exist in the other.
TEST_F(AppletDialog, UploadModeOffersOnlyWhatAnUploadUses)
{
    auto files = Make();
    auto up = Make(true);
    EXPECT_EQ(up->JavExp->text(), QStringLiteral("Subir a la web"));
    EXPECT_EQ(files->JavExp->text(), QStringLiteral("E&xportar página web..."));
    // isVisibleTo asks whether the widget would be seen if its dialog were open. Neither dialog is
    // shown here, so isVisible would be false for both.
    EXPECT_TRUE(up->CheckGroup->isVisibleTo(up.get()));
    EXPECT_FALSE(files->CheckGroup->isVisibleTo(files.get()));
    EXPECT_TRUE(up->findChild<QLabel*>(QStringLiteral("UploadLabel"))->isVisibleTo(up.get()));
    for (const char* name : {"ExportType", "WeboptsBut", "JavaTemplate", "GetSolBut", "TemSaveBut", "JSol", "JSolNum",
                             "JTextClues", "JSubmit"}) {
        EXPECT_FALSE(up->findChild<QWidget*>(QLatin1String(name))->isVisibleTo(up.get())) << name;
        EXPECT_TRUE(files->findChild<QWidget*>(QLatin1String(name))->isVisibleTo(files.get())) << name;
    }
    // JTextClues is hidden in upload mode, so it must not keep a tick the user cannot see or take
    // away.
    EXPECT_FALSE(up->JTextClues->isChecked());
    EXPECT_TRUE(up->CheckNone->isChecked());
    // JSubmit is hidden as well and is driven by the three answer choices: marking and submitting
    // both need it, and none clears it.
    up->CheckMark->click();
    EXPECT_TRUE(up->JSubmit->isChecked());
    up->CheckNone->click();
    EXPECT_FALSE(up->JSubmit->isChecked());
    up->CheckSubmit->click();
    EXPECT_TRUE(up->JSubmit->isChecked());
}

// The upload against the local stand-in service: the product key's "Web
// service" names it, the opened address is caught.
class UploadDialog : public AppletDialog {
protected:
    // The base set-up comes first, because Configure later writes to the key it prepares.
    void SetUp() override
    {
        AppletDialog::SetUp();
        QLX_REQUIRE_WEB_SERVER(server, server.Start());
        // Takes the place of the browser: addresses are collected and reported as opened. The
        // former opener is kept so that TearDown can put it back, as this one points into the
        // fixture.
        previousOpener = SetUrlOpener([this](const QUrl& u) {
            opened << u.toString();
            return true;
        });
        // Temporary files of the upload go here, to be seen gone afterwards.
        previousTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
    }
    // Undoes the two changes that reach beyond this test, the opener and TMPDIR, before the
    // fixture's members are destroyed.
    void TearDown() override
    {
        SetUrlOpener(previousOpener);
        qputenv("TMPDIR", previousTmp);
        AppletDialog::TearDown();
    }
    // Each segment of the address has its own reply on the server, so a test picks the answer it
    // wants by the segment it writes here.
    void Configure(const QString& segment)
    {
        TRegistry reg;
        reg.OpenKey(key, true);
        reg.WriteString(QStringLiteral("Web service"), server.Url(segment));
    }
    QStringList Texts() const
    {
        QStringList t;
        for (const MsgBoxRequest& r : MsgBoxes().Asked())
            t << r.text;
        return t;
    }
    TWebTestServer server;
    UrlOpener previousOpener;
    QByteArray previousTmp;
    QTemporaryDir tmp;
    QStringList opened;
};

TEST_F(UploadDialog, AccountWindowClosesTheAccountAtTheUploadsService)
{
    // & and # have a meaning of their own in an address, and ñ is not ASCII. The password arrives
    // whole only if the query is properly encoded.
    QString user = "ana", password = ScrambleText(QStringLiteral("a&b #ñ"), kWebPasswordKey), domain = "example.org";
    TWebAccountStore store(user, password, domain, [k = key] {
        auto r = std::make_unique<TRegistry>();
        r->OpenKey(k, true);
        return r;
    });
    webAdmin.store = &store;
    server.SetReply(QStringLiteral("acct"), R"({"body": "ok=1"})");
    Configure(QStringLiteral("acct"));
    auto d = Make(true);
    ASSERT_FALSE(d->WebAdminBut->isHidden());
    port.answerDialog = [](QDialog& w) {
        auto& admin = dynamic_cast<TWebAdminDi&>(w);
        // Closing the account asks for confirmation first; only then is the request sent.
        MsgBoxes().Queue(IDOK);
        admin.Button1->click();
        return admin.result();
    };
    d->WebAdminBut->click();
    const QJsonArray requests = server.Requests();
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject r = requests[0].toObject();
    EXPECT_EQ(r["path"].toString(), QStringLiteral("/acct/scripts/delete_user.php"));
    // Compared in plain form: the scrambling is for storage alone and must not reach the service.
    EXPECT_EQ(QUrlQuery(r["query"].toString()).queryItemValue("password", QUrl::FullyDecoded),
              QStringLiteral("a&b #ñ"));
    EXPECT_TRUE(user.isEmpty());
    EXPECT_TRUE(d->WebAdminBut->isHidden());
    // The last box, because the question about closing the account came before it.
    EXPECT_EQ(Texts().last(), QStringLiteral("Cuenta eliminada"));
}

// Uploads three puzzles and compares the form fields the server received with the puzzle's name,
// the PDF box and the answer choice.
TEST_F(UploadDialog, FieldsFollowTheNameThePdfBoxAndTheAnswerChoice)
{
    struct Case {
        const char* fileName;
        bool pdf;
        const char* choice;
        const char* subType;
    };
    const Case cases[] = {
        {"", false, "CheckNone", "None"},
        {"/tmp/Mi crucigrama 1.qlx", true, "CheckMark", "Mark"},
        {"/tmp/otro.qlx", false, "CheckSubmit", "Submit"},
    };
    const QString page = server.Url(QStringLiteral("page")) + QStringLiteral("/ana/1/");
    // In the raw string \n stays two characters, which the server's JSON reads as a line break.
    // The reply therefore has ok=1 and the address on separate lines.
    server.SetReply(QStringLiteral("up"), QStringLiteral(R"({"body": "ok=1\nurl=%1\n"})").arg(page).toUtf8());
    Configure(QStringLiteral("up"));
    for (const Case& c : cases) {
        grid->FileState().FName = QString::fromUtf8(c.fileName);
        auto d = Make(true);
        d->JPDF->setChecked(c.pdf);
        d->findChild<QRadioButton*>(QLatin1String(c.choice))->click();
        opened.clear();
        MsgBoxes().Clear();
        // The server keeps the requests of all rounds, so the new one is found by comparing
        // counts.
        const qsizetype before = server.Requests().size();
        d->JavExp->click();
        EXPECT_TRUE(MsgBoxes().Asked().empty()) << Texts().join(u'|').toStdString();
        ASSERT_EQ(server.Requests().size(), before + 1) << c.fileName;
        const QJsonObject req = server.Requests().last().toObject();
        EXPECT_EQ(req[QStringLiteral("path")].toString(), QStringLiteral("/up/scripts/new_puzzle.php"));
        const QJsonObject name = TWebTestServer::Field(req, QStringLiteral("filename"));
        // The name goes without folder and extension: /tmp/Mi crucigrama 1.qlx starts from "Mi
        // crucigrama 1". A puzzle that was never saved sends no such field at all.
        if (*c.fileName) {
            EXPECT_EQ(TWebTestServer::FieldData(name),
                      TWebExporter::WebSafe(QFileInfo(QString::fromUtf8(c.fileName)).completeBaseName()).toUtf8());
        } else {
            EXPECT_TRUE(name.isEmpty());
        }
        EXPECT_EQ(TWebTestServer::FieldData(TWebTestServer::Field(req, QStringLiteral("sub_type"))),
                  QByteArray(c.subType));
        const QJsonObject xml = TWebTestServer::Field(req, QStringLiteral("xml_file"));
        EXPECT_TRUE(xml[QStringLiteral("filename")].toString().endsWith(QStringLiteral(".jpz")));
        EXPECT_EQ(xml[QStringLiteral("content_type")].toString(), QStringLiteral("application/octet-stream"));
        // These four bytes begin a zip file's first entry, so the puzzle was really packed and not
        // just named .jpz.
        EXPECT_TRUE(TWebTestServer::FieldData(xml).startsWith("PK\x03\x04"));
        const QJsonObject pdf = TWebTestServer::Field(req, QStringLiteral("pdf_file"));
        EXPECT_EQ(!pdf.isEmpty(), c.pdf);
        if (c.pdf) {
            EXPECT_TRUE(TWebTestServer::FieldData(pdf).startsWith("%PDF"));
        }
        ASSERT_EQ(opened.size(), 1);
        EXPECT_TRUE(opened[0].startsWith(page)) << opened[0].toStdString();
        // The dialog has to be usable again once the upload is over.
        EXPECT_TRUE(d->isEnabled());
        // Everything the upload put in the temporary folder has to be gone, hidden files included.
        EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }
}

// Only a reply that says ok=1 and gives a usable address opens the browser. Anything else gives
// exactly one error box.
TEST_F(UploadDialog, RepliesOpenTheirAddressOrShowWhatWentWrong)
{
    const QString page = QStringLiteral("https://svc.example/ana/2/");
    struct Case {
        const char* segment;
        QString reply;
        bool opens;
        const char* shown; // the start of the box shown, if one
    };
    // The key may be in capitals and the lines may end in \r\n. A reply without ok is shown with
    // its markup as plain text. A script address, a reply of 71680 bytes (70 KiB) and status 500
    // all fail in spite of their ok=1. The script row uses the delimiter j because its text
    // contains )" and would otherwise end the raw string early.
    const Case cases[] = {
        {"okurl", QStringLiteral(R"({"body": "ok=1\nurl=%1"})").arg(page), true, ""},
        {"upper", QStringLiteral(R"({"body": "ok=1\r\nURL=%1\r\n"})").arg(page), true, ""},
        {"none", QStringLiteral(R"({"body": "msg=Usuario <b>no</b> válido"})"), false, "msg=Usuario <b>no</b> válido"},
        {"script", QStringLiteral(R"j({"body": "ok=1\nurl=javascript:alert(1)"})j"), false,
         "No se puede abrir la dirección"},
        {"long", QStringLiteral(R"({"body": "ok=1\nurl=https://svc.example/x\n", "size": 71680})"), false,
         "No se pudo conectar al sitio web."},
        {"err", QStringLiteral(R"({"status": 500, "body": "ok=1\nurl=%1"})").arg(page), false,
         "No se pudo conectar al sitio web."},
    };
    for (const Case& c : cases) {
        server.SetReply(QLatin1String(c.segment), c.reply.toUtf8());
        // Points the dialog at this row's reply, so it has to be written before the upload starts.
        Configure(QLatin1String(c.segment));
        auto d = Make(true);
        opened.clear();
        MsgBoxes().Clear();
        d->JavExp->click();
        if (c.opens) {
            ASSERT_EQ(opened.size(), 1) << c.segment;
            EXPECT_TRUE(opened[0].startsWith(page)) << c.segment;
            EXPECT_TRUE(MsgBoxes().Asked().empty()) << c.segment;
        } else {
            EXPECT_TRUE(opened.isEmpty()) << c.segment;
            ASSERT_EQ(MsgBoxes().Asked().size(), 1u) << c.segment;
            // Only the beginning is compared, as the row gives just the start of the text.
            EXPECT_TRUE(MsgBoxes().Asked()[0].text.startsWith(QString::fromUtf8(c.shown)))
                << c.segment << ": " << MsgBoxes().Asked()[0].text.toStdString();
            EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Exportar"));
            EXPECT_TRUE(MsgBoxes().Asked()[0].flags & MB_ICONERROR);
        }
    }
}

// Neither an empty setting nor this plain http address is used. The user gets one box that names
// the setting to be corrected.
TEST_F(UploadDialog, WithoutAServiceAddressNothingIsSent)
{
    for (const QString& service : {QString(), QStringLiteral("http://svc.example/")}) {
        TRegistry reg;
        reg.OpenKey(key, true);
        reg.WriteString(QStringLiteral("Web service"), service);
        auto d = Make(true);
        MsgBoxes().Clear();
        d->JavExp->click();
        ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
        EXPECT_TRUE(MsgBoxes().Asked()[0].text.contains(QStringLiteral("Web service")));
        EXPECT_TRUE(opened.isEmpty());
    }
    EXPECT_TRUE(server.Requests().isEmpty());
}

} // namespace
} // namespace qlx::test

namespace qlx::test {
namespace {

TEST_F(AppletDialog, HintsStayEightSecondsAndUploadModeRaisesTheTwoBoxes)
{
    // Both dialogs made taller than their boxes need, as a user may drag
    // them: the room left over goes below the boxes, never between them.
    auto shown = [&](bool upload) {
        auto d = Make(upload);
        // Positions are only right once the layout has run, so the dialog is really shown and its
        // events are handled, both before and after it is made 300 pixels taller.
        d->show();
        QCoreApplication::processEvents();
        d->resize(d->width(), d->height() + 300);
        QCoreApplication::processEvents();
        return d;
    };
    auto gap = [](const QWidget* above, const QWidget* below) {
        // From the lower edge of one box to the upper edge of the next: a box at 10 with a height
        // of 20 and the next at 36 leave 6. Both need the same parent, since y() counts from it.
        return below->y() - (above->y() + above->height());
    };
    auto files = shown(false);
    auto upload = shown(true);
    // The layout's own spacing, between two boxes that are always shown.
    const int step = gap(files->JIClues, files->JSolNum);
    // Guards the measure itself: if the extra height had been spread between the boxes, step would
    // be large and the comparisons below would still agree with it.
    EXPECT_LT(step, files->JIClues->height());
    for (TAppletExportDi* d : {files.get(), upload.get()}) {
        const bool uploading = d == upload.get();
        SCOPED_TRACE(uploading ? "upload" : "files");
        for (QWidget* w :
             {static_cast<QWidget*>(d->JIncSol), static_cast<QWidget*>(d->JPDF), static_cast<QWidget*>(d->ClueURLs)})
            EXPECT_EQ(w->toolTipDuration(), 8000) << w->objectName().toStdString();
        // JTextClues is hidden in upload mode, so there the next visible box above JIncSol is
        // JIClues.
        EXPECT_EQ(gap(uploading ? d->JIClues : d->JTextClues, d->JIncSol), step);
        EXPECT_EQ(gap(d->JIncSol, d->JPDF), step);
    }
    // In upload mode the two boxes take the place of the hidden links.
    EXPECT_EQ(upload->JIncSol->y(), files->JSolNum->y());
    EXPECT_EQ(upload->JPDF->y(), files->JSol->y());
}

} // namespace
} // namespace qlx::test
