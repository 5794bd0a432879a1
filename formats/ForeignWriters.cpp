#include "formats/ForeignWriters.h"

#include "base/CheckedFile.h"
#include "base/CodePages.h"
#include "base/GeneralProcs.h"
#include "base/Exceptions.h"
#include "base/Random.h"
#include "grid/ClueRichEdit.h"
#include "richtext/RTFToHTML.h"
#include "formats/ExportOptions.h"
#include "formats/ForeignWarnings.h"
#include "formats/IPuzReader.h"
#include "formats/PuzFile.h"
#include "grid/Grid.h"
#include "grid/LinkWords.h"
#include "gridio/XmlPuzzle.h"
#include "platform/MsgBox.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qlx {

namespace {

void WriteTarget(const QString& fileName, const QByteArray& bytes)
{
    TCheckedSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw SimpleMessageException(QStringLiteral("No se pudo guardar el archivo %1.\n\n(%2)")
                                         .arg(QDir::toNativeSeparators(fileName), SpanishReason(f.errorString())));
}

[[noreturn]] void RefuseForeignNumbering()
{
    throw SimpleMessageException(
        QStringLiteral("La grilla utiliza un esquema de numeración no soportado por este formato de archivo"));
}

// What the format cannot hold, named, so the user knows what to change or
// where to save instead; a numbering the format cannot follow otherwise.
[[noreturn]] void RefuseForeignPuzzle(const TGrid& grid, const QString& format, bool ipuzHoldsBars)
{
    if (grid.IsCoded())
        throw SimpleMessageException(
            QStringLiteral("El formato %1 no puede guardar un rompecabezas codificado (numerado por letras). "
                           "Guárdelo como Rompecabezas XML.")
                .arg(format));
    if (grid.HasClueSquares())
        throw SimpleMessageException(QStringLiteral("El formato %1 no puede guardar cuadrados de pistas. Guarde el "
                                                    "rompecabezas como Rompecabezas XML.")
                                         .arg(format));
    if (grid.HasBars() && ipuzHoldsBars)
        throw SimpleMessageException(
            QStringLiteral("El formato %1 no puede guardar las barras de la grilla. Expórtelo como ipuz, que sí "
                           "guarda las barras.")
                .arg(format));
    RefuseForeignNumbering();
}

// The clue's text without formatting, followed by its word format where the
// puzzle's printout prints it; lost is set when a formatted clue went out
// as plain text.
QString PlainClue(TGrid& grid, TClue* clue, bool& lost, bool& joined)
{
    if (!clue)
        return QString();
    QString text = GetCluePlainText(*clue, grid);
    if (!clue->PlainText && TClue::HasClue(clue))
        lost = true;
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        joined = true;
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1String("\n\n"), QLatin1String("\n"));
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!text.isEmpty())
        grid.AddClueFormat(*clue, text);
    return text;
}

// A square's letters in capitals, letter by letter: a letter whose capital
// is two ("ß") stays one.
QString UpperLetters(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        c = c.toUpper();
    return out;
}

// The solution byte of a square: its letter in code page 1252, else the
// letter without its accent, else "X"; the square's whole text is then in
// the table of multi-letter squares.
char SolutionByte(QChar letter)
{
    const QString one(letter);
    if (CanEncode(one, ANSI_CHARSET))
        return char(WideCharToCharset(letter, ANSI_CHARSET));
    const QString base = one.normalized(QString::NormalizationForm_D);
    if (!base.isEmpty() && base[0].unicode() < 128 && base[0].isLetterOrNumber())
        return char(base[0].toUpper().unicode());
    return 'X';
}

// The label a clue shows in place of its number: a linked chain's number
// text at its head, else the clue's own number.
QString ClueLabel(const TClue* clue)
{
    if (!clue)
        return QString();
    if (clue->Links && !clue->Links->NumberText.isEmpty())
        return clue->Links->NumberText;
    return clue->CustomNumber;
}

// The text a slot that continues another clue shows: its own, else the one
// that names the chain's first slot.
QString ContinuationText(const TGrid& grid, const TSquare& sq, bool across)
{
    const TClue* clue = sq.Clue(across);
    if (!clue || !clue->Links)
        return QString();
    if (!clue->Links->LinkText.isEmpty())
        return clue->Links->LinkText;
    bool firstDirec = across;
    QPoint first;
    try {
        FindLinkChainStart(grid, *clue->Links, firstDirec, first);
    } catch (const SimpleMessageException&) {
        return QString();
    }
    if (!grid.IsInGrid(first))
        return QString();
    return grid.FormatSeeText(grid.ClueNumberStr(grid.SqAt(first)->GridIndex()), firstDirec, across);
}

// The solution can be locked only when every letter square holds one letter
// of A to Z: the format's scrambling shifts within that alphabet, and any
// other character would not come back when the solver unlocks it.
bool ScramblableSolution(const QByteArray& solution)
{
    for (const char c : solution)
        if (c != '.' && c != ':' && (c < 'A' || c > 'Z'))
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------- .puz

QByteArray AcrossFileBytes(TGrid& grid, const QStringList& options, TAcrossResult* result)
{
    TAcrossResult local;
    TAcrossResult& out = result ? *result : local;
    out = TAcrossResult();
    const int w = grid.xmax(), h = grid.ymax();
    if (grid.IsCoded() || grid.HasClueSquares() || grid.HasBars())
        RefuseForeignPuzzle(grid, QStringLiteral("Across Lite (.puz)"), true);
    grid.UpdateNumbers();

    // The text, and with it the version: 1.3 when code page 1252 holds it.
    // Every text of the file ends at a NUL: a control character in a clue
    // or text (from a file of another program) is left out, and said.
    const auto clean = [&](const QString& t) {
        return WithoutControlChars(t, &out.ControlCharsDropped);
    };
    QString title = grid.Texts().TitleText;
    if (!grid.Texts().Instructions.isEmpty())
        title += QStringLiteral(" Note: ") + grid.Texts().Instructions;
    title = clean(title);
    const QString author = clean(grid.Texts().AuthorText), copyright = clean(grid.Texts().CopyText),
                  notes = clean(grid.Texts().DescriptText);
    QStringList clues;
    bool linked = false, labelled = false, joined = false;
    for (int i = 0; i < w * h; ++i) {
        TSquare* sq = grid.Square(i);
        for (const bool across : {true, false}) {
            if (!sq->IsLet() || !sq->HasStart(across))
                continue;
            TClue* clue = sq->Clue(across);
            // The format has no links: a slot that continues another clue
            // gets the text that sends the solver to it.
            if (clue && clue->IsContinuation()) {
                linked = true;
                clues << clean(ContinuationText(grid, *sq, across));
                continue;
            }
            if (clue && clue->Links && !clue->Links->IsLast())
                linked = true;
            if (!ClueLabel(clue).isEmpty())
                labelled = true;
            clues << clean(PlainClue(grid, clue, out.FormattingLost, joined));
        }
    }
    if (joined)
        out.NotHeld << QStringLiteral("saltos de línea en las pistas: se escriben como espacios");
    if (linked)
        out.NotHeld << QStringLiteral("pistas enlazadas: cada casilla que sigue a otra pista lleva el texto que "
                                      "remite a ella");
    if (labelled)
        out.NotHeld << QStringLiteral("etiquetas de las pistas (como «1/2»): van los números de la grilla");

    // Letters: one byte of code page 1252 per square; any other letter, or
    // more than one, goes to the table of multi-letter squares, whose text
    // follows the file's version.
    QStringList squareTexts(w * h);
    for (int i = 0; i < w * h; ++i) {
        TSquare* sq = grid.Square(i);
        if (sq->IsLet() && !sq->IsBlank())
            squareTexts[i] = UpperLetters(sq->LetterText());
    }
    QStringList allText = clues;
    allText << title << author << copyright << notes << squareTexts;
    bool utf8 = false;
    for (const QString& t : allText)
        if (!CanEncode(t, ANSI_CHARSET))
            utf8 = true;

    TPuzzle p(utf8);
    p.width = w;
    p.height = h;
    p.title = p.Encode(title);
    p.author = p.Encode(author);
    p.copyright = p.Encode(copyright);
    p.notes = p.Encode(notes);
    p.clues = clues;

    QByteArray grbs(w * h, '\0'), gext(w * h, '\0');
    QStringList rebusValues;
    bool hasRebus = false, hasMarkup = false;
    for (int i = 0; i < w * h; ++i) {
        TSquare* sq = grid.Square(i);
        char sol = '.', fill = '.';
        if (sq->BlockType() == TBlock::Void || sq->BlockType() == TBlock::PictureVoid) {
            sol = fill = ':';
        } else if (sq->IsLet()) {
            fill = '-';
            if (sq->IsBlank()) {
                sol = '-';
            } else {
                const QString& text = squareTexts[i];
                sol = SolutionByte(text[0]);
                if (text.size() > 1 || !CanEncode(text, ANSI_CHARSET)) {
                    qsizetype k = rebusValues.indexOf(text);
                    if (k < 0) {
                        rebusValues << text;
                        k = rebusValues.size() - 1;
                    }
                    if (k >= 255)
                        throw SimpleMessageException(
                            QStringLiteral("El rompecabezas tiene más de 255 textos de varias letras distintos y no "
                                           "cabe en un archivo .puz."));
                    grbs[i] = char(k + 1);
                    hasRebus = true;
                }
            }
            if (sq->BackgroundShape() == TBackgroundShape::shpCircle) {
                gext[i] = char(0x80);
                hasMarkup = true;
            }
        }
        p.solution += sol;
        p.fill += fill;
    }
    // The numbering of the format must be the grid's own: every slot of the
    // grid starts where the format's numbering starts one.
    TDefaultClueNumbering numbering(p.solution, clues, w, h);
    if (numbering.across.size() + numbering.down.size() != size_t(clues.size()))
        RefuseForeignNumbering();
    if (hasRebus) {
        QString table;
        for (qsizetype k = 0; k < rebusValues.size(); ++k)
            table += QStringLiteral("%1:%2;").arg(k, 2).arg(rebusValues[k]);
        p.SetExtension("GRBS", grbs);
        p.SetExtension("RTBL", p.Encode(table));
    }
    if (hasMarkup)
        p.SetExtension("GEXT", gext);
    if (OptionBool(options, QStringLiteral("AcScrambleSolution"))) {
        if (!ScramblableSolution(p.solution))
            throw SimpleMessageException(
                QStringLiteral("La solución solo puede cifrarse cuando cada casilla tiene una letra de la A a la Z."));
        // The format keeps the texts of multi-letter squares apart and
        // never scrambles them: they would give the solution away.
        if (hasRebus)
            throw SimpleMessageException(QStringLiteral(
                "La solución no puede cifrarse: el formato .puz guarda sin cifrar las casillas de varias letras."));
        // Four digits, none of them zero: a zero digit would leave its
        // rotation step out and weaken the scramble.
        int key = 0;
        for (int i = 0; i < 4; ++i)
            key = key * 10 + 1 + int(GlobalRandom().Below(9));
        p.lock_solution(key);
        out.Key = key;
    }
    if (OptionBool(options, QStringLiteral("AcRestrict")))
        p.solution_state |= 2;
    if (OptionBool(options, QStringLiteral("AcDiagramless")))
        p.puzzletype = 0x0401;
    return p.tostring();
}

void ExportAcross(TGrid& grid, const QStringList& options, const QString& fileName)
{
    TAcrossResult result;
    WriteTarget(fileName, AcrossFileBytes(grid, options, &result));
    if (result.Key)
        MsgBox(QStringLiteral("La solución está cifrada con la clave %1.\r\rAnote la clave: sin ella nadie puede ver "
                              "ni comprobar la solución del archivo.")
                   .arg(result.Key),
               QStringLiteral("Exportar"), MB_OK | MB_ICONINFORMATION);
    if (result.FormattingLost)
        WarnFormattingLost();
    if (result.ControlCharsDropped)
        MsgBox(QStringLiteral("El crucigrama contiene caracteres de control, que el formato .puz no admite.\n"
                              "Se han quitado del crucigrama exportado."),
               QStringLiteral("Exportar advertencia"), MB_OK | MB_ICONINFORMATION);
    WarnNotHeld(QStringLiteral(".puz"), result.NotHeld);
}

// ---------------------------------------------------------------- iPuz

namespace {

// A number text as a JSON number when it is one, else as text.
QJsonValue NumberValue(const QString& text)
{
    // Plain decimal digits without a leading zero; checked in place, since
    // every square's number passes here.
    if (text.isEmpty() || text.size() > 9 || (text.size() > 1 && text[0] == QLatin1Char('0')))
        return text;
    int n = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return text;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

QString HTMLText(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else if (IsXmlChar(c.unicode()))
            out += c;
    }
    return out;
}

// Line breaks of a clue as the format's break tag.
QString IPuzLines(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("<br/>"));
    text.replace(QLatin1Char('\r'), QLatin1String("<br/>"));
    text.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    return text;
}

// The slots a chain's head continues into, in order, by number and
// direction; a chain that loops or leaves the grid ends where it does.
QJsonArray ContinuedSlots(const TGrid& grid, const TClue& head)
{
    QJsonArray out;
    const TClue* cur = &head;
    for (int steps = 0; cur && cur->Links && !cur->Links->IsLast() && steps < 2 * grid.xmaxymax(); ++steps) {
        const QPoint pos = cur->Links->NextPos;
        const bool direc = cur->Links->NextDirec;
        if (!grid.IsInGrid(pos))
            break;
        const TSquare* sq = grid.SqAt(pos);
        out.append(
            QJsonObject{{QStringLiteral("number"), NumberValue(sq->TopLeftNumber())},
                        {QStringLiteral("direction"), direc ? QStringLiteral("Across") : QStringLiteral("Down")}});
        cur = sq->Clue(direc);
    }
    return out;
}

QString MetaValue(const TGrid& g, const QString& name)
{
    const QString prefix = name + QLatin1Char('=');
    for (const QString& line : g.Texts().MetaData)
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return QString();
}

} // namespace

QByteArray IPuzFileBytes(TGrid& grid, const QStringList& options)
{
    const int w = grid.xmax(), h = grid.ymax();
    if (grid.IsCoded() || grid.HasClueSquares())
        RefuseForeignPuzzle(grid, QStringLiteral("ipuz"), false);
    const bool sudoku = grid.IsSudoku();
    const bool restrict = OptionBool(options, QStringLiteral("ipuzRestrict"));
    const bool noPictures = OptionBool(options, QStringLiteral("ipuzDelPics"));
    if (!sudoku)
        grid.UpdateNumbers();

    QJsonObject doc;
    doc.insert(QStringLiteral("version"), QStringLiteral("http://ipuz.org/v2"));
    doc.insert(QStringLiteral("kind"),
               QJsonArray{QString::fromLatin1(sudoku ? kIPuzSudokuKind : kIPuzCrosswordKind) + QLatin1Char('1')});
    doc.insert(QStringLiteral("dimensions"), QJsonObject{{QStringLiteral("width"), w}, {QStringLiteral("height"), h}});
    auto text = [&](const char* name, const QString& value) {
        if (!value.isEmpty())
            doc.insert(QString::fromLatin1(name), value);
    };
    text("title", HTMLText(grid.Texts().TitleText));
    text("author", HTMLText(grid.Texts().AuthorText));
    text("copyright", grid.Texts().CopyText);
    text("intro", grid.Texts().Instructions);
    text("notes", HTMLText(grid.Texts().DescriptText));
    text("date", MetaValue(grid, QStringLiteral("date")));
    text("uniqueid", MetaValue(grid, QStringLiteral("identifier")));
    text("editor", HTMLText(MetaValue(grid, QStringLiteral("editor"))));
    text("publisher", HTMLText(MetaValue(grid, QStringLiteral("publisher"))));
    doc.insert(QStringLiteral("block"), QStringLiteral("#"));
    doc.insert(QStringLiteral("empty"), QStringLiteral("0"));
    if (sudoku) {
        if (!grid.Kind().AlphabetW.isEmpty())
            doc.insert(QStringLiteral("charset"), grid.Kind().AlphabetW);
        if (!grid.Kind().SudokuStrings.isEmpty())
            doc.insert(QStringLiteral("values"), QJsonArray::fromStringList(grid.Kind().SudokuStrings));
        int bw = 0, bh = 0;
        grid.GetSudokuBoxSize(bw, bh);
        doc.insert(QStringLiteral("boxes"), QJsonObject{{QStringLiteral("width"), bw}, {QStringLiteral("height"), bh}});
    }

    QJsonArray puzzle, solution;
    for (int y = 1; y <= h; ++y) {
        QJsonArray prow, srow;
        for (int x = 1; x <= w; ++x) {
            TSquare* sq = grid.GetSq(x, y);
            const bool isVoid = sq->BlockType() == TBlock::Void || sq->BlockType() == TBlock::PictureVoid
                || (noPictures && sq->BackgroundImage());
            if (isVoid) {
                prow.append(QJsonValue::Null);
                srow.append(QJsonValue::Null);
                continue;
            }
            const QString letter = sq->IsNonBlankLetter() ? sq->LetterText() : QString();
            QJsonValue cell;
            if (sq->IsBlock())
                cell = QStringLiteral("#");
            else if (sudoku)
                cell = sq->PuzVisible() && !letter.isEmpty() ? NumberValue(letter) : QJsonValue(0);
            else if (!sq->TopLeftNumber().isEmpty())
                cell = NumberValue(sq->TopLeftNumber());
            else
                cell = 0;
            QJsonObject style;
            if (sq->BackgroundShape() == TBackgroundShape::shpCircle)
                style.insert(QStringLiteral("shapebg"), QStringLiteral("circle"));
            QString bars;
            if (sq->TopBar() && y > 1)
                bars += QLatin1Char('T');
            if (sq->LeftBar() && x > 1)
                bars += QLatin1Char('L');
            if (!bars.isEmpty() && !sudoku)
                style.insert(QStringLiteral("barred"), bars);
            if (sq->ForeColor() != clDefault && sq->ForeColor() != clNone)
                style.insert(QStringLiteral("colortext"), ColorToXML(sq->ForeColor()));
            const TColor back = sq->IsBlock() ? sq->BlockColor() : sq->BackColor();
            if (back != clDefault && back != clNone)
                style.insert(QStringLiteral("color"), ColorToXML(back));
            if (!sq->TopRightNumber().isEmpty())
                style.insert(QStringLiteral("mark"), QJsonObject{{QStringLiteral("TR"), sq->TopRightNumber()}});
            const bool given = !sudoku && sq->PuzVisible() && !letter.isEmpty();
            if (!style.isEmpty() || given) {
                QJsonObject o{{QStringLiteral("cell"), cell}};
                if (!style.isEmpty())
                    o.insert(QStringLiteral("style"), style);
                if (given)
                    o.insert(QStringLiteral("value"), letter);
                prow.append(o);
            } else {
                prow.append(cell);
            }
            if (sq->IsBlock())
                srow.append(QStringLiteral("#"));
            else if (letter.isEmpty())
                srow.append(QStringLiteral("0"));
            else
                srow.append(sudoku ? NumberValue(letter) : QJsonValue(letter));
        }
        puzzle.append(prow);
        solution.append(srow);
    }
    doc.insert(QStringLiteral("puzzle"), puzzle);
    if (!restrict)
        doc.insert(QStringLiteral("solution"), solution);

    if (!sudoku) {
        QJsonArray lists[2];
        for (int i = 0; i < grid.xmaxymax(); ++i) {
            TSquare* sq = grid.Square(i);
            for (const bool across : {true, false}) {
                TClue* clue = sq->Clue(across);
                if (!sq->IsLet() || !sq->HasStart(across) || !clue || sq->TopLeftNumber().isEmpty())
                    continue;
                // A slot that continues another clue is listed with the text
                // that sends the solver there; its head names the chain.
                if (clue->IsContinuation()) {
                    lists[across ? 0 : 1].append(QJsonObject{
                        {QStringLiteral("number"), NumberValue(sq->TopLeftNumber())},
                        {QStringLiteral("clue"), IPuzLines(HTMLText(ContinuationText(grid, *sq, across)))}});
                    continue;
                }
                QString body = clue->PlainText
                    ? HTMLText(clue->TextClue)
                    : RTFToTaggedText(QString::fromLatin1(clue->RTFClue), grid.ClueSettings().ClueStartRTF, true);
                QJsonObject entry{{QStringLiteral("number"), NumberValue(sq->TopLeftNumber())},
                                  {QStringLiteral("clue"), IPuzLines(body)}};
                const QString label = ClueLabel(clue);
                if (!label.isEmpty())
                    entry.insert(QStringLiteral("label"), label);
                const QJsonArray continued = ContinuedSlots(grid, *clue);
                if (!continued.isEmpty())
                    entry.insert(QStringLiteral("continued"), continued);
                if (!clue->Format.isEmpty())
                    entry.insert(QStringLiteral("enumeration"),
                                 QString(clue->Format).replace(QLatin1Char(','), QLatin1Char(' ')));
                if (!clue->Solution.isEmpty() && !restrict)
                    entry.insert(QStringLiteral("answer"), clue->Solution);
                lists[across ? 0 : 1].append(entry);
            }
        }
        auto name = [&](const char* base, const QString& heading) {
            return heading.isEmpty() ? QString::fromLatin1(base)
                                     : QString::fromLatin1(base) + QLatin1Char(':') + heading;
        };
        doc.insert(QStringLiteral("clues"),
                   QJsonObject{{name("Across", grid.ClueSettings().ClueProps.AcrossText), lists[0]},
                               {name("Down", grid.ClueSettings().ClueProps.DownText), lists[1]}});
    }
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

void ExportIPuz(TGrid& grid, const QStringList& options, const QString& fileName)
{
    WriteTarget(fileName, IPuzFileBytes(grid, options));
}

} // namespace qlx
