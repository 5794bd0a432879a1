// The body of the program's puzzle file: the grid's settings, the square
// records with their clues, and the pictures placed on cells.
//
// Reading builds the new squares aside and puts them into the grid only when
// every square was read, and LoadFromStream puts a grid whose read failed
// back to what it was, so a damaged file never leaves a half-read puzzle.

#include "base/CheckedFile.h"
#include "base/CodePages.h"
#include "base/Exceptions.h"
#include "base/Streams.h"
#include "gridio/FileHeader.h"
#include "gridio/GridFileState.h"
#include "gridio/GridFileTags.h"
#include "gridio/GridPictures.h"
#include "platform/MsgBox.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace qlx {

namespace {

// Upper bound for the entries of one square. ReadSquare gives up with EAbort above it, before it
// looks at how many bytes the stream still holds.
constexpr int kMaxSquareTags = 1000;
// Counted in bytes of the stored name, not in characters: ReadWordListChoice cuts the raw bytes
// first and decodes them afterwards.
constexpr int kMaxListNameBytes = 50;

// Turns a stored byte into an enum value only if it is one of the enum's ordinals, so a switch
// elsewhere never meets a value that does not exist. The text in what goes into the error message
// and has no other effect.
template <typename E> E ReadEnum(QIODevice& S, const char* what)
{
    const uint8_t b = ReadByte(S, what);
    const auto e = EnumFromOrdinal<E>(b);
    if (!e)
        throw EReadError(
            QStringLiteral("El archivo tiene el valor %1 para %2, que no es válido.").arg(b).arg(QLatin1String(what)));
    return *e;
}

// WriteBool stores 0 or 1, but any other non-zero byte is also taken as true here.
bool ReadBool(QIODevice& S)
{
    return ReadByte(S, "a flag") != 0;
}
void WriteBool(QIODevice& S, bool b)
{
    WriteByte(S, b ? 1 : 0);
}

QString ReadStr(QIODevice& S, int charset)
{
    QString s;
    ReadStringCS(S, charset, s);
    return s;
}

// Cuts UTF-8 bytes to at most n bytes without splitting a character.
QByteArray CutUtf8(const QByteArray& bytes, qsizetype n)
{
    // From here on bytes has more than n bytes, so bytes[cut] with cut = n is still inside the
    // array.
    if (bytes.size() <= n)
        return bytes;
    // bytes[cut] is the first byte dropped. While it is a continuation byte (10xxxxxx) the cut
    // falls inside a character and moves back. With the two bytes C3 A9 and n = 1, bytes[1] is A9,
    // so the cut moves to 0 and the whole character goes.
    qsizetype cut = n;
    while (cut > 0 && (uint8_t(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    return bytes.left(cut);
}

// The charset decides how a cut may fall: in UTF-8 the result can be up to three bytes shorter
// than n, in the other charsets exactly n bytes are kept when there are more.
QByteArray CutBytes(const QByteArray& bytes, qsizetype n, int charset)
{
    return charset == kCharsetUTF8 ? CutUtf8(bytes, n) : bytes.left(n);
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi)
{
    return std::clamp(v, lo, hi);
}

// The font record, read as the body reads it: in version 10 files the name
// is UTF-8 and only charsets that pick a code page of their own are kept.
void ReadFontRecord(QIODevice& S, bool unicode, bool apply, TFont& font)
{
    // The record is read whole even when apply is false, since the next field starts right after
    // it.
    const TFontRecordFields r = ReadFontRecordFields(S);
    int charset = r.Charset;
    if (unicode) {
        // A charset outside this list is replaced by the system's resolved one. The name itself
        // does not depend on it, as it is decoded as UTF-8 below.
        static constexpr int own[]
            = {EASTEUROPE_CHARSET, RUSSIAN_CHARSET, TURKISH_CHARSET, GREEK_CHARSET, BALTIC_CHARSET};
        if (std::find(std::begin(own), std::end(own), r.Charset) == std::end(own))
            charset = ResolveCharset(kCharsetAnsi);
    } else if (r.Charset < 0 || r.Charset > 255) {
        // Rejecting values outside 0 to 255 keeps the cast to uint8_t at the end from silently
        // changing the charset, for example 256 into 0.
        throw EReadError(QStringLiteral("El conjunto de caracteres de fuente %1 no es válido.").arg(r.Charset));
    }
    if (apply) {
        font.SetName(unicode ? FontNameFromUtf8(r.Name) : CharsetToString(r.Name, ANSI_CHARSET));
        font.SetStyle(r.Style);
        font.SetColor(uint32_t(r.Color));
        font.SetSize(r.Size);
    }
    // Set even when apply is false: for files before version 10, ReadFonts takes the charset of
    // the grid's and the clues' text from these fonts, also when the font settings themselves are
    // not wanted.
    font.SetCharset(uint8_t(charset));
}

// The field order here is the format that ReadClue expects; a field added or moved on one side
// must be changed on the other as well.
void WriteClue(QIODevice& S, const TClue& c)
{
    const int cs = kCharsetUTF8;
    // The flag goes first because one text field follows for both kinds of clue, and the reader
    // needs the flag to know whether to decode those bytes as text or keep them as RTF.
    WriteBool(S, c.PlainText);
    if (c.PlainText)
        WriteStringCS(S, c.TextClue, cs);
    else
        WriteAnsiString(S, c.RTFClue);
    WriteStringCS(S, c.Format, cs);
    WriteStringCS(S, c.Citation, cs);
    // A flag for the link record, which is left out when there is none. In the record the next
    // position comes before the previous one, but the previous direction comes before the next
    // one; ReadClue relies on that order.
    WriteBool(S, bool(c.Links));
    if (c.Links) {
        WriteInt32(S, c.Links->NextPos.x());
        WriteInt32(S, c.Links->NextPos.y());
        WriteInt32(S, c.Links->PreviousPos.x());
        WriteInt32(S, c.Links->PreviousPos.y());
        WriteBool(S, c.Links->PreviousDirec);
        WriteBool(S, c.Links->NextDirec);
        WriteStringCS(S, c.Links->NumberText, cs);
    }
    WriteStringCS(S, c.Solution, cs);
}

std::unique_ptr<TClue> ReadClue(QIODevice& S, int fileFormat, const TFileReadState& st)
{
    auto c = std::make_unique<TClue>();
    c->PlainText = ReadBool(S);
    // Read as raw bytes in both cases. A plain clue is then decoded with the clue charset and the
    // RTF member emptied, so that just one of the two texts is filled.
    c->RTFClue = ReadAnsiString(S);
    if (c->PlainText) {
        c->TextClue = c->RTFClue.isEmpty() ? QString() : CharsetToString(c->RTFClue, st.ClueCS);
        c->RTFClue.clear();
    }
    c->Format = ReadStr(S, st.ClueCS);
    c->Citation = ReadStr(S, st.ClueCS);
    if (ReadBool(S)) {
        auto link = std::make_unique<TLink>();
        // Separate declarators are evaluated from left to right, so the four numbers come off the
        // stream in the order written. As arguments of one call their order would not be fixed.
        const int32_t nx = ReadInt32(S), ny = ReadInt32(S), px = ReadInt32(S), py = ReadInt32(S);
        link->NextPos = QPoint(nx, ny);
        link->PreviousPos = QPoint(px, py);
        link->PreviousDirec = ReadBool(S);
        link->NextDirec = ReadBool(S);
        link->NumberText = ReadStr(S, st.ClueCS);
        c->Links = std::move(link);
    }
    // Version 4 has no solution field, and reading one would take bytes of whatever follows. The
    // text is decoded with the grid's charset, unlike the clue's other texts.
    if (fileFormat != 4)
        c->Solution = ReadStr(S, st.GridCS);
    return c;
}

// Replaces just the last suffix and keeps any folder: "a/b.c.csv" with ".x" becomes "a/b.c.x". A
// name without a suffix gets ext appended.
QString ReplaceExtension(const QString& name, const QString& ext)
{
    const QFileInfo fi(name);
    const QString suffix = fi.suffix();
    const QString base = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
    return base + ext;
}

// The clue database a file names, only as a bare file name in the database
// folder (a path is accepted when it resolves to that folder); empty when it
// names anything else.
QString DatabaseFileFromStored(const QString& stored, const QString& dbDir)
{
    if (dbDir.isEmpty())
        return {};
    // Backslashes become slashes first, so that a path written on Windows is split into folder and
    // name on any platform. The stored extension is dropped: "words.csv" leads to
    // "words.cluedatabase" in the database folder.
    QString name = ReplaceExtension(QString(stored).replace(u'\\', u'/'), QStringLiteral(".cluedatabase"));
    // The canonical path resolves symbolic links and ".." parts, so two spellings of the same
    // folder compare equal. It is empty for a folder that does not exist, which is why both
    // results are checked for being empty: two missing folders would otherwise match.
    const QString canonDir = QFileInfo(dbDir).canonicalFilePath();
    if (name.contains(u'/')) {
        const QString folder = QFileInfo(name).absolutePath();
        const QString canonFolder = QFileInfo(folder).canonicalFilePath();
        if (canonDir.isEmpty() || canonFolder.isEmpty() || canonFolder != canonDir)
            return {};
        name = QFileInfo(name).fileName();
    }
    // Runs for bare names too, which skip the folder check above. What passes is a single path
    // component, so filePath below yields an entry directly in dbDir.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(u'/'))
        return {};
    return QDir(dbDir).filePath(name);
}

} // namespace

// ------------------------------------------------------------------ writing

void TGrid::SaveSquare(QIODevice& S, const TSquare& sq, int cs) const
{
    // The two clue bits are set on a copy from the clues really present, not from the stored
    // property. ReadSquare uses these bits to decide whether a clue record follows, so a bit that
    // disagreed would shift everything after it.
    TSquareProp prop = sq.Prop;
    prop.Set(TSquarePropItem::HorzClue, sq.Clue(true) != nullptr);
    prop.Set(TSquarePropItem::VertClue, sq.Clue(false) != nullptr);
    WriteByte(S, prop.Bits());
    // FDontNumber holds 0 to 3 in two bits. They go out as 16 and 32, and the value 3 sets bit 4
    // as well: 3 gives 4 + 16 + 32 = 52, while 1 gives 16. ReadSquare turns bit 4 alone into 3
    // too.
    const int dn = sq.FDontNumber;
    WriteByte(S,
              uint8_t((sq.FFormattedSol ? 1 : 0) | (sq.FBlankInPuz ? 2 : 0) | (dn == 3 ? 4 : 0)
                      | (sq.FNoPuzFormat ? 8 : 0) | ((dn & 1) ? 16 : 0) | ((dn & 2) ? 32 : 0)
                      | (sq.FCustomNumber ? 64 : 0)));
    // The UTF-16 unit goes out low byte first whatever the machine's byte order: 'A' (0x0041) is
    // written as 41 00.
    char b[2] = {char(sq.FWideLetter & 0xFF), char(sq.FWideLetter >> 8)};
    WriteBytes(S, QByteArray(b, 2));
    WriteByte(S, uint8_t(sq.BType));
    WriteBool(S, sq.FLeftBar);
    WriteBool(S, sq.FTopBar);
    WriteByte(S, sq.FAtt.Bits());
    const bool circle = sq.BType == TBlock::NonBlock && sq.FBackgroundShape == TBackgroundShape::shpCircle;
    if (prop.Has(TSquarePropItem::CustomDraw)) {
        WriteBool(S, sq.IsI);
        WriteBool(S, sq.IsB);
        // A circle on a square without a background colour of its own lends its colour to the
        // background field. ReadSquare undoes this: the shape entry hands the colour to the
        // circle, and a background equal to the circle's colour is then reset to clNone.
        const bool circleInBack = circle && (sq.BkColor == clNone || sq.BkColor == clDefault);
        WriteInt32(S, int32_t(circleInBack ? sq.FCircleColor : sq.BkColor));
        WriteInt32(S, int32_t(sq.FColor));
        WriteInt32(S, int32_t(sq.BlockCol));
    }
    if (const TClue* c = sq.Clue(true))
        WriteClue(S, *c);
    if (const TClue* c = sq.Clue(false))
        WriteClue(S, *c);

    // Optional properties travel as numbered entries and are written just when they differ from
    // what ReadSquare assumes without them. The numbers are the cases of the switch there, so a
    // number in use must keep its meaning.
    TSaveTable t;
    // A text that is just the letter itself is left out, because ReadSquare rebuilds it from the
    // two letter bytes.
    if (!sq.FLetterText.isEmpty() && sq.FLetterText != QString(QChar(sq.FWideLetter)))
        t.AddEntry(StringToCharset(sq.FLetterText, cs), 1);
    if (sq.FBackgroundShape != TBackgroundShape::shpNone && sq.BType == TBlock::NonBlock)
        t.AddEntry(char(Ord(sq.FBackgroundShape)), 2);
    if (!sq.FTopRightNumber.isEmpty())
        t.AddEntry(StringToCharset(sq.FTopRightNumber, cs), 3);
    if (!sq.FTopLeftNumber.isEmpty())
        t.AddEntry(StringToCharset(sq.FTopLeftNumber, cs), 4);
    const bool clueSq = sq.IsClueSquare();
    // 5 is the value ReadSquare gives a square before it looks at the entries. Changing one of the
    // two without the other would alter the squares that were saved without this entry.
    if (clueSq && sq.m_maxLines != 5)
        t.AddEntry(char(sq.m_maxLines & 0xFF), 5);
    if (sq.FBackgroundImage) {
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        SaveImage(buf, *sq.FBackgroundImage, true);
        t.AddEntry(bytes, 6);
    }
    if (sq.m_rebus)
        t.AddEntry(true, 7);
    if (sq.FLocked)
        t.AddEntry(true, 9);
    if (clueSq && sq.m_halfLines)
        t.AddEntry(true, 10);
    // Stored as decimal text, not as four bytes. It is needed when the circle and the background
    // both have colours, since the single background field of the square record cannot carry the
    // two.
    if (sq.FBackgroundShape != TBackgroundShape::shpNone
        && (sq.FCircleColor != clDefault || (sq.BkColor != clNone && sq.BkColor != clDefault)))
        t.AddEntry(QByteArray::number(int32_t(sq.FCircleColor)), 11);
    t.WriteToStream(S);

    // The clue-square part comes after the entry table and has no marker of its own; the reader
    // knows from the square's kind that it follows.
    if (clueSq) {
        // Arrows that lead to no word any more are left out of the file.
        const auto& q = static_cast<const TClueSquare&>(sq);
        DirSet direcs;
        TDiagSet diags;
        ValidArrows(q, direcs, diags);
        q.SaveExtra(S, true, direcs, diags);
    }
}

// Writes the arrows as the square holds them. SaveSquare uses the other overload to pass the
// arrows that ValidArrows leaves.
void TClueSquare::SaveExtra(QIODevice& S, bool withLines) const
{
    SaveExtra(S, withLines, Direcs(), DiagDirecs());
}

void TClueSquare::SaveExtra(QIODevice& S, bool withLines, DirSet direcs, TDiagSet diags) const
{
    // The diagonal set follows just when the first set contains DiagArrows. ReadExtra applies the
    // same test to the set it has read, so both sides stay in step.
    WriteBytes(S, direcs.ToBytes());
    if (direcs.Has(TDirecClue::DiagArrows))
        WriteBytes(S, diags.ToBytes());
    // The right fraction goes first. The floats are stored by their bits, so no rounding takes
    // place: 0.5 travels as 0x3F000000.
    const float fr[2] = {RightRaiseFraction(), LeftRaiseFraction()};
    for (float f : fr) {
        uint32_t bits;
        memcpy(&bits, &f, 4);
        WriteInt32(S, int32_t(bits));
    }
    if (withLines)
        WriteStringList(ClueLines(), S, kCharsetUTF8);
}

// Every field is read into a local before the first setter runs, so an exception from the stream
// leaves the square as it was.
void TClueSquare::ReadExtra(QIODevice& S, bool floatFractions, bool withLines, int charset)
{
    const DirSet direcs = *DirSet::FromBytes(ReadBytes(S, DirSet::StoredSize, "clue-square arrows"));
    std::optional<TDiagSet> diag;
    if (direcs.Has(TDirecClue::DiagArrows))
        diag = *TDiagSet::FromBytes(ReadBytes(S, TDiagSet::StoredSize, "clue-square arrows"));
    float right, left;
    if (floatFractions) {
        const QByteArray raw = ReadBytes(S, 8, "clue-square fractions");
        memcpy(&right, raw.constData(), 4);
        memcpy(&left, raw.constData() + 4, 4);
    } else {
        // Files before version 10 store a code in place of a fraction: -1 means 0.25, 1 means
        // 0.75, and anything else, 0 included, means 0.5.
        auto code = [](int32_t v) {
            return v == -1 ? 0.25f : v == 1 ? 0.75f : 0.5f;
        };
        right = code(ReadInt32(S));
        left = code(ReadInt32(S));
    }
    QStringList lines;
    if (withLines)
        ReadStringList(lines, S, charset);
    SetDirecs(direcs);
    // Done after SetDirecs, and just when the file had a diagonal set; otherwise the square's own
    // diagonal set is not touched here.
    if (diag)
        SetDiagDirecs(*diag);
    SetRightRaiseFraction(right);
    SetLeftRaiseFraction(left);
    if (withLines)
        SetClueLines(lines);
}

void TGrid::Save(QIODevice& S, bool /*AsBackup*/)
{
    // Saving is not a pure read of the grid: this call and the change of Fileformat below act on
    // the grid itself, also when LoadFromStream calls Save for its snapshot.
    FixupSolutionWords(false, true);
    const int cs = kCharsetUTF8;
    FileState().Fileformat = kNativeFileVersion;

    // The two sizes take the first 8 bytes of the body, and Read does not expect them.
    // LoadFromStream takes them with ReadGridSize before it calls Read, and skips them in its
    // snapshot with seek(8).
    WriteInt32(S, m_xmax);
    WriteInt32(S, m_ymax);
    // From here to the alphabet the fields mirror ReadGridSettings. SkipGridSettings passes over
    // the same stretch with fixed byte counts, so a field added or widened here must be changed in
    // both.
    WriteByte(S, uint8_t(EditRules().Sym));
    WriteInt32(S, int32_t(Look().GridColor));
    WriteBytes(S, Look().FSizeRatios.ToBytes());
    WriteInt32(S, Look().PuzSize);
    WriteInt32(S, Look().SolSize);
    WriteInt32(S, Look().Zoom);
    WriteBool(S, EditRules().NoBars);
    WriteBool(S, EditRules().NoBlocks);
    WriteInt32(S, int32_t(Look().FDefClueBackCol));
    WriteInt32(S, int32_t(Look().DefBlockCol));
    WriteBool(S, Look().ThickBorder);
    WriteBool(S, ClueSettings().FDefClueBlock);
    WriteBool(S, Look().NumberedSides);
    WriteByte(S, uint8_t(Look().ColumnNumbering));
    WriteByte(S, uint8_t(Look().RowNumbering));
    WriteStringCS(S, Fill().FillSettings.BaseList, cs);
    WriteStringCS(S, Fill().FillSettings.ThemeList, cs);
    WriteInt32(S, Fill().FillSettings.MinScore);
    WriteByte(S, Fill().FillSettings.OptType);
    // The lowest bit is stored flipped and flipped back on reading: level 0 is written as 1, level
    // 1 as 0, level 2 as 3.
    WriteByte(S, Fill().FillSettings.ThemeFillLevel ^ 1);
    WriteByte(S, Fill().FillSettings.FillOpt);
    // The host's global default list goes before the grid's own when it has a name; without a
    // host, or with an empty name, the grid's own is stored.
    const QString globalList = m_fileHost ? m_fileHost->GlobalDefaultList() : QString();
    WriteStringCS(S, globalList.isEmpty() ? Fill().FDefaultList : globalList, cs);
    WriteStringCS(S, Kind().AlphabetW, cs);
    WriteFontToStream(S, Look().Font);
    WriteFontToStream(S, ClueSettings().ClueFont);
    // When all lists are used no list follows, and ReadWordListChoice returns right after this
    // flag.
    WriteBool(S, Fill().UseAllLists);
    if (!Fill().UseAllLists)
        WriteStringList(Fill().WordLists, S, cs);
    WriteInt32(S, ClueSettings().ClueProps.NumSpace);
    WriteInt32(S, ClueSettings().ClueProps.BetweenSpace);
    WriteBool(S, ClueSettings().ClueProps.NumBold);
    WriteByte(S, uint8_t(ClueSettings().ClueProps.NumAlign));
    WriteBool(S, ClueSettings().ClueProps.NumPeriod);
    WriteByte(S, ClueSettings().ClueProps.HeadStyle);
    WriteBool(S, ClueSettings().ClueProps.HeadCentred);
    WriteByte(S, ClueSettings().ClueProps.PrintFormat);
    WriteStringCS(S, ClueSettings().ClueProps.AcrossText, cs);
    WriteStringCS(S, ClueSettings().ClueProps.DownText, cs);
    WriteByte(S, uint8_t(ClueSettings().ClueProps.ClueNumbering));
    // The key is in the file for these two numberings only. ReadClueNumbering tests the same pair;
    // extending one condition without the other would misplace every later field.
    if (ClueSettings().ClueProps.ClueNumbering == TClueNumbering::ClNumberless
        || ClueSettings().ClueProps.ClueNumbering == TClueNumbering::ClRandomByDirec)
        WriteInt32(S, int32_t(ClueSettings().UnNumberedClueKey));
    WriteByte(S, uint8_t(ClueSettings().Numbering));
    for (QChar ch : {ClueSettings().ClueProps.AText, ClueSettings().ClueProps.DText}) {
        const char16_t u = ch.unicode();
        char b[2] = {char(u & 0xFF), char(u >> 8)};
        WriteBytes(S, QByteArray(b, 2));
    }
    WriteStringCS(S, ClueSettings().ClueProps.SeeText, cs);
    QString dbName;
    if (ClueSettings().Database && m_fileHost) {
        // The name is stored with the extension .csv, and DatabaseFileFromStored swaps it for
        // .cluedatabase when the file is read.
        const QString full
            = ReplaceExtension(m_fileHost->DatabaseFileName(ClueSettings().Database), QStringLiteral(".csv"));
        const QFileInfo fi(full);
        // A database in the program's own folder is stored by its bare name, so the file still
        // finds it where that folder lies elsewhere. Both sides are cleaned first, so a trailing
        // slash or a "." part makes no difference.
        const bool inFolder = QDir::cleanPath(fi.absolutePath())
                                  .compare(QDir::cleanPath(QFileInfo(m_fileHost->DatabaseDir()).absoluteFilePath()),
                                           Qt::CaseInsensitive)
            == 0;
        dbName = inFolder ? fi.fileName() : full;
    }
    WriteStringCS(S, dbName, cs);
    WriteStringCS(S, ClueSettings().FillinFormat, cs);
    WriteStringList(Texts().Headers, S, cs);
    // Two flags share one integer: 1 for the locked grid and 2 for ItBlocks, so 3 means both.
    WriteInt32(S, (EditRules().LockedGrid ? 1 : 0) | (Look().ItBlocks ? 2 : 0));

    // The letter code: the sequence field holds at most 255 bytes of single
    // letters; any other code travels in the section.
    TFileWriteState st;
    // Worked out before WriteGridTags although its field is written after it: the tags need
    // CodeInSection, which depends on the length of this sequence.
    QByteArray seq;
    if (ClueSettings().Numbering == TNumberingMethod::ByLetter) {
        if (Kind().SeqCode)
            BuildCodeLetterDict(); // the code follows the grid's letters
        // The whole alphabet in code order: a code that is no such sequence
        // travels in the section.
        const QString code = Kind().SeqCode ? GetSeqCodeWorkoutAlias() : GetOldWorkoutSolution();
        seq = StringToCharset(code, cs);
        if (code.isEmpty() || seq.size() > 255) {
            // Reached when there is no sequence or it is longer than 255 bytes. The field then
            // holds a shortened copy, cut between characters, and the flag marks a code that
            // exists to be written in the section.
            st.CodeInSection = !Kind().WorkoutSolution.isEmpty();
            seq = CutUtf8(seq, 255);
        }
    }
    WriteGridTags(*this, S, st);
    WriteStringList(ClueSettings().ClueFontList, S, cs);
    if (ClueSettings().Numbering == TNumberingMethod::ByLetter) {
        // A field of fixed size: one length byte, up to 255 bytes of code, zeros to the end. 26
        // one-byte letters give a 26, the letters in bytes 1 to 26, and 229 zeros.
        // ReadLetterCodeField takes 256 bytes whatever the length says.
        QByteArray field(256, '\0');
        field[0] = char(seq.size());
        std::copy(seq.begin(), seq.end(), field.begin() + 1);
        WriteBytes(S, field);
    }
    // No count and no positions are written. ReadSquares expects one record per cell, row by row
    // with x running fastest, so m_squares has to be in that order.
    for (const auto& sq : m_squares)
        SaveSquare(S, *sq, cs);
    WriteInt32(S, int32_t(PasteImages.size()));
    for (size_t i = 0; i < PasteImages.size(); ++i)
        SavePasteImage(S, *PasteImages[i], i + 1 == PasteImages.size());
}

// The header stands outside the body: LoadFromStream reads it first to learn the version, while
// the snapshot it makes through Save has none.
void TGrid::SaveToStream(QIODevice& S, bool ForBackup)
{
    FileState().Fileformat = kNativeFileVersion;
    WriteFileHeader(S);
    Save(S, ForBackup);
}

void TGrid::SaveToFile(const QString& fileName, bool ForBackup)
{
    // The whole file is made in memory first: a picture that cannot be
    // stored fails the save before the file is touched.
    QByteArray bytes;
    {
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        SaveToStream(buf, ForBackup);
    }
    // The target is opened after the bytes are complete. If opening, writing or committing fails
    // the exception leaves before the changed flag is cleared, so the puzzle still counts as
    // unsaved.
    TCheckedSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw SimpleMessageException(QStringLiteral("No se pudo guardar el archivo %1.\n\n(%2)")
                                         .arg(QDir::toNativeSeparators(fileName), SpanishReason(f.errorString())));
    // A backup is not the user's own file, so the puzzle keeps its changed flag after one.
    if (!ForBackup)
        SetHasChanged(false);
}

// ------------------------------------------------------------------ reading

std::unique_ptr<TSquare> TGrid::ReadSquare(QIODevice& S, int x, int y, TFileReadState& st)
{
    // The record's layout depends on what has been read so far: these bits decide whether colours
    // and clues follow, the kind whether a clue-square part does, and the file version how wide
    // the letter is.
    const TSquareProp prop = TSquareProp::FromMask(ReadByte(S, "a square"));
    const uint8_t flags = ReadByte(S, "a square");
    char16_t letter;
    if (st.Unicode) {
        const QByteArray b = ReadBytes(S, 2, "a letter");
        letter = char16_t(uint8_t(b[0]) | (uint8_t(b[1]) << 8));
    } else {
        const uint8_t b = ReadByte(S, "a letter");
        // In files before version 10 a letter is one byte, with 7 standing for the blank; other
        // values are decoded with the grid's charset.
        letter = b == 7 ? BlankLetter : CharsetCharToWide(b, st.GridCS).unicode();
    }
    const TBlock kind = ReadEnum<TBlock>(S, "a square kind");
    // The class has to be chosen here, because the clue-square part at the end casts the object to
    // TClueSquare. The constructors take the row before the column.
    std::unique_ptr<TSquare> sq = kind == TBlock::ClueBlock
        ? std::make_unique<TClueSquare>(this, Layout().CellSize, y, x)
        : std::make_unique<TSquare>(this, Layout().CellSize, y, x);
    // A square of the file has 5 lines and no half lines unless its entries
    // say otherwise: the writer leaves exactly those values out, whatever
    // the defaults of the grid that reads it.
    sq->m_maxLines = 5;
    sq->m_halfLines = false;
    sq->Prop = prop;
    sq->BType = kind;
    sq->FFormattedSol = flags & 1;
    sq->FBlankInPuz = flags & 2;
    // Bit 4 alone already gives 3. Without it the value comes from the other two bits: 16 gives 1,
    // 32 gives 2, and both give 3.
    sq->FDontNumber = ((flags & 4) ? 3 : 0) | ((flags & 16) ? 1 : 0) | ((flags & 32) ? 2 : 0);
    sq->FNoPuzFormat = flags & 8;
    sq->FCustomNumber = flags & 64;
    sq->FLeftBar = ReadBool(S);
    sq->FTopBar = ReadBool(S);
    sq->FAtt = TDirSet::FromMask(ReadByte(S, "a square"));
    if (prop.Has(TSquarePropItem::CustomDraw)) {
        if (FileState().Fileformat <= 4) {
            // In version 4 and below the format is a block of 14 bytes; the flags are at offsets 0
            // and 1 and the colours at 5 and 9. It has no block colour.
            const QByteArray raw = ReadBytes(S, 14, "a square format");
            sq->IsI = raw[0] != 0;
            sq->IsB = raw[1] != 0;
            sq->BkColor = TColor(GetInt32LE(raw.constData() + 5));
            sq->FColor = TColor(GetInt32LE(raw.constData() + 9));
            // The block colours of these files come from the list ReadVersion4Extras collected,
            // one for each custom-drawn square in reading order. When the list runs out the square
            // keeps the colour it was made with.
            if (st.V4Next < st.V4Colors.size())
                sq->BlockCol = st.V4Colors[st.V4Next++];
        } else {
            sq->IsI = ReadBool(S);
            sq->IsB = ReadBool(S);
            sq->BkColor = TColor(ReadInt32(S));
            sq->FColor = TColor(ReadInt32(S));
            sq->BlockCol = TColor(ReadInt32(S));
        }
    }
    if (letter == BlankLetter) {
        sq->FWideLetter = BlankLetter;
    } else {
        sq->FWideLetter = letter;
        sq->FLetterText = QString(QChar(letter));
    }
    // Horizontal clue first, as SaveSquare writes them; index 1 is across and index 0 down.
    if (prop.Has(TSquarePropItem::HorzClue))
        sq->TheClues[1] = ReadClue(S, FileState().Fileformat, st);
    if (prop.Has(TSquarePropItem::VertClue))
        sq->TheClues[0] = ReadClue(S, FileState().Fileformat, st);

    // Cleared before the entries are read so that one square's fractions can never reach the next.
    st.PendingFractions.clear();
    if (FileState().Fileformat >= 5) {
        const int32_t count = ReadInt32(S, "the number of square entries");
        // Caps the work one square can ask for. A count of zero or less skips the loop below.
        if (count > kMaxSquareTags)
            throw EAbort(QStringLiteral("Operación abortada"));
        // Each entry needs at least 8 bytes, a 4-byte number and the 4-byte length of its text, so
        // 100 entries need 800 bytes left. The 64-bit product cannot overflow.
        if (count > 0 && qint64(count) * 8 > RemainingBytes(S))
            throw EReadError(QStringLiteral("Una casilla anuncia más entradas de las que tiene el archivo."));
        for (int32_t i = 0; i < count; ++i) {
            const int32_t id = ReadInt32(S, "a square entry");
            // The value is taken off the stream before its number is looked at, so an unknown
            // number falls into the default case and is skipped without losing the place.
            const QByteArray v = ReadAnsiString(S);
            const uint8_t b = v.isEmpty() ? 0 : uint8_t(v[0]);
            switch (id) {
            case 1: {
                const QString text = CharsetToString(v, st.GridCS);
                // The size counts UTF-16 units. A longer text makes the square a rebus with
                // RebusLetter as its letter, a text of one unit replaces the letter, and an empty
                // one changes nothing.
                if (text.size() > 1) {
                    sq->FWideLetter = RebusLetter;
                    sq->FLetterText = text;
                } else if (text.size() == 1) {
                    sq->FWideLetter = text[0].unicode();
                    sq->FLetterText = text;
                }
                break;
            }
            case 2:
                if (!v.isEmpty()) {
                    sq->FBackgroundShape = b == 1 ? TBackgroundShape::shpCircle : TBackgroundShape::shpNone;
                    // Gives the circle the colour SaveSquare may have put in the background field.
                    // An entry 11 further on in the stream sets the circle's colour again and so
                    // has the last word.
                    if (sq->BkColor != clNone && sq->FBackgroundShape != TBackgroundShape::shpNone)
                        sq->SetCircleCol(sq->BkColor);
                }
                break;
            case 3: sq->FTopRightNumber = CharsetToString(v, st.GridCS); break;
            case 4: sq->FTopLeftNumber = CharsetToString(v, st.GridCS); break;
            case 5:
                if (!v.isEmpty())
                    sq->m_maxLines = b;
                break;
            case 6: {
                QByteArray data = v;
                QBuffer buf(&data);
                buf.open(QIODevice::ReadOnly);
                auto img = std::make_unique<TGridImage>();
                ReadImage(buf, *img);
                sq->FBackgroundImage = std::move(img);
                break;
            }
            case 7:
                if (!v.isEmpty())
                    sq->m_rebus = b != 0;
                break;
            case 8:
                // Kept for later: the clue-square part is read after the entries and sets both
                // fractions itself, so values applied here would be overwritten.
                if (!st.Unicode && v.size() >= 8)
                    st.PendingFractions = v.left(8);
                break;
            case 9:
                if (!v.isEmpty())
                    sq->FLocked = b != 0;
                break;
            case 10:
                if (!v.isEmpty())
                    sq->m_halfLines = b != 0;
                break;
            case 11: sq->SetCircleCol(TColor(AnsiStrToInt(v))); break;
            default: break;
            }
        }
    }
    // Equal colours mean the background field was carrying the circle's colour. With a red circle
    // on a plain square the file holds red as background, the circle takes it, and the background
    // goes back to clNone here.
    if (sq->FBackgroundShape != TBackgroundShape::shpNone && sq->FCircleColor == sq->BkColor)
        sq->BkColor = clNone;

    if (kind == TBlock::ClueBlock) {
        auto* c = static_cast<TClueSquare*>(sq.get());
        c->ReadExtra(S, st.Unicode, true, st.Unicode ? kCharsetUTF8 : st.GridCS);
        // Fractions of an older file's tag 8 win over the coded ones.
        if (st.PendingFractions.size() == 8) {
            float right, left;
            memcpy(&right, st.PendingFractions.constData(), 4);
            memcpy(&left, st.PendingFractions.constData() + 4, 4);
            c->SetRightRaiseFraction(right);
            c->SetLeftRaiseFraction(left);
        }
    }
    st.PendingFractions.clear();

    // The solver's view is made after the whole record has been read, so the stream position does
    // not depend on ForSolve. Letters become question marks, and the clues lose their citation and
    // solution.
    if (st.ForSolve && sq->BType == TBlock::NonBlock) {
        sq->FWideLetter = u'?';
        sq->FLetterText = QStringLiteral("?");
    }
    if (st.ForSolve)
        for (auto& c : sq->TheClues)
            if (c) {
                c->Citation.clear();
                c->Solution.clear();
            }
    return sq;
}

// Has to run while PasteImages still holds the grid's old pictures, because their arrows are
// subtracted here. With a count of 5, two old arrows and three new ones it ends at 5 - 2 + 3 = 6.
void TGrid::PlaceReadSquares(std::vector<std::unique_ptr<TSquare>> squares, int pictureArrows)
{
    // The filler is paused before the first square is replaced, as the loop below exchanges the
    // squares it would be working on.
    PauseBackgroundFiller();
    for (auto& sq : squares)
        PlaceSquare(std::move(sq));
    m_deletedSquares.clear();
    // The pictures read replace those of the grid: their arrows are counted
    // instead of the old ones, never on top of them.
    for (const auto& p : PasteImages)
        if (p->Arrow != TDirecClue::NoDirec)
            --m_clueSqCount;
    m_clueSqCount += pictureArrows;
}

namespace {

// Fields 3 to 25 passed over: an overlay keeps the grid's own settings.
void SkipGridSettings(QIODevice& S)
{
    // The fields from the symmetry to the row labels in one piece: 32 bytes of flags, colours and
    // numbers plus 16 for the grid sizes. The two strings after it are the base and theme lists.
    ReadBytes(S, 48, "the grid settings");
    ReadAnsiString(S);
    ReadAnsiString(S);
    // Four bytes of minimum score and three single bytes, followed by the default list and the
    // alphabet.
    ReadBytes(S, 7, "the fill settings");
    ReadAnsiString(S);
    ReadAnsiString(S);
}

// The pictures placed on cells, after the squares; pictureArrows counts
// those with an arrow.
std::vector<std::unique_ptr<TPasteImage>> ReadPictures(QIODevice& S, int& pictureArrows)
{
    // The count is checked against the bytes left before the loop starts, so a false one fails
    // here at once: 10 pictures need at least 350 bytes.
    const int32_t count = ReadInt32(S, "the number of pictures");
    // Every picture record takes at least its 35 fixed bytes.
    if (count < 0 || qint64(count) * 35 > RemainingBytes(S))
        throw EReadError(QStringLiteral("El archivo anuncia más imágenes de las que tiene."));
    std::vector<std::unique_ptr<TPasteImage>> pictures;
    pictureArrows = 0;
    for (int32_t i = 0; i < count; ++i) {
        auto p = std::make_unique<TPasteImage>();
        ReadPasteImage(S, *p);
        if (p->Arrow != TDirecClue::NoDirec)
            ++pictureArrows;
        pictures.push_back(std::move(p));
    }
    return pictures;
}

} // namespace

// Reads the body after the grid size, in the order Save writes it. Fileformat has to be set before
// the call, because the steps branch on it. The steps change the grid's settings as they go, and
// undoing that after an exception is left to LoadFromStream.
void TGrid::Read(QIODevice& S, bool FullRead, bool NoSettings, bool ForSolve)
{
    TFileReadState st;
    st.Unicode = FileState().Fileformat >= 10;
    st.FullRead = FullRead;
    st.NoSettings = NoSettings;
    st.ForSolve = ForSolve;

    if (NoSettings)
        SkipGridSettings(S);
    else
        ReadGridSettings(S, st);
    // The fonts come before the list names and the alphabet are decoded, because older files give
    // the charset of their text only here. ReadGridSettings therefore leaves those names in st as
    // raw bytes.
    ReadFonts(S, st);
    if (!NoSettings)
        ApplyListNamesAndAlphabet(st);
    ReadWordListChoice(S, st);
    ReadClueLayout(S, st);
    ReadClueNumbering(S);
    if (NoSettings)
        SkipPuzzleTexts(S, st);
    else
        ReadPuzzleTexts(S, st);
    if (ClueSettings().Numbering == TNumberingMethod::NoNumbers || ClueSettings().FDefClueBlock)
        ClueSettings().Numbered = false;
    if (!st.Unicode)
        ReadOldTitles(S, st);
    // When the file's size differs from the grid's, reading stops before the squares and the rest
    // of the stream is left alone.
    if (FullRead)
        ReadSquaresAndPictures(S, st);
    if (Texts().AuthorText == QLatin1String("XXXXX"))
        Texts().AuthorText.clear();
    GetNewNumbers();
}

void TGrid::ReadGridSettings(QIODevice& S, TFileReadState& st)
{
    EditRules().Sym = ReadEnum<TSymmetry>(S, "the symmetry");
    Look().GridColor = TColor(ReadInt32(S));
    Look().NumFontColor = Look().GridColor;
    // Clamped to what the settings offer: a received file's sizes cannot
    // overflow the drawing or ask for a picture no memory holds.
    Look().FSizeRatios = TGridSizeRec::FromBytes(ReadBytes(S, TGridSizeRec::StoredSize, "the grid sizes"))->Clamped();
    // A size or zoom of 0 would make a cell of no pixels.
    Look().PuzSize = Clamp(ReadInt32(S), 10, 50000);
    Look().SolSize = Clamp(ReadInt32(S), 10, 50000);
    Look().Zoom = Clamp(ReadInt32(S), 10, 2000);
    EditRules().NoBars = ReadBool(S);
    EditRules().NoBlocks = ReadBool(S);
    Look().FDefClueBackCol = TColor(ReadInt32(S));
    Look().DefBlockCol = TColor(ReadInt32(S));
    Look().ThickBorder = ReadBool(S);
    SetDefClueBlock(ReadBool(S));
    Look().NumberedSides = ReadBool(S);
    Look().ColumnNumbering = ReadEnum<TSideNumbering>(S, "the column labels");
    Look().RowNumbering = ReadEnum<TSideNumbering>(S, "the row labels");
    // Kept undecoded until ReadFonts has settled the charsets; ApplyListNamesAndAlphabet turns
    // them into text.
    st.BaseList = ReadAnsiString(S);
    st.ThemeList = ReadAnsiString(S);
    const QByteArray fill = ReadBytes(S, 7, "the fill settings");
    Fill().FillSettings.MinScore = GetInt32LE(fill.constData());
    Fill().FillSettings.OptType = uint8_t(fill[4]);
    // The same flip as in Save; applying it twice gives the original level back.
    Fill().FillSettings.ThemeFillLevel = uint8_t(fill[5]) ^ 1;
    Fill().FillSettings.FillOpt = uint8_t(fill[6]);
    st.DefaultList = ReadAnsiString(S);
    st.Alphabet = ReadAnsiString(S);
}

void TGrid::ReadFonts(QIODevice& S, TFileReadState& st)
{
    const bool apply = !st.NoSettings;
    ReadFontRecord(S, st.Unicode, apply, Look().Font);
    // Replaces the grid colour that ReadGridSettings put there for the time being.
    if (apply)
        Look().NumFontColor = Look().Font.Color();
    ReadFontRecord(S, st.Unicode, apply, ClueSettings().ClueFont);
    // In older files the texts have no charset of their own: letters follow the grid font's, clues
    // the clue font's, and list and file names the system's. From version 10 on the values in st
    // stay as they are.
    if (!st.Unicode) {
        st.GridCS = Look().Font.Charset();
        st.ClueCS = ClueSettings().ClueFont.Charset();
        st.SysCS = ResolveCharset(kCharsetAnsi);
    }
}

void TGrid::ApplyListNamesAndAlphabet(const TFileReadState& st)
{
    // The stored name "Default" stands for whatever the host calls its default list. It is applied
    // to the default and base lists, while the theme list is taken literally.
    auto listName = [&](const QByteArray& b) {
        const QString name = CharsetToString(b, st.SysCS);
        if (name == QLatin1String("Default") && m_fileHost)
            return m_fileHost->DefaultListName();
        return name;
    };
    // The alphabet is set first because the code generated next is built for it.
    Kind().AlphabetW = CharsetToString(st.Alphabet, st.GridCS);
    GenerateWorkoutSolution(); // a coded puzzle's stored code replaces it below
    Fill().FDefaultList = listName(st.DefaultList);
    Fill().FillSettings.BaseList = listName(st.BaseList);
    Fill().FillSettings.ThemeList = CharsetToString(st.ThemeList, st.SysCS);
}

void TGrid::ReadWordListChoice(QIODevice& S, const TFileReadState& st)
{
    const bool apply = !st.NoSettings;
    const bool useAll = ReadBool(S);
    if (apply)
        Fill().UseAllLists = useAll;
    if (useAll) {
        if (apply)
            Fill().WordLists.clear();
        return;
    }
    const int32_t count = ReadInt32(S, "the number of word lists");
    // An empty name still takes the 4 bytes of its length, which gives the least a list of this
    // count can occupy.
    if (count > 0 && qint64(count) * 4 > RemainingBytes(S))
        throw EReadError(QStringLiteral("El archivo anuncia más listas de palabras de las que tiene."));
    QStringList found;
    const QStringList known = m_fileHost ? m_fileHost->WordListNames() : QStringList();
    for (int32_t i = 0; i < count; ++i) {
        const QByteArray raw = ReadAnsiString(S);
        // The name has been read by now, so an overlay moves past the lists without changing the
        // grid's choice.
        if (!apply)
            continue;
        const QByteArray cut = CutBytes(raw, kMaxListNameBytes, st.SysCS);
        const QString name = CharsetToString(cut, st.SysCS);
        // Only lists the host knows are kept, under the host's spelling: a stored "animals"
        // selects "Animals". Unknown names are dropped without an error, and without a host none
        // is found.
        for (const QString& k : known)
            if (k.compare(name, Qt::CaseInsensitive) == 0) {
                found << k;
                break;
            }
    }
    // No list is taken on the puzzle's behalf: an empty choice stays empty.
    if (apply)
        Fill().WordLists = found;
}

void TGrid::ReadClueLayout(QIODevice& S, const TFileReadState& st)
{
    // Two 4-byte numbers and six single bytes. This and the two headings are read before the test
    // for NoSettings so that the stream stands at the clue numbering either way.
    const QByteArray raw = ReadBytes(S, 14, "the clue layout");
    const QString across = ReadStr(S, st.ClueCS);
    const QString down = ReadStr(S, st.ClueCS);
    if (st.NoSettings)
        return;
    ClueSettings().ClueProps.NumSpace = GetInt32LE(raw.constData());
    ClueSettings().ClueProps.BetweenSpace = GetInt32LE(raw.constData() + 4);
    ClueSettings().ClueProps.NumBold = raw[8] != 0;
    // An unknown alignment falls back to none, where ReadEnum would refuse the whole file.
    ClueSettings().ClueProps.NumAlign
        = EnumFromOrdinal<TClueNumAlign>(uint8_t(raw[9])).value_or(TClueNumAlign::numAlignNone);
    ClueSettings().ClueProps.NumPeriod = raw[10] != 0;
    ClueSettings().ClueProps.HeadStyle = uint8_t(raw[11]);
    ClueSettings().ClueProps.HeadCentred = raw[12] != 0;
    ClueSettings().ClueProps.PrintFormat = uint8_t(raw[13]);
    ClueSettings().ClueProps.AcrossText = across;
    ClueSettings().ClueProps.DownText = down;
}

// Taken from the file even in an overlay. The values also steer the reading: they decide whether
// the key follows here, and whether the letter code's 256 bytes stand before the squares.
void TGrid::ReadClueNumbering(QIODevice& S)
{
    ClueSettings().ClueProps.ClueNumbering = ReadEnum<TClueNumbering>(S, "the clue numbering");
    if (ClueSettings().ClueProps.ClueNumbering == TClueNumbering::ClNumberless
        || ClueSettings().ClueProps.ClueNumbering == TClueNumbering::ClRandomByDirec)
        ClueSettings().UnNumberedClueKey = uint32_t(ReadInt32(S));
    ClueSettings().Numbering = ReadEnum<TNumberingMethod>(S, "the numbering");
}

// Passes over exactly what ReadPuzzleTexts takes: the direction letters, then the "see" text, the
// database name and the fill-in format.
void TGrid::SkipPuzzleTexts(QIODevice& S, TFileReadState& st)
{
    ReadBytes(S, st.Unicode ? 4 : 2, "the direction letters");
    ReadAnsiString(S);
    ReadAnsiString(S);
    ReadAnsiString(S);
    if (FileState().Fileformat >= 5) {
        QStringList dropped;
        ReadStringList(dropped, S, st.SysCS);
        ReadInt32(S);
        // The tags are not skipped like the rest; they are handed st, which carries NoSettings.
        ReadGridTags(*this, S, st);
    } else {
        // Version 4 keeps its extras in one block with its length in front, so it goes as a single
        // string. ReadPuzzleTexts reads that length as a number and then the block's fields one by
        // one.
        ReadAnsiString(S);
    }
}

void TGrid::ReadPuzzleTexts(QIODevice& S, TFileReadState& st)
{
    ReadDirectionLetters(S, st);
    ClueSettings().ClueProps.SeeText = ReadStr(S, st.ClueCS);
    TakeDatabaseNamed(ReadStr(S, st.SysCS));
    ClueSettings().FillinFormat = ReadStr(S, st.ClueCS);
    if (FileState().Fileformat >= 5) {
        ReadStringList(Texts().Headers, S, st.SysCS);
        const int32_t locks = ReadInt32(S);
        EditRules().LockedGrid = locks & 1;
        Look().ItBlocks = locks & 2;
        ReadGridTags(*this, S, st);
    } else if (ReadInt32(S) != 0) {
        ReadVersion4Extras(S, st);
    }
}

// Two UTF-16 units with the low byte first from version 10 on, before that two single bytes in the
// clue charset.
void TGrid::ReadDirectionLetters(QIODevice& S, const TFileReadState& st)
{
    if (st.Unicode) {
        const QByteArray b = ReadBytes(S, 4, "the direction letters");
        ClueSettings().ClueProps.AText = QChar(char16_t(uint8_t(b[0]) | (uint8_t(b[1]) << 8)));
        ClueSettings().ClueProps.DText = QChar(char16_t(uint8_t(b[2]) | (uint8_t(b[3]) << 8)));
    } else {
        const QByteArray b = ReadBytes(S, 2, "the direction letters");
        ClueSettings().ClueProps.AText = CharsetCharToWide(uint8_t(b[0]), st.ClueCS);
        ClueSettings().ClueProps.DText = CharsetCharToWide(uint8_t(b[1]), st.ClueCS);
    }
}

void TGrid::TakeDatabaseNamed(const QString& stored)
{
    // The database the file names replaces the grid's: the grid's borrow
    // goes back to the pool once the new one is taken (the same file is
    // then never closed in between).
    IGridClueDatabase* const previous = ClueSettings().Database;
    // Cleared first, so a file that names no database, or one DatabaseFileFromStored refuses,
    // leaves the grid without one.
    ClueSettings().Database = nullptr;
    if (!stored.isEmpty() && m_fileHost) {
        const QString file = DatabaseFileFromStored(stored, m_fileHost->DatabaseDir());
        if (!file.isEmpty())
            ClueSettings().Database = m_fileHost->GetDatabase(file);
    }
    // Without a host the old pointer is dropped but not given back. LoadFromStream counts on this
    // when it reads its snapshot and then settles the borrows itself.
    if (previous && m_fileHost)
        m_fileHost->FreeDatabase(previous);
}

void TGrid::ReadVersion4Extras(QIODevice& S, TFileReadState& st)
{
    ReadStringList(Texts().Headers, S, st.SysCS);
    // Each further group is announced by a non-zero number; a zero ends the extras at that point.
    if (ReadInt32(S) == 0)
        return;
    const int32_t count = ReadInt32(S, "the number of colours");
    if (count < 0 || qint64(count) * 4 > RemainingBytes(S))
        throw EReadError(QStringLiteral("La lista de colores anuncia más colores de los que tiene el archivo."));
    for (int32_t i = 0; i < count; ++i)
        st.V4Colors.push_back(TColor(ReadInt32(S)));
    if (ReadInt32(S) != 0) {
        const int32_t locks = ReadInt32(S);
        EditRules().LockedGrid = locks & 1;
        Look().ItBlocks = locks & 2;
        // The last number and string are not used but must be read, as the next field starts
        // behind them.
        ReadInt32(S);
        ReadAnsiString(S);
    }
}

void TGrid::ReadOldTitles(QIODevice& S, const TFileReadState& st)
{
    const int titleCS = st.TitlesUtf8 ? kCharsetUTF8 : st.ClueCS;
    QString titles[4];
    for (QString& t : titles)
        t = ReadStr(S, titleCS);
    // The four titles are read first in any case to get past them; those from the section take
    // precedence.
    if (st.TitleFromSection)
        return;
    QString* fields[4] = {&Texts().TitleText, &Texts().AuthorText, &Texts().CopyText, &Texts().DescriptText};
    // A full read overwrites all four texts, even with empty ones. Otherwise the file fills just
    // the texts that the grid has left empty.
    for (int i = 0; i < 4; ++i)
        if (st.FullRead || fields[i]->isEmpty())
            *fields[i] = titles[i];
}

void TGrid::ReadSquaresAndPictures(QIODevice& S, TFileReadState& st)
{
    ReadStringList(ClueSettings().ClueFontList, S, st.SysCS);
    ClueFontListChange();
    // The field exists only for numbering by letter, so the numbering must have been read before
    // this point.
    const QString seq = ClueSettings().Numbering == TNumberingMethod::ByLetter ? ReadLetterCodeField(S, st) : QString();
    std::vector<std::unique_ptr<TSquare>> squares = ReadSquares(S, st);
    // Pictures are read before anything is put into the grid.
    int pictureArrows = 0;
    std::vector<std::unique_ptr<TPasteImage>> pictures = ReadPictures(S, pictureArrows);

    PlaceReadSquares(std::move(squares), pictureArrows);
    PasteImages = std::move(pictures);
    // Comes after squares and pictures are in the grid, since it works out word slots and grid
    // strings from them.
    SettleReadSquares(st, seq);
    if (!st.NoSettings)
        ApplyReadLayout();
}

QString TGrid::ReadLetterCodeField(QIODevice& S, const TFileReadState& st)
{
    const QByteArray field = ReadBytes(S, 256, "the letter code");
    // One byte, so at most 255, which always lies within the 256 bytes of the field.
    const int n = uint8_t(field[0]);
    const QString seq = CharsetToString(field.mid(1, n), st.GridCS);
    if (!st.CodeFromSection)
        SetOldWorkoutSolution(seq);
    return seq;
}

std::vector<std::unique_ptr<TSquare>> TGrid::ReadSquares(QIODevice& S, TFileReadState& st)
{
    std::vector<std::unique_ptr<TSquare>> squares;
    squares.reserve(size_t(xmaxymax()));
    // The same order as the records in the file. The loop uses the grid's own size, which
    // LoadFromStream has found equal to the file's before it allows a full read.
    for (int y = 1; y <= m_ymax; ++y)
        for (int x = 1; x <= m_xmax; ++x)
            squares.push_back(ReadSquare(S, x, y, st));
    return squares;
}

void TGrid::SettleReadSquares(const TFileReadState& st, const QString& seq)
{
    GetWordSlotsForClueSquares();
    for (const auto& sq : m_squares)
        for (bool across : {false, true})
            if (TClue* c = sq->Clue(across))
                c->GridString = GetGridString(sq->Pos(), across);
    for (const auto& k : KeyWords)
        if (!k->KWord.isEmpty())
            k->GridString = KeyWordString(*k, true);
    // The file does not say outright that the code follows the grid's letters. That is assumed
    // when the stored sequence is the very one the grid would generate now; a code from the
    // section rules it out.
    Kind().SeqCode = !st.CodeFromSection && ClueSettings().Numbering == TNumberingMethod::ByLetter
        && seq == GetSeqCodeWorkoutAlias();

    // These were collected in st while the tags were read, before the squares existed, and can be
    // applied only now.
    SetLinkTextsData(st.LinkTexts, st.ClueCS);
    SetCustomNumbersData(st.CustomNumbers);
    SetClueFlagsData(st.ClueFlags);
    ClueSettings().Numbered = m_host ? m_host->DefShowNumbers() : true;
    // A grid without numbering still shows numbers when some square has a custom one.
    if (ClueSettings().Numbering == TNumberingMethod::NoNumbers && !HasCustomNumbers(false))
        ClueSettings().Numbered = false;
}

void TGrid::ApplyReadLayout()
{
    // Roman labels are used up to 16 columns; a grid of 17 goes back to normal ones.
    if (Look().ColumnNumbering == TSideNumbering::SnRoman && m_xmax > 16)
        Look().ColumnNumbering = TSideNumbering::SnNormal;
    if (Look().RowNumbering == TSideNumbering::SnRoman && m_ymax > 16)
        Look().RowNumbering = TSideNumbering::SnNormal;
    // The printed size in hundredths of a millimetre at the zoom, in screen
    // pixels, rounded to nearest; never a cell of no pixels.
    const int ppi = m_fileHost ? m_fileHost->ScreenPixelsPerInch() : 96;
    // 254000 is 2540 hundredths of a millimetre per inch times 100 percent, and adding half of it
    // rounds. At 96 pixels per inch, size 800 and zoom 100 give 7807000 / 254000, a cell of 30
    // pixels. The product needs 64 bits: the upper limits of size and zoom alone give 9600000000.
    const int cell = std::max(1, int((qint64(ppi) * Look().PuzSize * Look().Zoom + 127000) / 254000));
    SetCellSizeForScreen(cell);
    // A hidden window keeps its cell size, but a grid that has none yet
    // takes the file's: a cell of no pixels cannot be drawn.
    if (Layout().CellSize < MinCellSize)
        SetCellSize(cell);
    // The cursor goes to the first square that is not a picture void; if there is none it stays
    // where it was.
    for (const auto& sq : m_squares)
        if (sq->BType != TBlock::PictureVoid) {
            SetCursorPos(sq->Pos());
            break;
        }
}

void TGrid::LoadFromStream(QIODevice& S, bool NoSettings, bool ForSolve)
{
    // Header and size are read before anything in the grid is touched, so an exception from these
    // two needs no restoring.
    const TFileHeader header = ReadFileHeader(S);
    int columns = 0, rows = 0;
    ReadGridSize(S, columns, rows);
    // The squares are read only into a grid of the file's own size; the caller has to have sized
    // it before. With another size just the settings and texts are taken.
    const bool fullRead = columns == m_xmax && rows == m_ymax;

    // What the grid was, to put it back when the file turns out damaged.
    QByteArray snapshot;
    {
        QBuffer buf(&snapshot);
        buf.open(QIODevice::WriteOnly);
        Save(buf, true);
    }
    const int oldFormat = FileState().Fileformat;
    const bool oldChanged = FHasChanged;
    const bool oldNumbered = ClueSettings().Numbered;
    const int oldCellSize = Layout().CellSize;
    const QPoint oldCursor = CPos;
    IGridClueDatabase* const oldDatabase = ClueSettings().Database;
    // A read that replaces the database gives the old one back to the pool;
    // one more borrow keeps it alive for a failed read to put back.
    IGridClueDatabase* const keep = m_fileHost && oldDatabase
        ? m_fileHost->LendDatabase(m_fileHost->DatabaseFileName(oldDatabase), false)
        : nullptr;
    // Kept apart from the snapshot because that is read back without a host, where no list name
    // can be matched and the choice would come out empty.
    const QStringList oldLists = Fill().WordLists;
    const QString oldDefaultList = Fill().FDefaultList;

    // A full read replaces every square and forgets the squares kept for
    // undo; a failed one must give them back with the grid.
    std::vector<std::unique_ptr<TSquare>> keptForUndo = std::move(m_deletedSquares);
    m_deletedSquares.clear();

    QString failure;
    try {
        FileState().Fileformat = header.Version;
        Read(S, fullRead, NoSettings, ForSolve);
        // The squares were not replaced, so what was kept for undo still fits the grid.
        if (!fullRead)
            m_deletedSquares = std::move(keptForUndo);
        // On success the grid has its own borrow of whatever database it now uses, and the extra
        // one is no longer needed.
        if (keep)
            m_fileHost->FreeDatabase(keep);
        return;
    } catch (const EAbort&) {
        failure = QStringLiteral("Operación abortada");
    } catch (const Exception& e) {
        failure = e.Message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }

    // The snapshot starts after the grid size, so it is read as a body.
    Texts().TitleText.clear();
    Texts().AuthorText.clear();
    Texts().CopyText.clear();
    Texts().DescriptText.clear();
    Texts().CustomMetaData.clear();
    Texts().NotepadText.clear();
    // Emptied together with the texts above, so that nothing the damaged file brought remains
    // where the snapshot gives no value.
    KeyWords.clear();
    QBuffer buf(&snapshot);
    buf.open(QIODevice::ReadOnly);
    // Skips the two 4-byte sizes at the start of the snapshot.
    buf.seek(8);
    FileState().Fileformat = kNativeFileVersion;
    // What the failed read borrowed, if it got as far as the database.
    IGridClueDatabase* const partial = ClueSettings().Database;
    IGridFileHost* const host = m_fileHost;
    m_fileHost = nullptr; // no host look-ups: the lists and database are put back below
    try {
        Read(buf, true, false, false);
    } catch (...) {
        // The host pointer has to come back on this path too, or the grid would go on without its
        // host.
        m_fileHost = host;
        throw;
    }
    m_fileHost = host;
    m_deletedSquares = std::move(keptForUndo);
    FileState().Fileformat = oldFormat;
    FHasChanged = oldChanged;
    ClueSettings().Numbered = oldNumbered;
    // The snapshot was read at the zoom it stores; the screen keeps the
    // cell size it showed.
    if (oldCellSize >= MinCellSize)
        SetCellSizeForScreen(oldCellSize);
    else
        Layout().CellSize = oldCellSize;
    ClueSettings().Database = oldDatabase;
    // The pointers also match when the read failed before it reached the database, or when the
    // file named the same one. The grid then still holds one valid borrow, and the extra one is
    // given back in the last branch.
    if (partial != oldDatabase) {
        // The read gave the old database back and took another: that one
        // goes back; the kept borrow is now the grid's own (without one the
        // old database may be gone, and the grid is left without).
        if (partial && host)
            host->FreeDatabase(partial);
        if (!keep && host && oldDatabase)
            ClueSettings().Database = nullptr;
    } else if (keep) {
        host->FreeDatabase(keep);
    }
    Fill().WordLists = oldLists;
    Fill().FDefaultList = oldDefaultList;
    SetCursorPos(oldCursor);

    MsgBox(OpeningFileText(OpenFailedMessage(failure)), OpenPuzzleCaption(), MB_OK | MB_ICONERROR);
    // The grid is restored and the user has seen the reason, so this exception carries no text and
    // just tells the caller that nothing was loaded.
    throw EAbort();
}

} // namespace qlx
