/*
 * Packs puzzle settings and texts into a table of numbered entries and applies such a table to a
 * grid again. Writing fills the table in a fixed sequence, leaves out many values that equal the
 * reader's defaults, adds at most one version notice and one settings-loss notice, and sends the
 * table to the stream last. A normal read first resets the settings that may be absent. The whole
 * entry list is then loaded, newer notices may stop the read, and the entries are applied in file
 * order. The shared read state decides which entries count and takes the results needed outside
 * the section.
 */
#include "gridio/GridFileTags.h"

#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "base/Streams.h"
#include "gridio/FileHeader.h"
#include "platform/MsgBox.h"

#include <QBuffer>
#include <QRegularExpression>

namespace qlx {

// Tag 2 carries only the style's ordinal, so ReadGridTags takes the matching checks from here.
// Check_Custom and styles not named get an empty set; for a custom style, tag 38 brings the real
// one.
TStyleCheckSet DefaultStyleCheckSet(TStyleCheck style)
{
    using I = TStyleCheckItem;
    switch (style) {
    case TStyleCheck::Check_US: return {I::CkUnchecked, I::CkTwoLet, I::CkIsolated};
    case TStyleCheck::Check_UK: return {I::CkConsecutiveUnchecked, I::CkTwoLet, I::CkIsolated};
    case TStyleCheck::Check_2: return {I::CkTwoLet};
    default: return {};
    }
}

// Lays the style out in 36 bytes: the custom flag at 0 and three bytes of padding, seven
// little-endian 32-bit numbers from 4 to 31, two flags at 32 and 33, and two bytes of padding.
// FromBytes reads by these offsets, so both must change together, and files already written keep
// the old layout.
QByteArray TArrowStyle::ToBytes() const
{
    QByteArray b;
    b.append(char(Custom ? 1 : 0));
    b.append(3, '\0');
    for (int32_t v : {HeadLen, HeadWidth, StraightLen, LineWidth, BendStart, BendEnd, BendSideOffset})
        PutInt32LE(b, v);
    b.append(char(ContinuedWords ? 1 : 0));
    b.append(char(Hidden ? 1 : 0));
    b.append(2, '\0');
    return b;
}

// Data shorter than StoredSize gives nullopt, so the caller can keep the style it has. Longer data
// is accepted and the surplus ignored.
std::optional<TArrowStyle> TArrowStyle::FromBytes(const QByteArray& b)
{
    if (b.size() < StoredSize)
        return std::nullopt;
    TArrowStyle a;
    const char* p = b.constData();
    a.Custom = p[0] != 0;
    // The order has to match the list in ToBytes, since only its position tells which number is
    // which.
    int32_t* fields[]
        = {&a.HeadLen, &a.HeadWidth, &a.StraightLen, &a.LineWidth, &a.BendStart, &a.BendEnd, &a.BendSideOffset};
    // BendStart, with i = 4, comes from bytes 20 to 23.
    for (int i = 0; i < 7; ++i)
        *fields[i] = GetInt32LE(p + 4 + 4 * i);
    a.ContinuedWords = p[32] != 0;
    a.Hidden = p[33] != 0;
    return a;
}

QString VersionNoticeText(int32_t id)
{
    switch (id) {
    case 1007: return QStringLiteral("This puzzle has picture URLs, needs Quorlex 11.33+.");
    case 1006: return QStringLiteral("This puzzle has WEBP images, needs Quorlex 11.30+.");
    case 1005: return QStringLiteral("This puzzle has SVG images, needs Quorlex 11.28+.");
    case 1004: return QStringLiteral("This puzzle requires Quorlex 11.14+.");
    case 1003: return QStringLiteral("This puzzle requires Quorlex 11+.");
    case 1002: return QStringLiteral("This puzzle requires Quorlex 8+.");
    case 1001: return QStringLiteral("This puzzle requires Quorlex 7+.");
    case 1000: return QStringLiteral("This puzzle has 1 letter words: needs later version of Quorlex.");
    default: return {};
    }
}

QString SettingsLossText(const QString& version)
{
    return QStringLiteral("Este crucigrama usa funciones disponibles solo en Quorlex %1+. Esos ajustes se perderán.")
        .arg(version);
}

namespace {

// Trimming drops blank lines at both ends, so a list of empty lines is stored as empty text and
// comes back as no lines.
QString JoinLines(const QStringList& lines)
{
    return lines.join(QLatin1String("\r\n")).trimmed();
}

QStringList SplitLines(const QString& text)
{
    // Splitting an empty string would give one empty line instead of none.
    if (text.isEmpty())
        return {};
    // The two-character break has to be tried first; otherwise each CR LF would count as two
    // breaks with an empty line between them.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

QByteArray Decimal(int64_t v)
{
    return QByteArray::number(qlonglong(v));
}

bool HasCustomOrTopRightNumbers(const TGrid& g)
{
    for (int i = 0; i < g.xmaxymax(); ++i) {
        const TSquare* sq = g.Square(i);
        if (sq->IsLet() && (sq->CustomNumber() || !sq->TopRightNumber().isEmpty()))
            return true;
    }
    return false;
}

bool HasPictureKind(const TGrid& g, TPictureKind kind)
{
    for (int i = 0; i < g.xmaxymax(); ++i) {
        const TGridImage* img = g.Square(i)->BackgroundImage();
        if (img && img->FilePicture().Kind == kind)
            return true;
    }
    for (const auto& p : g.PasteImages)
        if (p->FilePicture().Kind == kind)
            return true;
    return false;
}

// Picks the one notice to store by testing the highest id first, so the order of the tests is part
// of the result. A grid with one-letter words and an SVG picture gets 1005, and 1000 is not
// written. A result of 0 means that no notice is needed.
int32_t ChooseVersionNotice(const TGrid& g, const TFileWriteState& st)
{
    if (g.HasPictureURLs())
        return 1007;
    if (HasPictureKind(g, TPictureKind::Other))
        return 1006;
    if (HasPictureKind(g, TPictureKind::SVG))
        return 1005;
    if (st.CodeInSection)
        return 1004;
    if (!g.IsVersion10Compatible())
        return 1003;
    if (g.Look().HideLines || !g.KeyWords.empty() || g.HasBackgroundPictures())
        return 1002;
    if (HasCustomOrTopRightNumbers(g))
        return 1001;
    if (g.Fill().MinWdLen == 1)
        return 1000;
    return 0;
}

} // namespace

// Some entries are stored every time, some only when they differ from the default in ReadGridTags,
// and some only when a feature is in use. A default changed on one side alone would alter the
// settings of files that lack the entry.
void WriteGridTags(const TGrid& g, QIODevice& S, const TFileWriteState& st)
{
    const int cs = kCharsetUTF8; // the writer always writes version 10
    TSaveTable t;
    t.AddEntry(char(g.Look().ItBlockFrac & 0xFF), 1);
    // A custom style goes out as 0 here; tag 38 makes it custom again on reading.
    t.AddEntry(char(g.Fill().StyleCheck == TStyleCheck::Check_Custom ? 0 : Ord(g.Fill().StyleCheck)), 2);
    // Left out when it equals the main font's colour. The reader fills the gap from Look().Font,
    // so that font has to be in place before the section is read.
    if (g.Look().NumFontColor != g.Look().Font.Color())
        t.AddEntry(Decimal(int32_t(g.Look().NumFontColor)), 3);
    if (const int32_t notice = ChooseVersionNotice(g, st))
        t.AddEntry(VersionNoticeText(notice), notice);
    if (g.Look().FullLengthClueDividers)
        t.AddEntry(true, 4);
    // One byte is stored and read back unsigned, so the value has to stay within 0 to 255.
    if (g.Look().DefClueSqLines != 5)
        t.AddEntry(char(g.Look().DefClueSqLines & 0xFF), 5);
    if (g.ClueSettings().Numbering == TNumberingMethod::ByLetter && !g.Kind().CodeHintLetters.isEmpty())
        t.AddEntry(StringToCharset(g.Kind().CodeHintLetters, cs), 6);
    t.AddEntry(StringToCharset(g.FileState().OrigTemplate, cs), 7);
    t.AddEntry(g.Look().HideLines, 8);
    t.AddEntry(g.WordSearch().DrawCircleMode, 9);
    if (!g.KeyWords.empty())
        t.AddEntry(g.GetKeyWordsData(cs), 10);
    t.AddEntry(g.WordSearch().KeyWordsInPuz, 11);
    t.AddEntry(g.WordSearch().KeyWordsInSol, 12);
    t.AddEntry(Decimal(int32_t(g.WordSearch().KeyWordColor)), 13);
    t.AddEntry(JoinLines(g.Texts().MetaData), 14);
    t.AddEntry(JoinLines(g.Texts().CustomMetaData), 15);
    if (g.IsWordSearch()) {
        t.AddEntry(StringToCharset(g.WordSearch().lastHiddenWord, cs), 16);
        t.AddEntry(StringToCharset(g.WordSearch().LastHiddenLetters, cs), 17);
    }
    if (g.Look().ClueSquaresInSol)
        t.AddEntry(true, 18);
    t.AddEntry(g.Texts().TitleText, 19);
    t.AddEntry(g.Texts().AuthorText, 20);
    t.AddEntry(g.Texts().CopyText, 21);
    t.AddEntry(g.Texts().DescriptText, 22);
    t.AddEntry(char(Ord(g.Kind().PuzzleStyle)), 23);
    t.AddEntry(g.Look().ArrowStyle.Custom, 24);
    // The full record is stored for custom styles alone, so Hidden needs its own tag 30 to survive
    // for the others.
    if (g.Look().ArrowStyle.Custom)
        t.AddEntry(g.Look().ArrowStyle.ToBytes(), 25);
    t.AddEntry(char(Ord(g.WordSearch().WordSearchLines)), 26);
    t.AddEntry(g.Texts().Instructions, 27);
    const QByteArray linkTexts = g.GetLinkTextsData(cs);
    if (!linkTexts.isEmpty())
        t.AddEntry(linkTexts, 28);
    t.AddEntry(g.GetCustomNumbersData(), 29);
    t.AddEntry(g.Look().ArrowStyle.Hidden, 30);
    if (g.EditRules().LockedBars)
        t.AddEntry(true, 31);
    if (!g.Kind().SudokuStrings.isEmpty())
        t.AddEntry(g.Kind().SudokuStrings.join(QLatin1String("\r\n")), 32);
    if (!g.Texts().NotepadText.isEmpty())
        t.AddEntry(g.Texts().NotepadText, 33);
    if (!g.Fill().FillSettings.MultiLists.isEmpty())
        t.AddEntry(g.Fill().FillSettings.MultiLists, 34);
    if (!g.Fill().FillSettings.Database.isEmpty())
        t.AddEntry(g.Fill().FillSettings.Database, 35);
    if (g.Look().DefHalfLines)
        t.AddEntry(true, 36);
    t.AddEntry(char(g.Look().HalfLinePercent & 0xFF), 37);
    // Has to be applied after tag 2, which replaces the whole check set.
    if (g.Fill().StyleCheck == TStyleCheck::Check_Custom)
        t.AddEntry(int32_t(g.Fill().StyleCheckSet.Bits()), 38);
    t.AddEntry(g.Look().EvenVerticalSpacing, 39);
    if (g.HasThemeOrTaggedClues())
        t.AddEntry(g.GetClueFlagsData(), 40);
    if (st.CodeInSection)
        t.AddEntry(JoinCommaText(g.Kind().WorkoutSolution, TCommaBlanks::Split), 41);
    if (g.Look().CopyrightBelowGrid) {
        t.AddEntry(true, 42);
        t.AddEntry(char(g.Look().CopyrightSize & 0xFF), 43);
        t.AddEntry(g.Look().CopyrightSol, 44);
    }
    if (g.Look().ClueSqDividerWidth != 2)
        t.AddEntry(char(g.Look().ClueSqDividerWidth & 0xFF), 45);
    if (g.EditRules().LockedGridPattern)
        t.AddEntry(true, 46);
    // The version notice is one of many and may be taken by a higher one:
    // the setting itself travels under its own id as well.
    if (g.Fill().MinWdLen == 1)
        t.AddEntry(true, kTagOneLetterWords);
    // A grid that uses features of both versions gets only the notice for 11, the higher
    // requirement.
    if (g.UsesVersion11Features())
        t.AddEntry(SettingsLossText(QStringLiteral("11")), 2001);
    else if (g.UsesVersion10Features())
        t.AddEntry(SettingsLossText(QStringLiteral("10")), 2000);
    t.WriteToStream(S);
}

namespace {

struct TEntry {
    int32_t ID;
    QByteArray S;
};

// Loads the complete list before an entry is applied, so that ApplyNotices can look at the ids
// first. A count of zero or less gives an empty list.
std::vector<TEntry> ReadEntries(QIODevice& S)
{
    const int32_t count = ReadInt32(S, "the number of settings");
    std::vector<TEntry> out;
    if (count <= 0)
        return out;
    // Every entry takes at least its id and its length.
    if (qint64(count) * 8 > RemainingBytes(S))
        throw EReadError(
            QStringLiteral("La sección de configuración anuncia %1 entradas, más de las que tiene el archivo.")
                .arg(count));
    // The test above bounds this reservation: a count of 1000 needs 8000 bytes still in the
    // stream, so a damaged count fails before memory is taken. The 64-bit product keeps a large
    // count from overflowing.
    out.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        TEntry e;
        e.ID = ReadInt32(S, "a setting id");
        ReadAnsiString(S, e.S);
        out.push_back(std::move(e));
    }
    return out;
}

// Reacts to ids above those that the writer here produces, showing the text stored in the file
// itself. From 1008 to 1999 EAbort then ends the read before an entry is applied; from 2002 to
// 2999 the read goes on. Ids 1000 to 1007, 2000 and 2001 show no message.
void ApplyNotices(const std::vector<TEntry>& entries)
{
    for (const TEntry& e : entries) {
        if (e.ID >= 1008 && e.ID <= 1999) {
            MsgBox(QString::fromUtf8(e.S), OpenPuzzleCaption(), MB_OK | MB_ICONERROR);
            throw EAbort(QStringLiteral("Operación abortada"));
        }
        if (e.ID >= 2002 && e.ID <= 2999)
            MsgBox(QString::fromUtf8(e.S), OpenPuzzleCaption(), MB_OK | MB_ICONINFORMATION);
    }
}

} // namespace

// With NoSettings set, only the entries of the first switch apply, plus those of the second when
// FullRead is set. Where two entries touch the same setting, the later one in the file wins. The
// defaults are set before the stream is read, so a read that throws leaves a grid that has already
// changed.
void ReadGridTags(TGrid& g, QIODevice& S, TFileReadState& st)
{
    const bool normal = !st.NoSettings;
    if (normal) {
        // An absent entry means the value its writer leaves out.
        g.Look().FullLengthClueDividers = false;
        g.Look().DefClueSqLines = 5;
        g.Look().DefHalfLines = false;
        g.Look().HalfLinePercent = 30;
        g.Look().ClueSqDividerWidth = 2;
        g.Kind().CodeHintLetters.clear();
        g.Look().ClueSquaresInSol = false;
        g.Look().ArrowStyle = TArrowStyle();
        g.EditRules().LockedBars = false;
        g.Kind().SudokuStrings.clear();
        g.Fill().FillSettings.MultiLists.clear();
        g.Fill().FillSettings.Database.clear();
        g.Look().CopyrightBelowGrid = false;
        g.Look().CopyrightSize = 35;
        g.Look().CopyrightSol = false;
        g.EditRules().LockedGridPattern = false;
        g.Fill().MinWdLen = 2;
        g.Look().NumFontColor = g.Look().Font.Color();
    }
    const std::vector<TEntry> entries = ReadEntries(S);
    ApplyNotices(entries);

    for (const TEntry& e : entries) {
        const QByteArray& v = e.S;
        // Keeps an empty entry apart from a stored zero, as b is 0 for both.
        const bool hasByte = !v.isEmpty();
        const uint8_t b = hasByte ? uint8_t(v[0]) : 0;
        const QString utf8 = QString::fromUtf8(v);
        // Entries applied in both modes.
        switch (e.ID) {
        case 15:
            if (st.NoSettings || g.Texts().CustomMetaData.join(QLatin1Char('\n')).trimmed().isEmpty())
                g.Texts().CustomMetaData = SplitLines(utf8);
            continue;
        case 19:
        case 20:
        case 21:
        case 22: {
            // A normal read fills only an empty field, so a text that the grid already holds wins,
            // while NoSettings overwrites it. TitleFromSection is set whenever tag 19 is present,
            // even if the earlier title was kept.
            QString* field = e.ID == 19 ? &g.Texts().TitleText
                : e.ID == 20            ? &g.Texts().AuthorText
                : e.ID == 21            ? &g.Texts().CopyText
                                        : &g.Texts().DescriptText;
            if (st.NoSettings || field->isEmpty())
                *field = utf8;
            if (e.ID == 19)
                st.TitleFromSection = true;
            continue;
        }
        case 23:
            if (hasByte)
                if (auto style = EnumFromOrdinal<TPuzzleStyle>(b))
                    g.Kind().PuzzleStyle = *style;
            continue;
        case 33: {
            bool keep = false;
            // Rich text can hold formatting without visible words, so the present note is kept
            // only if its plain form has more than blanks. Without a file host the raw text is
            // tested instead.
            if (!st.NoSettings && !g.Texts().NotepadText.isEmpty()) {
                const QString plain
                    = g.FileHost() ? g.FileHost()->PlainTextOfRich(g.Texts().NotepadText) : g.Texts().NotepadText;
                keep = !plain.trimmed().isEmpty();
            }
            if (!keep)
                g.Texts().NotepadText = utf8;
            continue;
        }
        default: break;
        }
        // Tags 28, 29 and 40 are put aside still encoded, while the others here go straight into
        // the grid. Without FullRead these ids fall through to the last switch, which has no case
        // for them, and so are dropped.
        if (st.FullRead) {
            switch (e.ID) {
            case 10: g.SetKeyWordsData(v, st.GridCS); continue;
            case 27: g.Texts().Instructions = utf8; continue;
            case 28: st.LinkTexts = v; continue;
            case 29: st.CustomNumbers = v; continue;
            case 40: st.ClueFlags = v; continue;
            case 41:
                g.Kind().WorkoutSolution = SplitCommaText(utf8, TCommaBlanks::Split);
                st.CodeFromSection = true;
                continue;
            default: break;
            }
        }
        if (!normal)
            continue;
        switch (e.ID) {
        case 1:
            if (hasByte)
                g.Look().ItBlockFrac = b;
            break;
        case 2:
            if (hasByte)
                if (auto sc = EnumFromOrdinal<TStyleCheck>(b)) {
                    g.Fill().StyleCheck = *sc;
                    g.Fill().StyleCheckSet = DefaultStyleCheckSet(*sc);
                }
            break;
        case 3: g.Look().NumFontColor = TColor(AnsiStrToInt(v)); break;
        case 4: g.Look().FullLengthClueDividers = true; break;
        case 5:
            if (hasByte)
                g.Look().DefClueSqLines = b;
            break;
        case 6: g.Kind().CodeHintLetters = CharsetToString(v, st.GridCS); break;
        case 7: {
            g.FileState().OrigTemplate = CharsetToString(v, st.SysCS);
            const QString upper = g.FileState().OrigTemplate.toUpper();
            // The template's name can set the style too. If tag 23 comes later, as in the order in
            // which WriteGridTags adds the entries, the style stored there wins.
            if (upper.contains(QStringLiteral("SOPA DE LETRAS")))
                g.Kind().PuzzleStyle = TPuzzleStyle::pzWordSearch;
            else if (upper.contains(QStringLiteral("SUDOKU")))
                g.Kind().PuzzleStyle = TPuzzleStyle::pzSudoku;
            break;
        }
        case 8:
            if (hasByte)
                g.Look().HideLines = b != 0;
            break;
        case 9:
            if (hasByte)
                g.WordSearch().DrawCircleMode = b != 0;
            break;
        case 11:
            if (hasByte)
                g.WordSearch().KeyWordsInPuz = b != 0;
            break;
        case 12:
            if (hasByte)
                g.WordSearch().KeyWordsInSol = b != 0;
            break;
        case 13: g.WordSearch().KeyWordColor = TColor(AnsiStrToInt(v)); break;
        case 14:
            g.Texts().MetaData = SplitLines(utf8);
            st.TitlesUtf8 = true;
            break;
        case 16: g.WordSearch().lastHiddenWord = CharsetToString(v, st.GridCS); break;
        case 17: g.WordSearch().LastHiddenLetters = CharsetToString(v, st.GridCS); break;
        case 18: g.Look().ClueSquaresInSol = true; break;
        case 24:
            if (hasByte)
                g.Look().ArrowStyle.Custom = b != 0;
            break;
        case 25:
            // A record that is too short changes nothing. A full one replaces every field, Custom
            // and Hidden included, so tags 24 and 30 have an effect only if they come later.
            if (auto a = TArrowStyle::FromBytes(v))
                g.Look().ArrowStyle = *a;
            break;
        case 26:
            // Only 1 means lined; 0 and unknown values become circled.
            if (hasByte)
                g.WordSearch().WordSearchLines = b == 1 ? TWordSearchLines::WdsLined : TWordSearchLines::WdsCircled;
            break;
        case 30:
            if (hasByte)
                g.Look().ArrowStyle.Hidden = b != 0;
            break;
        case 31:
            if (hasByte)
                g.EditRules().LockedBars = b != 0;
            break;
        case 32: g.Kind().SudokuStrings = SplitLines(utf8); break;
        case 34: g.Fill().FillSettings.MultiLists = utf8; break;
        case 35: g.Fill().FillSettings.Database = utf8; break;
        case 36:
            if (hasByte)
                g.Look().DefHalfLines = b != 0;
            break;
        case 37:
            if (hasByte)
                g.Look().HalfLinePercent = b;
            break;
        case 38:
            // Replaces both the ordinal and the set that tag 2 left behind. The mask is taken from
            // the first byte alone.
            if (hasByte) {
                g.Fill().StyleCheck = TStyleCheck::Check_Custom;
                g.Fill().StyleCheckSet = TStyleCheckSet::FromMask(b);
            }
            break;
        case 39:
            if (hasByte)
                g.Look().EvenVerticalSpacing = b != 0;
            break;
        case 42:
            if (hasByte)
                g.Look().CopyrightBelowGrid = b != 0;
            break;
        case 43:
            if (hasByte)
                g.Look().CopyrightSize = b;
            break;
        case 44:
            if (hasByte)
                g.Look().CopyrightSol = b != 0;
            break;
        case 45:
            if (hasByte)
                g.Look().ClueSqDividerWidth = b;
            break;
        case 46:
            if (hasByte)
                g.EditRules().LockedGridPattern = b != 0;
            break;
        case kTagOneLetterWords:
            if (hasByte && b != 0)
                g.Fill().MinWdLen = 1;
            break;
        // In a file without tag 47 this notice is what carries the setting; its text plays no
        // part.
        case 1000: g.Fill().MinWdLen = 1; break;
        default: break;
        }
    }
    // Has to wait for the end of the loop, because tags 7 and 23 can change the kind of puzzle.
    if (normal && (g.IsWordSearch() || g.IsSudoku()) && g.Host())
        g.Host()->HideClueMenu();
}

} // namespace qlx
