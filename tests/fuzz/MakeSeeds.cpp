// Writes the seed corpus of the fuzz targets that the program's own writers
// can make: a 5 x 5 and a 15 x 15 puzzle in each puzzle format, a small word
// list, a clue database and web-template settings. scripts/fuzz --seeds runs
// it and copies the test fixtures and shipped templates beside them.
// Usage: fuzz_make_seeds <corpus folder>

#include "FuzzSupport.h"

#include "clues/ClueDatabase.h"
#include "export/JavaAppProps.h"
#include "formats/CrossdownFile.h"
#include "formats/ForeignWriters.h"
#include "formats/MaestroFile.h"
#include "grid/Grid.h"
#include "gridio/XmlPuzzle.h"
#include "platform/EmfCanvas.h"
#include "platform/WmfCanvas.h"
#include "tests/grid/GridFakes.h"
#include "wordlists/WordList.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <pugixml.hpp>

#include <cstdio>
#include <sstream>

using namespace qlx;

namespace {

// The folder Put writes under. main sets it from the argument before the first seed; left empty,
// it would turn each path into one directly under the file system's root.
QString g_root;

// The reader's name becomes the subfolder, made on demand, and a file already there is
// overwritten. A failed open or a short write ends the program, so a truncated seed cannot pass
// unnoticed.
void Put(const QString& reader, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(g_root + u'/' + reader);
    QFile f(g_root + u'/' + reader + u'/' + name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(f.fileName()));
}

// A drawing that uses each record the player plays.
void MetafileDrawing(TCanvas& c)
{
    // The mapping mode comes before the extents because GDI ignores extents under its default
    // mode. Window and viewport are both 200 by 150, so the coordinates below stay at a scale of
    // one to one.
    c.SetMapMode(MM_ANISOTROPIC);
    c.SetWindowExt(200, 150);
    c.SetViewportExt(200, 150);
    c.SetPenWidth(2);
    c.MoveTo(5, 5);
    c.LineTo(100, 40);
    c.SetBrushColor(0x00FF00);
    c.Rectangle(10, 10, 60, 50);
    c.FillRect(TRect(70, 10, 90, 30));
    c.SetBrushStyle(bsDiagCross);
    c.Ellipse(100, 10, 150, 60);
    c.Polygon({{10, 80}, {50, 80}, {30, 120}});
    c.Polyline({{60, 80}, {90, 110}, {120, 80}});
    c.Arc(130, 80, 180, 130, 180, 105, 130, 105);
    c.SetFont(TFont(QStringLiteral("DejaVu Sans"), 10));
    c.SetFontHeight(-20);
    c.SetTextAlign(TA_CENTER | TA_TOP);
    c.TextOut(100, 120, QStringLiteral("Año"));
    QImage dib(3, 3, QImage::Format_RGB32);
    dib.fill(qRgb(200, 0, 0));
    c.StretchDraw(TRect(150, 120, 170, 140), dib);
}

QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The first row sets the width, so the rows must not be empty and should all have its length. The
// clue counter counts clues, not squares: the top left square of CASAS, starting both ways, takes
// "Pista 1" across and "Pista 2" down, and the next start goes on from 3.
std::unique_ptr<TGrid> Puzzle(const std::vector<QString>& rows)
{
    auto g = std::make_unique<TGrid>(int(rows[0].size()), int(rows.size()));
    test::Paint(*g, rows);
    g->GetNewNumbers();
    g->Texts().TitleText = QStringLiteral("Semilla");
    g->Texts().AuthorText = QStringLiteral("Quorlex");
    int n = 0;
    for (int y = 1; y <= g->ymax(); ++y)
        for (int x = 1; x <= g->xmax(); ++x)
            for (bool across : {true, false})
                if (g->GetSq(x, y)->HasStart(across))
                    g->GetSq(x, y)->GetMakeClue(across)->TextClue = QStringLiteral("Pista %1").arg(++n);
    return g;
}

// Sends one grid through each puzzle format, with the stem shared by the seven files. The grid has
// to be square, because the Crossdown target builds its grid from a single size.
void WritePuzzle(TGrid& g, const QString& stem)
{
    {
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        g.SaveToStream(b, false);
        Put(QStringLiteral("NativeFile"), stem + QStringLiteral(".qlx"), bytes);
    }
    {
        pugi::xml_document doc;
        pugi::xml_node top = doc.append_child("quorlex");
        TGridXMLOptions o;
        QString err;
        g.GetXML(top, o, err);
        std::ostringstream s;
        doc.save(s);
        Put(QStringLiteral("XmlPuzzle"), stem + QStringLiteral(".xml"), QByteArray::fromStdString(s.str()));
    }
    Put(QStringLiteral("Puz"), stem + QStringLiteral(".puz"), AcrossFileBytes(g, {}));
    Put(QStringLiteral("IPuz"), stem + QStringLiteral(".ipuz"), IPuzFileBytes(g, {}));
    Put(QStringLiteral("Maestro"), stem + QStringLiteral(".cmo"), MaestroFileBytes(g, {}));
    bool lost = false;
    Put(QStringLiteral("Crossdown"), stem + QStringLiteral(".xwd"), CrossdownFileBytes(g, lost));
    QByteArray text = "<TITLE>\n" + g.Texts().TitleText.toUtf8() + "\n<GRID>\n";
    // The text format is assembled by hand here. Each square that holds no letter becomes "#",
    // which keeps the rows equally wide. Squares must hold one letter each, as several would need
    // the "|CA|" form to count as one. The blank line after the rows ends the grid, and the two
    // clues are fixed, whatever the grid's own clues are.
    for (int y = 1; y <= g.ymax(); ++y) {
        for (int x = 1; x <= g.xmax(); ++x) {
            const TSquare* sq = g.GetSq(x, y);
            text += sq->IsLet() ? sq->LetterText().toUtf8() : QByteArray("#");
        }
        text += '\n';
    }
    text += "\nACROSS\n1. Pista uno\nDOWN\n1. Pista dos\n";
    Put(QStringLiteral("TextPuzzle"), stem + QStringLiteral(".txt"), text);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds <corpus folder>\n");
        return 2;
    }
    // Has to come before any grid, font or scratch file: it creates the application object and the
    // temporary folder ScratchFile writes to, and points settings away from the user's own.
    fuzz::Init(&argc, &argv);
    g_root = QString::fromLocal8Bit(argv[1]);

    // The unique_ptr returned by Puzzle is a temporary that lives to the end of the whole
    // statement, so the grid stays valid throughout WritePuzzle.
    WritePuzzle(*Puzzle({"CASAS", "A#R#O", "SALTO", "O#O#L", "SOPAS"}), QStringLiteral("5x5"));
    std::vector<QString> rows;
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    for (int y = 0; y < 15; ++y) {
        QString row;
        // Blocks fall where x % 5 is 4 and y % 4 is 3, or the same with x and y swapped: row 3 has
        // them at x = 4, 9 and 14, row 4 at x = 3, 7 and 11. Letters step by 7 along a row, so row
        // 0 begins A, H, O; as 7 and 26 share no factor, no letter repeats within a row of 15.
        for (int x = 0; x < 15; ++x)
            row += (x % 5 == 4 && y % 4 == 3) || (y % 5 == 4 && x % 4 == 3) ? QChar(u'#')
                                                                            : letters[(x * 7 + y * 3) % 26];
        rows.push_back(row);
    }
    WritePuzzle(*Puzzle(rows), QStringLiteral("15x15"));

    // Only the path is wanted: ScratchFile leaves an empty file there, which is removed before
    // each MakeNew so that both lists start without one.
    const QString scratch = fuzz::ScratchFile({}, QStringLiteral(".lst"));
    for (int charset : {-2, 0}) {
        QFile::remove(scratch);
        TWordList::MakeNew(scratch, QStringLiteral("Semilla"), charset);
        {
            // The inner block destroys the list before its file is read back below. "árbol" puts a
            // letter outside ASCII into both character sets.
            TWordList list(scratch);
            list.WriteWords({{QStringLiteral("casa"), 50},
                             {QStringLiteral("árbol"), 60},
                             {QStringLiteral("ice-cream"), 20},
                             {QStringLiteral("OSO"), 90}});
        }
        QFile f(scratch);
        f.open(QIODevice::ReadOnly);
        Put(QStringLiteral("WordList"), charset == -2 ? QStringLiteral("utf8.lst") : QStringLiteral("ansi.lst"),
            f.readAll());
    }

    const QString dbFile = fuzz::ScratchFile({}, QStringLiteral(".cdb"));
    QFile::remove(dbFile);
    {
        TClueDatabase db(dbFile, true);
        TClueDataList clues;
        // CASA is the word the ClueDatabase target looks up, so this seed holds an entry for it.
        // The narrow literals are UTF-8, hence fromUtf8 for "ÁRBOL".
        for (const auto& [word, clue] : {std::pair{"CASA", "Hogar"}, std::pair{"ÁRBOL", "Tiene hojas"}}) {
            auto d = std::make_unique<TClueData>();
            d->Word = QString::fromUtf8(word);
            d->Clue = QString::fromUtf8(clue);
            d->Date = QDate(2026, 12, 15);
            clues.push_back(std::move(d));
        }
        db.MergeClues(clues, cmaNewCopy, false);
        // Disconnecting and then leaving the block both happen before the file is opened again and
        // copied as a seed.
        db.Disconnect();
    }
    QFile db(dbFile);
    db.open(QIODevice::ReadOnly);
    Put(QStringLiteral("ClueDatabase"), QStringLiteral("clues.cdb"), db.readAll());

    TJavaAppProps props;
    Put(QStringLiteral("JavaSet"), QStringLiteral("default.set"), JavaSetFileBytes(props));

    WmfCanvas wmf(200, 150);
    MetafileDrawing(wmf);
    // A bare WMF does not record its bounds, so the placeable header goes in front; an EMF carries
    // them in its own header and is stored as it is.
    Put(QStringLiteral("Metafile"), QStringLiteral("drawing.wmf"),
        WmfCanvas::PlaceableHeader(200, 150, 96) + wmf.Bytes());
    EmfCanvas emf(200, 150, TSize{5290, 3970}, QStringLiteral("Quorlex"), QStringLiteral("Semilla"));
    MetafileDrawing(emf);
    Put(QStringLiteral("Metafile"), QStringLiteral("drawing.emf"), emf.Bytes());

    // Pictures as a puzzle stores them: the kind's number, then the file.
    QImage picture(6, 4, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 120, 200, 200));
    // The kind is narrowed to a single byte, so its number has to fit in one.
    const auto putPicture = [](TPictureKind kind, const QString& name, const QByteArray& bytes) {
        Put(QStringLiteral("Picture"), name, QByteArray(1, char(int(kind))) + bytes);
    };
    putPicture(TPictureKind::PNG, QStringLiteral("png"), Encoded(picture, "png"));
    putPicture(TPictureKind::JPEG, QStringLiteral("jpeg"), Encoded(picture, "jpeg"));
    putPicture(TPictureKind::Bitmap, QStringLiteral("bmp"), Encoded(picture, "bmp"));
    putPicture(TPictureKind::Icon, QStringLiteral("ico"), Encoded(picture, "ico"));
    putPicture(TPictureKind::Other, QStringLiteral("webp"), Encoded(picture, "webp"));
    putPicture(TPictureKind::Metafile, QStringLiteral("emf"), emf.Bytes());
    // One small document brings together a gradient reached by reference, an inline style, an
    // escaped ampersand and a nested picture. The PNG is embedded as a data URI, so the seed
    // depends on no other file.
    putPicture(TPictureKind::SVG, QStringLiteral("svg"),
               "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='20' "
               "height='10'><defs><linearGradient id='g'><stop offset='0' stop-color='red'/></linearGradient></defs>"
               "<rect width='20' height='10' fill='url(#g)' style='stroke:blue'/><image width='4' height='4' "
               "xlink:href='data:image/png;base64,"
                   + Encoded(picture, "png").toBase64() + "'/><text x='1' y='9'>A&amp;B</text></svg>");
    return 0;
}
