// The EPS picture (header, bounding box, safe title and font), the RTF
// document's order of parts and its embedded metafiles, and the fields of
// page headers.

#include "base/Exceptions.h"
#include "richtext/RichEdit.h"
#include "grid/Grid.h"
#include "gridio/ClueLists.h"
#include "tests/common/TestSupport.h"
#include "tests/grid/GridFakes.h"
#include "tests/gridio/ClueListFixtures.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>

#include <gtest/gtest.h>

namespace qlx {
namespace {

// The seven cells that are not '#' form short slots across and down, enough for the header and RTF
// tests to have letters, blocks and numbers. The numbers are renewed after painting because they
// depend on where the blocks stand.
void Fill3(TGrid& g)
{
    test::Paint(g, {"AB#", "C.D", "#EF"});
    g.UpdateNumbers();
}

TEST(Eps, HeaderAndBoundingBox)
{
    TGrid g(15, 15);
    g.Look().PuzSize = 700; // 396 twips, 19.8 points a cell, 297 points in all
    const QStringList lines = QString::fromLatin1(g.EPSText(ExpPuzzle, QString(), QString())).split("\r\n");
    EXPECT_EQ(lines[0], "%!PS-Adobe-3.0 EPSF-3.0");
    // Both corners follow from the cell size: 15 cells of 19.8 points make 297, and the margin of
    // 20 moves the far corner to 317. With no title set, this line directly follows the first one.
    EXPECT_EQ(lines[1], "%%BoundingBox: 20 20 317 317") << "no title line without a title";
    EXPECT_EQ(lines[2], "%%Creator: Quorlex");
    EXPECT_TRUE(lines[3].startsWith("%%CreationDate: "));
    EXPECT_EQ(lines[4], "%%DocumentNeededFonts: Helvetica");
    EXPECT_EQ(lines[5], "%%LanguageLevel: 2");
}

TEST(Eps, GoldenTextOfASmallGrid)
{
    TGrid g(3, 3);
    Fill3(g);
    g.Texts().TitleText = "Tres";
    QStringList lines = QString::fromLatin1(g.EPSText(ExpSolution, QString(), "Times-Roman")).split("\r\n");
    // The title line pushes the date from index 3, where the untitled header has it, to index 4.
    // It changes with the day, so it goes before the comparison, and every index below counts
    // without it.
    lines.removeAt(4); // the creation date
    const QStringList head = lines.mid(0, 13);
    // The scale fits the box: 79 - 20 = 59 points over 304 units, three cells of 100 plus a line
    // width of 4, gives 0.194079. A change of cell size or line width therefore moves several
    // numbers of this text at once.
    EXPECT_EQ(head,
              (QStringList{
                  "%!PS-Adobe-3.0 EPSF-3.0",
                  "%%Title: Tres",
                  "%%BoundingBox: 20 20 79 79",
                  "%%Creator: Quorlex",
                  "%%DocumentNeededFonts: Times-Roman",
                  "%%LanguageLevel: 2",
                  "gsave 20.3933 78.6067 translate 0.194079 0.194079 scale 4 setlinewidth /c {closepath} def "
                  "/f {fill} def /s {stroke} def /p {c gsave s grestore f} bind def",
                  "/l {rlineto} bind def /t {lineto} def /sh {show} def /m {moveto} def /sw {stringwidth} def",
                  "/a {add} def /n {h a m sh} bind def /b {m dup 0 l exch 0 exch l neg 0 l c f s} bind def "
                  "/st {setrgbcolor} def",
                  "/sf {findfont dup length dict begin {1 index /FID ne {def} {pop pop} ifelse} forall "
                  "/Encoding ISOLatin1Encoding def currentdict end /F exch definefont} bind def",
                  "/Times-Roman sf 75 scalefont setfont",
                  "/cen {sw pop -2 div 1 add} bind def /cn {dup cen} bind def",
                  "/rt {dup stringwidth pop neg} bind def",
              }));
    EXPECT_EQ(lines[13],
              "gsave 0 0 m (X) true charpath flattenpath pathbbox exch pop sub 100 add 2 div /h exch def "
              "pop grestore");
    EXPECT_EQ(lines[14], "/d {2 index cen add exch h add m sh} bind def") << "black only: no colour setting";
    EXPECT_TRUE(lines.join("\n").contains("(A)")) << "the letters are drawn";
    // The closing lines are counted from the end because the length of the drawing before them
    // depends on the grid.
    EXPECT_EQ(lines[lines.size() - 3], "grestore");
    EXPECT_EQ(lines[lines.size() - 2], "%%EndDocument");
}

// Control characters are dropped from the title, so "Uno\r\nshowpage" stays a single comment line.
// A font name with spaces, brackets or a slash is not used at all, and Helvetica is written in its
// place.
TEST(Eps, TitleAndFontCannotBreakOutOfTheirPlaces)
{
    TGrid g(3, 3);
    Fill3(g);
    struct Case {
        QString title, font, titleLine, fontLine;
    } cases[] = {
        {"Uno\r\nshowpage", "Helvetica-Bold", "%%Title: Unoshowpage", "/Helvetica-Bold sf"},
        {"A\u0007B\tC", "Evil) exec (", "%%Title: ABC", "/Helvetica sf"},
        {"Ok", "Font/Name", "%%Title: Ok", "/Helvetica sf"},
    };
    for (const Case& c : cases) {
        g.Texts().TitleText = c.title;
        const QString eps = QString::fromLatin1(g.EPSText(ExpPuzzle, QString(), c.font));
        const QStringList lines = eps.split("\r\n");
        EXPECT_EQ(lines[1], c.titleLine);
        // The line above only proves that the title is at its index; this count proves that no
        // part of it began a second title line.
        EXPECT_EQ(lines.filter("%%Title").size(), 1);
        EXPECT_TRUE(eps.contains(c.fontLine)) << c.font.toStdString();
    }
}

TEST(Eps, FileIsReplacedWholeOrLeftAlone)
{
    TGrid g(3, 3);
    Fill3(g);
    const QString dir = test::TempDir();
    const QString name = dir + "/grid.eps";
    // A non-empty name makes EPSText write the file as well as return the text, so the returned
    // bytes can be compared with those on the disk. The other EPS tests pass an empty name and use
    // only the result.
    const QByteArray text = g.EPSText(ExpPuzzle, name, QString());
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), text);
    // A folder in the target's place cannot be replaced: it stays.
    const QString blocked = dir + "/blocked.eps";
    // mkpath makes a folder under the very name the export wants to write, which provokes a write
    // error without depending on permissions.
    ASSERT_TRUE(QDir().mkpath(blocked));
    EXPECT_THROW(g.EPSText(ExpPuzzle, blocked, QString()), EExportError);
    EXPECT_TRUE(QFileInfo(blocked).isDir());
}

// ---------------------------------------------------------------- RTF

QByteArray HexAfter(const QByteArray& rtf, const QByteArray& word)
{
    // Returns the decoded bytes of the first picture whose header contains the word, or an empty
    // array when the word is absent, which then fails the comparison in the caller.
    const qsizetype at = rtf.indexOf(word);
    if (at < 0)
        return {};
    // The hex digits begin after the first space that follows the word, since the control words of
    // the picture header are run together, and they end at the closing brace. For
    // "\emfblip\picw2100 0100}" the result is the two bytes 01 and 00. fromHex skips characters
    // that are not hex digits, so line breaks do no harm.
    const qsizetype start = rtf.indexOf(' ', at) + 1;
    const qsizetype end = rtf.indexOf('}', start);
    return QByteArray::fromHex(rtf.mid(start, end - start));
}

TEST(RtfDocument, OrderOfTheParts)
{
    TGrid g(3, 3);
    Fill3(g);
    test::SetClue(g, 1, 1, true, "Primera");
    test::SetClue(g, 1, 1, false, "Bajando");
    struct Case {
        int columns;
        bool latest, belowOnly, colsRight;
        TExportWhats what;
        // The parts must occur in this order, but other text may stand between them; a part listed
        // twice must occur twice.
        QStringList inOrder;
        QStringList absent;
    } cases[] = {
        // Two columns, both pictures: frames, no shape; the solution after
        // the page break with one column.
        {2,
         true,
         false,
         false,
         {ExpPuzzle, ExpSolution, ExpClues},
         {"\\cols2\\colsx200", "{\\phmrg\\absw", "\\dfrmtxtx250\\pvpara\\nowrap{\\*\\shppict{\\pict\\emfblip",
          "Primera", "\\pard\\sect\\sbkpage\\cols1\\pard {\\phmrg\\absw", "\\wmetafile8"},
         {"\\shp{"}},
        // One picture in two columns of the latest format: a shape.
        {2,
         true,
         false,
         true,
         {ExpPuzzle, ExpClues},
         {"{\\shp{\\*\\shpinst\\shpleft0\\shptop0", "\\shpwr2", "{\\sp{\\sn posh}{\\sv 3}}", "\\cols2", "Primera"},
         {"\\wmetafile8"}},
        // No columns: the puzzle, the solution, then the lists; an old-style
        // picture alone without the latest format.
        {1,
         false,
         false,
         false,
         {ExpPuzzle, ExpSolution, ExpClues},
         {"{{\\pict\\wmetafile8", "{{\\pict\\wmetafile8", "Primera"},
         {"\\cols", "\\emfblip", "{\\phmrg"}},
        // Lists below the grid, centred.
        {2,
         false,
         true,
         false,
         {ExpPuzzle, ExpClues},
         {"\\qc {{\\pict\\wmetafile8", "\\ql \\sect", "Primera"},
         {"{\\phmrg"}},
    };
    for (const Case& c : cases) {
        TRTFOpts o;
        o.NumColumns = c.columns;
        o.LatestFormat = c.latest;
        o.BelowOnly = c.belowOnly;
        o.CentredGrid = c.belowOnly;
        o.ColsRight = c.colsRight;
        const QString rtf = QString::fromLatin1(g.GetRTFText(c.what, o));
        qsizetype at = 0;
        for (const QString& part : c.inOrder) {
            // Each search starts one character after the start of the previous find. That is what
            // makes the repeated picture opening of the third case match two different pictures.
            // When a part is missing, the position stays, so the parts after it are still checked.
            const qsizetype next = rtf.indexOf(part, at);
            EXPECT_GE(next, 0) << c.columns << " " << part.toStdString();
            if (next >= 0)
                at = next + 1;
        }
        for (const QString& part : c.absent)
            EXPECT_FALSE(rtf.contains(part)) << part.toStdString();
        EXPECT_TRUE(rtf.endsWith(u'}'));
    }
    // A frame beside columns is as wide as its grid picture, so no reader
    // narrows it to one text column.
    TRTFOpts o;
    o.NumColumns = 4;
    o.ColsRight = true;
    const QString rtf = QString::fromLatin1(g.GetRTFText({ExpPuzzle, ExpClues}, o));
    // Both patterns take the first match in the text. The two captured numbers are compared as
    // strings, which works because both are written as plain twips without leading zeros.
    const QRegularExpressionMatch frame = QRegularExpression(QStringLiteral("\\\\absw(\\d+)")).match(rtf);
    const QRegularExpressionMatch picture
        = QRegularExpression(QStringLiteral("\\\\wmetafile8\\\\picw\\d+\\\\pich\\d+\\\\picwgoal(\\d+)")).match(rtf);
    ASSERT_TRUE(frame.hasMatch() && picture.hasMatch()) << rtf.left(400).toStdString();
    EXPECT_EQ(frame.captured(1), picture.captured(1));
}

TEST(RtfDocument, PicturesAreOurMetafiles)
{
    TGrid g(3, 3);
    Fill3(g);
    TRTFOpts o;
    o.LatestFormat = true;
    const QByteArray rtf = g.GetRTFText({ExpPuzzle}, o);
    // Decoding the embedded hex and comparing it with a fresh export shows that the document
    // carries the same bytes as the standalone pictures. This holds only while both exports give
    // equal output for an unchanged grid.
    EXPECT_EQ(HexAfter(rtf, "\\emfblip"), g.GetMetaFile(ExpPuzzle).Bytes);
    EXPECT_EQ(HexAfter(rtf, "\\wmetafile8"), g.GetOldMetaFile(ExpPuzzle).Bits);
    const TEmfPicture emf = g.GetMetaFile(ExpPuzzle);
    // Sizes are in hundredths of a millimetre and the goal is in twips: 1440 / 2540 reduces to 72
    // / 127. A width of 2100 gives 1190, as the integer division drops the rest.
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\picw%1\\pich%2\\picwgoal%3")
                                 .arg(emf.SizeHmm.cx)
                                 .arg(emf.SizeHmm.cy)
                                 .arg(emf.SizeHmm.cx * 72 / 127)
                                 .toLatin1()));
}

TEST(EnhancedMetafile, HeaderOfAGridPicture)
{
    TGrid g(3, 3);
    Fill3(g);
    g.Look().SolSize = 700;
    const TEmfPicture pic = g.GetMetaFile(ExpSolution);
    // 2c + 3 x 700 - b with b = 28, c = 28: 2128, down to whole millimetres.
    EXPECT_EQ(pic.SizeHmm.cx, 2100);
    const QByteArray& b = pic.Bytes;
    // Reads four bytes, lowest first. Each goes through uint8_t because char may be signed and a
    // byte of 0x80 or more would spread its sign over the higher bits; the top byte is widened
    // before its shift so that it cannot overflow int.
    auto u32 = [&](int at) {
        return uint32_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16
                        | uint32_t(uint8_t(b[at + 3])) << 24);
    };
    const uint32_t X = 4 + 300, Y = 4 + 300; // f = 2 x 4 - 4, three cells
    // The offsets in these checks are those of the standard enhanced metafile header, so they move
    // only if the format does. X and Y are both 304 here.
    EXPECT_EQ(u32(16), X + 1); // bounds right
    EXPECT_EQ(u32(20), Y + 1); // bounds bottom
    EXPECT_EQ(u32(48), uint32_t(b.size())); // true byte count
    EXPECT_EQ(u32(72), X); // device size
    EXPECT_EQ(u32(76), Y + 1);
    // The width of 2100 hundredths of a millimetre is 21 whole millimetres, and the header repeats
    // it as 21000 micrometres.
    EXPECT_EQ(u32(80), 21u); // millimetres
    EXPECT_EQ(u32(100), 21000u); // micrometres
    // The description: creator and title.
    EXPECT_TRUE(b.contains(QByteArray("Q\0u\0o\0r\0l\0e\0x\0\0\0", 16)));
    // The record count: header, records, end.
    uint32_t records = 0;
    // Each record holds its type and then its own length, and the length leads to the next record.
    // The condition keeps the eight bytes read inside the array. A record of length zero would
    // keep this loop from ending.
    for (qsizetype at = 0; at + 8 <= b.size(); at += u32(int(at) + 4))
        ++records;
    EXPECT_EQ(u32(52), records);
}

// ---------------------------------------------------------------- headers

QString Fixed(const TGrid& g, const QString& text, int page)
{
    // FixHeader changes the buffer in place, so the result is read back from the same object. Only
    // the text is returned; formatting is checked in the test of the instructions.
    TRichTextBuffer edit;
    edit.SetPlainContent(text);
    g.FixHeader(edit, page);
    return edit.Text();
}

TEST(PageHeader, FieldsAreFilled)
{
    TGrid g(3, 3);
    Fill3(g);
    test::SetClue(g, 1, 1, true, "Uno");
    g.Texts().TitleText = "%N de todo";
    // The date is set for the whole program rather than for this grid. A fixed day makes the
    // expected text stable, and its single digits show that month and day get no leading zero.
    SetHeaderDate(QDate(2026, 3, 7));
    struct Case {
        const char* text;
        int page;
        const char* result;
    } cases[] = {
        {"p%g.", 0, "p."},
        {"p%G.", 4, "p4."},
        {"%t", 1, "%N de todo"}, // a value is never expanded
                                 // again
        {"%%N %z %", 1, "%6 %z %"},
        {"%y-%m-%d", 1, "2026-3-7"},
        {"%w×%h", 1, "3×3"},
        {"x", 1, "x"},
    };
    // The cases show what is left alone as well: page 0 gives an empty field, an unknown %z stays
    // as typed, and so does a percent sign at the end or before another field.
    for (const Case& c : cases)
        EXPECT_EQ(Fixed(g, QString::fromUtf8(c.text), c.page), QString::fromUtf8(c.result)) << c.text;
    // A null date takes the fixed day away again, so that tests run later in the same process do
    // not inherit it.
    SetHeaderDate(QDate());
}

TEST(PageHeader, InstructionsWithMarkupBecomeRichText)
{
    TGrid g(3, 3);
    g.Texts().Instructions = "Lea <b>todo</b> &amp; resuelva";
    TRichTextBuffer edit;
    edit.SetPlainContent("[%S]");
    g.FixHeader(edit, 1);
    EXPECT_EQ(edit.Text(), "[Lea todo & resuelva]");
    bool boldTodo = false;
    for (QTextBlock b = edit.Document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains("todo") && it.fragment().charFormat().fontWeight() >= QFont::Bold)
                boldTodo = true;
    EXPECT_TRUE(boldTodo);
}

} // namespace
} // namespace qlx
