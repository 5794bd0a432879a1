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
#include <optional>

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
        // Nothing below the soft hyphen is a format character.
        return u >= 0x00AD && (IsInvisibleMark(u) || u == 0x00AD);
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

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// What reading a score changed of the number as written.
enum class TScoreNote { None, Decimal, Above, Below };

QString ScoreNoteReason(TScoreNote note)
{
    switch (note) {
    case TScoreNote::None: break;
    case TScoreNote::Decimal: return QStringLiteral("con un puntaje con decimales, redondeado");
    case TScoreNote::Above: return QStringLiteral("con un puntaje mayor que 100, leído como 100");
    case TScoreNote::Below: return QStringLiteral("con un puntaje negativo, leído como 0");
    }
    return QString();
}

struct TScoreRead {
    int Score;
    TScoreNote Note;
};

// A score as written after its separator: digits, with a sign in front or a
// fraction after "." or "," if need be. A list holds whole scores from 0 to
// 100: others are rounded and held to that, and say so.
std::optional<TScoreRead> ReadScore(QStringView t)
{
    qsizetype i = 0;
    const bool negative = i < t.size() && t[i] == u'-';
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    const qsizetype digits = i;
    int v = 0;
    bool large = false;
    for (; i < t.size() && IsAsciiDigit(t[i]); ++i) {
        v = v * 10 + (t[i].unicode() - u'0');
        if (v > 1000) {
            large = true;
            v = 1000;
        }
    }
    if (i == digits)
        return std::nullopt;
    bool fraction = false;
    if (i < t.size() && (t[i] == u'.' || t[i] == u',')) {
        const qsizetype first = ++i;
        if (i < t.size() && IsAsciiDigit(t[i]) && t[i] >= u'5')
            ++v;
        while (i < t.size() && IsAsciiDigit(t[i]))
            ++i;
        if (i == first)
            return std::nullopt;
        fraction = true;
    }
    if (i != t.size())
        return std::nullopt;
    if (negative && v != 0)
        return TScoreRead{0, TScoreNote::Below};
    if (large || v > 100)
        return TScoreRead{100, TScoreNote::Above};
    return TScoreRead{v, fraction ? TScoreNote::Decimal : TScoreNote::None};
}

// One line read with a separator: its word (trimmed at the end) and score,
// or the whole line as the word when the separator is empty or is not
// followed by a number.
struct TSplit {
    QStringView Word;
    int Score = 0;
    bool Scored = false;
    TScoreNote Note = TScoreNote::None;
};

TSplit SplitLine(QStringView line, QStringView separator)
{
    if (!separator.isEmpty()) {
        const qsizetype at = line.lastIndexOf(separator);
        if (at >= 0) {
            if (const std::optional<TScoreRead> score = ReadScore(TrimBlank(line.mid(at + separator.size())))) {
                QStringView word = line.left(at);
                while (!word.isEmpty() && IsBlank(word.back()))
                    word.chop(1);
                return {word, score->Score, true, score->Note};
            }
        }
    }
    return {line, 0, false, TScoreNote::None};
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
        const TSplit split = SplitLine(line, m_sep);
        const int score = split.Scored ? split.Score : m_score;
        if (score < m_minScore)
            return;
        const QStringView word = split.Word;
        QString w = CleanPastedText(word.toString());
        // A tab or another control character inside the word is no part of
        // it: most likely a separator this import was not told of.
        QString reason;
        if (std::any_of(word.begin(), word.end(), [](QChar c) { return c.unicode() < 0x20; }))
            reason = QStringLiteral("con un tabulador u otro carácter de control dentro de la palabra");
        if (reason.isEmpty())
            reason = ScoreNoteReason(split.Note);
        // Marks that hide or turn text around (a byte-order mark where two
        // files were joined, a right-to-left mark) are no part of a word.
        const QString shown = WithoutHiddenMarks(w);
        if (shown != w && reason.isEmpty())
            reason = QStringLiteral("con marcas invisibles dentro de la palabra, quitadas");
        // A no-break space in front of the separator becomes a blank the
        // word does not end in.
        const QStringView trimmed = TrimBlank(shown);
        w = trimmed.size() == shown.size() ? shown : trimmed.toString();
        // Letters written as a base and a combining mark are stored as the
        // one letter they compose, as typed words are (text below the
        // combining marks is composed as it stands).
        const bool plain = std::all_of(w.begin(), w.end(), [](QChar c) { return c.unicode() < 0x300; });
        const QString composed = plain ? w : w.normalized(QString::NormalizationForm_C);
        if (reason.isEmpty() && w != word)
            reason = QStringLiteral("con caracteres cambiados al limpiar el texto");
        if (!plain && composed != w) {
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
        if (!reason.isEmpty())
            Report.Add(m_lineNo, line, reason);
        if (len < 1 || len > lst::MaxLen)
            return;
        Words[size_t(len)].push_back({std::move(w), score});
        m_wordLines[size_t(len)].push_back(uint32_t(std::min<int64_t>(m_lineNo, kLineMask))
                                           | (reason.isEmpty() ? 0u : kCounted));
    }

    // After the last line: each length's words in order (as the merge takes
    // them), a word read twice keeping its first score; a later line that
    // gave it another score is counted.
    void Finish()
    {
        const QString repeated = QStringLiteral("repetidas con otro puntaje (queda el primero)");
        for (size_t len = 1; len < Words.size(); ++len) {
            std::vector<TScoredWord>& words = Words[len];
            std::vector<uint32_t> lines = std::move(m_wordLines[len]);
            m_wordLines[len] = {};
            if (words.size() < 2)
                continue;
            const auto byForm = [](const TScoredWord& a, const TScoredWord& b) {
                return a.Form < b.Form;
            };
            if (std::is_sorted(words.begin(), words.end(), byForm)) {
                // A list read in order (most files are): its repeats stand
                // side by side.
                int kept = words[0].Score;
                for (size_t k = 1; k < words.size(); ++k) {
                    if (words[k].Form != words[k - 1].Form)
                        kept = words[k].Score;
                    else if (words[k].Score != kept && !(lines[k] & kCounted))
                        Report.Add(lines[k] & kLineMask, words[k].Form + m_sep + QString::number(words[k].Score),
                                   repeated);
                }
                continue;
            }
            // Each word beside its line, sorted by form: the first read of
            // each form comes first.
            std::vector<std::pair<TScoredWord, uint32_t>> sorted;
            sorted.reserve(words.size());
            for (size_t k = 0; k < words.size(); ++k)
                sorted.emplace_back(std::move(words[k]), lines[k]);
            words = {};
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const auto& a, const auto& b) { return a.first.Form < b.first.Form; });
            words.reserve(sorted.size());
            int kept = 0;
            for (size_t k = 0; k < sorted.size(); ++k) {
                auto& [w, line] = sorted[k];
                if (k > 0 && w.Form == words.back().Form) {
                    // A line counted for another reason is counted once.
                    if (w.Score != kept && !(line & kCounted))
                        Report.Add(line & kLineMask, w.Form + m_sep + QString::number(w.Score), repeated);
                } else {
                    kept = w.Score;
                }
                words.push_back(std::move(w));
            }
        }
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
    // The line each word of Words was read from, and whether that line was
    // counted already.
    static constexpr uint32_t kCounted = 0x80000000u;
    static constexpr uint32_t kLineMask = 0x7FFFFFFFu;
    std::array<std::vector<uint32_t>, 51> m_wordLines;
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
        import.Finish();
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
    const TSplit split = SplitLine(line, separator);
    return {split.Word.toString(), split.Scored ? split.Score : defaultScore};
}

namespace {

// Each line the import reads (trimmed; empty and overlong lines left out),
// with its number as the import counts it.
template <class Each> void ForEachLine(QStringView text, Each&& each)
{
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
        if (!line.isEmpty() && line.size() < kMaxLineChars)
            each(thisLine, line);
    }
}

bool HoldsControl(QStringView w)
{
    return std::any_of(w.begin(), w.end(), [](QChar c) { return c.unicode() < 0x20; });
}

// The separators a user can type are at most this long.
constexpr qsizetype kMaxSeparator = 10;

// The separators a line shows in front of the number that starts at d: each
// ending of the run of marks and blanks before it ("" where a letter stands
// right before the number, as in "A4"); where the run ends in a sign, also
// those before the sign; where it is the point of a decimal number, also
// those before its whole part.
// A character of a word rather than of a separator: a letter, a digit, a
// combining mark, a half of a character beyond the 16-bit range.
bool InWord(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c.isSurrogate();
}

template <class Add> void RunEndings(QStringView line, qsizetype d, Add& add, bool mayBeFraction)
{
    qsizetype r = d;
    while (r > 0 && !InWord(line[r - 1]))
        --r;
    if (r == 0)
        return; // no word in front of the number
    if (r == d)
        add(QStringView());
    for (qsizetype from = std::max(r, d - kMaxSeparator); from < d; ++from)
        add(line.mid(from, d - from));
    if (d - r >= 2 && (line[d - 1] == u'-' || line[d - 1] == u'+'))
        for (qsizetype from = std::max(r, d - 1 - kMaxSeparator); from < d - 1; ++from)
            add(line.mid(from, d - 1 - from));
    if (mayBeFraction && d - r == 1 && (line[r] == u'.' || line[r] == u',') && IsAsciiDigit(line[r - 1])) {
        qsizetype whole = r;
        while (whole > 0 && IsAsciiDigit(line[whole - 1]))
            --whole;
        RunEndings(line, whole, add, false);
    }
}

template <class Add> void ShownSeparators(QStringView line, Add&& add)
{
    qsizetype d = line.size();
    while (d > 0 && IsAsciiDigit(line[d - 1]))
        --d;
    if (d < line.size())
        RunEndings(line, d, add, true);
}

// Two readings of one line that give the same word and score.
bool SameSplit(const TSplit& a, const TSplit& b)
{
    return a.Scored == b.Scored && a.Word == b.Word && (!a.Scored || a.Score == b.Score);
}

QString ShownSeparator(const QString& sep)
{
    if (sep.isEmpty())
        return QStringLiteral("sin puntajes");
    if (sep == QStringLiteral("\t"))
        return QStringLiteral("separado por tabulador");
    return QStringLiteral("separador «%1»").arg(QString(sep).replace(u'\t', u'→'));
}

} // namespace

TScoreSeparatorGuess GuessScoreSeparator(QStringView text, const QString& given, bool givenFixed)
{
    TScoreSeparatorGuess guess;
    guess.Separator = given;
    if (givenFixed) {
        // The user said what separates the scores: a line without it is a
        // word with the default score, unless its word would hold a tab.
        bool failed = false;
        ForEachLine(text, [&](int64_t no, QStringView l) {
            if (!failed && HoldsControl(SplitLine(l, given).Word)) {
                failed = true;
                guess.Certain = false;
                guess.LineNo = no;
                guess.Line = l.toString();
            }
        });
        return guess;
    }
    // The readings: the format's own separator, and every separator a line
    // shows in front of the number it ends in. None is preferred: each is
    // read in full, and only where all that fit give the same words and
    // scores is the list taken.
    constexpr int kMaxReadings = 32;
    QStringList seps{given};
    std::optional<std::pair<int64_t, QString>> overflow; // a line with more readings than are tried
    // The text every line that ends in a number has in front of it: where it
    // holds letters, its endings that start a word ("casa pts 70"), or every
    // ending where the numbers follow letters ("casapts70"), are readings too.
    std::optional<QString> shared;
    const auto add = [&](QStringView s, int64_t no, QStringView l) {
        if (std::any_of(seps.begin(), seps.end(), [&](const QString& x) { return x == s; }))
            return;
        if (seps.size() < kMaxReadings)
            seps << s.toString();
        else if (!overflow)
            overflow.emplace(no, l.toString());
    };
    int64_t lines = 0, givenScored = 0;
    // The format's own reading is read in full on the way: a list that shows
    // no other needs no second look.
    bool givenFits = true;
    std::optional<std::pair<int64_t, QString>> givenUnfit;
    ForEachLine(text, [&](int64_t no, QStringView l) {
        ++lines;
        const TSplit own = SplitLine(l, given);
        if (own.Scored)
            ++givenScored;
        if (givenFits && (own.Word.isEmpty() || HoldsControl(own.Word))) {
            givenFits = false;
            givenUnfit.emplace(no, l.toString());
        }
        ShownSeparators(l, [&](QStringView s) { add(s, no, l); });
        qsizetype d = l.size();
        while (d > 0 && IsAsciiDigit(l[d - 1]))
            --d;
        if (d == l.size() || d == 0)
            return;
        const QStringView head = l.left(d);
        if (!shared)
            shared = head.right(kMaxSeparator).toString();
        while (!shared->isEmpty() && !head.endsWith(*shared))
            shared->remove(0, 1);
    });
    const bool givenScores = givenScored > 0; // the format's separator reads a score somewhere
    // Where only a few lines read a score with the format's separator, the
    // list may be words without scores, a few of which hold it ("sí;1").
    if (givenScores && givenScored * 2 < lines)
        add(QStringView(), 0, QString());
    if (shared && !shared->isEmpty()) {
        const QStringView all(*shared);
        const bool glued = InWord(all.back());
        for (qsizetype n = 1; n <= all.size(); ++n) {
            const QStringView s = all.right(n);
            const bool startsWord = !InWord(s.front()) || (n < all.size() && !InWord(all[all.size() - n - 1]));
            if ((glued || startsWord) && std::any_of(s.begin(), s.end(), [](QChar c) { return c.isLetter(); }))
                add(s, 0, QString());
        }
    }
    if (seps.size() == 1 && !overflow) {
        guess.Certain = givenFits;
        if (givenFits) {
            guess.Separator = givenScores ? given : QString();
        } else {
            guess.LineNo = givenUnfit->first;
            guess.Line = givenUnfit->second;
        }
        return guess;
    }
    // Each reading in full: a reading that leaves a line without a word, or
    // puts a tab or another control character into one, does not fit (the
    // line that rules out the last one is named); which readings part on
    // some line.
    const size_t k = size_t(seps.size());
    std::vector<char> fits(k, 1), parts(k * k, 0);
    size_t fitCount = k;
    std::optional<std::pair<int64_t, QString>> unfit;
    std::vector<TSplit> splits(k);
    ForEachLine(text, [&](int64_t no, QStringView l) {
        bool alike = true;
        for (size_t a = 0; a < k; ++a) {
            splits[a] = SplitLine(l, seps[qsizetype(a)]);
            if (fits[a] && (splits[a].Word.isEmpty() || HoldsControl(splits[a].Word))) {
                fits[a] = 0;
                if (--fitCount == 0 && !unfit)
                    unfit.emplace(no, l.toString());
            }
            alike = alike && SameSplit(splits[a], splits[0]);
        }
        if (alike)
            return;
        for (size_t a = 0; a < k; ++a)
            for (size_t b = a + 1; b < k; ++b)
                if (!parts[a * k + b] && !SameSplit(splits[a], splits[b]))
                    parts[a * k + b] = parts[b * k + a] = 1;
    });
    guess.Certain = false;
    if (fitCount == 0) {
        if (unfit) {
            guess.LineNo = unfit->first;
            guess.Line = unfit->second;
        }
        return guess;
    }
    // Readings that never part read the same list: one name for each, the
    // format's own where it is one of them ("" where its separator reads no
    // score at all), else none or the longest.
    std::vector<size_t> firsts; // the first reading of each group
    std::vector<char> grouped(k, 0);
    QStringList names;
    for (size_t a = 0; a < k; ++a) {
        if (!fits[a] || grouped[a])
            continue;
        firsts.push_back(a);
        QString name = seps[qsizetype(a)];
        for (size_t b = a; b < k; ++b) {
            if (!fits[b] || parts[a * k + b])
                continue;
            grouped[b] = 1;
            const QString& other = seps[qsizetype(b)];
            if (a != 0 && (other.isEmpty() || (!name.isEmpty() && other.size() > name.size())))
                name = other;
        }
        if (a == 0 && !givenScores)
            name.clear();
        names << name;
    }
    if (names.size() == 1 && !overflow) {
        guess.Certain = true;
        guess.Separator = names.front();
        return guess;
    }
    guess.Readings = names;
    // The first lines where the readings part, each with what every reading
    // makes of it.
    constexpr int kShownLines = 3;
    QStringList shown;
    ForEachLine(text, [&](int64_t no, QStringView l) {
        if (shown.size() == kShownLines || firsts.size() < 2)
            return;
        std::vector<TSplit> read;
        for (size_t a : firsts)
            read.push_back(SplitLine(l, seps[qsizetype(a)]));
        if (std::all_of(read.begin(), read.end(), [&](const TSplit& s) { return SameSplit(s, read.front()); }))
            return;
        if (shown.isEmpty()) {
            guess.LineNo = no;
            guess.Line = l.toString();
        }
        QString row = QStringLiteral("línea %1: %2").arg(no).arg(l.toString().replace(u'\t', u'→'));
        for (size_t g = 0; g < read.size(); ++g) {
            row += QStringLiteral("\n    %1: «%2»").arg(ShownSeparator(names[qsizetype(g)]), read[g].Word.toString());
            if (read[g].Scored)
                row += QStringLiteral(", puntaje %1").arg(read[g].Score);
        }
        shown << row;
    });
    guess.Differences = shown.join(u'\n');
    if (shown.isEmpty() && overflow) {
        guess.LineNo = overflow->first;
        guess.Line = overflow->second;
    }
    return guess;
}

QString DetectScoreSeparator(QStringView text, const QString& given)
{
    const TScoreSeparatorGuess guess = GuessScoreSeparator(text, given, false);
    return guess.Certain ? guess.Separator : given;
}

} // namespace qlx
