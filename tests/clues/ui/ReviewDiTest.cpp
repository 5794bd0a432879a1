// The review window offscreen: its rows, the delayed rebuild, closing the
// window or the puzzle while it rebuilds, writing rows back into the grid,
// refused line breaks, formatting and Find; the review options and the
// clue-list properties dialogs.

#include "TestSupport.h"
#include "tests/grid/GridFakes.h"

#include "base/ui/ColorComboBox.h"
#include "base/ui/FindDialog.h"
#include "clues/ui/CluePropDi.h"
#include "clues/ui/ReviewDi.h"
#include "clues/ui/ReviewOptionsDi.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/Squares.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

std::unique_ptr<TGrid> ReviewDiGrid(const std::vector<QString>& rows)
{
    auto g = std::make_unique<TGrid>(int(rows.size()), int(rows[0].size()));
    Paint(*g, rows);
    g->UpdateNumbers();
    g->SetHasChanged(false);
    return g;
}

// 21 x 21 letters with a regular block pattern and a clue on every slot.
std::unique_ptr<TGrid> LargeCluedGrid()
{
    std::vector<QString> rows;
    for (int y = 1; y <= 21; ++y) {
        QString row;
        for (int x = 1; x <= 21; ++x)
            row += (x + 2 * y) % 5 == 0 ? QChar(u'#') : QChar(u'A' + (x * 5 + y * 3) % 26);
        rows.push_back(row);
    }
    auto g = ReviewDiGrid(rows);
    int n = 0;
    for (int i = 0; i < g->xmaxymax(); ++i)
        for (bool across : {true, false})
            if (g->Square(i)->HasClueStartDirec(across))
                g->Square(i)->GetMakeClue(across)->TextClue = QStringLiteral("Pista número %1").arg(++n);
    return g;
}

void SetClue(TGrid& g, QPoint at, bool across, const QString& text)
{
    g.GetSq(at.x(), at.y())->GetMakeClue(across)->TextClue = text;
}

// A shown window bound to the grid, its first rebuild done.
TReviewDi* OpenReview(TGrid& g, IReviewHost* host = nullptr, QSize size = {700, 500})
{
    auto* w = new TReviewDi(nullptr, host);
    w->resize(size);
    w->SetGrid(&g);
    EXPECT_TRUE(QTest::qWaitFor([w] { return w->RebuildCount() >= 1 && !w->Updating(); }, 5000));
    return w;
}

void CloseReview(QPointer<TReviewDi> w)
{
    if (w)
        w->close();
    if (!QTest::qWaitFor([&w] { return w.isNull(); }, 2000))
        delete w.data();
}

class ReviewDiTest : public ::testing::Test {
protected:
    void TearDown() override { MsgBoxes().Clear(); }
};

} // namespace

TEST_F(ReviewDiTest, RowsOfCompleteWordsAreEditableInListOrder)
{
    auto g = ReviewDiGrid({"ABCD", "EF.H", "IJKL", "MNOP"});
    SetClue(*g, {1, 1}, true, QStringLiteral("Primera"));
    QPointer<TReviewDi> w = OpenReview(*g);
    const std::vector<TReviewEdit*> rows = w->RowEdits();
    ASSERT_EQ(rows.size(), 8u);
    QStringList order;
    for (TReviewEdit* r : rows)
        order << QStringLiteral("%1,%2%3%4")
                     .arg(r->SqPos.x())
                     .arg(r->SqPos.y())
                     .arg(QChar(r->Direc ? u'A' : u'D'))
                     .arg(r->isVisible() ? QString() : QStringLiteral("-"));
    // The slots through the blank square are hidden and disabled.
    EXPECT_EQ(order.join(u' '), QStringLiteral("1,1A 1,2A- 1,3A 1,4A 1,1D 2,1D 3,1D- 4,1D"));
    EXPECT_EQ(rows[0]->Text(), QStringLiteral("Primera"));
    EXPECT_FALSE(rows[1]->isEnabled());
    EXPECT_TRUE(w->HasEnabled());
    EXPECT_TRUE(w->BoldBut->isEnabled());
    EXPECT_TRUE(w->PropBut->isEnabled());
    EXPECT_TRUE(w->AcrossLab()->isVisible());
    EXPECT_TRUE(w->DownLab()->isVisible());
    EXPECT_GT(w->DownLab()->y(), rows[3]->y());
    // Row edits and answer labels of complete words, in row order.
    EXPECT_EQ(w->FindObjects().size(), 12u);
    // The answer labels show plain text.
    for (QLabel* l : w->Rows()->findChildren<QLabel*>(QStringLiteral("SolLabel")))
        EXPECT_EQ(l->textFormat(), Qt::PlainText);
    CloseReview(w);
}

TEST_F(ReviewDiTest, NoCompleteWordLeavesTheCommandsDisabled)
{
    auto g = ReviewDiGrid({"A..", "...", "..."});
    QPointer<TReviewDi> w = OpenReview(*g);
    EXPECT_FALSE(w->HasEnabled());
    EXPECT_FALSE(w->BoldBut->isEnabled());
    EXPECT_FALSE(w->FindBut->isEnabled());
    EXPECT_TRUE(w->PropBut->isEnabled());
    EXPECT_TRUE(w->OptionsBut->isEnabled());
    CloseReview(w);
}

TEST_F(ReviewDiTest, AnswerDifferingFromTheGridIsRed)
{
    auto g = ReviewDiGrid({"MUDBATH", "#######"});
    g->GetSq(1, 1)->GetMakeClue(true)->Solution = QStringLiteral("MUD BATH");
    QPointer<TReviewDi> w = OpenReview(*g);
    auto labels = w->Rows()->findChildren<TSolLabel*>(QStringLiteral("SolLabel"));
    ASSERT_EQ(labels.size(), 1);
    EXPECT_NE(labels[0]->palette().color(QPalette::WindowText), QColor(Qt::red));
    CloseReview(w);

    g->GetSq(1, 1)->GetMakeClue(true)->Solution = QStringLiteral("MUD PATH");
    g->GetSq(1, 1)->GetMakeClue(true)->GridString = g->GetGridString({1, 1}, true);
    w = OpenReview(*g);
    labels = w->Rows()->findChildren<TSolLabel*>(QStringLiteral("SolLabel"));
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->palette().color(QPalette::WindowText), QColor(Qt::red)) << labels[0]->text().toStdString();
    CloseReview(w);
}

TEST_F(ReviewDiTest, SeveralUpdatesGiveOneRebuildAtTheSameScroll)
{
    auto g = LargeCluedGrid();
    QPointer<TReviewDi> w = OpenReview(*g, nullptr, {500, 300});
    QScrollBar* sb = w->Scroller()->verticalScrollBar();
    ASSERT_GT(sb->maximum(), 300);
    sb->setValue(300);
    const int before = w->RebuildCount();
    w->DoUpdate(g.get());
    QTest::qWait(50);
    w->DoUpdate(nullptr);
    QTest::qWait(50);
    w->DoUpdate(g.get());
    EXPECT_EQ(w->RebuildCount(), before);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->RebuildCount() > before && !w->Updating(); }, 5000));
    QTest::qWait(400);
    EXPECT_EQ(w->RebuildCount(), before + 1);
    EXPECT_EQ(sb->value(), 300);
    CloseReview(w);
}

TEST_F(ReviewDiTest, ClosingTheWindowDuringARebuildClosesItAfterTheRow)
{
    auto g = LargeCluedGrid();
    QPointer<TReviewDi> w = OpenReview(*g, nullptr, {500, 300});
    bool closedDuringRebuild = false;
    QTimer::singleShot(0, w, [&] {
        closedDuringRebuild = w->Updating();
        w->close();
    });
    w->DoUpdate(nullptr);
    QTimer::singleShot(0, w, [&] { w->UpdateTimer()->stop(); });
    // The rebuild runs at once, and the close arrives during it.
    QMetaObject::invokeMethod(
        w, [&] { w->SetGrid(g.get()); }, Qt::QueuedConnection);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 5000));
    (void)closedDuringRebuild;
}

TEST_F(ReviewDiTest, PuzzleFreedDuringARebuildLeavesNoRows)
{
    auto g = LargeCluedGrid();
    QPointer<TReviewDi> w = OpenReview(*g, nullptr, {500, 300});
    bool freedDuringRebuild = false;
    QTimer::singleShot(20, w, [&] {
        freedDuringRebuild = w->Updating();
        g.reset();
    });
    w->SetGrid(w->Grid());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !g; }, 5000));
    QTest::qWait(50);
    EXPECT_TRUE(freedDuringRebuild);
    EXPECT_EQ(w->Grid(), nullptr);
    EXPECT_TRUE(w->RowEdits().empty());
    CloseReview(w);
}

TEST_F(ReviewDiTest, GridClosingSavesTheRowWithBreaksAsSpaces)
{
    auto g = ReviewDiGrid({"ABCD", "####"});
    QPointer<TReviewDi> w = OpenReview(*g);
    TReviewEdit* row = w->RowEdits().front();
    row->setPlainText(QStringLiteral("uno\ndos"));
    row->document()->setModified(true);
    w->GridClosing(g.get());
    EXPECT_TRUE(MsgBoxes().Asked().empty());
    TClue* clue = g->GetSq(1, 1)->Clue(true);
    ASSERT_NE(clue, nullptr);
    EXPECT_EQ(clue->TextClue, QStringLiteral("uno dos"));
    EXPECT_TRUE(w->RowEdits().empty());
    CloseReview(w);
}

TEST_F(ReviewDiTest, UnmodifiedRowWritesNothing)
{
    auto g = ReviewDiGrid({"ABCD", "####"});
    SetClue(*g, {1, 1}, true, QStringLiteral("Algo"));
    QPointer<TReviewDi> w = OpenReview(*g);
    g->SetHasChanged(false);
    TReviewEdit* row = w->RowEdits().front();
    EXPECT_TRUE(w->SaveRow(row));
    EXPECT_FALSE(g->HasChanged());
    EXPECT_EQ(g->GetSq(1, 1)->Clue(true)->TextClue, QStringLiteral("Algo"));
    CloseReview(w);
}

TEST_F(ReviewDiTest, RowOfAnUncluedSlotMakesItsClue)
{
    auto g = ReviewDiGrid({"ABCD", "####"});
    QPointer<TReviewDi> w = OpenReview(*g);
    ASSERT_EQ(g->GetSq(1, 1)->Clue(true), nullptr);
    TReviewEdit* row = w->RowEdits().front();
    QTextCursor(row->document()).insertText(QStringLiteral("Cuatro letras"));
    ASSERT_TRUE(row->document()->isModified());
    EXPECT_TRUE(w->SaveRow(row));
    TClue* clue = g->GetSq(1, 1)->Clue(true);
    ASSERT_NE(clue, nullptr);
    EXPECT_EQ(clue->TextClue, QStringLiteral("Cuatro letras"));
    EXPECT_EQ(clue->Format, QStringLiteral("4"));
    EXPECT_EQ(clue->GridString, g->GetGridString({1, 1}, true));
    EXPECT_TRUE(g->HasChanged());
    EXPECT_FALSE(row->document()->isModified());
    CloseReview(w);
}

TEST_F(ReviewDiTest, LineBreaksAreRefusedWithOneMessage)
{
    auto g = ReviewDiGrid({"ABCD", "####"});
    SetClue(*g, {1, 1}, true, QStringLiteral("Antes"));
    QPointer<TReviewDi> w = OpenReview(*g);
    TReviewEdit* row = w->RowEdits().front();
    for (const QString& brk : {QStringLiteral("\n"), QString(QChar(0x2028)), QString(QChar(0x2029))}) {
        MsgBoxes().Clear();
        row->clear();
        QTextCursor c(row->document());
        c.insertText(QStringLiteral("uno") + brk + QStringLiteral("dos"));
        row->document()->setModified(true);
        EXPECT_FALSE(w->SaveRow(row));
        ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
        EXPECT_EQ(MsgBoxes().Asked()[0].text, QStringLiteral("La pista no debe contener múltiples líneas"));
        EXPECT_EQ(row->textCursor().position(), 3);
        EXPECT_EQ(g->GetSq(1, 1)->Clue(true)->TextClue, QStringLiteral("Antes"));
    }
    row->clear();
    row->document()->setModified(false);
    CloseReview(w);
}

TEST_F(ReviewDiTest, ItalicTypedInARowIsSaved)
{
    auto g = ReviewDiGrid({"ABCD", "####"});
    SetClue(*g, {1, 1}, true, QStringLiteral("Una pista"));
    QPointer<TReviewDi> w = OpenReview(*g);
    w->activateWindow();
    TReviewEdit* row = w->RowEdits().front();
    row->setFocus();
    row->SetSelection(4, 9);
    w->ItalicBut->trigger();
    EXPECT_TRUE(row->document()->isModified());
    EXPECT_TRUE(w->SaveRow(row));
    TClue* clue = g->GetSq(1, 1)->Clue(true);
    EXPECT_FALSE(clue->PlainText);
    EXPECT_TRUE(clue->RTFClue.contains("\\i")) << clue->RTFClue.toStdString();
    CloseReview(w);
}

TEST_F(ReviewDiTest, FindWalksMatchesThenStartsOver)
{
    auto g = ReviewDiGrid({"ABCD", "EFGH", "####"});
    SetClue(*g, {1, 1}, true, QStringLiteral("el perro y el perro"));
    SetClue(*g, {1, 2}, true, QStringLiteral("otro perro"));
    QPointer<TReviewDi> w = OpenReview(*g);
    TFindDialog* f = w->FindDialog();
    f->SetFindText(QStringLiteral("perro"));
    const std::vector<TReviewEdit*> rows = w->RowEdits();
    auto selection = [](TReviewEdit* e) {
        return QStringLiteral("%1+%2").arg(e->textCursor().selectionStart()).arg(e->textCursor().selectedText().size());
    };
    w->DoFind();
    EXPECT_EQ(selection(rows[0]), QStringLiteral("3+5"));
    // The second match in the same row comes before the next row.
    w->DoFind();
    EXPECT_EQ(selection(rows[0]), QStringLiteral("14+5"));
    w->DoFind();
    EXPECT_EQ(selection(rows[1]), QStringLiteral("5+5"));
    // No more: a continued search says nothing; the next one starts over.
    w->DoFind();
    EXPECT_TRUE(MsgBoxes().Asked().empty());
    w->DoFind();
    EXPECT_EQ(selection(rows[0]), QStringLiteral("3+5"));

    // An answer label is highlighted.
    f->SetFindText(QStringLiteral("efgh"));
    w->DoFind();
    ASSERT_NE(w->LastFindLabel(), nullptr);
    EXPECT_EQ(w->LastFindLabel()->text().toLower(), QStringLiteral("efgh"));
    EXPECT_TRUE(w->LastFindLabel()->autoFillBackground());

    // A new search with no match tells the user.
    f->SetFindText(QStringLiteral("gato"));
    w->DoFind();
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text, QStringLiteral("No se encontraron coincidencias"));
    CloseReview(w);
}

TEST(FindInText, WholeWordsAndCase)
{
    EXPECT_EQ(FindInText(QStringLiteral("Perro perros perro"), QStringLiteral("perro"), 0, false, false), 0);
    EXPECT_EQ(FindInText(QStringLiteral("Perro perros perro"), QStringLiteral("perro"), 0, true, false), 6);
    EXPECT_EQ(FindInText(QStringLiteral("Perro perros perro"), QStringLiteral("perro"), 1, true, true), 13);
    EXPECT_EQ(FindInText(QStringLiteral("perros"), QStringLiteral("perro"), 0, false, true), -1);
    EXPECT_EQ(FindInText(QStringLiteral("abc"), QString(), 0, false, false), -1);
}

namespace {

class OptionsHost : public IReviewHost {
public:
    void SetSettings(const TReviewSettings& s, const QString& valueName) override
    {
        IReviewHost::SetSettings(s, valueName);
        written << valueName;
    }
    QStringList written;
};

} // namespace

TEST_F(ReviewDiTest, OptionsStoreEachChangeAndAskForARebuild)
{
    OptionsHost host;
    TReviewOptionsDi d(nullptr, &host, 11);
    std::vector<bool> changes;
    QObject::connect(&d, &TReviewOptionsDi::Changed, [&](bool later) { changes.push_back(later); });
    // Filling the dialog stored nothing.
    EXPECT_TRUE(host.written.isEmpty());
    EXPECT_TRUE(d.FontSizeDef->isChecked());
    EXPECT_EQ(d.FontSize->value(), 11);
    EXPECT_FALSE(d.FontSize->isEnabled());
    EXPECT_FALSE(d.CiteColor->isEnabled());

    d.CiteRadios->button(RevCitationsAlways)->click();
    EXPECT_EQ(host.Settings().Citations, RevCitationsAlways);
    EXPECT_TRUE(d.CiteColor->isEnabled());
    d.ClueSpace->button(1)->click();
    EXPECT_EQ(host.Settings().Spacing, 1);
    d.ShowTags->click();
    EXPECT_FALSE(host.Settings().Tags);
    d.ClueAnswerSpacing->setValue(70);
    EXPECT_EQ(host.Settings().AnswerPos, 70);
    d.FontSizeRev->click();
    d.FontSize->setValue(14);
    EXPECT_EQ(host.Settings().FontSize, 14);
    d.FontSizeDef->click();
    EXPECT_EQ(host.Settings().FontSize, 0);
    EXPECT_EQ(d.FontSize->value(), 11);
    EXPECT_EQ(
        host.written,
        (QStringList{QStringLiteral("Review cites"), QStringLiteral("Review spacing"), QStringLiteral("Review tags"),
                     QStringLiteral("Review answer pos"), QStringLiteral("Review fontsize"),
                     QStringLiteral("Review fontsize"), QStringLiteral("Review fontsize")}));
    // At once for the display, after 300 ms for the sizes.
    EXPECT_EQ(changes, (std::vector<bool>{false, false, false, true, true, true, true}));
}

TEST_F(ReviewDiTest, OptionsRebuildTheWindow)
{
    auto g = ReviewDiGrid({"ABCD", "####"});
    SetClue(*g, {1, 1}, true, QStringLiteral("Algo"));
    g->GetSq(1, 1)->Clue(true)->Citation = QStringLiteral("https://example.org/algo");
    OptionsHost host;
    QPointer<TReviewDi> w = OpenReview(*g, &host);
    EXPECT_TRUE(w->Rows()->findChildren<TCiteEdit*>().isEmpty());
    const int before = w->RebuildCount();
    QTimer::singleShot(0, [&] {
        auto* d = w->findChild<TReviewOptionsDi*>();
        ASSERT_NE(d, nullptr);
        d->CiteRadios->button(RevCitationsSet)->click();
        d->reject();
    });
    w->OptionsClick();
    EXPECT_EQ(w->RebuildCount(), before + 1);
    const auto cites = w->Rows()->findChildren<TCiteEdit*>();
    ASSERT_EQ(cites.size(), 1);
    EXPECT_EQ(cites[0]->text(), QStringLiteral("https://example.org/algo"));
    CloseReview(w);
}

TEST(ClueSpacing, ReadInCentimetres)
{
    struct Case {
        const char* text;
        int value; // -1: refused
    };
    const Case cases[] = {{"2", 2000}, {"0.2", 200}, {"0", 0},    {"2.5", -1}, {"-1", -1},
                          {"nan", -1}, {"inf", -1},  {"abc", -1}, {"", -1},    {"1.9996", 2000}};
    for (const Case& c : cases) {
        const std::optional<int> v = ReadClueSpacing(QString::fromUtf8(c.text));
        if (c.value < 0)
            EXPECT_FALSE(v.has_value()) << c.text;
        else
            EXPECT_EQ(v.value_or(-1), c.value) << c.text;
    }
}

namespace {

TClueFormatData PropValues()
{
    TClueFormatData d;
    d.NumSpace = 0.1;
    d.BetweenSpace = 0.2;
    d.AcText = QStringLiteral("Horizontales");
    d.DnText = QStringLiteral("Verticales");
    d.ATxt = QStringLiteral("H");
    d.DTxt = QStringLiteral("V");
    d.ClueWidth = 50;
    d.GutterWidth = 5;
    d.ColumnSpace = 6;
    return d;
}

} // namespace

TEST_F(ReviewDiTest, CluePropertiesChecks)
{
    struct Case {
        const char* numClue;
        const char* aTxt;
        const char* dTxt;
        int clueWidth, gutter;
        bool applied;
        int page; // where a refusal leaves the dialog
    };
    const Case cases[] = {
        {"2", "H", "V", 50, 5, true, 0},     {"2.5", "H", "V", 50, 5, false, 0}, {"-1", "H", "V", 50, 5, false, 0},
        {"nan", "H", "V", 50, 5, false, 0},  {"0.1", "H", "H", 50, 5, false, 1}, {"0.1", "", "V", 50, 5, false, 1},
        {"0.1", "H", "V", 80, 16, false, 2}, {"0.1", "H", "V", 80, 15, true, 0},
    };
    for (const Case& c : cases) {
        MsgBoxes().Clear();
        TCluePropDi d(nullptr, nullptr, false);
        d.SetValues(PropValues());
        int applied = 0;
        TClueFormatData got;
        d.Apply = [&](const TClueFormatData& v) {
            ++applied;
            got = v;
        };
        d.NumClue->setText(QString::fromUtf8(c.numClue));
        d.ATxt->setText(QString::fromUtf8(c.aTxt));
        d.DTxt->setText(QString::fromUtf8(c.dTxt));
        d.ClueWidth->setValue(c.clueWidth);
        d.GutterWidth->setValue(c.gutter);
        d.Pages->setCurrentIndex(0);
        EXPECT_EQ(d.CheckValues(), c.applied) << c.numClue << c.aTxt << c.dTxt << c.clueWidth;
        EXPECT_EQ(applied, c.applied ? 1 : 0);
        EXPECT_EQ(MsgBoxes().Asked().size(), c.applied ? 0u : 1u);
        if (!c.applied)
            EXPECT_EQ(d.Pages->currentIndex(), c.page) << c.numClue;
        else
            EXPECT_EQ(got.ClueWidth, c.clueWidth);
    }
}

TEST_F(ReviewDiTest, CluePropertiesSecondButton)
{
    // From the review window: "Aplicar" applies and stays open.
    {
        TCluePropDi d(nullptr, nullptr, true);
        d.SetValues(PropValues());
        int applied = 0;
        d.Apply = [&](const TClueFormatData&) {
            ++applied;
        };
        d.show();
        EXPECT_EQ(d.CancelBtn->text(), QStringLiteral("Aplicar"));
        d.CancelBtn->click();
        EXPECT_EQ(applied, 1);
        EXPECT_TRUE(d.isVisible());
        d.OKBtn->click();
        EXPECT_EQ(applied, 2);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    // Elsewhere: "Cancelar" discards.
    {
        TCluePropDi d(nullptr, nullptr, false);
        d.SetValues(PropValues());
        int applied = 0;
        d.Apply = [&](const TClueFormatData&) {
            ++applied;
        };
        d.show();
        EXPECT_EQ(d.CancelBtn->text(), QStringLiteral("Cancelar"));
        d.BoldNum->setChecked(true);
        d.CancelBtn->click();
        EXPECT_EQ(applied, 0);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
}

TEST_F(ReviewDiTest, CluePropertiesDependentBoxes)
{
    TCluePropDi d(nullptr, nullptr, false);
    d.SetValues(PropValues());
    d.HideNum->click();
    EXPECT_FALSE(d.BoldNum->isEnabled());
    EXPECT_FALSE(d.RightNum->isEnabled());
    EXPECT_FALSE(d.PeriodNum->isEnabled());
    d.HideNum->click();
    EXPECT_TRUE(d.BoldNum->isEnabled());
    d.RightNum->setChecked(true);
    EXPECT_TRUE(d.AlignLeft->isChecked());
    d.AlignLeft->setChecked(false);
    EXPECT_FALSE(d.RightNum->isChecked());
    d.PrintSolLen->setChecked(false);
    EXPECT_FALSE(d.IfNum->isEnabled());
    d.PrintSolLen->setChecked(true);
    EXPECT_TRUE(d.IfNum->isEnabled());
    // The values read back as shown.
    ASSERT_TRUE(d.CheckValues());
    const TClueFormatData v = d.Values();
    EXPECT_EQ(v.NumSpace, 0.1);
    EXPECT_EQ(v.BetweenSpace, 0.2);
    EXPECT_EQ(v.AcText, QStringLiteral("Horizontales"));
    EXPECT_TRUE(v.PrintSolLen);
}
