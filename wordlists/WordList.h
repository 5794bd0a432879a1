#pragma once
// TWordList: one word-list file opened by the program. It keeps the file's
// header, index and letter maps in memory and opens the file only while words
// are read or written. One thread at a time is inside the file: readers
// bracket their work with OpenForRead/CloseForRead, which take and give up the
// list's lock; the lock is re-entrant for the thread that holds it.

#include "base/Exceptions.h"
#include "base/LetterMaps.h"
#include "base/GeneralProcs.h"
#include "wordlists/WideStrListLen.h"
#include "wordlists/WordListFormat.h"
#include "wordlists/WordListLetterMaps.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <bitset>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

class QFile;

namespace qlx {
class TScoredEquivEntries;
class TScoredEquivWordStringList;
class TScoredWordStringList;
class TWordListList;
class IListWait;
class TFileLock;
struct TMergeWordRec;
struct TTextImportReport;
struct TListReadFilter;
enum TWordImportFilter : int;
} // namespace qlx

namespace qlx {

// Ends a word enumeration early without an error.
class EStopAdding : public EAbort {
public:
    EStopAdding() = default;
};

// How an enumeration hands words out: the written form; the form followed by
// the character whose code is the score; form, tab, score; form, ";", score.
enum TScoreType { NoScore, AtEnd, EndTab, EndSemiColon };

// A set of scores (0..255); empty means "every score from a minimum".
using TScoreSet = std::bitset<256>;
using TWordProc = std::function<void(const QString&)>;

struct TScoredWord {
    QString Form;
    int Score = 0;
};

// How ChangeCase changes the capitals of each written form.
enum TChangeCase { Case_NoChange, Case_lower, Case_Upper, Case_first, Case_Initial, Case_Title, Case_Equiv };

// The changes ChangeCase makes to each written form before it changes the
// capitals, in this order of fields (the order they are applied in).
struct TWordCleanOptions {
    bool RemExtraPunct = false; // control characters, odd white space and punctuation
    bool RemAllPunct = false; // also spaces, apostrophes, hyphens and full stops
    bool ChangeDashes = false; // the dashes become "-"
    bool RemoveHyphen = false;
    bool RemoveQuotes = false; // double quotes around the whole word
    bool SmartQuotes = false; // straight double quotes become curly ones in pairs
    bool MapIJ = false; // "ij" becomes one letter
    bool SplitAE = false; // ligatures become two letters
    bool StripAccents = false;
    bool Any() const
    {
        return RemExtraPunct || RemAllPunct || ChangeDashes || RemoveHyphen || RemoveQuotes || SmartQuotes || MapIJ
            || SplitAE || StripAccents;
    }
};
// One written form changed by the options (no score character).
QString CleanWordForm(const QString& form, const TWordCleanOptions& o);

// A scored word (written form followed by the score character) in, the
// scored word it becomes out.
using TChangeWordProc = std::function<QString(const QString&)>;

// What a rewrite from words in memory did.
struct TWordListWriteCounts {
    uint32_t Written = 0;
    uint32_t Duplicates = 0; // a written form given more than once
    uint32_t Rejected = 0; // no letters, over 50 letters, a character the list does not allow
};

// The stored records of one length of a list, with what decoding them
// takes, copied from the list while it was held: decoding them needs the
// list no more, so a thread decodes one length while another reads the next.
struct TLengthRecords {
    QByteArray Data; // the records, empty when the list lacks the length
    uint32_t Pos = 0; // where they lie in the file
    bool Utf8 = false;
    std::vector<char16_t> Map; // the list's letter map (65,536 entries)
    TLetterMapToWide ByteChars{}; // single byte: the character of each byte
    // One written form of the records, as the list decodes it.
    QString Decode(const uint8_t* bytes, int n) const;
};

class TWordList {
public:
    using TGetForm = std::function<void*()>;

    // Reads the file. An unknown file id leaves Status false; a file that
    // cannot be opened or is cut short raises SimpleMessageException.
    explicit TWordList(const QString& fileName, TGetForm onGetForm = {});
    ~TWordList();
    TWordList(const TWordList&) = delete;
    TWordList& operator=(const TWordList&) = delete;

    // Writes a new empty list (UTF-8 when charset is -2).
    static void MakeNew(const QString& fileName, const QString& listInfo, int charset);

    QDateTime LastModifiedDate;
    uint32_t DataPos = 0;
    std::atomic<bool> WantsCancel{false};
    TGetForm OnGetForm;
    uint32_t ReadID = 0;
    bool isFixedSorting = false;
    TLetterMapToWide EquivLetMapToWide{};
    TLetterMapToUTF8 CodeToUTF8{};
    std::atomic<bool> HasChangedScore{false};
    // Id of the thread that holds the list, 0 when free.
    std::atomic<uintptr_t> CurrentFileLock{0};
    int FontID = 0;
    uint32_t Locale = 0;
    bool Status = false;
    uint32_t NumWords = 0;
    QString FileName;
    QString ListInfo;
    std::vector<char16_t> WideEquivLetMap; // 65,536 entries
    TLetterMap EquivLetMap{};
    bool Unformatted = false;
    bool HiddenWait = false;
    bool BackupsOff = false;

    QString Name() const;
    bool IsUtf8() const { return FontID == kCharsetUTF8; }
    const char16_t* Map() const { return WideEquivLetMap.data(); }

    // File.
    void ReloadFromDisk();
    bool FileModified() const;
    void SaveInfo();
    void SaveHeaders();
    void Delete();
    void QueryModify();
    bool IsLocked() const { return CurrentFileLock.load(std::memory_order_relaxed) != 0; }

    // Locking. Nested opens on the holding thread only count; the outermost
    // close frees the stream and, unless leaveLocked, the lock.
    void OpenForRead(bool checkModified = true);
    // As OpenForRead, but a cancel (CancelChange) while the list is held
    // elsewhere ends the wait with EAbort: for a search the user may stop.
    void OpenForReadCancellable(bool checkModified = true);
    void OpenForWrite(bool checkModified = true);
    void CloseForRead(bool leaveLocked = false);
    // The list open for reading for the guard's life: it is closed however
    // the scope is left, by an exception too.
    class ReadLock {
    public:
        explicit ReadLock(TWordList& l, bool checkModified = true)
            : m_l(l)
        {
            m_l.OpenForRead(checkModified);
        }
        ~ReadLock() { m_l.CloseForRead(false); }
        ReadLock(const ReadLock&) = delete;
        ReadLock& operator=(const ReadLock&) = delete;

    private:
        TWordList& m_l;
    };
    // Number of opens of the holding thread not yet closed (0 for others).
    int OpenDepth() const;

    // Reading.
    bool HasLen(int len) const;
    TStartEnd LenRange(int len) const;
    TStartEnd LetRange(int len, QChar let) const;
    // UTF-8 lists: the runs of a length in file order, each holding the
    // words of one first code unit (the last run ends at LenRange's end);
    // null for single-byte lists and absent lengths.
    const std::vector<TLetStartDetail>* LetterRuns(int len) const
    {
        return HasLen(len) && IsUtf8() ? &m_info.Runs[size_t(len)] : nullptr;
    }
    // The encoded bytes every word of the run of `first` begins with (what
    // a reader starting at that run takes as the word before it).
    QByteArray RunPrefix(QChar first) const;
    QByteArray ReadFrom(const TStartEnd& range);
    QByteArray GetForLen(int len);
    // The records of a length and their decoding, read while the list is
    // held (it is opened and closed here).
    TLengthRecords ReadLength(int len);
    QByteArray GetForWordStart(int len, QChar let);
    void GetAllWords(const TWordProc& proc, int len, QChar let, TScoreType scoreType, int minScore,
                     const TScoreSet& scores = {});
    void GetAllWordsFilterScores(const TWordProc& proc, int len, QChar let, TScoreType scoreType,
                                 const std::array<bool, 256>& allowed);
    void ForEachWord(const TWordProc& proc, const TScoreSet& scores, int minLen, int maxLen, int minScore);
    // Every word of the list (score character at the end) into `list`, lengths
    // 1 to 5 then 50 down to 6, only those beginning with `let` unless it is
    // null (or, with the equivalent form, with a character of the same
    // letter); sorted at the end.
    void GetAllList(TScoredEquivWordStringList& list, QChar let, const TScoreSet& scores, bool alreadyOpen = false);
    void GetAllListEquiv(TScoredEquivEntries& list, QChar let, const TScoreSet& scores);
    QStringList GetStrings(const TScoreSet& scores, int minLen, int maxLen, int minScore);
    int GetWordScore(const QString& s);
    int GetWordScore(const QString& s, bool equiv, QString& form);
    // Scores the written form s in place; false when the list lacks it.
    bool ChangeWordScore(const QString& s, int score);
    void GetScoreTally(std::array<int, 101>& tally, std::array<int, 51>& counts);
    bool HasStartLet(QChar c) const;
    void GetFormatCounts(TFormatFilterArray& counts, std::vector<int64_t>& lets);
    // Also wakes a cancellable open that waits for the list.
    void CancelChange();
    void ClearCancel() { WantsCancel = false; }

    // Rewrites the list with exactly these words (kept settings and
    // description), in the list's order; duplicates keep their first score.
    TWordListWriteCounts WriteWords(const std::vector<TScoredWord>& words);

    // ---- changes (WordListChange.cpp). Every change rewrites the list into
    // a temporary file beside it and renames that over the list while the
    // lock is held; on failure or cancel the list file stays as it was.
    std::unique_ptr<IListWait> WaitDi;
    std::atomic<int> NumRemoved{0}, NumDup{0}, NumAdded{0};

    // Adds the scored words of addList and removes those of remList (either
    // may be null); equiv matches removals by letter key.
    void ChangeList(const TScoredWordStringList* addList, const TScoredWordStringList* remList, bool finishClose,
                    bool equiv, bool showWait, bool threadSafeCopy);
    // Inside a rewrite: writes the block of one length (the current words
    // unless delCurrent, less rem, merged with add); returns its word count.
    int AddStringList(const std::vector<TScoredWord>* add, const std::vector<TScoredWord>* rem, int len,
                      const TMergeWordRec& opts, bool changeScOnly, bool delCurrent);
    // Removes every word that one of the lists holds.
    void RemoveFromList(const TWordListList& lists, bool equiv, bool closeWait, bool showWait);
    // Keeps the list file's current version in the backup folder before it
    // is changed; when no copy can be written, raises a message naming the
    // cause, and the change must not go on.
    void KeepBackupOrRefuse();
    void ShowWaitDi(const QString& name);
    void FinishWait(bool closeOnFinish);

    // ---- whole-list score changes (WordListTransform.cpp)
    // Every score: with change, plus aVal; else with scale 1, aVal for the
    // scores ofVal (every score when ofVal is -1); else scaled and rounded
    // to a multiple of round. Asks first when the file is read-only.
    void ChangeScores(bool change, int aVal, int ofVal, int round, double scale);
    // The scores of a freshly installed English list for the variant 0 (US),
    // 1 (British), 2 (Canadian) or 3 (Australian); false when the list could
    // not be rewritten (it stays as it was).
    bool ChangeInstallScores(int englishLanguage);

    // ---- whole-list rewrites (WordListTransform.cpp). Each asks first when
    // the file is read-only and replaces the list whole, or not at all.
    // New capitals (and, with unPunct, only the characters that are
    // letters) after the cleaning options; remDup keeps one written form of
    // each letter key. Words move to the block of their new letter length.
    void ChangeCase(TChangeCase c, bool unPunct, TRemDupWord remDup, const TWordCleanOptions& clean);
    // Every scored word replaced by what proc returns.
    void ChangeEachWord(const TChangeWordProc& proc);
    // Written forms replaced by the dictionary's (form to new form); scores kept.
    void ChangePunctDict(const QHash<QString, QString>& dict);
    // Keeps the words that match the search pattern (or, with notPattern,
    // those that do not); with inRep, every match of that expression in a
    // kept word is replaced by outRep ("$1" the first group).
    void FilterWithPattern(const QString& pat, const QString& vowels, bool notPattern, const QString& inRep,
                           const QString& outRep);
    // The list in another character set (kCharsetUTF8 for UTF-8), with its
    // description, punctuation setting and letter equivalences. Words the new
    // set cannot hold are counted first and lost only when the user agrees.
    void ConvertCharset(int newSet);
    // The words of the list that the character set newSet cannot hold.
    int CountUnencodable(int newSet);
    // New letter equivalences and ignored punctuation: the 65,536-entry map
    // for a UTF-8 list, else the 256-entry one, then the punctuation
    // options. When a character becomes ignored or not allowed, or stops
    // being so, letter lengths can change and the words are rewritten into
    // the blocks of their new lengths; otherwise only the headers are.
    void ChangeLetterMap(const std::vector<char16_t>& wideMap, const TLetterMap& byteMap, const TPunctOptions& punc);

    // ---- merges and text (WordListMerge.cpp)
    void MergeWordList(TWordList& l, const TMergeWordRec* opts, bool scoresOnly, const TListReadFilter* filters,
                       bool showWait, bool finishClose);
    void MergeWordLists(const TWordListList& lists, const TMergeWordRec* opts, bool scoresOnly,
                        const TListReadFilter* filters, bool showWait, bool finishClose);
    void MergeList(const QStringList& words, const TMergeWordRec& opts, int addScore, bool changeScOnly,
                   const QString& caption, bool disableDuplicates, bool showResult);
    TTextImportReport MergeTextFile(const QStringList& files, int score, const TMergeWordRec& opts, bool scoresOnly,
                                    std::optional<TEncoding> encoding, const QString& scoreSeparator, bool showWait,
                                    int minScore, bool stripChars, TWordImportFilter importFilter,
                                    const QString& blockChars);
    // Every word as a line (form, separator, score; only the form without a
    // separator), sorted; to the file, or to the clipboard when it is empty.
    // Returns how many characters the encoding could not hold ("?" instead).
    qsizetype SaveToText(const QString& file, const QString& scoreSeparator, TEncoding encoding);

    // Letter maps and punctuation.
    void SetEquiv(TEquivSetting equiv, const TPunctOptions& punc);
    void SetPunc(const TPunctOptions& punc);
    void SetWideEquivLetMapFromA(const TPunctOptions& punc);
    TPunctOptions GetPunctSetting() const;
    QString GetPunctIgnore(bool whiteSpace) const;
    void WriteCharSet();
    void SetSameSettings(const TWordList& other);
    QChar GetEquivChar(QChar c) const { return QChar(WideEquivLetMap[c.unicode()]); }
    QString GetEquivTo(QChar c) const;
    QString UnPunctEquiv(const QString& s, int endSkip = 0) const;
    QString UnPunctEquivScored(const QString& s) const { return UnPunctEquiv(s, 1); }
    QString UnPunc(const QString& s, int endSkip = 0) const;
    QString GetEquivEscaped(const QString& s, bool esc) const;
    QString GetEquivDecode(const QByteArray& shortString, int charset) const;
    int LetterLength(const QString& s, int endSkip = 0) const;
    int CompareEquiv(const QString& s1, const QString& s2, int endSkip) const;
    // The code units CompareEquiv compares for s (its last endSkip left
    // out): comparing two keys as strings orders as CompareEquiv does.
    QString EquivKey(const QString& s, int endSkip) const;
    bool CompareCase(const QString& s1, const QString& s2, int endSkip) const;
    bool CompareBasicPunc(const QString& s1, const QString& s2, int endSkip) const;
    TFormatFilters WordClasses(const QString& scored) const;
    bool PassesFormatFilter(const QString& scored, const TListReadFilter& filter) const;
    bool MapAgrees(const TWordList& other) const;

    // The written form in the list's encoding; false when a character cannot
    // be encoded (single-byte lists) or the form is over 255 bytes.
    bool Encode(const QString& s, QByteArray& out) const;
    QString Decode(const uint8_t* bytes, int n) const;
    // The character of each byte of a single-byte list; null for UTF-8.
    const char16_t* SingleByteChars() const;

private:
    // Decodes a run's words into one reused string, word by word.
    class TRunDecoder;
    // Holds the list's lock for an internal operation, re-entrantly: it
    // takes the lock only when this thread does not have it, and gives it up
    // only then.
    class Hold {
    public:
        explicit Hold(TWordList& l)
            : m_l(l)
        {
            if (!m_l.HeldByMe())
                m_l.AcquireLock();
            ++m_l.m_holds;
        }
        ~Hold()
        {
            if (--m_l.m_holds == 0 && m_l.m_depth == 0 && !m_l.m_leftLocked)
                m_l.ReleaseLock();
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        TWordList& m_l;
    };
    friend class Hold;
    // Holds the list's file against every other writer (other programs and
    // other list objects on the same file) from the first read of a change
    // until the new file is in place, so no change is made on words another
    // writer is about to replace. Taken inside a Hold; nests. A writer that
    // has to wait says for whom in its wait window and can be cancelled
    // there (EAbort).
    class WriteHold {
    public:
        explicit WriteHold(TWordList& l);
        ~WriteHold();
        WriteHold(const WriteHold&) = delete;
        WriteHold& operator=(const WriteHold&) = delete;

    private:
        TWordList& m_l;
    };
    struct TRewrite;

    // Runs blocks() between opening a temporary beside the list and putting
    // it in place; cleans up and re-reads the list on any failure.
    void RunRewrite(const std::function<void()>& blocks);
    // Rewrites the list with every score s replaced by score(s).
    void RescoreAll(const std::function<int(int)>& score);
    // Inside a rewrite: every word of every length.
    std::vector<TScoredWord> ReadAllWords();
    // Inside a rewrite: writes each length from its words (empty: removed).
    void WriteBuckets(std::array<std::vector<TScoredWord>, lst::MaxLen + 1>& buckets, bool sortUnique);
    // Rewrites the list, in a wait window, with its words read under the
    // present letter map, then remap() run, and each word placed by its
    // letter length under the new map (one the new map cannot hold is
    // dropped); sortUnique as for WriteBuckets.
    void RewriteRemapped(const std::function<void()>& remap, bool sortUnique);
    // Inside a rewrite: the list takes the character set newSet and its
    // letter equivalences from the maps it had.
    void AdoptCharset(int newSet, const TPunctOptions& punc);
    void SetByteTables();
    void CopyBlock(int len);
    void BackupBeforeReplace(uint32_t oldCount);
    void ReadBlock(int len, std::vector<TScoredWord>& out);
    // Every word of the lists (those that pass the filters), by its letter
    // length in this list; words this list cannot hold are left out.
    void GatherWords(const TWordListList& lists, const TListReadFilter* filters,
                     std::array<std::vector<TScoredWord>, 51>& out);
    // Per length the words of the given scored strings that this list can
    // hold (letter length 1..50, encodable).
    void Bucket(const TScoredWordStringList* src, std::array<std::vector<TScoredWord>, 51>& out, bool copy) const;
    bool Holdable(const QString& form, int& len) const;
    void CheckCancel() const;

    void ReadFile();
    void ScanSingleByteRuns(QFile& f, int len);
    void Open(bool checkModified, bool forWrite, bool cancellable = false);
    void OpenStream(bool write);
    // With cancellable, a cancel while waiting raises EAbort.
    void AcquireLock(bool cancellable = false);
    void ReleaseLock();
    bool HeldByMe() const;
    void ReplaceFileBytes(const QByteArray& bytes);
    void ReopenAfterReplace();
    void ForEachInRange(const TStartEnd& range, int len, QChar let,
                        const std::function<bool(const QString&, uint8_t)>& fn);
    QString FormatWord(const QString& form, uint8_t score, TScoreType type) const;
    // The words of a range whose bytes are at `data` (an empty range: none),
    // those with an allowed score handed to proc; a proc that raises
    // EStopAdding ends the range quietly.
    void EachAllowedWord(const uint8_t* data, const TStartEnd& range, int len, QChar let, TScoreType scoreType,
                         const std::array<bool, 256>& allowed, const TWordProc& proc);

    // Restart points of an ordered UTF-8 run, made on its first score
    // look-up: every kRestartEvery records, where the record starts, the
    // word before it (to decode from there), the record's own word (to
    // search by) and how many of its bytes, whole characters, every word up
    // to the next restart shares (the run's last word bounds the last).
    struct TRunRestarts {
        static constexpr int kRestartEvery = 8;
        std::vector<uint32_t> At;
        std::vector<uint32_t> PrevPos, WordPos; // into Bytes
        std::vector<uint8_t> PrevBytes, PrevN, WordLen, Shared;
        QByteArray Bytes;
        uint32_t End = 0;
        int Count() const { return int(At.size()); }
        QByteArray Prev(int s) const
        {
            return QByteArray::fromRawData(Bytes.constData() + PrevPos[size_t(s)], PrevBytes[size_t(s)]);
        }
        const uint8_t* Word(int s) const
        {
            return reinterpret_cast<const uint8_t*>(Bytes.constData()) + WordPos[size_t(s)];
        }
    };
    // data: the run's bytes when already read.
    const TRunRestarts& RunRestarts(const TStartEnd& range, int len, QChar first, const QByteArray* data);
    // By the run's file offset; emptied whenever the file is read anew.
    std::unordered_map<uint32_t, TRunRestarts> m_restarts;

    TLstInfo m_info;
    // Single-byte lists: per length the range of every first byte.
    std::array<std::vector<TStartEnd>, lst::MaxLen + 1> m_byteRanges;
    // Single-byte lengths whose runs the file's table cannot describe.
    std::array<bool, lst::MaxLen + 1> m_scanned{};
    TLetterMapToWide m_byteChars{}; // single byte: the character of each byte
    std::vector<uint8_t> m_charToByte; // single byte: the byte of each character, 0 when none
    std::unique_ptr<QFile> m_file;
    bool m_wasRead = false;
    uint64_t m_readInode = 0;

    mutable std::mutex m_monitor;
    std::condition_variable m_free;
    int m_depth = 0; // opens of the holder
    int m_holds = 0; // internal holds (rewrites, score changes)
    bool m_leftLocked = false;
    std::unique_ptr<TRewrite> m_rw;
    std::unique_ptr<TFileLock> m_writeLock;
    int m_writeHolds = 0;
};

// The side file that locks a word list for writing.
QString ListLockFileName(const QString& listFile);

// One score after ChangeScores' change, and an installed list's stored
// score for an English variant.
int ChangedScore(int s, bool change, int aVal, int ofVal, int round, double scale);
int InstallScore(int b, int variant);

// Builds the letter map of a UTF-8 list for an equivalence and punctuation.
std::vector<char16_t> BuildWideEquivMap(TEquivSetting equiv, const TPunctOptions& punc);

} // namespace qlx
