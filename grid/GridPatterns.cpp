// Stored grid patterns on the grid: laying a library pattern over the grid
// and naming a pattern from a name template.

#include "grid/Grid.h"
#include "grid/History.h"

#include "base/Exceptions.h"

#include <QBuffer>
#include <QtEndian>

namespace qlx {

namespace {

const QString kBadPattern = QStringLiteral("Invalid grid library");

// The start of the word-length summary: its first n groups.
QString FirstGroups(const QString& summary, int n)
{
    if (n <= 0)
        return QString();
    const QStringList groups = summary.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return groups.mid(0, n).join(QLatin1Char(' '));
}

// Replaces the first occurrence of key, if any, by text.
void ReplaceFirst(QString& s, QLatin1String key, const QString& text)
{
    const qsizetype at = s.indexOf(key);
    if (at >= 0)
        s.replace(at, key.size(), text);
}

} // namespace

int PatternExtraRecordSize(const char* bytes, qint64 available)
{
    if (available < 2)
        return -1;
    const uint16_t direcs = qFromLittleEndian<uint16_t>(bytes);
    const bool diag = (direcs & (1u << unsigned(TDirecClue::DiagArrows))) != 0;
    const int size = 2 + (diag ? 2 : 0) + 8;
    return available < size ? -1 : size;
}

void TGrid::UseGridPattern(const TPatternLayout& pattern)
{
    // Everything is checked before the first change: a pattern that does
    // not fit leaves the grid as it was.
    if (pattern.W != m_xmax || pattern.H != m_ymax || pattern.Data.size() != qsizetype(m_xmax) * m_ymax)
        throw SimpleMessageException(kBadPattern);
    qint64 need = 0;
    for (const char c : pattern.Data) {
        if (!(uint8_t(c) & PatHasExtra))
            continue;
        const int size = PatternExtraRecordSize(pattern.Extra.constData() + need, pattern.Extra.size() - need);
        if (size < 0)
            throw SimpleMessageException(kBadPattern);
        need += size;
    }

    const TSymmetry oldSym = EditRules().Sym;
    const bool oldDontDraw = Look().DontDrawLines;
    struct Restore {
        TGrid* g;
        TSymmetry sym;
        bool dontDraw;
        ~Restore()
        {
            g->EditRules().Sym = sym;
            g->Look().DontDrawLines = dontDraw;
        }
    } restore{this, oldSym, oldDontDraw};
    // One undo step, all of it and nothing else: an edit left open before
    // stays a step of its own, and the letters typed next make their own.
    m_histList->SetEndOp(true);
    struct CloseOp {
        THistList& h;
        ~CloseOp() { h.SetEndOp(true); }
    } closeOp{*m_histList};

    Look().DontDrawLines = true;
    RemoveAllBlocks();
    DeleteBars();
    RemoveAllVoids();
    // The letters go in the same step (clearing them on their own would
    // close it).
    ClearSlotStatus();
    ForAll(&TGrid::ClearLetters);
    EditRules().Sym = TSymmetry::NoSym;

    QByteArray extra = pattern.Extra;
    QBuffer buf(&extra);
    buf.open(QIODevice::ReadOnly);
    const bool floatFractions = pattern.ExtraVersion != 0;
    for (int i = 0; i < xmaxymax(); ++i) {
        const uint8_t b = uint8_t(pattern.Data[i]);
        TSquare* sq = m_squares[size_t(i)].get();
        const bool skip = b == 0 || sq->BlockType() == TBlock::PictureVoid;
        if (skip) {
            // The record still belongs to this square: pass over it.
            if (b & PatHasExtra)
                buf.seek(buf.pos() + PatternExtraRecordSize(extra.constData() + buf.pos(), extra.size() - buf.pos()));
            continue;
        }
        if (b & PatTopBar)
            ChangeTopBar(false, sq, nullptr);
        if (b & PatLeftBar)
            ChangeLeftBar(false, sq, nullptr);
        switch (b & PatKindMask) {
        case PatKindBlock: PutChar(QStringLiteral(" "), sq); break;
        case PatKindVoid: RemoveSquare(sq); break;
        case PatKindClue: InsertClueSq(sq); break;
        default: break;
        }
        if (b & PatHasExtra) {
            TSquare* now = m_squares[size_t(i)].get();
            if (now->IsClueSquare())
                static_cast<TClueSquare*>(now)->ReadExtra(buf, floatFractions, false, kCharsetUTF8);
            else
                buf.seek(buf.pos() + PatternExtraRecordSize(extra.constData() + buf.pos(), extra.size() - buf.pos()));
        }
    }
    // Renumbering in full also gives the status bar the pattern's block and
    // word counts, not those of the cleared grid.
    UpdateNumbers();
}

QString TGrid::GridPatternStringFromFormat(const QString& format, int number) const
{
    QString s = format;
    if (s.contains(QLatin1String("%W")))
        ReplaceFirst(s, QLatin1String("%W"), QString::number(GetTotClues(false)));
    if (s.contains(QLatin1String("%C")))
        ReplaceFirst(s, QLatin1String("%C"), QString::number(GetNumLetterSquares(false)));
    ReplaceFirst(s, QLatin1String("%N"), QString::number(number));
    if (s.contains(QLatin1String("%B")))
        ReplaceFirst(s, QLatin1String("%B"), QString::number(GetNumBlocks()));
    if (s.contains(QLatin1String("%Q")))
        ReplaceFirst(s, QLatin1String("%Q"), QString::number(NumClueSquares()));
    if (const qsizetype at = s.indexOf(QLatin1String("%L")); at >= 0) {
        int groups = 3;
        qsizetype len = 2;
        if (at + 2 < s.size() && s[at + 2].isDigit() && s[at + 2].unicode() < 128) {
            groups = s[at + 2].unicode() - '0';
            len = 3;
        }
        s.replace(at, len, FirstGroups(WordLengthsStr(0), groups));
    }
    qsizetype from = 0;
    while (true) {
        const qsizetype at = s.indexOf(QLatin1String("%X"), from);
        if (at < 0)
            break;
        qsizetype end = at + 2;
        while (end < s.size() && s[end] >= u'0' && s[end] <= u'9')
            ++end;
        const QString digits = s.mid(at + 2, end - at - 2);
        if (digits.isEmpty())
            throw EConvertError(QStringLiteral("La plantilla de nombre \"%1\" no es válida: \"%X\" debe ir seguido "
                                               "de una longitud de palabra, por ejemplo \"%X5\".")
                                    .arg(format));
        bool ok = false;
        const qlonglong n = digits.toLongLong(&ok);
        QString group;
        if (ok && n <= xmaxymax()) {
            group = WordLengthsStr(int(n));
        } else {
            // Longer than any slot: none of that length, without counting.
            QString value = digits;
            while (value.size() > 1 && value.startsWith(QLatin1Char('0')))
                value.remove(0, 1);
            group = value + QStringLiteral("x0");
        }
        s.replace(at, end - at, group);
        from = at + group.size();
    }
    if (const qsizetype at = s.indexOf(QLatin1String("%F")); at >= 0) {
        QString name = FileState().FName;
        const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
        name = name.mid(slash + 1);
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            name.truncate(dot);
        s.replace(at, 2, name);
    }
    return s;
}

} // namespace qlx
