/*
 * Writes a crossword grid as one byte string and reads such bytes back. Both directions share one
 * layout: length-prefixed texts, a type block, a size block, one record per square, then the clue
 * records. A clue record holds no position, so it finds its slot by order alone: across starts in
 * square order, then down starts. MaestroFileBytes writes and notes what the format cannot hold.
 * Reading takes two steps: ReadMaestro parses into a TMaestroFile without a grid, then
 * MaestroToGrid fills a grid already sized, cells and bars first because they decide where the
 * slots are.
 */
#include "formats/MaestroFile.h"

#include "base/CodePages.h"
#include "base/GeneralProcs.h"
#include "base/Exceptions.h"
#include "grid/ClueRichEdit.h"
#include "formats/ExportOptions.h"
#include "formats/ForeignWarnings.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "gridio/FileHeader.h"

#include <set>
#include <utility>

namespace qlx {

namespace {

const char* const kProgramName = "Crossword Maestro";
const char* const kOtherProgramName = "Crossword Champion";
// Sizes in bytes of the fixed blocks. The writer leaves the bytes it has no value for at zero, and
// the reader skips by the same sizes, so a change here shifts all that follows in both directions.
constexpr int kTypeBytes = 24;
constexpr int kSizeBytes = 16;
constexpr int kCellBytes = 34;
constexpr int kClueGapBytes = 12;
// Stands for a slot without a clue, so that the slot still uses up one record. The reader compares
// it exactly, case included.
const QString kUnclued = QStringLiteral("unclued");

// ---------------------------------------------------------------- writing

// What a write had to leave out, for the warning.
struct TMaestroLosses {
    bool cut = false; // a text past 255 bytes
    bool notInCodePage = false; // letters code page 1252 lacks, written "?"
    bool multiLetter = false; // squares of several letters, written with their first
};

// Appends one length byte and then the text in code page 1252. The length must fit that byte, so a
// text of 300 bytes is written as 255 and sets the cut flag.
void PutShort(QByteArray& b, const QString& text, TMaestroLosses* losses = nullptr)
{
    QByteArray bytes = StringToCharset(text, ANSI_CHARSET);
    if (losses) {
        // The flags are or-ed in, so a later text that fits does not clear a loss noted earlier.
        losses->notInCodePage |= !CanEncode(text, ANSI_CHARSET);
        losses->cut |= bytes.size() > 255;
    }
    bytes.truncate(255);
    b += char(bytes.size());
    b += bytes;
}

// Lowest byte first: 300 is written as 2C 01 00 00. Get32 reads the same order.
void Put32(QByteArray& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b += char((v >> (8 * i)) & 0xFF);
}

// The number the grid's normal numbering gives a start square: the readers
// find a linked slot by it.
int NormalNumber(const TGrid& grid, const TSquare* target)
{
    // A square that starts words both ways counts once. A target that starts none gets the count
    // reached so far, and one not met in the grid gives 0.
    int n = 0;
    for (int i = 0; i < grid.xmaxymax(); ++i) {
        const TSquare* sq = grid.Square(i);
        if (sq->HasAClueStart())
            ++n;
        if (sq == target)
            return n;
    }
    return 0;
}

// The head of a chain: "/12d/14a", one part per following slot, the
// direction letter only where that square starts both ways.
QString ChainText(const TGrid& grid, const TLink& head)
{
    QString text;
    const TLink* link = &head;
    // The key is square and direction, since a square can hold one slot each way. A repeat means
    // the links run in a circle, and the walk would not end without this test.
    std::set<std::pair<int, bool>> seen;
    while (!link->IsLast() && grid.IsInGrid(link->NextPos)) {
        const TSquare* sq = grid.SqAt(link->NextPos);
        const bool across = link->NextDirec;
        if (!seen.insert({sq->Pos().y() * grid.xmax() + sq->Pos().x(), across}).second)
            break;
        text += QLatin1Char('/') + QString::number(NormalNumber(grid, sq));
        if (sq->HasStart(true) && sq->HasStart(false))
            text += QLatin1Char(across ? 'a' : 'd');
        // The slot's part is already in the text here, so a slot without links of its own still
        // appears as the last part.
        const TClue* next = sq->Clue(across);
        if (!next || !next->Links)
            break;
        link = next->Links.get();
    }
    return text;
}

// The start square of the chain a continuation belongs to.
const TSquare* ChainHead(const TGrid& grid, const TSquare* sq, bool across)
{
    // A grid has at most two slots a square, so 15 by 15 allows 450 steps. Links that run in a
    // circle stop at that limit.
    int steps = 0;
    const TClue* clue = sq->Clue(across);
    while (clue && clue->Links && !clue->Links->IsHead() && grid.IsInGrid(clue->Links->PreviousPos)
           && ++steps <= 2 * grid.xmaxymax()) {
        across = clue->Links->PreviousDirec;
        sq = grid.SqAt(clue->Links->PreviousPos);
        clue = sq->Clue(across);
    }
    return sq;
}

// Builds the text of one clue record. A continuation gives only the number of its chain's head;
// other clues give their text on one line. With the cryptic option, a head followed by 12 down and
// 14 across, both squares starting both ways, and with the format 5,4 becomes "/12d/14a. Text
// (5,4)".
QString ClueText(TGrid& grid, const TSquare* sq, bool across, bool cryptic)
{
    TClue* clue = sq->Clue(across);
    if (!clue)
        return kUnclued;
    if (clue->IsContinuation())
        return QStringLiteral("(see %1)").arg(NormalNumber(grid, ChainHead(grid, sq, across)));
    QString text = clue->PlainText ? clue->TextClue : GetCluePlainText(*clue, grid);
    // The pair goes first; replacing the line feed alone would leave the carriage return in the
    // text.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text = text.trimmed();
    if (cryptic && !clue->Format.isEmpty())
        text += QStringLiteral(" (") + clue->Format + QLatin1Char(')');
    if (clue->Links && !clue->Links->IsLast()) {
        const QString chain = ChainText(grid, *clue->Links);
        // The dot matters: IsChainHead requires a dot or colon, and MaestroToGrid cuts the link
        // part off there.
        if (!chain.isEmpty())
            text = chain + QStringLiteral(". ") + text;
    }
    return text;
}

// ---------------------------------------------------------------- reading

class TReader {
public:
    // A cursor over the bytes. Skip and Short move it only when the whole piece is present, so a
    // failed read leaves the position as it was.
    explicit TReader(const QByteArray& b)
        : m_b(b)
    {
    }
    bool Has(qsizetype n) const { return n >= 0 && m_pos + n <= m_b.size(); }
    bool Skip(qsizetype n)
    {
        if (!Has(n))
            return false;
        m_pos += n;
        return true;
    }
    bool Short(QString* text)
    {
        if (!Has(1))
            return false;
        // Read as unsigned, because a length of 200 would turn negative where char is signed.
        const int len = uint8_t(m_b[m_pos]);
        if (!Has(1 + len))
            return false;
        // A null text passes over the string but still requires it to be complete.
        if (text)
            *text = WithoutInvisibleMarks(CharsetToString(m_b.mid(m_pos + 1, len), ANSI_CHARSET));
        m_pos += 1 + len;
        return true;
    }
    // Valid only for as many bytes as Has has confirmed.
    const char* Here() const { return m_b.constData() + m_pos; }

private:
    // A reference, not a copy: the array must outlive the reader.
    const QByteArray& m_b;
    qsizetype m_pos = 0;
};

// Each byte passes through uint8_t, since a signed char of 0x80 or more would spread its sign into
// the higher bytes.
uint32_t Get32(const char* p)
{
    return uint32_t(uint8_t(p[0])) | (uint32_t(uint8_t(p[1])) << 8) | (uint32_t(uint8_t(p[2])) << 16)
        | (uint32_t(uint8_t(p[3])) << 24);
}

// Accepts more openings than the "/" that ChainText writes. A true result guarantees a dot or
// colon, which the caller relies on when it cuts the text.
bool IsChainHead(const QString& text)
{
    return (text.startsWith(QLatin1Char('&')) || text.startsWith(QLatin1Char(',')) || text.startsWith(QLatin1Char('/'))
            || text.startsWith(QLatin1String("and ")))
        && (text.contains(QLatin1Char('.')) || text.contains(QLatin1Char(':')));
}

// Follows the digits of a head's link text from slot to slot, making each
// named slot the next part of the answer. A number that names no start
// square, a slot already in a chain, or the head itself ends the chain.
void BuildChain(TGrid& grid, TSquare* headSq, bool headAcross, TClue* head, const QString& linkText)
{
    // Lower case lets the tests below look for "a" and "d" alone. The head must already have its
    // Links, because the first round writes to them through cur.
    const QString lower = linkText.toLower();
    TClue* cur = head;
    QPoint curPos = headSq->Pos();
    bool curAcross = headAcross;
    std::set<std::pair<int, bool>> seen{{headSq->Pos().y() * grid.xmax() + headSq->Pos().x(), headAcross}};
    qsizetype i = 0;
    for (;;) {
        while (i < lower.size() && !lower[i].isDigit())
            ++i;
        if (i >= lower.size())
            break;
        const qsizetype from = i;
        while (i < lower.size() && lower[i].isDigit())
            ++i;
        bool ok = false;
        // More than six digits count as no number, which keeps the conversion within int; a number
        // of 0 ends the chain too.
        const int num = i - from <= 6 ? lower.mid(from, i - from).toInt(&ok) : 0;
        TSquare* target = ok && num > 0 ? grid.SqOfNum(num) : nullptr;
        if (!target)
            break;
        const QStringView after = QStringView(lower).mid(i);
        // A square that starts one way only settles the direction, whatever letter follows. Where
        // it starts both ways the letter decides, and without one the head's direction holds. The
        // "an" test keeps "12and 14" from being read as 12 across.
        const bool a = target->HasStart(true), d = target->HasStart(false);
        bool across = headAcross;
        if (a && !d)
            across = true;
        else if (d && !a)
            across = false;
        else if (after.startsWith(u'a') && !after.startsWith(u"an"))
            across = true;
        else if (after.startsWith(u'd'))
            across = false;
        if (!seen.insert({target->Pos().y() * grid.xmax() + target->Pos().x(), across}).second)
            break;
        TClue* next = target->GetMakeClue(across);
        if (!next || next->Links)
            break;
        // Forward and backward links are set together once all tests have passed, so a chain that
        // breaks off does not point to a slot that fails to point back.
        cur->Links->NextPos = target->Pos();
        cur->Links->NextDirec = across;
        next->Links = std::make_unique<TLink>();
        next->Links->PreviousPos = curPos;
        next->Links->PreviousDirec = curAcross;
        cur = next;
        curPos = target->Pos();
        curAcross = across;
    }
}

} // namespace

// The order of the writes is the file layout and must match ReadMaestro piece by piece. The list
// notHeld may be null; otherwise it is replaced by one message for each kind of loss.
QByteArray MaestroFileBytes(TGrid& grid, const QStringList& options, QStringList* notHeld)
{
    TMaestroLosses losses;
    const bool restrict = OptionBool(options, QStringLiteral("MaestroRestrict"));
    const bool cryptic = OptionBool(options, QStringLiteral("MaestroCryptic"));
    const bool barred = OptionBool(options, QStringLiteral("MaestroBarred"));
    const int w = grid.xmax(), h = grid.ymax();

    QByteArray b;
    PutShort(b, QString::fromLatin1(kProgramName));
    PutShort(b, QString());
    PutShort(b, grid.Texts().TitleText, &losses);
    PutShort(b, grid.Texts().CopyText, &losses);
    PutShort(b, grid.Texts().AuthorText, &losses);
    PutShort(b, grid.Texts().DescriptText, &losses);
    for (int i = 0; i < 3; ++i)
        PutShort(b, QString());
    // ReadMaestro skips this block whole, so the three options do not come back on reading.
    QByteArray type(kTypeBytes, '\0');
    type[0] = char(cryptic);
    type[1] = char(barred);
    type[2] = char(restrict);
    b += type;
    Put32(b, uint32_t(w));
    Put32(b, uint32_t(h));
    b += QByteArray(kSizeBytes - 8, '\0');

    for (int y = 1; y <= h; ++y)
        for (int x = 1; x <= w; ++x) {
            const TSquare* sq = grid.GetSq(x, y);
            const bool isVoid = sq->BlockType() == TBlock::Void || sq->BlockType() == TBlock::PictureVoid;
            QByteArray cell(kCellBytes, '\0');
            // The fields at 0, 4, 8 and 12 are the low bytes of four-byte numbers, which the
            // reader takes with Get32. A void square has 0 for both block and in-grid.
            cell[0] = char(!isVoid && !sq->IsLet());
            cell[4] = char(!isVoid);
            // The grid keeps bars at the left and top of a square, the file at the right and
            // bottom, so each comes from the neighbour. The last column and row have none and
            // write 0.
            cell[8] = char(x < w && grid.GetSq(x + 1, y)->LeftBar());
            cell[12] = char(y < h && grid.GetSq(x, y + 1)->TopBar());
            if (sq->IsNonBlankLetter() && !restrict) {
                const QString letters = sq->LetterText();
                cell[16] = char(WideCharToCharset(letters.at(0), ANSI_CHARSET));
                losses.notInCodePage |= !CanEncode(letters.left(1), ANSI_CHARSET);
                losses.multiLetter |= letters.size() > 1;
            }
            b += cell;
            PutShort(b, QString());
        }

    // The clue records follow the slots the grid's own starts give, which
    // are the starts a reader finds again from the same cells and bars.
    for (const bool across : {true, false})
        for (int i = 0; i < grid.xmaxymax(); ++i) {
            const TSquare* sq = grid.Square(i);
            if (!sq->IsLet() || !sq->HasStart(across))
                continue;
            // Every slot that passes the test above writes a record, even without a clue; leaving
            // one out would shift all later clues by one slot on reading.
            PutShort(b, ClueText(grid, sq, across, cryptic), &losses);
            b += QByteArray(kClueGapBytes, '\0');
            for (int k = 0; k < 3; ++k)
                PutShort(b, QString());
        }
    if (notHeld) {
        notHeld->clear();
        if (losses.cut)
            *notHeld << QStringLiteral("textos de más de 255 caracteres: se han cortado");
        if (losses.notInCodePage)
            *notHeld << QStringLiteral("letras fuera de la página de códigos 1252 (Europa occidental): se han escrito "
                                       "como «?»");
        if (losses.multiLetter)
            *notHeld << QStringLiteral("casillas de varias letras: cada una lleva solo la primera");
    }
    return b;
}

void ExportMaestro(TGrid& grid, const QStringList& options, const QString& fileName)
{
    QStringList notHeld;
    WriteExportFile(fileName, MaestroFileBytes(grid, options, &notHeld));
    WarnNotHeld(QStringLiteral(".cmo"), notHeld);
}

QString MaestroNotOursMessage()
{
    return QStringLiteral("Este archivo no es de Crucigrama Maestro");
}

// A damaged head or square record throws a message for the user. A file that ends within the clue
// records does not: the clues read so far are kept.
TMaestroFile ReadMaestro(const QByteArray& bytes)
{
    TReader r(bytes);
    QString name;
    if (bytes.size() < 50 || !r.Short(&name)
        || (name != QLatin1String(kProgramName) && name != QLatin1String(kOtherProgramName)))
        throw SimpleMessageException(MaestroNotOursMessage());
    TMaestroFile f;
    // Reads in file order and stops at the first piece that is missing. The size block is only
    // checked here, because its numbers are still to be read in place.
    bool ok = r.Short(nullptr) && r.Short(&f.title) && r.Short(&f.copyright) && r.Short(&f.author) && r.Short(&f.notes)
        && r.Short(nullptr) && r.Short(nullptr) && r.Short(nullptr) && r.Skip(kTypeBytes) && r.Has(kSizeBytes);
    if (!ok)
        throw SimpleMessageException(MaestroNotOursMessage());
    // Only the low byte of each number is used, so the sides stay within 0 to 255 and their
    // product cannot overflow.
    f.width = int(Get32(r.Here()) & 0xFF);
    f.height = int(Get32(r.Here() + 4) & 0xFF);
    r.Skip(kSizeBytes);
    if (f.width < 1 || f.height < 1 || f.width > kMaxGridSide || f.height > kMaxGridSide)
        throw SimpleMessageException(GridSizeMessage(f.width, f.height));
    f.cells.reserve(size_t(f.width * f.height));
    for (int i = 0; i < f.width * f.height; ++i) {
        if (!r.Has(kCellBytes))
            throw SimpleMessageException(MaestroNotOursMessage());
        const char* p = r.Here();
        TMaestroCell c;
        c.block = Get32(p) != 0;
        c.inGrid = Get32(p + 4) == 1;
        c.rightBar = Get32(p + 8) == 1;
        c.bottomBar = Get32(p + 12) == 1;
        // Byte 21 wins when it is not zero. MaestroFileBytes fills only byte 16, so its own files
        // take the second branch.
        c.letter = uint8_t(p[21]) ? uint8_t(p[21]) : uint8_t(p[16]);
        r.Skip(kCellBytes);
        if (!r.Short(nullptr))
            throw SimpleMessageException(MaestroNotOursMessage());
        f.cells.push_back(c);
    }
    // At most two records a square: no grid has more word starts.
    for (int i = 0; i < 2 * f.width * f.height; ++i) {
        QString text;
        // A record counts only when whole: a text without its gap and three closing texts is
        // dropped.
        if (!r.Short(&text) || !r.Skip(kClueGapBytes) || !r.Short(nullptr) || !r.Short(nullptr) || !r.Short(nullptr))
            break;
        f.clues << text;
    }
    return f;
}

// The grid must already have the file's size; otherwise nothing is changed.
void MaestroToGrid(const TMaestroFile& file, TGrid& grid, bool EmptyGrid)
{
    const int w = file.width, h = file.height;
    if (grid.xmax() != w || grid.ymax() != h || file.cells.size() != size_t(w * h))
        return;
    {
        // Lives to the end of this block, so it covers the cells and bars but not the texts and
        // clues set afterwards.
        THistOff off(*grid.HistList());
        for (int y = 1; y <= h; ++y)
            for (int x = 1; x <= w; ++x) {
                const TMaestroCell& c = file.Cell(x, y);
                TSquare* sq = grid.GetSq(x, y);
                if (!c.inGrid)
                    grid.RemoveSquare(sq);
                else if (c.block)
                    grid.PutChar(QStringLiteral(" "), sq);
                else if (EmptyGrid)
                    grid.PutChar(QStringLiteral("?"), sq);
                else if (c.letter > ' ')
                    grid.PutChar(c.letter, sq);
                else
                    grid.PutChar(QString(QChar(BlankLetter)), sq);
            }
        for (int y = 1; y <= h; ++y)
            for (int x = 1; x <= w; ++x) {
                const TMaestroCell& c = file.Cell(x, y);
                // The right bar of column 3 is the left bar of column 4. A bar already there is
                // left alone.
                if (c.rightBar && x < w && !grid.GetSq(x + 1, y)->LeftBar())
                    grid.ChangeLeftBar(false, grid.GetSq(x + 1, y), nullptr);
                if (c.bottomBar && y < h && !grid.GetSq(x, y + 1)->TopBar())
                    grid.ChangeTopBar(false, grid.GetSq(x, y + 1), nullptr);
            }
    }
    grid.Texts().TitleText = file.title;
    grid.Texts().AuthorText = file.author;
    grid.Texts().CopyText = file.copyright;
    grid.Texts().DescriptText = file.notes;

    // Counts the records used. The slot test below must stay the same as the writer's, or clues
    // land on the wrong words; slots beyond the last record are not touched.
    int next = 0;
    for (const bool across : {true, false})
        for (int i = 0; i < grid.xmaxymax() && next < file.clues.size(); ++i) {
            TSquare* sq = grid.Square(i);
            if (!sq->IsLet() || !sq->HasStart(across))
                continue;
            QString text = file.clues[next++];
            const QString gs = grid.GetGridString(sq->Pos(), across);
            TClue* clue = sq->GetMakeClue(across);
            if (text == kUnclued) {
                // A slot that a chain already reached keeps its clue: the
                // chain's links point at it.
                if (!clue->Links) {
                    sq->SetClue(across, nullptr);
                    continue;
                }
                text.clear();
            } else if (IsChainHead(text) && !clue->Links) {
                const qsizetype dot = text.indexOf(QLatin1Char('.'));
                const qsizetype colon = text.indexOf(QLatin1Char(':'));
                // Takes the earlier of the two marks, or the one that exists. In "/12d/14a. Big
                // cat" the cut is 8, the link "/12d/14a" and the text "Big cat".
                const qsizetype cut = dot < 0 ? colon : colon < 0 ? dot : std::min(dot, colon);
                const QString link = text.left(cut);
                text = text.mid(cut + 1);
                if (text.startsWith(QLatin1Char(' ')))
                    text.remove(0, 1);
                clue->Links = std::make_unique<TLink>();
                const bool blank
                    = link.startsWith(QLatin1Char('&')) || link.startsWith(QLatin1Char('a'), Qt::CaseInsensitive);
                // For a head numbered 5, "/12d" gives "5/12d", while "& 12" gives "5 & 12".
                clue->Links->NumberText
                    = QString::number(NormalNumber(grid, sq)) + (blank ? QStringLiteral(" ") : QString()) + link;
                // Must follow the creation of Links above. Slots it reaches get links of their
                // own, so when their turn comes they are not taken for heads.
                BuildChain(grid, sq, across, clue, link);
            } else if (text.startsWith(QLatin1String("(see "))) {
                // The clue itself stays, without text, and a head that comes later in the order
                // can still link to it.
                text.clear();
            }
            clue->SetClueFromText(text, gs);
            clue->GridString = gs;
        }
}

} // namespace qlx
