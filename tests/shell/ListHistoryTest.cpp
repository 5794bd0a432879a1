// A list's history over whatever happens to it: changes, merges, drops,
// reverts, restores and scores changed in place, at times seconds to days
// apart, some while the backup folder takes no file, with the backup folder
// trimmed as the program does it: 20 seconds after the last backup, so that
// steps closer than that meet no trim between them. The limits are those
// the settings page shows, confirmed or never confirmed, across the page's
// whole range, and both bind: gaps as long as the age limit let versions
// and older backups of another list grow past it, and those backups fill
// the folder to about its size limit; or a size limit small enough that the
// list's own versions pass it. Every trim deletes only what the limits the
// page shows call for, and stops at them. No version the list ever had is
// lost while it is younger than the age limit and no trim had to make room
// (and where one did, the version before the last change is kept): it is
// the list itself, one of its backups or, where no backup could be written,
// the copy the trash took, byte for byte.

#include "tests/wordlists/ListHelpers.h"
#include "Property.h"
#include "UserFolders.h"

#include "FreshHives.h"
#include "base/OSProcs.h"
#include "base/PreferenceRanges.h"
#include "platform/Registry.h"
#include "settings/MainSettings.h"
#include "shell/Backup.h"
#include "wordlists/ListBackups.h"
#include "wordlists/ListManager.h"
#include "wordlists/WordListChange.h"

#include <QDirIterator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <optional>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// The file's bytes, or a mark that no file has.
QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("\x01<none>");
}

// Time passes: every file of the folders becomes `seconds` older.
void Age(const QStringList& folders, qint64 seconds)
{
    for (const QString& folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden);
        while (it.hasNext()) {
            const QByteArray name = QFile::encodeName(it.next());
            struct stat st { };
            if (::stat(name.constData(), &st) != 0)
                continue;
            timespec times[2] = {st.st_atim, st.st_mtim};
            times[0].tv_sec -= seconds;
            times[1].tv_sec -= seconds;
            ::utimensat(AT_FDCWD, name.constData(), times, 0);
        }
    }
}

QString WordOf(int n)
{
    QString w = QStringLiteral("pal");
    for (int i = 0; i < 3; ++i, n /= 26)
        w += QChar(u'a' + char16_t(n % 26));
    return w;
}

TScoredWordStringList OneWord(const QString& word, int score)
{
    TScoredWordStringList l;
    l.AddWord(word + QChar(char16_t(score)));
    l.Sort();
    return l;
}

enum TStepKind { Add, Remove, Merge, Drop, Revert, Restore, ScoreInPlace, kStepKinds };

struct TStep {
    int Kind;
    qint64 GapSeconds;
    int Pick;
    bool Blocked = false; // the backup folder takes no file during the step
};

void showValue(const TStep& s, std::ostream& os)
{
    static const char* const kinds[] = {"change +", "change -", "merge", "drop", "revert", "restore", "score"};
    os << kinds[s.Kind] << " after " << s.GapSeconds << " s (" << s.Pick << ")"
       << (s.Blocked ? ", backup folder blocked" : "");
}

// The delay of the program's trim after the last backup.
constexpr qint64 kTrimDelaySeconds = 20;

// The files of the trash, by name.
QStringList TrashFiles()
{
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files";
    QStringList out;
    for (const QString& f : QDir(trash).entryList(QDir::Files | QDir::Hidden))
        out << trash + u'/' + f;
    return out;
}

// One list's life in a folder of its own.
class TListLife {
public:
    TListLife()
    {
        Root = Dir.path();
        F = UserFoldersBelow(Root);
        QDir().mkpath(Root + "/src");
        QDir().mkpath(F.ListBackupDir);
        Path = F.ListDir + "/mia.lst";
        SetListBackupFolder(F.ListBackupDir + u'/');
        // The trash lives in the user's data folder, which a user has.
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
        m_trashBefore = TrashFiles();
        List = MakeList(Path, kCharsetUTF8, {{"casa", 50}, {"perro", 40}});
        Seen();
    }
    ~TListLife() { SetListBackupFolder(QString()); }

    // A list file of other words, outside the user's folders.
    QString Source(int pick, const QString& ext = QStringLiteral(".lst"))
    {
        const QString path = Root + QStringLiteral("/src/s%1").arg(++m_sources) + ext;
        MakeList(path, kCharsetUTF8, {{"casa", 50}, {WordOf(pick), 1 + pick % 99}, {WordOf(pick + 7), 30}});
        return path;
    }

    // One step, after its gap: the trim the last step's backup started runs
    // when its 20 seconds pass within the gap.
    void Run(const TStep& s, const TListBackupLimits& limits)
    {
        if (m_trimDue && s.GapSeconds >= kTrimDelaySeconds) {
            Pass(kTrimDelaySeconds);
            Trim(limits);
            Pass(s.GapSeconds - kTrimDelaySeconds);
        } else {
            Pass(s.GapSeconds);
        }
        Seen(); // in use until now
        const QByteArray before = Bytes(Path);
        if (s.Blocked) {
            QFile block(Root + "/afile");
            if (block.open(QIODevice::WriteOnly))
                block.write("no folder");
            SetListBackupFolder(Root + "/afile/Backups/");
        }
        try {
            Apply(s);
        } catch (const SimpleMessageException&) {
            // Refused for want of a backup: the list must be as it was.
            if (!s.Blocked)
                throw;
            ++Refused;
            if (Bytes(Path) != before)
                ChangedWithoutBackup = true;
        }
        SetListBackupFolder(F.ListBackupDir + u'/');
        if (!List)
            Reopen();
        const bool changed = Bytes(Path) != before;
        if (changed) {
            // Scores changed in place one after another are one change: the
            // version before the first is kept, not each one between.
            if (s.Kind == ScoreInPlace && m_inPlace)
                m_versions.erase(before);
            else
                m_previous = before;
        }
        if (s.Kind != ScoreInPlace)
            m_inPlace = false;
        else if (changed)
            m_inPlace = true;
        Seen();
        m_trimDue = true;
    }

    // Backups of another list that fill the folder: sparse files of the
    // sizes given, each as old as given (seconds).
    void Pad(const std::vector<std::pair<qint64, qint64>>& sizesAndAges)
    {
        int n = 0;
        for (const auto& [size, age] : sizesAndAges) {
            const QString path = F.ListBackupDir + QStringLiteral("/%1.2020-01-01-%2.lst").arg(kPadList).arg(++n);
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
                throw std::runtime_error("no pad");
            f.close();
            const QByteArray name = QFile::encodeName(path);
            struct stat st { };
            ::stat(name.constData(), &st);
            timespec times[2] = {st.st_atim, st.st_mtim};
            times[0].tv_sec -= age;
            times[1].tv_sec -= age;
            ::utimensat(AT_FDCWD, name.constData(), times, 0);
        }
    }

    // The end of the run: the last trim comes.
    void Finish(const TListBackupLimits& limits)
    {
        if (!m_trimDue)
            return;
        Pass(kTrimDelaySeconds);
        Trim(limits);
    }

    // The version the list had before its last change, if any.
    const QByteArray& Previous() const { return m_previous; }

    // How long ago the bytes were last the list.
    qint64 LastSeenAgo(const QByteArray& bytes) const
    {
        const auto it = m_versions.find(bytes);
        return it == m_versions.end() ? 0 : Now - it->second;
    }

    // Whether the bytes are the list, a backup or a copy in the trash.
    bool Recoverable(const QByteArray& bytes) const { return Kept().contains(bytes); }

    qint64 MostAfterTrim = 0; // the backup folder's largest size after a trim
    bool SizeBound = false; // a trim found more than the size limit
    bool AgeLimitIgnored = false; // a trim kept a backup the age limit takes
    bool TrimmedPastTheLimits = false; // a trim took what no limit called for
    static constexpr const char* kPadList = "otra";
    int Refused = 0; // steps refused for want of a backup
    bool ChangedWithoutBackup = false;

    // The versions younger than the age limit that are neither the list nor
    // a backup (their sizes and ages, for the failure's text).
    std::vector<std::pair<qsizetype, qint64>> Lost(double maxAgeMonths) const
    {
        const std::set<QByteArray> kept = Kept();
        // An hour's margin for the time the run itself takes.
        const double limitSeconds = maxAgeMonths * kBackupMonthDays * 86400.0 - 3600.0;
        std::vector<std::pair<qsizetype, qint64>> lost;
        for (const auto& [bytes, lastUsed] : m_versions)
            if (double(Now - lastUsed) < limitSeconds && !kept.contains(bytes))
                lost.push_back({bytes.size(), Now - lastUsed});
        return lost;
    }

    QTemporaryDir Dir;
    QString Root, Path;
    TBackupFolders F;
    std::unique_ptr<TWordList> List;
    qint64 Now = 0; // seconds since the list was made

private:
    void Apply(const TStep& s)
    {
        switch (s.Kind) {
        case Add: {
            const TScoredWordStringList add = OneWord(WordOf(s.Pick), 1 + s.Pick % 99);
            List->ChangeList(&add, nullptr, true, false, false, false);
            break;
        }
        case Remove: {
            const TScoredWordStringList rem = OneWord(s.Pick % 2 ? QStringLiteral("perro") : WordOf(s.Pick), 50);
            List->ChangeList(nullptr, &rem, true, false, false, false);
            break;
        }
        case Merge: {
            TWordList other(Source(s.Pick));
            TMergeWordRec opts;
            List->MergeWordList(other, &opts, false, nullptr, false, true);
            break;
        }
        case Drop:
            PlaceDroppedList(Source(s.Pick), Path, List.get());
            Reopen();
            break;
        case Revert: {
            const std::vector<TListBackupVersion> versions = ListBackupVersions(F.ListBackupDir, "mia");
            if (versions.empty())
                break;
            PlaceDroppedList(versions[size_t(s.Pick) % versions.size()].Path, Path, List.get());
            Reopen();
            break;
        }
        case Restore: {
            const QString zip = Root + QStringLiteral("/src/r%1.zip").arg(++m_sources);
            if (WriteBackupArchive(zip, {{kBackupListFolder + "/mia.lst", Source(s.Pick)}}, {})
                != TArchiveOutcome::Done)
                throw std::runtime_error("no archive");
            List.reset();
            TRestoreSet set(F);
            set.StageZip(zip, {}, {});
            set.Commit();
            Reopen();
            break;
        }
        case ScoreInPlace:
            // The same size: such versions pile up as backups of one size.
            List->ChangeWordScore(s.Pick % 2 ? QStringLiteral("perro") : QStringLiteral("casa"), s.Pick % 101);
            break;
        }
    }

    void Pass(qint64 seconds)
    {
        Age({F.ListDir, F.ListBackupDir, Root + "/src"}, seconds);
        Now += seconds;
    }

    struct TBackupFile {
        qint64 Size;
        double AgeSeconds;
        QString List;
    };
    std::map<QString, TBackupFile> Backups() const
    {
        std::map<QString, TBackupFile> out;
        const QDateTime now = QDateTime::currentDateTime();
        for (const QString& f : ListBackupFiles(F.ListBackupDir)) {
            const QFileInfo fi(F.ListBackupDir + u'/' + f);
            out[f] = {fi.size(), double(fi.lastModified().msecsTo(now)) / 1000.0, BackupListName(f).toLower()};
        }
        return out;
    }

    void Trim(const TListBackupLimits& limits)
    {
        const std::map<QString, TBackupFile> before = Backups();
        TPruneListBackups trim;
        trim.Folder = F.ListBackupDir + u'/';
        trim.Limits = limits;
        trim.RefusedFolders = {F.ListDir, F.ThemeListDir};
        const std::atomic<bool> cancel{false};
        PruneListBackups(trim, cancel);
        const std::map<QString, TBackupFile> after = Backups();
        qint64 total = 0;
        for (const auto& [name, f] : after)
            total += f.Size;
        MostAfterTrim = std::max(MostAfterTrim, total);
        m_trimDue = false;

        // What the trim took, against the limits the page shows: past the
        // age limit a backup goes unless it is its list's only one (a few
        // seconds either side of the limit may go either way); for size,
        // only while the folder holds more than the limit, and no more
        // than takes it below.
        const double ageLimit = limits.MaxAgeMonths * kBackupMonthDays * 86400.0;
        const qint64 sizeLimit = std::llround(limits.MaxSizeGB * double(qint64(1) << 30));
        std::map<QString, int> perList;
        for (const auto& [name, f] : before)
            ++perList[f.List];
        qint64 kept = 0;
        qint64 largestForSize = 0;
        for (const auto& [name, f] : before) {
            const bool old = f.AgeSeconds > ageLimit + 5 && perList[f.List] > 1;
            const bool young = f.AgeSeconds < ageLimit - 5 || perList[f.List] == 1;
            const bool gone = !after.contains(name);
            if (old && !gone)
                AgeLimitIgnored = true;
            if (!old)
                kept += f.Size;
            if (gone && young && f.Size < sizeLimit)
                largestForSize = std::max(largestForSize, f.Size);
        }
        if (kept > sizeLimit)
            SizeBound = true;
        if (largestForSize > 0 && (kept <= sizeLimit || total + largestForSize < sizeLimit))
            TrimmedPastTheLimits = true;
    }

    std::set<QByteArray> Kept() const
    {
        std::set<QByteArray> kept{Bytes(Path)};
        QDirIterator it(F.ListBackupDir, QDir::Files | QDir::Hidden);
        while (it.hasNext()) {
            const QString f = it.next();
            if (!it.fileName().startsWith(QLatin1String(kPadList) + u'.'))
                kept.insert(Bytes(f));
        }
        for (const QString& f : TrashFiles())
            if (!m_trashBefore.contains(f))
                kept.insert(Bytes(f));
        return kept;
    }

    void Reopen()
    {
        List.reset();
        List = std::make_unique<TWordList>(Path);
    }
    void Seen() { m_versions[Bytes(Path)] = Now; }

    std::map<QByteArray, qint64> m_versions; // every version, with the last time it was the list
    QByteArray m_previous;
    QStringList m_trashBefore;
    bool m_trimDue = false;
    bool m_inPlace = false; // the last change was a score changed in place
    int m_sources = 0;
};

rc::Gen<TStep> StepGen(double ageLimitSeconds)
{
    // Seconds apart (within the trim's 20 seconds, or past them), hours
    // apart, days apart, or a tenth to six tenths of the age limit apart;
    // one step in six with a backup folder that takes no file.
    return rc::gen::apply(
        [ageLimitSeconds](int kind, int scale, int amount, int pick, int blocked) {
            if (scale == 4)
                return TStep{kind, std::llround(ageLimitSeconds * (100 + amount % 501) / 1000.0), pick, blocked == 0};
            const qint64 unit = scale == 3 ? 86400 : scale == 2 ? 3600 : 1;
            const qint64 first = scale == 1 ? kTrimDelaySeconds : 1;
            const qint64 most = scale == 0 ? kTrimDelaySeconds - 1 : scale == 1 ? 300 : scale == 2 ? 48 : 90;
            return TStep{kind, unit * (first + amount % (most - first + 1)), pick, blocked == 0};
        },
        rc::gen::inRange(0, int(kStepKinds)), rc::gen::inRange(0, 5), rc::gen::inRange(0, 1000),
        rc::gen::inRange(0, 100000), rc::gen::inRange(0, 6));
}

// A number across a range, evenly over its orders of magnitude.
double AcrossRange(const TPreferenceRange& range, int draw)
{
    const double lo = std::log10(range.Min), hi = std::log10(range.Max);
    return std::clamp(std::pow(10.0, lo + (hi - lo) * draw / 10000.0), range.Min, range.Max);
}

// The limits as the program reads them, after the settings page was
// confirmed with these or never confirmed.
TListBackupLimits LimitsAsRead(const std::optional<TListBackupLimits>& confirmed, const QString& listDir)
{
    UseFreshHives();
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKey(QStringLiteral("\\Software\\Quorlex\\11"), true))
        throw std::runtime_error("no key");
    reg.WriteString(QStringLiteral("List Dir"), listDir);
    if (confirmed) {
        reg.WriteString(QStringLiteral("List Backup Dir"), listDir + QStringLiteral("/Backups"));
        reg.WriteFloat(QStringLiteral("List backup max age"), confirmed->MaxAgeMonths);
        reg.WriteFloat(QStringLiteral("List backup max size"), confirmed->MaxSizeGB);
    }
    TSettingsEnv env;
    env.exeDir = listDir;
    env.loadWordLists = [](const QString&, const QString&) {
        return QStringList{QStringLiteral("Default")};
    };
    TMainSettings s;
    ReadMainSettings(reg, env, s);
    return {s.ListAutoBackupOptions.MaxSizeGB, s.ListAutoBackupOptions.MaxAgeMonths};
}

} // namespace

QLX_PROP(ListHistory, EveryVersionYoungerThanTheAgeLimitIsTheListOrABackup, 20, ())
{
    const TPreferenceRange& ageRange = *PreferenceRangeOf(QStringLiteral("List backup max age"));
    const TPreferenceRange& sizeRange = *PreferenceRangeOf(QStringLiteral("List backup max size"));
    TListLife life;
    // The limits: the page's, confirmed across its whole range or never
    // confirmed; or a size limit of a few versions, which binds.
    const int how = *rc::gen::inRange(0, 3);
    TListBackupLimits limits;
    if (how == 2) {
        limits.MaxAgeMonths = AcrossRange(ageRange, *rc::gen::inRange(0, 10001));
        const qint64 bytes = QFileInfo(life.Path).size() * *rc::gen::inRange(1, 8);
        limits.MaxSizeGB = double(bytes) / double(qint64(1) << 30);
        RC_LOG() << "binding size limit: " << bytes << " bytes\n";
    } else {
        std::optional<TListBackupLimits> confirmed;
        if (how == 1)
            confirmed = TListBackupLimits{AcrossRange(sizeRange, *rc::gen::inRange(0, 10001)),
                                          AcrossRange(ageRange, *rc::gen::inRange(0, 10001))};
        limits = LimitsAsRead(confirmed, life.F.ListDir);
        // The limit the trim acts on is the one the page shows.
        RC_ASSERT(limits.MaxSizeGB == (confirmed ? confirmed->MaxSizeGB : sizeRange.Default));
        RC_ASSERT(limits.MaxAgeMonths == (confirmed ? confirmed->MaxAgeMonths : ageRange.Default));
    }
    RC_LOG() << "limits: " << limits.MaxAgeMonths << " months, " << limits.MaxSizeGB << " GB\n";
    const double ageLimitSeconds = limits.MaxAgeMonths * kBackupMonthDays * 86400.0;
    const qint64 limitBytes = std::llround(limits.MaxSizeGB * double(qint64(1) << 30));
    auto steps = *rc::gen::container<std::vector<TStep>>(StepGen(ageLimitSeconds));
    if (steps.size() > 12)
        steps.resize(12);
    // All the time that passes at most three times the age limit, and with
    // the other list's backups no more than 110 years, the dates the file
    // system keeps.
    double budget = std::min(ageLimitSeconds * 3.0, 110 * 365.25 * 86400.0 - ageLimitSeconds * 0.35);
    for (TStep& st : steps) {
        st.GapSeconds = std::min<qint64>(st.GapSeconds, std::max<qint64>(1, std::llround(budget)));
        budget -= double(st.GapSeconds);
    }
    if (how != 2) {
        // Backups of another list, older than any of this one's (up to a
        // third of the age limit), fill the folder to about its size limit:
        // from half of it to half again.
        const int pads = *rc::gen::inRange(2, 5);
        const double fill = *rc::gen::inRange(500, 1501) / 1000.0;
        std::vector<std::pair<qint64, qint64>> sizesAndAges;
        for (int i = 0; i < pads; ++i)
            sizesAndAges.push_back({std::llround(double(limitBytes) * fill / pads),
                                    std::llround(ageLimitSeconds * *rc::gen::inRange(1, 351) / 1000.0)});
        life.Pad(sizesAndAges);
        RC_LOG() << pads << " backups of another list, " << fill << " of the size limit\n";
    }
    for (const TStep& s : steps)
        life.Run(s, limits);
    life.Finish(limits);
    RC_TAG(life.SizeBound ? "size limit bound" : "size limit not reached");
    RC_ASSERT(!life.ChangedWithoutBackup);
    RC_ASSERT(life.MostAfterTrim <= limitBytes);
    RC_ASSERT(!life.AgeLimitIgnored);
    RC_ASSERT(!life.TrimmedPastTheLimits);
    if (how == 2 || life.SizeBound) {
        // The version before the last change outlives every trim while it
        // is younger than the age limit.
        const QByteArray& previous = life.Previous();
        RC_ASSERT(previous.isEmpty() || previous.size() >= limitBytes
                  || double(life.LastSeenAgo(previous)) > ageLimitSeconds - 3600.0 || life.Recoverable(previous));
        return;
    }
    const auto lost = life.Lost(limits.MaxAgeMonths);
    for (const auto& [size, age] : lost)
        RC_LOG() << "lost: " << size << " bytes, last the list " << age << " s ago\n";
    RC_ASSERT(lost.empty());
}

// Histories the property found or the reports told, kept as fixed rows;
// the limits are the lowest the history window allows.
TEST(ListHistory, KnownHistoriesKeepEveryVersion)
{
    const struct {
        const char* what;
        std::vector<TStep> steps;
    } rows[] = {
        {"two changes a second apart", {{Add, 1, 1}, {Add, 1, 2}}},
        {"a list merged in twice, then a word deleted", {{Merge, 5, 3}, {Merge, 5, 4}, {Remove, 5, 1}}},
        {"a revert, then a change 46 s later", {{Add, 1, 1}, {Add, 1, 2}, {Revert, 2, 0}, {Add, 46, 5}}},
        {"a revert to each version in turn", {{Add, 1, 1}, {Add, 1, 2}, {Revert, 1, 0}, {Revert, 1, 1}, {Add, 1, 3}}},
        {"drops and restores over versions backups hold",
         {{Drop, 1, 4}, {Revert, 1, 0}, {Drop, 1, 4}, {Restore, 1, 4}, {Restore, 1, 9}}},
        {"a version in use again is dated anew when it is kept again",
         {{Add, 1, 1}, {Revert, 86400 * 2, 0}, {Add, 86400 * 2, 2}, {Add, 86400 * 2, 3}}},
        {"scores changed in place, the same size each time, seconds apart",
         {{ScoreInPlace, 1, 10}, {ScoreInPlace, 3, 11}, {Add, 5, 4}, {ScoreInPlace, 7, 12}, {Add, 30, 5}}},
        {"changes while the backup folder takes no file",
         {{Add, 1, 1, true}, {ScoreInPlace, 1, 2, true}, {Merge, 1, 3, true}, {Drop, 1, 4, true}}},
    };
    TListBackupLimits limits;
    limits.MaxAgeMonths = 0.1;
    limits.MaxSizeGB = 0.01;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TListLife life;
        for (const TStep& s : row.steps)
            life.Run(s, limits);
        life.Finish(limits);
        EXPECT_FALSE(life.ChangedWithoutBackup);
        EXPECT_TRUE(life.Lost(limits.MaxAgeMonths).empty());
    }
}
