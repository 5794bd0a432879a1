// The clue-square editor from a puzzle window: "Editar pista" on a clue
// square opens it, OK stores the arrows, heights and text, "Siguiente pista"
// goes on to the next clue square, and Cancel leaves a square as it was.

#include "ModalAnswers.h"
#include "base/ui/Controls.h"
#include "clues/ClueDatabase.h"
#include "clues/ui/ClueSqDi.h"
#include "clues/ui/QXRichEdit.h"
#include "grid/Squares.h"
#include "shell/CWWin.h"
#include "tests/shell/PuzzleWindowFixture.h"
#include "tests/shell/ShellFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {
class ClueSquareEditorShell : public HiveTest { };
} // namespace

// Ctrl+E on a word of an arrow-word puzzle opens the editor of the clue
// square whose arrow leads into the word, so the clue typed is the one the
// square shows and prints.
TEST_F(ClueSquareEditorShell, EditClueOnAWordWritesItsClueSquare)
{
    MakeUserKey();
    TMain main;
    main.show();
    TCWWin* w = OpenPaintedWindow(main, {"*...", "....", "*...", "...."});
    TGrid& g = *w->TheGrid;
    auto& square = static_cast<TClueSquare&>(*g.GetSq(1, 3));
    square.SetDirecs({TDirecClue::RClue});
    g.SetCursorPos({3, 3});
    g.SetCurDirec(true);
    QString opened;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || !opened.isEmpty())
            return;
        auto* d = qobject_cast<TClueSqDi*>(modal);
        if (!d || !d->Square()) {
            opened = modal->objectName();
            qobject_cast<QDialog*>(modal)->reject();
            return;
        }
        opened = QStringLiteral("%1,%2").arg(d->Square()->X()).arg(d->Square()->Y());
        d->Memo1->selectAll();
        QTest::keyClicks(d->Memo1, QStringLiteral("FELINO"));
        d->OKBtn->click();
    });
    answer.start();
    w->MenuItem(QStringLiteral("EditClueMenu"))->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty() && !QApplication::activeModalWidget(); },
                                qlx::test::kPatienceMs));
    answer.stop();
    EXPECT_EQ(opened, QStringLiteral("1,3"));
    EXPECT_EQ(square.ClueLines(), QStringList{QStringLiteral("FELINO")});
}

TEST_F(ClueSquareEditorShell, EditClueStoresTheSquareAndGoesOn)
{
    MakeUserKey();
    TMain main;
    main.show();
    TCWWin* w = OpenPaintedWindow(main, {"*...", "....", "*...", "...."});
    TGrid& g = *w->TheGrid;
    auto& first = static_cast<TClueSquare&>(*g.GetSq(1, 1));
    auto& second = static_cast<TClueSquare&>(*g.GetSq(1, 3));
    second.SetClueLines({QStringLiteral("VIEJA")});
    second.SetDirecs({TDirecClue::RClue});

    // The first editor: two arrows, the right one raised, text; then on to
    // the next square, whose editor is cancelled after changes.
    std::vector<QPoint> opened;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* d = qobject_cast<TClueSqDi*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || !d->Square())
            return;
        opened.push_back(d->Square()->Pos());
        if (opened.size() == 1) {
            d->ArrowButton(TDirecClue::RClue)->click();
            d->ArrowButton(TDirecClue::DClue)->click();
            d->RightUpDown->setValue(35);
            d->Memo1->selectAll();
            QTest::keyClicks(d->Memo1, QStringLiteral("NUEVA"));
            d->NextBut->click();
        } else {
            d->ArrowButton(TDirecClue::RClue)->click();
            QTest::keyClicks(d->Memo1, QStringLiteral("XYZ"));
            d->Button2->click();
        }
    });
    answer.start();
    QAction* edit = nullptr;
    for (QAction* a : main.findChildren<QAction*>(QStringLiteral("EditClueMenu")))
        edit = a;
    for (QAction* a : w->findChildren<QAction*>(QStringLiteral("EditClueMenu")))
        edit = a;
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
    edit->trigger();
    PumpOrDie([&] { return opened.size() == 2 && !QApplication::activeModalWidget(); }, "the second editor");
    answer.stop();

    EXPECT_EQ(opened, (std::vector<QPoint>{{1, 1}, {1, 3}}));
    EXPECT_EQ(first.ClueLines(), QStringList{QStringLiteral("NUEVA")});
    EXPECT_EQ(first.Direcs().Bits(), (DirSet{TDirecClue::RClue, TDirecClue::DClue}.Bits()));
    EXPECT_EQ(first.RightRaiseFraction(), 0.65f);
    EXPECT_EQ(first.LeftRaiseFraction(), 0.5f);
    EXPECT_TRUE(g.HasChanged());
    // Cancel: the second square as it was.
    EXPECT_EQ(second.ClueLines(), QStringList{QStringLiteral("VIEJA")});
    EXPECT_EQ(second.Direcs().Bits(), DirSet{TDirecClue::RClue}.Bits());
}

// The editor names the puzzle's clue database as the clue editor does: by
// its name, for a database of the databases' folder, not by a path.
TEST_F(ClueSquareEditorShell, TheEditorNamesTheClueDatabaseByItsName)
{
    MakeUserKey();
    TMain main;
    main.show();
    const QString dbs = Folder(QStringLiteral("dbs"));
    main.S.DatabaseDir = dbs + u'/';
    {
        TClueDatabase made(dbs + QStringLiteral("/Default.cluedatabase"), true);
    }
    TCWWin* w = OpenPaintedWindow(main, {"*...", "....", "*...", "...."});
    TGrid& g = *w->TheGrid;
    g.SetDatabase(QStringLiteral("Default.cluedatabase"), false);
    ASSERT_NE(g.ClueSettings().Database, nullptr);
    g.SetCursorPos({1, 1});
    QString shown;
    ModalAnswers answer([&](QDialog& d) {
        if (auto* e = qobject_cast<TClueSqDi*>(&d))
            shown = e->DatName->currentText();
        return int(QDialog::Rejected);
    });
    w->MenuItem(QStringLiteral("EditClueMenu"))->trigger();
    EXPECT_EQ(shown, QStringLiteral("Default"));
    g.SetHasChanged(false);
}
