/*
 * Packs a square crossword into one fixed-size record and unpacks such a record into a grid.
 * Writing checks the whole grid first, then fills a zeroed buffer at fixed offsets and hands it to
 * the file writer. Reading takes two steps: the bytes become a checked TCrossdownFile, which is
 * then applied to a grid the caller has already made in the record's size. On reading, clues are
 * tied to words by order alone; the stored number table is not consulted.
 */
#include "formats/CrossdownFile.h"

#include "base/CodePages.h"
#include "base/GeneralProcs.h"
#include "base/Exceptions.h"
#include "grid/ClueRichEdit.h"
#include "formats/ExportOptions.h"
#include "formats/ForeignWarnings.h"
#include "grid/Grid.h"
#include "grid/History.h"

#include <algorithm>

namespace qlx {

namespace {

// These offsets must agree with the record sizes in the header. In the short layout the 23 × 23
// squares take 4 bytes each from 1060, ending at 3176; 179 entries of 61 bytes then end at 14095,
// and the author's 61 bytes close the record at 14156.
constexpr int kLettersAt = 2;
constexpr int kNumbersAt = 1060;
constexpr int kShortCluesAt = 3176;
constexpr int kShortClueSize = 61;
constexpr int kShortAuthorAt = 14095;
constexpr int kLongCluesAt = 2118;
constexpr int kLongClueSize = 81;
constexpr int kLongAuthorAt = 16698;
constexpr uint8_t kBlockByte = 219;

void Put16(QByteArray& b, int at, int value)
{
    b[at] = char(value & 0xFF);
    b[at + 1] = char((value >> 8) & 0xFF);
}

// A length byte and at most capacity bytes of text in code page 1252.
void PutText(QByteArray& b, int at, int capacity, const QString& text)
{
    // The cut is made after encoding, so capacity counts bytes; the entry takes capacity + 1 with
    // its length byte.
    const QByteArray bytes = StringToCharset(text, ANSI_CHARSET).left(capacity);
    b[at] = char(bytes.size());
    std::copy(bytes.begin(), bytes.end(), b.begin() + at + 1);
}

// A length byte and its text; a length beyond the entry's room is cut to it.
QString GetText(const QByteArray& b, int at, int capacity)
{
    const int len = std::min<int>(uint8_t(b[at]), capacity);
    // Every text of the record comes through here: what a reader cannot
    // see never enters the puzzle.
    return WithoutInvisibleMarks(CharsetToString(b.mid(at + 1, len), ANSI_CHARSET));
}

QString SlotText(TGrid& grid, TClue* clue, bool& lost)
{
    // A word without a clue still gets an empty entry, which keeps the later clues in step.
    if (!clue)
        return QString();
    QString text;
    if (clue->PlainText) {
        text = clue->TextClue;
    } else {
        text = GetCluePlainText(*clue, grid);
        lost = true;
    }
    // The pair goes first, so that it becomes one blank and leaves no carriage return behind.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    grid.AddClueFormat(*clue, text);
    if (!CanEncode(text, ANSI_CHARSET))
        lost = true;
    return text;
}

} // namespace

QByteArray CrossdownFileBytes(TGrid& grid, bool& FormattingLost)
{
    FormattingLost = false;
    if (grid.ClueSettings().ClueProps.ClueNumbering != TClueNumbering::ClNormal
        || grid.ClueSettings().Numbering != TNumberingMethod::Normal)
        RefuseNumbering();
    const int size = grid.xmax();
    if (grid.ymax() != size || size > kCrossdownMaxSide)
        throw EExportError(QStringLiteral("Tamaño no soportado"));

    // Every refusal comes before any text is taken, so that a refused puzzle
    // warns about nothing.
    int starts = 0;
    for (int i = 0; i < grid.xmaxymax(); ++i) {
        const TSquare* sq = grid.Square(i);
        if (sq->BlockType() == TBlock::ClueBlock || sq->BlockType() == TBlock::PictureVoid || sq->LeftBar()
            || sq->TopBar())
            RefuseUnsupportedFeature(QStringLiteral("tipos de cuadros"));
        for (const bool across : {true, false}) {
            const TClue* clue = sq->Clue(across);
            if (clue && clue->Links)
                RefuseUnsupportedFeature(QStringLiteral("Vínculos"));
            if (sq->IsLet() && sq->HasStart(across))
                ++starts;
        }
    }
    // This bound keeps the entries inside their table: a 180th would start at 3176 + 179 × 61 =
    // 14095, on top of the author.
    if (starts > kCrossdownMaxClues)
        throw EExportError(QStringLiteral("El crucigrama tiene más de %1 palabras y no cabe en un archivo .xwd.")
                               .arg(kCrossdownMaxClues));

    QByteArray b(kCrossdownShortSize, '\0');
    Put16(b, 0, size);
    // n counts words, not squares: a square that starts both ways uses two numbers in a row,
    // across first.
    int n = 1;
    for (int y = 1; y <= size; ++y)
        for (int x = 1; x <= size; ++x) {
            TSquare* sq = grid.GetSq(x, y);
            uint8_t letter = 0;
            if (!sq->IsLet())
                letter = kBlockByte;
            else if (sq->IsNonBlankLetter())
                letter = WideCharToCharset(sq->LetterText().at(0), ANSI_CHARSET);
            // Columns lie one after another, 23 bytes each even in a smaller grid: x = 3, y = 2
            // lands at 2 + 46 + 1 = 49. A blank square keeps 0, which CrossdownToGrid takes as no
            // letter.
            b[kLettersAt + (x - 1) * kCrossdownMaxSide + (y - 1)] = char(letter);
            if (!sq->IsLet())
                continue;
            for (const bool across : {true, false}) {
                if (!sq->HasStart(across))
                    continue;
                PutText(b, kShortCluesAt + (n - 1) * kShortClueSize, kShortClueSize - 1,
                        SlotText(grid, sq->Clue(across), FormattingLost));
                // A column takes 92 bytes, 23 squares of two 16-bit numbers: the down number at x
                // = 3, y = 2 goes to 1060 + 184 + 4 + 2 = 1250.
                Put16(b, kNumbersAt + (x - 1) * 92 + (y - 1) * 4 + (across ? 0 : 2), n);
                ++n;
            }
        }
    PutText(b, kShortAuthorAt, kShortClueSize - 1, grid.Texts().AuthorText);
    return b;
}

void ExportCrossdown(TGrid& grid, const QStringList& options, const QString& fileName)
{
    Q_UNUSED(options);
    bool lost = false;
    const QByteArray bytes = CrossdownFileBytes(grid, lost);
    WriteExportFile(fileName, bytes);
    if (lost)
        WarnFormattingLost();
}

TCrossdownFile ReadCrossdown(const QByteArray& bytes)
{
    // Anything past 14156 bytes is taken for the long layout, so a size between the two is refused
    // as incomplete.
    const bool isLong = bytes.size() > kCrossdownShortSize;
    if (bytes.size() < kCrossdownShortSize || (isLong && bytes.size() < kCrossdownLongSize))
        throw SimpleMessageException(QStringLiteral("Archivo Crossdown incompleto o dañado"));
    const QByteArray b = bytes.left(isLong ? kCrossdownLongSize : kCrossdownShortSize);
    TCrossdownFile f;
    // Read as signed, so the bytes FF FF give -1 and fail the range check.
    f.size = int16_t(uint16_t(uint8_t(b[0]) | (uint8_t(b[1]) << 8)));
    if (f.size < 1 || f.size > kCrossdownMaxSide)
        throw SimpleMessageException(
            QStringLiteral("Archivo Crossdown dañado: la grilla mide %1 × %1; se admiten de 1 a %2.")
                .arg(f.size)
                .arg(kCrossdownMaxSide));
    f.letters = b.mid(kLettersAt, kCrossdownMaxSide * kCrossdownMaxSide);
    const int cluesAt = isLong ? kLongCluesAt : kShortCluesAt;
    const int entry = isLong ? kLongClueSize : kShortClueSize;
    for (int n = 0; n < kCrossdownMaxClues; ++n)
        f.clues << GetText(b, cluesAt + n * entry, entry - 1);
    f.author = GetText(b, isLong ? kLongAuthorAt : kShortAuthorAt, kShortClueSize - 1);
    return f;
}

void CrossdownToGrid(const TCrossdownFile& file, TGrid& grid, bool EmptyGrid)
{
    const int size = file.size;
    // A grid of another size is left untouched, without an error.
    if (grid.xmax() != size || grid.ymax() != size)
        return;
    {
        THistOff off(*grid.HistList());
        for (int y = 1; y <= size; ++y)
            for (int x = 1; x <= size; ++x) {
                TSquare* sq = grid.GetSq(x, y);
                const uint8_t c = file.Letter(x, y);
                // Blocks are tested before EmptyGrid, so an emptied grid keeps its pattern.
                if (c == kBlockByte)
                    grid.PutChar(QStringLiteral(" "), sq);
                else if (EmptyGrid)
                    grid.PutChar(QStringLiteral("?"), sq);
                else if (c <= ' ') // no letter (control bytes and the blank included)
                    grid.PutChar(QString(QChar(BlankLetter)), sq);
                else
                    grid.PutChar(c, sq);
            }
    }
    grid.Texts().AuthorText = file.author;

    // Clues come after the squares, since the grid strings are taken from the finished letters.
    // next moves on only at a word start, so entry 0 goes to the first word found.
    int next = 0;
    for (int i = 0; i < grid.xmaxymax(); ++i) {
        TSquare* sq = grid.Square(i);
        for (const bool across : {true, false}) {
            // Starts past the record's last entry stay without a clue.
            if (!sq->IsLet() || !sq->HasStart(across) || next >= file.clues.size())
                continue;
            const QString gs = grid.GetGridString(sq->Pos(), across);
            auto clue = std::make_unique<TClue>();
            clue->SetClueFromText(file.clues[next++], gs);
            clue->GridString = gs;
            sq->SetClue(across, std::move(clue));
        }
    }
}

} // namespace qlx
