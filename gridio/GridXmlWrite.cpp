// Writing a grid as one "rectangular-puzzle" element of the XML puzzle
// format. Besides the XML the writer reports words without clues and clue
// squares whose clues no arrow links, and selects them so the user sees them.

#include "grid/Grid.h"

#include "base/CodePages.h"
#include "base/GeneralProcs.h"
#include "grid/LinkWords.h"
#include "richtext/RTFToHTML.h"
#include "platform/BitmapProcs.h"
#include "gridio/GridPictures.h"
#include "gridio/XmlPuzzle.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <algorithm>

namespace qlx {

// WriteClueSquare puts this text in err when a clue of a clue square ends up without a word. It
// displaces kMoreArrowsThanClues, but any other text already in err stays.
const QString kClueSqNotLinked = QStringLiteral(
    "Algunas pistas en los cuadros de pistas no están vinculadas a palabras.\r\rCada pista debe estar asociada con "
    "una palabra en la grilla (por una flecha). Si no desea mostrar flechas en el rompecabezas, seleccione esa "
    "opción en Prop. de la grilla.");
// Set only while err is still empty, so the first square with too many arrows reports it.
// WriteClueSquare later looks for this exact text inside err to decide whether the message above
// may replace it.
const QString kMoreArrowsThanClues = QStringLiteral("Algunas pistas son más direcciones que pistas");

namespace {

// Both ends are inclusive and are written even when they are equal, so a span of one cell at
// column 3 reads "3-3". Callers therefore pass start + length - 1.
QString Range(int a, int b)
{
    return QStringLiteral("%1-%2").arg(a).arg(b);
}

void SetColorAttr(pugi::xml_node& node, const char* name, TColor c)
{
    // Neither "default" nor "none" is a colour of its own.
    if (c == clDefault || c == clNone)
        return;
    XMLSetAttr(node, name, ColorToXML(c));
}

QByteArray EncodeAs(const QImage& img, const char* format)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, format);
    // Only JPEG gets a quality setting here; PNG is written with the writer's own default.
    if (qstrcmp(format, "jpeg") == 0)
        w.setQuality(90);
    w.write(img);
    return out;
}

// A WebP file is a RIFF container: bytes 0 to 3 read "RIFF", bytes 4 to 7 hold a length and bytes
// 8 to 11 read "WEBP". Twelve bytes are thus the least that can be judged, and other RIFF content
// fails the second comparison.
bool IsWebP(const QByteArray& d)
{
    return d.size() >= 12 && d.startsWith("RIFF") && d.mid(8, 4) == "WEBP";
}

// The picture element of a graphic over w × h cells.
void WritePicture(const TGrid& grid, pugi::xml_node& cell, const TGridImage& image, int w, int h, const QString& link,
                  bool rebus, const TGridXMLOptions& opt)
{
    // PictureOpt 2 drops pictures altogether and 0 allows shrinking further down. Any other value
    // keeps the pixel size, though the format may still change. Returning here leaves the cell
    // element without a picture child.
    if (opt.PictureOpt == 2 || image.IsEmpty())
        return;
    const TGridImage::TPicture& pic = image.FilePicture();
    QString format;
    QByteArray data;
    if (pic.Kind == TPictureKind::SVG) {
        // The clean copy the grid draws, never the bytes as received: a
        // document type, a nested document, a script or a reference to a
        // file would leave with the puzzle and act where it is opened.
        const QByteArray clean = SvgWithoutExternalResources(pic.Data);
        // The copy is parsed before anything is appended, so an SVG that comes back empty or does
        // not parse leaves the cell as it was.
        pugi::xml_document svg;
        if (clean.isEmpty()
            || !svg.load_buffer(clean.constData(), size_t(clean.size()), pugi::parse_default, pugi::encoding_utf8)
            || !svg.document_element())
            return;
        pugi::xml_node bp = cell.append_child("background-picture");
        XMLSetAttr(bp, "format", QStringLiteral("SVG"));
        // The SVG goes in as a real element tree rather than as base64. It has to be copied,
        // because its nodes belong to the local document, which is gone when this function
        // returns.
        bp.append_copy(svg.document_element());
        if (rebus)
            XMLSetBoolAttr(bp, "rebus", true);
        if (!link.isEmpty())
            XMLSetAttr(bp, "href", AddURLScheme(link, true));
        return;
    }
    QImage decoded;
    // Decoding waits until pixels are needed, and the result is shared by the size test and the
    // encoder. A PNG, JPEG or WebP that is not measured for shrinking goes out without being
    // decoded. A picture that fails to decode stays null, so each caller must test for that.
    auto decode = [&]() -> const QImage& {
        if (decoded.isNull())
            decoded = DecodePicture(pic);
        return decoded;
    };
    // These kinds can leave without the general re-encoding: PNG, JPEG and WebP as their stored
    // bytes, bitmaps through the branch of their own at the end.
    const bool keepsFormat = pic.Kind == TPictureKind::PNG || pic.Kind == TPictureKind::JPEG
        || pic.Kind == TPictureKind::Bitmap || (pic.Kind == TPictureKind::Other && IsWebP(pic.Data));
    // Large pictures shrink to three cells' worth per cell, but only with a
    // cell size to measure by.
    const int cs = opt.CellSize;
    bool resize = false;
    // The limit is four cells' worth, the target three, so a picture slightly over three is not
    // resampled for little gain. With 30 pixel cells and w = 2 the limit is 240: a width of 250
    // shrinks to 2 * 30 * 3 - 2 = 178, while 200 stays.
    if (opt.PictureOpt == 0 && cs > 0 && !decode().isNull())
        resize = decoded.width() > w * cs * 4 || decoded.height() > h * cs * 4;
    if (resize || !keepsFormat) {
        if (decode().isNull())
            return; // a picture no reader here decodes is left out
        // The scaled size follows the cell area and not the picture's proportions. Over 2 × 1
        // cells of 30 pixels a 250 × 50 picture becomes 178 × 88, so the shorter side can even
        // grow. The lower bound of 1 keeps the size valid.
        QImage img = decoded;
        if (resize)
            img = img.scaled(std::max(1, w * cs * 3 - 2), std::max(1, h * cs * 3 - 2), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
        // Alpha needs PNG; opaque photographs go as JPEG.
        if (img.hasAlphaChannel() || pic.Kind == TPictureKind::PNG || !keepsFormat) {
            format = QStringLiteral("PNG");
            data = EncodeAs(img, "png");
        } else {
            // Reached only by a shrunken opaque picture that was JPEG, WebP or a bitmap. A kind
            // outside keepsFormat has gone out as PNG even when it is opaque.
            format = QStringLiteral("JPG");
            data = EncodeAs(img, "jpeg");
        }
    } else if (pic.Kind == TPictureKind::PNG) {
        format = QStringLiteral("PNG");
        data = pic.Data;
    } else if (pic.Kind == TPictureKind::JPEG) {
        format = QStringLiteral("JPG");
        data = pic.Data;
    } else if (pic.Kind == TPictureKind::Other) {
        // Of the Other kind, only data that passed IsWebP gets here, since the rest fails
        // keepsFormat and was encoded as PNG above.
        format = QStringLiteral("WEBP");
        data = pic.Data;
    } else {
        // A bitmap: 24 bits per pixel go as JPEG; 32 bits may carry alpha
        // and go as PNG, like every other depth.
        if (decode().isNull())
            return;
        // The depth is read from the file header, where bytes 28 and 29 hold the bits per pixel,
        // low byte first: 24 and 0 give 24. The decoded image is a poor witness, because Qt
        // unpacks 24-bit bitmaps into 32-bit pixels. Its depth serves only when the data has no
        // "BM" header.
        const int bits = pic.Data.size() >= 30 && pic.Data.startsWith("BM")
            ? int(uchar(pic.Data[28])) | (int(uchar(pic.Data[29])) << 8)
            : decoded.depth();
        if (bits == 24) {
            format = QStringLiteral("JPG");
            data = EncodeAs(decoded, "jpeg");
        } else {
            format = QStringLiteral("PNG");
            data = EncodeAs(decoded, "png");
        }
    }
    Q_UNUSED(grid);
    // The element is appended only now, after the last early return, so a picture that cannot be
    // decoded leaves no empty background-picture behind.
    pugi::xml_node bp = cell.append_child("background-picture");
    XMLSetAttr(bp, "format", format);
    if (rebus)
        XMLSetBoolAttr(bp, "rebus", true);
    if (!link.isEmpty())
        XMLSetAttr(bp, "href", AddURLScheme(link, true));
    pugi::xml_node enc = bp.append_child("encoded-image");
    enc.append_child(pugi::node_pcdata).set_value(data.toBase64().constData());
}

// Writes one grid, once: the counter, the flag vectors and the keyword list are filled as Write
// proceeds and are not reset for a second run. The steps depend on each other. Slot words get
// their ids first, cells are then entered in the table, arrows and clues look up both, and the
// check for unclued words comes last.
class TXmlWriter {
public:
    TXmlWriter(TGrid& g, TGridXMLOptions& o, QString& e, QStringList* s, TXMLNodeTable& t)
        : grid(g)
        , opt(o)
        , err(e)
        , sol(s)
        , table(t)
    {
    }
    void Write(pugi::xml_node& parent);

private:
    void WriteMetadata(pugi::xml_node& root);
    void WriteGridLook(pugi::xml_node& gridNode);
    void WriteSlotWord(pugi::xml_node& kind, TSquare* sq, bool across);
    void WriteCell(pugi::xml_node& gridNode, TSquare* sq);
    void WritePasteImage(pugi::xml_node& gridNode, const TPasteImage& img);
    void WriteClueSquare(TClueSquare* q);
    void WriteKeywords(pugi::xml_node& kind);
    void WriteClueLists(pugi::xml_node& kind);
    void WriteClue(pugi::xml_node& container, TSquare* sq, bool across, const QString& number);
    void MarkUnclued();
    // Gives an empty node for a position off the grid and for a square whose cell was not written,
    // such as a plain void. Callers test the node before they append an arrow to it.
    pugi::xml_node CellOf(const QPoint& p) const
    {
        return grid.IsInGrid(p) ? table.Cells[size_t(grid.GetSq(p.x(), p.y())->GridIndex())] : pugi::xml_node();
    }
    // The id sits only on a word's first square, so the position is first moved back to that
    // start. An arrow that enters a word in its middle thus still finds the number. Zero means
    // that no word was numbered there.
    int WordNumberAt(const QPoint& p, bool across) const
    {
        const QPoint start = grid.GetWordStart(p, across);
        return grid.GetSq(start.x(), start.y())->WordId(across);
    }

    TGrid& grid;
    TGridXMLOptions& opt;
    QString& err;
    QStringList* sol;
    TXMLNodeTable& table;
    // The id for the next word element. It starts at 1 because 0 stands for "no word" in
    // WordNumberAt, in give and in the keyword list.
    int wordNumber = 1;
    // True when separators stand in for bars in a grid that has none. Write must set it before
    // WriteGridLook and WriteCell run, as both read it.
    bool barSep = false;
    // Indexed by word id. The first records words linked from a clue list or a pasted picture, the
    // second those linked from a clue square or a pasted picture. They cover slot words only, so
    // each access by id checks the size.
    std::vector<bool> cluedInList, linkedFromSq;
    // Text and word id of the straight keywords of a word search. An id of 0 means the list entry
    // gets no word attribute.
    std::vector<std::pair<QString, int>> keywordList;
};

void TXmlWriter::Write(pugi::xml_node& parent)
{
    // HasUnclued and the solution list are results handed back to the caller, so what an earlier
    // run left in them is cleared first.
    opt.HasUnclued = false;
    if (sol)
        sol->clear();
    pugi::xml_node root = parent.append_child("rectangular-puzzle");
    root.append_attribute("xmlns").set_value(kXMLPuzzleNamespace);
    XMLSetAttr(root, "alphabet", grid.Kind().AlphabetW);
    WriteMetadata(root);
    if (!grid.Texts().Instructions.isEmpty()) {
        pugi::xml_node ins = root.append_child("instructions");
        SetXMLNodeRichText(SetLineBreaks(grid.Texts().Instructions, QStringLiteral("\n")), ins);
    }
    // The order of the tests matters: a sudoku or word search is named as such whatever its
    // numbering method, and only the remaining grids are split into coded and crossword.
    const char* kindName = grid.IsSudoku()                            ? "sudoku"
        : grid.IsWordSearch()                                         ? "word-search"
        : grid.ClueSettings().Numbering == TNumberingMethod::ByLetter ? "coded"
                                                                      : "crossword";
    pugi::xml_node kind = root.append_child(kindName);
    if (grid.IsSudoku()) {
        int w = 0, h = 0;
        grid.GetSudokuBoxSize(w, h);
        XMLSetAttr(kind, "box-width", w);
        XMLSetAttr(kind, "box-height", h);
    }
    pugi::xml_node gridNode = kind.append_child("grid");
    XMLSetAttr(gridNode, "width", grid.xmax());
    XMLSetAttr(gridNode, "height", grid.ymax());
    // A grid with real bars keeps them and gets no separators, so the two cannot be mixed up in
    // the left-bar and top-bar attributes. The separators must be computed before WriteCell reads
    // them.
    barSep = !grid.HasBars() && opt.BarSeparators;
    if (barSep)
        grid.SetBarSeparators();
    WriteGridLook(gridNode);
    // A sudoku has no words, so its solution list holds this single string instead of one entry
    // per word.
    if (grid.IsSudoku() && sol)
        *sol << grid.GetJavaProgressString();

    if (!grid.IsSudoku() && !grid.IsWordSearch()) {
        for (bool across : {true, false})
            for (int i = 0; i < grid.xmaxymax(); ++i) {
                // Each id is cleared before a new one is given. A square that no longer starts a
                // word would otherwise keep its id from an earlier write, and MarkUnclued would
                // find the wrong word by it. The across pass runs first, so across words have the
                // lower ids.
                TSquare* sq = grid.Square(i);
                sq->SetWordId(across, 0);
                if (sq->IsLet() && sq->HasWordStart(across))
                    WriteSlotWord(kind, sq, across);
            }
    }
    // wordNumber is now one more than the last slot id: five words leave it at 6, which gives
    // indexes 0 to 5. Keywords are numbered later and fall outside these vectors on purpose.
    cluedInList.assign(size_t(wordNumber), false);
    linkedFromSq.assign(size_t(wordNumber), false);
    table.Cells.assign(size_t(grid.xmaxymax()), pugi::xml_node());

    for (int x = 1; x <= grid.xmax(); ++x)
        for (int y = 1; y <= grid.ymax(); ++y) {
            TSquare* sq = grid.GetSq(x, y);
            const TBlock k = sq->BlockType();
            if (k == TBlock::PictureVoid)
                continue;
            // A plain void, with neither bar nor colour, gets no cell element. Its table entry
            // stays empty, which CellOf and the loops below allow for.
            if (k == TBlock::Void && !sq->LeftBar() && !sq->TopBar()
                && (sq->BackColor() == clDefault || sq->BackColor() == clNone))
                continue;
            WriteCell(gridNode, sq);
        }
    // Pictures come after all the cells, because their arrows are appended to the cell of the word
    // they point at, and that cell must already be in the table.
    for (const auto& img : grid.PasteImages)
        WritePasteImage(gridNode, *img);
    for (int i = 0; i < grid.xmaxymax(); ++i) {
        TSquare* sq = grid.Square(i);
        if (sq->IsClueSquare()) {
            WriteClueSquare(static_cast<TClueSquare*>(sq));
        } else if (grid.Look().ArrowStyle.Custom && grid.Look().ArrowStyle.ContinuedWords) {
            pugi::xml_node cell = table.Cells[size_t(i)];
            if (!cell)
                continue;
            const char* from = nullptr;
            const char* to = nullptr;
            // The mark names the direction in which the word goes on, as in the bend loop of
            // WriteSlotWord. An across mark is thus the end of a down word that turns right: in
            // from the top, out to the right. If a square carries both marks, the across one wins.
            if (sq->GetLinkedDirec(true)) {
                from = "top";
                to = "right";
            } else if (sq->GetLinkedDirec(false)) {
                from = "left";
                to = "bottom";
            }
            if (from) {
                pugi::xml_node a = cell.append_child("arrow");
                a.append_attribute("from").set_value(from);
                a.append_attribute("to").set_value(to);
                XMLSetBoolAttr(a, "continue-word", true);
            }
        }
    }
    // Must follow the cell loop, since keywords may add circles to cells already written.
    WriteKeywords(kind);
    if (!grid.IsSudoku() && !grid.IsWordSearch() && grid.ClueSettings().Numbering != TNumberingMethod::ByLetter
        && grid.WrittenClues() > 0)
        WriteClueLists(kind);
    // Last, because it reads the flags set by the pictures, the clue squares and the clue lists.
    // It does not depend on WrittenClues, so in a grid without any clue the words still come out
    // marked.
    if (!grid.IsSudoku() && !grid.IsWordSearch() && grid.ClueSettings().Numbering != TNumberingMethod::ByLetter)
        MarkUnclued();
}

void TXmlWriter::WriteMetadata(pugi::xml_node& root)
{
    pugi::xml_node md = root.append_child("metadata");
    auto text = [&](const char* name, const QString& value) {
        pugi::xml_node n = md.append_child(name);
        XMLSetText(n, value);
    };
    // These four elements are appended even when their text is empty, unlike the custom entries
    // below.
    text("title", grid.Texts().TitleText);
    text("creator", grid.Texts().AuthorText);
    text("copyright", grid.Texts().CopyText);
    text("description", SetLineBreaks(grid.Texts().DescriptText, QStringLiteral("\n")));
    // Names already written above. Skipping them keeps a stored "title=..." line from adding a
    // second title element.
    static const QStringList kOwn = {QStringLiteral("title"), QStringLiteral("copyright"), QStringLiteral("creator"),
                                     QStringLiteral("description")};
    // Keys become element names: only whole names of their own, and only
    // names XML allows.
    auto entry = [&](const QString& line, bool skipEmpty) {
        // Only the first equals sign divides the line, so "source=a=b" gives the name "source" and
        // the value "a=b". A line without one, or with nothing before it, is dropped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return;
        const QString name = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (kOwn.contains(name) || !IsValidXMLName(name) || (skipEmpty && value.trimmed().isEmpty()))
            return;
        text(name.toUtf8().constData(), value);
    };
    for (const QString& line : grid.Texts().MetaData)
        entry(line, false);
    // Custom entries with a blank value are left out, while the MetaData lines above keep theirs.
    for (const QString& line : grid.Texts().CustomMetaData)
        entry(line, true);
}

void TXmlWriter::WriteGridLook(pugi::xml_node& gridNode)
{
    pugi::xml_node look = gridNode.append_child("grid-look");
    if (grid.Look().ItBlocks)
        XMLSetBoolAttr(look, "italian-style", true);
    if (barSep)
        XMLSetBoolAttr(look, "bars-in-collocations", true);
    if (grid.Look().ThickBorder)
        XMLSetBoolAttr(look, "thick-border", true);
    XMLSetAttr(look, "numbering-scheme", NumberingToXML(grid.ClueSettings().Numbering));
    // A CellSize of 0 means that the caller gave no size; the printed sizes are then left out
    // along with the pixel size.
    if (opt.CellSize != 0) {
        XMLSetAttr(look, "cell-size-in-pixels", opt.CellSize);
        // Whole pixels cannot hold the printed sizes (700 hundredths of a
        // millimetre are 26.46 pixels): they are written as they stand.
        XMLSetAttr(look, "puzzle-cell-size", grid.Look().PuzSize);
        XMLSetAttr(look, "solution-cell-size", grid.Look().SolSize);
    }
    // A stored 0 counts as not set for this colour and the next three, so no attribute is written.
    // The clue background further down has no such test and drops only clDefault and clNone.
    if (grid.Look().GridColor != 0)
        SetColorAttr(look, "grid-line-color", grid.Look().GridColor);
    if (grid.Look().DefBlockCol != 0)
        SetColorAttr(look, "block-color", grid.Look().DefBlockCol);
    if (grid.Look().Font.Color() != 0)
        SetColorAttr(look, "font-color", grid.Look().Font.Color());
    if (grid.Look().NumFontColor != 0)
        SetColorAttr(look, "number-color", grid.Look().NumFontColor);
    if (grid.HasClueSquares()) {
        SetColorAttr(look, "clue-background-color", grid.Look().FDefClueBackCol);
        XMLSetAttr(look, "clue-square-divider-width",
                   grid.Look().FullLengthClueDividers ? QStringLiteral("1") : QStringLiteral("0.7"));
    }
    // The labels travel as two comma-separated lists, one entry per column in top and one per row
    // in left, so a label's place in the list is its coordinate.
    if (grid.Look().NumberedSides) {
        QStringList top, left;
        for (int x = 1; x <= grid.xmax(); ++x)
            top << grid.SideNumber(true, x);
        for (int y = 1; y <= grid.ymax(); ++y)
            left << grid.SideNumber(false, y);
        pugi::xml_node ns = look.append_child("numbered-sides");
        XMLSetAttr(ns, "top", top.join(QLatin1Char(',')));
        XMLSetAttr(ns, "left", left.join(QLatin1Char(',')));
    }
    // The style stores whole hundredths and the file takes fractions: a stem of 45 is written as
    // 0.45. The element appears only for a custom style.
    if (grid.Look().ArrowStyle.Custom) {
        const TArrowStyle& a = grid.Look().ArrowStyle;
        pugi::xml_node an = look.append_child("arrows");
        XMLSetNumberAttr(an, "stem", a.StraightLen / 100.0);
        XMLSetNumberAttr(an, "head-width", a.HeadWidth / 100.0);
        XMLSetNumberAttr(an, "head-length", a.HeadLen / 100.0);
        XMLSetNumberAttr(an, "bend-start", a.BendStart / 100.0);
        XMLSetNumberAttr(an, "bend-end", a.BendEnd / 100.0);
        XMLSetNumberAttr(an, "bend-side-offset", a.BendSideOffset / 100.0);
    }
}

// Numbers one slot and writes its word element. The slot itself goes into the x and y attributes;
// the further parts of a linked or bent word follow as "cells" children in reading order.
void TXmlWriter::WriteSlotWord(pugi::xml_node& kind, TSquare* sq, bool across)
{
    const int n = wordNumber++;
    // The id is kept on the start square, which is how arrows, clue lists and MarkUnclued find the
    // word later on.
    sq->SetWordId(across, n);
    const QPoint p = sq->Pos();
    pugi::xml_node w = kind.append_child("word");
    XMLSetAttr(w, "id", n);
    const int len = grid.GetSlotLen(p, across);
    // Only the coordinate along the word is a range. An across slot of 5 squares from column 3 in
    // row 2 gives x "3-7" and y "2".
    XMLSetAttr(w, "x", across ? Range(p.x(), p.x() + len - 1) : QString::number(p.x()));
    XMLSetAttr(w, "y", across ? QString::number(p.y()) : Range(p.y(), p.y() + len - 1));
    const QString g = grid.GetRebusWordFrom(p, across, true);
    const QString a = grid.GetSolutionWord(p, across);
    // The word as the grid holds it and its solution form share one entry, divided by the
    // character U+0008. WriteKeywords builds its entries with the same divider.
    if (sol)
        *sol << g + QChar(0x0008) + a;
    // One blank square makes the word incomplete, and neither a solution nor the theme mark is
    // written. Otherwise the solution is left out if it is just the grid word in lower case:
    // "casa" for CASA is dropped, "Casa" is written. AllSolutions writes both.
    const bool complete = !g.contains(QChar(BlankLetter));
    if (opt.IncludeSolution && complete && (opt.AllSolutions || !(a.toUpper() == g && a == g.toLower())))
        XMLSetAttr(w, "solution", a);
    const TClue* clue = sq->Clue(across);
    if (opt.IncludeSolution && complete && clue && clue->IsTheme)
        XMLSetBoolAttr(w, "is-theme", true);
    auto part = [&](const QPoint& start, bool dir, int length) {
        pugi::xml_node c = w.append_child("cells");
        XMLSetAttr(c, "x", dir ? Range(start.x(), start.x() + length - 1) : QString::number(start.x()));
        XMLSetAttr(c, "y", dir ? QString::number(start.y()) : Range(start.y(), start.y() + length - 1));
    };
    if (clue && clue->Links) {
        QPoint next = clue->Links->NextPos;
        bool dir = clue->Links->NextDirec;
        // Links could form a circle, so the steps are limited. A square starts at most one slot in
        // each direction, hence twice the number of squares is enough for any proper chain: 200
        // for a 10 × 10 grid. A next position with x = 0 ends the chain.
        int guard = grid.xmaxymax() * 2;
        while (next.x() != 0 && grid.IsInGrid(next) && guard-- > 0) {
            part(next, dir, grid.GetSlotLen(next, dir));
            const TClue* nc = grid.GetSq(next.x(), next.y())->Clue(dir);
            if (!nc || !nc->Links)
                break;
            const QPoint nn = nc->Links->NextPos;
            dir = nc->Links->NextDirec;
            next = nn;
        }
    } else {
        // Bends: the word turns where its last square carries the mark of
        // the other direction.
        bool dir = across;
        // The walk goes from corner to corner: the end of one part is the square where the next
        // may begin. The guard stops a word whose bends lead back into themselves.
        QPoint corner = grid.GetWordEnd(p, dir);
        int guard = grid.xmaxymax();
        while (grid.GetSq(corner.x(), corner.y())->GetLinkedDirec(!dir) && guard-- > 0) {
            dir = !dir;
            const QPoint start = TGrid::NextSquarePos(corner, dir);
            if (!grid.IsInGrid(start))
                break;
            const QPoint end = grid.GetWordEnd(start, dir);
            // Measured from the corner, which already belongs to the previous part and is not
            // listed twice. With the corner at (5,2) and the end at (5,6) the length is 4 and the
            // part covers rows 3 to 6.
            const int length = dir ? end.x() - corner.x() : end.y() - corner.y();
            if (length <= 0)
                break;
            part(start, dir, length);
            corner = end;
        }
    }
}

void TXmlWriter::WriteCell(pugi::xml_node& gridNode, TSquare* sq)
{
    pugi::xml_node c = gridNode.append_child("cell");
    // Entered in the table at once, so arrows, clues and keyword circles can find this cell later
    // by its grid index.
    table.Cells[size_t(sq->GridIndex())] = c;
    XMLSetAttr(c, "x", sq->X());
    XMLSetAttr(c, "y", sq->Y());
    if (sq->LeftBar() || (barSep && sq->LeftBarSep()))
        XMLSetBoolAttr(c, "left-bar", true);
    if (sq->TopBar() || (barSep && sq->TopBarSep()))
        XMLSetBoolAttr(c, "top-bar", true);
    // When false, the square's shape, bold, italic and colours are held back. The type, letter,
    // numbers and bars do not depend on it.
    const bool showFormat = !sq->NoPuzFormat();
    switch (sq->BlockType()) {
    case TBlock::Block: XMLSetAttr(c, "type", QStringLiteral("block")); break;
    case TBlock::Void: XMLSetAttr(c, "type", QStringLiteral("void")); break;
    case TBlock::ClueBlock: XMLSetAttr(c, "type", QStringLiteral("clue")); break;
    default: {
        // A blank square writes no solution. In a word search the letters are the puzzle itself
        // and are written in any case; elsewhere a letter needs IncludeSolution or must be visible
        // in the puzzle.
        const QString letter = sq->IsBlank() ? QString() : sq->LetterText();
        if (!letter.isEmpty() && (grid.IsWordSearch() || opt.IncludeSolution || sq->PuzVisible()))
            XMLSetAttr(c, "solution", letter);
        if (sq->PuzVisible() && !grid.IsWordSearch())
            XMLSetBoolAttr(c, "hint", true);
        if (!sq->TopLeftNumber().isEmpty())
            XMLSetAttr(c, "number", sq->TopLeftNumber());
        if (!sq->TopRightNumber().isEmpty())
            XMLSetAttr(c, "top-right-number", sq->TopRightNumber());
        if (sq->BackgroundShape() == TBackgroundShape::shpCircle && showFormat) {
            XMLSetAttr(c, "background-shape", QStringLiteral("circle"));
            SetColorAttr(c, "background-shape-color", sq->CircleCol());
        }
        if (sq->DontNumberBits() != 0)
            XMLSetAttr(c, "noclue", sq->DontNumberBits());
        if (sq->Bold() && showFormat)
            XMLSetBoolAttr(c, "bold", true);
        if (sq->Italic() && showFormat)
            XMLSetBoolAttr(c, "italic", true);
        break;
    }
    }
    if ((sq->IsLet() || sq->IsClueSquare()) && showFormat && sq->CustomDraw())
        SetColorAttr(c, "foreground-color", sq->ForeColor());
    if (const TGridImage* img = sq->BackgroundImage()) {
        // A rebus picture is written along with the solution even if the square's format is held
        // back. The background colour hangs on there being no picture at all, so a picture held
        // back here does not bring the colour in its place.
        if ((sq->Rebus() && opt.IncludeSolution) || showFormat)
            WritePicture(grid, c, *img, 1, 1, QString(), sq->Rebus(), opt);
    } else if (showFormat) {
        if (sq->IsBlock())
            SetColorAttr(c, "background-color", sq->BlockColor());
        else
            SetColorAttr(c, "background-color", sq->BackColor());
    }
}

// Writes a pasted picture as one cell that spans ranges, such as x "2-4" for a width of 3 from
// column 2. This cell does not enter the table, which holds the cells of single squares only.
void TXmlWriter::WritePasteImage(pugi::xml_node& gridNode, const TPasteImage& img)
{
    pugi::xml_node c = gridNode.append_child("cell");
    XMLSetAttr(c, "x", Range(img.ImageX, img.ImageX + img.ImageW - 1));
    XMLSetAttr(c, "y", Range(img.ImageY, img.ImageY + img.ImageH - 1));
    const bool hasArrow = img.Arrow != TDirecClue::NoDirec;
    XMLSetAttr(c, "type", hasArrow ? QStringLiteral("clue") : QStringLiteral("block"));
    WritePicture(grid, c, img, img.ImageW, img.ImageH, img.URL, false, opt);
    if (!hasArrow)
        return;
    std::optional<TSlotTarget> t;
    QString from, to;
    if (img.Arrow == TDirecClue::DiagArrows) {
        t = grid.DiagArrowSlotStart(img.ArrowPos, img.DiagArrow);
        DiagArrowToXML(img.DiagArrow, from, to);
    } else {
        t = grid.ArrowSlotStart(img.ArrowPos, img.Arrow);
        ArrowToXML(img.Arrow, from, to);
    }
    // An arrow that reaches no slot still leaves the cell with type "clue", but without a clue
    // child and without an arrow.
    if (!t)
        return;
    const int word = WordNumberAt(t->Pos, t->Across);
    if (word > 0) {
        pugi::xml_node clue = c.append_child("clue");
        XMLSetAttr(clue, "word", word);
        // Both flags are set because MarkUnclued reads just one of them, depending on whether the
        // grid has clue squares. The picture counts as the word's clue either way.
        if (size_t(word) < cluedInList.size()) {
            cluedInList[size_t(word)] = true;
            linkedFromSq[size_t(word)] = true;
        }
    }
    pugi::xml_node target = CellOf(t->Pos);
    if (target && !from.isEmpty()) {
        pugi::xml_node a = target.append_child("arrow");
        XMLSetAttr(a, "from", from);
        XMLSetAttr(a, "to", to);
    }
}

// Writes the clues of one square first without a word, then goes through its arrows and gives each
// its clue by position in the square. What is left over on either side is reported through err,
// and the square is selected.
void TXmlWriter::WriteClueSquare(TClueSquare* q)
{
    pugi::xml_node cell = table.Cells[size_t(q->GridIndex())];
    if (!cell)
        return;
    const QStringList texts = q->SeparateClues(opt.LineBreakClueSquares);
    const int n = int(texts.size());
    // Any number of clues: the element list grows with the square.
    std::vector<pugi::xml_node> clues;
    for (const QString& t : texts) {
        pugi::xml_node c = cell.append_child("clue");
        // A line break inside a clue is written as the two characters backslash and n, not as a
        // real line feed.
        XMLSetText(c, QString(t).replace(QLatin1Char('\r'), QLatin1String("\\n")));
        clues.push_back(c);
    }
    if (n > 0) {
        // With half lines the percentage is added as a fraction: 5 lines and a HalfLinePercent of
        // 50 give 5.5.
        if (q->HalfLines())
            XMLSetNumberAttr(cell, "clue-font-lines", q->MaxLines() + grid.Look().HalfLinePercent / 100.0);
        else
            XMLSetAttr(cell, "clue-font-lines", q->MaxLines());
    }
    // The arrows as drawn: stale ones are left out of the file.
    DirSet direcs;
    TDiagSet diag;
    grid.ValidArrows(*q, direcs, diag);
    const bool upDiag = diag.Has(TDiagClue::DiagUpRight) || diag.Has(TDiagClue::DiagUpLeft)
        || diag.Has(TDiagClue::DiagRightUp) || diag.Has(TDiagClue::DiagLeftUp);
    const bool downDiag = diag.Has(TDiagClue::DiagDownRight) || diag.Has(TDiagClue::DiagDownLeft)
        || diag.Has(TDiagClue::DiagRightDown) || diag.Has(TDiagClue::DiagLeftdown);
    // A diagonal arrow at the top takes clue 1 and one at the bottom takes clue n, so the straight
    // arrows there move one clue inwards. With three clues and diagonals at both ends, first and
    // last are both 2. The result can leave the range 1 to n, which give allows for.
    const int first = upDiag ? 2 : 1;
    const int last = downDiag ? n - 1 : n;
    const bool row1 = q->Y() == 1, lastRow = q->Y() == grid.ymax();
    const bool col1 = q->X() == 1, lastCol = q->X() == grid.xmax();
    // Finds the clue beside a side arrow that starts at height f. Clues held by arrows at the top
    // and bottom are cut off first, with lo and hi counted from 0 and the result from 1. With
    // three clues, lines at 0.3 and 0.7, no other arrows and f = 0.5, the first line beyond f is
    // the second, so clue 2 is returned.
    auto raiseClue = [&](float f) {
        const std::vector<double> p = q->GetLinePositions(true);
        int lo = (direcs.Has(TDirecClue::ULeft) || direcs.Has(TDirecClue::UClue) || direcs.Has(TDirecClue::URight))
                && !row1
            ? 1
            : 0;
        if (upDiag && !row1)
            ++lo;
        int hi = (direcs.Has(TDirecClue::DLeft) || direcs.Has(TDirecClue::DClue) || direcs.Has(TDirecClue::DRight))
                && !lastRow
            ? n - 2
            : n - 1;
        if (downDiag && !lastRow)
            --hi;
        // No clue is left between the ends: one clue and a straight arrow at the top give lo = 1
        // and hi = 0. The result 2 lies beyond the last clue, so give links no text to this arrow
        // but still counts it.
        if (hi < lo)
            return lo + 1;
        for (int j = lo; j < hi; ++j)
            if (size_t(j) < p.size() && p[size_t(j)] > f)
                return j + 1;
        return hi + 1;
    };
    int linked = 0;
    // Links a clue to a word. A second arrow on the same clue replaces the earlier word. With an
    // index out of range no clue changes, yet the word counts as linked and the arrow is counted,
    // which is how linked can exceed n. Word 0 and a square without clues are ignored.
    auto give = [&](int clueIndex, int word) {
        if (word == 0 || n == 0)
            return;
        if (clueIndex >= 1 && clueIndex <= n) {
            pugi::xml_node c = clues[size_t(clueIndex - 1)];
            c.remove_attribute("word");
            XMLSetAttr(c, "word", word);
        }
        if (size_t(word) < linkedFromSq.size())
            linkedFromSq[size_t(word)] = true;
        ++linked;
    };
    // The loop relies on the straight directions being consecutive in the enum from ULeft to
    // LDown. Their order also matters when two arrows share a clue, since the later one keeps it.
    for (int ai = int(TDirecClue::ULeft); ai <= int(TDirecClue::LDown); ++ai) {
        const auto a = TDirecClue(ai);
        if (!direcs.Has(a))
            continue;
        const std::optional<TSlotTarget> t = grid.ArrowSlotStart(q->Pos(), a);
        if (!t)
            continue;
        const int word = WordNumberAt(t->Pos, t->Across);
        switch (a) {
        case TDirecClue::ULeft:
        case TDirecClue::UClue:
        case TDirecClue::URight:
            // An arrow at the top of a square in row 1 gets no clue. The same holds for the other
            // three edges of the grid in the cases below, and raiseClue leaves out such arrows
            // too.
            if (!row1)
                give(first, word);
            break;
        case TDirecClue::DLeft:
        case TDirecClue::DClue:
        case TDirecClue::DRight:
            if (!lastRow)
                give(last, word);
            break;
        case TDirecClue::RUp:
            if (!lastCol)
                give(last, word);
            break;
        case TDirecClue::RDown:
            if (!lastCol)
                give(first, word);
            break;
        case TDirecClue::RClue:
            if (!lastCol)
                give(raiseClue(q->RightRaiseFraction()), word);
            break;
        case TDirecClue::LUp:
            if (!col1)
                give(last, word);
            break;
        case TDirecClue::LDown:
            if (!col1)
                give(first, word);
            break;
        case TDirecClue::LClue:
            if (!col1)
                give(raiseClue(q->LeftRaiseFraction()), word);
            break;
        default: break;
        }
        pugi::xml_node target = CellOf(t->Pos);
        // Hidden arrows stay out of the file, but the word has already been linked to its clue
        // above, so hiding them loses no connection.
        if (target && !grid.Look().ArrowStyle.Hidden) {
            QString from, to;
            ArrowToXML(a, from, to);
            pugi::xml_node an = target.append_child("arrow");
            XMLSetAttr(an, "from", from);
            XMLSetAttr(an, "to", to);
            // The start height is written only if it is more than 0.01 away from the middle: 0.505
            // is left out, 0.6 is written.
            if (a == TDirecClue::LClue && std::abs(q->LeftRaiseFraction() - 0.5) > 0.01)
                XMLSetNumberAttr(an, "from-fraction", double(q->LeftRaiseFraction()));
            if (a == TDirecClue::RClue && std::abs(q->RightRaiseFraction() - 0.5) > 0.01)
                XMLSetNumberAttr(an, "from-fraction", double(q->RightRaiseFraction()));
        }
    }
    for (int di = 0; di <= int(TDiagClue::DiagReserved); ++di) {
        const auto d = TDiagClue(di);
        if (!diag.Has(d))
            continue;
        const std::optional<TSlotTarget> t = grid.DiagArrowSlotStart(q->Pos(), d);
        if (!t)
            continue;
        const int word = WordNumberAt(t->Pos, t->Across);
        // This depends on the order of the enum: values 0 to 3 take the first clue and 4 to 7 the
        // last, the two places that first and last kept free. Any higher value gets no clue.
        if (di <= 3 && !row1)
            give(1, word);
        else if (di >= 4 && di <= 7 && !lastRow)
            give(n, word);
        pugi::xml_node target = CellOf(t->Pos);
        if (target && !grid.Look().ArrowStyle.Hidden) {
            QString from, to;
            DiagArrowToXML(d, from, to);
            if (from.isEmpty())
                continue;
            pugi::xml_node an = target.append_child("arrow");
            XMLSetAttr(an, "from", from);
            XMLSetAttr(an, "to", to);
        }
    }
    bool unlinked = false;
    // An arrow may have replaced the word of a clue but never removes it for good, so a clue
    // without the attribute at this point was reached by no arrow that leads to a numbered word.
    for (const pugi::xml_node& c : clues)
        if (!c.attribute("word"))
            unlinked = true;
    if (unlinked) {
        q->SetSelected(true);
        grid.Input().SomeSel = true;
        if (err.isEmpty() || err.contains(kMoreArrowsThanClues))
            err = kClueSqNotLinked;
    }
    // Counts arrows that lead to a numbered word, not distinct clues: three such arrows on two
    // clues are too many. If the check above has just set err, its message stays.
    if (linked > n) {
        q->SetSelected(true);
        grid.Input().SomeSel = true;
        if (err.isEmpty())
            err = kMoreArrowsThanClues;
    }
}

// Writes the keywords as word elements, with ids that continue after the slot words, and for a
// word search also the sorted list of words to find.
void TXmlWriter::WriteKeywords(pugi::xml_node& kind)
{
    const bool ws = grid.IsWordSearch();
    // The coordinates of a word show where it lies. A word search without its solution therefore
    // writes no word elements, only the list texts from the branch at the end.
    if (opt.IncludeSolution || !ws) {
        for (auto& kp : grid.KeyWords) {
            TKeyWord& k = *kp;
            const int n = wordNumber++;
            pugi::xml_node w = kind.append_child("word");
            XMLSetAttr(w, "id", n);
            // A bent word cannot be given by two ranges, so it lists its points one by one. It
            // enters neither the keyword list nor the solution list.
            if (!k.IsBent()) {
                // Start and end keep the order of reading, so a word that runs from column 7 back
                // to column 3 gives the falling range "7-3".
                XMLSetAttr(w, "x", Range(k.StartP.x(), k.EndP.x()));
                XMLSetAttr(w, "y", Range(k.StartP.y(), k.EndP.y()));
                if (ws) {
                    keywordList.push_back({grid.KeyWordString(k, false), n});
                    if (sol)
                        *sol << grid.KeyWordString(k, true) + QChar(0x0008) + grid.KeyWordString(k, false);
                }
            } else {
                // The smaller of the two counts keeps the index inside the fixed Points array.
                for (int i = 0; i < std::min(k.Npoints, TKeyWord::MaxPoints); ++i) {
                    pugi::xml_node c = w.append_child("cells");
                    XMLSetAttr(c, "x", k.Points[size_t(i)].x());
                    XMLSetAttr(c, "y", k.Points[size_t(i)].y());
                }
            }
            if (!ws) {
                XMLSetBoolAttr(w, "keyword", true);
                if (grid.WordSearch().KeyWordsInPuz)
                    for (int i = 0; i < grid.xmaxymax(); ++i) {
                        TSquare* sq = grid.Square(i);
                        // Only cells that have no shape yet get the circle. A shape from WriteCell
                        // is kept, and a square shared by two keywords gets the attribute once.
                        pugi::xml_node cell = table.Cells[size_t(i)];
                        if (cell && k.HasSquareInRect(sq->Pos()) && !cell.attribute("background-shape"))
                            cell.append_attribute("background-shape").set_value("circle");
                    }
            }
            if (opt.IncludeSolution)
                XMLSetAttr(w, "solution", grid.KeyWordString(k, false));
        }
    } else {
        for (auto& kp : grid.KeyWords)
            if (!kp->IsBent()) {
                keywordList.push_back({grid.KeyWordString(*kp, false), 0});
                if (sol)
                    *sol << grid.KeyWordString(*kp, true) + QChar(0x0008) + grid.KeyWordString(*kp, false);
            }
    }
    // Only word searches fill the list, so the other grids leave here without an extra "clues"
    // element.
    if (keywordList.empty())
        return;
    // Ids were given in the order of grid.KeyWords, but the list is alphabetical without regard to
    // case. Each id is paired with its text and survives the sorting; equal texts keep their
    // order.
    std::stable_sort(keywordList.begin(), keywordList.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    pugi::xml_node clues = kind.append_child("clues");
    for (const auto& [text, n] : keywordList) {
        pugi::xml_node c = clues.append_child("clue");
        if (n != 0)
            XMLSetAttr(c, "word", n);
        XMLSetText(c, text);
    }
}

// Writes one entry of a clue list and, where allowed, links it to its word. A slot without a clue
// object adds nothing. The number is passed in because each kind of list makes its own.
void TXmlWriter::WriteClue(pugi::xml_node& container, TSquare* sq, bool across, const QString& number)
{
    const TClue* clue = sq->Clue(across);
    if (!clue)
        return;
    const TCluePropRec& cp = grid.ClueSettings().ClueProps;
    const bool hide = cp.NumAlign == TClueNumAlign::numAlignHide;
    // In a random or alphabetical list the link to a word would tell the solver where the answer
    // goes, so it needs IncludeSolution there. Normal and by-position lists show the place anyway.
    const bool writeWord = opt.IncludeSolution
        || ((cp.ClueNumbering == TClueNumbering::ClNormal || cp.ClueNumbering == TClueNumbering::ClByPosition)
            && !grid.IsWordSearch());
    pugi::xml_node c = container.append_child("clue");
    auto markWord = [&](int w) {
        if (w <= 0)
            return;
        XMLSetAttr(c, "word", w);
        if (size_t(w) < cluedInList.size())
            cluedInList[size_t(w)] = true;
    };
    if (clue->Links && clue->Links->PreviousPos.x() != 0 && !clue->Links->LinkText.isEmpty()) {
        // A continuation of a linked answer: its link text, and the word of
        // the chain's first slot.
        XMLSetText(c, clue->Links->LinkText);
        if (!hide)
            XMLSetAttr(c, "number", number);
        QPoint head;
        bool headDir = across;
        FindLinkChainStart(grid, *clue->Links, headDir, head);
        XMLSetAttr(c, "is-link", LinkChainIndex(grid, *clue->Links));
        if (writeWord)
            markWord(grid.GetSq(head.x(), head.y())->WordId(headDir));
        // A continuation ends here: format, citation, hint address and tags are not written for
        // it.
        return;
    }
    if (writeWord)
        markWord(sq->WordId(across));
    XMLSetAttr(c, "number", hide ? QString() : number);
    const bool digitsOnly = !clue->Format.isEmpty()
        && std::all_of(clue->Format.begin(), clue->Format.end(), [](QChar ch) { return ch.isDigit(); });
    // AlwaysFormats overrides the settings. Otherwise PrintFormat 0 writes no format, a
    // by-position list has none, and PrintFormat 2 leaves out formats of digits only: "5" is
    // dropped, "3,4" is written.
    if (!clue->Format.isEmpty()
        && (opt.AlwaysFormats || (cp.PrintFormat != 0 && cp.ClueNumbering != TClueNumbering::ClByPosition))
        && (opt.AlwaysFormats || cp.PrintFormat != 2 || !digitsOnly))
        XMLSetAttr(c, "format", clue->Format);
    // One field serves two uses. Plain text is a citation and goes out only with the solution,
    // while an address becomes a hint link, which depends on WithURLHints alone.
    const bool isLink = IsURLOrRelativePath(clue->Citation);
    if (!clue->Citation.isEmpty() && !isLink && opt.IncludeSolution && opt.IncludeCitations)
        XMLSetAttr(c, "citation", clue->Citation);
    if (!clue->Citation.isEmpty() && isLink && opt.WithURLHints)
        XMLSetAttr(c, "hint-url", clue->Citation);
    if (clue->PlainText)
        XMLSetText(c, clue->TextClue);
    else
        // The clue's RTF is 8-bit text; the shared head holds its font table.
        SetXMLNodeRichText(RTFToHTML(CharsetToString(clue->RTFClue, kCharsetAnsi), grid.ClueSettings().ClueStartRTF),
                           c);
    if (clue->HasTags() && opt.IncludeSolution)
        XMLSetAttr(c, "tags", clue->CommaTag());
}

void TXmlWriter::WriteClueLists(pugi::xml_node& kind)
{
    const TCluePropRec& cp = grid.ClueSettings().ClueProps;
    const bool hide = cp.NumAlign == TClueNumAlign::numAlignHide;
    auto container = [&](const char* ordering) {
        pugi::xml_node c = kind.append_child("clues");
        c.append_attribute("ordering").set_value(ordering);
        if (hide)
            XMLSetBoolAttr(c, "hide-numbers", true);
        return c;
    };
    switch (cp.ClueNumbering) {
    case TClueNumbering::ClNormal:
    case TClueNumbering::ClByPosition:
    case TClueNumbering::ClRandomByDirec:
        for (bool across : {true, false}) {
            const char* ordering = cp.ClueNumbering == TClueNumbering::ClByPosition ? "by-position"
                : cp.ClueNumbering == TClueNumbering::ClRandomByDirec               ? "random"
                                                                                    : "normal";
            // The container is added before it is known whether any clue follows. The listed
            // counter decides at the end of the pass whether it is taken out again.
            pugi::xml_node c = container(ordering);
            const QString title = across ? cp.AcrossText : cp.DownText;
            if (!title.isEmpty()) {
                pugi::xml_node t = c.append_child("title");
                pugi::xml_node inner = t;
                // Bold and italic nest, so with both set the title text sits in an i element
                // inside a b element.
                if (cp.HeadStyle & HeadBold)
                    inner = inner.append_child("b");
                if (cp.HeadStyle & HeadItalic)
                    inner = inner.append_child("i");
                XMLSetText(inner, title);
            }
            int listed = 0;
            if (cp.ClueNumbering == TClueNumbering::ClNormal) {
                int counter = 0;
                for (int y = 1; y <= grid.ymax(); ++y)
                    for (int x = 1; x <= grid.xmax(); ++x) {
                        TSquare* sq = grid.GetSq(x, y);
                        if (!sq->HasAClueStart())
                            continue;
                        // Counts every square that starts a clue in either direction, before
                        // asking about this one. Both passes thus agree on the numbers: a square
                        // that starts an across and a down clue has the same number in both lists.
                        ++counter;
                        if (sq->HasClueOrLinkText(across)) {
                            WriteClue(c, sq, across, sq->NumberString(across, QString::number(counter)));
                            ++listed;
                        }
                    }
            } else if (cp.ClueNumbering == TClueNumbering::ClRandomByDirec) {
                for (const auto& it : grid.GetUnnumberedClues(&across)) {
                    WriteClue(c, it.Sq, it.Across, it.Text);
                    ++listed;
                }
            } else {
                // Only the first clue of a row or column shows its number: two clues in row 3 get
                // "3" and an empty string. Lines count from 1, so -1 matches none. This needs
                // SqDirec to deliver the squares line by line.
                int previous = -1;
                for (int i = 0; i < grid.xmaxymax(); ++i) {
                    TSquare* sq = grid.SqDirec(i, across);
                    if (!sq->HasClueStartDirec(across))
                        continue;
                    const int line = across ? sq->Y() : sq->X();
                    WriteClue(c, sq, across, line == previous ? QString() : grid.SideNumber(!across, line));
                    previous = line;
                    ++listed;
                }
            }
            if (listed == 0)
                kind.remove_child(c);
        }
        break;
    case TClueNumbering::ClByLetter: {
        // One list for both directions, without titles; unlike the lists above, it is not removed
        // when no clue is found.
        pugi::xml_node c = container("alphabetical");
        for (const auto& it : grid.GetLetterClues(true, nullptr))
            WriteClue(c, it.Sq, it.Across, it.Text);
        break;
    }
    case TClueNumbering::ClNumberless: {
        pugi::xml_node c = container("random");
        for (const auto& it : grid.GetUnnumberedClues(nullptr))
            WriteClue(c, it.Sq, it.Across, it.Text);
        break;
    }
    }
}

// Selects the words that no clue points to and sets HasUnclued. Then it selects the clue squares
// that point into a word or hold clue lines but have no written clue.
void TXmlWriter::MarkUnclued()
{
    const bool clueSquares = grid.HasClueSquares();
    // If the grid has clue squares, only links from squares and pictures count, and a clue in a
    // list does not help. Without them, the list decides.
    const std::vector<bool>& clued = clueSquares ? linkedFromSq : cluedInList;
    for (int w = 1; w < int(clued.size()); ++w) {
        if (clued[size_t(w)])
            continue;
        // Keyword words carry no clue of their own.
        bool found = false;
        for (bool across : {true, false}) {
            for (int i = 0; i < grid.xmaxymax() && !found; ++i) {
                TSquare* sq = grid.Square(i);
                // The id leads back to the word's start square, and the search ends at the first
                // match. An id found on no square is passed over without a mark.
                if (sq->WordId(across) == w) {
                    opt.HasUnclued = true;
                    grid.SelectWordAt(sq->Pos(), across, true);
                    found = true;
                }
            }
            if (found)
                break;
        }
    }
    for (int i = 0; i < grid.xmaxymax(); ++i) {
        TSquare* sq = grid.Square(i);
        if (!sq->IsClueSquare())
            continue;
        const auto* cs = static_cast<const TClueSquare*>(sq);
        // A square pointing into a word, or holding the placeholder, owes
        // the solver a clue; an empty one without arrows is only a block.
        if (!cs->HasWrittenClue() && (cs->Direcs().Bits() != 0 || !cs->ClueLines().isEmpty())) {
            opt.HasUnclued = true;
            grid.Input().SomeSel = true;
            sq->SetSelected(true);
        }
    }
}

} // namespace

bool TGrid::IsXMLFile() const
{
    const QString name = FileState().FName;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A slash after the last dot means that the dot belongs to a folder: "/a.b/puzzle" has no
    // extension of its own.
    if (dot < 0 || name.indexOf(QLatin1Char('/'), dot) >= 0)
        return false;
    const QString ext = name.mid(dot).toUpper();
    return ext == QLatin1String(".XML") || ext == QLatin1String(".QLXX");
}

void TGrid::ClearXMLNodes()
{
    m_xmlNodes.reset();
}

// Writes the grid under node and hands back err, solList and options.HasUnclued. The table is
// reachable through m_xmlNodes only during the write. It is dropped on success and on an exception
// alike, because its handles point into the caller's document and would outlive it.
void TGrid::GetXML(pugi::xml_node& node, TGridXMLOptions& options, QString& err, QStringList* solList)
{
    auto table = std::make_shared<TXMLNodeTable>();
    m_xmlNodes = table;
    try {
        TXmlWriter(*this, options, err, solList, *table).Write(node);
    } catch (...) {
        ClearXMLNodes();
        throw;
    }
    ClearXMLNodes();
}

// Gets the pairs of clue and answer by writing the whole grid to a temporary document and reading
// that back, so the rules that match arrows to clues exist only in WriteClueSquare.
std::vector<TClueRow> TGrid::GetClueSquareClues()
{
    std::vector<TClueRow> rows;
    if (!HasClueSquares())
        return rows;
    TGridXMLOptions o;
    o.CellSize = 1;
    o.IncludeSolution = true;
    o.IncludeCitations = false;
    o.WithURLHints = true;
    o.BarSeparators = false;
    o.AlwaysFormats = true;
    // Together with IncludeSolution this gives each complete word a solution attribute, even where
    // it only repeats the grid word. An incomplete word has none, and its clue is paired with an
    // empty answer.
    o.AllSolutions = true;
    o.LineBreakClueSquares = false;
    // Pictures would only cost time here, as nothing below reads them.
    o.PictureOpt = 2;
    pugi::xml_document doc;
    pugi::xml_node top = doc.append_child("quorlex");
    QString err;
    // Reading the clues marks nothing the user sees.
    const TGridMarks marks = Marks();
    GetXML(top, o, err);
    RestoreMarks(marks);
    const pugi::xml_node puzzle = XMLChild(top, "rectangular-puzzle");
    pugi::xml_node kind;
    // Clue squares in a sudoku or word search find no matching element, and the result stays
    // empty.
    for (pugi::xml_node k = puzzle.first_child(); k; k = k.next_sibling())
        if (XMLNameIs(k, "crossword") || XMLNameIs(k, "coded"))
            kind = k;
    if (!kind)
        return rows;
    std::vector<QString> words;
    for (pugi::xml_node w = kind.first_child(); w; w = w.next_sibling())
        if (XMLNameIs(w, "word")) {
            int32_t id = 0;
            // The upper limit keeps a single id from growing the vector without bound. Ids that do
            // not occur leave empty strings in between.
            if (!ParseXMLInt(XMLAttrText(w, "id"), id) || id < 1 || id > 100000)
                continue;
            if (size_t(id) >= words.size())
                words.resize(size_t(id) + 1);
            words[size_t(id)] = XMLAttrText(w, "solution");
        }
    const pugi::xml_node gridNode = XMLChild(kind, "grid");
    for (pugi::xml_node cell = gridNode.first_child(); cell; cell = cell.next_sibling()) {
        if (!XMLNameIs(cell, "cell"))
            continue;
        for (pugi::xml_node c = cell.first_child(); c; c = c.next_sibling()) {
            if (!XMLNameIs(c, "clue"))
                continue;
            const QString text = XMLNodeText(c);
            int32_t w = 0;
            // Placeholders, clues without a word and links to an id that was not read give no row.
            // The bounds are checked here because the answer is looked up by this number.
            if (!TClueSquare::IsWrittenClue(text) || !ParseXMLInt(XMLAttrText(c, "word"), w) || w < 1
                || size_t(w) >= words.size())
                continue;
            rows.push_back({text, words[size_t(w)]});
        }
    }
    return rows;
}

} // namespace qlx
