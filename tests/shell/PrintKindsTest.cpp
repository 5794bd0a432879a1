// Printing one puzzle kind after another through the program's one print
// dialog: what a puzzle without clues unticks must not cost the next
// crossword its clue list, and a word search lists its keywords in the
// order of the program's language. The PDFs are read back with pdftotext.

#include "ModalAnswers.h"
#include "ScriptedFileDialogs.h"
#include "TestSupport.h"
#include "tests/shell/PuzzleWindowFixture.h"
#include "tests/shell/ShellFixture.h"

#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/Keywords.h"
#include "platform/MsgBox.h"
#include "print/ui/PrintDialogs.h"
#include "shell/CWWin.h"
#include "shell/Main.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QFile>
#include <QMdiArea>
#include <QRegularExpression>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

using namespace qlx;
using namespace qlx::test;

namespace {

// A crossword of a setter's size: 15 x 15 with a block at every fourth
// row and column, 96 words of three letters. Each clue is one word of its
// own so that pdftotext shows it whole.
constexpr int kSide = 15;
bool IsBlock(int x, int y)
{
    return x % 4 == 0 || y % 4 == 0;
}
QString ClueOf(bool across, int x, int y)
{
    return QStringLiteral("%1%2x%3").arg(across ? u"Horiz" : u"Vert").arg(x).arg(y);
}

class PrintKinds : public StartedMainTest {
public:
    void SetUp() override
    {
        StartedMainTest::SetUp();
        MsgBoxes().Clear();
        main = Start();
        ASSERT_NE(main, nullptr);
        main->show();
        out = Folder("out");
    }
    void TearDown() override
    {
        for (TCWWin* w : main->PuzzleWindows())
            w->TheGrid->SetHasChanged(false);
        MsgBoxes().Clear();
        StartedMainTest::TearDown();
    }

    TCWWin* Crossword()
    {
        std::vector<QString> rows;
        for (int y = 1; y <= kSide; ++y) {
            QString row;
            for (int x = 1; x <= kSide; ++x)
                row += IsBlock(x, y) ? u'#' : QChar(u'A' + (x + y) % 26);
            rows.push_back(row);
        }
        TCWWin* w = OpenPaintedWindow(*main, rows);
        TGrid& g = *w->TheGrid;
        clues.clear();
        for (int y = 1; y <= kSide; ++y)
            for (int x = 1; x <= kSide; ++x) {
                if (IsBlock(x, y))
                    continue;
                if (x == 1 || IsBlock(x - 1, y)) {
                    g.GetSq(x, y)->GetMakeClue(true)->TextClue = ClueOf(true, x, y);
                    clues << ClueOf(true, x, y);
                }
                if (y == 1 || IsBlock(x, y - 1)) {
                    g.GetSq(x, y)->GetMakeClue(false)->TextClue = ClueOf(false, x, y);
                    clues << ClueOf(false, x, y);
                }
            }
        g.FixupSolutionWords(false, true);
        g.SetHasChanged(false);
        return w;
    }
    TCWWin* Coded()
    {
        TCWWin* w = OpenPaintedWindow(*main, {"ROSA", "O#O#", "SOLA", "A#A#"});
        w->TheGrid->ClueSettings().Numbering = TNumberingMethod::ByLetter;
        w->TheGrid->UpdateNumbers();
        return w;
    }
    TCWWin* Sudoku()
    {
        TCWWin* w = OpenPaintedWindow(*main, {"12..", "..12", "21..", "..21"});
        w->TheGrid->MakeSudokuGrid(2, 2);
        w->TheGrid->SetSudoku();
        return w;
    }
    TCWWin* WordSearch()
    {
        TCWWin* w = OpenPaintedWindow(*main, {"VACAXQ", "ÑANDUQ", "ÑUQQQQ", "NUBEQQ", "QQQQQQ", "QQQQQQ"});
        TGrid& g = *w->TheGrid;
        g.Kind().PuzzleStyle = TPuzzleStyle::pzWordSearch;
        const std::vector<std::tuple<QPoint, QPoint, QString>> words = {{{1, 1}, {4, 1}, QStringLiteral("Vaca")},
                                                                        {{1, 2}, {5, 2}, QStringLiteral("Ñandu")},
                                                                        {{1, 3}, {2, 3}, QStringLiteral("Ñu")},
                                                                        {{1, 4}, {4, 4}, QStringLiteral("Nube")}};
        for (const auto& [from, to, word] : words) {
            auto k = std::make_unique<TKeyWord>();
            k->StartP = from;
            k->EndP = to;
            k->KWord = word;
            g.KeyWords.push_back(std::move(k));
        }
        g.SetHasChanged(false);
        return w;
    }

    // "Archivo > Imprimir..." on the window, "Guardar PDF..." in the dialog;
    // the PDF's text.
    QString PrintToPdf(TCWWin* w, const QString& name)
    {
        main->MdiArea()->setActiveSubWindow(w);
        const QString pdf = out + u'/' + name + QStringLiteral(".pdf");
        dialogs.saves.push_back(pdf);
        bool shown = false;
        ModalAnswers answer([&](QDialog& dialog) {
            auto* d = qobject_cast<TThePrintDi*>(&dialog);
            if (!d)
                return int(QDialog::Rejected);
            shown = true;
            d->PDFBut->click();
            return d->result();
        });
        main->FileMenu->findChild<QAction*>(QStringLiteral("Print1"), Qt::FindDirectChildrenOnly)->trigger();
        EXPECT_TRUE(shown) << name.toStdString();
        EXPECT_TRUE(QFile::exists(pdf)) << name.toStdString();
        return RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    }

    TCWWin* Kind(const QString& kind)
    {
        if (kind == u"crossword")
            return Crossword();
        if (kind == u"arrow words") {
            // Its clues go in clue squares, none written yet: the dialog
            // greys the clue boxes.
            TCWWin* w = OpenPaintedWindow(*main, {"SOL#", "O#O#", "LORO", "####"});
            TGrid& g = *w->TheGrid;
            g.SetDefClueBlock(true);
            g.InsertClueSq(g.GetSq(4, 1));
            g.UpdateNumbers();
            g.SetHasChanged(false);
            return w;
        }
        return kind == u"coded" ? Coded() : kind == u"sudoku" ? Sudoku() : WordSearch();
    }

    // "Archivo > Imprimir..." on the window: every box the dialog lets the
    // user change is clicked, the copies and the header choice changed,
    // then "Guardar opciones" and "Cancelar".
    void SaveEveryChange(TCWWin* w)
    {
        main->MdiArea()->setActiveSubWindow(w);
        int clicked = 0;
        ModalAnswers answer([&](QDialog& dialog) {
            auto* d = qobject_cast<TThePrintDi*>(&dialog);
            if (!d)
                return int(QDialog::Rejected);
            for (QCheckBox* box : d->findChildren<QCheckBox*>())
                if (box->isEnabled() && box->isVisibleTo(d)) {
                    box->click();
                    ++clicked;
                }
            d->CopyNum->setValue(3);
            d->HeaderBox->setCurrentIndex(1);
            d->findChild<QPushButton*>(QStringLiteral("SaveBut"))->click();
            return int(QDialog::Rejected);
        });
        main->FileMenu->findChild<QAction*>(QStringLiteral("Print1"), Qt::FindDirectChildrenOnly)->trigger();
        EXPECT_GT(clicked, 0);
    }
    // The crossword's clues missing from a printout.
    QStringList MissingClues(const QString& text) const
    {
        const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        QStringList missing;
        for (const QString& clue : clues)
            if (!words.contains(clue))
                missing << clue;
        return missing;
    }

    TMain* main = nullptr;
    ScriptedFileDialogs dialogs;
    QString out;
    QStringList clues; // the crossword's, across and down
};

} // namespace

// One program per kind: each kind alone must leave the crossword its clues.
class PrintAfterKind : public PrintKinds, public ::testing::WithParamInterface<const char*> { };

TEST_P(PrintAfterKind, ACrosswordPrintedAfterAPuzzleWithoutCluesKeepsItsClues)
{
    const QString kind = QString::fromLatin1(GetParam());
    TCWWin* crossword = Crossword();
    TCWWin* other = kind == u"coded" ? Coded() : kind == u"sudoku" ? Sudoku() : WordSearch();
    PrintToPdf(other, QStringLiteral("other"));
    const QString text = PrintToPdf(crossword, QStringLiteral("crossword"));
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    ASSERT_EQ(clues.size(), 96);
    QStringList missing;
    for (const QString& clue : clues)
        if (!words.contains(clue))
            missing << clue;
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " clues missing: " << missing.join(u' ').toStdString();
    // And back again: the other kind prints as it did.
    const QString again = PrintToPdf(other, QStringLiteral("again"));
    EXPECT_FALSE(again.contains(QStringLiteral("Horiz")) || again.contains(QStringLiteral("Vert")));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PrintAfterKind, ::testing::Values("coded", "sudoku", "wordsearch"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(PrintKinds, AWordSearchListsItsKeywordsInSpanishOrder)
{
    const QString text = PrintToPdf(WordSearch(), QStringLiteral("sopa"));
    QList<qsizetype> at;
    for (const char* word : {"NUBE", "ÑANDU", "ÑU", "VACA"}) {
        const QRegularExpression re(QStringLiteral("(^|\\W)%1(\\W|$)").arg(QString::fromUtf8(word)),
                                    QRegularExpression::CaseInsensitiveOption
                                        | QRegularExpression::UseUnicodePropertiesOption);
        const QRegularExpressionMatch m = re.match(text);
        ASSERT_TRUE(m.hasMatch()) << word << "\n" << text.toStdString();
        at << m.capturedStart();
    }
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << text.toStdString();
}

// Options saved on one kind leave every other kind's printout as its own
// defaults give it: a box one kind ticks, unticks or greys is not the user's
// choice, and boxes that mean something else elsewhere stay with their kind.
using KindPair = std::pair<const char*, const char*>;
class OptionsSavedOnAKind : public PrintKinds, public ::testing::WithParamInterface<KindPair> { };

TEST_P(OptionsSavedOnAKind, LeaveAnotherKindsPrintoutAsItsDefaultsGiveIt)
{
    const QString saved = QString::fromLatin1(GetParam().first);
    const QString printed = QString::fromLatin1(GetParam().second);
    TCWWin* b = Kind(printed);
    const QString before = PrintToPdf(b, QStringLiteral("before"));
    SaveEveryChange(Kind(saved));
    const QString after = PrintToPdf(b, QStringLiteral("after"));
    EXPECT_EQ(after.toStdString(), before.toStdString());
    if (printed == u"crossword") {
        ASSERT_EQ(clues.size(), 96);
        EXPECT_TRUE(MissingClues(after).isEmpty()) << MissingClues(after).join(u' ').toStdString();
    }
}

namespace {

std::vector<KindPair> OtherKindPairs()
{
    const char* const kinds[] = {"crossword", "arrow words", "coded", "sudoku", "wordsearch"};
    std::vector<KindPair> pairs;
    for (const char* a : kinds)
        for (const char* b : kinds) {
            // A crossword and an arrow-word puzzle share their boxes: what is
            // saved on one is the other's choice too (checked below for the
            // clue list).
            const auto plain = [](const char* k) {
                return QByteArray(k) == "crossword" || QByteArray(k) == "arrow words";
            };
            const bool crosswords = plain(a) && plain(b);
            if (!crosswords && QByteArray(a) != b)
                pairs.emplace_back(a, b);
        }
    return pairs;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Pairs, OptionsSavedOnAKind, ::testing::ValuesIn(OtherKindPairs()),
                         [](const ::testing::TestParamInfo<KindPair>& info) {
                             std::string name = std::string(info.param.first) + "_then_" + info.param.second;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// An arrow-word puzzle without clue texts greys the clue boxes: saving its
// options does not save them unticked, and the next crossword prints every
// clue with no list of its answers in their place.
TEST_F(PrintKinds, OptionsSavedOnAPuzzleWithoutCluesKeepTheNextCrosswordsClues)
{
    TCWWin* crossword = Crossword();
    SaveEveryChange(Kind(QStringLiteral("arrow words")));
    const QString text = PrintToPdf(crossword, QStringLiteral("crossword"));
    ASSERT_EQ(clues.size(), 96);
    EXPECT_TRUE(MissingClues(text).isEmpty()) << MissingClues(text).join(u' ').toStdString();
    auto* d = main->findChild<TThePrintDi*>();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->Clues->isChecked());
    EXPECT_FALSE(d->FillIn->isChecked());
}
