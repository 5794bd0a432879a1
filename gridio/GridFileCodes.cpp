// The encoded lists of the tagged section: keywords, cross-reference texts,
// custom clue numbers, theme flags and tags; and the tests that choose the
// section's notices.
//
// Decoding takes only complete entries: a value cut short or damaged ends
// the list where the damage begins, and nothing is read outside the value.

#include "base/Streams.h"
#include "gridio/GridFileState.h"

#include <QBuffer>

namespace qlx {

namespace {

// The clues in the order every encoded list walks them: across for the
// whole grid, then down; only at slot starts that have a clue.
template <typename F> void ForEachClue(const TGrid& g, F&& f)
{
    // This order is part of the stored format for lists without positions, such as the link texts,
    // so changing it would attach old values to the wrong clues. Clue can give null even at a slot
    // start, hence the second test. The callback has no way to stop the walk; a caller that wants
    // to stop must ignore the remaining calls itself.
    for (bool across : {true, false})
        for (int i = 0; i < g.xmaxymax(); ++i) {
            TSquare* sq = g.Square(i);
            if (sq->HasClueStartDirec(across))
                if (TClue* c = sq->Clue(across))
                    f(sq, across, c);
        }
}

// A reader over one value that says when an entry is incomplete.
class TValueReader {
public:
    // The value is held by reference, not copied, so it must outlive the reader and keep its
    // contents while being read.
    explicit TValueReader(const QByteArray& data)
        : m_data(data)
    {
    }
    bool AtEnd() const { return m_pos >= m_data.size(); }
    // On failure neither the position nor v changes, so a later read starts from the same leftover
    // bytes.
    bool Int32(int32_t& v)
    {
        if (m_data.size() - m_pos < 4)
            return false;
        v = GetInt32LE(m_data.constData() + m_pos);
        m_pos += 4;
        return true;
    }
    bool Bytes(qsizetype n, QByteArray& out)
    {
        // Comparing n with what is left, instead of adding it to the position, means a huge stored
        // length cannot overflow. With 10 bytes and the position at 6, n may be at most 4.
        if (n < 0 || m_data.size() - m_pos < n)
            return false;
        out = m_data.mid(m_pos, n);
        m_pos += n;
        return true;
    }
    bool String(QByteArray& out)
    {
        int32_t n;
        if (!Int32(n))
            return false;
        // A negative length counts as zero, so the string comes back empty and the read succeeds.
        return Bytes(std::max<int32_t>(n, 0), out);
    }

private:
    const QByteArray& m_data;
    qsizetype m_pos = 0;
};

// The length prefix counts encoded bytes, not characters, so callers convert the text before
// passing it in.
void PutString(QByteArray& out, const QByteArray& s)
{
    PutInt32LE(out, int32_t(s.size()));
    out += s;
}

// Reads the 9-byte slot prefix: x, y and one direction byte. False means either too few bytes or a
// direction other than 0 or 1. In the second case all 9 bytes are already consumed, so the caller
// can read the rest of the entry and skip it.
bool ReadSlot(TValueReader& r, QPoint& p, bool& across)
{
    int32_t x, y;
    QByteArray dir;
    if (!r.Int32(x) || !r.Int32(y) || !r.Bytes(1, dir))
        return false;
    p = QPoint(x, y);
    across = dir[0] == 1;
    return dir[0] == 0 || dir[0] == 1;
}

} // namespace

QByteArray TGrid::GetKeyWordsData(int charset) const
{
    QByteArray out;
    // The count comes first here; the custom numbers and clue flags have none and simply run to
    // the end of the value.
    PutInt32LE(out, int32_t(KeyWords.size()));
    for (const auto& k : KeyWords) {
        PutInt32LE(out, k->StartP.x());
        PutInt32LE(out, k->StartP.y());
        PutInt32LE(out, k->EndP.x());
        PutInt32LE(out, k->EndP.y());
        // The reader rejects any count outside 0 to MaxPoints, so the number written is clamped
        // and exactly that many points follow it.
        const int n = std::clamp(k->Npoints, 0, TKeyWord::MaxPoints);
        PutInt32LE(out, n);
        for (int i = 0; i < n; ++i) {
            PutInt32LE(out, k->Points[size_t(i)].x());
            PutInt32LE(out, k->Points[size_t(i)].y());
        }
        PutString(out, StringToCharset(k->KWord, charset));
    }
    return out;
}

void TGrid::SetKeyWordsData(const QByteArray& data, int charset)
{
    // An empty value leaves the present keywords alone; any other value replaces them, even if it
    // is too short to hold the count.
    if (data.isEmpty())
        return;
    KeyWords.clear();
    TValueReader r(data);
    int32_t count;
    if (!r.Int32(count))
        return;
    // The stored count is only an upper limit and reserves no memory. A zero or negative count
    // leaves the list empty.
    for (int32_t i = 0; i < count && !r.AtEnd(); ++i) {
        auto k = std::make_unique<TKeyWord>();
        int32_t sx, sy, ex, ey, n;
        if (!r.Int32(sx) || !r.Int32(sy) || !r.Int32(ex) || !r.Int32(ey) || !r.Int32(n) || n < 0
            || n > TKeyWord::MaxPoints)
            return;
        k->StartP = QPoint(sx, sy);
        k->EndP = QPoint(ex, ey);
        k->Npoints = n;
        for (int j = 0; j < n; ++j) {
            int32_t px, py;
            if (!r.Int32(px) || !r.Int32(py))
                return;
            k->Points[size_t(j)] = QPoint(px, py);
        }
        QByteArray word;
        if (!r.String(word))
            return;
        k->KWord = CharsetToString(word, charset);
        // A keyword joins the list only once all its parts are read, so a failure midway drops
        // that one and keeps those before it.
        KeyWords.push_back(std::move(k));
    }
}

QByteArray TGrid::GetLinkTextsData(int charset) const
{
    QByteArray out;
    ForEachClue(*this, [&](TSquare*, bool, TClue* c) {
        // No position is stored with a text, so this condition must stay the same as the one in
        // SetLinkTextsData. PreviousPos must also be set before the texts are loaded, or they
        // shift to other clues.
        if (c->Links && c->Links->PreviousPos.x() != 0)
            PutString(out, StringToCharset(c->Links->LinkText, charset));
    });
    return out;
}

void TGrid::SetLinkTextsData(const QByteArray& data, int charset)
{
    if (data.isEmpty())
        return;
    TValueReader r(data);
    // Once a read fails this turns the remaining callbacks into no-ops, and later clues keep the
    // link text they had.
    bool complete = true;
    ForEachClue(*this, [&](TSquare*, bool, TClue* c) {
        if (!complete || !c->Links || c->Links->PreviousPos.x() == 0)
            return;
        QByteArray s;
        if (!r.String(s)) {
            complete = false;
            return;
        }
        c->Links->LinkText = CharsetToString(s, charset);
    });
}

QByteArray TGrid::GetCustomNumbersData() const
{
    QByteArray out;
    ForEachClue(*this, [&](TSquare* sq, bool across, TClue* c) {
        if (c->CustomNumber.isEmpty())
            return;
        // An across clue at (3, 5) numbered "12" takes 15 bytes: 4 + 4 + 1 for the slot, 4 for the
        // length and 2 for the text.
        PutInt32LE(out, sq->X());
        PutInt32LE(out, sq->Y());
        out.append(char(across ? 1 : 0));
        PutString(out, c->CustomNumber.toUtf8());
    });
    return out;
}

void TGrid::SetCustomNumbersData(const QByteArray& data)
{
    TValueReader r(data);
    while (!r.AtEnd()) {
        QPoint p;
        bool across = false;
        QByteArray number;
        const bool validDir = ReadSlot(r, p, across);
        // The number is read before validDir is checked, so an entry with a bad direction is
        // passed over whole and the next one starts in the right place. If the slot itself was cut
        // short, fewer than four bytes remain and this read fails too.
        if (!r.String(number))
            return;
        if (!validDir)
            continue;
        if (TClue* c = GetSq(p.x(), p.y())->Clue(across))
            c->CustomNumber = QString::fromUtf8(number);
    }
}

QByteArray TGrid::GetClueFlagsData() const
{
    QByteArray out;
    ForEachClue(*this, [&](TSquare* sq, bool across, TClue* c) {
        if (!c->IsTheme && !c->HasTags())
            return;
        PutInt32LE(out, sq->X());
        PutInt32LE(out, sq->Y());
        out.append(char(across ? 1 : 0));
        // Bit 0 marks a theme clue and bit 1 says that a tag string follows. A theme clue with
        // tags gives 3, written low byte first as 3, 0; without tags the entry ends after the
        // flags, at 11 bytes.
        const uint16_t flags = (c->IsTheme ? 1 : 0) | (c->HasTags() ? 2 : 0);
        out.append(char(flags & 0xFF));
        out.append(char(flags >> 8));
        if (c->HasTags())
            PutString(out, c->CommaTag().toUtf8());
    });
    return out;
}

void TGrid::SetClueFlagsData(const QByteArray& data)
{
    TValueReader r(data);
    while (!r.AtEnd()) {
        QPoint p;
        bool across = false;
        QByteArray flagBytes, tags;
        const bool validDir = ReadSlot(r, p, across);
        if (!r.Bytes(2, flagBytes))
            return;
        // The casts to uint8_t keep a byte above 127 from being sign-extended into the other bits
        // where char is signed.
        const unsigned flags = uint8_t(flagBytes[0]) | (uint8_t(flagBytes[1]) << 8);
        if ((flags & 2) && !r.String(tags))
            return;
        if (!validDir)
            continue;
        if (TClue* c = GetSq(p.x(), p.y())->Clue(across)) {
            c->IsTheme = flags & 1;
            // A listed clue without bit 1 has its tags set from an empty string, while clues
            // missing from the list keep both theme flag and tags.
            c->SetCommaTag((flags & 2) ? QString::fromUtf8(tags) : QString());
        }
    }
}

bool TGrid::HasThemeOrTaggedClues() const
{
    bool found = false;
    ForEachClue(*this, [&](TSquare*, bool, TClue* c) { found = found || c->IsTheme || c->HasTags(); });
    return found;
}

bool TGrid::HasPictureURLs() const
{
    for (const auto& p : PasteImages)
        if (!p->URL.isEmpty())
            return true;
    return false;
}

bool TGrid::HasBackgroundPictures() const
{
    for (int i = 0; i < xmaxymax(); ++i)
        if (Square(i)->BackgroundImage())
            return true;
    return false;
}

bool TGrid::HasBackgroundPicturesShown(int what) const
{
    if (what != ExpPuzzle && what != ExpSolution && what != ExpNumSolution)
        return false;
    // The puzzle export looks for pictures on squares whose FormattedSol is false, both solution
    // exports for those where it is true. Other export kinds have already returned false.
    const bool solution = what != ExpPuzzle;
    for (int i = 0; i < xmaxymax(); ++i) {
        const TSquare* sq = Square(i);
        if (sq->BackgroundImage() && sq->FormattedSol() == solution)
            return true;
    }
    return false;
}

bool TGrid::IsVersion10Compatible() const
{
    auto pngOrJpeg = [](const TGridImage& img) {
        return img.FilePicture().Kind == TPictureKind::PNG || img.FilePicture().Kind == TPictureKind::JPEG;
    };
    if (ClueSettings().ClueProps.ClueNumbering == TClueNumbering::ClRandomByDirec)
        return false;
    for (int i = 0; i < xmaxymax(); ++i) {
        const TSquare* sq = Square(i);
        if (sq->HalfLines() || sq->MaxLines() != 5)
            return false;
        if (sq->IsClueSquare()) {
            // As written: a diagonal that leads nowhere is left out.
            DirSet direcs;
            TDiagSet diags;
            // Only direcs is examined afterwards; diags is there because ValidArrows fills both.
            ValidArrows(*static_cast<const TClueSquare*>(sq), direcs, diags);
            if (direcs.Has(TDirecClue::DiagArrows))
                return false;
        }
        if (sq->BackgroundImage() && pngOrJpeg(*sq->BackgroundImage()))
            return false;
    }
    for (const auto& p : PasteImages)
        if (p->Arrow == TDirecClue::DiagArrows || pngOrJpeg(*p))
            return false;
    return true;
}

bool TGrid::UsesVersion10Features() const
{
    return Look().ArrowStyle.Hidden || EditRules().LockedBars || HasLockedSquares() || !Kind().SudokuStrings.isEmpty()
        || !Texts().NotepadText.isEmpty();
}

// One match is enough. A circle counts only on a letter square with a colour of its own, neither
// clNone nor clDefault. The walk over the clues comes last, when nothing earlier has decided.
bool TGrid::UsesVersion11Features() const
{
    if (EditRules().Sym == TSymmetry::DualMirrorSym || EditRules().Sym == TSymmetry::MaxSym)
        return true;
    for (int i = 0; i < xmaxymax(); ++i) {
        const TSquare* sq = Square(i);
        if (sq->IsLet() && sq->BackgroundShape() == TBackgroundShape::shpCircle && sq->BackColor() != clNone
            && sq->BackColor() != clDefault)
            return true;
    }
    return HasThemeOrTaggedClues();
}

} // namespace qlx
