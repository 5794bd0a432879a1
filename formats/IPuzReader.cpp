#include "formats/IPuzReader.h"

#include "base/CodePages.h"
#include "base/GeneralProcs.h"
#include "base/WordFormats.h"
#include "richtext/RTFUtils.h"
#include "grid/Grid.h"
#include "gridio/XmlPuzzle.h"
#include "platform/MsgBox.h"
#include "platform/MsgBoxText.h"

#include <QHash>
#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <map>
#include <set>

namespace qlx {

namespace {

const QString kKnownNames = QStringLiteral(
    ";answer;author;barred;block;cell;charset;clue;clues;color;colortext;continued;copyright;date;direction;editor;"
    "empty;enumeration;uniqueid;intro;label;mark;notes;number;numbers;publisher;puzzle;shapebg;solution;style;title;"
    "value;TR;");

// The members of the document itself that the reader takes; "styles" is
// read where a cell names one of its entries.
const QString kKnownTopNames = QStringLiteral(
    ";version;kind;author;title;copyright;intro;notes;date;uniqueid;editor;publisher;block;empty;dimensions;puzzle;"
    "solution;clues;styles;charset;values;boxes;");

// Names in a box of readable size: a line of names at a time, and no more
// than a screen holds.
constexpr int kNamesShown = 60;
constexpr int kNamesLineWidth = 70;

// A name longer than a line is cut: the box stays readable.
QString LineSized(const QString& name)
{
    return name.size() > kNamesLineWidth ? name.left(kNamesLineWidth - 1) + QChar(0x2026) : name;
}

// One item a line.
QString ItemLines(const QStringList& items)
{
    QString out;
    for (qsizetype i = 0; i < items.size() && i < kNamesShown; ++i)
        out += QStringLiteral("\n- ") + LineSized(items[i]);
    if (items.size() > kNamesShown)
        out += QStringLiteral("\n… y %1 más").arg(items.size() - kNamesShown);
    return out;
}

QString NamesBlock(const QStringList& names)
{
    QString out, line;
    const qsizetype shown = std::min<qsizetype>(names.size(), kNamesShown);
    for (qsizetype i = 0; i < shown; ++i) {
        const QString piece = LineSized(names[i]) + (i + 1 < names.size() ? QStringLiteral(", ") : QString());
        if (!line.isEmpty() && line.size() + piece.size() > kNamesLineWidth) {
            out += line.trimmed() + QLatin1Char('\n');
            line.clear();
        }
        line += piece;
    }
    out += line.trimmed();
    if (names.size() > shown)
        out += QStringLiteral("\n… y %1 más").arg(names.size() - shown);
    return out;
}

// The Latin-1 character references of HTML 4, from U+00A0 on.
const QHash<QString, char16_t>& EntityTable()
{
    static const QHash<QString, char16_t> table = [] {
        static const char* const kNames[96]
            = {"nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",
               "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",
               "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12",
               "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
               "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde",
               "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",
               "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",
               "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
               "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
               "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
        QHash<QString, char16_t> t;
        for (int i = 0; i < 96; ++i)
            t.insert(QString::fromLatin1(kNames[i]), char16_t(160 + i));
        return t;
    }();
    return table;
}

QString ReplaceNoCase(QString s, const QString& from, const QString& to)
{
    return s.replace(from, to, Qt::CaseInsensitive);
}

QString ToCRLF(const QString& s)
{
    QString t = s;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

bool IsBlockOrEmpty(const QString& t, const QString& block, const QString& empty)
{
    return t == block || t == empty;
}

class TIPuzReader {
public:
    TIPuzReader(TGrid& g, const QJsonObject& d)
        : g(g)
        , doc(d)
        , styled(size_t(g.xmaxymax()), false)
    {
    }
    void Run();

private:
    void Texts();
    void Sudoku();
    void Cells();
    void Cell(int pass, int x, int y, const QJsonValue& cell);
    void Letter(int pass, TSquare* sq, const QString& t);
    void Style(int pass, TSquare* sq, const QJsonObject& style);
    void Clues();
    void ClueList(const QJsonValue& list, bool across);
    void Continued(bool across);
    QJsonObject NamedStyle(const QString& name);
    void Report();

    TGrid& g;
    const QJsonObject& doc;
    std::vector<bool> styled;
    QString block = QStringLiteral("#");
    QString empty = QStringLiteral("0");
    QStringList unknown;
    // The "continued" arrays by the square where their chain starts.
    std::map<std::pair<int, bool>, QJsonArray> pending;
    // The texts the lists give for slots that continue another clue: kept
    // where they are not the text the program gives them itself.
    std::map<std::pair<int, bool>, QString> continuationTexts;
    // What the file holds that the puzzle cannot, named in the report.
    QStringList lost;
    std::set<QString> missingStyles;
    int cluesWithoutSlot = 0;
};

void TIPuzReader::Run()
{
    Texts();
    if (g.IsSudoku())
        Sudoku();
    auto meta = [&](const QString& name, const QString& value) {
        if (value.isEmpty())
            return;
        const QString prefix = name + QLatin1Char('=');
        g.Texts().MetaData.removeIf([&](const QString& line) { return line.startsWith(prefix); });
        g.Texts().MetaData << prefix + value;
    };
    meta(QStringLiteral("date"), IPuzText(doc.value(QLatin1String("date"))));
    meta(QStringLiteral("identifier"), IPuzText(doc.value(QLatin1String("uniqueid"))));
    meta(QStringLiteral("editor"), IPuzHTMLToText(IPuzText(doc.value(QLatin1String("editor"))), false));
    meta(QStringLiteral("publisher"), IPuzHTMLToText(IPuzText(doc.value(QLatin1String("publisher"))), false));
    meta(QStringLiteral("copyright"), IPuzText(doc.value(QLatin1String("copyright"))));
    const QString b = IPuzText(doc.value(QLatin1String("block")));
    if (!b.isNull())
        block = b;
    const QString e = IPuzText(doc.value(QLatin1String("empty")));
    if (!e.isNull())
        empty = e;
    const QJsonValue styles = doc.value(QLatin1String("styles"));
    if (styles.isObject())
        for (const QJsonValue& style : styles.toObject())
            IPuzCollectUnknown(style, unknown);
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() == QLatin1String("saved"))
            lost << QStringLiteral("el avance guardado de quien lo resuelve");
        else if (!kKnownTopNames.contains(QLatin1Char(';') + it.key() + QLatin1Char(';')))
            IPuzCollectUnknown(QJsonObject{{it.key(), QJsonValue()}}, unknown);
    }
    Cells();
    Clues();
    Report();
}

void TIPuzReader::Texts()
{
    g.Texts().AuthorText = IPuzHTMLToText(IPuzText(doc.value(QLatin1String("author"))), false);
    g.Texts().TitleText = IPuzHTMLToText(IPuzText(doc.value(QLatin1String("title"))), false);
    g.Texts().CopyText = IPuzText(doc.value(QLatin1String("copyright")));
    g.Texts().Instructions = ToCRLF(IPuzHTMLToText(IPuzText(doc.value(QLatin1String("intro"))), true));
    g.Texts().DescriptText = ToCRLF(IPuzHTMLToText(IPuzText(doc.value(QLatin1String("notes"))), false));
}

void TIPuzReader::Sudoku()
{
    g.SetSudoku();
    g.Look().ThickBorder = true;
    g.EditRules().NoBars = true;
    const QJsonValue charset = doc.value(QLatin1String("charset"));
    if (!IPuzText(charset).isEmpty())
        g.Kind().AlphabetW = IPuzText(charset);
    const QJsonValue values = doc.value(QLatin1String("values"));
    if (values.isArray())
        for (const QJsonValue& v : values.toArray())
            g.Kind().SudokuStrings << IPuzText(v);
    const int w = g.xmax();
    int box = w == 4 ? 2 : w == 16 ? 4 : 3;
    if (w == 16 && !values.isArray() && charset.isUndefined())
        for (int i = 1; i <= 16; ++i)
            g.Kind().SudokuStrings << QString::number(i);
    int bw = box, bh = box;
    const QJsonValue boxes = doc.value(QLatin1String("boxes"));
    if (boxes.isObject()) {
        // Sizes outside the grid would divide by zero or draw nothing.
        const int ow = IPuzText(boxes[QLatin1String("width")]).toInt();
        const int oh = IPuzText(boxes[QLatin1String("height")]).toInt();
        if (ow >= 1 && ow <= g.xmax())
            bw = ow;
        if (oh >= 1 && oh <= g.ymax())
            bh = oh;
    }
    g.MakeSudokuGrid(bw, bh);
}

void TIPuzReader::Cells()
{
    for (int pass = 1; pass <= 3; ++pass) {
        const QJsonValue rows = doc.value(pass < 3 ? QLatin1String("puzzle") : QLatin1String("solution"));
        if (!rows.isArray())
            break;
        IPuzCollectUnknown(rows, unknown);
        const QJsonArray r = rows.toArray();
        for (int y = 0; y < g.ymax() && y < r.size(); ++y) {
            if (!r[y].isArray())
                continue;
            const QJsonArray row = r[y].toArray();
            // Cells a short row leaves out stay plain squares.
            for (int x = 0; x < g.xmax() && x < row.size(); ++x)
                Cell(pass, x + 1, y + 1, row[x]);
        }
        if (pass == 1)
            g.GetNewNumbers();
    }
}

void TIPuzReader::Letter(int pass, TSquare* sq, const QString& t)
{
    if (pass == 3) {
        g.PutChar(t.left(1), sq);
        if (t.size() > 1)
            sq->SetLetterText(t);
    } else if (pass == 1) {
        sq->SetPuzVisible(true);
    }
}

void TIPuzReader::Cell(int pass, int x, int y, const QJsonValue& cell)
{
    TSquare* sq = g.GetSq(x, y);
    const bool isObject = cell.isObject();
    const QJsonObject obj = cell.toObject();
    const QJsonValue c = isObject ? obj.value(QLatin1String("cell")) : cell;
    auto setNumber = [&](const QString& n) {
        sq->SetCustomNumber(true);
        sq->SetTopLeftNumber(n);
    };
    if (!isObject && (c.isUndefined() || c.isNull())) {
        if (pass == 1)
            g.RemoveSquare(sq);
        return;
    }
    if (c.isString()) {
        const QString t = IPuzText(c);
        if (pass == 2 && t != block && t != sq->TopLeftNumber() && t != empty)
            setNumber(t);
        else if (pass == 2 && t == empty && !sq->TopLeftNumber().isEmpty())
            setNumber(QString());
        else if (pass == 1 && t == block)
            g.PutChar(QStringLiteral(" "), sq);
        if (!IsBlockOrEmpty(t, block, empty) && !t.isEmpty())
            Letter(pass, sq, t);
    } else if (c.isDouble()) {
        const QString t = IPuzText(c);
        if (g.IsSudoku()) {
            if (t != empty) {
                g.PutChar(t.left(1), sq);
                if (pass == 1)
                    sq->SetPuzVisible(true);
                if (t.size() > 1 || t != sq->LetterText())
                    sq->SetLetterText(t);
            }
        } else if (pass == 2) {
            if (t == empty) {
                if (!sq->TopLeftNumber().isEmpty())
                    setNumber(QString());
            } else if (t != sq->TopLeftNumber()) {
                setNumber(t);
            }
        }
    }
    if (!isObject)
        return;
    if (pass == 2) {
        if (c.isUndefined() && !sq->TopLeftNumber().isEmpty())
            setNumber(QString());
        return;
    }
    const QString value = IPuzText(obj.value(QLatin1String("value")));
    if (!value.isEmpty()) {
        g.PutChar(value.left(1), sq);
        if (value.size() > 1)
            sq->SetLetterText(value);
        if (pass == 1)
            sq->SetPuzVisible(true);
    }
    const QJsonValue style = obj.value(QLatin1String("style"));
    if (style.isObject())
        Style(pass, sq, style.toObject());
    else if (style.isString())
        Style(pass, sq, NamedStyle(style.toString()));
}

QJsonObject TIPuzReader::NamedStyle(const QString& name)
{
    // A cell names an entry of the document's style table.
    const QJsonValue entry = doc.value(QLatin1String("styles"))[name];
    if (entry.isObject())
        return entry.toObject();
    missingStyles.insert(name);
    return QJsonObject();
}

void TIPuzReader::Style(int pass, TSquare* sq, const QJsonObject& style)
{
    const int index = sq->GridIndex();
    auto markStyled = [&] {
        if (pass == 1) {
            styled[size_t(index)] = true;
        } else if (pass == 3) {
            sq->SetFormattedSol(true);
            if (!styled[size_t(index)])
                sq->SetNoPuzFormat(true);
        }
    };
    const QString colortext = IPuzText(style.value(QLatin1String("colortext")));
    if (!colortext.isNull()) {
        sq->SetForeColor(XMLToColor(colortext, clDefault));
        markStyled();
    }
    const QString color = IPuzText(style.value(QLatin1String("color")));
    if (!color.isNull()) {
        if (sq->IsBlock())
            sq->SetBlockColor(XMLToColor(color, clDefault));
        else
            sq->SetBackColor(XMLToColor(color, clDefault));
        markStyled();
    }
    if (IPuzText(style.value(QLatin1String("shapebg"))) == QLatin1String("circle"))
        sq->SetBackgroundShape(TBackgroundShape::shpCircle);
    const QString barred = IPuzText(style.value(QLatin1String("barred")));
    if (!barred.isEmpty()) {
        const QPoint p = sq->Pos();
        // Bars are set, never toggled; a bar beyond the grid's edge is ignored.
        auto bar = [&](int x, int y, bool top) {
            if (!g.IsInGrid(x, y))
                return;
            TSquare* s = g.GetSq(x, y);
            if (top)
                s->SetTopBar(true);
            else
                s->SetLeftBar(true);
            g.UpdateAttribs(QPoint(x, y));
        };
        if (barred.contains(QLatin1Char('T')))
            bar(p.x(), p.y(), true);
        if (barred.contains(QLatin1Char('L')))
            bar(p.x(), p.y(), false);
        if (barred.contains(QLatin1Char('B')))
            bar(p.x(), p.y() + 1, true);
        if (barred.contains(QLatin1Char('R')))
            bar(p.x() + 1, p.y(), false);
    }
    if (pass == 1) {
        const QJsonValue mark = style.value(QLatin1String("mark"));
        if (mark.isObject() && mark.toObject().contains(QLatin1String("TR")))
            sq->SetTopRightNumber(IPuzText(mark.toObject().value(QLatin1String("TR"))));
    }
}

void TIPuzReader::Clues()
{
    const QJsonValue clues = doc.value(QLatin1String("clues"));
    if (clues.isObject()) {
        // Each list by its direction, the name before any ":" (what follows
        // is the list's heading); a grid has across and down slots only, so
        // any other list is named in the report.
        const QJsonObject o = clues.toObject();
        bool taken[2] = {false, false};
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QString& name = it.key();
            const qsizetype colon = name.indexOf(QLatin1Char(':'));
            const QString direction = (colon >= 0 ? name.left(colon) : name).trimmed();
            const bool across = direction.compare(QLatin1String("Across"), Qt::CaseInsensitive) == 0;
            const bool down = direction.compare(QLatin1String("Down"), Qt::CaseInsensitive) == 0;
            if ((!across && !down) || taken[across ? 0 : 1]) {
                lost << QStringLiteral("la lista de pistas «%1», que la grilla no tiene").arg(name);
                continue;
            }
            taken[across ? 0 : 1] = true;
            if (colon >= 0)
                (across ? g.ClueSettings().ClueProps.AcrossText : g.ClueSettings().ClueProps.DownText)
                    = name.mid(colon + 1);
            ClueList(it.value(), across);
        }
    }
    g.ClueSettings().ClueFontList
        = QStringList{QStringLiteral("fnil ") + g.ClueSettings().ClueFont.Name() + QLatin1Char(';')};
    g.ClueFontListChange();
    for (int i = 0; i < g.xmaxymax(); ++i) {
        TSquare* sq = g.Square(i);
        for (const bool across : {true, false})
            if (sq->HasWordStart(across) && !sq->Clue(across))
                sq->SetDontNumberBits(sq->DontNumberBits() | DontNumberBit(across));
    }
    Continued(true);
    Continued(false);
}

void TIPuzReader::ClueList(const QJsonValue& list, bool across)
{
    if (!list.isArray())
        return;
    const uint32_t codePage = CharsetCodePage(g.ClueSettings().ClueFont.Charset());
    // The slot before the next clue: a clue given as text alone takes the
    // slot after the one the list named last.
    int previous = -1;
    for (const QJsonValue& entry : list.toArray()) {
        IPuzCollectUnknown(entry, unknown);
        QString n, text;
        QJsonObject obj;
        if (entry.isString()) {
            text = IPuzText(entry);
            for (int i = previous + 1; i < g.xmaxymax(); ++i)
                if (g.Square(i)->IsLet() && g.Square(i)->HasWordStart(across)
                    && !g.Square(i)->TopLeftNumber().isEmpty()) {
                    n = g.Square(i)->TopLeftNumber();
                    break;
                }
            if (n.isNull()) {
                ++cluesWithoutSlot;
                continue;
            }
        } else if (entry.isArray()) {
            const QJsonArray a = entry.toArray();
            n = IPuzText(a.at(0));
            text = IPuzText(a.at(1));
        } else if (entry.isObject()) {
            obj = entry.toObject();
            n = IPuzText(obj.value(QLatin1String("number")));
            if (n.isNull() && obj.value(QLatin1String("numbers")).isArray())
                n = IPuzText(obj.value(QLatin1String("numbers")).toArray().at(0));
            text = IPuzText(obj.value(QLatin1String("clue")));
        }
        if (n.isNull() || text.isNull())
            continue;
        TSquare* sq = g.SquareWithNumber(n);
        if (!sq || !sq->HasWordStart(across)) {
            ++cluesWithoutSlot;
            continue;
        }
        previous = sq->GridIndex();
        continuationTexts[{sq->GridIndex(), across}] = IPuzHTMLToText(text, false);
        auto clue = std::make_unique<TClue>();
        if (g.ClueSettings().ClueProps.ClueNumbering == TClueNumbering::ClNormal
            && n != g.ClueNumberStr(sq->GridIndex()))
            clue->CustomNumber = n;
        if (obj.value(QLatin1String("continued")).isArray()) {
            clue->Links = std::make_unique<TLink>();
            pending[{sq->GridIndex(), across}] = obj.value(QLatin1String("continued")).toArray();
        }
        const QString label = IPuzText(obj.value(QLatin1String("label")));
        if (!label.isNull()) {
            if (clue->Links)
                clue->Links->NumberText = label;
            else
                clue->CustomNumber = label;
        }
        // Line breaks alone keep a clue plain text.
        QString lines = text;
        for (const char* br : {"<br>", "<br/>", "<br />"})
            lines = ReplaceNoCase(lines, QString::fromLatin1(br), QStringLiteral("\r\n"));
        if (!lines.contains(QLatin1Char('<')) && !lines.contains(QLatin1Char('&'))) {
            clue->PlainText = true;
            clue->TextClue = lines;
        } else {
            QString body = IPuzHTMLToRTF(text, codePage);
            static const std::pair<const char*, const char*> kTags[] = {
                {"<b>", "\\b "},       {"<strong>", "\\b "}, {"</b>", "\\b0 "},           {"</strong>", "\\b0 "},
                {"<i>", "\\i "},       {"<em>", "\\i "},     {"</i>", "\\i0 "},           {"</em>", "\\i0 "},
                {"<u>", "\\ul "},      {"</u>", "\\ul0 "},   {"<RTF>", "\\strike "},      {"</RTF>", "\\strike0 "},
                {"<sup>", "\\super "}, {"<sub>", "\\sub "},  {"</sup>", "\\nosupersub "}, {"</sub>", "\\nosupersub "},
                {"<BR>", "\\par "},    {"</BR>", ""}};
            for (const auto& [from, to] : kTags)
                body = ReplaceNoCase(body, QString::fromLatin1(from), QString::fromLatin1(to));
            const QString rtf
                = QStringLiteral("{{\\colortbl ;\\red0\\green0\\blue0;}\\viewkind4\\uc1\\pard\\cf1\\f0\\fs")
                + QString::number(2 * g.ClueSettings().ClueFont.Size()) + QLatin1Char(' ') + body
                + QStringLiteral("\\par }\r\n");
            clue->PlainText = false;
            clue->RTFClue = rtf.toLatin1();
        }
        clue->GridString = g.GetGridString(sq->Pos(), across);
        const QString enumeration = IPuzText(obj.value(QLatin1String("enumeration")));
        if (!enumeration.isNull())
            clue->Format = QString(enumeration).replace(QLatin1Char(' '), QLatin1Char(','));
        const QString answer = IPuzText(obj.value(QLatin1String("answer")));
        if (!answer.isNull())
            clue->Solution = answer;
        if (clue->Format.isEmpty())
            clue->Format
                = !clue->Solution.isEmpty() ? GetWordFormat(clue->Solution) : QString::number(clue->GridString.size());
        if (clue->GridString.contains(QChar(BlankLetter)))
            clue->GridString.clear();
        sq->SetClue(across, std::move(clue));
    }
}

void TIPuzReader::Continued(bool across)
{
    for (int i = 0; i < g.xmaxymax(); ++i) {
        TSquare* head = g.Square(i);
        TClue* cur = head->Clue(across);
        const auto it = pending.find({i, across});
        if (!cur || !cur->Links || !cur->Links->IsHead() || it == pending.end())
            continue;
        const QJsonArray elements = it->second;
        pending.erase(it);
        std::set<std::pair<int, bool>> chain{{i, across}};
        const QPoint headPos = head->Pos();
        const bool headDirec = across;
        QPoint prevPos = head->Pos();
        bool prevDirec = across;
        for (const QJsonValue& el : elements) {
            const QJsonObject o = el.toObject();
            TSquare* target = g.SquareWithNumber(IPuzText(o.value(QLatin1String("number"))));
            if (!target || IPuzText(o.value(QLatin1String("number"))).isEmpty())
                continue;
            const bool direc = IPuzText(o.value(QLatin1String("direction"))) == QLatin1String("Across");
            // A slot already in the chain (the head's own among them) would
            // free the clue being linked.
            if (!chain.insert({target->GridIndex(), direc}).second)
                continue;
            cur->Links->NextPos = target->Pos();
            cur->Links->NextDirec = direc;
            auto next = std::make_unique<TClue>();
            next->GridString = g.GetGridString(target->Pos(), direc);
            next->Links = std::make_unique<TLink>();
            next->Links->PreviousPos = prevPos;
            next->Links->PreviousDirec = prevDirec;
            // The list's text for the slot is its link text, unless it is
            // the one the program shows for it anyway.
            const auto text = continuationTexts.find({target->GridIndex(), direc});
            if (text != continuationTexts.end() && !text->second.trimmed().isEmpty()
                && text->second != g.FormatSeeText(g.ClueNumberStr(g.SqAt(headPos)->GridIndex()), headDirec, direc))
                next->Links->LinkText = text->second;
            TClue* made = next.get();
            target->SetClue(direc, std::move(next));
            cur = made;
            prevPos = target->Pos();
            prevDirec = direc;
        }
        cur->Links->NextPos = QPoint(0, 0);
    }
}

void TIPuzReader::Report()
{
    for (const QString& name : missingStyles)
        lost << QStringLiteral("el estilo «%1», que el archivo no define").arg(name);
    if (cluesWithoutSlot > 0)
        lost << QStringLiteral("%1 pista(s) sin casilla de la grilla que les corresponda").arg(cluesWithoutSlot);
    QString text;
    if (!lost.isEmpty())
        text = QStringLiteral("El crucigrama no puede guardar esto del archivo iPuz, que se ha dejado fuera:\n")
            + ItemLines(lost);
    if (!unknown.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += QStringLiteral("iPuz contiene características desconocidas (etiquetas mostradas a continuación) que "
                               "han sido ignoradas:\n\n")
            + NamesBlock(unknown);
    }
    if (!text.isEmpty())
        MsgBox(text, QStringLiteral("iPuz"), MB_OK | MB_ICONINFORMATION | MB_PLAINTEXT);
}

} // namespace

QString IPuzText(const QJsonValue& v)
{
    // A string of the file is text from elsewhere: its control characters
    // (a NUL, ESC, BEL) and what a reader cannot see (format characters,
    // noncharacters) never enter the puzzle.
    if (v.isString())
        return WithoutControlChars(WithoutInvisibleMarks(v.toString()));
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QLocale::c().toString(d, 'g', 15);
    }
    return QString();
}

void IPuzCollectUnknown(const QJsonValue& v, QStringList& unknown)
{
    if (v.isArray()) {
        for (const QJsonValue& e : v.toArray())
            IPuzCollectUnknown(e, unknown);
    } else if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QString name = it.key();
            if (!kKnownNames.contains(QLatin1Char(';') + name + QLatin1Char(';'))) {
                const auto at = std::lower_bound(unknown.begin(), unknown.end(), name);
                if (at == unknown.end() || *at != name)
                    unknown.insert(at, name);
            }
            IPuzCollectUnknown(it.value(), unknown);
        }
    }
}

QString IPuzHTMLToText(const QString& text, bool keepUnknown)
{
    QString s = text;
    if (s.contains(QLatin1Char('<'))) {
        for (const char* br : {"<br>", "<br/>", "<br />"})
            s = ReplaceNoCase(s, QString::fromLatin1(br), QStringLiteral("\r\n"));
        s = ReplaceNoCase(s, QStringLiteral("<strong>"), QStringLiteral("<b><i>"));
        s = ReplaceNoCase(s, QStringLiteral("</strong>"), QStringLiteral("</i></b>"));
        s = ReplaceNoCase(s, QStringLiteral("<em>"), QStringLiteral("<b>"));
        s = ReplaceNoCase(s, QStringLiteral("</em>"), QStringLiteral("</b>"));
    }
    QString out;
    out.reserve(s.size());
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (c != QLatin1Char('&')) {
            out += c;
            continue;
        }
        if (i + 1 < n && s[i + 1] == QLatin1Char('#')) {
            const qsizetype semi = s.indexOf(QLatin1Char(';'), i + 2);
            if (semi < 0) {
                // No closing ";": the text stays as written.
                out += c;
                continue;
            }
            QString num = s.mid(i + 2, semi - i - 2);
            int base = 10;
            if (!num.isEmpty()
                && (num[0] == QLatin1Char('x') || num[0] == QLatin1Char('X') || num[0] == QLatin1Char('$'))) {
                base = 16;
                num.remove(0, 1);
            }
            bool ok = false;
            const uint code = num.toUInt(&ok, base);
            // Surrogate halves and codes beyond Unicode are no characters;
            // a control character written as a reference is as unwelcome
            // as one written as itself.
            const bool control
                = (code < 0x20 && code != '\t' && code != '\n' && code != '\r') || (code >= 0x7F && code <= 0x9F);
            if (!ok || code == 0 || control || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                out += QLatin1Char('?');
            else
                out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
            i = semi;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && s[j].unicode() < 128 && s[j].isLetter())
            ++j;
        if (j > i + 1 && j < n && s[j] == QLatin1Char(';')) {
            const QString name = s.mid(i + 1, j - i - 1);
            const auto it = EntityTable().constFind(name);
            if (it != EntityTable().constEnd()) {
                out += QChar(*it);
            } else if (keepUnknown) {
                out += s.mid(i, j - i + 1);
            } else {
                static const QHash<QString, QChar> kBasic = {{QStringLiteral("lt"), QLatin1Char('<')},
                                                             {QStringLiteral("gt"), QLatin1Char('>')},
                                                             {QStringLiteral("amp"), QLatin1Char('&')},
                                                             {QStringLiteral("quot"), QLatin1Char('"')}};
                out += kBasic.value(name, QLatin1Char('?'));
            }
            i = j;
            continue;
        }
        out += c;
    }
    return out;
}

QString IPuzHTMLToRTF(const QString& text, uint32_t codePage)
{
    return RTFEscapeText(IPuzHTMLToText(text, false), codePage, false);
}

void ReadIPuz(TGrid& grid, const QJsonObject& doc)
{
    TIPuzReader(grid, doc).Run();
}

} // namespace qlx
