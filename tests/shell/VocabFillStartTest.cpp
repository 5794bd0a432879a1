// The start of a vocabulary puzzle and of a word search from the puzzle
// window, which share one road: the set-up dialog (or, when the fill starts
// again at a new size, the dialog's choices as they stand), the fill running
// with its one-time hint, and a word list that cannot be read told and
// nothing started.

#include "ModalAnswers.h"
#include "UserClicks.h"
#include "TestSupport.h"
#include "tests/shell/PuzzleWindowFixture.h"
#include "tests/wordlists/ListHelpers.h"

#include "newpuzzle/ui/VocabDi.h"
#include "platform/MsgBox.h"
#include "shell/CWWin.h"
#include "shell/Main.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace qlx;
using namespace qlx::test;

namespace {

// Words without one inside another, so that no sub-word hint comes up.
const QString kWords = QStringLiteral("gato\nperro\nrana\nmulo\ntigre\ncabra\nsol\nmar\npez\nluz\n");
const QString kHintText
    = QStringLiteral("El programa tratará de que entren en la grilla la mayor cantidad de palabras.");

struct FillKind {
    const char* name;
    void (TCWWin::*start)(QAction*);
    const char* menuItem;
    TFillType type;
    uint32_t lastVocabFill;
    QString hintCaption;
};

const FillKind kKinds[] = {
    {"Vocabulary", &TCWWin::VocabMenClick, "VocabMen", TFillType::fillVocab, 1, QStringLiteral("Crear rompecabezas")},
    {"WordSearch", &TCWWin::WordSearchMenClick, "WordSearchMen", TFillType::fillWordSearch, 2,
     QStringLiteral("Crear sopa de letras")},
};

class VocabFillStart : public ::testing::TestWithParam<FillKind> {
protected:
    void SetUp() override
    {
        MsgBoxes().Clear();
        main.S.SettingFile = TempDir() + QStringLiteral("/settings.bin");
        const QString dir = TempDir();
        listFile = dir + QStringLiteral("/Prueba.lst");
        MakeList(listFile, kCharsetUTF8,
                 {{QStringLiteral("GATO"), 50},
                  {QStringLiteral("RANA"), 50},
                  {QStringLiteral("MULO"), 50},
                  {QStringLiteral("SOL"), 50},
                  {QStringLiteral("MAR"), 50}});
        main.S.ListDir = dir;
        ASSERT_TRUE(main.SyncWordLists(dir));
        main.show();
        w = OpenPaintedWindow(main, std::vector<QString>(6, QStringLiteral("......")));
    }
    void TearDown() override
    {
        if (w->Filler) {
            // A word search that is cancelled opens its set-up again: the
            // answers turn it down.
            ModalAnswers none([](QDialog&) { return int(QDialog::Rejected); });
            w->FillStateChange(fcCancel, false);
            PumpOrDie([&] { return w->FillerState == TFillState::NoFill && !w->Filler; }, "the end of the fill");
        }
    }

    // The set-up as the test leaves it: typed words on the words page,
    // nothing that asks a question on the way.
    static void Prepare(TVocabDi& d)
    {
        d.Tabs->setCurrentIndex(TVocabDi::WordsTab);
        d.Strs->setPlainText(kWords);
        d.AvoidVocabSubwords->setChecked(false);
        d.AvoidSubwords->setChecked(false);
        d.CheckAccidental->setChecked(false);
    }

    void Start(QAction* sender) { (w->*GetParam().start)(sender); }
    QAction* MenuItem() const { return w->findChild<QAction*>(QString::fromLatin1(GetParam().menuItem)); }

    QStringList HintsShown() const
    {
        QStringList captions;
        for (const MsgBoxRequest& r : MsgBoxes().Asked())
            if (r.text.startsWith(kHintText))
                captions << r.caption;
        return captions;
    }

    TMain main;
    TCWWin* w = nullptr;
    QString listFile;
};

TEST_P(VocabFillStart, TheSetUpStartsTheFillWithItsHint)
{
    int setUps = 0;
    ModalAnswers answers([&](QDialog& dlg) {
        auto* d = qobject_cast<TVocabDi*>(&dlg);
        if (!d)
            return int(QDialog::Rejected);
        ++setUps;
        Prepare(*d);
        return d->OKBtnClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    Start(MenuItem());
    EXPECT_EQ(setUps, 1);
    ASSERT_TRUE(w->Filler);
    EXPECT_NE(w->FillerState, TFillState::NoFill);
    EXPECT_EQ(w->LastFillType, GetParam().type);
    EXPECT_EQ(w->LastVocabFill, GetParam().lastVocabFill);
    EXPECT_EQ(HintsShown(), QStringList{GetParam().hintCaption});
}

TEST_P(VocabFillStart, ASizeChangeTakesTheChoicesUnseenAndShowsNoHint)
{
    Prepare(*w->GetVocabDialog());
    main.NextVocabSizeChange = 1;
    main.NextVocabSizeChanging = true;
    int setUps = 0;
    ModalAnswers answers([&](QDialog&) {
        ++setUps;
        return int(QDialog::Rejected);
    });
    Start(nullptr);
    EXPECT_EQ(setUps, 0) << "the set-up is not shown";
    ASSERT_TRUE(w->Filler);
    EXPECT_EQ(main.NextVocabSizeChange, 0);
    EXPECT_FALSE(main.NextVocabSizeChanging);
    EXPECT_TRUE(HintsShown().isEmpty());
}

TEST_P(VocabFillStart, CancellingTheSetUpStartsNothing)
{
    ModalAnswers answers([](QDialog&) { return int(QDialog::Rejected); });
    Start(MenuItem());
    EXPECT_FALSE(w->Filler);
    EXPECT_EQ(w->FillerState, TFillState::NoFill);
    EXPECT_TRUE(HintsShown().isEmpty());
}

TEST_P(VocabFillStart, AWordListThatCannotBeReadIsToldAndStartsNothing)
{
    // How the chosen list goes bad while the dialog is open.
    const struct {
        const char* name;
        std::function<bool(const QString&)> spoil;
        QString text;
    } cases[] = {
        {"removed", [](const QString& f) { return QFile::remove(f); }, QString()},
        {"unknown file id",
         [](const QString& f) {
             QFile file(f);
             return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                 && file.write(QByteArray("\x11\x22\x33\x44", 4) + QByteArray(400, '\x5a')) == 404;
         },
         QStringLiteral("La lista de palabras no es válida:")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MsgBoxes().Clear();
        ModalAnswers answers([&](QDialog& dlg) {
            auto* d = qobject_cast<TVocabDi*>(&dlg);
            if (!d)
                return int(QDialog::Rejected);
            Prepare(*d);
            d->Tabs->setCurrentIndex(TVocabDi::WordListTab);
            EXPECT_EQ(d->Lists->count(), 1);
            ClickRow(d->Lists, 0);
            if (!d->OKBtnClick())
                return int(QDialog::Rejected);
            EXPECT_TRUE(c.spoil(listFile));
            return int(QDialog::Accepted);
        });
        Start(MenuItem());
        EXPECT_FALSE(w->Filler);
        EXPECT_EQ(w->FillerState, TFillState::NoFill);
        ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
        EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Rellenar"));
        EXPECT_TRUE(MsgBoxes().Asked()[0].text.startsWith(c.text));
        // The next case starts from a good list again.
        MakeList(listFile, kCharsetUTF8, {{QStringLiteral("GATO"), 50}, {QStringLiteral("RANA"), 50}});
    }
}

// A first vocabulary puzzle: nothing typed and no list chosen yet. The
// set-up opens where one click builds the puzzle, on the list of the
// program's language, when that list is loaded; typed words keep their page.
class VocabFirstSetUp : public VocabFillStart { };

TEST_P(VocabFirstSetUp, OpensWhereOneClickBuildsThePuzzle)
{
    const struct {
        const char* name;
        QString languageList; // the program's default list name
        bool typed;
        int page;
        bool buildable;
    } cases[] = {
        {"the language's list", QStringLiteral("Prueba"), false, TVocabDi::WordListTab, true},
        {"no list of the language", QStringLiteral("Otra"), false, TVocabDi::WordsTab, false},
        {"words typed", QStringLiteral("Prueba"), true, TVocabDi::WordsTab, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog of a program that never built a vocabulary puzzle.
        delete w->GetVocabDialog();
        main.DefaultName = c.languageList;
        if (c.typed)
            Prepare(*w->GetVocabDialog());
        int page = -1;
        bool buildable = false;
        QString chosen;
        ModalAnswers answers([&](QDialog& dlg) {
            auto* d = qobject_cast<TVocabDi*>(&dlg);
            if (!d)
                return int(QDialog::Rejected);
            page = d->Tabs->currentIndex();
            buildable = d->OKBut->isEnabled();
            chosen = d->Lists->currentItem() ? d->Lists->currentItem()->text() : QString();
            if (!buildable)
                return int(QDialog::Rejected);
            d->OKBut->click();
            return d->result();
        });
        Start(MenuItem());
        EXPECT_EQ(page, c.page);
        EXPECT_EQ(buildable, c.buildable);
        EXPECT_EQ(bool(w->Filler), c.buildable);
        if (page == TVocabDi::WordListTab) {
            EXPECT_EQ(chosen, QStringLiteral("Prueba"));
        }
        if (w->Filler) {
            ModalAnswers none([](QDialog&) { return int(QDialog::Rejected); });
            w->FillStateChange(fcCancel, false);
            PumpOrDie([&] { return w->FillerState == TFillState::NoFill && !w->Filler; }, "the end of the fill");
        }
        w->LastVocabFill = 0;
    }
}

INSTANTIATE_TEST_SUITE_P(Vocabulary, VocabFirstSetUp, ::testing::Values(kKinds[0]),
                         [](const ::testing::TestParamInfo<FillKind>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Kinds, VocabFillStart, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<FillKind>& info) { return std::string(info.param.name); });

} // namespace
