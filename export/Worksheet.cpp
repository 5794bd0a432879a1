// The worksheet's options, stored defaults and word-processor document.

#include "export/Worksheet.h"

#include "base/CodePages.h"
#include "base/Exceptions.h"
#include "grid/Grid.h"
#include "gridio/ClueLists.h"
#include "platform/Registry.h"
#include "richtext/RichEdit.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>

#include <cmath>

namespace qlx {

TPrintOptions GetSheetOptions(const TSheetChoices& c)
{
    TPrintOptions o;
    o.PrintPuz = true;
    o.NumSol = c.NumberedSolution;
    o.PrintSol = c.SolutionPage;
    o.SolSeparate = true;
    o.CopyNum = 1;
    o.WantPrintHeaders = c.Header;
    o.HeaderB = uint8_t(c.HeaderB ? THeadOpt::HeadB : THeadOpt::HeadA);
    if (c.AcrossDown) {
        o.AcrossDownSeparate = true;
        o.ColNum = 1;
        o.Clues = false;
        o.Onepage = false;
        o.CluesBelow = false;
        o.FillIn = false;
        o.PuzAlign = TPuzAlign::prPuzLeft;
        o.HeadersEachPage = true;
        return o;
    }
    o.AcrossDownSeparate = false;
    o.ColNum = c.Columns;
    o.CopyNum = c.Copies;
    o.FillIn = c.FillIn;
    o.Clues = !c.FillIn;
    o.Onepage = c.FitOnePage;
    o.CluesBelow = c.CluesBelow;
    o.PuzAlign = c.CluesBelow && c.CentreGrid ? TPuzAlign::prPuzCentre
        : c.CluesBelow                        ? TPuzAlign::prPuzLeft
                                              : TPuzAlign::prPuzright;
    o.FitGridToCols = c.ScaleGrid;
    return o;
}

void SaveSheetDefaults(TRegistry& reg, const TSheetChoices& c)
{
    reg.WriteInteger(QStringLiteral("Word Print"),
                     c.Columns * 65536 + (c.WrapText ? 1 : 0) + (c.Header ? 2 : 0) + (c.FitOnePage ? 4 : 0)
                         + (c.CluesBelow ? 8 : 0) + (c.FillIn ? 16 : 0));
    reg.WriteInteger(QStringLiteral("Word Print2"),
                     (c.SolutionPage ? 1 : 0) + (c.NumberedSolution ? 2 : 0) + (c.Collate ? 4 : 0)
                         + (c.PrintToFile ? 8 : 0) + (c.HeaderB ? 16 : 0) + (c.CentreGrid ? 32 : 0)
                         + (c.ScaleGrid ? 64 : 0));
    reg.WriteInteger(QStringLiteral("Word print def"), int(c.Action));
    reg.WriteString(QStringLiteral("Def Word Template"), c.Template);
    reg.WriteInteger(QStringLiteral("Wordsheet kind"), c.AcrossDown ? 1 : 0);
}

void LoadSheetDefaults(const TRegistry& reg, TSheetChoices& c)
{
    c.Template = QStringLiteral("Normal");
    try {
        const int v = reg.ReadInteger(QStringLiteral("Word Print"));
        c.Columns = std::clamp(v / 65536, 1, 20);
        c.WrapText = v & 1;
        c.Header = v & 2;
        c.FitOnePage = v & 4;
        c.CluesBelow = v & 8;
        c.FillIn = v & 16;
        const QString tem = reg.ReadString(QStringLiteral("Def Word Template"));
        if (!tem.isEmpty())
            c.Template = tem;
        const int w = reg.ReadInteger(QStringLiteral("Word Print2"));
        c.SolutionPage = w & 1;
        c.NumberedSolution = w & 2;
        c.Collate = w & 4;
        c.PrintToFile = w & 8;
        c.HeaderB = w & 16;
        c.CentreGrid = w & 32;
        c.ScaleGrid = w & 64;
    } catch (const std::exception&) {
        // A value missing or of another type: the rest keep their state.
    }
    c.AcrossDown = false;
    if (reg.ValueExists(QStringLiteral("Wordsheet kind"))) {
        try {
            c.AcrossDown = reg.ReadInteger(QStringLiteral("Wordsheet kind")) == 1;
        } catch (const std::exception&) {
        }
    }
    if (reg.ValueExists(QStringLiteral("Word print def"))) {
        try {
            const int a = reg.ReadInteger(QStringLiteral("Word print def"));
            if (a >= 0 && a <= 2)
                c.Action = TSheetAction(a);
        } catch (const std::exception&) {
        }
    }
}

namespace {

constexpr int kSheetColumnGap = 352; // 200 twips
constexpr int kSheetFrameTextGap = 441; // the grid frame's 250 twips from the text
constexpr int kSheetMaxPasses = 6;

int HmmToTwips(int v)
{
    return int(qint64(v) * 72 / 127);
}

// Text as RTF: control characters escaped, everything past ASCII as \uN.
QString SheetRtfText(const QString& text)
{
    QString out;
    for (QChar ch : text) {
        const ushort u = ch.unicode();
        if (ch == u'\\' || ch == u'{' || ch == u'}')
            out += u'\\' + QString(ch);
        else if (ch == u'\n')
            out += QStringLiteral("\\line ");
        else if (u < 0x20)
            continue;
        else if (u < 0x80)
            out += ch;
        else
            out += QStringLiteral("\\u%1?").arg(int(short(u)));
    }
    return out;
}

// Restores what the fitting changes, on every path.
struct TSheetGridState {
    TGrid& g;
    int puzSize;
    TFont clueFont;
    TCluePropRec clueProps;
    explicit TSheetGridState(TGrid& grid)
        : g(grid)
        , puzSize(grid.Look().PuzSize)
        , clueFont(grid.ClueSettings().ClueFont)
        , clueProps(grid.ClueSettings().ClueProps)
    {
    }
    ~TSheetGridState()
    {
        g.Look().PuzSize = puzSize;
        g.ClueSettings().ClueFont = clueFont;
        g.ClueSettings().ClueProps = clueProps;
    }
};

} // namespace

bool GridWholeInText(const TGrid& g, const QString& pageText)
{
    // The numbers of the top row, column by column.
    QStringList numbers;
    for (int x = 1; x <= g.xmax(); ++x) {
        const TSquare* sq = g.GetSq(x, 1);
        if (!sq || !sq->IsLet() || !(sq->HasClueStartDirec(true) || sq->HasClueStartDirec(false)))
            continue;
        const QString n = g.ClueNumberStr(sq->GridIndex());
        if (!n.isEmpty())
            numbers << n;
    }
    if (numbers.size() < 2)
        return true;
    for (const QString& line : pageText.split(u'\n')) {
        const QStringList tokens = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        for (qsizetype i = 0; i + numbers.size() <= tokens.size(); ++i) {
            if (tokens.mid(i, numbers.size()) == numbers)
                return true;
        }
    }
    return false;
}

QByteArray BuildWordDocument(TGrid& g, const TSheetChoices& c, const TWordPage& page, IWordProcessor& wp,
                             const QString& workDir, const QStringList& defaultHeaders, TWordFitLog* log)
{
    const TSheetGridState saved(g);
    // The rendering's own start (font table, clue font and size): it changes
    // when a pass shrinks the clue font, so it is taken for each rendering.
    auto renderStart = [&g] {
        int fon = 0;
        return StringToCharset(g.GetRTFClueStart(fon), g.ClueSettings().ClueFont.Charset());
    };

    // The header: the main header (or B) with its fields filled, no page number.
    QString header;
    int headerLines = 0;
    const QStringList& source = g.Texts().Headers.isEmpty() ? defaultHeaders : g.Texts().Headers;
    const int mainAt = (c.HeaderB && source.size() > 5 ? 3 : 0) + 2;
    if (c.Header && mainAt < source.size()) {
        const QString tem = source[mainAt];
        if (!tem.trimmed().isEmpty()) {
            TRichTextBuffer edit;
            if (tem.trimmed().startsWith(QLatin1StringView("{\\rtf")))
                edit.SetRTFText(tem);
            else
                edit.SetPlainContent(tem);
            g.FixHeader(edit, 0);
            const QString text = edit.Text().trimmed();
            if (!text.isEmpty()) {
                headerLines = int(text.count(u'\n')) + 1;
                header = QStringLiteral("\\pard\\qc\\b ") + SheetRtfText(text) + QStringLiteral("\\b0\\par\\pard ");
            }
        }
    }
    const QString pageSetup = QStringLiteral("\\paperw%1\\paperh%2\\margl%3\\margr%4\\margt%5\\margb%6 ")
                                  .arg(HmmToTwips(page.Width))
                                  .arg(HmmToTwips(page.Height))
                                  .arg(HmmToTwips(page.Left))
                                  .arg(HmmToTwips(page.Right))
                                  .arg(HmmToTwips(page.Top))
                                  .arg(HmmToTwips(page.Bottom));
    // A document of the grid's rendering with the page set-up and the header
    // in front of its body.
    auto compose = [&](const QByteArray& rendered) {
        const QByteArray prefix = renderStart();
        QByteArray body = rendered.startsWith(prefix) ? rendered.mid(prefix.size()) : rendered;
        return prefix + pageSetup.toLatin1() + header.toLatin1() + body;
    };

    const int usableW = page.Width - page.Left - page.Right;
    int usableH = int((page.Height - page.Top - page.Bottom) * 0.9);
    if (headerLines > 0)
        usableH -= int(std::lround(headerLines * 12 * 2 * 2540.0 / 72));
    const int columns = std::max(1, c.Columns);
    const int colW = (usableW - kSheetColumnGap * (columns - 1)) / columns;
    const int rows = g.ymax(), cols = g.xmax();
    bool wrap = c.WrapText, colsRight = !c.CluesBelow;
    QByteArray doc;
    for (int pass = 1; pass <= kSheetMaxPasses; ++pass) {
        int& puz = g.Look().PuzSize;
        wrap = c.WrapText;
        const int sides = g.Look().NumberedSides ? 1 : 0;
        if (puz * rows + puz / 2 + sides * puz > usableH)
            puz = int(std::lround(usableH / (rows + 0.5 + sides)));
        const int gridW = puz * cols + puz / 2 + sides * puz;
        colsRight = !c.CluesBelow;
        if (gridW > usableW) {
            puz = int(std::lround(usableW / (cols + 0.5 + sides)));
            colsRight = false;
        } else {
            const int room = usableW - gridW;
            if (room < colW && !wrap)
                colsRight = false;
            if ((room < colW / 2 || (columns >= 4 && room < colW * 3 / 4)) && wrap) {
                colsRight = false;
                wrap = false;
            }
        }
        // The room beside the grid is taken in whole columns: a column the
        // grid covers only in part would keep a strip beside it too narrow
        // to read, so the grid's frame covers that column too and its clues
        // go on below the grid. Without a whole column beside it, the grid
        // stands above the columns.
        bool below = c.CluesBelow;
        int frameW = 0;
        if (!below && columns > 1) {
            // The frame keeps its distance from the text on both sides
            // within the margins.
            const int beside = colsRight && wrap
                ? (usableW - gridW - 2 * kSheetFrameTextGap + kSheetColumnGap) / (colW + kSheetColumnGap)
                : 0;
            if (beside < 1) {
                below = true;
                colsRight = false;
                wrap = false;
            } else {
                // Its text distance starts a little inside the last column
                // beside it rather than leave a sliver of the next one.
                frameW = usableW - beside * colW - (beside - 1) * kSheetColumnGap - 2 * kSheetFrameTextGap + 20;
            }
        }
        TRTFOpts o;
        o.NumColumns = columns;
        o.WrapText = wrap;
        o.ColsRight = colsRight;
        o.BelowOnly = below;
        o.CentredGrid = c.CentreGrid;
        o.GridFrameWidth = frameW;
        TExportWhats whats;
        whats.Include(ExpPuzzle);
        whats.Include(c.FillIn ? ExpFillIn : ExpClues);
        doc = compose(g.GetRTFText(whats, o));
        if (columns > 1 && doc.endsWith('}')) {
            // The columns end in a continuous break: the word processor then
            // shares the clues out among all of them, rather than fill the
            // first ones to the foot of the page and leave the last empty.
            doc.chop(1);
            doc += "\\pard\\sect\\sectd\\sbknone\\pard}";
        }
        if (!c.FitOnePage)
            break;
        const QString file = QDir(workDir).filePath(QStringLiteral("pass%1.rtf").arg(pass));
        std::optional<int> pages;
        {
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly) || f.write(doc) != doc.size())
                throw EExportError(QStringLiteral("No se puede escribir el archivo ") + file);
            f.close();
            try {
                pages = wp.CountPages(file);
            } catch (...) {
                QFile::remove(file);
                throw;
            }
            QFile::remove(file);
        }
        if (log)
            log->Pages << (pages ? *pages : -1);
        if (!pages) {
            puz = puz * 2 / 3;
            continue;
        }
        // One page is not enough: the whole grid must be on it.
        const QString text = wp.FirstPageText();
        const bool whole = text.isEmpty() || GridWholeInText(g, text);
        if (log)
            log->WholeGrid << whole;
        if ((*pages < 2 && whole) || pass == kSheetMaxPasses)
            break;
        if (!whole) {
            puz = std::max(200, puz * 4 / 5);
            continue;
        }
        TCluePropRec& props = g.ClueSettings().ClueProps;
        TFont& font = g.ClueSettings().ClueFont;
        if (pass == 1 && *pages == 2) {
            props.BetweenSpace /= 2;
            continue;
        }
        if (puz > 500) {
            puz = std::max(500, *pages > 2 ? puz * 2 / 3 : puz * 4 / 5);
            continue;
        }
        if (*pages == 2)
            font.SetSize(font.Size() < 10 ? font.Size() - 1 : font.Size() * 5 / 6);
        else {
            props.BetweenSpace /= 3;
            font.SetSize(font.Size() < 10 ? 8 : font.Size() * 4 / 5);
        }
    }
    if (log)
        log->PuzSize = g.Look().PuzSize;
    if (c.SolutionPage) {
        TRTFOpts o;
        o.NumColumns = 1;
        o.WrapText = wrap;
        o.ColsRight = colsRight;
        o.BelowOnly = c.CluesBelow;
        TExportWhats whats;
        whats.Include(c.NumberedSolution ? ExpNumSolution : ExpSolution);
        QByteArray sol = g.GetRTFText(whats, o);
        const QByteArray prefix = renderStart();
        if (sol.startsWith(prefix))
            sol = sol.mid(prefix.size());
        doc.chop(1); // the closing brace
        doc += "\\pard\\sect\\sectd\\sbkpage\\cols1\\pard " + sol;
    }
    g.FixClueFontSizes();
    return doc;
}

} // namespace qlx
