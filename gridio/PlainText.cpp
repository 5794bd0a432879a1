// Three text routes of a grid: plain text of grids, clue lists and word
// lists; clues imported from text lines; a word pasted into the grid.

#include "gridio/PlainText.h"

#include "gridio/ClueLists.h"

#include "base/Exceptions.h"
#include "base/WordFormats.h"
#include "richtext/RichEdit.h"
#include "grid/ClueRichEdit.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "platform/Locale.h"
#include "platform/MsgBox.h"
#include "wordlists/WordListLetterMaps.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace qlx {

namespace {

const QString kImportCaption = QStringLiteral("Abrir rompecabezas");
const QString kTooFewLines = QStringLiteral("Formato incorrecto: los archivos de texto no tienen suficientes pistas");
const QString kBadText = QStringLiteral("Formato de texto no válido.");
const QString kTooManyLines = QStringLiteral(
    "Cuidado: el archivo de texto parece tener demasiadas líneas de pista - importar podría no ser correcto");
const QString kBarsMessage = QStringLiteral("La grilla contiene barras que no pueden exportarse a texto");
const QString kPasteFailed = QStringLiteral("No se pudo pegar la palabra en la grilla");

const QString CRLF = QStringLiteral("\r\n");

// The number alignment of the clue properties, right for one export and
// restored afterwards (a hidden alignment stays hidden).
class TAlignRightScope {
public:
    explicit TAlignRightScope(TGrid& g)
        : m_g(g)
        , m_saved(g.ClueSettings().ClueProps.NumAlign)
    {
        if (m_saved != TClueNumAlign::numAlignHide)
            g.ClueSettings().ClueProps.NumAlign = TClueNumAlign::numAlignRight;
    }
    ~TAlignRightScope() { m_g.ClueSettings().ClueProps.NumAlign = m_saved; }
    TAlignRightScope(const TAlignRightScope&) = delete;
    TAlignRightScope& operator=(const TAlignRightScope&) = delete;

private:
    TGrid& m_g;
    TClueNumAlign m_saved;
};

void RemoveEmptyTop(QStringList& lines)
{
    while (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
}

} // namespace

bool IsHeadingLine(const QString& line, const QString& word, const QString& ownText)
{
    const QString up = line.toUpper();
    qsizetype at = up.indexOf(word);
    if (at < 0 && !ownText.trimmed().isEmpty())
        at = up.indexOf(ownText.trimmed().toUpper());
    if (at < 0)
        return false;
    for (qsizetype i = 0; i < at; ++i)
        if (up[i].isDigit())
            return false;
    return true;
}

namespace {

bool StartsWithDigit(const QString& s)
{
    return !s.isEmpty() && s[0].isDigit();
}

// Where the number in front of an imported line ends: its digits, and the
// numbers of linked answers ("1/4", or "1/4V" where a square starts two).
qsizetype NumberEnd(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i].isDigit())
        ++i;
    // Linked answers print the numbers of all their slots: the rest of the
    // number goes too, or the clue would keep "4." in front.
    const auto digitsFrom = [&](qsizetype k) {
        while (k < s.size() && s[k].isDigit())
            ++k;
        return k;
    };
    while (i > 0 && i + 1 < s.size() && s[i] == u'/' && s[i + 1].isDigit()) {
        qsizetype k = digitsFrom(i + 1);
        if (k + 1 < s.size() && s[k].isLetter() && QStringView(u"\t ./").contains(s[k + 1]))
            ++k;
        else if (k + 1 == s.size() && s[k].isLetter())
            ++k;
        if (k < s.size() && !QStringView(u"\t ./").contains(s[k]))
            break;
        i = k;
    }
    return i;
}

// A line without its number and the blanks, dots and slashes after it.
QStringView WithoutNumber(const QString& s)
{
    qsizetype i = NumberEnd(s);
    while (i < s.size() && QStringView(u"\t ./").contains(s[i])) {
        if (QStringView(s).mid(i, 3) == u"...")
            break;
        ++i;
    }
    return QStringView(s).mid(i);
}

// One imported line, without its number, as a clue; null when nothing is
// left of it.
std::unique_ptr<TClue> ClueFromImportLine(const QString& s, const QString& gridString, const QString& noClueTxt)
{
    // The unwritten clue's text, as the list prints it, is no clue.
    if (!noClueTxt.isEmpty() && s == noClueTxt)
        return std::make_unique<TClue>();
    if (PlainTextClueUnescaped(s).trimmed().isEmpty())
        return nullptr;
    auto clue = std::make_unique<TClue>();
    // The enumeration is read before the escapes go: an escaped "(" is the
    // clue's own.
    clue->SetClueFromText(s, gridString);
    clue->TextClue = PlainTextClueUnescaped(clue->TextClue);
    return clue;
}

// One way of reading the clue lines: what stands between a number and its
// clue (null: the blanks, dots and slashes each line holds there), whether
// every line ends in that and its answer, and the clue lines so read
// (parts of the lines read, which outlive it).
struct TClueReading {
    QString Separator;
    bool Answers = false;
    std::vector<QStringView> Bodies;
};

// Every reading of the lines that fits them all, without two that read the
// same; answers[i] is line i's answer as the grid holds it, and period what
// the puzzle's clue lists write after a number ("." or nothing).
std::vector<TClueReading> ClueReadings(const std::vector<QString>& lines, const std::vector<QString>& answers,
                                       bool numbered, const QString& period)
{
    std::vector<TClueReading> r;
    // Two readings that give the same clues are one: a clue has no blanks
    // at its ends.
    const auto add = [&r](TClueReading reading) {
        for (TClueReading& known : r)
            if (std::equal(known.Bodies.begin(), known.Bodies.end(), reading.Bodies.begin(), reading.Bodies.end(),
                           [](QStringView a, QStringView b) { return a.trimmed() == b.trimmed(); }))
                return;
        r.push_back(std::move(reading));
    };
    if (!numbered) {
        TClueReading asRead;
        for (const QString& line : lines)
            asRead.Bodies.push_back(line);
        add(std::move(asRead));
        return r;
    }
    // A typed separator: every line's number followed by the same text.
    // Where the clues begin alike, each length of the shared text fits; a
    // separator that starts with digits reads as the number's end, so the
    // shared text may start that many digits before.
    std::vector<TClueReading> typed;
    std::vector<qsizetype> ends;
    for (const QString& line : lines)
        ends.push_back(NumberEnd(line));
    // One line shares all of itself: a separator is told by two or more.
    // A separator the user types is short: longer shared text is the
    // clues' own, and a file of long alike lines makes no more readings.
    constexpr qsizetype kLongestSeparator = 32;
    const bool allNumbered
        = lines.size() > 1 && std::all_of(ends.begin(), ends.end(), [](qsizetype e) { return e > 0; });
    // A separator may start with a few digits, not more.
    constexpr qsizetype kSeparatorDigits = 3;
    for (qsizetype back = 0; allNumbered && back <= kSeparatorDigits; ++back) {
        bool fits = true;
        for (size_t i = 0; i < lines.size() && fits; ++i)
            fits = ends[i] - back >= 1 && (back == 0 || lines[i][ends[i] - back].isDigit());
        if (!fits)
            break;
        QString shared = lines[0].mid(ends[0] - back, kLongestSeparator);
        for (size_t i = 1; i < lines.size(); ++i) {
            const QStringView rest = QStringView(lines[i]).mid(ends[i] - back);
            qsizetype k = 0;
            while (k < shared.size() && k < rest.size() && shared[k] == rest[k])
                ++k;
            shared.truncate(k);
        }
        for (qsizetype k = std::max<qsizetype>(back, 1); k <= std::min(shared.size(), kLongestSeparator); ++k) {
            TClueReading t{shared.left(k), false, {}};
            for (size_t i = 0; i < lines.size(); ++i)
                t.Bodies.push_back(QStringView(lines[i]).mid(ends[i] - back + k));
            typed.push_back(std::move(t));
        }
    }
    // The box shows the first few readings and takes the first by default:
    // the lines as the export writes them by default (the number, the
    // puzzle's period and a blank), then clues with their answers, then a
    // separator of blanks and marks (the longest first), then the lines as
    // the import has always read them, then a separator with letters that
    // ends in a blank or a mark, then one that ends inside a word.
    const auto marked = [](const TClueReading& t) {
        return !t.Separator.back().isLetterOrNumber();
    };
    std::stable_sort(typed.begin(), typed.end(), [&](const TClueReading& a, const TClueReading& b) {
        if (marked(a) != marked(b))
            return marked(a);
        return marked(a) ? a.Separator.size() > b.Separator.size() : a.Separator.size() < b.Separator.size();
    });
    const QString byDefault = period + u' ';
    for (const TClueReading& t : typed)
        if (t.Separator == byDefault)
            add(t);
    // Clues with answers: each line ends in the separator and its answer.
    // The export writes its separator after the number's period (this
    // puzzle's, or that of the puzzle the file came from) and again before
    // the answer, where the period is not.
    for (const TClueReading& t : typed) {
        QStringList answerSeps{t.Separator};
        if (t.Separator.size() > 1 && t.Separator.startsWith(u'.'))
            answerSeps << t.Separator.mid(1);
        for (const QString& sep : std::as_const(answerSeps)) {
            TClueReading withAnswers{t.Separator, true, {}};
            for (size_t i = 0; i < t.Bodies.size(); ++i) {
                const QStringView body = t.Bodies[i];
                const qsizetype cut = body.size() - answers[i].size() - sep.size();
                if (answers[i].isEmpty() || cut < 1 || !body.mid(cut).startsWith(sep)
                    || UserUpperCase(body.mid(cut + sep.size()).toString()) != UserUpperCase(answers[i]))
                    break;
                withAnswers.Bodies.push_back(body.left(cut));
            }
            if (withAnswers.Bodies.size() == lines.size())
                add(std::move(withAnswers));
        }
    }
    // A separator of marks alone is typed; one that holds letters may be
    // the start the clues share, so the lines as the import has always read
    // them come before it.
    const auto marksOnly = [](const TClueReading& t) {
        return std::none_of(t.Separator.begin(), t.Separator.end(), [](QChar c) { return c.isLetterOrNumber(); });
    };
    for (const TClueReading& t : typed)
        if (marked(t) && marksOnly(t))
            add(t);
    TClueReading plain;
    for (const QString& line : lines)
        plain.Bodies.push_back(WithoutNumber(line));
    add(std::move(plain));
    for (const TClueReading& t : typed)
        if (marked(t) && !marksOnly(t))
            add(t);
    for (const TClueReading& t : typed)
        if (!marked(t))
            add(t);
    return r;
}

// The reading the user takes where more than one fits: the box shows each
// with the first line where they part. Cancel leaves the grid as it was.
const TClueReading& ChosenReading(const std::vector<TClueReading>& readings)
{
    // The buttons' results, clear of the box's own (IDCANCEL and the rest).
    constexpr int kFirstReading = 100;
    if (readings.size() == 1)
        return readings.front();
    const size_t shown = std::min<size_t>(readings.size(), 6);
    size_t line = 0;
    while (line + 1 < readings.front().Bodies.size()
           && std::all_of(readings.begin(), readings.begin() + qsizetype(shown),
                          [&](const TClueReading& t) { return t.Bodies[line] == readings.front().Bodies[line]; }))
        ++line;
    MsgBoxRequest box;
    box.caption = kImportCaption;
    box.flags = MB_ICONQUESTION | MB_TASKMODAL;
    box.text = QStringLiteral("Las líneas del archivo pueden leerse de %1 maneras. La pista %2 en cada una:\n")
                   .arg(readings.size())
                   .arg(line + 1);
    for (size_t k = 0; k < shown; ++k) {
        const TClueReading& t = readings[k];
        const QString how = t.Separator.isNull() ? QStringLiteral("tras el número, sin blancos, puntos ni barras")
                                                 : QStringLiteral("tras el número y \"%1\"").arg(t.Separator)
                + (t.Answers ? QStringLiteral(", sin la respuesta") : QString());
        box.text += QStringLiteral("\n%1. %2: \"%3\"")
                        .arg(k + 1)
                        .arg(how, PlainTextClueUnescaped(t.Bodies[line].toString()));
        box.buttons.emplace_back(kFirstReading + int(k), QStringLiteral("Lectura %1").arg(k + 1));
    }
    box.buttons.emplace_back(IDCANCEL, QStringLiteral("Cancelar"));
    const int answer = MsgBoxAsk(box) - kFirstReading;
    if (answer < 0 || answer >= int(shown))
        throw EAbort();
    return readings[size_t(answer)];
}

} // namespace

QString PlainTextClueEscaped(const QString& text, const QString& noClueTxt, bool leadingDigit)
{
    QString r;
    r.reserve(text.size() + 2);
    const qsizetype enumeration = TClue::EnumerationStart(text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A tab would read as the number's separator, a line end as the
        // next clue.
        if (c == u'\r' || c == u'\n' || c == u'\t') {
            r += c == u'\r' ? QStringLiteral("\\r") : c == u'\n' ? QStringLiteral("\\n") : QStringLiteral("\\t");
            continue;
        }
        if (c == u'\\' || i == enumeration)
            r += u'\\';
        else if ((i == 0 && (c == u' ' || c == u'.' || c == u'/' || (leadingDigit && c.isDigit())))
                 || (i + 1 == text.size() && c == u' '))
            r += u'\\';
        r += c;
    }
    if (!noClueTxt.isEmpty() && text == noClueTxt)
        r.prepend(u'\\');
    return r;
}

QString PlainTextClueUnescaped(const QString& line)
{
    if (!line.contains(u'\\'))
        return line;
    QString r;
    r.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != u'\\' || i + 1 == line.size()) {
            r += line[i];
            continue;
        }
        const QChar next = line[++i];
        r += next == u'n' ? QChar(u'\n') : next == u'r' ? QChar(u'\r') : next == u't' ? QChar(u'\t') : next;
    }
    return r;
}

TEncoding PlainTextFileEncoding(int charSetChoice)
{
    return charSetChoice == 1 ? TEncoding::Utf8() : charSetChoice == 2 ? TEncoding::Utf16LE() : TEncoding::AnsiEnc();
}

QString PlainTextSeparator(const QString& clueNumTxt)
{
    return clueNumTxt.compare(QStringLiteral("TB"), Qt::CaseInsensitive) == 0 ? QStringLiteral("\t") : clueNumTxt;
}

QString ExpandPlainTextTabs(const QString& text, const QString& clueNumTxt, int numWidth)
{
    const QString sep = PlainTextSeparator(clueNumTxt);
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\t') {
            out += c;
            continue;
        }
        if (i == 0)
            continue;
        const QChar before = text[i - 1];
        if (before == u'\r' || before == u'\n')
            continue;
        if (numWidth > 0 && before.isDigit()) {
            qsizetype k = out.size();
            while (k > 0 && (out[k - 1].isDigit() || out[k - 1] == u'/'))
                --k;
            const qsizetype run = out.size() - k;
            if (run < numWidth)
                out.insert(k, QString(numWidth - run, u' '));
        }
        out += sep;
        if (i + 1 < text.size() && text[i + 1] == u'\t')
            ++i;
    }
    return out;
}

QString PastedWordText(const QString& text)
{
    QString first = text;
    const qsizetype nl = first.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    if (nl >= 0)
        first.truncate(nl);
    QString clean;
    for (QChar c : first)
        if (c.unicode() >= 32 && c.unicode() != 127)
            clean += c;
    return clean.trimmed();
}

// ---------------------------------------------------------------- plain text

QString TGrid::PlainTextClueList(TExportWhat aCopy, const TPlainTextOpts& opts, int numWidth)
{
    int fonIndex = 0;
    const QString start = GetRTFClueStart(fonIndex);
    TFormattedOpts fo;
    fo.FonIndex = fonIndex;
    fo.TextOpts = &opts;
    if (opts.WithAnswers)
        fo.WithAnswerStr = PlainTextSeparator(opts.ClueNumTxt);
    fo.NoPara = opts.OnePara;
    if (opts.OnePara)
        fo.ClueSep = opts.OneParaClueSep;
    if (ClueSettings().ClueProps.ClueNumbering == TClueNumbering::ClByPosition) {
        fo.ClueLineSeparator = opts.ClueLineSep;
        if (opts.ClueLineSep.trimmed().isEmpty())
            fo.CluePeriod = TCluePeriodOpt::cluePeriodAdd;
    }
    const QString doc = start + GetFormattedClues(aCopy, fo) + QStringLiteral("\\par\\par}");
    TRichTextBuffer edit;
    edit.SetAnsiRTF(StringToCharset(doc, ClueSettings().ClueFont.Charset()));
    QString text = ExpandPlainTextTabs(TrimRightControls(edit.Text()), opts.ClueNumTxt, numWidth);
    // The lists keep a number and its clue together with a no-break space;
    // a text file has ordinary ones.
    text.replace(QChar(0x00A0), u' ');
    text.replace(u'\n', CRLF);
    return text;
}

QString TGrid::GetPlainText(TExportWhats copies, const TPlainTextOpts& opts)
{
    TAlignRightScope alignRight(*this);
    int numWidth = 0;
    if (opts.AlignRight)
        numWidth = GetNumClues(true, false) >= 100 || GetNumClues(false, false) >= 100 ? 3 : 2;
    QString out;
    const bool wantSolution = copies.Has(ExpSolution) || (IsWordSearch() && copies.Has(ExpPuzzle));
    const bool wantPuzzle = copies.Has(ExpPuzzle) && !IsWordSearch();
    if ((wantSolution || wantPuzzle) && !IsSudoku()) {
        for (int i = 0; i < xmaxymax(); ++i) {
            if (Square(i)->LeftBar() || Square(i)->TopBar()) {
                MsgBox(kBarsMessage, QStringLiteral("Error"), MB_ICONERROR);
                throw EAbort();
            }
        }
    }
    auto gridText = [&](bool puzzle) {
        QString t;
        for (int y = 1; y <= ymax(); ++y) {
            for (int x = 1; x <= xmax(); ++x) {
                const TSquare* sq = GetSq(x, y);
                switch (sq->BlockType()) {
                case TBlock::Void: t += opts.VoidCh; break;
                case TBlock::Block:
                case TBlock::ClueBlock:
                case TBlock::PictureVoid: t += opts.BlockCh; break;
                case TBlock::NonBlock:
                    if (puzzle && (sq->IsBlank() || !sq->PuzVisible()))
                        t += u'?';
                    else if (sq->IsBlank())
                        t += u' ';
                    else if (sq->LetterText().size() > 1)
                        t += u'|' + sq->LetterText() + u'|';
                    else
                        t += sq->LetterText();
                    break;
                }
            }
            t += CRLF;
        }
        return t;
    };
    if (wantSolution)
        out += gridText(false);
    if (wantPuzzle) {
        if (!out.isEmpty())
            out += CRLF;
        out += gridText(true);
    }
    for (TExportWhat list : {ExpClues, ExpAnswers, ExpCitations, ExpFillIn}) {
        if (!copies.Has(list) || (list == ExpFillIn && IsWordSearch()) || (IsNumberedList(list) && !HasClueLists()))
            continue;
        if (!out.isEmpty())
            out += CRLF;
        out += PlainTextClueList(list, opts, numWidth);
    }
    if (copies.Has(ExpWordList) || copies.Has(ExpSearchWords)) {
        std::vector<std::pair<QString, const void*>> words;
        GetPuzWdStrings(words, false, opts.AnswerCase);
        QStringList list;
        for (const auto& w : words)
            list << w.first.trimmed();
        list.sort();
        if (!out.isEmpty())
            out += CRLF;
        for (const QString& w : std::as_const(list))
            out += w + CRLF;
    }
    if (copies.Has(ExpLetterGridSol)) {
        if (!out.isEmpty())
            out += CRLF;
        out += CodeSolutionText();
    }
    return out;
}

QByteArray TGrid::ClueListRTFDocument(TExportWhat aCopy)
{
    int fonIndex = 0;
    const QString start = GetRTFClueStart(fonIndex);
    TFormattedOpts fo;
    fo.FonIndex = fonIndex;
    return StringToCharset(start + GetFormattedClues(aCopy, fo) + u'}', ClueSettings().ClueFont.Charset());
}

void TGrid::CopyClues(TExportWhat aCopy)
{
    const QByteArray rtf = ClueListRTFDocument(aCopy);
    QString plain;
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData(); data && data->hasText())
        plain = data->text();
    CopyRTFToClipboard(rtf, plain);
}

QString ClueStylesLostWarning(TGrid& grid)
{
    const uint8_t fontStyle = grid.ClueSettings().ClueFont.Style();
    bool bold = false, italic = false, underline = false, super = false, sub = false;
    for (int i = 0; i < grid.xmaxymax(); ++i) {
        for (const bool across : {true, false}) {
            TClue* clue = grid.Square(i)->Clue(across);
            if (!clue || clue->PlainText || !TClue::HasClue(clue))
                continue;
            TRichTextBuffer edit;
            ClueToRichEdit(*clue, edit, grid, &grid.ClueSettings().ClueFont, false);
            for (QTextBlock b = edit.Document()->begin(); b.isValid(); b = b.next()) {
                for (auto it = b.begin(); !it.atEnd(); ++it) {
                    const QTextFragment f = it.fragment();
                    if (!f.isValid() || f.text().trimmed().isEmpty())
                        continue;
                    const QTextCharFormat c = f.charFormat();
                    bold = bold || (c.fontWeight() >= QFont::DemiBold && !(fontStyle & fsBold));
                    italic = italic || (c.fontItalic() && !(fontStyle & fsItalic));
                    underline = underline || (c.fontUnderline() && !(fontStyle & fsUnderline));
                    super = super || c.verticalAlignment() == QTextCharFormat::AlignSuperScript;
                    sub = sub || c.verticalAlignment() == QTextCharFormat::AlignSubScript;
                }
            }
        }
    }
    QStringList lost;
    if (bold)
        lost << QStringLiteral("negrita");
    if (italic)
        lost << QStringLiteral("cursiva");
    if (underline)
        lost << QStringLiteral("subrayado");
    if (super)
        lost << QStringLiteral("superíndice");
    if (sub)
        lost << QStringLiteral("subíndice");
    if (lost.isEmpty())
        return QString();
    return QStringLiteral("El texto sin formato no guarda el formato de las pistas: se exportaron sin %1.")
        .arg(lost.join(QStringLiteral(", ")));
}

// ---------------------------------------------------------------- clue import

QString ClueImportText(const QString& fileName, std::optional<TEncoding> chosen)
{
    if (chosen)
        return LoadTextFile(fileName, chosen, true);
    int preamble = 0;
    // Bytes without a mark that are valid UTF-8 are UTF-8: eight-bit text of
    // a code page almost never is, and where the text export wrote some that
    // is, it said so (PlainTextExportWarning).
    if (DetectFileEncoding(fileName, preamble).kind == TEncoding::Ansi && IsUTF8File(fileName, 40000000))
        return LoadTextFile(fileName, TEncoding::Utf8(), true);
    return LoadTextFile(fileName, std::nullopt, true);
}

QString PlainTextExportWarning(const QString& text, const TEncoding& encoding)
{
    if (const qsizetype lost = encoding.UnencodableCount(text))
        return UnencodableWarning(lost);
    if (encoding.kind != TEncoding::Ansi && encoding.kind != TEncoding::CodePage)
        return QString();
    const QByteArray bytes = encoding.Encode(text);
    if (!IsValidUtf8(bytes) || QString::fromUtf8(bytes) == text)
        return QString();
    return QStringLiteral("El archivo se guardó, pero sus bytes en la página de códigos del sistema también son "
                          "UTF-8 válido y al importarlo se leerán como UTF-8, con otros caracteres. Exporte en "
                          "UTF-8 para conservarlos.");
}

void TGrid::ImportClues(QStringList L)
{
    try {
        FixupSolutionWords(false, true);
        for (QString& line : L)
            line = line.trimmed();
        RemoveEmptyTop(L);
        bool bracketed = false;
        if (!L.isEmpty()) {
            bracketed = L.first().toUpper().contains(QStringLiteral("<ACROSS>"));
            if (IsHeadingLine(L.first(), QStringLiteral("ACROSS"), ClueSettings().ClueProps.AcrossText)) {
                L.removeFirst();
                RemoveEmptyTop(L);
            }
        }
        // The slots in import order: across by rows, down by rows or (by
        // position) by columns.
        auto slotsOf = [this](bool across) {
            std::vector<TSquare*> list;
            const bool byColumns = !across && ClueSettings().ClueProps.ClueNumbering == TClueNumbering::ClByPosition;
            if (byColumns) {
                for (int x = 1; x <= xmax(); ++x)
                    for (int y = 1; y <= ymax(); ++y)
                        if (GetSq(x, y)->HasClueStartDirec(false))
                            list.push_back(GetSq(x, y));
            } else {
                for (int i = 0; i < xmaxymax(); ++i)
                    if (Square(i)->HasClueStartDirec(across))
                        list.push_back(Square(i));
            }
            return list;
        };
        const std::vector<TSquare*> acrossSlots = slotsOf(true);
        const std::vector<TSquare*> downSlots = slotsOf(false);
        bool strip = true;
        if (acrossSlots.size() > 3) {
            for (qsizetype i = 0; i < L.size() && i < qsizetype(acrossSlots.size()); ++i)
                if (!L[i].isEmpty() && !StartsWithDigit(L[i]))
                    strip = false;
        }

        // Every line is matched to its slot before anything changes.
        struct TPlanned {
            TSquare* Sq;
            bool Across;
            QString Line;
        };
        std::vector<TPlanned> plan;
        auto take = [&](const std::vector<TSquare*>& squares, bool across) {
            for (TSquare* sq : squares) {
                if (L.isEmpty() || L.first().isEmpty()) {
                    MsgBox(kTooFewLines, kImportCaption, MB_ICONERROR | MB_TASKMODAL);
                    throw EAbort();
                }
                plan.push_back({sq, across, L.takeFirst()});
            }
        };
        take(acrossSlots, true);
        RemoveEmptyTop(L);
        if (!L.isEmpty()) {
            const bool down = bracketed
                ? L.first().toUpper().contains(QStringLiteral("<DOWN>"))
                    && IsHeadingLine(L.first(), QStringLiteral("<DOWN>"), QString())
                : IsHeadingLine(L.first(), QStringLiteral("DOWN"), ClueSettings().ClueProps.DownText);
            if (down) {
                L.removeFirst();
                RemoveEmptyTop(L);
            }
        }
        take(downSlots, false);
        std::vector<QString> lines, answers;
        for (const TPlanned& p : plan) {
            lines.push_back(p.Line);
            answers.push_back(GetSolutionWord(p.Sq->Pos(), p.Across, false, false));
        }
        const std::vector<TClueReading> readings
            = ClueReadings(lines, answers, strip, ClueSettings().ClueProps.NumPeriod ? QStringLiteral(".") : QString());
        const TClueReading& reading = ChosenReading(readings);

        // Applied in one undo step.
        m_histList->SetEndOp(true);
        m_orphanClues.clear();
        for (int i = 0; i < xmaxymax(); ++i) {
            TSquare* sq = Square(i);
            if (sq->IsBlank()) {
                AddHist(*sq);
                sq->SetLetterText(QStringLiteral("?"));
            }
        }
        m_histList->SetEndOp(true);
        for (size_t i = 0; i < plan.size(); ++i) {
            const TPlanned& p = plan[i];
            ClearClueLinks(p.Sq, p.Across);
            const QString gs = GetGridString(p.Sq->Pos(), p.Across);
            std::unique_ptr<TClue> clue
                = ClueFromImportLine(reading.Bodies[i].toString(), gs, Host() ? Host()->NoClueTxt() : QString());
            if (!clue)
                continue;
            if (const TClue* old = p.Sq->Clue(p.Across)) {
                if (old->GridString == gs) {
                    clue->Solution = old->Solution;
                    if (clue->TextClue != old->TextClue && clue->Citation.isEmpty()) {
                        clue->Citation = old->Citation;
                        if (clue->Format.isEmpty())
                            clue->Format = old->Format;
                    }
                }
                clue->IsTheme = old->IsTheme;
                clue->Tags = old->Tags;
            }
            clue->GridString = gs;
            if (clue->Format.isEmpty())
                clue->Format = !clue->Solution.isEmpty() ? GetWordFormat(clue->Solution) : QString::number(gs.size());
            if (gs.contains(QChar(BlankLetter)))
                clue->GridString.clear();
            p.Sq->SetClue(p.Across, std::move(clue));
        }
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        MsgBox(kBadText, kImportCaption, MB_ICONERROR | MB_TASKMODAL);
        throw EAbort();
    }
    SetHasChanged(true);
    if (m_view)
        m_view->RedrawAll();
    RemoveEmptyTop(L);
    if (!L.isEmpty()) {
        const QString first = L.first().trimmed();
        const bool hasAlnum = std::any_of(first.begin(), first.end(),
                                          [](QChar c) { return c.unicode() < 128 && (c.isLetterOrNumber()); });
        if (first.size() > 1 && hasAlnum)
            MsgBox(kTooManyLines, kImportCaption, MB_ICONINFORMATION | MB_TASKMODAL);
    }
}

// ---------------------------------------------------------------- paste

bool TGrid::Paste(const QString& pasteString)
{
    if (EditRules().LockedGrid)
        return false;
    bool written = false;
    try {
        QString text = PastedWordText(pasteString.isEmpty() ? QGuiApplication::clipboard()->text() : pasteString);
        const bool exact = !text.contains(u'?');
        while (text.endsWith(u'?'))
            text.chop(1);
        const QString w = UserUpperCase(StripWordSeparators(text));
        if (!w.isEmpty()) {
            QPoint start;
            bool across = CurDirec();
            const QString pattern = SelectedWord(CPos, start, across);
            const bool allBlank
                = std::all_of(pattern.begin(), pattern.end(), [](QChar c) { return c.unicode() == BlankLetter; });
            if (exact && !pattern.isEmpty() && pattern.size() >= w.size() && !allBlank) {
                const QPoint step = NextSquarePos(QPoint(0, 0), across);
                for (int pass = 0; pass < 2 && !written; ++pass) {
                    for (qsizetype off = 0; off + w.size() <= pattern.size(); ++off) {
                        const QString part = pattern.mid(off, w.size());
                        const bool blankPart
                            = std::all_of(part.begin(), part.end(), [](QChar c) { return c.unicode() == BlankLetter; });
                        if (pass == 0 && blankPart)
                            continue;
                        if (!WordMatchesPattern(w, part, QString()))
                            continue;
                        const QPoint at = start + step * int(off);
                        InsertWordAt(at, across, text, true, QString(), false, false);
                        const QPoint before = at - step;
                        if (EditRules().Sym == TSymmetry::NoSym && IsInGrid(before) && SqAt(before)->IsLet()) {
                            if (EditRules().NoBlocks) {
                                TSquare* first = SqAt(at);
                                if (across ? !first->LeftBar() : !first->TopBar())
                                    ChangeBarWithSymmetry(first, !across);
                            } else if (SqAt(before)->IsBlank()) {
                                (this->*Input().FirstBlockProc)(SqAt(before));
                            }
                        }
                        m_histList->SetEndOp(true);
                        UpdateNumbers();
                        written = true;
                        break;
                    }
                }
            } else {
                bool d = CurDirec();
                if (GetSlotLen(CPos, d) < 2)
                    d = !d;
                InsertWord(d, text, true, QString(), false);
                UpdateNumbers();
                written = true;
            }
        }
    } catch (const std::exception&) {
        // A word that cannot be placed leaves the grid as far as it got.
    }
    if (!written && m_host)
        m_host->StatusMsg(kPasteFailed);
    return written;
}

} // namespace qlx
