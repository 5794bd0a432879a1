/*
 * Builds, saves, loads and takes apart puzzle files for tests. One route writes the fields of an
 * older layout byte by byte; the other fills a TGrid with varied content, saves it to bytes and
 * loads bytes into a new grid. To look inside a written file, a walker steps over the fields in
 * file order up to the clue database, and both the field offset and the tagged entries are found
 * from where it stops. A change to the order or size of those fields has to be made in the walker
 * too.
 */
#include "FileFixtures.h"

#include <QImageWriter>
#include <QPainter>

namespace qlx::test {

// Fields are appended strictly in file order with nothing to mark them, so a missing or extra byte
// shifts everything after it. Strings added with Cp carry a 32-bit byte count; font names carry a
// single count byte instead.
QByteArray LegacyHeaderAndSettings(int cols, int rows, const LegacyOptions& o)
{
    Bytes f;
    // Four signature bytes and the version written twice take 12 bytes, so the columns land at
    // offset 12 and the rows at 16, where LoadBytes looks for them.
    f.Raw(QByteArray::fromHex("A544EF01")).I32(o.version).I32(o.version).I32(cols).I32(rows);
    f.U8(1); // symmetry
    f.I32(0x000080); // grid colour
    f.I32(70).I32(4).I32(25).I32(20);
    f.I32(800).I32(600).I32(125);
    f.U8(0).U8(0); // no bars, no blocks
    f.I32(int32_t(clNone)).I32(0);
    f.U8(1).U8(0).U8(0).U8(0).U8(0);
    f.Cp(QStringLiteral("Base")).Cp(QStringLiteral("Tema"));
    f.I32(7).U8(2).U8(3 ^ 1).U8(1);
    f.Cp(QStringLiteral("English")).Cp(QStringLiteral("ABCDEFGHIJKLMNÑOPQRSTUVWXYZ"));
    // Fonts: name in code page 1252, charset 0.
    f.U8(5).Raw("Arial").U8(1).I32(0x0000FF).I32(0).I32(12);
    // The length counts bytes of the code page: the six letters of Tahoma and the single byte E9
    // make 7.
    f.U8(7).Raw("Tahoma\xE9").U8(0).I32(0).I32(0).I32(10);
    f.U8(1); // all lists
    f.I32(100).I32(200).U8(1).U8(1).U8(0).U8(1).U8(0).U8(2);
    f.Cp(o.acrossText).Cp(QStringLiteral("Verticales"));
    f.U8(0).U8(0); // normal clue numbering, normal numbering
    f.U8('H').U8('V');
    f.Cp(QStringLiteral("Ver"));
    f.I32(0); // no database
    f.Cp(QStringLiteral("Rellenar"));
    if (o.version >= 5) {
        f.I32(1).Cp(QStringLiteral("Cabecera"));
        f.I32(1); // locked grid
        // The section goes in as given, with no count or length added, so its bytes must already
        // hold them.
        f.Raw(o.section);
    } else {
        f.I32(1).I32(1).Cp(QStringLiteral("Cabecera"));
        f.I32(1).I32(2).I32(0x0000AA).I32(0x00BB00);
        f.I32(1).I32(3).I32(0).I32(0);
    }
    f.Cp(o.title).Cp(QStringLiteral("Autor")).Cp(QStringLiteral("(c)")).Cp(QStringLiteral("Desc"));
    f.I32(0); // clue font list
    return f.b;
}

namespace {

// A font is a length byte, that many name bytes, one more byte and three 32-bit values: a name of
// 5 bytes leaves 5 + 1 + 12 = 18 to skip.
void SkipFont(QIODevice& s)
{
    const uint8_t n = ReadByte(s);
    ReadBytes(s, n + 1 + 12);
}

// Reads a written version-10 file up to field 38.
void WalkToDatabase(QBuffer& s)
{
    // Passes 12 bytes of signature and versions, 8 of columns and rows and 48 of fixed-size
    // settings, so the first string starts at offset 68. The builder above writes the same 48: 1 +
    // 4 + 16 + 12 + 2 + 8 + 5.
    s.seek(12 + 8 + 48);
    ReadAnsiString(s);
    ReadAnsiString(s);
    ReadBytes(s, 7);
    ReadAnsiString(s);
    ReadAnsiString(s);
    SkipFont(s);
    SkipFont(s);
    // Zero means that a list of word list names follows; with any other value the next field comes
    // at once.
    if (ReadByte(s) == 0) {
        QStringList l;
        ReadStringList(l, s, kCharsetUTF8);
    }
    ReadBytes(s, 14);
    ReadAnsiString(s);
    ReadAnsiString(s);
    const uint8_t clueNumbering = ReadByte(s);
    // Only these two values are followed by an extra 32-bit number. Leaving it unread would put
    // the rest of the walk four bytes out.
    if (clueNumbering == 3 || clueNumbering == 4)
        ReadInt32(s);
    ReadByte(s);
    // Four bytes here, where the older layout built above has two single-byte marks, so this walk
    // does not fit those files.
    ReadBytes(s, 4);
    ReadAnsiString(s);
}

} // namespace

// The walk stops before reading the database string, so the offset is that of its length count.
qint64 DatabaseFieldOffset(const QByteArray& file)
{
    QByteArray copy = file;
    // QBuffer needs a non-const array that outlives it, hence the local copy.
    QBuffer s(&copy);
    s.open(QIODevice::ReadOnly);
    WalkToDatabase(s);
    return s.pos();
}

std::vector<TItemAnsi> SectionOf(const QByteArray& file)
{
    QByteArray copy = file;
    QBuffer s(&copy);
    s.open(QIODevice::ReadOnly);
    WalkToDatabase(s);
    ReadAnsiString(s); // database
    ReadAnsiString(s); // fill-in format
    QStringList headers;
    ReadStringList(headers, s, kCharsetUTF8);
    ReadInt32(s);
    std::vector<TItemAnsi> items;
    const int32_t n = ReadInt32(s);
    // Entries keep their file order, duplicates included. A count of zero or less gives an empty
    // list.
    for (int32_t i = 0; i < n; ++i) {
        TItemAnsi it;
        it.ID = ReadInt32(s);
        it.S = ReadAnsiString(s);
        items.push_back(it);
    }
    return items;
}

// A missing id gives nullopt, which differs from an entry that is present with an empty value.
std::optional<QByteArray> Entry(const std::vector<TItemAnsi>& items, int32_t id)
{
    for (const auto& it : items)
        if (it.ID == id)
            return it.S;
    return std::nullopt;
}

// A format for which Qt has no writer plugin gives an empty array.
QByteArray EncodeImage(const QImage& img, const char* format)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, format);
    w.write(img);
    return out;
}

// The white top-left quarter makes a flipped or turned picture differ from the upright one. Halves
// round down: a 5 by 5 image gets a 2 by 2 patch, a 3 by 3 image a single pixel.
QImage TestImage(int w, int h, QRgb color)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, Qt::white);
    return img;
}

std::unique_ptr<TGrid> MakeRichGrid(IGridHost* host)
{
    // Rows come first here but squares are addressed as column, row, so (9, 8) is the bottom right
    // square.
    auto g = std::make_unique<TGrid>(8, 9, host);
    TGrid& grid = *g;
    grid.Texts().TitleText = QStringLiteral("Crucigrama ñandú");
    grid.Texts().AuthorText = QStringLiteral("Ana");
    grid.Texts().CopyText = QStringLiteral("© 2026");
    grid.Texts().DescriptText = QStringLiteral("Prueba");
    grid.Texts().MetaData = QStringList{QStringLiteral("a=1"), QStringLiteral("b=2")};
    grid.Texts().CustomMetaData = QStringList{QStringLiteral("x")};
    grid.Texts().Instructions = QStringLiteral("Busque las palabras");
    grid.Texts().NotepadText = QStringLiteral("{\\rtf1 nota}");
    grid.Look().Font.SetName(QStringLiteral("Fuente Ñ Ü"));
    grid.Look().Font.SetColor(0x112233);
    // Version 10 files keep only charsets with a code page of their own.
    grid.Look().Font.SetCharset(0);
    grid.ClueSettings().ClueFont.SetCharset(0);
    grid.Look().NumFontColor = 0x445566;
    grid.EditRules().Sym = TSymmetry::MaxSym;
    grid.Fill().StyleCheck = TStyleCheck::Check_Custom;
    grid.Fill().StyleCheckSet = TStyleCheckSet{TStyleCheckItem::CkTwoLet, TStyleCheckItem::CkIsolated};
    grid.Look().ArrowStyle.Custom = true;
    grid.Look().ArrowStyle.HeadLen = 9;
    grid.Look().ArrowStyle.Hidden = true;
    grid.Fill().FillSettings.ThemeFillLevel = 0;
    grid.Fill().FillSettings.MultiLists = QStringLiteral("A;B");
    grid.Look().ClueSqDividerWidth = 3;
    grid.Look().DefClueSqLines = 4;
    grid.Fill().MinWdLen = 1;
    grid.Look().CopyrightBelowGrid = true;
    grid.Look().CopyrightSize = 40;
    grid.Kind().SudokuStrings = QStringList{QStringLiteral("123")};
    grid.Texts().Headers = QStringList{QStringLiteral("Cabecera")};
    grid.Fill().UseAllLists = false;
    grid.Fill().WordLists = QStringList{QStringLiteral("English")};

    grid.PutChar(QStringLiteral(" "), grid.GetSq(3, 1));
    grid.PutChar(QStringLiteral(" "), grid.GetSq(1, 4));
    grid.GetSq(5, 2)->SetLeftBar(true);
    grid.UpdateAttribs(QPoint(5, 2));
    grid.PutChar(QStringLiteral("A"), grid.GetSq(1, 1));
    grid.PutChar(QStringLiteral("TH"), grid.GetSq(2, 1));
    // This letter lies outside the Basic Multilingual Plane: it fills one square but takes two
    // UTF-16 units in a QString.
    grid.PutChar(QString::fromUcs4(U"\U0001D538"), grid.GetSq(1, 2));
    grid.PutChar(QStringLiteral("É"), grid.GetSq(1, 3));

    TSquare* circle = grid.GetSq(4, 4);
    circle->SetBackgroundShape(TBackgroundShape::shpCircle);
    circle->SetCircleCol(0x00FF00);
    TSquare* coloured = grid.GetSq(5, 5);
    coloured->SetBackColor(0x0000FF);
    coloured->SetBold(true);
    coloured->SetForeColor(0x123456);
    coloured->SetLocked(true);
    coloured->SetTopRightNumber(QStringLiteral("7"));
    grid.GetSq(6, 6)->SetTopLeftNumber(QStringLiteral("x"));
    grid.GetSq(6, 6)->SetCustomNumber(true);

    // A bar ends the across word above-left of the clue square, so its
    // diagonal arrow leads to a word.
    grid.GetSq(9, 7)->SetLeftBar(true);
    grid.UpdateAttribs(QPoint(9, 7));
    TClueSquare* cs = grid.MakeClueSquare(grid.GetSq(9, 8));
    cs->SetDirecs(DirSet{TDirecClue::UClue, TDirecClue::DiagArrows});
    cs->SetDiagDirecs(TDiagSet{TDiagClue::DiagUpLeft});
    // The "-" line splits the square, with one clue above and one below.
    cs->SetClueLines(QStringList{QStringLiteral("Río"), QStringLiteral("-"), QStringLiteral("Sol")});
    cs->SetRightRaiseFraction(0.3f);
    cs->SetMaxLines(3);
    cs->SetHalfLines(true);

    TGridImage webp;
    webp.SetFilePicture(TPictureKind::Other, EncodeImage(TestImage(6, 4, qRgb(200, 0, 0)), "webp"));
    grid.GetSq(7, 7)->SetBackgroundImage(&webp);

    grid.GetNewNumbers();
    TClue* a = grid.GetSq(1, 1)->GetMakeClue(false);
    a->TextClue = QStringLiteral("Primera pista");
    a->Citation = QStringLiteral("cita");
    a->Solution = QStringLiteral("SOLUCIÓN");
    a->CustomNumber = QStringLiteral("1a");
    a->IsTheme = true;
    a->Tags = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    TClue* r = grid.GetSq(4, 1)->GetMakeClue(true);
    r->PlainText = false;
    r->RTFClue = QByteArray("{\\rtf1 \\b negrita}");

    // x serves both as the picture's column and as the choice of border, which even columns get:
    // picture 2 has one, picture 3 has none.
    auto pic = [&](TPictureKind kind, const QByteArray& data, int x) {
        auto p = std::make_unique<TPasteImage>();
        p->SetFilePicture(kind, data);
        p->ImageX = x;
        p->ImageY = 6;
        p->ImageW = 2;
        p->ImageH = 1;
        p->Border = x % 2 == 0;
        p->Stretch = true;
        grid.PasteImages.push_back(std::move(p));
    };
    pic(TPictureKind::Other, EncodeImage(TestImage(5, 5, qRgb(0, 0, 200)), "webp"), 1);
    pic(TPictureKind::PNG, EncodeImage(TestImage(4, 3, qRgb(0, 200, 0)), "png"), 2);
    pic(TPictureKind::Bitmap, EncodeImage(TestImage(3, 3, qRgb(9, 9, 9)), "bmp"), 3);
    pic(TPictureKind::JPEG, EncodeImage(TestImage(8, 8, qRgb(90, 9, 9)), "jpeg"), 4);
    pic(TPictureKind::SVG, QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>"), 5);
    // The explicit length keeps the zero bytes, at which QByteArray would otherwise stop after one
    // byte. The 15 are 4 leading bytes, 10 characters and the closing null.
    pic(TPictureKind::Metafile, QByteArray("\x01\x00\x00\x00 EMF bytes", 15), 6);
    // back() is the metafile picture only until the next pic call, so these three settings must
    // stay before the icon is added.
    grid.PasteImages.back()->URL = QStringLiteral("https://example.org/ñ");
    grid.PasteImages.back()->Arrow = TDirecClue::DiagArrows;
    grid.PasteImages.back()->DiagArrow = TDiagClue::DiagLeftUp;
    pic(TPictureKind::Icon, EncodeImage(TestImage(16, 16, qRgb(1, 2, 3)), "ico"), 7);

    auto k = std::make_unique<TKeyWord>();
    k->StartP = QPoint(1, 1);
    k->EndP = QPoint(1, 3);
    k->KWord = QStringLiteral("AÉ");
    // The end points and the letters in the grid must be set before this call, which takes the
    // keyword as it stands; after the move below, k is empty.
    k->GridString = grid.KeyWordString(*k, true); // the letters it was typed over
    grid.KeyWords.push_back(std::move(k));
    auto bent = std::make_unique<TKeyWord>();
    // Three points make a path with a corner: from (2, 2) right to (3, 2), then down to (3, 3).
    bent->Npoints = 3;
    bent->Points[0] = QPoint(2, 2);
    bent->Points[1] = QPoint(3, 2);
    bent->Points[2] = QPoint(3, 3);
    bent->KWord = QStringLiteral("xyz");
    bent->GridString = grid.KeyWordString(*bent, true);
    grid.KeyWords.push_back(std::move(bent));
    return g;
}

QByteArray SaveBytes(TGrid& g)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    g.SaveToStream(buf, true);
    return out;
}

// The grid is sized from the header before the load. Data shorter than the 20 header bytes still
// goes to the loader, with a 1 by 1 grid, so truncated files can be tried.
std::unique_ptr<TGrid> LoadBytes(const QByteArray& file, IGridHost* host, IGridFileHost* fileHost, bool forSolve)
{
    int cols = 1, rows = 1;
    if (file.size() >= 20) {
        // Clamping keeps a damaged header from asking for an impossible or huge grid: 0 or a
        // negative number becomes 1, and 200 becomes 50.
        cols = std::clamp(GetInt32LE(file.constData() + 12), 1, 50);
        rows = std::clamp(GetInt32LE(file.constData() + 16), 1, 50);
    }
    auto g = std::make_unique<TGrid>(rows, cols, host);
    // Set before loading, so that the file host is in place while the file is read.
    g->SetFileHost(fileHost);
    QByteArray copy = file;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    g->LoadFromStream(buf, false, forSolve);
    return g;
}

} // namespace qlx::test
