// The web exporter's page side: the tag language, the grid pictures and
// their files, the grid-with-clue-columns layout, file names and templates.

#include "export/WebExporter.h"

#include "base/CheckedFile.h"
#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "richtext/RTFToHTML.h"
#include "grid/Grid.h"
#include "gridio/ClueLists.h"
#include "gridio/GridPictures.h"
#include "platform/MsgBox.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <png.h>

#include <algorithm>
#include <bitset>
#include <csetjmp>
#include <limits>
#include <vector>

namespace qlx {

namespace {

// Fills a page template with a puzzle's texts, clues and pictures and writes the resulting files.
// ExportHTMLWithTemplate drives the work: it resolves conditional blocks first, then text tags,
// then prompts, then the tags whose values need files, and saves the page last. Pictures pass
// through WritePicture, which renders the grid at two resolutions, and SaveWebPicture, which
// chooses GIF or PNG and a palette where the colours allow it. ThePort stands for the window side
// and may be null. ExportedFiles, Warnings and m_monochrome carry state between the steps and are
// set afresh for each export.
const QString kExportCaption = QStringLiteral("Exportar");

// Replaces every occurrence of the whole tag, closing bracket included, so "CLUES" doesn't touch
// "<QXCLUECHARSET>". A value inserted here is seen by later calls, so the order of the calls
// matters.
void Replace(QString& page, const QString& tag, const QString& value)
{
    page.replace(QStringLiteral("<QX") + tag + u'>', value);
}

// A template without a byte-order mark is UTF-8 when its bytes are valid
// UTF-8, else text of the ANSI code page.
QString LoadTemplate(const QString& fileName)
{
    int preamble = 0;
    if (DetectFileEncoding(fileName, preamble).kind != TEncoding::Ansi)
        return LoadTextFile(fileName);
    if (IsUTF8File(fileName, std::numeric_limits<int64_t>::max()))
        return LoadTextFile(fileName, TEncoding::Utf8());
    return LoadTextFile(fileName, TEncoding::AnsiEnc());
}

// The sizes come from the 1x picture, so a browser that picks the 2x file still shows it at the
// same size. Names are escaped here and must be passed in plain.
QString ImgMarkup(const QString& name, const QString& name2x, const QImage& img)
{
    return QStringLiteral("<img class=\"GridImg\" srcset=\"") + HTMLAttr(name) + QStringLiteral(" 1x,")
        + HTMLAttr(name2x) + QStringLiteral(" 2x\" src=\"") + HTMLAttr(name) + QStringLiteral("\" width=\"")
        + QString::number(img.width()) + QStringLiteral("\" height=\"") + QString::number(img.height())
        + QStringLiteral("\">");
}

QString At2x(const QString& fileName)
{
    const QFileInfo fi(fileName);
    return fi.dir().filePath(fi.completeBaseName() + QStringLiteral("@2x.") + fi.suffix());
}

QString FileRoot(const QString& fileName)
{
    const QFileInfo fi(fileName);
    return fi.dir().filePath(fi.completeBaseName());
}

} // namespace

// ---- text for pages ----------------------------------------------------------

QString SafeWebAddress(const QString& url)
{
    const QString s = url.trimmed();
    if (s.isEmpty())
        return {};
    // Browsers read a backslash as a slash, so an address such as "/\host" would get past the "//"
    // test below. Control characters are refused with it.
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == u'\\')
            return {};
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):"));
    const QRegularExpressionMatch m = scheme.match(s);
    // Without a scheme the address is relative and returned as it is, except "//host", which would
    // lead to another server. A name like "notes.html:2" does match the scheme pattern and so ends
    // as empty below.
    if (!m.hasMatch())
        return s.startsWith(QStringLiteral("//")) ? QString() : s;
    const QString name = m.captured(1).toLower();
    if ((name == u"http" || name == u"https") && s.mid(m.capturedLength()).startsWith(QStringLiteral("//"))
        && s.size() > m.capturedLength() + 2)
        return s;
    return {};
}

// Escapes both kinds of quote, so the result fits an attribute quoted either way. Characters that
// IsXmlChar refuses are dropped. Text that is already escaped would be escaped twice.
QString HTMLAttr(const QString& text)
{
    QString r;
    r.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': r += QStringLiteral("&amp;"); break;
        case '<': r += QStringLiteral("&lt;"); break;
        case '>': r += QStringLiteral("&gt;"); break;
        case '"': r += QStringLiteral("&quot;"); break;
        case '\'': r += QStringLiteral("&#39;"); break;
        default:
            if (IsXmlChar(c.unicode()))
                r += c;
        }
    }
    return r;
}

// Gives the inside of a double-quoted script string; the caller adds the quotes, and they must be
// double ones because a single quote passes unchanged.
QString JSString(const QString& text)
{
    QString r;
    r.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '"': r += QStringLiteral("\\\""); break;
        case '\\': r += QStringLiteral("\\\\"); break;
        // Keeps "</script>" in a text from ending the script element, while the script still reads
        // the same character.
        case '<': r += QStringLiteral("\\u003c"); break;
        case '\r': r += QStringLiteral("\\r"); break;
        case '\n': r += QStringLiteral("\\n"); break;
        // Older script engines take U+2028 and U+2029 as line ends, which would break the string.
        case 0x2028: r += QStringLiteral("\\u2028"); break;
        case 0x2029: r += QStringLiteral("\\u2029"); break;
        default:
            if (IsXmlChar(c.unicode()))
                r += c;
        }
    }
    return r;
}

QString CSSFontFamily(const QString& fontList)
{
    QStringList out;
    for (const QString& part : fontList.split(u',')) {
        QString name;
        // Drops what could end the quoted name, the rule or the surrounding style element. The
        // names are quoted again below, so a list that already has quotes comes out with one pair
        // each.
        for (QChar c : part)
            if (c.unicode() >= 0x20 && !QStringLiteral("<>{};\"\\").contains(c))
                name += c;
        // Empty parts vanish: "Arial,,Verdana" gives two names. A list with nothing usable gives
        // an empty string.
        name = name.trimmed();
        if (!name.isEmpty())
            out << u'"' + name + u'"';
    }
    return out.join(QStringLiteral(", "));
}

// Makes a file name of ASCII letters, digits, '-', '.' and '_'. Blanks become '_', accented
// letters go through the table, and the rest is dropped, so the result can be empty.
QString TWebExporter::WebSafe(const QString& S)
{
    bool ascii = true;
    for (QChar c : S)
        if (c.unicode() > 0x7F)
            ascii = false;
    // Plain ASCII needs no code page. Other text is encoded in the ANSI code page because the
    // table below is indexed by its byte values.
    const QByteArray bytes = ascii ? S.toLatin1() : TEncoding::AnsiEnc().Encode(S);
    // Entry 0 stands for byte 0xC0, in the order of Windows-1252. There "ñ" is 0xF1, index 49, and
    // gives "n", so "Año 1" becomes "Ano_1". All 64 entries must stay in place, the empty ones
    // too.
    static const char* const kHigh[64]
        = {"A", "A", "A", "A", "AE", "A", "AE", "C", "E", "E", "E", "E", "I",  "I", "I", "I",
           "D", "N", "O", "O", "O",  "O", "OE", "",  "O", "U", "U", "U", "UE", "Y", "",  "ss",
           "a", "a", "a", "a", "ae", "a", "ae", "c", "e", "e", "e", "e", "i",  "i", "i", "i",
           "d", "n", "o", "o", "o",  "o", "oe", "",  "o", "u", "u", "u", "ue", "y", "",  "y"};
    QString r;
    for (char ch : bytes) {
        const uint8_t b = uint8_t(ch);
        if (b == ' ')
            r += u'_';
        else if (b == '-' || b == '.' || b == '_' || (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z')
                 || (b >= 'a' && b <= 'z'))
            r += QChar(b);
        else if (b >= 0xC0)
            r += QLatin1StringView(kHigh[b - 0xC0]);
    }
    return r;
}

// ---- the exporter ------------------------------------------------------------

TWebExporter::TWebExporter(IWebExportPort* port, TGrid* grid, PJavaAppProps props)
    : TheGrid(grid)
    , ThePort(port)
    , JavaAppProps(props ? props : &m_ownProps)
{
}

TWebExporter::~TWebExporter() = default;

// Resolves the blocks of one condition, both the plain form and the NO form. With PDF holding,
// "<QXIFPDF>a</QXIFPDF><QXIFNOPDF>b</QXIFNOPDF>" becomes "a". Each round removes an opening tag,
// so the loop ends. An opening tag is paired with the first closing tag after it, so blocks of the
// same name can't be nested.
void TWebExporter::ResolveConditions(QString& page, const QString& name, bool holds)
{
    for (;;) {
        bool any = false;
        for (bool negated : {false, true}) {
            const QString open = (negated ? QStringLiteral("<QXIFNO") : QStringLiteral("<QXIF")) + name + u'>';
            const QString close = (negated ? QStringLiteral("</QXIFNO") : QStringLiteral("</QXIF")) + name + u'>';
            const qsizetype start = page.indexOf(open);
            if (start < 0)
                continue;
            any = true;
            const qsizetype end = page.indexOf(close, start + open.size());
            if (end < 0) {
                MsgBox(QStringLiteral("Contenido de plantilla <QXIF") + name
                           + QStringLiteral("> declaración sin </QXIF") + name + u'>',
                       QStringLiteral("Error"), MB_OK | MB_ICONERROR);
                // The box above has told the user the reason; the exception only carries the stop
                // out of the export.
                throw EAbort();
            }
            const bool keep = negated ? !holds : holds;
            if (keep) {
                // The closing tag goes first: removing the opening one would shift the text and
                // make end point to the wrong place.
                page.remove(end, close.size());
                page.remove(start, open.size());
            } else {
                page.remove(start, end + close.size() - start);
            }
        }
        if (!any)
            return;
    }
}

void TWebExporter::ResolvePrompts(QString& page)
{
    const QString tag = QStringLiteral("<QXPROMPT ");
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = page.indexOf(tag, from);
        if (start < 0)
            return;
        const qsizetype end = page.indexOf(u'>', start + tag.size());
        if (end < 0) {
            MsgBox(QStringLiteral("Formato no válido para <QXPROMPT ...>"), QStringLiteral("Error"),
                   MB_OK | MB_ICONERROR | MB_TASKMODAL);
            throw EAbort();
        }
        const QString question = page.mid(start + tag.size(), end - start - tag.size());
        // Without a port, or when no answer comes back, the tag is replaced by nothing and the
        // export goes on.
        const std::optional<QString> answer = ThePort ? ThePort->Prompt(kExportCaption, question) : std::nullopt;
        // The user's answer is page text as typed, like the template itself.
        const QString value = answer.value_or(QString());
        page.replace(start, end + 1 - start, value);
        // The search goes on behind the answer, so a prompt tag typed into an answer isn't asked
        // in turn. Starting again from the same place could loop without end.
        from = start + value.size();
    }
}

// Asks only when the file exists and the page doesn't. An existing page, like Silent, lets its
// files be replaced without a question. A refusal throws EAbort, so the function returns only when
// writing may go on.
bool TWebExporter::ConfirmReplace(const QString& fileName, const QString& pageName, bool Silent)
{
    if (Silent || QFileInfo::exists(pageName) || !QFileInfo::exists(fileName))
        return true;
    const int r = MsgBox(QStringLiteral("El archivo %1 ya existe. ¿Desea reemplazarlo?").arg(fileName), kExportCaption,
                         MB_YESNO | MB_ICONQUESTION);
    if (r != IDYES)
        throw EAbort();
    return true;
}

// The colour depth comes from m_monochrome, which ExportHTMLWithTemplate sets before the first
// picture is made.
QImage TWebExporter::GridPicture(TExportWhat what, int res)
{
    return TheGrid->GetBitmap(what, res, -1, true, m_monochrome ? TColorDepth::cdMonochrome : TColorDepth::cd24bit);
}

// Writes the picture twice, at 96 and at 192 dots per inch, adds both names to ExportedFiles and
// returns the markup for the pair. If height is given, it receives the height of the 96 dpi
// picture.
QString TWebExporter::WritePicture(TExportWhat what, const QString& fileName, bool Silent, const QString& pageName,
                                   int* height)
{
    const QString big = At2x(fileName);
    QImage small;
    for (const QString& name : {fileName, big}) {
        if (!Silent && ThePort)
            ThePort->SetProgressLine(QStringLiteral("Writing: ") + QFileInfo(name).fileName());
        ConfirmReplace(name, pageName, Silent);
        if (ThePort)
            ThePort->ProcessMessages();
        QImage img = GridPicture(what, name == fileName ? 96 : 192);
        // Taken before saving, because SaveWebPicture may change its argument and empties it for a
        // GIF. The copy keeps the size for the markup.
        if (name == fileName)
            small = img;
        SaveWebPicture(img, name);
        ExportedFiles << QFileInfo(name).fileName();
        if (ThePort)
            ThePort->ProcessMessages();
    }
    if (height)
        *height = small.height();
    return ImgMarkup(QFileInfo(fileName).fileName(), QFileInfo(big).fileName(), small);
}

// Lays the clues out in c columns: the first runs down the left side, the others stand below the
// picture on the right. Line counts decide where columns end, so the clue list is formatted and
// the picture written before any table is built.
QString TWebExporter::GridClueColumns(const THTMExportOpts& opts, const QString& root, bool Silent,
                                      const QString& pageName, int fontSize)
{
    TGrid& g = *TheGrid;
    TFormattedOpts fo;
    fo.AFormat = TRichFormat::HTML;
    fo.NoPara = opts.HTMOpts.OneParaClues;
    fo.SmallSpaces = opts.HTMOpts.SmallSpace;
    fo.HTMOpts = &opts.HTMOpts;
    fo.OnlyDirec = -1;
    fo.CluePeriod = opts.HTMOpts.OneParaClues ? TCluePeriodOpt::cluePeriodAdd : TCluePeriodOpt::cluePeriodUnchanged;
    const QString list = g.GetFormattedClues(g.IsWordSearch() ? ExpFillIn : ExpClues, fo);
    // One entry per clue (or heading): a long clue text is wrapped over
    // several lines, each broken after a blank, and a column must never
    // end inside it.
    QStringList lines;
    for (const QString& line : list.split(QStringLiteral("\r\n"))) {
        // A line after one that ends in a blank or a tab continues it and is joined on with its
        // line break, so the entry counts once.
        if (!lines.isEmpty() && (lines.last().endsWith(u' ') || lines.last().endsWith(u'\t')))
            lines.last() += QStringLiteral("\r\n") + line;
        else
            lines << line;
    }
    // Empty entries at the end, such as the one after a final line break, would count as lines and
    // distort the split.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const int n = int(lines.size());
    // Fewer than two columns would divide by zero below; more than five do
    // not fit beside a grid.
    const int c = std::clamp(int(opts.ColumnNum), 2, 5);
    QString open, close;
    if (g.ClueSettings().ClueProps.NumAlign != TClueNumAlign::numAlignNone) {
        open = QStringLiteral("<table cellspacing=\"0\" border=\"0\" cellpadding=\"0\" class=\"Clues\">");
        close = QStringLiteral("</table>");
    }
    int h = 0;
    const QString m = WritePicture(ExpPuzzle, root + QStringLiteral(".png"), Silent, pageName, &h);
    // Without an included font the page's size is unknown and 12 is assumed. The lower bound of 1
    // keeps the division below from dividing by zero.
    const int s = opts.HTMOpts.IncludeFont ? std::max(1, fontSize) : 12;
    // Estimates how many lines the left column holds beside the picture, allowing 2 * s pixels for
    // each. A height of 400 and size 12 give 408 / 24 + 1 = 18.
    const int f = (h + 8) / (2 * s) + 1;
    // Index of the heading of the down clues, or the last line when there is none.
    int d = n - 1;
    for (int i = 0; i <= n - 2; ++i)
        if (lines[i].left(11) == QLatin1String("<!--DOWN-->")) {
            d = i;
            break;
        }
    // The lines beyond f are shared among all c columns; a list shorter than f leaves nothing to
    // share. With 60 lines, f = 18 and c = 3, p is 14.
    const int p = std::max(0, (n - f) / c);
    int e = std::min(n - 1, f + p);
    // An end close to the down heading moves to the line just before it, so that the heading
    // starts the next column. With d = 30, an e of 28, 29 or 30 becomes 29.
    if (e >= d - 2 && e <= d)
        e = std::max(0, d - 1);
    const int w = 100 / (c - 1);
    // A column may end inside a list whose numbers are aligned in a table:
    // that table is closed at the column's end and opened again at the
    // start of the next, so every table opened here is closed here.
    int depth = 0;
    // Adds one entry and keeps depth equal to the number of clue tables open at that point. All
    // clue lines have to go through here, or breakColumn would misjudge whether a table is open.
    auto emitLine = [&](QString& out, int i) {
        out += lines[i] + QStringLiteral("\r\n");
        depth += int(lines[i].count(QStringLiteral("<table"))) - int(lines[i].count(QStringLiteral("</table>")));
        // A closing tag without an opening one must not push the count below zero, which would
        // hide the next table that opens.
        depth = std::max(depth, 0);
    };
    // depth stays as it is, since the table closed before the break is opened again right after
    // it.
    auto breakColumn = [&](QString& out, const QString& between) {
        const bool inside = depth > 0 && !open.isEmpty();
        if (inside)
            out += close;
        out += between;
        if (inside)
            out += open;
    };
    QString out = QStringLiteral("<table cellspacing=\"4\" border=\"0\" cellpadding=\"4\" class=\"Clues\">"
                                 "<tr valign=\"top\"><td width=\"")
        + QString::number(100 / c) + QStringLiteral("%\">\r\n");
    for (int i = 0; i <= e && i < n; ++i)
        emitLine(out, i);
    // Starts the right-hand cell with the picture, and below it a nested table for the other c - 1
    // columns. With c = 3 the outer cells get 33% and 66%, and each inner column 50%.
    breakColumn(out,
                QStringLiteral("</td><td width=\"") + QString::number((c - 1) * 100 / c)
                    + QStringLiteral("%\" class=\"Grid\">\r\n") + m
                    + QStringLiteral(
                        "<table cellspacing=4 border=0 cellpadding=4 class=\"Clues\"><tr valign=\"top\"><td width=\"")
                    + QString::number(w) + QStringLiteral("%\">\r\n"));
    // Lines for each column under the grid, at least one so that the loop moves on. In the example
    // (60 - 32) / 2 gives 14.
    const int q = std::max(1, (n - e) / (c - 1));
    int line = e + 1;
    for (int col = 0; col < c - 1 && line < n; ++col) {
        if (col > 0)
            breakColumn(out, QStringLiteral("</td><td width=\"") + QString::number(w) + QStringLiteral("%\">\r\n"));
        const int last = col == c - 2 ? n : std::min(n, line + q);
        for (; line < last; ++line)
            emitLine(out, line);
    }
    if (depth > 0 && !open.isEmpty())
        out += close;
    out += QStringLiteral("</td></tr></table>");
    // The outer table's grid cell, row and table.
    out += QStringLiteral("</td></tr></table>");
    return out;
}

// Makes the page and its files from the template. EAbort from a prompt, a replace question or a
// malformed tag ends the export early, and files written up to then stay.
void TWebExporter::ExportHTMLWithTemplate(const QString& Tem, const QString& FName, THTMExportOpts& opts, bool IsApplet,
                                          bool getXMLFile, bool zipped, bool Silent)
{
    TGrid& g = *TheGrid;
    ExportedFiles.clear();
    Warnings.clear();
    // Created before any picture is made, because it is asked at the end whether one of them was
    // only partly drawn.
    TPartialPictureWatch partial(kExportCaption);
    m_monochrome = opts.HTMOpts.Monochrome;
    // Closes the progress window when an exception leaves the function. The normal path clears the
    // flag before closing it, so it is closed once.
    struct TEnd {
        TWebExporter* e;
        bool progress;
        ~TEnd()
        {
            if (progress && e->ThePort)
                e->ThePort->CloseProgress();
        }
    } end{this, false};
    QString page = LoadTemplate(Tem);
    if (!Silent && ThePort) {
        ThePort->OpenProgress(kExportCaption, QStringLiteral("Exportando página web..."));
        end.progress = true;
        ThePort->ProcessMessages();
    }
    const bool coded = g.ClueSettings().Numbering == TNumberingMethod::ByLetter;
    const TJavaAppProps* props = JavaAppProps;
    // The columns beside the grid hold its clue list (a word search's words):
    // a kind without one lists nothing there.
    ResolveConditions(page, QStringLiteral("GRIDCLUECOLUMNS"),
                      !IsApplet && opts.DoGridClueColumns && (g.HasClueLists() || g.IsWordSearch()));
    // All conditions are resolved before any tag is filled. A tag in a dropped block is then gone
    // and causes no prompt and, where the page is searched for it first, no file.
    ResolveConditions(page, QStringLiteral("TITLE"), !g.Texts().TitleText.isEmpty());
    ResolveConditions(page, QStringLiteral("AUTHOR"), !g.Texts().AuthorText.isEmpty());
    ResolveConditions(page, QStringLiteral("COPYRIGHT"), !g.Texts().CopyText.isEmpty());
    ResolveConditions(page, QStringLiteral("DESCRIPTION"), !g.Texts().DescriptText.isEmpty());
    ResolveConditions(page, QStringLiteral("SOLUTION"), opts.DoSol || opts.DoNumSol);
    ResolveConditions(page, QStringLiteral("PDF"), opts.DoPDF);
    ResolveConditions(page, QStringLiteral("PUZZLE"), !IsApplet && opts.DoPuz);
    // Text clues list the clues a puzzle has in lists: a coded puzzle and a
    // sudoku have none, and the clues of a grid of clue squares stand in
    // their squares (listed, they would be "Ninguna pista" under numbers
    // the grid does not show). A word search lists the words to find.
    const bool textClues = opts.DoTextClues && !coded && !g.HasClueSquares() && !g.IsSudoku();
    ResolveConditions(page, QStringLiteral("CLUES"), textClues);
    ResolveConditions(page, QStringLiteral("CODED"), coded);
    ResolveConditions(page, QStringLiteral("HASACROSSDOWN"),
                      g.ClueSettings().ClueProps.ClueNumbering == TClueNumbering::ClNormal
                          || g.ClueSettings().ClueProps.ClueNumbering == TClueNumbering::ClByPosition);
    ResolveConditions(page, QStringLiteral("JAVA"), IsApplet);
    ResolveConditions(page, QStringLiteral("BUTTONS"), IsApplet && props && props->Buttons != 0);

    int fontSize = g.ClueSettings().ClueFont.Size();
    // A long list gets smaller type: with more than 100 clues in both directions together, 12
    // points become 9. GridClueColumns uses the same size for its line estimate.
    if ((opts.DoTextClues || opts.DoGridClueColumns) && g.GetNumClues(true, false) + g.GetNumClues(false, false) > 100)
        fontSize -= 3;
    Replace(page, QStringLiteral("FONT"), QString());
    Replace(page, QStringLiteral("ENDFONT"), QString());
    QString styles;
    if (opts.HTMOpts.IncludeFont)
        styles = QStringLiteral("<style type=\"text/css\">\r\n<!--\r\nBODY, .Clues, .GridClues { font-size: ")
            + QString::number(fontSize) + QStringLiteral("pt; font-family: ")
            + CSSFontFamily(GetWebFontName(g.ClueSettings().ClueFont.Name()))
            + QStringLiteral("; }\r\n-->\r\n</style>");
    Replace(page, QStringLiteral("STYLES"), styles);
    Replace(page, QStringLiteral("TITLE"), TextToHTML(g.Texts().TitleText));
    Replace(page, QStringLiteral("AUTHOR"), TextToHTML(g.Texts().AuthorText));
    Replace(page, QStringLiteral("COPYRIGHT"), TextToHTML(g.Texts().CopyText));
    Replace(page, QStringLiteral("DESCRIPTION"), TextToHTML(g.Texts().DescriptText));
    page.replace(QStringLiteral("&copy; ©"), QStringLiteral("&copy;"));

    TFormattedOpts fo;
    fo.AFormat = TRichFormat::HTML;
    fo.NoPara = opts.HTMOpts.OneParaClues;
    fo.SmallSpaces = opts.HTMOpts.SmallSpace;
    fo.HTMOpts = &opts.HTMOpts;
    fo.CluePeriod = opts.HTMOpts.OneParaClues && opts.DoTextClues ? TCluePeriodOpt::cluePeriodAdd
                                                                  : TCluePeriodOpt::cluePeriodUnchanged;
    // Formats one direction: 1 for across, 0 for down, -1 for both. Where text clues don't apply
    // it gives an empty string, so the tags still disappear from the page.
    auto clueList = [&](int direc) {
        if (!textClues)
            return QString();
        fo.OnlyDirec = direc;
        return g.GetFormattedClues(g.IsWordSearch() ? ExpFillIn : ExpClues, fo);
    };
    // The tag is looked for first so that a list the page doesn't use is never formatted.
    if (page.contains(QStringLiteral("<QXACROSSCLUES>")))
        Replace(page, QStringLiteral("ACROSSCLUES"), clueList(1));
    // A word search has a single list, which the across tag already shows; the down tag is emptied
    // so that it isn't listed twice.
    if (page.contains(QStringLiteral("<QXDOWNCLUES>")))
        Replace(page, QStringLiteral("DOWNCLUES"), g.IsWordSearch() ? QString() : clueList(0));
    if (page.contains(QStringLiteral("<QXCLUES>"))) {
        QString v = clueList(-1);
        // With aligned numbers the clues need a table around them, which is added here for the
        // combined list.
        if (g.ClueSettings().ClueProps.NumAlign != TClueNumAlign::numAlignNone)
            v = QStringLiteral("<table cellspacing=0 border=0 cellpadding=0 class=\"Clues\">") + v
                + QStringLiteral("</table>");
        Replace(page, QStringLiteral("CLUES"), v);
    }
    const QDate today = QDate::currentDate();
    Replace(page, QStringLiteral("DAY"), QString::number(today.day()));
    Replace(page, QStringLiteral("MONTH"), QString::number(today.month()));
    Replace(page, QStringLiteral("YEAR"), QString::number(today.year()));
    ExportedFiles << QFileInfo(FName).fileName();

    const qsizetype app = page.indexOf(QStringLiteral("<QXJAVAAPP"));
    if (app >= 0) {
        const QString endTag = QStringLiteral("<QXENDJAVAAPP>");
        const qsizetype endApp = page.indexOf(endTag);
        // "<QXJAVAAPP>" is 11 characters long. Everything after it up to and including the end tag
        // is removed, so the tag itself remains for the replacement below.
        if (endApp >= 0 && endApp > app)
            page.remove(app + 11, endApp + endTag.size() - (app + 11));
        Replace(page, QStringLiteral("JAVAAPP"), GetJava(FName, getXMLFile, zipped));
        // The player sizes itself; the page's block tags get its size.
        Replace(page, QStringLiteral("JAVAAPPWIDTH"), QString::number(AppWidth));
        Replace(page, QStringLiteral("JAVAAPPHEIGHT"), QString::number(AppHeight));
    }
    // Prompts come before the picture tags, so a malformed prompt stops the export before
    // WritePicture has replaced a file. Tags of the later steps typed into an answer are still
    // filled.
    ResolvePrompts(page);
    const QString root = FileRoot(FName);
    const QString rootName = QFileInfo(root).fileName();
    // Has to name the encoding that SaveTextFile is given at the end.
    Replace(page, QStringLiteral("CLUECHARSET"), QStringLiteral("utf-8"));
    Replace(page, QStringLiteral("FILEROOT"), HTMLAttr(rootName));
    if (opts.DoPuz && page.contains(QStringLiteral("PUZZLE")))
        Replace(page, QStringLiteral("PUZZLE"),
                WritePicture(ExpPuzzle, root + QStringLiteral(".png"), Silent, FName, nullptr));
    else
        Replace(page, QStringLiteral("PUZZLE"), QString());
    if (page.contains(QStringLiteral("<QXGRIDCLUECOLUMNS>")))
        Replace(page, QStringLiteral("GRIDCLUECOLUMNS"), GridClueColumns(opts, root, Silent, FName, fontSize));
    if (opts.DoTextClues && coded) {
        // The picture is written while its markup is made, so the test for the tag's name decides
        // whether the file is created at all.
        Replace(page, QStringLiteral("CODEGRID"),
                page.contains(QStringLiteral("CODEGRID"))
                    ? WritePicture(ExpLetterGrid, root + QStringLiteral("_code.png"), Silent, FName, nullptr)
                    : QString());
        Replace(page, QStringLiteral("CODESOLUTION"),
                page.contains(QStringLiteral("CODESOLUTION"))
                    ? WritePicture(ExpLetterGridSol, root + QStringLiteral("_codesol.png"), Silent, FName, nullptr)
                    : QString());
    } else {
        Replace(page, QStringLiteral("CODEGRID"), QString());
        Replace(page, QStringLiteral("CODESOLUTION"), QString());
    }
    if (opts.DoNumSol || opts.DoSol) {
        // If both solutions are wanted, the numbered one wins; they share one file name. The file
        // is made without looking for the tag.
        Replace(page, QStringLiteral("SOLUTION"),
                WritePicture(opts.DoNumSol ? ExpNumSolution : ExpSolution, root + QStringLiteral("_sol.png"), Silent,
                             FName, nullptr));
        Replace(page, QStringLiteral("SOLUTIONURL"), HTMLAttr(rootName + QStringLiteral("_sol.png")));
    } else {
        Replace(page, QStringLiteral("SOLUTION"), QString());
        Replace(page, QStringLiteral("SOLUTIONURL"), QString());
    }
    if (opts.DoPDF) {
        // A PDF is made only for a page that mentions its address.
        if (page.contains(QStringLiteral("PDFURL"))) {
            const QString pdf = root + QStringLiteral(".pdf");
            if (!Silent && ThePort)
                ThePort->SetProgressLine(QStringLiteral("Writing: ") + QFileInfo(pdf).fileName());
            ConfirmReplace(pdf, FName, Silent);
            if (ThePort)
                ThePort->WritePDF(g, pdf);
            ExportedFiles << QFileInfo(pdf).fileName();
            Replace(page, QStringLiteral("PDFURL"), HTMLAttr(rootName + QStringLiteral(".pdf")));
        }
    } else {
        Replace(page, QStringLiteral("PDFURL"), QString());
    }
    // The page is saved after its pictures and the PDF. ConfirmReplace takes an existing page as
    // leave to replace files, so saving it earlier would silence those questions on a first
    // export.
    SaveTextFile(FName, page, TEncoding::Utf8());
    // The progress window closes before any warning box or the file list is shown.
    if (end.progress) {
        end.progress = false;
        ThePort->CloseProgress();
    }
    if (partial.SawPictureInPart())
        Warnings << PictureInPartText();
    if (!Silent) {
        for (const QString& w : Warnings)
            MsgBox(w, kExportCaption, MB_OK | MB_ICONWARNING);
        if (ThePort)
            ThePort->ShowExportedFiles(FName, QStringLiteral("Puede arrastrar y soltar los archivos para copiarlos."),
                                       ExportedFiles, 5016);
    }
    ExportedFiles.clear();
}

// Asks for the file to save to and changes AName only when it returns true. The suffix chosen for
// a page is kept in HTMLExtension and proposed next time; a script name leaves it alone.
bool TWebExporter::GetHTMLName(QString& AName, const QString& InitDir, bool js)
{
    const QString ext = js ? QStringLiteral("js") : HTMLExtension.mid(1).toLower();
    QString proposed;
    // A puzzle that was never saved has no name to build on, so the proposal stays empty.
    if (!TheGrid->FileState().FName.isEmpty())
        proposed = WebSafe(QFileInfo(TheGrid->FileState().FName).completeBaseName()) + u'.' + ext;
    const QString filter = js ? QStringLiteral("Archivo de applet JS (*.js)|*.js")
                              : QStringLiteral("Archivo HTML (*.html;*.htm)|*.html;*.htm");
    if (!ThePort)
        return false;
    const std::optional<QString> chosen = ThePort->AskSaveName(QString(), InitDir, proposed, ext, filter);
    if (!chosen || chosen->isEmpty())
        return false;
    AName = *chosen;
    if (!js) {
        const QString suffix = QFileInfo(AName).suffix();
        if (!suffix.isEmpty())
            HTMLExtension = u'.' + suffix;
    }
    return true;
}

// Lists the templates by name without ".html", sorted regardless of case. Files ending in ".htm"
// are not listed.
QStringList TWebExporter::GetHTMTemplates(const QString& SubDir) const
{
    const QDir dir(TemplateSubFolder(TemplateDir, SubDir));
    QStringList names;
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase)) {
        const QString n = fi.fileName();
        // The size test leaves out a file named just ".html", which would give an empty name.
        if (n.size() > 5 && n.right(5).compare(QStringLiteral(".html"), Qt::CaseInsensitive) == 0)
            names << n.left(n.size() - 5);
    }
    return names;
}

// ---- picture files -----------------------------------------------------------

int CountBitmapColours(const QImage& image)
{
    // Three bytes per pixel in the order red, green, blue are assumed below. Transparency is lost
    // here and so doesn't add colours.
    const QImage img = image.format() == QImage::Format_RGB888 ? image : image.convertToFormat(QImage::Format_RGB888);
    // One slot for each pair of blue and green, each with a bit per red value. The bit sets are
    // made on first use, so a picture with few colours needs little more than the pointers.
    std::vector<std::unique_ptr<std::bitset<256>>> table(65536);
    for (int y = 0; y < img.height(); ++y) {
        const uchar* row = img.constScanLine(y);
        for (int x = 0; x < img.width(); ++x) {
            const uchar* px = row + 3 * x;
            // The colour red 255, green 0, blue 1 falls into slot 1 * 256 + 0 = 256 and sets bit
            // 255 there. Repeated pixels set the same bit again and aren't counted twice.
            auto& set = table[size_t(px[2]) * 256 + px[1]];
            if (!set)
                set = std::make_unique<std::bitset<256>>();
            set->set(px[0]);
        }
    }
    int count = 0;
    for (const auto& set : table)
        if (set)
            count += int(set->count());
    return count;
}

namespace {

// An exact palette of a picture with at most 255 colours.
QImage ToExactPalette(const QImage& image)
{
    const QImage src = image.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> index;
    QList<QRgb> colours;
    QImage out(src.size(), QImage::Format_Indexed8);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < src.width(); ++x) {
            // The top byte is forced to opaque so that equal colours compare equal, which matches
            // the count in CountBitmapColours.
            const QRgb c = row[x] | 0xFF000000u;
            auto it = index.find(c);
            if (it == index.end()) {
                it = index.insert(c, int(colours.size()));
                colours << c;
            }
            // An index must fit one byte, so callers count the colours first; from the 257th on,
            // indexes would wrap to wrong colours.
            dst[x] = uchar(*it);
        }
    }
    out.setColorTable(colours);
    // A new image doesn't take over the resolution, and WritePNG needs it for the file's physical
    // size.
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    return out;
}

// One PNG being written. Everything the rows need after the error jump
// lives here, in memory, so that the jump leaves nothing in registers.
struct TPngJob {
    // Borrowed, like out: both must live until RunPng returns.
    const QImage* image = nullptr;
    // Holds the converted pixels, and is filled only when the image isn't written with a palette.
    QImage rgb;
    bool indexed = false;
    int depth = 8;
    QByteArray* out = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_byte> row;
    std::vector<png_color> palette;
};

void PngWrite(png_structp png, png_bytep data, size_t length)
{
    // libpng hands back the pointer given to png_set_write_fn, which RunPng sets to the job's byte
    // array.
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

// Nothing to flush in memory, but the function is needed: without one libpng may use its default,
// which takes the pointer for an open file.
void PngFlush(png_structp)
{
}

// Encodes the job's image into its byte array. Returns false when libpng fails, with its
// structures freed; the array may then hold part of a file and must not be used.
bool RunPng(TPngJob* job)
{
    job->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!job->png)
        return false;
    job->info = png_create_info_struct(job->png);
    if (!job->info) {
        png_destroy_write_struct(&job->png, nullptr);
        return false;
    }
    // libpng reports errors by jumping back to this point, so it must be set before the calls
    // below. The jump skips destructors, which is why the buffers belong to the job and not to
    // this function.
    if (setjmp(png_jmpbuf(job->png))) {
        png_destroy_write_struct(&job->png, &job->info);
        return false;
    }
    const QImage& image = *job->image;
    png_set_write_fn(job->png, job->out, PngWrite, PngFlush);
    png_set_IHDR(job->png, job->info, png_uint_32(image.width()), png_uint_32(image.height()), job->depth,
                 job->indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (job->indexed) {
        for (QRgb c : image.colorTable())
            job->palette.push_back(png_color{png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c))});
        png_set_PLTE(job->png, job->info, job->palette.data(), int(job->palette.size()));
    }
    // Qt and the PNG chunk both count pixels per metre, so the values pass unchanged. Without a
    // resolution the chunk is left out.
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0)
        png_set_pHYs(job->png, job->info, png_uint_32(image.dotsPerMeterX()), png_uint_32(image.dotsPerMeterY()),
                     PNG_RESOLUTION_METER);
    png_write_info(job->png, job->info);
    // Large enough for either palette depth: 8 bits need one byte per pixel and 4 bits half of
    // that.
    job->row.resize(size_t(image.width()) * 3 + 1);
    for (int y = 0; y < image.height(); ++y) {
        if (!job->indexed) {
            // Rows of this format already have PNG's order of red, green and blue; padding at the
            // row's end isn't read by libpng.
            png_write_row(job->png, job->rgb.constScanLine(y));
            continue;
        }
        const uchar* src = image.constScanLine(y);
        if (job->depth == 8) {
            std::copy(src, src + image.width(), job->row.begin());
        } else {
            // The pixels are combined with OR below, so bits left from the previous row would mix
            // into this one.
            std::fill(job->row.begin(), job->row.end(), png_byte(0));
            // Two pixels share a byte, the left one in the high half: indexes 5 and 9 give 0x59.
            // With an odd width the last low half stays zero.
            for (int x = 0; x < image.width(); ++x)
                job->row[size_t(x / 2)] |= png_byte((src[x] & 0x0F) << (x % 2 ? 0 : 4));
        }
        png_write_row(job->png, job->row.data());
    }
    png_write_end(job->png, nullptr);
    png_destroy_write_struct(&job->png, &job->info);
    return true;
}

} // namespace

// Writes an indexed image with its palette and any other as 24-bit colour without transparency.
// Throws EExportError both when encoding and when writing fails.
void WritePNG(const QImage& image, const QString& fileName)
{
    const QString fail = QStringLiteral("No se puede escribir el archivo ") + fileName;
    TPngJob job;
    job.image = &image;
    job.indexed = image.format() == QImage::Format_Indexed8 && image.colorCount() <= 256;
    if (!job.indexed)
        job.rgb = image.convertToFormat(QImage::Format_RGB888);
    // Up to 16 palette entries fit in 4 bits, which halves the row data before compression.
    job.depth = job.indexed && image.colorCount() <= 16 ? 4 : 8;
    // Made in memory and written whole: a failed write leaves the old file.
    QByteArray bytes;
    job.out = &bytes;
    if (!RunPng(&job))
        throw EExportError(fail);
    QString reason;
    if (!WriteFileChecked(fileName, bytes, &reason))
        throw EExportError(fail + QStringLiteral("\n\n(%1)").arg(reason));
}

// Takes the picture over: the caller's bitmap is empty afterwards, even when the function throws.
void SaveBitmapAsGIF(QImage& bitmap, const QString& fileName)
{
    // An encoder failure is no disk fault: the message names the format.
    const QString failed = QStringLiteral("No se pudo crear la imagen GIF.");
    QImage img = bitmap.format() == QImage::Format_Indexed8 ? bitmap : QImage();
    if (img.isNull() && !bitmap.isNull()) {
        // Up to 256 colours are kept exactly, since indexes 0 to 255 fill a byte; more are reduced
        // to a palette by Qt.
        img = CountBitmapColours(bitmap) <= 256 ? ToExactPalette(bitmap)
                                                : bitmap.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    }
    // Releases the caller's pixels before encoding, so that a large picture isn't held twice.
    bitmap = QImage();
    if (img.isNull())
        throw EExportError(failed);
    const QByteArray bytes = EncodeGif(img);
    if (bytes.isEmpty())
        throw EExportError(failed);
    QString reason;
    if (!WriteFileChecked(fileName, bytes, &reason))
        throw EExportError(QStringLiteral("No se puede escribir el archivo ") + fileName
                           + QStringLiteral("\n\n(%1)").arg(reason));
}

// Chooses the format by file name. The bitmap may be changed: emptied for a GIF, or replaced by
// its palette form for a PNG, so callers copy what they still need.
void SaveWebPicture(QImage& bitmap, const QString& fileName)
{
    if (fileName.toUpper().contains(QStringLiteral(".GIF"))) {
        SaveBitmapAsGIF(bitmap, fileName);
        return;
    }
    // Only true-colour pictures are worth counting; an indexed one already has its palette and
    // goes to WritePNG as it is.
    if (bitmap.depth() == 24 || bitmap.format() == QImage::Format_RGB32) {
        const int colours = CountBitmapColours(bitmap);
        // The exact palette makes the file smaller without changing a colour. A picture of 12
        // colours is then written with 4 bits per pixel.
        if (colours <= 255)
            bitmap = ToExactPalette(bitmap);
    }
    WritePNG(bitmap, fileName);
}

} // namespace qlx
