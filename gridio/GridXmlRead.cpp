// Reading one "rectangular-puzzle" element into a grid of the document's
// size. Everything the document does not mention keeps the new grid's
// (its template's) value.

#include "grid/Grid.h"
#include "gridio/FileHeader.h"
#include "gridio/GridPictures.h"

#include "base/CodePages.h"
#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "base/WordFormats.h"
#include "richtext/RTFToHTML.h"
#include "richtext/RTFUtils.h"
#include "grid/History.h"
#include "gridio/XmlPuzzle.h"
#include "platform/MsgBox.h"

#include <QScopeGuard>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <cmath>

namespace qlx {

namespace {

const QString kOpenCaption = QStringLiteral("Abrir rompecabezas");

// Shows the message itself and then raises EAbort, so whoever catches that has nothing left to
// tell the user. Code after a call relies on it not returning: Read uses kind as a found node once
// the chain of puzzle types is behind it.
[[noreturn]] void Refuse(const QString& text)
{
    MsgBox(OpeningFileText(text), kOpenCaption, MB_OK | MB_ICONERROR);
    throw EAbort();
}

// The first child of n that is more than the white space a writer lays out
// between elements (documents are read with their white space kept); null
// when there is none.
pugi::xml_node FirstContentChild(const pugi::xml_node& n)
{
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        // A node that is not plain character data counts as content at once, so an element or a
        // CDATA section is returned without looking at its text.
        if (c.type() != pugi::node_pcdata)
            return c;
        for (const char* p = c.value(); *p; ++p)
            if (!std::strchr(" \t\r\n", *p))
                return c;
    }
    return {};
}

// One straight run of squares: Length squares from Start, to the right when Across, else
// downwards. XRange and YRange tell which attribute was written as a range, which matters for one
// square: x "3-3" with y "5" has an axis, x "3" with y "5" has none, though both have Length 1.
struct TPart {
    QPoint Start;
    bool Across = true;
    int Length = 1;
    bool XRange = false;
    bool YRange = false;
};

// Equal ends are written out too: 3 and 3 give "3-3", which PartOf reads back as a range of one
// square and so keeps the axis.
QString Range2(int a, int b)
{
    return QStringLiteral("%1-%2").arg(a).arg(b);
}

// A part given by x and y texts (ranges or single numbers).
bool PartOf(const pugi::xml_node& n, TPart& part)
{
    int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    const bool xr = XMLToRange(XMLAttrText(n, "x"), x1, x2);
    const bool yr = XMLToRange(XMLAttrText(n, "y"), y1, y2);
    part.Start = QPoint(x1, y1);
    part.XRange = xr;
    part.YRange = yr;
    // x "2-5" with y "3" gives an across part of 4 squares. x "4" with y "1-3" falls through to
    // the down case with 3 squares. Start and the range flags are already filled in when the
    // result is false, so callers must test it before they use the part.
    if (xr && y1 == y2 && x2 >= x1) {
        part.Across = true;
        part.Length = x2 - x1 + 1;
        return true;
    }
    // Several columns that did not pass as an across run are a block or a backward range, and
    // neither is a part of a word.
    if (x1 != x2)
        return false;
    part.Across = false;
    // A backward range is caught by its length: y "5-3" gives -1 and the part is refused. Two
    // single numbers give a down part of 1 square with both range flags false.
    part.Length = yr ? y2 - y1 + 1 : 1;
    return part.Length >= 1;
}

// Builds the RTF of an element from the inside out: the text and the children first, then the
// codes of the element around them. An i inside a b gives \b \i text\i0 \b0. Elements with other
// names add no codes but keep their content, and sub and sup share one closing code.
QString NodeRTF(const pugi::xml_node& n, int charset)
{
    QString s;
    if (n.type() != pugi::node_element)
        return s;
    // Character data nodes return empty from the test above, so text gets in here, through the
    // element that holds it. It is escaped for the code page of the clue font's charset.
    if (XMLIsTextElement(n))
        s = RTFEscapeText(XMLNodeText(n), CharsetCodePage(charset), false);
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        s += NodeRTF(c, charset);
    const char* name = XMLLocalName(n);
    if (!std::strcmp(name, "b"))
        return QStringLiteral("\\b ") + s + QStringLiteral("\\b0 ");
    if (!std::strcmp(name, "i"))
        return QStringLiteral("\\i ") + s + QStringLiteral("\\i0 ");
    if (!std::strcmp(name, "u"))
        return QStringLiteral("\\ul ") + s + QStringLiteral("\\ul0 ");
    if (!std::strcmp(name, "sub"))
        return QStringLiteral("\\sub ") + s + QStringLiteral("\\nosupersub ");
    if (!std::strcmp(name, "sup"))
        return QStringLiteral("\\super ") + s + QStringLiteral("\\nosupersub ");
    return s;
}

// Takes direct children only, in document order, and gives an empty list for a null node. The
// nodes are handles into the document, which has to outlive the list.
std::vector<pugi::xml_node> Children(const pugi::xml_node& n, const char* name)
{
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (XMLNameIs(c, name))
            out.push_back(c);
    return out;
}

// Reads one puzzle element into the grid it is given. Read runs the steps, and the other methods
// share its state: the word nodes, a flag per word telling whether a clue has claimed it, and the
// table from grid index to cell node, which lets later passes return to a cell's attributes once
// all squares exist. One object serves one call of Read.
class TXmlReader {
public:
    TXmlReader(TGrid& g, TXMLNodeTable& t)
        : grid(g)
        , table(t)
    {
    }
    void Read(const pugi::xml_node& root);

private:
    void ReadGridLook(const pugi::xml_node& look);
    void NormaliseWord(pugi::xml_node& word);
    void ReadCell(const pugi::xml_node& cell);
    void RestoreLetterCode();
    void ReadPicture(const pugi::xml_node& bp, TGridImage& image);
    void ReadClueSquare(TClueSquare* q, const pugi::xml_node& cell);
    void ReadArrows(TSquare* t, const pugi::xml_node& cell);
    void ReadKeywords(const pugi::xml_node& kind);
    void ReadClue(const pugi::xml_node& word, const pugi::xml_node& clue);
    void ReadLinkText(const pugi::xml_node& word, const pugi::xml_node& clue, int k);
    void ReadUncluedWord(const pugi::xml_node& word);
    // Splits a word into its first part and the nodes of the others. False means there is no
    // usable first part, and callers then leave the word alone.
    bool FirstPart(const pugi::xml_node& word, TPart& part, std::vector<pugi::xml_node>& rest) const;
    // Null outside the grid, so callers that follow a computed corner test the result and stop
    // there.
    TSquare* Sq(const QPoint& p) const { return grid.IsInGrid(p) ? grid.GetSq(p.x(), p.y()) : nullptr; }

    TGrid& grid;
    TXMLNodeTable& table;
    // Set for a sudoku, whose boxes come from MakeSudokuGrid, and by bars-in-collocations.
    // ReadCell then ignores left-bar and top-bar, so it has to be settled before the first cell is
    // read.
    bool noCellBars = false;
    std::vector<pugi::xml_node> words;
    // Runs parallel to words, with the same index. Words still false after the clue lists go to
    // ReadUncluedWord.
    std::vector<bool> used;
};

// The order of the steps matters: the puzzle type and alphabet come before the look, the look
// before the cells, all cells before numbers and arrows, and the numbering before the clues, which
// compare their numbers with the grid's own.
void TXmlReader::Read(const pugi::xml_node& root)
{
    QString alphabet = XMLAttrText(root, "alphabet");
    // Meta data: own names are compared whole.
    grid.Texts().MetaData.clear();
    grid.Texts().CustomMetaData.clear();
    const pugi::xml_node md = XMLChild(root, "metadata");
    grid.Texts().AuthorText = XMLNodeText(XMLChild(md, "creator")).trimmed();
    grid.Texts().TitleText = XMLNodeText(XMLChild(md, "title")).trimmed();
    grid.Texts().DescriptText
        = SetLineBreaks(XMLNodeText(XMLChild(md, "description")), QStringLiteral("\r\n")).trimmed();
    grid.Texts().CopyText = XMLNodeText(XMLChild(md, "copyright"));
    static const QStringList kKnown = {QStringLiteral("editor"), QStringLiteral("rights"), QStringLiteral("date"),
                                       QStringLiteral("publisher"), QStringLiteral("identifier")};
    static const QStringList kOwn = {QStringLiteral("title"), QStringLiteral("copyright"), QStringLiteral("creator"),
                                     QStringLiteral("description")};
    auto setEntry = [](QStringList& list, const QString& name, const QString& value) {
        const QString prefix = name + QLatin1Char('=');
        const qsizetype at = list.indexOf(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(prefix)));
        if (value.isEmpty()) {
            if (at >= 0)
                list.removeAt(at);
        } else if (at >= 0) {
            list[at] = prefix + value;
        } else {
            list << prefix + value;
        }
    };
    for (pugi::xml_node c = md.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const QString name = QString::fromUtf8(XMLLocalName(c));
        // The names in kKnown go to MetaData as written and the four in kOwn already have a field
        // of their own, so they enter neither list. Other names go to CustomMetaData with their
        // values trimmed.
        if (kKnown.contains(name))
            setEntry(grid.Texts().MetaData, name, XMLNodeText(c));
        else if (!kOwn.contains(name))
            setEntry(grid.Texts().CustomMetaData, name, XMLNodeText(c).trimmed());
    }
    if (const pugi::xml_node ins = XMLChild(root, "instructions"))
        grid.Texts().Instructions = SetLineBreaks(XMLNodeToTaggedText(ins).trimmed(), QStringLiteral("\r\n"));

    pugi::xml_node kind, gridNode;
    std::vector<pugi::xml_node> clueLists;
    // The first type found in this order decides, and the assignment inside each condition keeps
    // its node in kind, from which the grid, words and clues are taken below. Only a crossword
    // fills clueLists.
    if ((kind = XMLChild(root, "sudoku"))) {
        grid.SetSudoku();
        const int w = XMLAttrInt(kind, "box-width");
        const int h = XMLAttrInt(kind, "box-height");
        // Refused before MakeSudokuGrid and the product w * h below see the sizes. In a grid of 9
        // by 9, boxes of 3 by 3 pass, while a side of 0 or 10 ends the load.
        if (w < 1 || h < 1 || w > grid.xmax() || h > grid.ymax())
            Refuse(QStringLiteral("El tamaño de los bloques del sudoku (%1 × %2) no es válido.").arg(w).arg(h));
        if (alphabet.isEmpty()) {
            static const QString kSymbols = QStringLiteral("123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
            // A sudoku needs as many symbols as a box has squares: 3 by 3 gives 1 to 9, and 4 by 4
            // gives 1 to 9 and A to G. Larger boxes stop at the 35 symbols there are.
            alphabet = kSymbols.left(std::min<int>(w * h, int(kSymbols.size())));
        }
        grid.MakeSudokuGrid(w, h);
        noCellBars = true;
    } else if ((kind = XMLChild(root, "word-search"))) {
        grid.SetWordSearch();
    } else if ((kind = XMLChild(root, "coded"))) {
    } else if ((kind = XMLChild(root, "crossword"))) {
        clueLists = Children(kind, "clues");
    } else {
        Refuse(QStringLiteral("Tipo de rompecabezas no soportado o faltante"));
    }
    gridNode = XMLChild(kind, "grid");
    words = Children(kind, "word");
    if (alphabet.isEmpty())
        alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // Must be set before ReadGridLook, which recognises alphabetic side labels by the first letter
    // of the alphabet. RestoreLetterCode walks it later as well.
    grid.Kind().AlphabetW = alphabet;
    ReadGridLook(XMLChild(gridNode, "grid-look"));

    // Keywords are left as written because ReadKeywords takes each of their cells elements as one
    // point of a line, which regrouping into runs would destroy. All words of a word search are
    // keywords in that sense.
    if (!grid.IsWordSearch())
        for (pugi::xml_node& w : words)
            if (!XMLAttrBool(w, "keyword"))
                NormaliseWord(w);
    used.assign(words.size(), false);

    // One entry per square, found by GridIndex. A null node means the document gave that square no
    // cell, and the later passes skip it.
    table.Cells.assign(size_t(grid.xmaxymax()), pugi::xml_node());
    // Clears all squares before any cell is read, so a square the document leaves out does not
    // keep a letter the grid had.
    for (int x = 1; x <= grid.xmax(); ++x)
        for (int y = 1; y <= grid.ymax(); ++y) {
            TSquare* sq = grid.GetSq(x, y);
            sq->SetLetterText(QString());
            grid.RemoveSquare(sq);
        }
    QString solutions;
    const std::vector<pugi::xml_node> cells = Children(gridNode, "cell");
    for (const pugi::xml_node& c : cells)
        solutions += XMLAttrText(c, "solution");
    // One charset is chosen for the letters of all cells together, before the first is stored. A
    // negative result, when none fits, becomes charset 0.
    grid.Look().Font.SetCharset(uint8_t(std::max(0, FindEncodableCharset(solutions, 0))));
    for (const pugi::xml_node& c : cells)
        ReadCell(c);
    if (grid.IsCoded())
        RestoreLetterCode();
    // Has to run before the loop below, which decides by comparison with these numbers whether a
    // number in the file is the user's own.
    grid.GetNewNumbers();

    for (int x = 1; x <= grid.xmax(); ++x)
        for (int y = 1; y <= grid.ymax(); ++y) {
            TSquare* sq = grid.GetSq(x, y);
            const pugi::xml_node cell = table.Cells[size_t(sq->GridIndex())];
            if (!cell || !sq->IsLet())
                continue;
            const QString number = XMLAttrText(cell, "number");
            // A number equal to the one the grid worked out is not stored as custom. With 5 worked
            // out, "5" in the file changes nothing, while "5a" or a missing number becomes a
            // custom number. An empty one does not turn numbering on.
            if (number != sq->TopLeftNumber()) {
                sq->SetTopLeftNumber(number);
                sq->SetCustomNumber(true);
                if (!number.isEmpty())
                    grid.ClueSettings().Numbered = true;
            }
            sq->SetTopRightNumber(XMLAttrText(cell, "top-right-number"));
            // Arrows wait for this second pass because they change the neighbouring clue square or
            // picture, which may come later in the document than the cell that names it.
            ReadArrows(sq, cell);
        }

    // The list gets one font, at index 0, which is the one ReadClue selects with \f0 in the RTF it
    // builds.
    grid.ClueSettings().ClueFontList
        = QStringList{QStringLiteral("fnil ") + grid.ClueSettings().ClueFont.Name() + QLatin1Char(';')};
    grid.ClueFontListChange();
    QString clueText;
    const std::vector<pugi::xml_node> textLists = grid.IsWordSearch() ? Children(kind, "clues") : clueLists;
    for (const pugi::xml_node& l : textLists)
        for (const pugi::xml_node& c : Children(l, "clue"))
            if (XMLIsTextElement(c))
                clueText += XMLNodeText(c);
    // Has to come before ReadClue, which escapes and converts rich clues with this charset. It is
    // judged from the plain text clues alone.
    if (!textLists.empty())
        grid.ClueSettings().ClueFont.SetCharset(uint8_t(std::max(0, FindEncodableCharset(clueText, 0))));

    grid.KeyWords.clear();
    // The list is emptied above even when there are no words, so keywords the grid already had do
    // not stay.
    if (!words.empty())
        ReadKeywords(kind);

    if (!clueLists.empty() && !grid.IsWordSearch()) {
        // With two or more lists the first title is the across heading and the second the down
        // heading. With a single list neither is read.
        if (clueLists.size() >= 2) {
            for (int i = 0; i < 2; ++i) {
                const pugi::xml_node title = XMLChild(clueLists[size_t(i)], "title");
                if (!title)
                    continue;
                QString text;
                if (XMLIsTextElement(title)) {
                    text = XMLNodeText(title);
                } else {
                    if (i == 0)
                        grid.ClueSettings().ClueProps.HeadStyle = 0;
                    // Follows the first content child down to the innermost element and takes its
                    // text. A title holding b, then i, then the word sets both style flags. The
                    // style is shared by the two headings, so it is reset and collected for the
                    // first title alone; the second is walked just for its text.
                    pugi::xml_node n = title;
                    while (FirstContentChild(n).type() == pugi::node_element) {
                        n = FirstContentChild(n);
                        if (i == 0 && XMLNameIs(n, "b"))
                            grid.ClueSettings().ClueProps.HeadStyle |= HeadBold;
                        if (i == 0 && XMLNameIs(n, "i"))
                            grid.ClueSettings().ClueProps.HeadStyle |= HeadItalic;
                    }
                    text = XMLNodeText(n);
                }
                if (text.isEmpty())
                    continue; // a title without text keeps the template's
                (i == 0 ? grid.ClueSettings().ClueProps.AcrossText : grid.ClueSettings().ClueProps.DownText) = text;
            }
        }
        // The first word of each id, found without a scan per clue.
        QHash<QString, int> wordIndex;
        for (size_t i = 0; i < words.size(); ++i) {
            const QString id = XMLAttrText(words[i], "id");
            // Words without an id stay out of the index. A clue without a word attribute therefore
            // finds nothing, instead of the first word that has no id.
            if (!id.isEmpty() && !wordIndex.contains(id))
                wordIndex.insert(id, int(i));
        }
        for (const pugi::xml_node& list : clueLists) {
            // An attribute value that raises EConvertError is passed over here, so it costs the
            // setting and not the whole load.
            try {
                if (XMLAttrBool(list, "hide-numbers"))
                    grid.ClueSettings().ClueProps.NumAlign = TClueNumAlign::numAlignHide;
            } catch (const EConvertError&) {
            }
            // The numbering belongs to the grid, not to the list, so a later list with a
            // recognised ordering overrides an earlier one. A missing ordering means by-position
            // when the sides are numbered; otherwise the grid's value stays. It is set before the
            // clues because ReadClue looks for custom numbers under normal numbering only.
            const QString ordering = XMLAttrText(list, "ordering");
            if (ordering == QLatin1String("random"))
                grid.ClueSettings().ClueProps.ClueNumbering
                    = clueLists.size() == 1 ? TClueNumbering::ClNumberless : TClueNumbering::ClRandomByDirec;
            else if (ordering == QLatin1String("alphabetical"))
                grid.ClueSettings().ClueProps.ClueNumbering = TClueNumbering::ClByLetter;
            else if (ordering == QLatin1String("by-position") || (ordering.isEmpty() && grid.Look().NumberedSides))
                grid.ClueSettings().ClueProps.ClueNumbering = TClueNumbering::ClByPosition;
            auto wordFor = [&](const pugi::xml_node& clue) -> int {
                const auto it = wordIndex.find(XMLAttrText(clue, "word"));
                return it == wordIndex.end() ? -1 : it.value();
            };
            const std::vector<pugi::xml_node> clues = Children(list, "clue");
            // Two passes over the list: ReadClue creates the link records of a word, and
            // ReadLinkText then fills in their texts. In one pass, a link standing before its main
            // clue would find no record and lose its text.
            for (const pugi::xml_node& c : clues)
                if (XMLAttrInt(c, "is-link") <= 0) {
                    const int w = wordFor(c);
                    if (w < 0)
                        continue;
                    // Marked before reading, so a word whose clue turns out to have no slot is not
                    // tried again as an unclued word.
                    used[size_t(w)] = true;
                    ReadClue(words[size_t(w)], c);
                }
            for (const pugi::xml_node& c : clues) {
                const int k = XMLAttrInt(c, "is-link");
                if (k <= 0)
                    continue;
                const int w = wordFor(c);
                if (w < 0)
                    continue;
                used[size_t(w)] = true;
                ReadLinkText(words[size_t(w)], c, k);
            }
        }
    }
    // Words no clue has named still carry an answer and bends. The words of a coded puzzle or a
    // sudoku all come this way, apart from keywords, since no clue lists are read for those types.
    for (size_t i = 0; i < words.size(); ++i)
        if (!used[i] && !XMLAttrBool(words[i], "keyword") && !grid.IsWordSearch())
            ReadUncluedWord(words[i]);
}

void TXmlReader::ReadGridLook(const pugi::xml_node& look)
{
    if (!look)
        return;
    grid.Look().ItBlocks = XMLAttrBool(look, "italian-style");
    if (XMLAttrBool(look, "bars-in-collocations"))
        noCellBars = true;
    grid.Look().ThickBorder = XMLAttrBool(look, "thick-border");
    if (!grid.IsSudoku() && !grid.IsWordSearch()) {
        grid.ClueSettings().Numbering = XMLToNumbering(XMLAttrText(look, "numbering-scheme"));
        if (grid.ClueSettings().Numbering == TNumberingMethod::NoNumbers)
            grid.ClueSettings().Numbered = false;
    }
    grid.Look().GridColor = XMLToColor(XMLAttrText(look, "grid-line-color"), 0);
    grid.Look().DefBlockCol = XMLToColor(XMLAttrText(look, "block-color"), 0);
    grid.Look().FDefClueBackCol = XMLToColor(XMLAttrText(look, "clue-background-color"), clNone);
    grid.Look().Font.SetColor(XMLToColor(XMLAttrText(look, "font-color"), 0));
    grid.Look().NumFontColor = XMLToColor(XMLAttrText(look, "number-color"), 0);
    // The width is reduced to a yes or no: above 0.9 counts as full length. A missing attribute
    // leaves the grid's setting alone.
    if (XMLHasAttr(look, "clue-square-divider-width"))
        grid.Look().FullLengthClueDividers = XMLAttrNumber(look, "clue-square-divider-width") > 0.9;
    if (const pugi::xml_node ns = XMLChild(look, "numbered-sides")) {
        const QString top = XMLAttrText(ns, "top");
        // The top labels switch the feature on; left labels without top ones are ignored.
        if (!top.isEmpty()) {
            grid.Look().NumberedSides = true;
            const QString left = XMLAttrText(ns, "left");
            auto style = [&](const QString& labels, int count) {
                if (labels.startsWith(QLatin1Char('I')))
                    return count > 16 ? TSideNumbering::SnNormal : TSideNumbering::SnRoman;
                if (!labels.isEmpty() && !grid.Kind().AlphabetW.isEmpty() && labels[0] == grid.Kind().AlphabetW[0])
                    return TSideNumbering::SnAlphabet;
                return TSideNumbering::SnNormal;
            };
            grid.Look().ColumnNumbering = style(top, grid.xmax());
            grid.Look().RowNumbering = style(left, grid.ymax());
        }
    }
    if (const pugi::xml_node a = XMLChild(look, "arrows")) {
        TArrowStyle& s = grid.Look().ArrowStyle;
        s.Custom = true;
        auto set = [&](const char* name, int32_t& field) {
            if (XMLHasAttr(a, name)) {
                // The file holds fractions and the grid hundredths: 0.25 becomes 25. The range
                // test comes before the conversion, since a value that is not finite or does not
                // fit has no defined result as an integer. A missing attribute keeps the field.
                const double v = XMLAttrNumber(a, name) * 100;
                if (!std::isfinite(v) || std::abs(v) > 1e6)
                    throw EConvertError(
                        QStringLiteral("El atributo «%1» está fuera de rango.").arg(QLatin1String(name)));
                field = int32_t(std::lround(v));
            }
        };
        set("stem", s.StraightLen);
        set("bend-start", s.BendStart);
        set("bend-end", s.BendEnd);
        set("bend-side-offset", s.BendSideOffset);
        set("head-width", s.HeadWidth);
        set("head-length", s.HeadLen);
        if (s.LineWidth < 3)
            s.LineWidth = 2;
    }
    const int cs = XMLAttrInt(look, "cell-size-in-pixels");
    // Pixels at 96 to the inch become hundredths of a millimetre, 2540 to the inch: 32 pixels give
    // 846. The limit of 10000 keeps the product at 25,400,000, well inside an int. Zero or less
    // keeps the grid's size.
    if (cs > 0 && cs <= 10000)
        grid.Look().PuzSize = cs * 2540 / 96;
    // The printed sizes as they were, where the file has them.
    const int puz = XMLAttrInt(look, "puzzle-cell-size"), sol = XMLAttrInt(look, "solution-cell-size");
    // Already in hundredths of a millimetre, so it avoids the rounding of the pixel size and,
    // being read after it, wins. The limit is the converted pixel limit, 264583.
    if (puz > 0 && puz <= 10000 * 2540 / 96)
        grid.Look().PuzSize = puz;
    if (sol > 0 && sol <= 10000 * 2540 / 96)
        grid.Look().SolSize = sol;
}

// Handles two ways of writing a word. With an x of its own, the word element is the first part and
// all its cells elements follow; without one, the first cells element is the first part. Words
// that went through NormaliseWord have the second form.
bool TXmlReader::FirstPart(const pugi::xml_node& word, TPart& part, std::vector<pugi::xml_node>& rest) const
{
    std::vector<pugi::xml_node> cells = Children(word, "cells");
    // Too many parts end the whole load, unlike a part that cannot be read, which just makes the
    // caller skip the word.
    if (cells.size() > size_t(TXMLLimits::MaxCellsChildren))
        throw SimpleMessageException(QStringLiteral("Una palabra del archivo tiene demasiadas partes."));
    if (!XMLAttrText(word, "x").isEmpty()) {
        rest = cells;
        return PartOf(word, part);
    }
    if (cells.empty())
        return false;
    rest.assign(cells.begin() + 1, cells.end());
    return PartOf(cells.front(), part);
}

// Rewrites the word in the document as the longest straight runs of its squares. The row "1-3" at
// y 1 followed by single squares (3,2) and (3,3) becomes two cells elements: x "1-3" y "1", then x
// "3" y "2-3". A corner square stays with the first run. Nothing is changed until all parts have
// been read, so a word with an unreadable part stays as it was.
void TXmlReader::NormaliseWord(pugi::xml_node& word)
{
    TPart first;
    std::vector<pugi::xml_node> rest;
    if (!FirstPart(word, first, rest))
        return;
    std::vector<TPart> parts{first};
    for (const pugi::xml_node& c : rest) {
        TPart p;
        if (!PartOf(c, p))
            return;
        parts.push_back(p);
    }
    std::vector<QPoint> list;
    for (const TPart& p : parts) {
        // No part can be longer than the grid has squares. The test stands before the loop because
        // a huge range would otherwise fill the list with that many points.
        if (p.Length > grid.xmaxymax())
            return;
        for (int i = 0; i < p.Length; ++i)
            list.push_back(p.Across ? p.Start + QPoint(i, 0) : p.Start + QPoint(0, i));
    }
    while (pugi::xml_node c = XMLChild(word, "cells"))
        word.remove_child(c);
    word.remove_attribute("x");
    // An empty x sends FirstPart to the first cells element, and so makes the index of a part the
    // same for ReadLinkText and ReadClue.
    word.append_attribute("x").set_value("");
    size_t i = 0;
    while (i < list.size()) {
        // Grows the run to the right first, and tries downwards only when not even one step to the
        // right was possible. A square with neither neighbour next in the list becomes a run of
        // its own.
        size_t j = i;
        while (j + 1 < list.size() && list[j + 1] == list[j] + QPoint(1, 0))
            ++j;
        bool across = true;
        if (j == i) {
            while (j + 1 < list.size() && list[j + 1] == list[j] + QPoint(0, 1))
                ++j;
            across = false;
        }
        pugi::xml_node c = word.append_child("cells");
        const QPoint a = list[i], b = list[j];
        if (j > i) {
            XMLSetAttr(c, "x", across ? Range2(a.x(), b.x()) : QString::number(a.x()));
            XMLSetAttr(c, "y", across ? QString::number(a.y()) : Range2(a.y(), b.y()));
        } else if (list.size() == 1 && (first.XRange || first.YRange)) {
            // A one-letter word keeps the axis it was given on.
            XMLSetAttr(c, "x", first.XRange ? Range2(a.x(), a.x()) : QString::number(a.x()));
            XMLSetAttr(c, "y", first.XRange ? QString::number(a.y()) : Range2(a.y(), a.y()));
            grid.SetOneLetterWords(true);
        } else {
            // A lone square within a longer word is written with two plain numbers, so PartOf
            // gives it neither range flag and it claims no axis.
            XMLSetAttr(c, "x", a.x());
            XMLSetAttr(c, "y", a.y());
        }
        i = j + 1;
    }
}

void TXmlReader::ReadPicture(const pugi::xml_node& bp, TGridImage& image)
{
    const QString format = XMLAttrText(bp, "format").trimmed().toUpper();
    if (format == QLatin1String("SVG")) {
        pugi::xml_node svg;
        // The loop runs to the end, so the last element child is the one taken as the drawing.
        for (pugi::xml_node c = bp.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element)
                svg = c;
        if (!svg)
            return;
        image.SetFilePicture(TPictureKind::SVG, XMLNodeBytes(svg, pugi::format_raw));
        return;
    }
    const QString text = XMLNodeText(XMLChild(bp, "encoded-image")).trimmed();
    // Without picture data the image is left as the caller made it.
    if (text.isEmpty())
        return;
    Base64ToPicture(text, image, format, &grid.PictureBudget());
}

// A coded puzzle's code is in its cells: each letter square holds its letter
// and that letter's number. The code read back from them keeps the numbers
// the puzzle was made with (a new code would give one letter two numbers as
// soon as the user types); letters of the alphabet that no cell shows take
// the numbers left over, in alphabet order. A file whose cells carry no
// numbers keeps the code the puzzle has.
void TXmlReader::RestoreLetterCode()
{
    // Kept sorted by number, so code and inOrder below come out in number order. With the alphabet
    // ABC and cells giving C the number 1 and A the number 2, B takes 3; the code is then 1=C,
    // 2=A, 3=B and inOrder is CAB.
    QMap<int, QString> byNumber;
    QSet<QString> letters;
    // Goes row by row from the top left, which settles the pairing that counts as first when cells
    // disagree.
    for (int y = 1; y <= grid.ymax(); ++y)
        for (int x = 1; x <= grid.xmax(); ++x) {
            const TSquare* sq = grid.GetSq(x, y);
            const pugi::xml_node cell = table.Cells[size_t(sq->GridIndex())];
            int32_t n = 0;
            if (!cell || !sq->IsNonBlankLetter() || !ParseXMLInt(XMLAttrText(cell, "number"), n) || n < 1)
                continue;
            const QString letter = sq->LetterText();
            // The first pairing wins where the file gives two.
            if (byNumber.contains(n) || letters.contains(letter))
                continue;
            byNumber.insert(n, letter);
            letters.insert(letter);
        }
    if (byNumber.isEmpty())
        return;
    int next = 1;
    for (const QChar c : grid.Kind().AlphabetW) {
        if (letters.contains(QString(c)))
            continue;
        // Moves on past numbers taken by cells and fills gaps: with 1 and 3 taken, the first spare
        // letter gets 2 and the next one 4.
        while (byNumber.contains(next))
            ++next;
        byNumber.insert(next, QString(c));
        letters.insert(QString(c));
    }
    QStringList code;
    QString inOrder;
    for (auto it = byNumber.cbegin(); it != byNumber.cend(); ++it) {
        code << QString::number(it.key()) + QLatin1Char('=') + it.value();
        inOrder += it.value();
    }
    grid.Kind().WorkoutSolution = code;
    // Numbers in the order the letters first appear: the sequential code,
    // as the native file tells it.
    grid.Kind().SeqCode = inOrder == grid.GetSeqCodeWorkoutAlias();
}

void TXmlReader::ReadCell(const pugi::xml_node& cell)
{
    const QString xs = XMLAttrText(cell, "x"), ys = XMLAttrText(cell, "y");
    // A hyphen in either position means a range, which is accepted for a picture laid over several
    // squares. Without a picture format the cell is refused and the load ends.
    if ((xs + ys).contains(QLatin1Char('-'))) {
        const pugi::xml_node bp = XMLChild(cell, "background-picture");
        if (XMLAttrText(bp, "format").trimmed().isEmpty())
            Refuse(QStringLiteral("Quorlex no soporta cuadrados mayores a 1 celda"));
        auto img = std::make_unique<TPasteImage>();
        ReadPicture(bp, *img);
        img->URL = XMLAttrText(bp, "href");
        int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        XMLToRange(xs, x1, x2);
        XMLToRange(ys, y1, y2);
        // A picture must lie inside the grid; one outside is skipped.
        if (x1 < 1 || y1 < 1 || x2 < x1 || y2 < y1 || x2 > grid.xmax() || y2 > grid.ymax())
            return;
        img->ImageX = x1;
        img->ImageY = y1;
        img->ImageW = x2 - x1 + 1;
        img->ImageH = y2 - y1 + 1;
        img->Border = true;
        img->VisibleInSolution = false;
        // No direction means that no arrow has been given to this picture yet. ReadArrows looks
        // for exactly this value.
        img->Arrow = TDirecClue::NoDirec;
        for (int x = x1; x <= x2; ++x)
            for (int y = y1; y <= y2; ++y) {
                TSquare* sq = grid.GetSq(x, y);
                // Under pictures the letter text serves as a counter: character 0 for the first
                // picture on a square, and one more for each further picture that overlaps it.
                if (sq->BlockType() == TBlock::PictureVoid) {
                    sq->SetLetterText(QString(QChar(char16_t(sq->WideLetter().unicode() + 1))));
                } else {
                    sq->SetLetterText(QString(QChar(char16_t(0))));
                    sq->SetBlockType(TBlock::PictureVoid);
                }
            }
        grid.PasteImages.push_back(std::move(img));
        return;
    }
    int32_t x = 0, y = 0;
    // A position that is no number ends the load, with at most 20 characters of each value in the
    // message. A proper number outside the grid merely skips the cell.
    if (!ParseXMLInt(xs, x) || !ParseXMLInt(ys, y))
        throw EConvertError(QStringLiteral("La casilla (%1, %2) del archivo no tiene una posición válida.")
                                .arg(xs.left(20), ys.left(20)));
    // A cell outside the grid would address the shared edge square.
    if (!grid.IsInGrid(x, y))
        return;
    TSquare* sq = grid.GetSq(x, y);
    // The question mark holds the place of a letter until the solution attribute replaces it
    // below. Type 2 leaves the square as Read emptied it.
    switch (XMLToCellType(XMLAttrText(cell, "type"))) {
    case 1: grid.PutChar(QStringLiteral(" "), sq); break;
    case 2: break;
    case 3: sq = grid.MakeClueSquare(sq); break;
    default: grid.PutChar(QStringLiteral("?"), sq); break;
    }
    // Fetched again because a change of type can put another object in this place: a clue square
    // is of its own class, TClueSquare.
    sq = grid.GetSq(x, y);
    const pugi::xml_node bp = XMLChild(cell, "background-picture");
    if (bp && !XMLNodeText(XMLChild(bp, "encoded-image")).trimmed().isEmpty()) {
        TGridImage img;
        ReadPicture(bp, img);
        sq->SetBackgroundImage(&img);
        sq->SetRebus(XMLAttrBool(bp, "rebus"));
        if (sq->Rebus())
            sq->SetFormattedSol(true);
    }
    // From here on the number, arrow and letter code passes find this cell. If two cells name one
    // square, the later one stays.
    table.Cells[size_t(sq->GridIndex())] = cell;
    if (!noCellBars) {
        if (XMLAttrBool(cell, "left-bar"))
            grid.ChangeLeftBar(false, sq, nullptr);
        if (XMLAttrBool(cell, "top-bar"))
            grid.ChangeTopBar(false, sq, nullptr);
    }
    if (sq->IsLet()) {
        sq->SetLetterText(XMLAttrText(cell, "solution"));
        // The letters of a word search are the puzzle itself, so they show without a hint
        // attribute.
        sq->SetPuzVisible(grid.IsWordSearch() || XMLAttrBool(cell, "hint"));
        if (XMLAttrText(cell, "background-shape") == QLatin1String("circle"))
            sq->SetBackgroundShape(TBackgroundShape::shpCircle);
        sq->SetForeColor(XMLToColor(XMLAttrText(cell, "foreground-color"), clDefault));
        // The mask lets just the across and down bits through, whatever else the number holds.
        sq->SetDontNumberBits(XMLAttrInt(cell, "noclue") & (DontNumberAcross | DontNumberDown));
        sq->SetBold(XMLAttrBool(cell, "bold"));
        sq->SetItalic(XMLAttrBool(cell, "italic"));
    } else if (sq->IsClueSquare()) {
        ReadClueSquare(static_cast<TClueSquare*>(sq), cell);
    }
    if (sq->IsBlock()) {
        sq->SetBlockColor(XMLToColor(XMLAttrText(cell, "background-color"), clDefault));
    } else {
        sq->SetBackColor(XMLToColor(XMLAttrText(cell, "background-color"), clNone));
        // Without a colour of its own the shape takes the square's background colour. When the two
        // are equal the background is cleared, so a red square with a circle becomes a red circle
        // on no background. The back colour has to be set first for this.
        if (sq->BackgroundShape() != TBackgroundShape::shpNone) {
            sq->SetCircleCol(XMLToColor(XMLAttrText(cell, "background-shape-color"), sq->BackColor()));
            if (sq->CircleCol() == sq->BackColor())
                sq->SetBackColor(clNone);
        }
    }
}

void TXmlReader::ReadClueSquare(TClueSquare* q, const pugi::xml_node& cell)
{
    QString text;
    // Several clues in one square are joined with a line holding a dash: "One" and "Two" become
    // the lines One, - and Two.
    for (const pugi::xml_node& c : Children(cell, "clue"))
        if (XMLIsTextElement(c))
            text = text.isEmpty() ? XMLNodeText(c) : text.trimmed() + QStringLiteral("\r-\r") + XMLNodeText(c);
    text = text.trimmed().replace(QLatin1String("\\n"), QLatin1String("\r"));
    // Removes the separator left behind by an empty last clue: "One" followed by nothing is "One"
    // and a dash line, and ends as "One" after the chop and the second trim.
    if (text.endsWith(QLatin1Char('-')))
        text.chop(1);
    text = text.trimmed();
    q->SetClueLines(text.isEmpty() ? QStringList() : text.split(QLatin1Char('\r')));
    const double v = XMLAttrNumber(cell, "clue-font-lines");
    // The small addition absorbs rounding in the file: 3.995 counts as 4 lines, and 4.5 as 4 lines
    // and a half. Outside 1 to 100 the attribute is ignored, and a text of more than 5 lines then
    // gets as many lines as it has.
    const int whole = int(std::trunc(v + 0.01));
    if (whole >= 1 && whole <= 100) {
        q->SetMaxLines(whole);
        q->SetHalfLines(v - whole > 0.05);
    } else if (q->ClueLines().size() > 5) {
        q->SetMaxLines(int(q->ClueLines().size()));
    }
}

void TXmlReader::ReadArrows(TSquare* t, const pugi::xml_node& cell)
{
    for (const pugi::xml_node& a : Children(cell, "arrow")) {
        if (XMLAttrBool(a, "continue-word")) {
            grid.Look().ArrowStyle.ContinuedWords = true;
            continue;
        }
        const QString from = XMLAttrText(a, "from"), to = XMLAttrText(a, "to");
        // The arrow is listed at the square it points into, and its from side leads to the
        // neighbour it starts from. An offset of zero means the side was not recognised, and such
        // an arrow is skipped.
        const QPoint qp = t->Pos() + XMLSideToOffset(from);
        if (qp == t->Pos() || !grid.IsInGrid(qp))
            continue;
        TSquare* q = grid.GetSq(qp.x(), qp.y());
        if (q->IsClueSquare()) {
            auto* cs = static_cast<TClueSquare*>(q);
            const TDirecClue arrow = XMLToArrow(from, to);
            if (arrow != TDirecClue::NoDirec) {
                // The set is read, extended and written back, because one clue square can point to
                // several letter squares and arrows already read must stay.
                DirSet d = cs->Direcs();
                d.Include(arrow);
                cs->SetDirecs(d);
                double f = XMLAttrNumber(a, "from-fraction");
                if (f <= 0 || f > 1)
                    f = 0.5;
                if (arrow == TDirecClue::RClue)
                    cs->SetRightRaiseFraction(float(f));
                if (arrow == TDirecClue::LClue)
                    cs->SetLeftRaiseFraction(float(f));
            } else {
                const TDiagClue d = XMLToDiagArrow(from, to);
                if (d != TDiagClue::DiagReserved) {
                    DirSet ds = cs->Direcs();
                    // A diagonal is stored in two places: DiagArrows among the directions says
                    // that there is one, and DiagDirecs holds which.
                    ds.Include(TDirecClue::DiagArrows);
                    cs->SetDirecs(ds);
                    TDiagSet dd = cs->DiagDirecs();
                    dd.Include(d);
                    cs->SetDiagDirecs(dd);
                }
            }
        } else if (q->BlockType() == TBlock::PictureVoid) {
            // The arrow goes to the first picture that covers the square and has none yet, so
            // where two pictures overlap a second arrow goes to the second picture.
            for (auto& img : grid.PasteImages) {
                if (img->Arrow != TDirecClue::NoDirec || qp.x() < img->ImageX || qp.y() < img->ImageY
                    || qp.x() >= img->ImageX + img->ImageW || qp.y() >= img->ImageY + img->ImageH)
                    continue;
                img->ArrowPos = qp;
                img->Arrow = XMLToArrow(from, to);
                if (img->Arrow == TDirecClue::NoDirec) {
                    img->DiagArrow = XMLToDiagArrow(from, to);
                    img->Arrow = TDirecClue::DiagArrows;
                }
                break;
            }
        }
    }
}

void TXmlReader::ReadKeywords(const pugi::xml_node& kind)
{
    const bool ws = grid.IsWordSearch();
    // The display text of each keyword word (the last clue naming it wins).
    QHash<QString, QString> texts;
    if (ws)
        for (const pugi::xml_node& c : Children(XMLChild(kind, "clues"), "clue"))
            texts.insert(XMLAttrText(c, "word"), XMLNodeText(c));
    for (const pugi::xml_node& w : words) {
        if (!ws && !XMLAttrBool(w, "keyword"))
            continue;
        auto k = std::make_unique<TKeyWord>();
        k->KWord = XMLAttrText(w, "solution");
        const std::vector<pugi::xml_node> cells = Children(w, "cells");
        // Without cells the keyword is a straight line from the start to the end of its ranges: x
        // "2-5" with y "1-4" runs diagonally from (2,1) to (5,4). A clue that names its id
        // replaces the solution as its text. With cells, each element is one point of a bent line.
        if (cells.empty()) {
            const auto text = texts.find(XMLAttrText(w, "id"));
            if (text != texts.end())
                k->KWord = text.value();
            int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            XMLToRange(XMLAttrText(w, "x"), x1, x2);
            XMLToRange(XMLAttrText(w, "y"), y1, y2);
            if (!grid.IsInGrid(x1, y1) || !grid.IsInGrid(x2, y2))
                continue; // outside the grid: skipped
            k->StartP = QPoint(x1, y1);
            k->EndP = QPoint(x2, y2);
        } else {
            // A bent keyword holds at most its fixed number of points.
            k->Npoints = int(std::min(cells.size(), size_t(TKeyWord::MaxPoints)));
            // One point outside the grid drops the whole keyword. Points beyond the maximum were
            // cut off before and are not tested.
            bool inside = true;
            for (int i = 0; i < k->Npoints; ++i) {
                const pugi::xml_node& c = cells[size_t(i)];
                k->Points[size_t(i)] = QPoint(XMLAttrInt(c, "x"), XMLAttrInt(c, "y"));
                inside = inside && grid.IsInGrid(k->Points[size_t(i)]);
            }
            if (!inside)
                continue;
        }
        // The typed spelling holds while the grid's letters are the ones
        // it was typed over.
        if (!k->KWord.isEmpty())
            k->GridString = grid.KeyWordString(*k, true);
        grid.KeyWords.push_back(std::move(k));
    }
}

// A stored answer that the grid's letters and the word format give anyway
// is not kept, so a puzzle reads back as it was written.
void DropDefaultSolution(TGrid& grid, TClue* c, const QPoint& start, bool across)
{
    if (c->Solution.isEmpty())
        return;
    // Solution is emptied before the question is asked, so that GetSolutionWord answers without
    // it. The stored text returns only if it differs from that answer.
    const QString stored = c->Solution;
    c->Solution.clear();
    if (grid.GetSolutionWord(start, across) != stored)
        c->Solution = stored;
}

// Puts a clue into the slot where its word starts. The first part gives the slot, the clue text
// goes in as plain text or RTF, and the remaining parts become either a chain of linked slots or
// bends of the same slot.
void TXmlReader::ReadClue(const pugi::xml_node& word, const pugi::xml_node& clue)
{
    TPart first;
    std::vector<pugi::xml_node> rest;
    if (!FirstPart(word, first, rest) || !grid.IsInGrid(first.Start))
        return; // a word without a square in the grid has no slot for its clue
    TSquare* s = grid.GetSq(first.Start.x(), first.Start.y());
    const bool across = first.Across;
    TClue* c = s->GetMakeClue(across);
    if (!c)
        return;
    c->Solution = XMLAttrText(word, "solution");
    c->Format = XMLAttrText(clue, "format");
    c->GridString = grid.GetGridString(first.Start, across);
    c->Citation = XMLAttrText(clue, "citation");
    // The default format is the length, so 5 letters give "5". It is worked out again below when
    // links or bends make the answer longer.
    if (c->Format.isEmpty())
        c->Format = QString::number(c->GridString.size());
    // Judged once the whole answer (links and bends) is read.
    const auto dropDefault = qScopeGuard([&] { DropDefaultSolution(grid, c, first.Start, across); });
    if (XMLIsTextElement(clue)) {
        c->PlainText = true;
        c->TextClue = XMLNodeText(clue);
    } else {
        c->PlainText = false;
        const int cs = grid.ClueSettings().ClueFont.Charset();
        QString body;
        for (pugi::xml_node n = clue.first_child(); n; n = n.next_sibling())
            body += NodeRTF(n, cs);
        // RTF counts font sizes in half points, so a size of 10 is written as \fs20. At least 1
        // point is used.
        const int size = std::max(1, int(grid.ClueSettings().ClueFont.Size())) * 2;
        c->RTFClue
            = StringToCharset(QStringLiteral("{{\\colortbl ;\\red0\\green0\\blue0;}\\viewkind4\\uc1\\pard\\cf1\\f0\\fs")
                                  + QString::number(size) + QLatin1Char(' ') + body + QStringLiteral("\\par }\r\n"),
                              cs);
    }
    if (grid.ClueSettings().ClueProps.ClueNumbering == TClueNumbering::ClNormal) {
        const QString number = XMLAttrText(clue, "number");
        // Stored as custom only when it differs from the number the grid gives this square, so
        // clues with ordinary numbers follow a later renumbering.
        if (number != grid.ClueNumberStr(s->GridIndex()))
            c->CustomNumber = number;
    }
    c->SetCommaTag(XMLAttrText(clue, "tags"));
    c->IsTheme = XMLAttrBool(word, "is-theme");
    // A word of one part is complete here. The scope guard above still judges the stored answer on
    // this return and on those below.
    if (rest.empty())
        return;
    TPart p;
    if (!PartOf(rest.front(), p) || !grid.IsInGrid(p.Start))
        return;
    const QPoint last = p.Across ? p.Start + QPoint(p.Length - 1, 0) : p.Start + QPoint(0, p.Length - 1);
    // Tells the two cases apart by the second part: if the slot through its last square begins at
    // its own first square, it is a slot by itself. After a row ending at (3,1), the part (3,2) to
    // (3,3) belongs to a slot starting at (3,1), so it is a bend.
    if (grid.IsInGrid(last) && grid.GetWordStart(last, p.Across) == p.Start) {
        // Separate slots linked into one answer.
        c->Links = std::make_unique<TLink>();
        c->Links->NumberText = XMLAttrText(clue, "number");
        c->CustomNumber.clear();
        TLink* prev = c->Links.get();
        QPoint prevPos = first.Start;
        bool prevDir = across;
        for (const pugi::xml_node& part : rest) {
            TPart q;
            // A part that cannot be used ends the chain, and the links made so far remain valid.
            if (!PartOf(part, q) || !grid.IsInGrid(q.Start) || q.Start == prevPos)
                break;
            TSquare* qs = grid.GetSq(q.Start.x(), q.Start.y());
            TClue* qc = qs->GetMakeClue(q.Across);
            // Meeting the head clue again must stop the chain: a new TLink there would destroy the
            // one that begins it.
            if (!qc || qc == c)
                break;
            // The chain runs both ways: the new record points back to the previous slot and that
            // slot's record points forward to this one. The slots own the records, while prev
            // merely refers to the last one.
            qc->Links = std::make_unique<TLink>();
            qc->Links->PreviousPos = prevPos;
            qc->Links->PreviousDirec = prevDir;
            prev->NextPos = q.Start;
            prev->NextDirec = q.Across;
            prev = qc->Links.get();
            prevPos = q.Start;
            prevDir = q.Across;
        }
        if (XMLAttrText(clue, "format").isEmpty())
            c->Format = QString::number(grid.GetRebusWordFrom(first.Start, across, true).size());
    } else {
        // Bends of one slot.
        TPart prevPart = first;
        for (const pugi::xml_node& part : rest) {
            TPart q;
            if (!PartOf(part, q))
                break;
            const QPoint end = grid.GetWordEnd(prevPart.Start, prevPart.Across);
            // The last square of the previous part is the corner, and it gets a link in the other
            // direction so that the slot continues around it.
            TSquare* corner = Sq(end);
            if (!corner)
                break;
            if (!corner->GetLinkedDirec(!prevPart.Across))
                corner->SetLinkedDirec(!prevPart.Across, true);
            prevPart = q;
        }
        // Read again because the slot now runs on through its corners.
        c->GridString = grid.GetGridString(first.Start, across);
        if (XMLAttrText(clue, "format").isEmpty())
            c->Format = QString::number(c->GridString.size());
    }
}

// Parts after the first are counted from 1, so k = 1 means the second cells element. It relies on
// the link records ReadClue has made and returns without a change when one is missing or k is
// beyond the last part.
void TXmlReader::ReadLinkText(const pugi::xml_node& word, const pugi::xml_node& clue, int k)
{
    const std::vector<pugi::xml_node> cells = Children(word, "cells");
    if (cells.size() < 2)
        return;
    TPart p;
    if (!PartOf(cells[1], p) || !grid.IsInGrid(p.Start))
        return;
    // The same test as in ReadClue: parts that are bends of one slot have no link text.
    const QPoint last = p.Across ? p.Start + QPoint(p.Length - 1, 0) : p.Start + QPoint(0, p.Length - 1);
    if (!grid.IsInGrid(last) || grid.GetWordStart(last, p.Across) != p.Start)
        return;
    int counter = 1;
    for (size_t i = 1; i < cells.size(); ++i, ++counter) {
        TPart q;
        if (!PartOf(cells[i], q) || !grid.IsInGrid(q.Start))
            return;
        TClue* c = grid.GetSq(q.Start.x(), q.Start.y())->Clue(q.Across);
        if (!c || !c->Links)
            return;
        if (counter == k) {
            // Rich link text keeps its plain characters.
            c->Links->LinkText
                = XMLIsTextElement(clue) ? XMLNodeText(clue) : StripMarkupTags(XMLNodeToTaggedText(clue));
            return;
        }
    }
}

// Sets the bends of the word first and stores its answer afterwards, so that the grid string taken
// at the end covers the whole bent slot.
void TXmlReader::ReadUncluedWord(const pugi::xml_node& word)
{
    const std::vector<pugi::xml_node> cells = Children(word, "cells");
    for (size_t i = 1; i < cells.size(); ++i) {
        TPart a, b;
        if (!PartOf(cells[i - 1], a) || !PartOf(cells[i], b))
            break;
        // Goes on only when one part is a range in x and the other a range in y. A single square
        // given by two plain numbers has no axis and ends the search for bends.
        if (a.XRange == b.XRange || a.YRange == b.YRange)
            break;
        const QPoint end = a.Across ? a.Start + QPoint(a.Length - 1, 0) : a.Start + QPoint(0, a.Length - 1);
        TSquare* corner = Sq(end);
        if (!corner)
            break;
        // With x "1-3" y "1" followed by x "3" y "2-3", the first part ends at (3,1) and the next
        // starts one row lower, so (3,1) gets the downward link.
        if (a.Across && end.y() + 1 == b.Start.y()) {
            if (!corner->GetLinkedDirec(false))
                corner->SetLinkedDirec(false, true);
        } else if (!a.Across && end.x() + 1 == b.Start.x()) {
            if (!corner->GetLinkedDirec(true))
                corner->SetLinkedDirec(true, true);
        } else {
            break;
        }
    }
    TPart first;
    std::vector<pugi::xml_node> rest;
    // Exactly one range flag must be set, since it alone tells whether the slot is across or down.
    if (!FirstPart(word, first, rest) || !grid.IsInGrid(first.Start) || first.XRange == first.YRange)
        return;
    TClue* c = grid.GetSq(first.Start.x(), first.Start.y())->GetMakeClue(first.XRange);
    if (!c)
        return;
    const QString solution = XMLAttrText(word, "solution");
    c->Solution = solution;
    c->Format = GetWordFormat(solution);
    c->GridString = grid.GetGridString(first.Start, first.XRange);
    DropDefaultSolution(grid, c, first.Start, first.XRange);
    c->Tags.clear();
    c->IsTheme = XMLAttrBool(word, "is-theme");
}

} // namespace

void TGrid::LoadFromXML(const QString& xml)
{
    pugi::xml_document doc;
    ParseXMLDocument(xml.toUtf8(), doc);
    // The puzzle may lie deeper inside another document, but when the outermost element is itself
    // the puzzle, that one is taken.
    pugi::xml_node root = XMLFindElement(doc, "rectangular-puzzle");
    if (XMLNameIs(doc.document_element(), "rectangular-puzzle"))
        root = doc.document_element();
    if (!root)
        throw SimpleMessageException(QStringLiteral("Datos de rompecabezas rectangulares no hallados en archivo"));
    // The nodes point into doc, which stays alive until this call has finished with them.
    LoadFromXML(root);
}

// Suspends history, line drawing and the pattern lock while the reader rebuilds the squares, and
// puts them back on success and failure alike. An exception is passed on after that; the content
// read up to then stays in the grid.
void TGrid::LoadFromXML(const pugi::xml_node& puzzle)
{
    const bool histOn = m_histList->HistOn;
    m_histList->HistOn = false;
    Look().DontDrawLines = true;
    const bool lockedPattern = EditRules().LockedGridPattern;
    EditRules().LockedGridPattern = false;
    UnlockAll();
    auto table = std::make_shared<TXMLNodeTable>();
    // The grid shares the table with the reader during the load. It holds nodes of the caller's
    // document, so restore calls ClearXMLNodes before that document can go away.
    m_xmlNodes = table;
    auto restore = [&] {
        m_histList->HistOn = histOn;
        Look().DontDrawLines = false;
        EditRules().LockedGridPattern = lockedPattern;
        ClearXMLNodes();
        if (m_view)
            m_view->RedrawAll();
    };
    try {
        TXmlReader(*this, *table).Read(puzzle);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

} // namespace qlx
