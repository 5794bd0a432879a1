// Merging lists, words and text files into a list; lists made from text
// files; a list written out as text.

#include "base/CodePages.h"
#include "base/CheckedFile.h"
#include "base/LetterMaps.h"
#include "platform/FileLock.h"
#include "platform/Locale.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListChange.h"
#include "wordlists/WordListList.h"

#include <QClipboard>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <map>
#include <unordered_map>

namespace qlx {

namespace {

constexpr qint64 kChunkBytes = 500000;
constexpr int kMaxLineChars = 256;
constexpr int kReportExamples = 5;

void ClearCounters(TWordList& l)
{
    l.NumAdded = 0;
    l.NumDup = 0;
    l.NumRemoved = 0;
    l.WantsCancel = false;
}

bool IsLatin(char16_t c)
{
    return c < 0x250 || (c >= 0x1E00 && c <= 0x1EFF);
}

// The import filter over the characters that the list does not ignore.
bool PassesImportFilter(const TWordList& l, const QString& w, TWordImportFilter filter)
{
    if (filter == WordImp_Any)
        return true;
    const char16_t* map = l.Map();
    for (QChar c : w) {
        const char16_t u = c.unicode();
        const char16_t m = map[u];
        if (m == 0)
            continue;
        const char16_t folded = QChar(m).toUpper().unicode();
        bool ok = true;
        switch (filter) {
        case WordImp_Any: break;
        case WordImp_Alphanumeric:
        case WordItem_LatinAlphanumeric:
            ok = c.isLetterOrNumber() && !c.isSymbol() && (filter == WordImp_Alphanumeric || IsLatin(u));
            break;
        case WordImp_Alphabetic:
        case WordItem_LatinAlphabetic:
            ok = c.isLetter() && !c.isSymbol() && (filter == WordImp_Alphabetic || IsLatin(u));
            break;
        case WordItem_AZ: ok = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'); break;
        case WordItem_AZEquiv: ok = folded >= u'A' && folded <= u'Z'; break;
        case WordItem_AlphanumericEquiv:
            ok = (folded >= u'A' && folded <= u'Z') || (folded >= u'0' && folded <= u'9');
            break;
        }
        if (!ok)
            return false;
    }
    return true;
}

bool IsBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

// Line ends as text files write them: LF, CR, and the next-line and line and
// paragraph separators, which would otherwise glue two words into one.
bool IsLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x85 || u == 0x2028 || u == 0x2029;
}

const QString kLongLine = QStringLiteral("de 256 caracteres o más");

// The word without the format characters that hide or reorder text and
// without soft hyphens, which mark no letter of a list's word; the joiners
// that shape letters stay.
QString WithoutHiddenMarks(const QString& w)
{
    const auto hidden = [](QChar c) {
        const char16_t u = c.unicode();
        return IsInvisibleMark(u) || u == 0x00AD;
    };
    if (std::none_of(w.begin(), w.end(), hidden))
        return w;
    QString r = w;
    r.removeIf(hidden);
    return r;
}

QStringView TrimBlank(QStringView s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && IsBlank(s[a]))
        ++a;
    while (b > a && IsBlank(s[b - 1]))
        --b;
    return s.mid(a, b - a);
}

// The lines of text files, turned into scored words of a list by length.
class TTextImport {
public:
    TTextImport(TWordList& list, int score, const QString& sep, int minScore, bool strip, TWordImportFilter filter,
                const QString& blockChars)
        : m_list(list)
        , m_score(score)
        , m_sep(sep)
        , m_minScore(minScore)
        , m_strip(strip)
        , m_filter(filter)
        , m_block(blockChars)
    {
    }

    std::array<std::vector<TScoredWord>, 51> Words;
    TTextImportReport Report;

    void Text(QStringView text)
    {
        qsizetype start = 0;
        const qsizetype n = text.size();
        for (qsizetype i = 0; i <= n; ++i) {
            if (i < n && !IsLineBreak(text[i]))
                continue;
            if (i > start)
                Line(text.mid(start, i - start));
            start = i + 1;
            // A CR LF pair ends one line.
            if (i < n && !(text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n'))
                ++m_lineNo;
            if (++m_lines % 2048 == 0) {
                if (m_list.WaitDi)
                    m_list.WaitDi->Pump();
                if (m_list.WantsCancel)
                    throw EAbort();
            }
        }
    }

    // A line longer than a whole chunk: reported once, skipped to its end.
    void LongLine(QStringView start) { Report.Add(m_lineNo, start.left(60), kLongLine); }
    void EndLongLine() { ++m_lineNo; }

    void Line(QStringView raw)
    {
        if (raw.size() >= kMaxLineChars) {
            Report.Add(m_lineNo, raw.left(60), kLongLine);
            return;
        }
        const QStringView line = TrimBlank(raw);
        if (line.isEmpty())
            return;
        const auto [word, score] = SplitScoredLine(line, m_sep, m_score);
        if (score < m_minScore)
            return;
        QString w = CleanPastedText(word);
        // A tab or another control character inside the word is no part of
        // it: most likely a separator this import was not told of.
        QString reason;
        if (std::any_of(word.begin(), word.end(), [](QChar c) { return c.unicode() < 0x20; }))
            reason = QStringLiteral("con un tabulador u otro carácter de control dentro de la palabra");
        // Marks that hide or turn text around (a byte-order mark where two
        // files were joined, a right-to-left mark) are no part of a word.
        const QString shown = WithoutHiddenMarks(w);
        if (shown != w && reason.isEmpty())
            reason = QStringLiteral("con marcas invisibles dentro de la palabra, quitadas");
        // A no-break space in front of the separator becomes a blank the
        // word does not end in.
        w = TrimBlank(shown).toString();
        // Letters written as a base and a combining mark are stored as the
        // one letter they compose, as typed words are.
        const QString composed = w.normalized(QString::NormalizationForm_C);
        if (reason.isEmpty() && w != word)
            reason = QStringLiteral("con caracteres cambiados al limpiar el texto");
        if (composed != w) {
            w = composed;
            if (reason.isEmpty())
                reason = QStringLiteral("con letras descompuestas, guardadas compuestas");
        }
        for (QChar c : m_block) {
            if (w.contains(c))
                return;
        }
        if (!PassesImportFilter(m_list, w, m_filter))
            return;
        if (m_strip)
            w = CleanListWord(w);
        if (w.isEmpty())
            return;
        const int len = m_list.LetterLength(w);
        if (len > lst::MaxLen)
            reason = QStringLiteral("de más de 50 letras");
        if (len >= 1 && len <= lst::MaxLen) {
            // A word read twice keeps its first score.
            const auto [at, fresh] = m_seen.try_emplace(w, score);
            if (!fresh && at->second != score && reason.isEmpty())
                reason = QStringLiteral("repetidas con otro puntaje (queda el primero)");
        }
        if (!reason.isEmpty())
            Report.Add(m_lineNo, line, reason);
        if (len < 1 || len > lst::MaxLen)
            return;
        Words[size_t(len)].push_back({std::move(w), score});
    }

private:
    TWordList& m_list;
    int m_score;
    QString m_sep;
    int m_minScore;
    bool m_strip;
    TWordImportFilter m_filter;
    QString m_block;
    int64_t m_lines = 0;
    int64_t m_lineNo = 1; // of the line being read, across chunks
    std::unordered_map<QString, int> m_seen;
};

// Cuts a chunk that does not reach the end of the file after its last line
// break (a CR LF pair stays whole); returns the cut position, -1 when the
// chunk holds no break.
qsizetype LastBreak(const QByteArray& chunk, bool utf16, bool bigEndian)
{
    if (utf16) {
        for (qsizetype i = (chunk.size() & ~qsizetype(1)) - 2; i >= 0; i -= 2) {
            const char a = chunk[i], b = chunk[i + 1];
            if (bigEndian ? (a == 0 && b == '\n') : (a == '\n' && b == 0))
                return i + 2;
        }
        return -1;
    }
    const qsizetype lf = chunk.lastIndexOf('\n');
    if (lf >= 0)
        return lf + 1;
    const qsizetype cr = chunk.lastIndexOf('\r');
    // A CR at the very end may still be followed by its LF.
    return cr >= 0 && cr + 1 < chunk.size() ? cr + 1 : -1;
}

} // namespace

// ---------------------------------------------------------------- merges

void TWordList::MergeWordList(TWordList& l, const TMergeWordRec* opts, bool scoresOnly, const TListReadFilter* filters,
                              bool showWait, bool finishClose)
{
    MergeWordLists(TWordListList{&l}, opts, scoresOnly, filters, showWait, finishClose);
}

void TWordList::MergeWordLists(const TWordListList& lists, const TMergeWordRec* opts, bool scoresOnly,
                               const TListReadFilter* filters, bool showWait, bool finishClose)
{
    QueryModify();
    ClearCounters(*this);
    const TMergeWordRec none;
    const TMergeWordRec& o = opts ? *opts : none;
    if (showWait) {
        ShowWaitDi(lists.size() == 1 ? lists.front()->Name()
                                     : QString::number(lists.size()) + QStringLiteral(" Listas de palabras"));
        if (WaitDi)
            WaitDi->Grey(IListWait::Removed);
    }
    std::array<std::vector<TScoredWord>, 51> words;
    try {
        GatherWords(lists, filters, words);
        RunRewrite([&] {
            for (int len = 1; len <= lst::MaxLen; ++len) {
                if (WaitDi) {
                    WaitDi->SetLength(QString::number(len));
                    WaitDi->Pump();
                }
                if (words[size_t(len)].empty())
                    CopyBlock(len);
                else
                    AddStringList(&words[size_t(len)], nullptr, len, o, scoresOnly, false);
                words[size_t(len)] = {};
            }
        });
    } catch (...) {
        WaitDi.reset();
        throw;
    }
    FinishWait(finishClose);
}

void TWordList::MergeList(const QStringList& words, const TMergeWordRec& opts, int addScore, bool changeScOnly,
                          const QString& caption, bool disableDuplicates, bool showResult)
{
    QueryModify();
    ClearCounters(*this);
    ShowWaitDi(caption);
    if (WaitDi) {
        if (changeScOnly)
            WaitDi->Grey(IListWait::Added);
        if (disableDuplicates)
            WaitDi->Grey(IListWait::Duplicates);
        WaitDi->Grey(IListWait::Removed);
    }
    // Blocked by this list's letter length, so words with ignored
    // punctuation land where the list keeps them.
    std::array<std::vector<TScoredWord>, 51> adds;
    const int score = std::clamp(addScore, 0, 100);
    for (const QString& w : words) {
        int len = 0;
        if (Holdable(w, len))
            adds[size_t(len)].push_back({w, score});
    }
    try {
        RunRewrite([&] {
            for (int len = 1; len <= lst::MaxLen; ++len) {
                if (WaitDi)
                    WaitDi->SetLength(QString::number(len));
                if (adds[size_t(len)].empty())
                    CopyBlock(len);
                else
                    AddStringList(&adds[size_t(len)], nullptr, len, opts, changeScOnly, false);
            }
        });
    } catch (...) {
        WaitDi.reset();
        throw;
    }
    if (showResult)
        FinishWait(false);
    else
        WaitDi.reset();
}

TTextImportReport TWordList::MergeTextFile(const QStringList& files, int score, const TMergeWordRec& opts,
                                           bool scoresOnly, std::optional<TEncoding> encoding,
                                           const QString& scoreSeparator, bool showWait, int minScore, bool stripChars,
                                           TWordImportFilter importFilter, const QString& blockChars)
{
    QueryModify();
    ClearCounters(*this);
    if (showWait) {
        ShowWaitDi(files.isEmpty() ? QString() : QFileInfo(files.front()).fileName());
        if (WaitDi) {
            WaitDi->Grey(IListWait::Removed);
            WaitDi->SetLength(QStringLiteral("Todo"));
        }
    }
    TTextImport import(*this, score, scoreSeparator, minScore, stripChars, importFilter, blockChars);
    try {
        const bool givenUtf = encoding
            && (encoding->kind == TEncoding::UTF8 || encoding->kind == TEncoding::UTF16LE
                || encoding->kind == TEncoding::UTF16BE);
        for (const QString& name : files) {
            if (WaitDi) {
                WaitDi->SetList(QFileInfo(name).fileName());
                WaitDi->Pump();
            }
            CheckCancel();
            if (!encoding && IsUTF8File(name, 40000000))
                encoding = TEncoding::Utf8();
            QFile f(name);
            if (!f.open(QIODevice::ReadOnly))
                throw SimpleMessageException(
                    QStringLiteral("No se puede abrir el archivo (%1).\n%2").arg(SpanishReason(f.errorString()), name));
            std::optional<TEncoding> enc = encoding;
            // The mark at the start decides, in either UTF-16 byte order;
            // UTF-16 without one is told by its NUL bytes, which read as UTF-8
            // would cut every score short.
            int markLength = 0;
            if (const std::optional<TEncoding> marked = MarkedEncoding(f.peek(kEncodingSniffBytes), markLength)) {
                enc = marked;
                f.read(markLength);
            }
            const bool utf16 = enc && (enc->kind == TEncoding::UTF16LE || enc->kind == TEncoding::UTF16BE);
            const bool utf8 = enc && enc->kind == TEncoding::UTF8;
            // NUL bytes in text that does not read as UTF-16 would become
            // words of control characters: nothing is written.
            if (!utf16 && f.peek(kEncodingSniffBytes).contains('\0'))
                throw SimpleMessageException(
                    QStringLiteral("No se reconoce la codificación del archivo: tiene bytes nulos pero no se lee "
                                   "como UTF-16. Guárdelo como UTF-8 o como UTF-16 con marca de orden de bytes.\n%1")
                        .arg(name));
            const auto decode = [&](const QByteArray& chunk) {
                if (utf16 || (enc && enc->kind == TEncoding::CodePage))
                    return enc->Decode(chunk);
                if (utf8 || IsUtf8())
                    return (utf8 && givenUtf) || IsValidUtf8(chunk) ? QString::fromUtf8(chunk)
                                                                    : TEncoding::AnsiEnc().Decode(chunk);
                if (enc && enc->kind == TEncoding::Ansi)
                    return TEncoding::AnsiEnc().Decode(chunk);
                return CharsetToString(chunk, FontID);
            };
            QByteArray carry;
            bool skipping = false; // inside a line longer than a chunk
            while (true) {
                QByteArray chunk = carry + f.read(kChunkBytes - carry.size());
                carry.clear();
                const bool last = f.atEnd();
                if (f.error() != QFileDevice::NoError)
                    throw SimpleMessageException(QStringLiteral("No se puede leer el archivo (%1).\n%2")
                                                     .arg(SpanishReason(f.errorString()), name));
                if (skipping) {
                    // The rest of the long line goes, up to its break.
                    qsizetype b = -1;
                    if (utf16) {
                        const bool be = enc->kind == TEncoding::UTF16BE;
                        for (qsizetype i = 0; i + 1 < chunk.size() && b < 0; i += 2) {
                            if (be ? (chunk[i] == 0 && chunk[i + 1] == '\n') : (chunk[i] == '\n' && chunk[i + 1] == 0))
                                b = i + 1;
                        }
                    } else {
                        b = chunk.indexOf('\n');
                        if (b < 0)
                            b = chunk.indexOf('\r');
                    }
                    if (b < 0) {
                        if (last)
                            break;
                        continue;
                    }
                    chunk.remove(0, b + 1);
                    skipping = false;
                    import.EndLongLine();
                }
                if (!last) {
                    const qsizetype cut = LastBreak(chunk, utf16, utf16 && enc->kind == TEncoding::UTF16BE);
                    if (cut < 0) {
                        // No break in a whole chunk: that line is far too
                        // long to be a word; skip to the next break.
                        skipping = true;
                        import.LongLine(decode(chunk.left(kMaxLineChars)));
                        continue;
                    }
                    carry = chunk.mid(cut);
                    chunk.truncate(cut);
                }
                import.Text(decode(chunk));
                if (WaitDi)
                    WaitDi->Pump();
                CheckCancel();
                if (last)
                    break;
            }
        }
        if (WaitDi && files.size() > 1)
            WaitDi->SetList(QStringLiteral("Todo"));
        RunRewrite([&] {
            for (int len = 1; len <= lst::MaxLen; ++len) {
                if (import.Words[size_t(len)].empty())
                    CopyBlock(len);
                else
                    AddStringList(&import.Words[size_t(len)], nullptr, len, opts, scoresOnly, false);
                import.Words[size_t(len)] = {};
            }
        });
    } catch (...) {
        WaitDi.reset();
        throw;
    }
    WantsCancel = false;
    FinishWait(false);
    return import.Report;
}

// ---------------------------------------------------------------- export

qsizetype TWordList::SaveToText(const QString& file, const QString& scoreSeparator, TEncoding encoding)
{
    QStringList lines;
    lines.reserve(qsizetype(NumWords));
    OpenForRead(true);
    try {
        std::vector<TScoredWord> block;
        for (int len = 1; len <= lst::MaxLen; ++len) {
            block.clear();
            ReadBlock(len, block);
            for (const TScoredWord& w : block) {
                // The score as stored: 0 stays 0.
                QString line = scoreSeparator.isEmpty() ? w.Form : w.Form + scoreSeparator + QString::number(w.Score);
                if (!line.contains(QChar(0)))
                    lines.append(std::move(line));
            }
            CheckCancel();
        }
    } catch (...) {
        CloseForRead(false);
        throw;
    }
    CloseForRead(false);
    // Case-insensitive order of the user's language, through sort keys so
    // that half a million lines sort in a moment.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(size_t(lines.size()));
    for (qsizetype k = 0; k < lines.size(); ++k)
        keys.emplace_back(collator.sortKey(lines[k]), k);
    std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        const int c = a.first.compare(b.first);
        return c != 0 ? c < 0 : lines[a.second] < lines[b.second];
    });
    CheckCancel();
    QString text;
    text.reserve(qsizetype(NumWords) * 12);
    for (const auto& k : keys) {
        text += lines[k.second];
        text += QStringLiteral("\r\n");
    }
    if (file.isEmpty()) {
        if (QClipboard* c = QGuiApplication::clipboard())
            c->setText(text);
        return 0;
    }
    const qsizetype lost = encoding.UnencodableCount(text);
    SaveTextFile(file, text, encoding);
    return lost;
}

// ---------------------------------------------------------------- new lists

TTextImportReport MakeListFromTextFiles(const QStringList& files, const QString& outFile, int charset,
                                        TEquivSetting equiv, int defaultScore, std::optional<TEncoding> encoding,
                                        const QString& scoreSeparator, const QString& info, int minScore,
                                        TPunctSetting punctSetting, const QString& punctCustom,
                                        TWordImportFilter importFilter)
{
    const QFileInfo out(outFile);
    QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (out.exists()) {
        // Only a word list may be replaced by a new word list.
        QFile old(outFile);
        bool isList = false;
        if (out.isFile() && old.open(QIODevice::ReadOnly)) {
            const QByteArray id = old.read(4);
            isList = id.size() == 4 && lst::IsKnownId(qFromLittleEndian<uint32_t>(id.constData()));
            perms = old.permissions();
        }
        if (!isList)
            throw SimpleMessageException(
                QStringLiteral("El archivo existe y no es una lista de palabras:\n%1").arg(outFile));
    }
    // Built beside the target under a unique name, renamed over it at the end.
    QTemporaryFile reserve(OwnTempTemplate(out.absolutePath(), QStringLiteral(".tmp")));
    reserve.setAutoRemove(false);
    if (!reserve.open())
        throw SimpleMessageException(QStringLiteral("No se puede crear la lista de palabras (%1).\n%2")
                                         .arg(SpanishReason(reserve.errorString()), outFile));
    const QString tmp = reserve.fileName();
    reserve.close();
    TTextImportReport report;
    try {
        TWordList::MakeNew(tmp, info, charset);
        {
            TWordList l(tmp);
            l.SetEquiv(equiv, TPunctOptions{punctSetting, punctCustom});
            TMergeWordRec opts;
            opts.UseOriginalIfSame = true;
            report = l.MergeTextFile(files, defaultScore, opts, false, encoding, scoreSeparator, false, minScore, false,
                                     importFilter, QString());
        }
        QFile::setPermissions(tmp, perms);
        // Another program changing the old list finishes before it is replaced.
        TFileLock writing(ListLockFileName(out.absoluteFilePath()));
        writing.Lock();
        // The list replaced is kept, as every replaced version is.
        if (QFileInfo(out.absoluteFilePath()).size() > 0) {
            const QString failure = KeepReplacedList(out.absoluteFilePath());
            if (!failure.isEmpty())
                throw SimpleMessageException(failure + QStringLiteral("\nLa lista queda como estaba."));
        }
        QString why;
        if (!MoveFileOver(tmp, out.absoluteFilePath(), &why))
            throw SimpleMessageException(
                QStringLiteral("No se puede escribir la lista de palabras (%1):\n%2").arg(why, outFile));
    } catch (...) {
        RemoveProgramFile(tmp, TRemoveWhy::OwnTemporary);
        throw;
    }
    return report;
}

const std::vector<uint32_t>& EightBitCodePages()
{
    static const std::vector<uint32_t> pages = {1250, 1251, 1252, 1253, 1254, 1255, 1257};
    return pages;
}

QString EightBitCodePageName(uint32_t page)
{
    static const std::map<uint32_t, QString> names = {
        {1250, QStringLiteral("Europa central")},
        {1251, QStringLiteral("Cirílico")},
        {1252, QStringLiteral("Europa occidental")},
        {1253, QStringLiteral("Griego")},
        {1254, QStringLiteral("Turco")},
        {1255, QStringLiteral("Hebreo")},
        {1257, QStringLiteral("Báltico")},
    };
    const auto it = names.find(page);
    return it == names.end() ? QString::number(page) : QStringLiteral("%1 (%2)").arg(it->second).arg(page);
}

QString CodePageDifferences(const QByteArray& bytes)
{
    // Line by line, and only lines above ASCII decoded: the code pages all
    // share ASCII, and a large list is never held once per code page.
    constexpr int kShownLines = 3;
    const std::vector<uint32_t>& pages = EightBitCodePages();
    QStringList shown;
    qsizetype number = 0;
    for (qsizetype from = 0; from < bytes.size() && shown.size() < kShownLines; ++number) {
        qsizetype end = bytes.indexOf('\n', from);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView line = QByteArrayView(bytes).sliced(from, end - from);
        from = end + 1;
        if (std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            continue;
        QStringList readings;
        for (uint32_t page : pages)
            readings << TEncoding::FromCodePage(page).Decode(line.toByteArray()).remove(u'\r');
        if (std::all_of(readings.begin(), readings.end(), [&](const QString& r) { return r == readings.front(); }))
            continue;
        QString row = QStringLiteral("línea %1:").arg(number + 1);
        for (size_t k = 0; k < pages.size(); ++k)
            row += QStringLiteral("\n    %1: «%2»").arg(EightBitCodePageName(pages[k]), readings[qsizetype(k)]);
        shown << row;
    }
    return shown.join(u'\n');
}

uint32_t GuessCodePage(const QByteArray& bytes)
{
    // The letters above ASCII that the languages of each code page use most.
    static const std::map<uint32_t, QString> common = {
        {1250, QStringLiteral("áäčďéěíĺľňóôőŕřšťúůűýžąęłńśźżÁČĎÉĚÍŇÓŘŠŤÚŮÝŽŁŚŹŻ")},
        {1251, QStringLiteral("абвгдежзийклмнопрстуфхцчшщъыьэюяАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯёЁіїєІЇЄ")},
        {1252, QStringLiteral("áéíóúñüçàèìòùâêîôûäëïößãõœÁÉÍÓÚÑÜÇÀÈÖÄ")},
        {1253, QStringLiteral("αβγδεζηθικλμνξοπρστυφχψωάέήίόύώςΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ")},
        {1254, QStringLiteral("çğıöşüÇĞİÖŞÜâîû")},
        {1255, QStringLiteral("אבגדהוזחטיךכלםמןנסעףפץצקרשת")},
        {1257, QStringLiteral("ąčęėįšųūžĄČĘĖĮŠŲŪŽāēģīķļņōŗĀĒĢĪĶĻŅŌŖõäöü")},
    };
    const uint32_t ansi = SystemAnsiCodePage();
    uint32_t best = ansi;
    int bestScore = std::numeric_limits<int>::min();
    for (uint32_t page : EightBitCodePages()) {
        const QString text = TEncoding::FromCodePage(page).Decode(bytes);
        const QString& letters = common.at(page);
        int score = 0;
        // Word by word: letters the page's languages use count for it;
        // symbols, words that mix scripts or turn to capitals inside, and
        // Latin words without one plain letter count against it.
        qsizetype i = 0;
        while (i < text.size()) {
            const QChar c = text[i];
            if (!c.isLetter()) {
                if (c.unicode() >= 0x80)
                    score -= 2;
                ++i;
                continue;
            }
            const qsizetype start = i;
            bool ascii = false;
            while (i < text.size() && text[i].isLetter()) {
                const QChar l = text[i];
                if (l.unicode() < 0x80)
                    ascii = true;
                else if (letters.contains(l))
                    score += 2;
                if (i > start) {
                    const QChar prev = text[i - 1];
                    if (prev.script() != l.script())
                        score -= 3;
                    if (prev.isLower() && l.isUpper())
                        score -= 3;
                }
                ++i;
            }
            if (!ascii && i - start >= 2 && text[start].script() == QChar::Script_Latin)
                score -= 4;
            // Hebrew's final letters stand at the ends of words.
            if (QStringView(u"ךםןףץ").contains(text[i - 1]))
                score += 2;
        }
        if (score > bestScore || (score == bestScore && page == ansi)) {
            bestScore = score;
            best = page;
        }
    }
    return best;
}

bool NeedsCodePage(const QString& path)
{
    int preamble = 0;
    if (DetectFileEncoding(path, preamble).kind != TEncoding::Ansi)
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.read(40000000);
    return std::any_of(bytes.begin(), bytes.end(), [](char b) { return uchar(b) >= 0x80; }) && !IsValidUtf8(bytes);
}

int ConvertListCharset(const QString& name)
{
    const QString n = name.toUpper().remove(u'-');
    if (n == QStringLiteral("UTF8"))
        return kCharsetUTF8;
    static const std::pair<const char*, int> kNames[] = {
        {"WEST EUROPEAN", 0},   {"GREEK", 161},    {"TURKISH", 162},
        {"EAST EUROPEAN", 238}, {"CYRILLIC", 204}, {"BALTIC", 186},
    };
    for (const auto& [text, charset] : kNames) {
        if (n == QLatin1String(text))
            return charset;
    }
    throw SimpleMessageException(QStringLiteral("Invalid charset"));
}

TTextImportReport ConvertList(const QJsonObject& options)
{
    const int charset = ConvertListCharset(options.value(QStringLiteral("charset")).toString(QStringLiteral("UTF8")));
    const QString infile = options.value(QStringLiteral("infile")).toString();
    const QString outfile = options.value(QStringLiteral("outfile")).toString();
    if (infile.isEmpty() || outfile.isEmpty())
        throw SimpleMessageException(QStringLiteral("Faltan \"infile\" o \"outfile\"."));
    const QJsonValue f = options.value(QStringLiteral("character_filter"));
    const int filter = f.isBool() ? int(f.toBool()) : f.toInt(0);
    if (filter < 0 || filter >= kWordImportFilterCount)
        throw SimpleMessageException(QStringLiteral("Invalid character_filter"));
    // Without a separator named, the lines tell which one the program wrote;
    // where they do not, or where two readings fit, nothing is written
    // rather than words changed.
    // Eight-bit text names no code page: where those it may be written in
    // give different words, nothing is written rather than words guessed.
    if (NeedsCodePage(infile)) {
        QFile in(infile);
        const QString differences = in.open(QIODevice::ReadOnly) ? CodePageDifferences(in.readAll()) : QString();
        if (!differences.isEmpty())
            throw SimpleMessageException(
                QStringLiteral("El archivo no está en UTF-8, y cada página de códigos da otras palabras:\n%1\n"
                               "Guárdelo en UTF-8 para convertir la lista.")
                    .arg(differences));
    }
    const QJsonValue given = options.value(QStringLiteral("score_separator"));
    const TScoreSeparatorGuess guess
        = GuessScoreSeparator(LoadTextFile(infile), given.toString(QStringLiteral(";")), given.isString());
    // The option as the user writes it in the document.
    const QString option = QStringLiteral("\"score_separator\"");
    if (!guess.Certain && given.isString()) {
        QString shown = guess.Line;
        shown.replace(u'\t', QStringLiteral("→"));
        throw SimpleMessageException(
            QStringLiteral("Con el separador de la opción %1, la palabra de la línea %2 del archivo tendría un "
                           "tabulador u otro carácter de control: %3")
                .arg(option)
                .arg(guess.LineNo)
                .arg(shown));
    }
    if (!guess.Certain)
        throw SimpleMessageException(
            UnknownSeparatorMessage(guess)
            + QStringLiteral("\nIndique el separador en la opción %1 (\"\" para una lista sin puntajes).").arg(option));
    // Eight-bit text that every code page reads alike is read in the
    // system's, rather than turned into replacement characters.
    return MakeListFromTextFiles(
        {infile}, outfile, charset, eqAccents, options.value(QStringLiteral("default_score")).toInt(50), std::nullopt,
        guess.Separator, options.value(QStringLiteral("info")).toString(),
        options.value(QStringLiteral("min_score")).toInt(0), puncAll, QString(), TWordImportFilter(filter));
}

TTextImportReport RunListCommands(const QJsonObject& document)
{
    TTextImportReport all;
    for (const QJsonValue& v : document.value(QStringLiteral("commands")).toArray()) {
        const QJsonObject c = v.toObject();
        if (c.value(QStringLiteral("command")).toString() == QStringLiteral("convert_list"))
            all.Merge(ConvertList(c.value(QStringLiteral("options")).toObject()));
    }
    return all;
}

void TTextImportReport::Add(int64_t lineNo, QStringView line, const QString& reason)
{
    ++Lines;
    ++Reasons[reason];
    if (Examples.size() < kReportExamples) {
        QString shown = line.toString();
        // The examples go into a message: its control characters are shown, not obeyed.
        shown.replace(u'\t', QStringLiteral("→"));
        for (QChar& c : shown)
            if (c.unicode() < 0x20)
                c = QChar(0xFFFD);
        Examples << QStringLiteral("línea %1: %2").arg(lineNo).arg(shown);
    }
}

void TTextImportReport::Merge(const TTextImportReport& other)
{
    Lines += other.Lines;
    for (const auto& [reason, count] : other.Reasons)
        Reasons[reason] += count;
    for (const QString& e : other.Examples)
        if (Examples.size() < kReportExamples)
            Examples << e;
}

QString UnknownSeparatorMessage(const TScoreSeparatorGuess& guess)
{
    if (guess.Readings.size() > 1)
        return QStringLiteral("El archivo se puede leer de %1 maneras, y cada una da otras palabras:\n%2")
            .arg(guess.Readings.size())
            .arg(guess.Differences);
    QString shown = guess.Line;
    shown.replace(u'\t', QStringLiteral("→"));
    return QStringLiteral("No se sabe qué separa la palabra de su puntaje en la línea %1 del archivo: %2")
        .arg(guess.LineNo)
        .arg(shown);
}

QString TextImportWarning(const TTextImportReport& report)
{
    if (report.Lines == 0)
        return QString();
    QStringList reasons;
    for (const auto& [reason, count] : report.Reasons)
        reasons << QStringLiteral("%1 %2").arg(count).arg(reason);
    return QStringLiteral("%1 línea(s) del archivo no se leyeron tal como estaban:\n%2\n%3")
        .arg(report.Lines)
        .arg(reasons.join(u'\n'), report.Examples.join(u'\n'));
}

std::pair<QString, int> SplitScoredLine(QStringView line, const QString& separator, int defaultScore)
{
    if (!separator.isEmpty()) {
        const qsizetype at = line.lastIndexOf(separator);
        if (at >= 0) {
            bool ok = false;
            const int v = TrimBlank(line.mid(at + separator.size())).toInt(&ok);
            if (ok) {
                QStringView word = line.left(at);
                while (!word.isEmpty() && IsBlank(word.back()))
                    word.chop(1);
                return {word.toString(), std::clamp(v, 0, 100)};
            }
        }
    }
    return {line.toString(), defaultScore};
}

namespace {

// A line of a list as text, trimmed, with where the number it ends in starts
// (its size when it ends in none).
struct TTextLine {
    int64_t No;
    QStringView Text;
    qsizetype Digits;
    bool Numbered() const { return Digits < Text.size() && Digits >= 1; }
};

std::vector<TTextLine> TextLines(QStringView text)
{
    std::vector<TTextLine> lines;
    int64_t lineNo = 1;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !IsLineBreak(text[i]))
            continue;
        const QStringView line = TrimBlank(text.mid(start, i - start));
        const int64_t thisLine = lineNo;
        start = i + 1;
        if (i < text.size() && !(text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n'))
            ++lineNo;
        // Lines the import skips tell nothing of the separator.
        if (line.isEmpty() || line.size() >= kMaxLineChars)
            continue;
        qsizetype d = line.size();
        while (d > 0 && line[d - 1].isDigit() && line[d - 1].unicode() < 0x80)
            --d;
        lines.push_back({thisLine, line, d});
    }
    return lines;
}

bool IsSpace(QChar c)
{
    return c == u' ' || c.unicode() == 0xA0;
}

bool AllSpaces(QStringView s)
{
    return std::all_of(s.begin(), s.end(), IsSpace);
}

// A separator that words themselves hold in front of a number ("Apolo 11",
// "F-16"): a list without scores of such words reads with it as well.
bool JoinsWords(QStringView sep)
{
    return AllSpaces(sep) || sep == u"-";
}

QString ShownSeparator(const QString& sep)
{
    if (sep.isEmpty())
        return QStringLiteral("sin puntajes");
    if (sep == QStringLiteral("\t"))
        return QStringLiteral("separado por tabulador");
    return QStringLiteral("separador «%1»").arg(sep);
}

} // namespace

TScoreSeparatorGuess GuessScoreSeparator(QStringView text, const QString& given, bool givenFixed)
{
    // The separators a user can type are at most this long.
    constexpr qsizetype kMaxSeparator = 10;
    TScoreSeparatorGuess guess;
    guess.Separator = given;
    const std::vector<TTextLine> lines = TextLines(text);
    const auto holdsControl = [](QStringView w) {
        return std::any_of(w.begin(), w.end(), [](QChar c) { return c.unicode() < 0x20; });
    };
    if (givenFixed) {
        // The user said what separates the scores: a line without it is a
        // word with the default score, unless its word would lose a tab.
        for (const TTextLine& l : lines) {
            if (holdsControl(SplitScoredLine(l.Text, given, 0).first)) {
                guess.Certain = false;
                guess.LineNo = l.No;
                guess.Line = l.Text.toString();
                return guess;
            }
        }
        return guess;
    }
    // The texts that every line ending in a number has in front of it.
    std::vector<QString> shared;
    bool first = true, allNumbered = true;
    std::optional<TTextLine> broken;
    for (const TTextLine& l : lines) {
        if (!l.Numbered()) {
            allNumbered = false;
            continue;
        }
        const QStringView head = l.Text.left(l.Digits);
        if (first) {
            for (qsizetype n = 1; n <= std::min(kMaxSeparator, head.size() - 1); ++n)
                shared.push_back(head.right(n).toString());
            first = false;
        } else if (!shared.empty()) {
            std::erase_if(shared, [&](const QString& s) {
                return !head.endsWith(s) || TrimBlank(head.left(head.size() - s.size())).isEmpty();
            });
            if (shared.empty() && !broken)
                broken = l;
        }
    }
    if (first)
        allNumbered = false;
    // A separator starts where the word ends: not with a letter or digit,
    // unless no other text is shared ("casapts70"). Separators that differ
    // only in blanks in front read the same words.
    const auto wordChar = [](const QString& s) {
        return s[0].isLetterOrNumber();
    };
    const bool plain = std::any_of(shared.begin(), shared.end(), [&](const QString& s) { return !wordChar(s); });
    QStringList readings;
    bool withoutScores = false;
    for (const QString& s : shared) {
        if (plain && wordChar(s))
            continue;
        if (!allNumbered && AllSpaces(s))
            continue; // "route 66" among words: not a score
        // Words that would all end in a blank and a mark ("casa -" of
        // "casa - 70"): the longer text is the separator.
        if (std::any_of(shared.begin(), shared.end(), [&](const QString& l) {
                const QStringView x = QStringView(l).left(l.size() - s.size());
                return l.size() > s.size() && l.endsWith(s) && std::any_of(x.begin(), x.end(), IsBlank)
                    && std::none_of(x.begin(), x.end(), [](QChar c) { return c.isLetterOrNumber(); })
                    && !std::all_of(x.begin(), x.end(), IsBlank);
            }))
            continue;
        bool same = false;
        for (QString& r : readings) {
            const QString& longer = r.size() > s.size() ? r : s;
            const QString& shorter = r.size() > s.size() ? s : r;
            const QStringView extra = QStringView(longer).left(longer.size() - shorter.size());
            if (longer.endsWith(shorter) && std::all_of(extra.begin(), extra.end(), IsBlank)) {
                r = longer;
                same = true;
            }
        }
        if (!same)
            readings << s;
        // Lines with and without scores are the list format's own with its
        // default separator ("word;score", "word"); with another one, a few
        // scored lines may be words that hold it.
        if ((!allNumbered && s != given) || !plain || JoinsWords(s))
            withoutScores = true;
    }
    // Without scores, each line is its word: not where a line holds a tab.
    const bool controls
        = std::any_of(lines.begin(), lines.end(), [&](const TTextLine& l) { return holdsControl(l.Text); });
    if (controls)
        withoutScores = false;
    if (withoutScores || (readings.isEmpty() && !allNumbered && !controls))
        readings.prepend(QString());
    if (readings.size() == 1) {
        guess.Separator = readings.front();
        return guess;
    }
    guess.Certain = false;
    if (readings.isEmpty()) {
        // Lines that end in numbers but share nothing in front of them, or
        // hold a tab that no reading explains.
        const auto bad = broken
            ? broken
            : std::optional<TTextLine>(
                *std::find_if(lines.begin(), lines.end(), [&](const TTextLine& l) { return holdsControl(l.Text); }));
        guess.LineNo = bad->No;
        guess.Line = bad->Text.toString();
        return guess;
    }
    guess.Readings = readings;
    // The first lines where the readings give different words.
    constexpr int kShownLines = 3;
    QStringList shown;
    for (const TTextLine& l : lines) {
        if (!l.Numbered())
            continue;
        if (shown.isEmpty()) {
            guess.LineNo = l.No;
            guess.Line = l.Text.toString();
        }
        QString row = QStringLiteral("línea %1: %2").arg(l.No).arg(l.Text.toString().replace(u'\t', u'→'));
        for (const QString& r : readings) {
            const auto [word, score] = SplitScoredLine(l.Text, r, -1);
            row += QStringLiteral("\n    %1: «%2»").arg(ShownSeparator(r), word);
            if (score >= 0)
                row += QStringLiteral(", puntaje %1").arg(score);
        }
        shown << row;
        if (shown.size() == kShownLines)
            break;
    }
    guess.Differences = shown.join(u'\n');
    return guess;
}

QString DetectScoreSeparator(QStringView text, const QString& given)
{
    const TScoreSeparatorGuess guess = GuessScoreSeparator(text, given, false);
    return guess.Certain ? guess.Separator : given;
}

} // namespace qlx
