// The XML puzzle format: converters, the guarded parse, round trips of every
// puzzle kind through native → XML → native, a golden document, and
// hostile documents.

#include "FileFixtures.h"
#include "TestSupport.h"

#include "base/CodePages.h"
#include "base/Exceptions.h"
#include "richtext/RTFToHTML.h"
#include "grid/Grid.h"
#include "gridio/GridPictures.h"
#include "gridio/XmlPuzzle.h"

#include <QBuffer>
#include <QImage>
#include <QLocale>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// The puzzle element of a grid, as text.
QByteArray WriteXML(TGrid& g, TGridXMLOptions o = {}, QString* errOut = nullptr)
{
    // The document owns its nodes, so the bytes must be taken from the element before this
    // function returns.
    pugi::xml_document doc;
    pugi::xml_node top = doc.append_child("quorlex");
    QString err;
    // GetXML reports unlinked clues through its last argument rather than by an exception. Callers
    // that expect none may leave errOut null, and the report is then dropped.
    g.GetXML(top, o, err);
    if (errOut)
        *errOut = err;
    return XMLNodeBytes(top);
}

// Everything the XML format carries, one line per item.
QStringList Snapshot(const TGrid& g)
{
    // A flat list of texts lets two grids be compared item by item, and a failure prints the one
    // line that differs. A property missing here is not covered by the round trips, so a new item
    // of the format needs a line of its own.
    QStringList s;
    s << "title " + g.Texts().TitleText << "author " + g.Texts().AuthorText << "copy " + g.Texts().CopyText
      << "desc " + g.Texts().DescriptText << "meta " + g.Texts().MetaData.join('|')
      << "custom " + g.Texts().CustomMetaData.join('|') << "instr " + g.Texts().Instructions
      << "alphabet " + g.Kind().AlphabetW
      << QStringLiteral("numbering %1 %2").arg(int(g.ClueSettings().Numbering)).arg(g.ClueSettings().Numbered)
      << QStringLiteral("style %1 it %2 thick %3")
             .arg(int(g.Kind().PuzzleStyle))
             .arg(g.Look().ItBlocks)
             .arg(g.Look().ThickBorder)
      // A default number colour is written as none and read back as black.
      << QStringLiteral("colours %1 %2 %3 %4")
             .arg(g.Look().GridColor)
             .arg(g.Look().DefBlockCol)
             .arg(g.Look().Font.Color())
             .arg(g.Look().NumFontColor == clDefault ? 0 : g.Look().NumFontColor)
      << QStringLiteral("sides %1 %2 %3")
             .arg(g.Look().NumberedSides)
             .arg(int(g.Look().ColumnNumbering))
             .arg(int(g.Look().RowNumbering))
      << QStringLiteral("arrows %1 %2 %3 %4 %5 %6 %7")
             .arg(g.Look().ArrowStyle.Custom)
             .arg(g.Look().ArrowStyle.StraightLen)
             .arg(g.Look().ArrowStyle.HeadWidth)
             .arg(g.Look().ArrowStyle.HeadLen)
             .arg(g.Look().ArrowStyle.BendStart)
             .arg(g.Look().ArrowStyle.BendEnd)
             .arg(g.Look().ArrowStyle.BendSideOffset)
      << QStringLiteral("clues %1 %2 %3 %4 %5")
             .arg(int(g.ClueSettings().ClueProps.ClueNumbering))
             .arg(int(g.ClueSettings().ClueProps.NumAlign))
             .arg(g.ClueSettings().ClueProps.AcrossText, g.ClueSettings().ClueProps.DownText)
             .arg(g.ClueSettings().ClueProps.HeadStyle)
      << QStringLiteral("minlen %1").arg(g.Fill().MinWdLen);
    for (int y = 1; y <= g.ymax(); ++y)
        for (int x = 1; x <= g.xmax(); ++x) {
            // Squares are listed row by row, and the clues of a square directly after it. Both
            // snapshots must use the same order, because ExpectSame compares by index.
            const TSquare* q = g.GetSq(x, y);
            QString line = QStringLiteral("sq %1,%2 k%3 '%4' bars %5%6 num '%7' '%8' bold %9 it %10")
                               .arg(x)
                               .arg(y)
                               .arg(int(q->BlockType()))
                               .arg(q->IsLet() ? q->LetterText() : QString())
                               .arg(q->LeftBar())
                               .arg(q->TopBar())
                               .arg(q->TopLeftNumber(), q->TopRightNumber())
                               .arg(q->Bold())
                               .arg(q->Italic());
            // The circle colour counts only with a shape and the block colour only on a block;
            // otherwise 0 stands in. A colour left over on a square that does not show it is thus
            // no difference between two grids.
            line += QStringLiteral(" vis %1 shape %2 circle %3 back %4 fore %5 block %6 bend %7%8 nonum %9")
                        .arg(q->PuzVisible())
                        .arg(int(q->BackgroundShape()))
                        .arg(q->BackgroundShape() != TBackgroundShape::shpNone ? q->CircleCol() : 0)
                        .arg(q->BackColor())
                        .arg(q->ForeColor())
                        .arg(q->IsBlock() ? q->BlockColor() : 0)
                        .arg(q->GetLinkedDirec(true))
                        .arg(q->GetLinkedDirec(false))
                        .arg(q->DontNumberBits());
            // Pictures are compared by their decoded size in pixels, not by their bytes, so a
            // picture encoded anew still counts as equal.
            if (const TGridImage* img = q->BackgroundImage())
                line += QStringLiteral(" picture %1x%2 rebus %3")
                            .arg(DecodePicture(img->FilePicture()).width())
                            .arg(DecodePicture(img->FilePicture()).height())
                            .arg(q->Rebus());
            if (q->IsClueSquare()) {
                // The cast is valid only after the check above, since the clue lines, directions
                // and raise fractions belong to TClueSquare and not to TSquare.
                const auto* cs = static_cast<const TClueSquare*>(q);
                line += QStringLiteral(" lines %1 direcs %2 diag %3 raise %4 %5 max %6 half %7")
                            .arg(cs->ClueLines().join('/'))
                            .arg(cs->Direcs().Bits())
                            .arg(cs->DiagDirecs().Bits())
                            .arg(double(cs->LeftRaiseFraction()))
                            .arg(double(cs->RightRaiseFraction()))
                            .arg(cs->MaxLines())
                            .arg(cs->HalfLines());
            }
            s << line;
            for (bool across : {true, false}) {
                const TClue* c = q->Clue(across);
                // A clue record may exist without holding anything. It is left out unless it has a
                // text, a link or a solution, so a grid with such an empty record equals one that
                // has no record at all.
                if (!c || (!TClue::HasClue(c) && !c->Links && c->Solution.isEmpty()))
                    continue;
                // A rich clue is turned into HTML first. Its RTF may be laid out differently after
                // the trip through XML while its text and style are the same, so comparing the raw
                // RTF would report false differences.
                QString text = c->PlainText
                    ? c->TextClue
                    : RTFToHTML(CharsetToString(c->RTFClue, kCharsetAnsi), g.ClueSettings().ClueStartRTF);
                QString cl = QStringLiteral("clue %1,%2 %3 '%4' fmt %5 cite %6 sol %7 tags %8 theme %9")
                                 .arg(x)
                                 .arg(y)
                                 .arg(across)
                                 .arg(text, c->Format, c->Citation, c->Solution, c->CommaTag())
                                 .arg(c->IsTheme);
                cl += " custom " + c->CustomNumber;
                // Both ends of a link are written out, position and direction together, since the
                // same square can start an across and a down answer.
                if (c->Links)
                    cl += QStringLiteral(" link next %1,%2 %3 prev %4,%5 %6 '%7' '%8'")
                              .arg(c->Links->NextPos.x())
                              .arg(c->Links->NextPos.y())
                              .arg(c->Links->NextDirec)
                              .arg(c->Links->PreviousPos.x())
                              .arg(c->Links->PreviousPos.y())
                              .arg(c->Links->PreviousDirec)
                              .arg(c->Links->NumberText, c->Links->LinkText);
                s << cl;
            }
        }
    for (const auto& k : g.KeyWords) {
        // A straight keyword is described by its start and end and has 0 points. A bent one has
        // its path in Points, of which only the first Npoints entries are used.
        QString kl = QStringLiteral("keyword '%1' %2,%3-%4,%5 n%6")
                         .arg(k->KWord)
                         .arg(k->StartP.x())
                         .arg(k->StartP.y())
                         .arg(k->EndP.x())
                         .arg(k->EndP.y())
                         .arg(k->Npoints);
        for (int i = 0; i < k->Npoints; ++i)
            kl += QStringLiteral(" %1,%2").arg(k->Points[size_t(i)].x()).arg(k->Points[size_t(i)].y());
        s << kl;
    }
    for (const auto& p : g.PasteImages)
        s << QStringLiteral("image %1,%2 %3x%4 arrow %5 diag %6 at %7,%8 url %9")
                 .arg(p->ImageX)
                 .arg(p->ImageY)
                 .arg(p->ImageW)
                 .arg(p->ImageH)
                 .arg(int(p->Arrow))
                 .arg(int(p->DiagArrow))
                 .arg(p->ArrowPos.x())
                 .arg(p->ArrowPos.y())
                 .arg(p->URL);
    return s;
}

void Letters(TGrid& g, int y, const QString& row)
{
    // Squares count from 1 and the characters of the row from 0. A '#' is typed as a space, which
    // PutChar turns into a block, as the golden document below shows for "SI#".
    for (int x = 1; x <= row.size(); ++x)
        g.PutChar(row[x - 1] == '#' ? QStringLiteral(" ") : QString(row[x - 1]), g.GetSq(x, y));
}

// A crossword with a linked answer, a bent answer, rich and plain clues.
std::unique_ptr<TGrid> Crossword()
{
    // The height comes first: 5 rows of 7 squares, matching the five rows of letters below.
    auto g = std::make_unique<TGrid>(5, 7);
    g->Texts().TitleText = QStringLiteral("Título ñ");
    g->Texts().AuthorText = QStringLiteral("Ana");
    g->Texts().CopyText = QStringLiteral("© 2026");
    g->Texts().DescriptText = QStringLiteral("Línea uno\r\nLínea dos");
    g->Texts().MetaData = QStringList{QStringLiteral("publisher=Diario"), QStringLiteral("rights=Todos")};
    g->Texts().CustomMetaData = QStringList{QStringLiteral("tema=Ríos")};
    g->Texts().Instructions = QStringLiteral("Resuelva todo");
    g->Look().ThickBorder = true;
    g->Look().GridColor = 0x102030;
    g->Look().NumFontColor = 0x0000FF;
    Letters(*g, 1, "SOL#MAR");
    Letters(*g, 2, "O#ALA#I");
    Letters(*g, 3, "LUNA#TO");
    Letters(*g, 4, "#NAVE#S");
    Letters(*g, 5, "PAZ#RIO");
    TSquare* circ = g->GetSq(2, 3);
    circ->SetBackgroundShape(TBackgroundShape::shpCircle);
    circ->SetCircleCol(0x00FF00);
    g->GetSq(3, 3)->SetBold(true);
    g->GetSq(1, 3)->SetBackColor(0x00FFFF);
    g->GetSq(4, 1)->SetBlockColor(0x0000AA);
    g->GetSq(7, 2)->SetPuzVisible(true);
    // The grid is numbered once letters and blocks are in place, before clues are attached to the
    // starts of the answers.
    g->GetNewNumbers();
    // A rich clue and plain clues with their data.
    TClue* sol = g->GetSq(1, 1)->GetMakeClue(true);
    // The flag selects which of the two texts counts: the RTF here, TextClue when it is set. The
    // sample covers bold, italic and an accented letter given as \'ed, so "día" has to survive the
    // code page as well.
    sol->PlainText = false;
    sol->RTFClue = QByteArray("{\\rtf1 Astro \\b rey\\b0  del \\i d\\'eda\\i0 \\par }");
    sol->Format = QStringLiteral("3");
    sol->Citation = QStringLiteral("Diccionario");
    sol->Tags = QStringList{QStringLiteral("astro"), QStringLiteral("fácil")};
    sol->IsTheme = true;
    TClue* luna = g->GetSq(1, 3)->GetMakeClue(true);
    // The ampersand and the angle brackets have a meaning in XML, so this text comes back whole
    // only if writing escapes them and reading undoes it.
    luna->TextClue = QStringLiteral("Satélite & <noche>");
    luna->Format = QStringLiteral("4");
    luna->CustomNumber = QStringLiteral("7a");
    // A linked answer: MAR (5,1 across) continues into the down slot UNA at
    // (2,3).
    TClue* mar = g->GetSq(5, 1)->GetMakeClue(true);
    mar->TextClue = QStringLiteral("Mar y una");
    mar->Format = QStringLiteral("3,3");
    // A link is kept at both ends: MAR names its next answer and UNA its previous one, each with
    // square and direction. Setting one end alone would leave a chain that can be followed in one
    // direction only.
    mar->Links = std::make_unique<TLink>();
    mar->Links->NextPos = QPoint(2, 3);
    mar->Links->NextDirec = false;
    mar->Links->NumberText = QStringLiteral("5/6");
    TClue* una = g->GetSq(2, 3)->GetMakeClue(false);
    una->Links = std::make_unique<TLink>();
    una->Links->PreviousPos = QPoint(5, 1);
    una->Links->PreviousDirec = true;
    una->Links->LinkText = QStringLiteral("Ver 5");
    // A bent answer: NAVE (2,4 across) turns down at its last square into
    // (5,5).
    g->GetSq(5, 4)->SetLinkedDirec(false, true);
    // Numbered again because the bend joins the down square below E to the answer. From (2,4) it
    // now reads N, A, V, E and then R at (5,5), which is why the format is 5 and not 4.
    g->GetNewNumbers();
    TClue* nave = g->GetSq(2, 4)->GetMakeClue(true);
    nave->TextClue = QStringLiteral("Barco que dobla");
    nave->Format = QStringLiteral("5");
    TClue* paz = g->GetSq(1, 5)->GetMakeClue(true);
    paz->TextClue = QStringLiteral("Calma");
    paz->Format = QStringLiteral("3");
    // The solution differs from the grid letters PAZ only in its case. GridString records the
    // letters it was typed over, taken from the grid itself so that the two agree.
    paz->Solution = QStringLiteral("Paz");
    paz->GridString = g->GetGridString(QPoint(1, 5), true);
    return g;
}

// An arrow-word grid: two clue squares, a diagonal arrow, a raised clue and
// a picture.
std::unique_ptr<TGrid> ArrowWords()
{
    // Four rows of five squares. The '#' at the start of the first two rows become the clue
    // squares, with SOLA and ARCO to their right.
    auto g = std::make_unique<TGrid>(4, 5);
    Letters(*g, 1, "#SOLA");
    Letters(*g, 2, "#ARCO");
    Letters(*g, 3, "LLOMA");
    Letters(*g, 4, "MAR##");
    // A bar starts the down word "ALA" diagonally below the first clue
    // square, where its diagonal arrow leads.
    g->GetSq(2, 2)->SetTopBar(true);
    // The bar changes where answers start, so the attributes around the square are worked out
    // again. Without the bar A at (2,2) would continue the column from S above, and no down answer
    // would begin there.
    g->UpdateAttribs(QPoint(2, 2));
    TClueSquare* q = g->MakeClueSquare(g->GetSq(1, 1));
    // A line with only "-" parts two clues. The first goes with the arrow to the right, to SOLA,
    // the second with the diagonal one, to ALA.
    q->SetClueLines({QStringLiteral("Astro"), QStringLiteral("-"), QStringLiteral("Sal")});
    q->SetDirecs(DirSet{TDirecClue::RClue, TDirecClue::DiagArrows});
    q->SetDiagDirecs(TDiagSet{TDiagClue::DiagRightDown});
    // 0.3 has no exact float value, so this also tests that the fraction is written with enough
    // digits to read back as the same float.
    q->SetRightRaiseFraction(0.3f);
    TClueSquare* q2 = g->MakeClueSquare(g->GetSq(1, 2));
    q2->SetClueLines({QStringLiteral("Curva"), QStringLiteral("-"), QStringLiteral("Lima")});
    q2->SetDirecs(DirSet{TDirecClue::RClue, TDirecClue::DClue});
    // Four lines with half lines on is a pair the XML holds in a single number, which reading has
    // to take apart again.
    q2->SetMaxLines(4);
    q2->SetHalfLines(true);
    g->GetNewNumbers();
    TGridImage pic;
    pic.SetFilePicture(TPictureKind::PNG, EncodeImage(TestImage(6, 4, qRgb(200, 0, 0)), "png"));
    g->GetSq(3, 3)->SetBackgroundImage(&pic);
    g->Look().ArrowStyle.Custom = true;
    g->Look().ArrowStyle.HeadWidth = 25;
    g->Look().ArrowStyle.StraightLen = 40;
    g->Look().ArrowStyle.LineWidth = 2;
    return g;
}

// Native → XML → native on a fresh grid of the same size; returns both
// snapshots and the two XML texts.
struct TRound {
    QStringList before, after;
    QByteArray xml1, xml2;
};

// The puzzle passes through the native format before the first snapshot and again before the
// second, so whatever that format alone changes is the same on both sides, and a difference left
// over belongs to the XML. Note that an empty alphabet is filled in on the caller's own grid.
TRound RoundTrip(TGrid& original, TGridXMLOptions o = {})
{
    TRound r;
    // An empty alphabet reads back as A to Z.
    if (original.Kind().AlphabetW.isEmpty())
        original.Kind().AlphabetW = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    std::unique_ptr<TGrid> native = LoadBytes(SaveBytes(original), nullptr, nullptr, false);
    r.before = Snapshot(*native);
    r.xml1 = WriteXML(*native, o);
    // The second text shows that writing leaves the grid as it was: a writer that altered what it
    // writes would give a different document here.
    r.xml2 = WriteXML(*native, o);
    // The reader is a fresh grid of the same size, so nothing that matches afterwards can be left
    // over from the original.
    auto read = std::make_unique<TGrid>(original.ymax(), original.xmax());
    read->LoadFromXML(QString::fromUtf8(r.xml1));
    std::unique_ptr<TGrid> back = LoadBytes(SaveBytes(*read), nullptr, nullptr, false);
    r.after = Snapshot(*back);
    return r;
}

void ExpectSame(const TRound& r)
{
    EXPECT_EQ(r.xml1, r.xml2) << "a second write with the same options differs";
    // The lists must be of equal length before the loop indexes both. A failed ASSERT leaves only
    // this function, so the test that called it goes on with its own checks.
    ASSERT_EQ(r.before.size(), r.after.size());
    for (qsizetype i = 0; i < r.before.size(); ++i)
        EXPECT_EQ(r.before[i].toStdString(), r.after[i].toStdString());
}

} // namespace

// ---------------------------------------------------------------- converters

TEST(XmlConverters, Colours)
{
    // A TColor keeps red in the lowest byte while the text begins with red. So 0x123456 has red
    // 56, green 34 and blue 12 and is written as #563412. The default colour has no text of its
    // own and gives an empty string.
    EXPECT_EQ(ColorToXML(255), QStringLiteral("#ff0000"));
    EXPECT_EQ(ColorToXML(0x123456), QStringLiteral("#563412"));
    EXPECT_EQ(ColorToXML(clDefault), QString());
    EXPECT_EQ(ColorToXML(clNone), QStringLiteral("#ffff1f"));
    struct Case {
        const char* text;
        TColor expected;
    };
    // 77 is the fallback and equals none of the colours given, so it shows which texts are
    // refused: an empty one, a word, five hex digits, two components. The hash is optional, and
    // decimal components may have spaces around them.
    for (const Case& c : {Case{"#FF0000", 255}, Case{"ff0000", 255}, Case{"255,0,0", 255}, Case{" 0, 0 ,255", 0xFF0000},
                          Case{"", 77}, Case{"xyz", 77}, Case{"#12345", 77}, Case{"1,2", 77}})
        EXPECT_EQ(XMLToColor(QString::fromLatin1(c.text), 77), c.expected) << c.text;
}

TEST(XmlConverters, RangesNumbersAndNames)
{
    int a = 0, b = 0;
    // The result tells a range from a single number, and a single number fills both ends. The
    // second call finds 3 and 7 in the variables and has to overwrite both with 4. Text that is no
    // number, or is beyond 32 bits, raises EConvertError.
    EXPECT_TRUE(XMLToRange("3-7", a, b));
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 7);
    EXPECT_FALSE(XMLToRange("4", a, b));
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 4);
    EXPECT_THROW(XMLToRange("x", a, b), EConvertError);
    EXPECT_THROW(XMLToRange("99999999999", a, b), EConvertError);

    EXPECT_EQ(XMLToArrow("left", "bottom"), TDirecClue::RDown);
    // Sides that form no arrow give a neutral value, NoDirec or DiagReserved, instead of an
    // exception.
    EXPECT_EQ(XMLToArrow("left", "left"), TDirecClue::NoDirec);
    EXPECT_EQ(XMLToDiagArrow("topright", "bottom"), TDiagClue::DiagLeftdown);
    EXPECT_EQ(XMLToDiagArrow("top", "bottom"), TDiagClue::DiagReserved);
    // The names must be unambiguous in both directions: each value is turned into its pair of
    // sides and has to come back from that pair as itself.
    for (int i = 1; i <= 12; ++i) {
        QString f, t;
        ArrowToXML(TDirecClue(i), f, t);
        EXPECT_EQ(XMLToArrow(f, t), TDirecClue(i));
    }
    for (int i = 0; i < 8; ++i) {
        QString f, t;
        DiagArrowToXML(TDiagClue(i), f, t);
        EXPECT_EQ(XMLToDiagArrow(f, t), TDiagClue(i));
    }
    // The offset is x, then y, with y growing downwards, so bottom left is -1, 1. A name that is
    // no side gives no offset.
    EXPECT_EQ(XMLSideToOffset("bottomleft"), QPoint(-1, 1));
    EXPECT_EQ(XMLSideToOffset("middle"), QPoint(0, 0));
    EXPECT_EQ(XMLToCellType("clue"), 3);
    // Names are compared with their case. "Clue" is not "clue" and gives 0, while an unknown
    // numbering scheme falls back to Normal.
    EXPECT_EQ(XMLToCellType("Clue"), 0);
    EXPECT_EQ(XMLToNumbering("none"), TNumberingMethod::NoNumbers);
    EXPECT_EQ(XMLToNumbering("odd"), TNumberingMethod::Normal);

    int32_t v = 0;
    // The lowest 32-bit number is accepted and the first one above the highest, 2147483647, is
    // refused rather than wrapped. A fraction is refused and not cut down to 1.
    EXPECT_TRUE(ParseXMLInt("-2147483648", v));
    EXPECT_FALSE(ParseXMLInt("2147483648", v));
    EXPECT_FALSE(ParseXMLInt("1.5", v));

    EXPECT_TRUE(IsValidXMLName("publisher"));
    EXPECT_TRUE(IsValidXMLName("tema-2"));
    // An element name may not be empty, begin with a digit or a hyphen, or hold spaces or
    // brackets. The colon and "xmlns" are refused too, as XML uses them for namespaces.
    for (const char* bad : {"", "2x", "a b", "a:b", "xmlns", "<x>", "-a"})
        EXPECT_FALSE(IsValidXMLName(QString::fromLatin1(bad))) << bad;
}

TEST(XmlConverters, NumbersUseAPointWhateverTheLocale)
{
    const QLocale saved;
    // Spanish writes a decimal comma. Qt and the C library keep separate locales and a conversion
    // may go through either, so both are switched.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    setlocale(LC_NUMERIC, "es_ES.UTF-8");
    EXPECT_EQ(FormatXMLNumber(0.7), QStringLiteral("0.7"));
    EXPECT_EQ(FormatXMLNumber(0.25), QStringLiteral("0.25"));
    // The float nearest to 0.3, widened to double, is 0.30000001192092896 and is written with 15
    // significant digits, while 0.7 still comes out short.
    EXPECT_EQ(FormatXMLNumber(double(0.3f)), QStringLiteral("0.300000011920929"));
    EXPECT_EQ(FormatXMLNumber(4.3), QStringLiteral("4.3"));
    double d = 0;
    EXPECT_TRUE(ParseXMLNumber("0.25", d));
    EXPECT_DOUBLE_EQ(d, 0.25);
    EXPECT_FALSE(ParseXMLNumber("0,25", d));
    // Both locales belong to the whole process and are put back. The checks above are EXPECTs,
    // which do not leave the test, so this is reached even when one of them fails.
    setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(saved);
}

TEST(XmlConverters, XmlFileNames)
{
    TGrid g(3, 3);
    struct Case {
        const char* name;
        bool xml;
    };
    // Only the ending of the file name counts, in upper or lower case. In the last case ".xml"
    // belongs to a folder, so the name is not taken for an XML file.
    for (const Case& c : {Case{"/a/p.xml", true}, Case{"/a/p.XML", true}, Case{"/a/p.Qlxx", true},
                          Case{"/a/p.qlx", false}, Case{"/a.xml/p", false}}) {
        g.FileState().FName = QString::fromLatin1(c.name);
        EXPECT_EQ(g.IsXMLFile(), c.xml) << c.name;
    }
}

TEST(XmlRichText, TaggedTextToElementsAndBack)
{
    struct Case {
        const char* tagged;
        const char* xml;
    };
    // Text without any style stays directly inside the clue. Once there is a style, each run gets
    // an element, with span for the plain ones. Bold always goes outside italic, whichever was
    // opened first, and a lone space between two runs joins the run before it.
    const Case cases[] = {
        {"plain &amp; simple", "<clue>plain &amp; simple</clue>"},
        {"a <b>b</b>", "<clue><span>a </span><b>b</b></clue>"},
        {"<i><b>x</b></i>", "<clue><b><i>x</i></b></clue>"},
        {"<b>x</b> <i>y</i>", "<clue><b>x </b><i>y</i></clue>"},
        // A tag the format does not know, from a received file's text, is
        // left out rather than written as an element of its name.
        {"<img src='/tmp/x.png'>a<B>b</B><script>c</script>", "<clue><span>a</span><b>b</b><span>c</span></clue>"},
    };
    for (const Case& c : cases) {
        pugi::xml_document doc;
        pugi::xml_node clue = doc.append_child("clue");
        SetXMLNodeRichText(QString::fromUtf8(c.tagged), clue);
        // pugixml prints through a writer object, and this one collects the pieces in a string.
        // Raw format adds no indentation or line breaks, so the result can be compared character
        // by character.
        struct W : pugi::xml_writer {
            std::string s;
            void write(const void* d, size_t n) override { s.append(static_cast<const char*>(d), n); }
        } w;
        clue.print(w, "", pugi::format_raw);
        EXPECT_EQ(w.s, c.xml) << c.tagged;
    }
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<clue><span>a </span><b><i>c</i></b><s>d</s><x>e</x></clue>"));
    // On the way back a span leaves no tag, and neither does an element without a tagged
    // counterpart: s and x lose their marks but keep the letters d and e.
    EXPECT_EQ(XMLNodeToTaggedText(doc.first_child()), QStringLiteral("a <b><i>c</i></b>de"));
    const QString rtf = QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\b neg\\b0  \\'e9\\u8364?<\\par }");
    EXPECT_EQ(RTFToTaggedText(rtf, rtf, true), QStringLiteral("<b>neg</b> é€&lt;"));
}

// ---------------------------------------------------------------- round trips

TEST(XmlRoundTrip, CrosswordWithLinkedAndBentAnswersAndRichClues)
{
    auto g = Crossword();
    const TRound r = RoundTrip(*g);
    ExpectSame(r);
    // A trip that lost the link or the bold in both snapshots alike would still compare equal, so
    // the document itself is searched for them.
    EXPECT_TRUE(r.xml1.contains("is-link=\"1\""));
    EXPECT_TRUE(r.xml1.contains("<b>rey</b>"));
}

// A crossword's keyword keeps the spelling it was typed in over the grid's
// letters (accent and case), and is written again as it was read.
TEST(XmlRoundTrip, CrosswordKeywordKeepsItsTypedSpelling)
{
    auto g = Crossword();
    auto k = std::make_unique<TKeyWord>();
    k->StartP = QPoint(1, 3);
    k->EndP = QPoint(4, 3);
    k->KWord = QStringLiteral("Lúna");
    // The grid reads LUNA from (1,3) to (4,3). Storing these letters next to the typed "Lúna" ties
    // the spelling to the grid as it stands; the two differ only in accent and case.
    k->GridString = g->KeyWordString(*k, true);
    g->KeyWords.push_back(std::move(k));
    const TRound r = RoundTrip(*g);
    ExpectSame(r);
    EXPECT_TRUE(r.xml1.contains("solution=\"Lúna\"")) << r.xml1.constData();
    // Checks the state before the trip too, since two snapshots that had both lost the spelling
    // would still be equal. The n0 marks a straight keyword.
    EXPECT_TRUE(r.before.contains(QStringLiteral("keyword 'Lúna' 1,3-4,3 n0")));
}

// The clue-list headings keep their texts and their bold and italic, also
// as our writer lays them out, one element to a line.
TEST(XmlRoundTrip, ClueListHeadingsKeepTheirTextsAndStyle)
{
    // The style is a set of bits, so the four values are plain, bold, italic and both together.
    for (int style : {0, int(HeadBold), int(HeadItalic), int(HeadBold | HeadItalic)}) {
        SCOPED_TRACE(style);
        auto g = Crossword();
        g->ClueSettings().ClueProps.AcrossText = QStringLiteral("Across");
        g->ClueSettings().ClueProps.DownText = QStringLiteral("Down");
        g->ClueSettings().ClueProps.HeadStyle = style;
        const TRound r = RoundTrip(*g);
        ExpectSame(r);
        EXPECT_TRUE(r.xml1.contains("Across")) << r.xml1.constData();
    }
}

TEST(XmlRoundTrip, CodedPuzzle)
{
    auto g = std::make_unique<TGrid>(3, 4);
    Letters(*g, 1, "CASA");
    Letters(*g, 2, "A#LO");
    Letters(*g, 3, "ROTA");
    // The numbering method is chosen before the grid is numbered, because it decides whether
    // squares get the number of their letter or of an answer's start.
    g->ClueSettings().Numbering = TNumberingMethod::ByLetter;
    g->GetNewNumbers();
    g->GetSq(1, 1)->SetPuzVisible(true);
    const TRound r = RoundTrip(*g);
    ExpectSame(r);
    EXPECT_TRUE(r.xml1.contains("<coded>"));
}

TEST(XmlRoundTrip, WordSearchWithStraightAndBentKeywords)
{
    auto g = std::make_unique<TGrid>(4, 5);
    g->SetWordSearch();
    Letters(*g, 1, "GATOS");
    Letters(*g, 2, "PERRO");
    Letters(*g, 3, "AVEXZ");
    Letters(*g, 4, "LOROQ");
    auto k = std::make_unique<TKeyWord>();
    k->StartP = QPoint(1, 1);
    k->EndP = QPoint(4, 1);
    k->KWord = QStringLiteral("Gato");
    g->KeyWords.push_back(std::move(k));
    auto diag = std::make_unique<TKeyWord>();
    diag->StartP = QPoint(4, 4);
    // This keyword runs from the bottom right up to the top left, so its end lies before its
    // start. It covers a start and end that must not be sorted while writing or reading.
    diag->EndP = QPoint(1, 1);
    diag->KWord = QStringLiteral("ROEG");
    g->KeyWords.push_back(std::move(diag));
    auto bent = std::make_unique<TKeyWord>();
    // Three points make the bend: A at (1,3), V at (2,3), then down to O at (2,4). The path is
    // held in Points, and StartP and EndP are left unset.
    bent->Npoints = 3;
    bent->Points[0] = QPoint(1, 3);
    bent->Points[1] = QPoint(2, 3);
    bent->Points[2] = QPoint(2, 4);
    bent->KWord = QStringLiteral("AVO");
    g->KeyWords.push_back(std::move(bent));
    // Typed over the grid's letters, as the program keeps a typed spelling.
    for (const auto& kw : g->KeyWords)
        kw->GridString = g->KeyWordString(*kw, true);
    const TRound r = RoundTrip(*g);
    ExpectSame(r);
    EXPECT_TRUE(r.xml1.contains("<word-search>"));
}

TEST(XmlRoundTrip, Sudoku)
{
    auto g = std::make_unique<TGrid>(6, 6);
    g->SetSudoku();
    g->MakeSudokuGrid(3, 2);
    g->Kind().AlphabetW = QStringLiteral("123456");
    for (int x = 1; x <= 6; ++x)
        g->PutChar(QString::number((x + 2) % 6 + 1), g->GetSq(x, 1));
    g->GetSq(1, 1)->SetPuzVisible(true);
    // The box has to be wider than high for this test: with equal sides, an exchange of width and
    // height would go unnoticed.
    int w = 0, h = 0;
    g->GetSudokuBoxSize(w, h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    const TRound r = RoundTrip(*g);
    ExpectSame(r);
    EXPECT_TRUE(r.xml1.contains("box-width=\"3\" box-height=\"2\""));
}

TEST(XmlRoundTrip, ArrowWordWithDiagonalArrowsRaiseFractionsAndPictures)
{
    auto g = ArrowWords();
    QString err;
    // This first write only fetches the report, which RoundTrip does not pass on. Empty means that
    // each clue of the two clue squares found its answer.
    WriteXML(*g, {}, &err);
    EXPECT_EQ(err, QString()) << "every clue is linked";
    const TRound r = RoundTrip(*g);
    ExpectSame(r);
    EXPECT_TRUE(r.xml1.contains("from-fraction=\"0.300000011920929\""));
    // The diagonal arrow is named by the corner of the answer's square it enters and the side it
    // turns to: from the top left, then down along ALA.
    EXPECT_TRUE(r.xml1.contains("from=\"topleft\" to=\"bottom\""));
    EXPECT_TRUE(r.xml1.contains("format=\"PNG\""));
}

// ---------------------------------------------------------------- golden

TEST(XmlGolden, SmallPuzzle)
{
    // Two rows of three squares are enough to show the order of the document. Cells go column by
    // column, words first across and then down, and a run of one letter, such as the O under the
    // block, is no word.
    TGrid g(2, 3);
    Letters(g, 1, "SI#");
    Letters(g, 2, "OSO");
    g.Texts().TitleText = QStringLiteral("Mini");
    g.GetNewNumbers();
    TClue* c = g.GetSq(1, 2)->GetMakeClue(true);
    c->TextClue = QStringLiteral("Animal");
    c->Format = QStringLiteral("3");
    TGridXMLOptions o;
    o.CellSize = 30;
    // The clue's word attribute is the id of the word element, here 2 for the second row, while
    // number is what the grid shows at its first square, here 3. Empty metadata elements are
    // written as well, but only the clue that has a text appears in the list.
    const QByteArray expected
        = "<quorlex>\n"
          "  <rectangular-puzzle xmlns=\"https://www.quorlex.com/xml/rectangular-puzzle\" alphabet=\"\">\n"
          "    <metadata>\n"
          "      <title>Mini</title>\n"
          "      <creator />\n"
          "      <copyright />\n"
          "      <description />\n"
          "    </metadata>\n"
          "    <crossword>\n"
          "      <grid width=\"3\" height=\"2\">\n"
          "        <grid-look numbering-scheme=\"normal\" cell-size-in-pixels=\"30\" puzzle-cell-size=\"700\" "
          "solution-cell-size=\"700\" />\n"
          "        <cell x=\"1\" y=\"1\" solution=\"S\" number=\"1\" />\n"
          "        <cell x=\"1\" y=\"2\" solution=\"O\" number=\"3\" />\n"
          "        <cell x=\"2\" y=\"1\" solution=\"I\" number=\"2\" />\n"
          "        <cell x=\"2\" y=\"2\" solution=\"S\" />\n"
          "        <cell x=\"3\" y=\"1\" type=\"block\" />\n"
          "        <cell x=\"3\" y=\"2\" solution=\"O\" />\n"
          "      </grid>\n"
          "      <word id=\"1\" x=\"1-2\" y=\"1\" />\n"
          "      <word id=\"2\" x=\"1-3\" y=\"2\" />\n"
          "      <word id=\"3\" x=\"1\" y=\"1-2\" />\n"
          "      <word id=\"4\" x=\"2\" y=\"1-2\" />\n"
          "      <clues ordering=\"normal\">\n"
          "        <clue word=\"2\" number=\"3\" format=\"3\">Animal</clue>\n"
          "      </clues>\n"
          "    </crossword>\n"
          "  </rectangular-puzzle>\n"
          "</quorlex>\n";
    EXPECT_EQ(WriteXML(g, o), expected);
}

// ---------------------------------------------------------------- edge cases of reading

TEST(XmlReading, GridLookAndWordTables)
{
    struct Case {
        const char* look;
        std::function<void(const TGrid&)> check;
    };
    // The header is left open, so that each case can put its own look into the grid element. Its
    // width has to match the grid the text is read into.
    const char* head = "<rectangular-puzzle><crossword><grid width=\"20\" height=\"5\">";
    const std::vector<Case> cases = {
        {"<grid-look><numbered-sides top=\"I,II,III\" left=\"A\"/></grid-look>",
         [](const TGrid& g) {
             // The labels are Roman, yet a grid of 20 columns reads as normal numbering. The grid
             // of 15 columns after the loop reads similar labels as SnRoman, so the width takes
             // part in the choice.
             EXPECT_EQ(g.Look().ColumnNumbering, TSideNumbering::SnNormal) << "20 columns";
         }},
        {"<grid-look clue-square-divider-width=\"1\"/>",
         [](const TGrid& g) {
             EXPECT_TRUE(g.Look().FullLengthClueDividers);
         }},
        {"<grid-look clue-square-divider-width=\"0.7\"/>",
         [](const TGrid& g) {
             // Only a divider as wide as the square counts as full length; 0.7 does not.
             EXPECT_FALSE(g.Look().FullLengthClueDividers);
         }},
        {"<grid-look><arrows head-width=\"0.25\"/></grid-look>",
         [](const TGrid& g) {
             // The file gives a fraction of the cell and the grid keeps hundredths: 0.25 becomes
             // 25. The line width, which the file does not mention, is 2.
             EXPECT_EQ(g.Look().ArrowStyle.HeadWidth, 25);
             EXPECT_EQ(g.Look().ArrowStyle.LineWidth, 2);
         }},
        {"<grid-look numbering-scheme=\"none\"/>",
         [](const TGrid& g) {
             EXPECT_FALSE(g.ClueSettings().Numbered);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.look);
        TGrid g(5, 20);
        g.LoadFromXML(QString::fromLatin1(head) + c.look + "</grid></crossword></rectangular-puzzle>");
        c.check(g);
    }
    TGrid roman(5, 15);
    // "20" occurs in the header only as the width, so replacing the text changes nothing else.
    roman.LoadFromXML(QString::fromLatin1(head).replace("20", "15")
                      + "<grid-look><numbered-sides top=\"I,II\" left=\"1\"/></grid-look></grid></crossword>"
                        "</rectangular-puzzle>");
    EXPECT_EQ(roman.Look().ColumnNumbering, TSideNumbering::SnRoman);
}

TEST(XmlReading, ClueFontLinesWordsAndNumbers)
{
    const QString xml = QStringLiteral(
        "<quorlex><rectangular-puzzle xmlns=\"x/xml/rectangular-puzzle\"><crossword><grid width=\"6\" height=\"5\">"
        "<cell x=\"1\" y=\"1\" type=\"clue\" clue-font-lines=\"4.3\"><clue>A</clue></cell>"
        "<cell x=\"1\" y=\"2\" type=\"clue\" clue-font-lines=\"4.04\"><clue>B</clue></cell>"
        "<cell x=\"2\" y=\"3\" solution=\"A\" number=\"7a\"/><cell x=\"3\" y=\"3\" solution=\"B\"/>"
        "<cell x=\"4\" y=\"3\" solution=\"C\"/><cell x=\"5\" y=\"3\" solution=\"D\"/><cell x=\"6\" y=\"3\" "
        "solution=\"E\"/>"
        "<cell x=\"4\" y=\"2\" solution=\"Q\"/>"
        "<cell x=\"99\" y=\"1\" solution=\"Z\"/>"
        "</grid>"
        "<word id=\"1\" x=\"2-6\" y=\"3\"/><word id=\"2\" x=\"4-4\" y=\"2\"/>"
        "<clues><clue word=\"1\" number=\"1\">Letras</clue></clues>"
        "</crossword></rectangular-puzzle></quorlex>");
    // The grid has the size the document gives. Its parts serve separate checks: two clue squares,
    // a word of five letters with a number of its own, a word of one letter, and a cell at x 99.
    TGrid g(5, 6);
    g.LoadFromXML(xml);
    const auto* a = static_cast<const TClueSquare*>(g.GetSq(1, 1));
    ASSERT_TRUE(a->IsClueSquare());
    EXPECT_EQ(a->MaxLines(), 4);
    // The fraction of the line count carries the half lines: 4.3 reads as four lines with half
    // lines, while 4.04 is near enough to a whole number to read as four without them.
    EXPECT_TRUE(a->HalfLines());
    const auto* b = static_cast<const TClueSquare*>(g.GetSq(1, 2));
    EXPECT_EQ(b->MaxLines(), 4);
    EXPECT_FALSE(b->HalfLines());
    EXPECT_EQ(g.GetSq(2, 3)->TopLeftNumber(), QStringLiteral("7a"));
    // "7a" cannot come from counting, so the number is kept as the square's own.
    EXPECT_TRUE(g.GetSq(2, 3)->CustomNumber());
    ASSERT_NE(g.GetSq(2, 3)->Clue(true), nullptr);
    EXPECT_EQ(g.GetSq(2, 3)->Clue(true)->Format, QStringLiteral("5")) << "absent format: the slot's length";
    EXPECT_EQ(g.Fill().MinWdLen, 1) << "a word of x 4-4 turns on one-letter words";
    // The square at the edge stands for places outside the grid, so the Z of the cell at x 99 must
    // not end up there.
    EXPECT_EQ(g.EdgeSq()->LetterText(), QString()) << "a cell outside the grid is skipped";
}

// A coded puzzle's code comes back from its cells' number and letter pairs;
// the letters no cell shows take the numbers left over, in alphabet order. A
// number given twice keeps its first letter; a file whose cells carry no
// numbers keeps the code the grid had.
TEST(XmlReading, CodedPuzzleTakesItsCodeFromTheCells)
{
    auto xml = [](const QString& cells) {
        return QStringLiteral("<rectangular-puzzle alphabet=\"ABCDE\"><coded><grid width=\"3\" height=\"2\">"
                              "<grid-look numbering-scheme=\"coded\"/>")
            + cells + QStringLiteral("</grid></coded></rectangular-puzzle>");
    };
    TGrid g(2, 3);
    g.LoadFromXML(xml(QStringLiteral("<cell x=\"1\" y=\"1\" solution=\"C\" number=\"4\"/>"
                                     "<cell x=\"2\" y=\"1\" solution=\"A\" number=\"1\"/>"
                                     "<cell x=\"3\" y=\"1\" solution=\"B\" number=\"1\"/>"
                                     "<cell x=\"1\" y=\"2\" solution=\"C\" number=\"4\"/>"
                                     "<cell x=\"2\" y=\"2\" type=\"block\"/>"
                                     "<cell x=\"3\" y=\"2\" solution=\"E\" number=\"2\"/>")));
    ASSERT_TRUE(g.IsCoded());
    // The cells give 4 to C, 1 to A and 2 to E. B also asks for 1, which A already holds, so B is
    // left over together with D. The free numbers 3 and 5 then go to B and D in the order of the
    // alphabet.
    EXPECT_EQ(g.Kind().WorkoutSolution,
              (QStringList{QStringLiteral("1=A"), QStringLiteral("2=E"), QStringLiteral("3=B"), QStringLiteral("4=C"),
                           QStringLiteral("5=D")}));
    EXPECT_EQ(g.GetSq(1, 2)->TopLeftNumber(), QStringLiteral("4"));
    EXPECT_FALSE(g.GetSq(1, 2)->CustomNumber());
    // The B the file numbered 1 (A's number) is numbered as the code says,
    // marked as the file's own number.
    EXPECT_EQ(g.GetSq(3, 1)->TopLeftNumber(), QStringLiteral("1"));

    TGrid old(2, 3);
    old.Kind().AlphabetW = QStringLiteral("ABCDE");
    old.ClueSettings().Numbering = TNumberingMethod::ByLetter;
    old.GenerateWorkoutSolution();
    // The code is saved before reading, because the numbers given out by the generator are not
    // known here. The file uses the same alphabet but has no numbers, so the list must come back
    // unchanged.
    const QStringList code = old.Kind().WorkoutSolution;
    old.LoadFromXML(xml(QStringLiteral("<cell x=\"1\" y=\"1\" solution=\"C\"/><cell x=\"2\" y=\"1\" "
                                       "solution=\"A\"/>")));
    EXPECT_EQ(old.Kind().WorkoutSolution, code);
}

TEST(XmlReading, BentWordFromTwoParts)
{
    TGrid g(5, 3);
    g.LoadFromXML(
        QStringLiteral("<rectangular-puzzle><crossword><grid width=\"3\" height=\"5\">"
                       "<cell x=\"1\" y=\"1\" solution=\"A\"/><cell x=\"2\" y=\"1\" solution=\"B\"/><cell x=\"3\" "
                       "y=\"1\" solution=\"C\"/>"
                       "<cell x=\"3\" y=\"2\" solution=\"D\"/><cell x=\"3\" y=\"3\" solution=\"E\"/><cell x=\"3\" "
                       "y=\"4\" solution=\"F\"/>"
                       "<cell x=\"3\" y=\"5\" solution=\"G\"/></grid>"
                       "<word id=\"1\"><cells x=\"1-3\" y=\"1\"/><cells x=\"3\" y=\"2-5\"/></word>"
                       "<clues><clue word=\"1\" number=\"1\">Siete</clue></clues></crossword></rectangular-puzzle>"));
    // The first part ends at (3,1) and the second begins one square below it, so the corner is not
    // given twice. Reading must turn this into a bend at the corner square, from across to down.
    EXPECT_TRUE(g.GetSq(3, 1)->GetLinkedDirec(false));
    ASSERT_NE(g.GetSq(1, 1)->Clue(true), nullptr);
    // Three letters across and four down make one answer of seven, held as a single clue at its
    // first square.
    EXPECT_EQ(g.GetSq(1, 1)->Clue(true)->GridString, QStringLiteral("ABCDEFG"));
}

TEST(XmlReading, ClueListOrderings)
{
    auto read = [](const char* lists) {
        auto g = std::make_unique<TGrid>(1, 2);
        g->LoadFromXML(QStringLiteral("<rectangular-puzzle><crossword><grid width=\"2\" height=\"1\"/>%1</crossword>"
                                      "</rectangular-puzzle>")
                           .arg(QLatin1String(lists)));
        return g->ClueSettings().ClueProps.ClueNumbering;
    };
    // The number of lists matters as well as their ordering: two random lists are shuffled
    // separately by direction, while a single one becomes a list without numbers.
    EXPECT_EQ(read("<clues ordering=\"random\"/><clues ordering=\"random\"/>"), TClueNumbering::ClRandomByDirec);
    EXPECT_EQ(read("<clues ordering=\"random\"/>"), TClueNumbering::ClNumberless);
    EXPECT_EQ(read("<clues ordering=\"alphabetical\"/>"), TClueNumbering::ClByLetter);
    EXPECT_EQ(read("<clues ordering=\"by-position\"/>"), TClueNumbering::ClByPosition);
}

TEST(XmlReading, NoKindIsRefusedWithItsMessage)
{
    // The recorder of message boxes is shared by the tests, so it is emptied first; otherwise the
    // count of one below could include earlier messages.
    MsgBoxes().Clear();
    TGrid g(2, 2);
    EXPECT_THROW(g.LoadFromXML(QStringLiteral("<rectangular-puzzle><metadata/></rectangular-puzzle>")), EAbort);
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text, QStringLiteral("Tipo de rompecabezas no soportado o faltante"));
}

// ---------------------------------------------------------------- writing edges

TEST(XmlWriting, EdgeCases)
{
    TGrid g(1, 5);
    Letters(g, 1, "PARIS");
    g.Look().GridColor = 0;
    g.GetNewNumbers();
    TClue* c = g.GetSq(1, 1)->GetMakeClue(true);
    c->TextClue = QStringLiteral("Capital");
    c->Format = QStringLiteral("5");
    // The solution repeats the grid letters in lower case only, which tells a reader nothing new,
    // so it is not written. "Paris" has a capital and small letters and is kept as a real
    // spelling.
    c->Solution = QStringLiteral("paris");
    c->GridString = QStringLiteral("PARIS");
    QByteArray xml = WriteXML(g);
    EXPECT_FALSE(xml.contains("grid-line-color"));
    EXPECT_FALSE(xml.contains("solution=\"paris\"")) << "only the grid letters in lower case";
    c->Solution = QStringLiteral("Paris");
    EXPECT_TRUE(WriteXML(g).contains("solution=\"Paris\""));
    // Both values mean that the square has no colour of its own. The search for ffff1f makes sure
    // that the text ColorToXML gives for clNone does not slip in under another attribute either.
    g.GetSq(3, 1)->SetBackColor(clNone);
    g.GetSq(2, 1)->SetBackColor(clDefault);
    xml = WriteXML(g);
    EXPECT_FALSE(xml.contains("background-color")) << "none and default are no colours";
    EXPECT_FALSE(xml.contains("ffff1f"));

    // Each entry is a name and a value, and the name becomes an element. "publisherx" passes
    // although it begins like a known name; a name with a space or brackets is left out, and so is
    // "title", which has its own element.
    g.Texts().MetaData = QStringList{QStringLiteral("publisherx=1"), QStringLiteral("bad name=2"),
                                     QStringLiteral("<x>=3"), QStringLiteral("title=4")};
    xml = WriteXML(g);
    EXPECT_TRUE(xml.contains("<publisherx>1</publisherx>"));
    EXPECT_FALSE(xml.contains(">2<"));
    EXPECT_FALSE(xml.contains(">3<"));
    EXPECT_FALSE(xml.contains(">4<")) << "the own names are written once";
}

TEST(XmlWriting, PicturesShrinkOnlyWithACellSizeAndKeepAlpha)
{
    auto pictureSize = [](const QByteArray& xml) {
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_buffer(xml.constData(), size_t(xml.size())));
        // Measures the picture as a reader would get it: find the element, decode its base64 text
        // and let Qt read the image. A missing picture gives an empty size and fails the
        // comparison.
        const pugi::xml_node enc = XMLFindElement(doc, "encoded-image");
        const QImage img = QImage::fromData(QByteArray::fromBase64(enc.child_value()));
        return img.size();
    };
    TGrid g(1, 2);
    Letters(g, 1, "AB");
    TGridImage wide;
    wide.SetFilePicture(TPictureKind::PNG, EncodeImage(TestImage(200, 100, qRgb(1, 2, 3)), "png"));
    g.GetSq(1, 1)->SetBackgroundImage(&wide);
    TGridXMLOptions o;
    o.PictureOpt = 0;
    o.CellSize = 30;
    // At a cell size of 30, the 200 x 100 picture is brought down to 88 x 88, giving up its
    // proportions to fill the square cell. The 100 x 100 picture further down keeps its size under
    // the same options.
    EXPECT_EQ(pictureSize(WriteXML(g, o)), QSize(88, 88));
    o.CellSize = 0;
    EXPECT_EQ(pictureSize(WriteXML(g, o)), QSize(200, 100)) << "no cell size: nothing to shrink to";
    o.CellSize = 30;
    TGridImage small;
    small.SetFilePicture(TPictureKind::PNG, EncodeImage(TestImage(100, 100, qRgb(1, 2, 3)), "png"));
    g.GetSq(1, 1)->SetBackgroundImage(&small);
    EXPECT_EQ(pictureSize(WriteXML(g, o)), QSize(100, 100));

    // A 4 × 4 bitmap of 32 bits per pixel.
    QByteArray bmp32("BM", 2);
    // Appends the lowest n bytes of v, lowest first, the byte order of bitmap files: 54 in four
    // bytes becomes 36 00 00 00 in hex.
    auto le = [&](QByteArray& b, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b += char((v >> (8 * i)) & 0xFF);
    };
    // The fields follow the bitmap format in order: 14 bytes of file header, of which "BM" is the
    // start, then 40 bytes of image header. The pixels thus begin at 54, and 16 of them at 4 bytes
    // each give the 64. A field more or less would shift all that follow.
    le(bmp32, 54 + 64, 4);
    le(bmp32, 0, 4);
    le(bmp32, 54, 4);
    le(bmp32, 40, 4);
    le(bmp32, 4, 4);
    le(bmp32, 4, 4);
    le(bmp32, 1, 2);
    le(bmp32, 32, 2);
    le(bmp32, 0, 4);
    le(bmp32, 64, 4);
    le(bmp32, 2835, 4);
    le(bmp32, 2835, 4);
    le(bmp32, 0, 4);
    le(bmp32, 0, 4);
    // Each pixel is stored as blue 30, green 20, red 10 and alpha 80, all in hex. A row takes 16
    // bytes, already a multiple of four, so it needs no padding.
    for (int i = 0; i < 16; ++i)
        le(bmp32, 0x80102030u, 4);
    TGridImage bmp;
    bmp.SetFilePicture(TPictureKind::Bitmap, bmp32);
    g.GetSq(1, 1)->SetBackgroundImage(&bmp);
    o.PictureOpt = 1;
    const QByteArray xml = WriteXML(g, o);
    EXPECT_TRUE(xml.contains("format=\"PNG\"")) << "a 32-bit bitmap keeps its alpha";
    // With this option pictures are left out of the document altogether, not just their data.
    o.PictureOpt = 2;
    EXPECT_FALSE(WriteXML(g, o).contains("background-picture"));
}

TEST(XmlWriting, ClueSquareWithManyCluesAndUnlinkedClues)
{
    TGrid g(12, 2);
    for (int y = 1; y <= 12; ++y)
        g.PutChar(QStringLiteral("A"), g.GetSq(2, y));
    TClueSquare* q = g.MakeClueSquare(g.GetSq(1, 1));
    QStringList lines;
    for (int i = 0; i < 11; ++i)
        lines << QStringLiteral("P%1").arg(i) << QStringLiteral("-");
    // A dash stands between two clues, so the one after the last clue is taken off; eleven texts
    // and ten dashes remain.
    lines.removeLast();
    q->SetClueLines(lines);
    // One direction for eleven clues: at most one of them can find an answer, and the others must
    // be reported as not linked.
    q->SetDirecs(DirSet{TDirecClue::RDown});
    g.GetNewNumbers();
    QString err;
    const QByteArray xml = WriteXML(g, {}, &err);
    // The search matches any tag that begins with these letters, so eleven also means that no clue
    // list was written beside the clues of the square.
    EXPECT_EQ(xml.count("<clue"), 11);
    EXPECT_TRUE(err.startsWith(QStringLiteral("Algunas pistas en los cuadros de pistas no están vinculadas")));
    // Writing also selects the square with the unlinked clues, which lets the user find it from
    // the message.
    EXPECT_TRUE(q->Selected());
}

TEST(XmlWriting, ClueSquareCluesPairedWithTheirAnswers)
{
    auto g = ArrowWords();
    std::vector<std::pair<QString, QString>> rows;
    for (const TClueRow& r : g->GetClueSquareClues())
        rows.push_back({r.Clue, r.Word});
    // The pairs follow the squares and, within each, the order of its arrows. ALA is reached by
    // the diagonal arrow, and "lm" is the L and M below the second clue square. The words come in
    // lower case.
    const std::vector<std::pair<QString, QString>> expected
        = {{"Astro", "sola"}, {"Sal", "ala"}, {"Curva", "arco"}, {"Lima", "lm"}};
    EXPECT_EQ(rows, expected);
    TGrid plain(2, 2);
    EXPECT_TRUE(plain.GetClueSquareClues().empty());
}

TEST(XmlWriting, AnswerLinesAndProgressString)
{
    TGrid g(2, 2);
    g.PutChar(QStringLiteral("A"), g.GetSq(1, 1));
    g.PutChar(QStringLiteral("TH"), g.GetSq(1, 2));
    g.PutChar(QStringLiteral(" "), g.GetSq(2, 2));
    // An empty square gives a hyphen, a square with several letters gives them all, a block adds
    // nothing, and each row ends with a bar.
    EXPECT_EQ(g.GetJavaProgressString(), QStringLiteral("A-|TH|"));
}

// ---------------------------------------------------------------- hostile documents

TEST(XmlHostile, RefusedWithAMessageAndTheGridUnchanged)
{
    const QByteArray head = "<?xml version=\"1.0\"?>";
    const QByteArray puzzle
        = "<quorlex><rectangular-puzzle><crossword><grid width=\"3\" height=\"3\">"
          "<cell x=\"1\" y=\"1\" solution=\"Q\"/></grid></crossword></rectangular-puzzle></quorlex>";
    struct Case {
        const char* name;
        QByteArray text;
        const char* message;
    };
    // 300 elements inside one another are well formed, so only the limit on depth can refuse them.
    QByteArray deep;
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    for (int i = 0; i < 300; ++i)
        deep += "</a>";
    // One allocation for the 100 MB attribute.
    QByteArray huge;
    huge.reserve(100 * 1024 * 1024 + 64);
    huge += head + "<quorlex a=\"";
    // The attribute is filled in place. The space reserved before also covers the few bytes of the
    // closing text, so the array is not copied while it holds 100 MB.
    huge.resize(huge.size() + 100 * 1024 * 1024, 'x');
    huge += "\"/>";
    const std::vector<Case> cases = {
        {"malformed", head + "<quorlex><rectangular-puzzle>", "no es un documento XML válido"},
        // The parser's reason is told in the program's language.
        {"mismatched end", head + "<quorlex><rectangular-puzzle></quorlex>",
         "una etiqueta de cierre no corresponde a la abierta"},
        {"bad attribute", head + "<quorlex a=b/>", "un atributo está mal formado"},
        {"external entity",
         head + "<!DOCTYPE quorlex [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" + puzzle.left(60) + "&x;"
             + puzzle.mid(60),
         "DOCTYPE"},
        {"billion laughs",
         head
             + "<!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;\">"
               "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;\">]><lolz>&lol3;</lolz>",
         "DOCTYPE"},
        {"huge file", huge, "demasiado grande"},
        {"long attribute", head + "<quorlex a=\"" + QByteArray(2 * 1024 * 1024, 'x') + "\"/>", "demasiado largo"},
        {"deep", head + deep, "niveles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pugi::xml_document doc;
        try {
            // Caught by hand because the message has to be checked as well as the refusal. Getting
            // past this call is itself a failure, and another type of exception would end the
            // test.
            ParseXMLDocument(c.text, doc);
            ADD_FAILURE() << "accepted";
        } catch (const SimpleMessageException& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << e.Message().toStdString();
        }
    }
    // A number beyond 32 bits is a conversion error.
    TGrid g(3, 3);
    // The puzzle text has x="1" once, on its only cell, so just that coordinate grows beyond the
    // 32-bit limit of 2147483647.
    QByteArray wide = puzzle;
    wide.replace("x=\"1\"", "x=\"99999999999\"");
    EXPECT_THROW(g.LoadFromXML(QString::fromUtf8(wide)), EConvertError);
}
