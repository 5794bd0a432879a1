/*
 * Changes a word list by writing a complete new file and putting it in place of the old one. Words
 * to add or remove are first grouped by letter length; RunRewrite then takes the locks, opens a
 * temporary file and runs a callback that handles the lengths from 1 up, copying untouched blocks
 * as bytes and decoding, merging and encoding the others. Each block moves the write position and
 * fills in the index, which is written after the last block. A backup is made before the new file
 * is committed, and the list is then read again. Failure and cancel both travel as exceptions,
 * which discard the temporary file.
 */
#include "wordlists/WordListChange.h"
#include "base/CheckedFile.h"

#include "base/CodePages.h"
#include "base/OSProcs.h"
#include "base/WordStringLists.h"
#include "platform/FileLock.h"
#include "platform/Synchronize.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListList.h"
#include "wordlists/WordListRewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <mutex>

namespace qlx {

namespace {

// Not recursive: Fault and NotifyListBackupMade copy their function while holding it and use the
// copy after letting go, so a hook may itself call one of the setters without deadlock.
std::mutex g_settingsMutex;
TListWaitFactory g_waitFactory;
QString g_backupFolder;
std::function<void()> g_backupsChanged;
std::function<void(TRewriteStage, int)> g_faultHook;

[[noreturn]] void FailWrite(const QString& fileName, const QString& error)
{
    throw SimpleMessageException(
        QStringLiteral("No se puede escribir la lista de palabras (%1).\n%2").arg(error, fileName));
}

// An exception thrown by the hook passes through the caller like a real failure at that stage. The
// length is 0 for the stages that concern the whole file.
void Fault(TRewriteStage stage, int len)
{
    std::function<void(TRewriteStage, int)> hook;
    {
        std::lock_guard<std::mutex> lk(g_settingsMutex);
        hook = g_faultHook;
    }
    if (hook)
        hook(stage, len);
}

// Scores are brought into 0 to 100 before the narrowing cast, so -5 becomes 0 and 130 becomes 100
// instead of wrapping.
uint8_t ClampScore(int s)
{
    return uint8_t(std::clamp(s, 0, 100));
}

// One word of a block being merged: its written form, the text it is
// ordered by in the file (the form, or the raw bytes of a single-byte list)
// and its score.
struct TEntry {
    QString Form;
    QString Key;
    uint8_t Score = 0;
};

// The merges of one block (by written form and by letter key).
class TBlockMerge {
public:
    TBlockMerge(TWordList& list, const TMergeWordRec& opts, bool changeScOnly)
        : m_list(list)
        , m_opts(opts)
        , m_changeScOnly(changeScOnly)
    {
    }

    // The key must be rebuilt whenever the form changes, because sorting and matching by form look
    // only at the key.
    TEntry Make(const QString& form, uint8_t score) const
    {
        TEntry e{form, form, score};
        if (!m_list.IsUtf8()) {
            QByteArray b;
            m_list.Encode(form, b);
            e.Key = QString::fromLatin1(b); // byte b becomes U+00bb: the same order
        }
        return e;
    }

    // Of entries with the same key the first one given survives, since the sort is stable and
    // unique keeps the first: A with 50 followed by A with 70 leaves A with 50. The check
    // beforehand spares a sort when the block is already in order.
    static void SortUnique(std::vector<TEntry>& v)
    {
        const auto less = [](const TEntry& a, const TEntry& b) {
            return a.Key < b.Key;
        };
        if (!std::is_sorted(v.begin(), v.end(), less))
            std::stable_sort(v.begin(), v.end(), less);
        v.erase(std::unique(v.begin(), v.end(), [](const TEntry& a, const TEntry& b) { return a.Key == b.Key; }),
                v.end());
    }

    // The incoming list is reordered and used up. The current list must already be sorted and
    // unique by key, which AddStringList sees to; repeats of a form inside the incoming list
    // vanish here without being counted in NumDup.
    void Merge(std::vector<TEntry>& list, std::vector<TEntry>& in, bool adding)
    {
        SortUnique(in);
        if (m_opts.AllEquiv)
            MergeInListEquiv(list, in, adding);
        else
            MergeInList(list, in, adding);
    }

private:
    // The sum is clamped, so 95 with a change of 10 gives 100.
    uint8_t Changed(int score) const { return ClampScore(score + m_opts.ChangeBy); }

    // The entry kept when a word is in both lists (matched by form).
    TEntry Kept(const TEntry& old, const TEntry& neu) const
    {
        // With an old score of 40, a new one of 70 and ChangeBy 5, ChangeNew gives 75 and its
        // absence 45. SetToNotChangeBy ignores both scores and takes SetToIfSame.
        // UseOriginalIfSame keeps 40, except that a run that changes scores only, without
        // SetToNotChangeBy, still applies ChangeBy and gives 45.
        TEntry e = old;
        if (m_opts.UseOriginalIfSame) {
            if (m_changeScOnly && !m_opts.SetToNotChangeBy)
                e.Score = Changed(e.Score);
        } else if (m_opts.SetToNotChangeBy) {
            e.Score = ClampScore(m_opts.SetToIfSame);
        } else {
            if (m_opts.ChangeNew)
                e = neu;
            e.Score = Changed(e.Score);
        }
        return e;
    }

    // Walks both sorted lists in step, taking the smaller key each time, so the result comes out
    // in file order without another sort.
    void MergeInList(std::vector<TEntry>& list, std::vector<TEntry>& in, bool adding)
    {
        // When only scores change, incoming words the list lacks are dropped and just the matches
        // have an effect.
        const bool keepNew = adding && !m_changeScOnly;
        if (list.empty()) {
            if (keepNew)
                list = std::move(in);
            return;
        }
        std::vector<TEntry> out;
        out.reserve(list.size() + (keepNew ? in.size() : 0));
        size_t i = 0, j = 0;
        while (i < list.size() || j < in.size()) {
            // Entries may already have been moved out of the list when this throws, so the block
            // cannot be used afterwards; RunRewrite discards the whole attempt.
            if ((i + j) % 4096 == 0 && m_list.WantsCancel)
                throw EAbort();
            if (j == in.size() || (i < list.size() && list[i].Key < in[j].Key)) {
                out.push_back(std::move(list[i++]));
            } else if (i == list.size() || in[j].Key < list[i].Key) {
                if (keepNew)
                    out.push_back(std::move(in[j]));
                ++j;
            } else {
                // On removal nothing is pushed for a match, and that is what deletes the word: A,
                // B, C less B leaves A and C.
                if (adding) {
                    out.push_back(Kept(list[i], in[j]));
                    ++m_list.NumDup;
                }
                ++i;
                ++j;
            }
        }
        list = std::move(out);
    }

    // Matches by letter key instead of written form. File order is not key order, so each list
    // gets a sorted table of keys with indexes into it; the merge walks the tables and the result
    // is sorted back by form at the end.
    void MergeInListEquiv(std::vector<TEntry>& list, std::vector<TEntry>& in, bool adding)
    {
        const bool keepNew = adding && !m_changeScOnly;
        struct Pair {
            QString Key;
            size_t Index;
        };
        const auto listToEquiv = [&](const std::vector<TEntry>& v) {
            std::vector<Pair> p;
            p.reserve(v.size());
            for (size_t k = 0; k < v.size(); ++k)
                p.push_back({m_list.UnPunctEquiv(v[k].Form), k});
            // Stability matters: among forms sharing a key, the one that comes first in the file
            // is the one incoming words are merged into.
            std::stable_sort(p.begin(), p.end(), [](const Pair& a, const Pair& b) { return a.Key < b.Key; });
            return p;
        };
        const std::vector<Pair> pl = listToEquiv(list), pi = listToEquiv(in);
        std::vector<TEntry> out;
        out.reserve(list.size() + (keepNew ? in.size() : 0));
        // A word met again under an equivalent form is a duplicate of the
        // entry already kept for its key, whichever list it came from.
        const auto matched = [&](TEntry e, const TEntry& neu) {
            // The score and the written form are settled separately. Here UseOriginalIfSame leaves
            // the score alone, yet the test below may still exchange the form. ChangeNew takes the
            // whole new entry, its form included.
            if (!m_opts.UseOriginalIfSame) {
                if (m_opts.SetToNotChangeBy) {
                    e.Score = ClampScore(m_opts.SetToIfSame);
                } else {
                    if (m_opts.ChangeNew)
                        e = neu;
                    e.Score = Changed(e.Score);
                }
            }
            // UseFormCaseEqual and UseFormPuncEqual narrow the exchange: with either one set, the
            // new form is taken only when CompareCase or CompareBasicPunc, respectively, holds for
            // the two forms.
            if (m_opts.UseNewForm && e.Form != neu.Form
                && !(m_opts.UseFormCaseEqual && !m_list.CompareCase(e.Form, neu.Form, 0))
                && !(m_opts.UseFormPuncEqual && !m_list.CompareBasicPunc(e.Form, neu.Form, 0))) {
                // Goes through Make so that the key follows the new form; the score already
                // decided above is carried over.
                e = Make(neu.Form, e.Score);
            }
            ++m_list.NumDup;
            return e;
        };
        size_t i = 0, j = 0;
        while (i < pl.size() || j < pi.size()) {
            if ((i + j) % 4096 == 0 && m_list.WantsCancel)
                throw EAbort();
            if (j == pi.size() || (i < pl.size() && pl[i].Key < pi[j].Key)) {
                out.push_back(std::move(list[pl[i++].Index]));
            } else if (i == pl.size() || pi[j].Key < pl[i].Key) {
                // A removal word also ends up here once all list words of its key are gone,
                // because the removing branch below moves only the list side forward.
                if (!keepNew) {
                    ++j;
                    continue;
                }
                // Equivalent new words become one entry.
                TEntry e = std::move(in[pi[j].Index]);
                const QString& key = pi[j].Key;
                // Each further incoming word of this key is folded into the entry and counted as a
                // duplicate, so three new words sharing a key add one word and two duplicates.
                for (++j; j < pi.size() && pi[j].Key == key; ++j)
                    e = matched(std::move(e), in[pi[j].Index]);
                out.push_back(std::move(e));
            } else if (!adding) {
                // Every form equivalent to a removed word goes.
                ++i;
            } else {
                // Every new word of the key meets the one entry kept for it;
                // other forms the list already held stay as they were.
                const QString& key = pl[i].Key;
                TEntry e = list[pl[i].Index];
                // Uses up all incoming words of the key at once. The next list entry with the same
                // key then finds no partner and is copied unchanged by the first branch.
                for (; j < pi.size() && pi[j].Key == key; ++j)
                    e = matched(std::move(e), in[pi[j].Index]);
                out.push_back(std::move(e));
                ++i;
            }
        }
        // Back into the order of the file; a new form may meet an old one.
        SortUnique(out);
        list = std::move(out);
    }

    TWordList& m_list;
    const TMergeWordRec& m_opts;
    bool m_changeScOnly;
};

} // namespace

void SetListWaitFactory(TListWaitFactory factory)
{
    std::lock_guard<std::mutex> lk(g_settingsMutex);
    g_waitFactory = std::move(factory);
}

const TListWaitFactory& ListWaitFactory()
{
    return g_waitFactory;
}

void SetListBackupFolder(const QString& folder)
{
    std::lock_guard<std::mutex> lk(g_settingsMutex);
    g_backupFolder = folder;
}

QString ListBackupFolder()
{
    std::lock_guard<std::mutex> lk(g_settingsMutex);
    return g_backupFolder;
}

void SetListBackupsChanged(std::function<void()> notify)
{
    std::lock_guard<std::mutex> lk(g_settingsMutex);
    g_backupsChanged = std::move(notify);
}

// The callback is handed to Queue instead of being run inside the list change that made the
// backup.
void NotifyListBackupMade()
{
    std::function<void()> notify;
    {
        std::lock_guard<std::mutex> lk(g_settingsMutex);
        notify = g_backupsChanged;
    }
    if (notify)
        Queue(notify);
}

void SetRewriteFaultHook(std::function<void(TRewriteStage, int)> hook)
{
    std::lock_guard<std::mutex> lk(g_settingsMutex);
    g_faultHook = std::move(hook);
}

// Returns an empty string when a copy was kept, in the backup folder or else in the trash, and
// otherwise a message for the user. The list file itself is only copied, never moved.
QString KeepReplacedList(const QString& listFile)
{
    const QString folder = ListBackupFolder();
    if (!folder.isEmpty()) {
        // Both a false result and a standard exception lead on to the trash copy, so a failing
        // backup folder does not end the attempt.
        try {
            // Never over a backup: a version a backup holds already stays
            // there, and the one replaced gets a name of its own.
            if (KeepListBackup(folder, listFile)) {
                NotifyListBackupMade();
                return {};
            }
        } catch (const std::exception&) {
        }
    }
    // The copy goes to the trash under the list's own name, from a folder
    // of the program's own.
    const QString work = NewOwnTempName(QFileInfo(listFile).absolutePath());
    const QString trash = work + u'/' + QFileInfo(listFile).fileName();
    // The steps stop at the first failure. The working folder is removed afterwards in either
    // case, so a copy that could not be moved to the trash does not stay beside the list.
    const bool trashed = QDir().mkdir(work) && CopyFileChecked(listFile, trash) && QFile::moveToTrash(trash);
    RemoveProgramFile(work, TRemoveWhy::OwnTemporary);
    if (!trashed)
        return QStringLiteral("No se pudo guardar una copia de %1.").arg(QDir::toNativeSeparators(listFile));
    return {};
}

// ---------------------------------------------------------------- wait window

void TWordList::ShowWaitDi(const QString& name)
{
    // WaitDi stays null when no factory is set, which is why every use of it is guarded by a test.
    WaitDi.reset();
    if (g_waitFactory)
        WaitDi = g_waitFactory(*this, HiddenWait);
    // HiddenWait applies to one window only; a caller has to set it again before each ShowWaitDi
    // that should be hidden.
    HiddenWait = false;
    if (WaitDi)
        WaitDi->SetList(name);
}

void TWordList::FinishWait(bool closeOnFinish)
{
    if (!WaitDi)
        return;
    WaitDi->Finish(closeOnFinish);
    WaitDi.reset();
}

void TWordList::CheckCancel() const
{
    // The flag is left set here. ChangeList and RemoveFromList clear it before they begin,
    // otherwise an earlier cancel would end the next change at once.
    if (WantsCancel)
        throw EAbort();
}

// ---------------------------------------------------------------- rewrite

QString ListLockFileName(const QString& listFile)
{
    return listFile + QStringLiteral(".lock");
}

TWordList::WriteHold::WriteHold(TWordList& l)
    : m_l(l)
{
    // Only the outermost hold takes the file lock. The plain counter relies on the list's own lock
    // being held already.
    if (m_l.m_writeHolds++ > 0)
        return;
    try {
        // The callback returns false once WantsCancel is set, which tells the waiting lock to give
        // up. Pumping the window while another holder is named lets the user press cancel during
        // the wait.
        m_l.m_writeLock = TakeWriteLock(ListLockFileName(m_l.FileName), [&](const QString& holder) {
            if (m_l.WaitDi) {
                m_l.WaitDi->ShowWaitingFor(holder);
                if (!holder.isEmpty())
                    m_l.WaitDi->Pump();
            }
            return !m_l.WantsCancel;
        });
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the count has to
        // be put back here; otherwise the next WriteHold would believe the file lock was held.
        --m_l.m_writeHolds;
        throw;
    }
}

TWordList::WriteHold::~WriteHold()
{
    if (--m_l.m_writeHolds == 0)
        m_l.m_writeLock.reset();
}

// The callback must write the blocks through m_rw, which exists only while it runs. On return the
// new file is in place and its index loaded; any exception is passed on after the temporary file
// is dropped and the list re-read.
void TWordList::RunRewrite(const std::function<void()>& blocks)
{
    if (!Status)
        throw SimpleMessageException(QStringLiteral("La lista de palabras no es válida:\n%1").arg(FileName));
    // The lock is held from the first block read until the new file is in
    // place and its index read, so no reader ever pairs one file with the
    // other's index.
    Hold hold(*this);
    // Declared after the list's lock and therefore destroyed before it, so the counter in
    // WriteHold changes only while this thread holds the list.
    WriteHold writing(*this);
    bool opened = false;
    try {
        OpenForRead(true);
        opened = true;
        // Kept now because ReadFile replaces NumWords later; the backup step needs to know whether
        // the old file held any words.
        const uint32_t oldCount = NumWords;
        m_rw = std::make_unique<TRewrite>(FileName);
        // Never a fixed temporary name: the save file makes a unique one of
        // its own beside the list, so two programs changing one list cannot
        // share it.
        if (!m_rw->Out.open(QIODevice::WriteOnly))
            FailWrite(FileName, SpanishReason(m_rw->Out.errorString()));
        // Zeros reserve room for the header. The index position it must contain is known only
        // after the last block, so the real header is written over them at the end.
        m_rw->Out.write(QByteArray(lst::HeaderSize, '\0'));
        TLstInfo& info = m_rw->Info;
        const bool utf8 = IsUtf8();
        info.Id = utf8 ? lst::IdUtf8 : lst::IdSingle;
        info.InfoText = utf8 ? ListInfo.toUtf8() : StringToCharset(ListInfo, FontID);
        info.Fixed = true;
        blocks();
        CheckCancel();
        // A change of character set is made by the blocks themselves.
        const bool utf8Out = IsUtf8();
        // The index starts right behind the last block, at the position the blocks have advanced
        // to.
        info.DataPos = m_rw->Pos;
        if (utf8Out)
            info.WideMap = WideEquivLetMap;
        else
            info.Map8 = QByteArray(reinterpret_cast<const char*>(EquivLetMap.data()), 256);
        m_rw->Out.write(EncodeInfo(info));
        // The index bytes are already encoded, so this copy of the 65,536-entry map can be
        // released.
        info.WideMap.clear();
        m_rw->Out.seek(0);
        m_rw->Out.write(EncodeHeader(info.Id, utf8Out ? int32_t(Locale) : FontID, info.DataPos));
        Fault(TRewriteStage::Write, 0);
        if (m_rw->Out.error() != QFileDevice::NoError)
            FailWrite(FileName, SpanishReason(m_rw->Out.errorString()));
        CloseForRead(false);
        // Records that the open above has been undone; without it, a failure in the backup or the
        // commit would make the handler close once too often.
        opened = false;
        // The copy comes first: whatever happens to it, the list is only
        // ever replaced by a complete new file.
        BackupBeforeReplace(oldCount);
        Fault(TRewriteStage::Rename, 0);
        // Until this succeeds the list file is untouched, so every exception before it leaves the
        // old words on disk.
        if (!m_rw->Out.commit())
            FailWrite(FileName, SpanishReason(m_rw->Out.errorString()));
        m_rw.reset();
        ReadFile();
        ReopenAfterReplace();
    } catch (...) {
        m_rw.reset(); // discards the temporary file
        if (opened)
            CloseForRead(false);
        WaitDi.reset();
        // The blocks may already have changed the character set or letter maps in memory, so the
        // members are loaded again from the file. A second failure is swallowed to let the first
        // exception, the real cause, reach the caller.
        try {
            ReadFile();
            ReopenAfterReplace();
        } catch (...) {
        }
        throw;
    }
}

void TWordList::BackupBeforeReplace(uint32_t oldCount)
{
    HasChangedScore = false;
    // A list that held no words is replaced without a backup.
    if (oldCount != 0)
        KeepBackupOrRefuse();
}

void TWordList::KeepBackupOrRefuse()
{
    const QString folder = ListBackupFolder();
    // With backups turned off or no folder set, the change goes on without a copy and without a
    // message.
    if (BackupsOff || folder.isEmpty())
        return;
    QString why;
    try {
        if (KeepListBackup(folder, FileName, &why)) {
            NotifyListBackupMade();
            return;
        }
    } catch (const EAbort&) {
        // The backup folder is the list's own folder: copies there would be
        // lists themselves, so that folder keeps none.
        return;
    }
    // The old version would be gone with no copy: the change is refused and
    // the list stays as it was.
    throw SimpleMessageException(
        QStringLiteral("No se pudo guardar una copia de respaldo de %1 en %2: %3\nLa lista no se cambió.")
            .arg(QDir::toNativeSeparators(FileName), QDir::toNativeSeparators(folder),
                 why.isEmpty() ? QStringLiteral("error desconocido") : why));
}

void TWordList::CopyBlock(int len)
{
    if (!HasLen(len))
        return;
    // The byte copy below needs a block known to be in order whose runs the old index describes.
    // An unsorted list, or a length whose runs had to be scanned, fails that and is decoded and
    // encoded anew.
    if (!isFixedSorting || Unformatted || m_scanned[size_t(len)]) {
        // Words not known to be in order: written again, sorted and unique.
        TMergeWordRec none;
        AddStringList(nullptr, nullptr, len, none, false, false);
        return;
    }
    const TStartEnd range = LenRange(len);
    const QByteArray bytes = ReadFrom(range);
    TLstInfo& info = m_rw->Info;
    // Signed, since a block can move either way. If it began at 5000 and now begins at 4200, the
    // difference is -800 and a run at 5100 is entered at 4300.
    const int64_t delta = int64_t(m_rw->Pos) - int64_t(range.Pos1);
    uint32_t count = 0;
    // Walks the records only to count them; the bytes themselves are written unchanged.
    DecodeRecords(reinterpret_cast<const uint8_t*>(bytes.constData()), uint32_t(bytes.size()), range.Pos1, len, {},
                  [&](const uint8_t*, int, uint8_t, uint32_t) {
                      ++count;
                      return true;
                  });
    if (IsUtf8()) {
        info.Runs[size_t(len)] = m_info.Runs[size_t(len)];
        for (TLetStartDetail& r : info.Runs[size_t(len)])
            r.Offset = uint32_t(int64_t(r.Offset) + delta);
    } else {
        info.Table[size_t(len)] = m_info.Table[size_t(len)];
        for (uint32_t& o : info.Table[size_t(len)])
            o = uint32_t(int64_t(o) + delta);
    }
    if (m_rw->Out.write(bytes) != bytes.size())
        FailWrite(FileName, SpanishReason(m_rw->Out.errorString()));
    // Pos must advance by exactly the bytes written, because the offsets of every later block and
    // of the index are taken from it.
    m_rw->Pos += uint32_t(bytes.size());
    info.BlockEnd[size_t(len)] = m_rw->Pos;
    info.Present[size_t(len)] = true;
    info.NumWords += count;
    Fault(TRewriteStage::Block, len);
}

// Appends to the given vector without clearing it, so a caller that reuses one empties it first. A
// length with no bytes adds nothing.
void TWordList::ReadBlock(int len, std::vector<TScoredWord>& out)
{
    const TStartEnd range = LenRange(len);
    const QByteArray data = ReadFrom(range);
    if (data.isEmpty())
        return;
    // An estimate that saves reallocations, not a limit: 7000 bytes of five-letter words reserve
    // room for 1001 entries.
    out.reserve(out.size() + data.size() / size_t(len + 2) + 1);
    const bool ok = DecodeRecords(reinterpret_cast<const uint8_t*>(data.constData()), uint32_t(data.size()), range.Pos1,
                                  len, {}, [&](const uint8_t* form, int n, uint8_t score, uint32_t) {
                                      out.push_back({Decode(form, n), score});
                                      return true;
                                  });
    if (!ok)
        throw SimpleMessageException(
            QStringLiteral("La lista de palabras está incompleta o dañada.\n%1").arg(FileName));
}

// Removals are merged before additions, so a word given in both ends up in the list with the added
// score. Null and empty lists mean the same. With delCurrent and nothing to add, the length
// disappears from the new file.
int TWordList::AddStringList(const std::vector<TScoredWord>* add, const std::vector<TScoredWord>* rem, int len,
                             const TMergeWordRec& opts, bool changeScOnly, bool delCurrent)
{
    if (!m_rw)
        throw SimpleMessageException(QStringLiteral("La lista de palabras no se está reescribiendo."));
    if (add && add->empty())
        add = nullptr;
    if (rem && rem->empty())
        rem = nullptr;
    const bool had = HasLen(len) && !LenRange(len).Empty();
    if (!had && !add)
        return 0;
    TBlockMerge merge(*this, opts, changeScOnly);
    std::vector<TEntry> list;
    if (!delCurrent && had) {
        std::vector<TScoredWord> current;
        ReadBlock(len, current);
        list.reserve(std::max<size_t>(current.size(), 1024));
        for (TScoredWord& w : current)
            list.push_back(merge.Make(w.Form, ClampScore(w.Score)));
        // Merging by form expects a sorted, unique list, which a file not marked as ordered cannot
        // promise.
        if (!isFixedSorting || Unformatted || m_scanned[size_t(len)])
            TBlockMerge::SortUnique(list);
    }
    const auto entries = [&](const std::vector<TScoredWord>& v) {
        std::vector<TEntry> e;
        e.reserve(v.size());
        for (const TScoredWord& w : v)
            e.push_back(merge.Make(w.Form, ClampScore(w.Score)));
        return e;
    };
    // Taken after duplicates are dropped, and 0 with delCurrent, so words discarded in either way
    // do not count as removed.
    const int before = int(list.size());
    if (rem) {
        std::vector<TEntry> r = entries(*rem);
        merge.Merge(list, r, false);
    }
    const int removed = before - int(list.size());
    if (add) {
        std::vector<TEntry> a = entries(*add);
        merge.Merge(list, a, true);
    }
    // From 100 words with 3 removed, a final size of 105 gives 105 + 3 - 100 = 8 added.
    const int added = int(list.size()) + removed - before;
    CheckCancel();
    // These run on over all lengths of one change; the caller sets them to zero before the
    // rewrite.
    NumRemoved += removed;
    NumAdded += added;
    if (WaitDi) {
        WaitDi->SetCount(IListWait::Removed, NumRemoved);
        WaitDi->SetCount(IListWait::Added, NumAdded);
        WaitDi->SetCount(IListWait::Duplicates, NumDup);
    }
    if (list.empty()) {
        // The length leaves the index and the presence bytes.
        Fault(TRewriteStage::Block, len);
        return 0;
    }
    std::vector<TLstWord> recs;
    recs.reserve(list.size());
    const bool utf8 = IsUtf8();
    for (size_t k = 0; k < list.size(); ++k) {
        TLstWord r;
        if (!Encode(list[k].Form, r.Form))
            continue;
        // The value words are grouped into runs by: the first UTF-16 code unit, or the first byte
        // in a single-byte list. The cast through uint8_t stops a signed char from extending, so
        // byte 0xE9 gives 0x00E9 and not 0xFFE9.
        r.First = utf8 ? list[k].Form[0].unicode() : char16_t(uint8_t(r.Form[0]));
        r.Score = list[k].Score;
        recs.push_back(std::move(r));
        if (k % 4096 == 4095) {
            if (WaitDi)
                WaitDi->Pump();
            CheckCancel();
        }
    }
    list.clear();
    TLstInfo& info = m_rw->Info;
    // Receives the position before it is advanced, since the run offsets it fills in depend on
    // where the block starts.
    const QByteArray block = EncodeBlock(recs, len, m_rw->Pos, utf8, utf8 ? nullptr : &info.Table[size_t(len)],
                                         utf8 ? &info.Runs[size_t(len)] : nullptr);
    // Positions are stored in 32 bits, so the end of the blocks must stay at least 1 MiB below
    // that limit; the index still follows them. A UTF-8 length may have at most 65,535 runs.
    // Checking before the write keeps the narrowing below from wrapping.
    if (qint64(m_rw->Pos) + block.size() > qint64(UINT32_MAX) - (1 << 20)
        || (utf8 && info.Runs[size_t(len)].size() > 0xFFFF))
        throw SimpleMessageException(QStringLiteral("La lista de palabras es demasiado grande."));
    if (m_rw->Out.write(block) != block.size())
        FailWrite(FileName, SpanishReason(m_rw->Out.errorString()));
    m_rw->Pos += uint32_t(block.size());
    info.BlockEnd[size_t(len)] = m_rw->Pos;
    info.Present[size_t(len)] = true;
    info.NumWords += uint32_t(recs.size());
    Fault(TRewriteStage::Block, len);
    return int(recs.size());
}

bool TWordList::Holdable(const QString& form, int& len) const
{
    // The length is stored even when the result is false, so callers may use it only after a true
    // result.
    len = LetterLength(form);
    if (len < 1 || len > lst::MaxLen)
        return false;
    QByteArray b;
    return Encode(form, b);
}

void TWordList::Bucket(const TScoredWordStringList* src, std::array<std::vector<TScoredWord>, 51>& out, bool copy) const
{
    if (!src)
        return;
    for (int k = 0; k < src->Count(); ++k) {
        const QString& s = src->Get(k);
        // The last character is the score, so anything shorter than two characters has no written
        // form.
        if (s.size() < 2)
            continue;
        // A copy owns its characters: the source may belong to another thread.
        QString form = copy ? QString(s.constData(), s.size() - 1) : s.left(s.size() - 1);
        int len = 0;
        if (!Holdable(form, len))
            continue;
        // The code of the last character is the score: casa followed by the character with code 50
        // becomes the form casa with score 50.
        out[size_t(len)].push_back({std::move(form), ClampScore(s.back().unicode())});
    }
}

void TWordList::GatherWords(const TWordListList& lists, const TListReadFilter* filters,
                            std::array<std::vector<TScoredWord>, 51>& out)
{
    for (TWordList* src : lists) {
        // The list itself is passed over, so naming it among its own sources has no effect.
        if (!src || src == this || !src->Status)
            continue;
        // Lengths differ between lists whose letter maps differ.
        const bool regroup = !src->MapAgrees(*this);
        std::vector<TScoredWord> block;
        src->OpenForRead(true);
        try {
            for (int len = 1; len <= lst::MaxLen; ++len) {
                if (filters && !filters->LensWanted[size_t(len)])
                    continue;
                block.clear();
                src->ReadBlock(len, block);
                for (TScoredWord& w : block) {
                    if (filters
                        && (!filters->ScoresWanted[size_t(w.Score)]
                            || !src->PassesFormatFilter(w.Form + QChar(char16_t(w.Score)), *filters)))
                        continue;
                    int l = len;
                    // When the letter maps agree and this list is UTF-8, the source length is used
                    // as it is. Otherwise Holdable recomputes the length under this list's map,
                    // and also drops words a single-byte character set cannot encode.
                    if ((regroup || !IsUtf8()) && !Holdable(w.Form, l))
                        continue;
                    out[size_t(l)].push_back(std::move(w));
                }
                CheckCancel();
            }
        } catch (...) {
            src->CloseForRead(false);
            throw;
        }
        src->CloseForRead(false);
    }
}

void TWordList::ChangeList(const TScoredWordStringList* addList, const TScoredWordStringList* remList, bool finishClose,
                           bool equiv, bool showWait, bool threadSafeCopy)
{
    TMergeWordRec opts;
    // A word that is already present takes the added entry's score instead of keeping its own.
    opts.ChangeNew = true;
    opts.AllEquiv = equiv;
    if (showWait)
        QueryModify();
    std::array<std::vector<TScoredWord>, 51> adds, rems;
    Bucket(remList, rems, threadSafeCopy);
    Bucket(addList, adds, threadSafeCopy);
    NumAdded = 0;
    NumDup = 0;
    NumRemoved = 0;
    WantsCancel = false;
    if (showWait) {
        // The window is hidden only for a list of fewer than 25,000 words, and only when it is to
        // close by itself at the end.
        HiddenWait = finishClose && NumWords < 25000;
        ShowWaitDi(QString());
        if (WaitDi) {
            WaitDi->ChangeLabel(QStringLiteral("Actualizando lista..."));
            WaitDi->Pump();
        }
    }
    RunRewrite([&] {
        for (int len = 1; len <= lst::MaxLen; ++len) {
            if (WaitDi)
                WaitDi->SetLength(QString::number(len));
            if (adds[size_t(len)].empty() && rems[size_t(len)].empty())
                CopyBlock(len);
            else
                AddStringList(&adds[size_t(len)], &rems[size_t(len)], len, opts, false, false);
        }
    });
    // Reached on success only; on failure RunRewrite has already discarded the window.
    if (WaitDi) {
        WaitDi->SetList(QString());
        FinishWait(finishClose);
    }
}

void TWordList::RemoveFromList(const TWordListList& lists, bool equiv, bool closeWait, bool showWait)
{
    QueryModify();
    NumAdded = 0;
    NumDup = 0;
    NumRemoved = 0;
    WantsCancel = false;
    TMergeWordRec opts;
    opts.AllEquiv = equiv;
    if (showWait) {
        ShowWaitDi(lists.empty() ? QString() : lists.front()->Name());
        if (WaitDi) {
            WaitDi->ChangeLabel(QStringLiteral("Eliminar desde:"));
            WaitDi->Grey(IListWait::Added);
            WaitDi->Grey(IListWait::Duplicates);
        }
    }
    std::array<std::vector<TScoredWord>, 51> rems;
    try {
        // All sources are read and closed before the rewrite takes this list's lock, so this
        // method does not hold a source and the target together.
        GatherWords(lists, nullptr, rems);
        RunRewrite([&] {
            for (int len = 1; len <= lst::MaxLen; ++len) {
                if (WaitDi) {
                    WaitDi->SetLength(QString::number(len));
                    WaitDi->Pump();
                }
                if (rems[size_t(len)].empty())
                    CopyBlock(len);
                else
                    AddStringList(nullptr, &rems[size_t(len)], len, opts, false, false);
            }
        });
    } catch (...) {
        // Needed for a failure while gathering, which happens outside RunRewrite; after a failed
        // rewrite the pointer is already null and this does nothing.
        WaitDi.reset();
        throw;
    }
    if (closeWait)
        WaitDi.reset();
    else
        FinishWait(false);
}

} // namespace qlx
